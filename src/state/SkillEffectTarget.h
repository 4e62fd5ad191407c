#pragma once
// What the skill tree pushes into the combat field, seen from below the field.
//
// The archer, the castle's life and the targeting implement these faces; the game scene
// fills the look-ups (the field's scene part), and the tree asks them at each
// recalculation. An empty look-up, or one that answers nullptr, means that receiver is
// not in the scene and its steps are skipped.
//
//   if (SkillArcherStats* a = SkillEffectTarget::Archer()) a->SetFireRateBonusFromSkillTree(0.2f);
#include <functional>

#include "engine/data/BigDouble.h"

class SkillArcherStats {
public:
    virtual void SetDamageMultiplierFromSkillTree(float multiplier) = 0;
    virtual void SetCriticalChanceBonusFromSkillTree(float amount) = 0;
    virtual void SetFireRateBonusFromSkillTree(float amount) = 0;
    virtual void SetAccuracyFromSkillTree(float amount) = 0;
    virtual void SetArmorPenetrationBonusFromSkillTree(float bonus) = 0;
    virtual void SetMarkedTargetAttackSpeedBonusFromSkillTree(float cap) = 0;
    // Re-read the tree's chain-lightning and burn chances.
    virtual void RecalcChainLightningChance() = 0;
    virtual void RecalculateTotalBurnChance() = 0;

protected:
    ~SkillArcherStats() = default;
};

class SkillCastleStats {
public:
    virtual void SetHealthMultiplierFromSkillTree(const engine::BigDouble& value) = 0;
    virtual void SetArmorReductionFromSkillTree(float value) = 0;
    virtual void SetArmorFromSkillTree(int value) = 0;
    virtual void SetThornsCooldownReduction(int seconds) = 0;
    virtual void SetThornsActive(bool active) = 0;
    virtual void SetBossDamageReductionFromSkillTree(float value) = 0;
    virtual void SetEnemyDamageOutputReductionFromSkillTree(float value) = 0;

protected:
    ~SkillCastleStats() = default;
};

class SkillTargetingStats {
public:
    virtual void SetManualTargetingUnlocked(bool unlocked) = 0;
    virtual void SetTargetHopDepth(int depth) = 0;

protected:
    ~SkillTargetingStats() = default;
};

struct SkillEffectTarget {
    static inline std::function<SkillArcherStats*()> archer;
    static inline std::function<SkillCastleStats*()> castle;
    static inline std::function<SkillTargetingStats*()> targeting;
    // The speed bonus every enemy shares.
    static inline std::function<void(float)> setEnemySpeedBonus;

    static SkillArcherStats* Archer() { return archer ? archer() : nullptr; }
    static SkillCastleStats* Castle() { return castle ? castle() : nullptr; }
    static SkillTargetingStats* Targeting() { return targeting ? targeting() : nullptr; }
    static void Clear() {
        archer = nullptr;
        castle = nullptr;
        targeting = nullptr;
        setEnemySpeedBonus = nullptr;
    }
};
