#pragma once
// The castle's life: health and its maximum, the shield in front of it, armour
// and damage reductions, and the one entry through which every enemy hit lands
// (DeductLife). Bonuses are pushed in through paired apply/remove calls and
// setters; each push recomputes at once and a new maximum keeps the health ratio.
//
// There is no static instance: users find the scene's one castle by type and keep it.
#include <string>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "state/StatReportSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "state/CardStatsTarget.h"
#include "state/SkillEffectTarget.h"
#include "state/EquipmentStatsTarget.h"
#include "state/PetStatsTarget.h"
#include "state/FlaskStatsTarget.h"
#include "state/UpgradeStatsTarget.h"
#include "state/UpgradeType.h"

class EnemyMovement;
class RunRequests;
class ThornsStackVisuals;
class CastleHealthBar;
class HitFlashEffect;
namespace engine {
class Button;
class Label;
class PanelGroup;
class Toggle;
}  // namespace engine

class LifeManager : public SingletonBehaviour<LifeManager>,
                    public CastleUpgradeStats,
                    public SkillCastleStats,
                    public CastleEquipmentStats,
                    public CastleCardStats,
                    public CastlePetStats,
                    public CastleFlaskStats,
                    public CastleStatReport {
public:
    static constexpr float DefaultInvulnerabilityDuration = 2;
    static constexpr float EternalBossRegenDebuffMaxPercent = 80;
    static constexpr int baseThornsCooldown = 15;

    engine::BigDouble baseMaxHealth = 75;
    engine::BigDouble armorMultiplier = 1;
    engine::BigDouble maxHealth = 75;
    engine::BigDouble currentHealth = 75;
    engine::BigDouble currentShield = 0;
    engine::BigDouble maxShield = 0;
    bool isInvulnerable = false;
    float baseHealthRegenRate = 0.001f;
    float skillRegenPercentPerTick = 0;
    float armorRegenPercentPerTick = 0;
    engine::BigDouble healthMultiplierFromSkillTree = 1;
    float finalRegenPercentPerTick = 0;
    engine::BigDouble totalArmorFlatRegenPerSec = 0;
    engine::BigDouble armorFlatHP = 0;
    float armorPercentHP = 0;
    engine::BigDouble armorFlatRegen = 0;
    float armorPercentRegen = 0;
    engine::BigDouble armorLifeOnHit = 0;
    float armorThornsDamagePercent = 0;
    float armorSoulPowerChance = 0;
    float externalMythicMaxHealthPercent = 0;
    engine::BigDouble codexFlatHP = 0;
    engine::BigDouble flaskMaxHealthBuffMultiplier = 1;
    float flaskMaxHealthPermanentBonus = 0;
    float flaskMaxHealthTemporaryBonus = 0;

    // Raised with the new current health.
    engine::Event<engine::BigDouble> LifeChanged;
    // Raised with the shield and its capacity on every shield change.
    engine::Event<engine::BigDouble, engine::BigDouble> ShieldChanged;
    engine::Ref<RunRequests> enemySpawner;

    float armorDr = 0;
    float skillDr = 0;
    float skillBossDr = 0;
    float potionDr = 0;
    float finalDamageMultiplier = 1;
    int flatArmorFromLevels = 0;
    int flatArmorFromSkillTree = 0;
    int maxThornsStacks = 30;
    int baseMaxThornsStacks = 30;
    int currentThornsStacks = 0;
    engine::Event<int, int> OnThornsStacksChanged;
    float eternalBossRegenDebuffPercent = 0;
    float skillEnemyDamageDown = 0;

    // --- health and hits ---
    void DeductLife(const engine::BigDouble& amount, EnemyMovement* attacker);
    void Heal(const engine::BigDouble& amount);
    void ApplyTrueSelfDamagePercent(float percent);
    void IncreaseHealth(const engine::BigDouble& amount) override;
    bool IsPlayerDead() const { return !(currentHealth > engine::BigDouble::Zero); }
    engine::BigDouble UnbuffedMaxHealth() const;
    engine::BigDouble GetDisplayedMaxHealth() const override { return maxHealth; }
    void UpdateUI();

    // --- shield ---
    bool ApplyShield(const engine::BigDouble& amount, bool canStack);
    bool ConsumeShield(const engine::BigDouble& amount);
    void ClearShield(bool clearCapacity);
    engine::BigDouble CurrentShield() const { return currentShield; }
    engine::BigDouble MaxShield() const { return maxShield; }

    // --- pushes ---
    void SetArmorMultiplier(const engine::BigDouble& value) override;
    void SetHealthMultiplierFromSkillTree(const engine::BigDouble& value) override;
    void SetExternalMythicMaxHealthPercent(float value) override;
    void SetFlaskMaxHealthPermanentBonus(float value) override;
    void SetFlaskMaxHealthTemporaryBonus(float value) override;
    void SetLegendaryCodexFlatHpBonus(const engine::BigDouble& value);
    void RecalculateCodexFlatHpBonus();
    void ApplyArmorCardStats(const engine::BigDouble& flatHP, float percentHP, const engine::BigDouble& flatRegen,
                             float percentRegen, const engine::BigDouble& lifeOnHit, float thornsDamagePercent,
                             float soulPowerChance) override;
    void RemoveArmorCardStats(const engine::BigDouble& flatHP, float percentHP, const engine::BigDouble& flatRegen,
                              float percentRegen, const engine::BigDouble& lifeOnHit, float thornsDamagePercent,
                              float soulPowerChance) override;
    void SetArmorFromLevels(int value) override;
    void SetArmorFromSkillTree(int value) override;
    void SetArmorReductionFromSkillTree(float value) override;
    void SetEnemyDamageOutputReductionFromSkillTree(float value) override;
    void SetBossDamageReductionFromSkillTree(float value) override;

    // --- reads ---
    static float CalculateDamageReduction(int flatArmor);
    float DamageReductionForArmor(int flatArmor) const override { return CalculateDamageReduction(flatArmor); }
    engine::BigDouble GetLifeOnHit() const { return armorLifeOnHit; }
    float ArmorSoulPowerChance() const override { return armorSoulPowerChance; }
    engine::BigDouble CalculateMaxHealth(const engine::BigDouble& flaskMultiplier) const;
    void RecalculateMaxHealth();

    // --- hooks of regeneration, thorns, timed buffs, game over and the displays ---
    // Regeneration rate after card and upgrade pushes.
    void UpdateHealthRegenRate() { RecalculateRegenRates(); }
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
    engine::Ref<HitFlashEffect> hitFlash;
    void ActivateInvulnerability(float seconds = DefaultInvulnerabilityDuration);
    int bulwarkReflectionsTried = 0;
    int thornsTriggersTried = 0;
    int hitFlashesPlayed = 0;
    int deathsHandled = 0;
    int uiRefreshes = 0;

    // --- regeneration (LifeManagerRegen.cpp) ---
    static constexpr float RegenTickSeconds = 0.1f;
    // Raised with the boss regeneration debuff as a fraction.
    engine::Event<float> OnEternalBossLifeRegenDebuffChanged;
    void UpdateHealthRegenRate(int totalUpgradeLevel) override;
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
    int bonusThornsStacksFromLegendary = 0;
    int thornsCooldownReduction = 0;
    bool thornsActive = false;
    engine::RoutineHandle thornsRoutine;
    engine::Ref<ThornsStackVisuals> thornsVisuals;
    bool thornedBulwarkEquipped = false;
    float thornedBulwarkBonusPercent = 0;
    bool thornedBulwarkWindowActive = false;
    int thornedBulwarkConsumedStacks = 0;
    void SetThornsActive(bool active) override;
    void SetThornsCooldownReduction(int seconds) override { thornsCooldownReduction = seconds; }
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
    void HealOverTime(const engine::BigDouble& totalAmount, float duration);

    // --- game-over panel and the castle bar (LifeManagerGameOver.cpp) ---
    static constexpr MyGame::SaveKey<bool> GameOverPanelPrefKey{"HideGameOverPanel", false, MyGame::SaveScope::Global};
    static constexpr const char* GameOverTextValue = "Grow stronger!";
    engine::Ref<engine::GameObject> gameOverPanel;
    engine::Ref<engine::PanelGroup> gameOverPanelAlpha;
    engine::Ref<engine::Button> gameOverOkButton;
    engine::Ref<engine::Button> gameOverBackgroundCloseButton;
    engine::Ref<engine::Toggle> dontShowAgainToggle;
    engine::Ref<engine::Label> gameOverText;
    bool suppressGameOverPanelThisRun = false;
    bool dontShowAgainPendingChoice = false;
    engine::RoutineHandle GameOverTextCoroutine;
    engine::Ref<CastleHealthBar> healthBar;
    CastleHealthBar* HealthBar() const { return healthBar.get(); }
    void ShowGameOverPanel();
    void HideGameOverPanel();
    void OnGameOverOkClicked();
    void OnDontShowAgainToggleChanged(bool isOn) { dontShowAgainPendingChoice = isOn; }
    // The first part of the game-over feedback, inside the fatal hit: panel or text.
    void ShowGameOverFeedbackNow();
    void WakeGameOverPanel();
    void StartGameOverPanel();

    // --- stat labels of the upgrade panel and the stat report (LifeManagerStatTexts.cpp) ---
    static constexpr float StatUpgradeDeltaVisibleSeconds = 0.85f;
    static constexpr const char* StatUpgradeDeltaColor = "#77F58B";
    engine::Ref<engine::Label> maxHealthText, healthRegenText;
    engine::BigDouble maxHealthUpgradeDelta = engine::BigDouble::Zero;
    engine::BigDouble healthRegenUpgradeDelta = engine::BigDouble::Zero;
    float maxHealthUpgradeDeltaUntil = -1, healthRegenUpgradeDeltaUntil = -1;  // unscaled seconds
    // What the labels were last formatted from while no increase was showing:
    // a regeneration tick changes neither, so it formats nothing.
    bool statTextsSteady_ = false;
    engine::BigDouble shownMaxHealth_, shownHealthRegen_;
    void SetUpgradeStatTexts(engine::Label* maxHealthLabel, engine::Label* healthRegenLabel) override;
    void ShowUpgradeDelta(UpgradeType type, const engine::BigDouble& delta) override;
    LifeStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const override;
    static std::string FormatUpgradeStatText(const engine::BigDouble& value, const engine::BigDouble& delta,
                                             float visibleUntil, std::string_view unit);
    static std::string GetUpgradeDeltaColor(float visibleUntil);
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
    void Update() override { RefreshExpiredUpgradeDeltas(); }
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
    struct RegenInputs {
        engine::BigDouble baseMaxHealth, armorFlatHP, codexFlatHP, healthMultiplierFromSkillTree, armorMultiplier,
            totalArmorFlatRegenPerSec;
        float armorPercentHP, externalMythicMaxHealthPercent, finalRegenPercentPerTick, eternalBossRegenDebuffPercent;
    };
    RegenInputs CurrentRegenInputs() const;
    mutable RegenInputs regenInputs_{};
    mutable RegenAmounts regen_{};
    mutable bool regenKnown_ = false;
    int potionGeneration_ = 0;
    engine::Subscription codexSub_;
    engine::Subscription okSub_, backgroundSub_, toggleSub_;
};
