// Health regeneration every tick of game time, and the boss debuff on it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "combat/castle/LifeManager.h"
#include "engine/math/Mathf.h"

using engine::BigDouble;

void LifeManager::UpdateHealthRegenRate(int totalUpgradeLevel) {
    const double level = static_cast<double>(std::max(0, totalUpgradeLevel));
    skillRegenPercentPerTick = static_cast<float>((0.2 - 0.19 * std::exp(-0.0005 * level)) / 10.0);
    RecalculateFinalRegenRate();
    UpdateUI();
}

void LifeManager::RecalculateRegenRates() {
    armorRegenPercentPerTick = armorPercentRegen;
    totalArmorFlatRegenPerSec = armorFlatRegen;
    RecalculateFinalRegenRate();
    UpdateUI();
}

void LifeManager::RecalculateFinalRegenRate() {
    finalRegenPercentPerTick = std::max(0.0f, baseHealthRegenRate + skillRegenPercentPerTick + armorRegenPercentPerTick);
}

LifeManager::RegenInputs LifeManager::CurrentRegenInputs() const {
    return {baseMaxHealth,
            armorFlatHP,
            codexFlatHP,
            healthMultiplierFromSkillTree,
            armorMultiplier,
            totalArmorFlatRegenPerSec,
            armorPercentHP,
            externalMythicMaxHealthPercent,
            finalRegenPercentPerTick,
            eternalBossRegenDebuffPercent};
}

const LifeManager::RegenAmounts& LifeManager::CurrentRegenAmounts() const {
    static_assert(sizeof(RegenInputs) == 6 * sizeof(BigDouble) + 4 * sizeof(float), "no padding in the key");
    const RegenInputs inputs = CurrentRegenInputs();
    if (regenKnown_ && std::memcmp(&inputs, &regenInputs_, sizeof inputs) == 0) return regen_;
    // Sized from the maximum without flask bonuses.
    const BigDouble fromMax = CalculateMaxHealth(1) * BigDouble(finalRegenPercentPerTick);
    regen_.perTick = ApplyEternalBossRegenDebuffToRegen(fromMax + totalArmorFlatRegenPerSec * BigDouble(RegenTickSeconds));
    regen_.perSecond = ApplyEternalBossRegenDebuffToRegen(fromMax * 10 + totalArmorFlatRegenPerSec);
    regenInputs_ = inputs;
    regenKnown_ = true;
    return regen_;
}

BigDouble LifeManager::GetDisplayedHealthRegenPerSecond() const { return CurrentRegenAmounts().perSecond; }

BigDouble LifeManager::ApplyEternalBossRegenDebuffToRegen(const BigDouble& regen) const {
    const float factor = 1.0f - engine::Mathf::Clamp01(GetEternalBossLifeRegenDebuffPercent() / 100.0f);
    if (factor <= 0.0f) return BigDouble::Zero;
    return regen * BigDouble(factor);
}

void LifeManager::SetEternalBossLifeRegenDebuffPercent(float newPercent, bool forceNotify) {
    newPercent = std::clamp(newPercent, 0.0f, EternalBossRegenDebuffMaxPercent);
    if (!forceNotify && std::fabs(newPercent - eternalBossRegenDebuffPercent) <= 0.0001f) return;
    eternalBossRegenDebuffPercent = newPercent;
    OnEternalBossLifeRegenDebuffChanged.Raise(newPercent / 100.0f);
    UpdateUI();
}

void LifeManager::AddEternalBossLifeRegenDebuffPercent(float percentToAdd) {
    if (percentToAdd <= 0.0f) return;
    SetEternalBossLifeRegenDebuffPercent(eternalBossRegenDebuffPercent + percentToAdd, false);
}

void LifeManager::ResetEternalBossLifeRegenDebuff() { SetEternalBossLifeRegenDebuffPercent(0, true); }

float LifeManager::GetEternalBossLifeRegenDebuffPercent() const {
    return std::clamp(eternalBossRegenDebuffPercent, 0.0f, EternalBossRegenDebuffMaxPercent);
}

float LifeManager::GetEternalBossLifeRegenDebuff01() const {
    return engine::Mathf::Clamp01(GetEternalBossLifeRegenDebuffPercent() / 100.0f);
}

void LifeManager::StartTimedRoutines() {
    RecalculateFinalRegenRate();
    UpdateUI();  // the regeneration label was written before the rate was known
    StartRoutine(RegenerateHealth());
    // Ends at once while thorns are off. Thorns switched on before this start
    // already run their own generation; a second one would double the rate.
    if (!thornsRoutine.Running()) thornsRoutine = StartRoutine(GenerateThornsStacks());
}

engine::Routine LifeManager::RegenerateHealth() {
    while (true) {
        co_await engine::WaitForSeconds(RegenTickSeconds);
        if (!(currentHealth < maxHealth)) continue;
        // Capped by the buffed maximum.
        const BigDouble amount = CurrentRegenAmounts().perTick;
        if (!(amount > BigDouble::Zero)) continue;
        currentHealth = BigDouble::Min(currentHealth + amount, maxHealth);
        LifeChanged.Raise(currentHealth);
        UpdateUI();
    }
}
