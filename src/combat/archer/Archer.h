#pragma once
// The player's archer: its own base stats, the totals derived from them and from the
// stat ledger (state/StatLedger.h, written through state/ArcherStats.h), and the reads
// other systems use. The totals follow the ledger when its version moved: at the
// start of the archer's frame and at every read below that goes through SyncStats.
// The attack loop and arrows build on these totals. Its designer numbers and scene
// objects: combat/archer/ArcherParts.h; the totals and the attack loop's state between
// frames: combat/archer/ArcherState.h.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "cards/LegendaryPrefix.h"
#include "combat/archer/ArcherParts.h"
#include "combat/archer/ArcherState.h"
#include "state/StatReportSource.h"
#include "state/UpgradeStatsTarget.h"
#include "state/UpgradeType.h"

namespace engine {
class AnimatorController;
class GameObject;
class Label;
}  // namespace engine

class Archer : public SingletonBehaviour<Archer>,
               public ArcherParts,
               public ArcherState,
               public ArcherUpgradeStats,
               public ArcherStatReport {
public:
    // Raised when the total crit chance changes.
    static engine::Event<>& CritChanceChanged();

    // Attack-side values the stats and the enemies read.
    float animatorSpeed = 1;  // the attack animation plays at the fire rate

    // --- timed buffs the spells and the flask start on the archer ---
    void ApplyFlaskAttackDamageBuff(float buffPercentage, float duration);
    void RemoveFlaskAttackDamageBuff(float buffPercentage);
    engine::Routine RemoveFlaskAttackDamageBuffAfter(float duration, float buffPercentage);
    void ApplyAttackSpeedBuff(float buffPercentage, float duration);
    void OnMarkedTargetHit();
    // Stacks like a marked hit when the current target is the mark; the game stacks on hits only.
    void TryApplyMarkedASOnShot();

    // Derives the totals again when the ledger (or a pulled input: the tree's chances, the
    // run modifier, the eternal stats, the codex) moved since the last time.
    void SyncStats();
    // The next SyncStats derives again (an input outside the ledger changed).
    void MarkStatsDirty() { statsDirty_ = true; }

    // --- reads ---
    engine::BigDouble CalculateFinalDamage() const;
    engine::BigDouble GetDisplayedAttackDamage() const override;
    float GetDisplayedAttackSpeed() const override;
    float GetDisplayedCriticalChancePercent() const override;
    float GetDisplayedCriticalDamageMultiplier() const override;
    float GetDisplayedRange() const override { return GetEffectiveRange(); }
    float GetEffectiveRange() const;
    float GetTotalCriticalChance() const;
    float ArcherRange() const;  // the base range and the gold upgrades
    bool IsCritChanceCapped() const override;
    engine::Event<>& CritChanceChangedEvent() override { return CritChanceChanged(); }
    float GetArmorPenetrationBonus() const;
    float TotalBurnChance() const;
    float GetShatteredGuardArmorPenOnHitDecimal() const;
    int TotalAccuracy() const;
    int AccuracyFromCards() const;
    int AccuracyFromPets() const;
    float AccuracyFromSkillTree() const;
    // The bow prefix the chain-lightning or arrow-haste rows stand for; None when neither.
    LegendaryPrefix EquippedBowLegendaryPrefix() const;
    float GetPetAttackPercentMultiplier() const;
    float GetCombinedAttackPercentMultiplier() const;
    float GetPetFinalDamageMultiplier() const;
    float GetCombinedFinalDamageMultiplier() const;
    static float GetEmpoweredBurnExtraStackChance(float value);
    bool RollEmpoweredBurnExtraStack() const;
    float GetSplitArrowChance() const;
    ArcherStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const override;

    // --- recomputes (in SyncStats, in this order) ---
    void RecalculateAttackDamage();
    void RecalculateCriticalChance();
    void RecalculateCriticalDamage();
    void RecalculateFireRate();
    void RecalculateTotalBurnChance();
    void RecalcChainLightningChance();
    void RecalculateLegendaryTotals();

    // --- stat labels of the upgrade panel (ArcherStatTexts.cpp) ---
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

    engine::Routine AttackSpeedBuffRoutine(uint64_t buff, float duration);
    // Several stat reads are const; they bring the totals up to date first.
    void SyncStatsForRead() const { const_cast<Archer*>(this)->SyncStats(); }
    void ResolveSkillTree();

    uint64_t ledgerVersion_ = 0;
    bool statsDirty_ = true;
    bool syncing_ = false;
    float syncedTreeChain_ = -1, syncedTreeBurn_ = -1;
    float combinedFinalDamage_ = 1;  // cards' and pets' final-damage factors, read per shot
    // An arrow's damage: the attack times the final-damage factor. The arrows of a volley
    // share both, so the product is kept with the bits of the factors it came from.
    const engine::BigDouble& ArrowDamage();
    struct KeptArrowDamage {
        uint64_t attackMantissa = 0;
        int64_t attackExponent = 0;
        uint32_t factor = 0;
        bool known = false;
        engine::BigDouble value;
    } keptArrowDamage_;
    uint64_t nextAttackSpeedBuff_ = 1;
    // The fire rate before the run modifier, with the bits it came from: the ledger's
    // rows only move with its version, so a frame without a change skips the sums. The
    // modifier is asked every frame (it follows the clock).
    struct KeptRawFireRate {
        uint64_t ledgerVersion = 0;
        uint32_t base = 0, marked = 0;
        bool known = false;
        float raw = 0;
    } keptRawFireRate_;
    // The attack flag's parameter in the animators' controllers, found once per controller.
    struct AttackFlagId {
        std::shared_ptr<const engine::AnimatorController> controller;
        int id = -1;
    } attackFlagId_, shadowAttackFlagId_;
};
