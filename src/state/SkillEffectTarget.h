#pragma once
// What the skill tree pushes into the combat field, seen from below the field.
//
// The castle's life and the targeting implement these faces (the archer's stats go
// through state/ArcherStats.h); the game scene fills the look-ups (the field's scene
// part), and the tree asks them at each recalculation. An empty look-up, or one that
// answers nullptr, means that receiver is not in the scene and its steps are skipped.
//
//   if (SkillCastleStats* c = SkillEffectTarget::Castle()) c->SetArmorFromSkillTree(12);
#include <functional>

#include "engine/data/BigDouble.h"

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
    static inline std::function<SkillCastleStats*()> castle;
    static inline std::function<SkillTargetingStats*()> targeting;
    // The speed bonus every enemy shares.
    static inline std::function<void(float)> setEnemySpeedBonus;

    static SkillCastleStats* Castle() { return castle ? castle() : nullptr; }
    static SkillTargetingStats* Targeting() { return targeting ? targeting() : nullptr; }
    static void Clear() {
        castle = nullptr;
        targeting = nullptr;
        setEnemySpeedBonus = nullptr;
    }
};
