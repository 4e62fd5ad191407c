#pragma once
// The build a player beat a boss with, as a board entry carries it in its metadata and as
// the game keeps its own last one per save slot. Texts are empty when absent; lists that
// may be absent are optional. Enumerations and big numbers are kept as their texts, so a
// build written by a newer game still reads.
#include <optional>
#include <string>
#include <vector>

struct LeaderboardSpellChargeMetadata {
    std::string spellName;
    int count = 0;
};

struct LeaderboardLegendaryAffixMetadata {
    std::string prefix;
    float value = 0;
    std::string rating;
};

struct LeaderboardMythicEffectMetadata {
    std::string effect;
    std::string assignedType;
    float value = 0;
    int goldMinutes = 0;
};

// One soul card of the build.
struct LeaderboardBossCardMetadataEntry {
    std::string type;
    std::string name;
    std::string rarity;
    int level = 0;
    float equippedPercent = 0;
    int dropWorldClvl = 0;
    std::string soulPower;
    int attack = 0;
    int attackSpeed = 0;
    float critChance = 0;
    float critDamage = 0;
    float finalDamage = 0;
    int accuracy = 0;
    float attackDamagePercent = 0;
    std::string flatHP;
    float maxHPPercent = 0;
    std::string lifeRegenFlat;
    float lifeRegenPercent = 0;
    std::string lifeOnHit;
    float thornsDamagePercent = 0;
    float soulPowerChance = 0;
    float spellDamageGlobal = 0;
    float spellDamageGlobalPrimary = 0;
    float spellDamageGlobalSecondary = 0;
    float abilityHaste = 0;
    float spellPenetration = 0;
    float singleSpellDamageValue = 0;
    std::string singleSpellName;
    int singleSpellExtraChargeCount = 0;
    std::string singleSpellExtraChargeName;
    std::optional<std::vector<LeaderboardSpellChargeMetadata>> singleSpellExtraCharges;
    std::string spellUnlockName;
    std::string spellUpgradeName;
    bool isArtifactCard = false;
    std::string artifactEffectType;
    float artifactEffectValue = 0;
    int stackCount = 0;
    std::string legendaryPrefix;
    float legendaryPrefixValue = 0;
    std::optional<std::vector<LeaderboardLegendaryAffixMetadata>> legendaryAffixes;
    std::string mythicEffect;
    float mythicEffectValue = 0;
    int mythicGoldMinutes = 0;
    std::optional<std::vector<LeaderboardMythicEffectMetadata>> mythicEffects;
    std::string ratingAttack, ratingAttackSpeed, ratingCritChance, ratingCritDamage, ratingFinalDamage,
        ratingAccuracy, ratingAttackDamagePercent, ratingFlatHP, ratingMaxHPPercent, ratingLifeRegenFlat,
        ratingLifeRegenPercent, ratingLifeOnHit, ratingThornsDamage, ratingSoulPowerChance,
        ratingSpellDamageGlobal, ratingSpellDamageGlobalSecondary, ratingAbilityHaste, ratingSpellPenetration,
        ratingSingleSpellDamage, ratingLegendaryPrefix;
};

struct LeaderboardLegendaryOrbMetadata {
    int slotIndex = 0;
    std::string prefix;
    float value = 0;
};

struct LeaderboardEquippedSpellMetadata {
    int slotIndex = 0;
    std::string name;
    int spellIndex = -1;  // -1: given by name
    int level = 0;
    std::string rarity;
};

struct LeaderboardEquippedPetMetadata {
    int slotIndex = 0;
    std::string name;
    int level = 0;
    int starLevel = 1;
    int bondLevel = 0;
    std::string rarity;
};

// One boss fight's build.
struct LeaderboardBossCardMetadata {
    int cardMetaVersion = 0;
    int bossWorldNumber = 0;
    float bossCardSampleSeconds = 0;
    std::string saveSlot;
    std::string windowId;
    std::vector<LeaderboardBossCardMetadataEntry> bossCards;
    std::optional<std::string> bossCardsJson;
    std::optional<std::vector<LeaderboardLegendaryOrbMetadata>> legendaryOrbs;
    std::optional<std::vector<LeaderboardEquippedSpellMetadata>> equippedSpells;
    int orbSlotCount = 0;
    int orbSlotUnlockMask = -1;
    int spellSlotCount = 0;
    int spellSlotUnlockMask = -1;
    int petSlotCount = 0;
    int petSlotUnlockMask = -1;
    std::optional<std::vector<LeaderboardEquippedPetMetadata>> equippedPets;
};
