#pragma once
// The player's archer: its stat inputs, the totals derived from them, and the
// reads other systems use. Every push recomputes what it touches before it
// returns. The attack loop and arrows build on these totals.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "state/StatReportSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "cards/LegendaryPrefix.h"
#include "state/CardStatsTarget.h"
#include "state/SkillEffectTarget.h"
#include "state/EquipmentStatsTarget.h"
#include "state/PetStatsTarget.h"
#include "state/FlaskStatsTarget.h"
#include "state/LegendaryStatsTarget.h"
#include "state/UpgradeStatsTarget.h"
#include "state/UpgradeType.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider2D;
class GameObject;
class Label;
class Light2D;
class LineRenderer;
class SpriteRenderer;
}  // namespace engine

class EnemyMovement;
class LifeManager;
class SkillTreeManager;

class Archer : public SingletonBehaviour<Archer>,
               public ArcherUpgradeStats,
               public SkillArcherStats,
               public ArcherEquipmentStats,
               public ArcherCardStats,
               public ArcherPetStats,
               public ArcherFlaskStats,
               public ArcherStatReport,
               public ArcherLegendaryStats {
public:
    // Raised when the total crit chance changes.
    static engine::Event<>& CritChanceChanged();

    static constexpr float baseArcherRange = 1.5f;
    static constexpr const char* ChainLightningChanceStatId = "chain_lightning_chance";
    static constexpr const char* SplitArrowStatId = "split_arrow_chance";
    static constexpr float SplitArrowChanceCap = 0.25f;
    static constexpr float EternalModifierChainLightningBonusChance = 0.25f;
    static constexpr float EternalModifierBurnBonusChance = 0.25f;

    // --- stat inputs and totals ---
    engine::BigDouble baseDamage = engine::BigDouble::One;
    engine::BigDouble attackDamage = engine::BigDouble::One;
    engine::BigDouble damageBonusFromUpgrades = engine::BigDouble::Zero;
    float damageMultiplierFromSkillTree = 1;
    float bowDamage = 1;
    float baseCriticalChance = 0;
    float criticalChanceBonusFromUpgrades = 0;
    float criticalChanceBonusFromSkillTree = 0;
    float equippedBowCritChanceBonus = 0;
    float totalCriticalChance = 0;
    float baseCriticalDamage = 0.2f;
    float criticalDamageBonusFromUpgrades = 0;
    float equippedBowCritDamageBonus = 0;
    float totalCriticalDamage = 0.2f;
    float fireRateBonusFromUpgrades = 0;
    float fireRateBonusFromSkillTree = 0;
    float equippedBowAttackSpeedBonus = 0;
    float totalFireRate = 1;
    float archerRange = 3;
    float chainLightningChance = 0;
    LegendaryPrefix equippedBowLegendaryPrefix = LegendaryPrefix::None;
    float equippedBowLegendaryPrefixValue = 0;
    float equippedBowAttackBonus = 0;
    float equippedBowFinalDamageMultiplier = 1;
    float petAttackBonus = 0;
    float petFinalDamagePercent = 0;
    float petCritChanceBonus = 0;
    float petCritDamageBonus = 0;
    float petAttackSpeedBonus = 0;
    float petAttackDamagePercent = 0;
    engine::Ref<LifeManager> lifeManager;
    engine::Ref<SkillTreeManager> skillTreeManager;  // looked up again when gone
    float attackSpeedBuffMultiplier = 1;
    float flaskAttackDamageBuffMultiplier = 1;
    float flaskAttackDamagePermanentBonus = 0;
    float flaskAttackDamageTemporaryBonus = 0;
    float totalBurnChance = 0;
    std::vector<float> itemBurnChanceContributions;
    float burnDamageMultiplier = 1;
    float empoweredBurnExtraStackChance = 0;
    float armorPenetrationBonus = 0;
    float shatteredGuardArmorPenOnHitPercent = 0;
    float arrowHasteProcChance = 0;
    float codexFinalDamage = 1;
    int AccuracyFromCards = 0;
    int AccuracyFromPets = 0;
    float AccuracyFromSkillTree = 0;
    float globalBowLevelsMult = 1;
    float externalMythicDamagePercent = 0;
    float equippedBowAttackPercentMultiplier = 1;
    float markedASCapFromSkillTree = 0;
    float markedASActive = 0;
    float markedASStackStep = 0.01f;
    float markedASDuration = 5;
    float markedASTimer = 0;

    // Attack-side values the stats and the enemies read.
    float baseFireRate = 1;
    engine::Vector3 rangeOffset{0, -0.7f, 0};
    float yScale = 0.7f;
    float animatorSpeed = 1;  // the attack animation plays at the fire rate

    // --- attack loop (ArcherAttack.cpp) ---
    static constexpr const char* SplitVolleyStatId = "split_volley";
    static constexpr float SplitVolleyChanceCap = 0.2f;
    static constexpr int SplitArrowCountPerProc = 2;
    static constexpr const char* ArrowPoolTag = "Arrow";
    static constexpr const char* DefaultIceArrowPoolTag = "IceArrow";

    int enemyLayer = 0;                          // layer mask searched around the archer
    std::vector<engine::Collider2D*> sensed = std::vector<engine::Collider2D*>(256);
    std::vector<EnemyMovement*> targetBuffer;   // reused registry buffer
    float awarenessRadius = 30;
    float facingRefresh = 0.1f;
    float nextFacingTime = 0;
    engine::Ref<engine::GameObject> target;      // the enemy being shot at
    float fireCooldown = 0;
    engine::Ref<engine::GameObject> ArrowPrefab;
    engine::Ref<engine::GameObject> freezingArrowPrefab;
    std::string freezingArrowPoolTag = DefaultIceArrowPoolTag;
    float freezingArrowAoeRadius = 0.25f;
    float freezingArrowBuffEndTime = -1;
    float activeFreezingArrowSlowDuration = 1;
    float activeFreezingArrowAoeRadius = 0.25f;
    float activeFreezingArrowSlowMultiplier = 0.8f;
    engine::Ref<engine::GameObject> firePoint;
    float arrowSpeed = 2;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Animator> shadowAnimator;
    std::shared_ptr<engine::AudioClip> shotSoundClip;
    engine::Ref<engine::AudioSource> audioSource;
    float attackRangeOffset = 0.1f;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::SpriteRenderer> shadowSpriteRenderer;
    engine::Ref<engine::LineRenderer> lineRenderer;
    std::string rangeSortingLayerName = "-1";
    engine::Color rangeColor{0.8f, 0.8f, 0.8f, 0.3f};
    int segments = 100;
    float lineWidth = 0.05f;
    float previousRange = -1;
    float previousYScale = -1;
    engine::Vector3 previousRangeOriginPos{};
    engine::Ref<engine::GameObject> rangeOrigin;  // the archer itself when none
    engine::Ref<engine::Light2D> archerSpotlight;
    engine::Vector3 baseSpotlightScale{3.054634f, 1.5445005f, 2.0045547f};
    engine::Vector3 originalFirePointLocalPos{};
    bool facingLocked = false;
    bool facingLeft = false;
    int rangeCircleDraws = 0;  // how often the range line was rebuilt
    int arrowsReleased = 0;    // every arrow that left the bow, split arrows too

    // --- pushes ---
    void IncreaseAttackDamage(const engine::BigDouble& amount) override;
    void IncreaseFireRate(float amount) override;
    void IncreaseCriticalChance(float amount) override;
    void IncreaseCriticalDamage(float amount) override;
    void IncreaseRange(float amount) override;
    void SetDamageMultiplierFromSkillTree(float multiplier) override;
    void SetCriticalChanceBonusFromSkillTree(float amount) override;
    void SetFireRateBonusFromSkillTree(float amount) override;
    void SetAccuracyFromSkillTree(float amount) override;
    void SetArmorPenetrationBonusFromSkillTree(float bonus) override;
    void SetMarkedTargetAttackSpeedBonusFromSkillTree(float cap) override;
    void RecalculateTotalBurnChance() override;
    void RecalcChainLightningChance() override;
    void SetBowDamageMultiplier(float multiplier) override;
    void bowDamageChange(float newBowDamage) { SetBowDamageMultiplier(newBowDamage); }
    void SetGlobalBowFinalDamageMult(float mult) override;
    void ApplyBowCardStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed, int accuracy,
                           float attackDamagePercent) override;
    void RemoveBowCardStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed, int accuracy,
                            float attackDamagePercent) override;
    void AddCardAccuracy(int amount) override;
    void RemoveCardAccuracy(int amount) override;
    void SetExternalMythicDamagePercent(float bonusPercent) override;
    engine::BigDouble BaseDamage() const override { return baseDamage; }
    void ApplyPetBowStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed, int accuracy,
                          float attackDamagePercent) override;
    void RemovePetBowStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed, int accuracy,
                           float attackDamagePercent) override;
    void AddPetAccuracy(int amount);
    void RemovePetAccuracy(int amount);
    void ApplyLegendaryPrefix(LegendaryPrefix prefix, float prefixValue);
    void RemoveLegendaryPrefix(LegendaryPrefix prefix, float prefixValue);
    void ApplyLegendaryPrefixValue(int prefix, float value) override {
        ApplyLegendaryPrefix(static_cast<LegendaryPrefix>(prefix), value);
    }
    void RemoveLegendaryPrefixValue(int prefix, float value) override {
        RemoveLegendaryPrefix(static_cast<LegendaryPrefix>(prefix), value);
    }
    void UpdateItemBurnChanceContribution(float rawItemValue, bool add) override;
    void ApplyEmpoweredBurn(float rawValue) override;
    void RemoveEmpoweredBurn(float rawValue) override;
    void SetFlaskAttackDamagePermanentBonus(float bonusPercentage) override;
    void SetFlaskAttackDamageTemporaryBonus(float bonusPercentage) override;
    void ApplyFlaskAttackDamageBuff(float buffPercentage, float duration);
    void RemoveFlaskAttackDamageBuff(float buffPercentage);
    engine::Routine RemoveFlaskAttackDamageBuffAfter(float duration, float buffPercentage);
    void ApplyAttackSpeedBuff(float buffPercentage, float duration);
    void OnMarkedTargetHit();
    // Stacks like a marked hit when the current target is the mark; the game stacks on hits only.
    void TryApplyMarkedASOnShot();

    // --- reads ---
    engine::BigDouble CalculateFinalDamage() const override;
    engine::BigDouble GetDisplayedAttackDamage() const override;
    float GetDisplayedAttackSpeed() const override { return totalFireRate; }
    float GetDisplayedCriticalChancePercent() const override { return totalCriticalChance * 100.0f; }
    float GetDisplayedCriticalDamageMultiplier() const override { return totalCriticalDamage + 1.0f; }
    float GetDisplayedRange() const override { return GetEffectiveRange(); }
    float GetEffectiveRange() const;
    float GetTotalCriticalChance() const { return totalCriticalChance; }
    bool IsCritChanceCapped() const override;
    engine::Event<>& CritChanceChangedEvent() override { return CritChanceChanged(); }
    float GetArmorPenetrationBonus() const { return armorPenetrationBonus; }
    float GetShatteredGuardArmorPenOnHitDecimal() const;
    int TotalAccuracy() const;
    float GetPetAttackPercentMultiplier() const;
    float GetCombinedAttackPercentMultiplier() const;
    float GetPetFinalDamageMultiplier() const;
    float GetCombinedFinalDamageMultiplier() const;
    static float GetEmpoweredBurnExtraStackChance(float value);
    bool RollEmpoweredBurnExtraStack() const;
    float GetSplitArrowChance() const;
    ArcherStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const override;

    // --- recomputes ---
    void RecalculateAttackDamage();
    void RecalculateCriticalChance();
    void RecalculateCriticalDamage();
    void RecalculateFireRate();
    void RecalculateCodexMultiplier();
    void RecalculateFlaskMultiplier();

    // --- stat labels of the upgrade panel (ArcherStatTexts.cpp) ---
    static constexpr float StatUpgradeDeltaVisibleSeconds = 0.85f;
    static constexpr const char* StatUpgradeDeltaColor = "#77F58B";
    engine::Ref<engine::Label> damageText, attackSpeedText, critChanceText, critDamageText, rangeText;
    engine::BigDouble damageUpgradeDelta = engine::BigDouble::Zero;
    float damageUpgradeDeltaUntil = -1;
    float attackSpeedUpgradeDelta = 0, attackSpeedUpgradeDeltaUntil = -1;
    float critChanceUpgradeDelta = 0, critChanceUpgradeDeltaUntil = -1;
    float critDamageUpgradeDelta = 0, critDamageUpgradeDeltaUntil = -1;
    float rangeUpgradeDelta = 0, rangeUpgradeDeltaUntil = -1;
    void SetUpgradeStatTexts(engine::Label* attackDamageLabel, engine::Label* attackSpeedLabel,
                             engine::Label* criticalChanceLabel, engine::Label* criticalDamageLabel,
                             engine::Label* rangeLabel) override;
    void ShowUpgradeDelta(UpgradeType type, const engine::BigDouble& delta) override;
    void ShowUpgradeDelta(UpgradeType type, float delta) override;
    // Rewrites every bound label; unbound ones are skipped.
    void UpdateStatTexts();
    void UpdateAttackSpeedText();
    // Clears increases whose time is up; redraws while any was showing.
    void RefreshExpiredUpgradeDeltas();

    // --- attack loop (ArcherAttack.cpp) ---
    // The attack animation's release event, handed on by ArcherAnimationEventRelay.
    void FireArrow();
    bool TrySpawnArrowAtTarget(engine::GameObject* shotTarget, bool freezingBuffActive, bool suppressOnHitEffects);
    void ApplyFreezingArrowBuff(float durationSeconds);
    void ApplyFreezingArrowBuff(float durationSeconds, float slowDurationSeconds, float aoeRadiusBonus);
    void ApplyFreezingArrowBuff(float durationSeconds, float slowDurationSeconds, float aoeRadiusBonus, float slowMultiplier);
    bool IsFreezingArrowBuffActive() const;
    bool HasAttackReadyTarget();
    // Set, and an enemy among its parents is targetable.
    static bool IsAttackTargetReady(const engine::GameObject* candidate);
    bool IsInRange(const engine::GameObject* enemy) const;
    bool IsInRange(engine::Vector3 position) const;
    engine::Vector3 GetRangeOriginPosition() const;
    void TriggerLifeOnHitOnSuccessfulHit();
    engine::Routine UnlockFacingAfterShot(float delay);
    // Other enemies in range for split arrows, nearest to the archer first.
    std::vector<engine::GameObject*> SelectSplitArrowTargets(const engine::GameObject* primary, int maxCount);
    // The marked enemy when it is ready and in range, else the nearest one in range.
    void FindTarget();
    void SetFacingLeft(bool left);
    void DrawRangeCircle();
    void UpdateRangeSpotlight();
    void OnCloned(const engine::CloneMap& map) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Attack-side steps of Start and Update (ArcherAttack.cpp).
    void SetUpAttackBeforeStats();
    void SetUpAttackAfterStats();
    void UpdateAttackLoop();
    void UpdateFacingWithoutTarget();
    void StartAttack();
    void SetAttackingFlag(bool attacking);
    float EllipseDistanceSquared(engine::Vector3 position) const;
    // The same from a centre the caller found once (range origin + offset).
    float EllipseDistanceSquared(engine::Vector3 position, engine::Vector3 centre) const;

    engine::Routine AttackSpeedBuffRoutine(float factor, float duration);
    void ResolveSkillTree();
    void UnsubscribeAll();

    engine::Subscription codexSub_;
    engine::Subscription skillTreeChainSub_;
    engine::Subscription skillTreeBurnSub_;
    engine::Subscription modifierSub_;
    engine::Subscription eternalStatSub_;
};
