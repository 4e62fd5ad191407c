/*
 * Carries a card along a timed path and settles its damage at the end by lookup, not by collision.
 * OnEnable clears the previous use, Init fixes the start, lane and curve and sets flying_, and
 * Update does the rest until it gives the object back. Init must come after OnEnable, whose reset
 * would otherwise leave the card standing still.
 */
#include "combat/spells/CardProjectile.h"

#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"

namespace {
EnemyMovement* Live(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* g = object.get();
    return g ? g->GetComponent<EnemyMovement>() : nullptr;
}
}  // namespace

void CardProjectile::OnEnable() {
    if (DualVolumeControl* audio = DualVolumeControl::Instance) audio->PlayCardBarrageSound();
    chosenCurve_ = nullptr;
    elapsed_ = 0;
    startPos_ = targetPos_ = prevPos_ = {};
    perp_ = {};
    targetEnemy_ = nullptr;
    laneOffset_ = 0;
    flying_ = false;
}

engine::Vector3 CardProjectile::AimPointOf(engine::Transform* t) const {
    if (!t) return {};
    return spellfx::ColliderCentre(*t, true);
}

void CardProjectile::Launch(const SpellEffectLaunch& launch) {
    Init(launch.target.get(), launch.damage, launch.index, launch.total, launch.sourceId, launch.rarity);
}

void CardProjectile::Init(engine::Transform* target, const engine::BigDouble& damage, int index, int count,
                          std::string source, std::optional<SpellRarity> rarity) {
    damage_ = damage;
    sourceId_ = std::move(source);
    rarity_ = rarity;
    startPos_ = prevPos_ = transform().position();
    EnemyMovement* enemy = spellfx::EnemyInParents(target);
    targetEnemy_ = enemy ? enemy->gameObject() : nullptr;
    targetPos_ = target ? AimPointOf(target) : engine::Vector3{};
    const engine::Vector3 d = targetPos_ - startPos_;
    const float dist = d.Magnitude();
    // A card that starts on its target gets a zero direction instead of a division by zero.
    const engine::Vector2 dir = dist > 0.00001f ? engine::Vector2{d.x / dist, d.y / dist} : engine::Vector2{};
    perp_ = engine::Vector2{-dir.y, dir.x}.Normalized();
    // Centres the lanes on the straight line: five cards at a spacing of 0.35 get -0.7, -0.35, 0,
    // 0.35 and 0.7.
    laneOffset_ = (static_cast<float>(index) - static_cast<float>(count - 1) / 2) * laneSpacing;
    chosenCurve_ = engine::Random::value() < outlierChance ? &outlierCurve : &normalCurve;
    flying_ = true;
}

void CardProjectile::Update() {
    if (!flying_) return;
    elapsed_ += engine::Time::deltaTime();
    const float t = std::clamp(elapsed_ / travelTime, 0.0f, 1.0f);
    EnemyMovement* enemy = Live(targetEnemy_);
    // Follows the enemy while it can be hit; after that targetPos_ keeps the last point and the
    // card flies on to it.
    if (spellfx::Targetable(enemy)) targetPos_ = AimPointOf(&enemy->transform());
    const float curve = chosenCurve_ ? chosenCurve_->Evaluate(t) : t;
    // The sine is 0 at both ends and 1 halfway, so the lanes spread and close again on the target.
    // The chosen curve scales only this swing; progress towards the target stays linear in time.
    engine::Vector2 side = perp_ * (laneOffset_ * curve * std::sin(engine::Mathf::PI * t) * sineMultiplier);
    // At the default frequency of 8 this makes four full waves and ends at zero. A fractional
    // frequency would leave the card beside its target on arrival.
    if (wobbleAmplitude > 0) side += perp_ * (wobbleAmplitude * std::sin(engine::Mathf::PI * t * wobbleFrequency));
    engine::Vector3 p = startPos_ + (targetPos_ - startPos_) * t;
    p.x += side.x;
    p.y += side.y;
    transform().SetPosition(p);
    const float dx = p.x - prevPos_.x, dy = p.y - prevPos_.y;
    // Steps of 0.01 or less keep the old angle, since so short a move gives no steady heading.
    if (dx * dx + dy * dy > 0.0001f) transform().SetRotationZ(std::atan2(dy, dx) * engine::Mathf::Rad2Deg);
    prevPos_ = p;
    if (t < 1) return;

    flying_ = false;
    EnemyMovement* hit = spellfx::Targetable(enemy) ? enemy : nullptr;
    if (!hit) {
        engine::Collider2D* near = engine::Physics2D::OverlapCircle({targetPos_.x, targetPos_.y}, 1, spellfx::EnemyMask());
        if (near) hit = spellfx::EnemyInParents(near->gameObject());
    }
    if (hit && !hit->isDead) {
        hit->TakeDamage(damage_, sourceId_, rarity_, false, p);
        // isDead is read again because the damage just dealt may have killed the enemy.
        if (!hit->isBoss && !hit->isDead) hit->TryApplyStun(CardBarrageStunDuration, p);
    }
    spellfx::ReturnToPoolOrDestroy(gameObject());
}
