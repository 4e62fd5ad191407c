/*
 * Answers the spells' questions about the field and passes their effects on to the archer, the
 * castle or the enemies. Archer and castle calls are thin: each fetches its reference anew and
 * falls back to a neutral answer, or does nothing, when it is gone. Enemy calls first refill one
 * shared list from EnemyRegistry and then walk it. OnEnable makes this bridge the current field,
 * and OnDisable gives that place up.
 */
#include "combat/spells/SpellFieldBridge.h"

#include <algorithm>
#include <cmath>

#include "combat/archer/Archer.h"
#include "combat/archer/TargetHelper.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/feedback/ScreenShake.h"
#include "combat/spells/LightningController.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/GameObject.h"
#include "state/RunView.h"

void SpellFieldBridge::OnEnable() {
    // Room taken once, so the queries seldom have to grow the list.
    enemies_.reserve(256);
    SetCurrent(this);
}

void SpellFieldBridge::OnDisable() {
    // Only the current bridge may clear the place; if another has claimed it meanwhile, that one
    // stays.
    if (Current() == this) SetCurrent(nullptr);
}

bool SpellFieldBridge::HasArcher() const { return archer.get() != nullptr; }
engine::Transform* SpellFieldBridge::ArcherTransform() const {
    Archer* a = archer.get();
    return a ? &a->transform() : nullptr;
}
engine::BigDouble SpellFieldBridge::ArcherFinalDamage() const {
    Archer* a = archer.get();
    // No archer means no damage, so a spell that scales with it gets zero.
    return a ? a->CalculateFinalDamage() : engine::BigDouble::Zero;
}
bool SpellFieldBridge::HasAttackReadyTarget() {
    Archer* a = archer.get();
    return a && a->HasAttackReadyTarget();
}
void SpellFieldBridge::ApplyAttackSpeedBuff(float fraction, float seconds) {
    if (Archer* a = archer.get()) a->ApplyAttackSpeedBuff(fraction, seconds);
}
void SpellFieldBridge::ApplyFreezingArrowBuff(float seconds, float slowSeconds, float aoe, float multiplier) {
    if (Archer* a = archer.get()) a->ApplyFreezingArrowBuff(seconds, slowSeconds, aoe, multiplier);
}

bool SpellFieldBridge::HasCastle() const { return life.get() != nullptr; }
bool SpellFieldBridge::IsCastleAtFullHealth() const {
    LifeManager* l = life.get();
    // A missing castle counts as full, so nobody sees a need to heal. Health above the maximum
    // counts as full too.
    return !l || !(l->currentHealth < l->maxHealth);
}
engine::BigDouble SpellFieldBridge::CastleMaxHealth() const {
    LifeManager* l = life.get();
    return l ? l->maxHealth : engine::BigDouble::Zero;
}
void SpellFieldBridge::HealCastle(const engine::BigDouble& amount) {
    if (LifeManager* l = life.get()) l->Heal(amount);
}
void SpellFieldBridge::HealCastleOverTime(const engine::BigDouble& total, float seconds) {
    if (LifeManager* l = life.get()) l->HealOverTime(total, seconds);
}
void SpellFieldBridge::ActivateInvulnerability(float seconds) {
    if (LifeManager* l = life.get()) l->ActivateInvulnerability(seconds);
}
void SpellFieldBridge::GainThornsStacks(int stacks) {
    if (LifeManager* l = life.get()) l->GainThornsStacks(stacks);
}
void SpellFieldBridge::ApplyDamageReduction(float fraction, float seconds) {
    if (LifeManager* l = life.get()) l->ApplyDamageReduction(fraction, seconds);
}
void SpellFieldBridge::ApplyTrueSelfDamagePercent(float fraction) {
    if (LifeManager* l = life.get()) l->ApplyTrueSelfDamagePercent(fraction);
}

// The run's world, else the shaking world of the field, else none.
engine::Transform* SpellFieldBridge::ResolveLightningTarget(float range, engine::Transform* forced, bool strict) {
    // The search starts at the archer, whose transform may be null here. A forced target may be
    // any part of an enemy, since the enemy is looked for on it and its parents.
    engine::Transform* source = ArcherTransform();
    EnemyMovement* hit = LightningController::ResolveLightningTarget(source, range, spellfx::EnemyInParents(forced), strict);
    return hit ? &hit->transform() : nullptr;
}

