#pragma once
// One node of the essence skill tree: a designer asset read from the catalogue, plus the
// small records that pair a node with a level at run time and in the save.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Values are stored in the catalogue and the save: never reorder.
enum class EffectType : int32_t {
    IncreaseDamage = 0,
    IncreaseCrit = 1,
    IncreaseAttackSpeed = 2,
    IncreaseHealth = 3,
    Regeneration = 4,
    IncreaseChainLightningProbability = 5,
    IncreaseChainLightningTriggerProbability = 6,
    IncreaseGoblinSpawnChance = 7,
    IncreaseGoblinGoldReward = 8,
    IncreaseMaxOfflineTime = 9,
    IncreaseBossTimer = 10,
    UnlockAutoCast = 11,
    IncreaseDeathParticleChance = 12,
    IncreaseBurnChance = 13,
    IncreaseArmor = 14,
    IncreaseArmorPenetration = 15,
    IncreaseHealingEffectiveness = 16,
    IncreaseAbilityHaste = 17,
    IncreaseAccuracy = 18,
    IncreaseGoldReward = 19,
    IncreaseFlatArmor = 20,
    IncreaseBossDamage = 21,
    ReduceThornsCooldown = 22,
    ReduceBossDamageTaken = 23,
    IncreaseEnemySpeed = 24,
    ReduceEnemyDamageDealt = 25,
    UnlockTargeting = 26,
    IncreaseFlaskBuffDuration = 27,
    IncreaseTargetHopDepth = 28,
    IncreaseMarkedTargetAttackSpeed = 29,
    IncreaseFireTrapCharges = 30,
    IncreaseBoomerangBounces = 31,
    IncreaseChainLightningChains = 32,
};

inline constexpr int EffectTypeCount = 33;

// The kind's name as written in the catalogue and in description placeholders.
std::string_view EffectTypeName(EffectType type);
// Matches a name ignoring letter case; nullopt when no kind has it.
std::optional<EffectType> EffectTypeFromName(std::string_view name);

struct SkillEffect {
    EffectType effectType = EffectType::IncreaseDamage;
    float value = 0;  // per level
};

class PassiveSkill {
public:
    std::string assetName;  // identifies the node in the save and the stored order
    std::string skillName;  // display name, and the key of the by-name look-ups
    std::string description;
    std::string icon;  // sprite name
    int32_t requiredPoints = 0;
    int32_t essenceCost = 0;
    int32_t maxLevel = 1;
    std::vector<SkillEffect> effects;
    std::vector<PassiveSkill*> prerequisites;
    bool enlargeInTree = false;
    bool isPlaceholder = false;
    int32_t editorRow = -1;
    int32_t editorCol = -1;

    // The first effect of a kind, or nullptr.
    const SkillEffect* FindEffect(EffectType type) const;
};

struct UnlockedSkill {
    PassiveSkill* skill = nullptr;
    int32_t level = 0;
};

struct UnlockedSkillData {
    std::string skillName;  // the node's asset name
    int32_t level = 0;
};
