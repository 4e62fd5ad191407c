/*
 * Defines the flat form in which a card is stored, and the JSON conversion of the small structs
 * nested in it. The three VELLISK_RECORD lines cover the element types of the vectors at the end
 * of ItemData, while ItemData itself goes through the to_json and from_json declared last. A new
 * field needs a member here, an entry in the list in ItemData.cpp and a higher count there.
 */
#pragma once
// The saved record of one soul card. Its fields, in this order, are the keys of its JSON
// object: never reorder or rename. Soul power travels as big-number text; the whole-number
// soulPower/baseSoulPower, upgradeCount, additionalSpellSlot and slotIndex are older or
// writer-given fields the reader only falls back on.
#include <string>
#include <vector>

#include "cards/Item.h"
#include "engine/data/BigDouble.h"
#include "engine/data/JsonRecord.h"

// These three structs are declared in cards/Item.h, and a member added there is stored only once
// it is also named here.
VELLISK_RECORD(AppliedLegendaryAffix, prefix, value, rating)
VELLISK_RECORD(AppliedMythicEffect, effect, assignedType, value, goldMinutes)
VELLISK_RECORD(SingleSpellExtraChargeEntry, spellName, count)

struct ItemData {
    std::string itemId;
    // Starts at 0 where Item starts at 1, so a default record does not describe a default card.
    // The same holds for dropWorldClvl (0 here, -1 there) and stackCount (0 here, 1 there).
    int cLvl = 0;
    int dropWorldClvl = 0;
    StatType statToUpgradeNext = StatType::None;
    // Matters for SpellDamageGlobal only: 0 raises the primary part, 1 the secondary part.
    int statToUpgradeNextVariant = 0;
    bool isLocked = false;
    bool isNewlyAcquired = false;
    int newlyAcquiredOrder = 0;
    bool restoredFromDeletedHistory = false;
    int attack = 0;
    int attackSpeed = 0;
    float critChance = 0.0f;
    float critDamage = 0.0f;
    float finalDamage = 0.0f;
    int accuracy = 0;
    float attackDamagePercent = 0.0f;
    Rarity rarity = Rarity::Common;
    std::string soulPowerStr;
    // An int ends at 2,147,483,647, so larger soul powers fit only in the text form above.
    int soulPower = 0;
    std::string baseSoulPowerStr;
    int baseSoulPower = 0;
    std::string name;
    CardType cardType = CardType::Bow;
    bool isArtifactCard = false;
    bool isPremiumArtifact = false;
    ArtifactEffectType artifactEffectType = ArtifactEffectType::None;
    float artifactEffectValue = 0.0f;
    int stackCount = 0;
    // Item has no such field: it works the number out from the level, so cLvl 5 gives 4 and cLvl 1
    // or less gives 0.
    int upgradeCount = 0;
    std::string ratingAttack, ratingAttackSpeed, ratingCritChance, ratingCritDamage, ratingFinalDamage,
        ratingAccuracy, ratingAttackDamagePercent;
    // Unlike soul power, the health and regeneration amounts are stored directly as BigDouble,
    // without a text twin.
    engine::BigDouble flatHP;
    float maxHPPercent = 0.0f;
    engine::BigDouble lifeRegenFlat;
    float lifeRegenPercent = 0.0f;
    engine::BigDouble lifeOnHit;
    float thornsDamagePercent = 0.0f;
    float soulPowerChance = 0.0f;
    std::string ratingFlatHP, ratingMaxHPPercent, ratingLifeRegenFlat, ratingLifeRegenPercent, ratingLifeOnHit,
        ratingThornsDamage, ratingSoulPowerChance;
    LegendaryPrefix legendaryPrefix = LegendaryPrefix::None;
    float legendaryPrefixValue = 0.0f;
    std::string ratingLegendaryPrefix;
    // On the card this is the sum of the two parts below, so the three have to be changed
    // together.
    float spellDamageGlobal = 0.0f;
    float spellDamageGlobalPrimary = 0.0f;
    float spellDamageGlobalSecondary = 0.0f;
    std::string ratingSpellDamageGlobal;
    std::string ratingSpellDamageGlobalSecondary;
    float abilityHaste = 0.0f;
    std::string ratingAbilityHaste;
    float spellPenetration = 0.0f;
    std::string ratingSpellPenetration;
    float singleSpellDamageValue = 0.0f;
    std::string singleSpellName;
    std::string ratingSingleSpellDamage;
    // These three fields hold the single older form of an extra charge and mirror the first entry
    // of singleSpellExtraCharges.
    bool singleSpellExtraCharge = false;
    std::string singleSpellExtraChargeName;
    int singleSpellExtraChargeCount = 0;
    bool additionalSpellSlot = false;
    bool isSpellUnlockCard = false;
    std::string spellUnlockName;
    bool isSpellUpgradeStone = false;
    std::string spellUpgradeName;
    bool isMythicEffectCard = false;
    EternalMythicEffect mythicEffect = EternalMythicEffect::None;
    float mythicEffectValue = 0.0f;
    int mythicGoldMinutes = 0;
    int mythicBoomerangExtraBounces = 0;
    int mythicPiercingExtraArrows = 0;
    float mythicGrenadeSizePercent = 0.0f;
    std::vector<AppliedLegendaryAffix> legendaryAffixes;
    std::vector<AppliedMythicEffect> appliedMythicEffects;
    std::vector<SingleSpellExtraChargeEntry> singleSpellExtraCharges;
    // Item has no member of this name, nor one for additionalSpellSlot.
    int slotIndex = 0;
};

// Written by hand: the record has more fields than VELLISK_RECORD takes.
void to_json(engine::json::Json& j, const ItemData& record);
void from_json(const engine::json::Json& j, ItemData& record);