engine::Transform* SpellFieldBridge::WorldParent() const {
    // A parent set on the bridge itself wins over the others. Null tells the caller that there is
    // no world to attach to.
    if (engine::Transform* t = worldParent.get()) return t;
    if (RunView* run = RunView::Current(); run && run->WorldRoot()) return &run->WorldRoot()->transform();
    if (ScreenShake* shake = ScreenShake::Instance; shake && shake->worldTransform) return &shake->worldTransform->transform();
    return nullptr;
}

bool SpellFieldBridge::AreEnemiesInBox(engine::Vector2 center, engine::Vector2 size) {
    EnemyRegistry::GetActiveEnemies(&enemies_, true);
    for (EnemyMovement* e : enemies_) {
        const engine::Vector3 p = e->transform().position();
        // size is the full width and height, borders included: centre (2, 0) with size (4, 2)
        // covers x from 0 to 4 and y from -1 to 1. The enemy's position counts, not its collider.
        if (std::fabs(p.x - center.x) <= size.x * 0.5f && std::fabs(p.y - center.y) <= size.y * 0.5f) return true;
    }
    return false;
}

engine::Transform* SpellFieldBridge::GetPriorityEnemy(float radius) {
    Archer* a = archer.get();
    if (!a) return nullptr;
    const engine::Vector3 from = a->transform().position();
    // A marked enemy goes before every nearer one, provided it can be targeted; otherwise the
    // nearest is searched for.
    if (EnemyMovement* marked = TargetHelper::GetMarkedEnemy(radius, from); marked && marked->IsTargetable())
        return &marked->transform();
    EnemyRegistry::GetActiveEnemies(&enemies_, true);
    EnemyMovement* best = nullptr;
    float bestDistance = radius;
    for (EnemyMovement* e : enemies_) {
        const engine::Vector3 p = e->transform().position();
        const float d = std::hypot(p.x - from.x, p.y - from.y);
        // The first enemy may stand exactly on the radius; after that only a strictly nearer one
        // replaces it, so on a tie the earlier in the list stays. With radius 5 and distances 5,
        // 5, 3 the first is taken, the second passed over and the third wins.
        if (d <= bestDistance && (!best || d < bestDistance)) {
            bestDistance = d;
            best = e;
        }
    }
    return best ? &best->transform() : nullptr;
}

int SpellFieldBridge::SumBurnStacks(int cap) {
    EnemyRegistry::GetActiveEnemies(&enemies_, false);
    int sum = 0;
    for (EnemyMovement* e : enemies_) {
        // A negative count adds nothing, so it cannot eat up the stacks of others.
        sum += std::max(0, e->BurnStacks());
        // Stops as soon as the cap is reached: with cap 10 and stacks 4 and 7 the sum is 11 and
        // the answer 10, without walking the rest.
        if (sum > cap - 1) return cap;
    }
    return sum;
}

// Snares at once and leaves the slow to a routine per enemy that waits for the snare's length, so
// the slow follows the snare instead of running out beneath it.
void SpellFieldBridge::SnareAndSlowNonBosses(float snareSeconds, float slowSeconds, float multiplier, engine::Color tint) {
    EnemyRegistry::GetActiveEnemies(&enemies_, false);
    for (EnemyMovement* e : enemies_) {
        if (!e || e->isDead || e->isBoss) continue;
        const engine::Vector3 at = e->transform().position();
        e->TryApplySnare(snareSeconds, at);
        // An enemy immune to slows gets only the snare, and no routine waits on it.
        if (slowSeconds > 0 && multiplier < 1 && e->CanApplySlow(at, false))
            StartRoutine(SlowAfter(e, snareSeconds, slowSeconds, multiplier, tint));
    }
}

// The enemy is held by Ref, not by bare pointer, because it may be gone when the wait is over; it
// is fetched and checked again only then.
engine::Routine SpellFieldBridge::SlowAfter(engine::Ref<EnemyMovement> enemy, float delay, float seconds,
                                            float multiplier, engine::Color tint) {
    co_await engine::WaitForSeconds{delay};
    EnemyMovement* e = enemy.get();
    if (!e || e->isDead) co_return;
    // Uses where the enemy stands now, not where it was snared.
    e->TryApplyMovementSlow(seconds, multiplier, tint, e->transform().position());
}
