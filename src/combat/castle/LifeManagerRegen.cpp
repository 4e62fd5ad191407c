// Health regeneration every tick of game time, and the boss debuff on it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "combat/castle/LifeManager.h"
#include "engine/math/Mathf.h"
#include "state/CastleStats.h"
#include "state/StatLedger.h"

using engine::BigDouble;

namespace {
using K = SourceKind;
using S = Stat;
}  // namespace

// Refreshes both parts of the regeneration, the share of maximum health per tick and the flat
// amount per second, before the display reads them.
void LifeManager::RecalculateRegenRates() {
    RecalculateFinalRegenRate();
    totalArmorFlatRegenPerSec = CastleStats::ArmorTermBig(S::RegenFlat);
    UpdateUI();
}

void LifeManager::RecalculateFinalRegenRate() {
    const StatLedger& l = StatLedger::Game();
    // The three rates add up, and a negative sum counts as 0. With only the base 0.001, a tick
    // gives 0.1% of the maximum, which is 1% per second.
    finalRegenPercentPerTick = std::max(0.0f, baseHealthRegenRate + l.Sum(S::RegenPercent, K::Upgrades) +
                                                  CastleStats::ArmorTerm(S::RegenPercent));
}

LifeManager::RegenInputs LifeManager::CurrentRegenInputs() const {
    // The ledger version stands for the values read from the ledger, so a change there makes the
    // key differ. The last 0 fills the struct up to the size the assert checks.
    return {baseMaxHealth, totalArmorFlatRegenPerSec, StatLedger::Game().Version(), baseHealthRegenRate, finalRegenPercentPerTick,
            eternalBossRegenDebuffPercent, 0.0f};
}

// Keeps the last result and computes again only when an input changed, since both the tick and the
// labels ask for it.
const LifeManager::RegenAmounts& LifeManager::CurrentRegenAmounts() const {
    // The key is compared byte by byte with memcmp; padding bytes have no defined value and could
    // make equal inputs look different.
    static_assert(sizeof(RegenInputs) == 2 * sizeof(BigDouble) + sizeof(uint64_t) + 4 * sizeof(float),
                  "no padding in the key");
    // Comes before the key is built, because the key copies the derived totals.
    SyncForRead();
    const RegenInputs inputs = CurrentRegenInputs();
    if (regenKnown_ && std::memcmp(&inputs, &regenInputs_, sizeof inputs) == 0) return regen_;
    // Sized from the maximum without flask bonuses.
    const BigDouble fromMax = CalculateMaxHealth(1) * BigDouble(finalRegenPercentPerTick);
    // The flat part is per second and the share is per tick, so each is converted to the other's
    // unit. With a maximum of 75, a rate of 0.001 and 2 flat, a tick gives 0.075 + 0.2 = 0.275 and
    // a second 0.75 + 2 = 2.75.
    regen_.perTick = ApplyEternalBossRegenDebuffToRegen(fromMax + totalArmorFlatRegenPerSec * BigDouble(RegenTickSeconds));
    regen_.perSecond = ApplyEternalBossRegenDebuffToRegen(fromMax * 10 + totalArmorFlatRegenPerSec);
    regenInputs_ = inputs;
    regenKnown_ = true;
    return regen_;
}

BigDouble LifeManager::GetDisplayedHealthRegenPerSecond() const { return CurrentRegenAmounts().perSecond; }

BigDouble LifeManager::ApplyEternalBossRegenDebuffToRegen(const BigDouble& regen) const {
    // A debuff of 30 leaves a factor of 0.7; at the cap of 80 a fifth of the regeneration remains.
    const float factor = 1.0f - engine::Mathf::Clamp01(GetEternalBossLifeRegenDebuffPercent() / 100.0f);
    if (factor <= 0.0f) return BigDouble::Zero;
    return regen * BigDouble(factor);
}

void LifeManager::SetEternalBossLifeRegenDebuffPercent(float newPercent, bool forceNotify) {
    newPercent = std::clamp(newPercent, 0.0f, EternalBossRegenDebuffMaxPercent);
    // Changes too small to matter raise no event and redraw nothing, unless the caller forces it.
    if (!forceNotify && std::fabs(newPercent - eternalBossRegenDebuffPercent) <= 0.0001f) return;
    eternalBossRegenDebuffPercent = newPercent;
    // Listeners get a fraction from 0 to 0.8, while the field holds percent.
    OnEternalBossLifeRegenDebuffChanged.Raise(newPercent / 100.0f);
    UpdateUI();
}

void LifeManager::AddEternalBossLifeRegenDebuffPercent(float percentToAdd) {
    if (percentToAdd <= 0.0f) return;
    // The setter caps the sum: 50 added to 40 gives 80.
    SetEternalBossLifeRegenDebuffPercent(eternalBossRegenDebuffPercent + percentToAdd, false);
}

// Forced, so listeners hear of the reset even when the debuff is already 0.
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
        // Brings the maximum up to date before health is compared with it and capped by it.
        SyncStats();
        if (!(currentHealth < maxHealth)) continue;
        // Capped by the buffed maximum.
        const BigDouble amount = CurrentRegenAmounts().perTick;
        if (!(amount > BigDouble::Zero)) continue;
        currentHealth = BigDouble::Min(currentHealth + amount, maxHealth);
        LifeChanged.Raise(currentHealth);
        UpdateUI();
    }
}
