#include "combat/spells/SpellFieldEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/pools/PoolUtils.h"
#include "combat/archer/SpellCL.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "spells/SpellManager.h"

namespace {

std::vector<EnemyMovement*>& Enemies() {
    static std::vector<EnemyMovement*> buffer = [] {
        std::vector<EnemyMovement*> b;
        b.reserve(256);
        return b;
    }();
    EnemyRegistry::GetActiveEnemies(&buffer, true);
    return buffer;
}

float Distance2D(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

EnemyMovement* EnemyOf(engine::Transform* t) {
    return t ? t->gameObject()->GetComponentInParent<EnemyMovement>() : nullptr;
}

}  // namespace

void SpellFieldEffect::Launch(const SpellEffectLaunch& launch) {
    launch_ = launch;
    live_ = true;
    age_ = nextTick_ = 0;
    struck_.clear();
    from_ = transform().position();
    to_ = from_;
    switch (motion) {
        case Motion::Fall:
            from_ = launch.origin;
            to_ = {engine::Random::Range(-3.5f, 3.5f), engine::Random::Range(0.0f, 2.4f), 0};
            if (launch.speed > 0) speed = launch.speed;
            transform().SetPosition(from_);
            break;
        case Motion::Pierce:
            from_ = launch.origin;
            transform().SetPosition(from_);
            if (engine::Transform* t = launch.target.get()) to_ = t->position();
            break;
        case Motion::Wander:
        case Motion::Strike:
            break;
    }
    const engine::Vector3 d{to_.x - from_.x, to_.y - from_.y, 0};
    const float len = std::hypot(d.x, d.y);
    dir_ = len > 1e-4f ? engine::Vector3{d.x / len, d.y / len, 0} : engine::Vector3{0, -1, 0};
    if (motion == Motion::Wander) dir_ = {engine::Random::value() < 0.5f ? -1.0f : 1.0f, -0.25f, 0};
}

void SpellFieldEffect::OnDisable() { live_ = false; }

void SpellFieldEffect::Finish() {
    live_ = false;
    if (SpellManager* m = SpellManager::Instance) {
        engine::GameObject* g = gameObject();
        for (auto* list : {&m->activeBoomerangs, &m->activeTornados, &m->activeMeteors, &m->activeBlackHoles,
                           &m->activePiercingArrows, &m->activeFireTraps, &m->activeLightningStrikes})
            m->Unregister(*list, g);
    }
    PoolUtils::DespawnOrDestroy(gameObject());
}

void SpellFieldEffect::Hit(EnemyMovement* enemy, float factor) {
    if (!enemy || !enemy->IsTargetable()) return;
    if (launch_.armorPenetration > 0) enemy->AddArmorPenetration(launch_.armorPenetration);
    engine::BigDouble d = launch_.damage;
    if (factor != 1) d *= engine::BigDouble(factor);
    enemy->TakeDamage(d, launch_.sourceId, launch_.rarity, false, enemy->transform().position());
}

int SpellFieldEffect::HitAround(engine::Vector3 at, float radius, bool oncePerEnemy, float bossFactor) {
    int hits = 0;
    // A copy: a death may change the registry while the hits land.
    static std::vector<EnemyMovement*> near;
    near.clear();
    for (EnemyMovement* e : Enemies())
        if (Distance2D(at, e->transform().position()) <= radius && (!oncePerEnemy || !struck_.count(e->GetInstanceID())))
            near.push_back(e);
    for (EnemyMovement* e : near) {
        if (oncePerEnemy) struck_.insert(e->GetInstanceID());
        Hit(e, e->isBoss ? bossFactor : 1);
        ++hits;
    }
    return hits;
}

void SpellFieldEffect::Update() {
    if (!live_) return;
    const float dt = engine::Time::deltaTime();
    age_ += dt;
    engine::Vector3 p = transform().position();
    switch (motion) {
        case Motion::Strike: {
            EnemyMovement* target = EnemyOf(launch_.target.get());
            if (launch_.target.get() && !target && launch_.strictTarget) return Finish();
            if (!target || !target->IsTargetable()) {
                if (launch_.strictTarget && launch_.target.get()) return Finish();
                SpellManager* m = SpellManager::Instance;
                engine::Transform* t = m ? m->GetPriorityEnemy(searchRange) : nullptr;
                launch_.target = t;
                target = EnemyOf(t);
            }
            if (!target) return age_ > 1 ? Finish() : void();
            transform().SetPosition(target->transform().position());
            if (age_ < strikeDelay) return;
            Hit(target);
            if (target->isDead && launch_.instance && launch_.cooldownCutOnKill > 0)
                launch_.instance->currentCooldown *= std::max(0.0f, 1 - launch_.cooldownCutOnKill);
            if (SpellManager* m = SpellManager::Instance)
                m->TriggerChainLightningFrom(&target->transform(), launch_.damage, launch_.instance.get());
            return Finish();
        }
        case Motion::Pierce: {
            p = {p.x + dir_.x * speed * dt, p.y + dir_.y * speed * dt, p.z};
            transform().SetPosition(p);
            HitAround(p, hitRadius, true, 1);
            if (Distance2D(p, from_) > 14) return Finish();
            return;
        }
        case Motion::Fall: {
            const float step = speed * dt;
            const float left = Distance2D(p, to_);
            if (left <= step) {
                transform().SetPosition(to_);
                HitAround(to_, areaRadius * (1 + std::max(0.0f, launch_.lifetimeBonus)), true, launch_.bossDamageFactor);
                return Finish();
            }
            transform().SetPosition({p.x + (to_.x - p.x) / left * step, p.y + (to_.y - p.y) / left * step, p.z});
            return;
        }
        case Motion::Wander: {
            p = {p.x + dir_.x * speed * dt, p.y + dir_.y * speed * dt, p.z};
            if (std::fabs(p.x) > 3.2f) dir_.x = -dir_.x;
            if (p.y < -0.5f || p.y > 2.6f) dir_.y = -dir_.y;
            transform().SetPosition(p);
            if (age_ >= nextTick_) {
                nextTick_ = age_ + tickSeconds;
                struck_.clear();
                HitAround(p, hitRadius, true, 1);
            }
            if (age_ >= lifetime + launch_.lifetimeBonus) return Finish();
            return;
        }
    }
}

void ChainLightningLaunch::Launch(const SpellEffectLaunch& launch) {
    auto* bolt = GetComponent<SpellCL>();
    engine::Transform* start = launch.target.get();
    if (!bolt || !start) return;
    bolt->extraChains = std::max(0, launch.total - bolt->jumps);
    bolt->Arm(start->gameObject(), std::nullopt, launch.damage, launch.sourceId, launch.rarity);
}
