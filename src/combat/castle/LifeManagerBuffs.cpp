// Timed buffs of the castle: the potion's damage reduction and heals over time.
#include <algorithm>

#include "combat/castle/LifeManager.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "state/StatLedger.h"

using engine::BigDouble;

void LifeManager::ApplyDamageReduction(float reductionPercent, float duration) {
    // The potion's row; a later potion states its own value over it.
    StatLedger::Game().Set(Stat::DamageReduction, SourceKind::SpellBuff, engine::Mathf::Clamp01(reductionPercent));
    SyncStats();
    // A later potion replaces the value and restarts the expiry; older timers see a newer generation and do nothing.
    ++potionGeneration_;
    if (isActiveAndEnabled()) StartRoutine(PotionExpiry(potionGeneration_, duration));
}

engine::Routine LifeManager::PotionExpiry(int generation, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (generation != potionGeneration_) co_return;
    StatLedger::Game().Set(Stat::DamageReduction, SourceKind::SpellBuff, 0.0f);
    SyncStats();
}

void LifeManager::HealOverTime(const BigDouble& totalAmount, float duration) {
    if (!isActiveAndEnabled()) return;
    if (duration <= 0.0f) {
        Heal(totalAmount);
        return;
    }
    StartRoutine(HealOverTimeCoroutine(totalAmount, duration));
}

engine::Routine LifeManager::HealOverTimeCoroutine(BigDouble totalAmount, float duration) {
    const BigDouble perSecond = totalAmount / BigDouble(duration);
    double elapsed = 0;
    float dt = engine::Time::deltaTime();
    while (true) {
        Heal(perSecond * BigDouble(dt));
        elapsed += dt;
        if (elapsed >= duration) break;
        co_await engine::NextFrame();
        dt = engine::Time::deltaTime();
    }
    // Takes back what the last frame gave beyond the total.
    Heal(totalAmount - perSecond * BigDouble(elapsed));
}
