#pragma once
// The castle's life: health and its maximum, the shield in front of it, armour
// and damage reductions, and the one entry through which every enemy hit lands
// (DeductLife). What the rules grant the castle comes from the stat ledger
// (state/StatLedger.h, written through state/CastleStats.h): the totals follow it when
// its version moved, at the start of the castle's frame and at every read that goes
// through SyncStats; a new maximum keeps the health ratio.
//
// Its designer numbers and scene objects: combat/castle/LifeManagerParts.h; what it keeps
// while it plays: combat/castle/LifeManagerState.h; the game-over panel:
// combat/castle/LifeManagerGameOver.h.
//
// There is no static instance: users find the scene's one castle by type and keep it.
#include <string>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "combat/castle/LifeManagerGameOver.h"
#include "combat/castle/LifeManagerParts.h"
#include "combat/castle/LifeManagerState.h"
#include "state/StatReportSource.h"
#include "state/LifeStatSnapshot.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "state/UpgradeStatsTarget.h"
#include "state/UpgradeType.h"

class CastleHealthBar;
class EnemyMovement;
namespace engine {
class Label;
}  // namespace engine

class LifeManager : public SingletonBehaviour<LifeManager>,
                    public LifeManagerParts,
                    public LifeManagerState,
                    public LifeManagerGameOver,
                    public CastleUpgradeStats,
                    public CastleStatReport {
public:
    // Raised with the new current health.
    engine::Event<engine::BigDouble> LifeChanged;
    // Raised with the shield and its capacity on every shield change.
    engine::Event<engine::BigDouble, engine::BigDouble> ShieldChanged;
    engine::Event<int, int> OnThornsStacksChanged;

    // --- health and hits ---
    void DeductLife(const engine::BigDouble& amount, EnemyMovement* attacker);
    void Heal(const engine::BigDouble& amount);
    void ApplyTrueSelfDamagePercent(float percent);
    bool IsPlayerDead() const { return !(currentHealth > engine::BigDouble::Zero); }
    engine::BigDouble UnbuffedMaxHealth() const;
    engine::BigDouble GetDisplayedMaxHealth() const override {
        SyncForRead();
        return maxHealth;
    }
    void UpdateUI();

    // --- shield ---
    bool ApplyShield(const engine::BigDouble& amount, bool canStack);
    bool ConsumeShield(const engine::BigDouble& amount);
    void ClearShield(bool clearCapacity);
    engine::BigDouble CurrentShield() const { return currentShield; }
    engine::BigDouble MaxShield() const { return maxShield; }

    // --- the ledger's terms ---
    // Derives the totals again when the ledger moved since the last time.
    void SyncStats();
    // The next SyncStats derives again (a designer field above changed).
    void MarkStatsDirty() { statsDirty_ = true; }

    // --- reads ---
    engine::BigDouble GetLifeOnHit() const;
    float ArmorSoulPowerChance() const;
    float ThornsDamagePercent() const;
    // The designer base and the gold upgrades.
    engine::BigDouble BaseMaxHealth() const;
    engine::BigDouble CalculateMaxHealth(const engine::BigDouble& flaskMultiplier) const;
    // The maximum from the ledger's terms; the health ratio is kept.
    void RecalculateMaxHealth();

    // --- hooks of regeneration, thorns, timed buffs, game over and the displays ---
    // Sends the Thorned Bulwark reflection at the attacker of a dropped hit.
    void TryThornedBulwarkReflection(EnemyMovement* attacker) {
        ++bulwarkReflectionsTried;
        HandleThornedBulwarkReflection(attacker);
    }
    // Adds the boss's regeneration debuff for one hit that got through.
    void ApplyBossLifeRegenDebuffHit(EnemyMovement* attacker);
    // Thorns answer an attacker after a hit reached health.
    void TryTriggerThorns(EnemyMovement* attacker);
    // The castle fell: game over on the normal run, the revive panel on the eternal one.
    void PlayerDied();
    void RestoreHealthAfterGameOver();
    // Flash of the castle sprite on every hit that gets through.
    void PlayHitFlash();
    void ActivateInvulnerability(float seconds = DefaultInvulnerabilityDuration);

    // --- regeneration (LifeManagerRegen.cpp) ---
    // Raised with the boss regeneration debuff as a fraction.
    engine::Event<float> OnEternalBossLifeRegenDebuffChanged;
    void RecalculateRegenRates();
    void RecalculateFinalRegenRate();
    engine::BigDouble GetDisplayedHealthRegenPerSecond() const override;
    engine::BigDouble ApplyEternalBossRegenDebuffToRegen(const engine::BigDouble& regen) const;
    void SetEternalBossLifeRegenDebuffPercent(float newPercent, bool forceNotify);
    void AddEternalBossLifeRegenDebuffPercent(float percentToAdd);
    void ResetEternalBossLifeRegenDebuff();
    float GetEternalBossLifeRegenDebuffPercent() const;
    float GetEternalBossLifeRegenDebuff01() const;

    // --- thorns (LifeManagerThorns.cpp) ---
    void ApplyThornsActive(bool active);
    float CurrentThornsCooldown() const;
    void GainThornsStacks(int amount);
    void SetThornGrowthBonus(int bonusStacks);
    void SetThornedBulwarkBonus(float bonusPercent);
    void ResetThorns();
    void HandleThornedBulwarkReflection(EnemyMovement* attacker);
    void BeginThornedBulwarkWindow();
    void EndThornedBulwarkWindow();
    void RecalculateMaxThornsStacks();
    int GetCurrentThornsStacks() const { return currentThornsStacks; }
    int GetMaxThornsStacks() const { return maxThornsStacks; }

    // --- timed buffs (LifeManagerBuffs.cpp) ---
    void ApplyDamageReduction(float reductionPercent, float duration);
    float PotionDamageReduction() const;
    void HealOverTime(const engine::BigDouble& totalAmount, float duration);

    // --- the castle bar ---
    CastleHealthBar* HealthBar() const { return healthBar.get(); }

    // --- stat labels of the upgrade panel and the stat report (LifeManagerStatTexts.cpp) ---
    void SetUpgradeStatTexts(engine::Label* maxHealthLabel, engine::Label* healthRegenLabel) override;
    void ShowUpgradeDelta(UpgradeType type, const engine::BigDouble& delta) override;
    LifeStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const override;
    // Clears increases whose time is up; redraws while any was showing.
    void RefreshExpiredUpgradeDeltas();

    // The regeneration of one tick and the per-second figure the labels show,
    // derived again only when one of their inputs changed (the fields above are
    // public, so the inputs themselves are the key, compared bit for bit).
    struct RegenAmounts {
        engine::BigDouble perTick, perSecond;
    };
    const RegenAmounts& CurrentRegenAmounts() const;

    void Awake() override;
    void Start() override;
    void Update() override {
        SyncStats();
        RefreshExpiredUpgradeDeltas();
    }
    void OnDestroy() override;

private:
    void UpdateStatTexts();
    void RecalculateFinalDamageMultiplier();
    void RecalculateArmor();
    void RecalculateFlaskMultiplier();
    engine::Routine InvulnerabilityRoutine(float seconds);
    engine::Routine GameOverFeedback();
    // Regeneration, thorns and timed buffs; all on game time.
    void StartTimedRoutines();
    engine::Routine RegenerateHealth();
    engine::Routine GenerateThornsStacks();
    engine::Routine PotionExpiry(int generation, float seconds);
    engine::Routine HealOverTimeCoroutine(engine::BigDouble totalAmount, float duration);
    void AddThornsStack();
    void ConsumeAllThornsStacks();
    void RedrawThornsSprites();
    void SyncForRead() const { const_cast<LifeManager*>(this)->SyncStats(); }
    struct RegenInputs {
        engine::BigDouble baseMaxHealth, totalArmorFlatRegenPerSec;
        uint64_t ledgerVersion;
        float baseHealthRegenRate, finalRegenPercentPerTick, eternalBossRegenDebuffPercent, padding;
    };
    RegenInputs CurrentRegenInputs() const;
    mutable RegenInputs regenInputs_{};
    mutable RegenAmounts regen_{};
    mutable bool regenKnown_ = false;
    uint64_t ledgerVersion_ = 0;
    int ledgerThornGrowth_ = 0;
    float ledgerBulwark_ = 0;
    bool statsDirty_ = true;
    bool syncing_ = false;
    int potionGeneration_ = 0;
};
