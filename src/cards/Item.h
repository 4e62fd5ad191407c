#pragma once
// One soul card as every screen and manager holds it (shared by reference; the armory
// owns it), with its level-up rule. Its saved twin is ItemData; the fields that travel
// between them, and to a kept card, are listed in cards/CardFields.h.
#include <string>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "engine/data/BigDouble.h"
#include "cards/LegendaryPrefix.h"
#include "state/LedgerInstance.h"

struct AppliedLegendaryAffix {
    LegendaryPrefix prefix = LegendaryPrefix::None;  // None entries are ignored when applied
    float value = 0.0f;                              // in the unit its effect reads
    std::string rating = "SS";
    bool operator==(const AppliedLegendaryAffix&) const = default;
};

struct AppliedMythicEffect {
    EternalMythicEffect effect = EternalMythicEffect::None;
    CardType assignedType = CardType::None;
    float value = 0.0f;
    int goldMinutes = 0;
    bool operator==(const AppliedMythicEffect&) const = default;
};

struct SingleSpellExtraChargeEntry {
    std::string spellName;
    int count = 0;
    bool operator==(const SingleSpellExtraChargeEntry&) const = default;
};

class Item {
public:
    std::string itemId;
    int cLvl = 1;
    int dropWorldClvl = -1;
    std::string name;
    Rarity rarity = Rarity::Common;
    engine::BigDouble soulPower;
    engine::BigDouble baseSoulPower;  // not above 0: never recorded
    CardType cardType = CardType::Bow;
    bool isArtifactCard = false;
    bool isPremiumArtifact = false;
    ArtifactEffectType artifactEffectType = ArtifactEffectType::None;
    float artifactEffectValue = 0.0f;
    int stackCount = 1;
    bool isLocked = false;
    bool isNewlyAcquired = false;
    int newlyAcquiredOrder = 0;
    bool restoredFromDeletedHistory = false;
    StatType statToUpgradeNext = StatType::None;
    int statToUpgradeNextVariant = 0;  // SpellDamageGlobal: 0 primary, 1 secondary
    int attack = 0;
    int attackSpeed = 0;
    float critChance = 0.0f;
    float critDamage = 0.0f;
    float finalDamage = 0.0f;
    int accuracy = 0;
    float attackDamagePercent = 0.0f;
    engine::BigDouble flatHP;
    float maxHPPercent = 0.0f;
    engine::BigDouble lifeRegenFlat;
    float lifeRegenPercent = 0.0f;
    engine::BigDouble lifeOnHit;
    float thornsDamagePercent = 0.0f;
    float spellDamageGlobal = 0.0f;  // primary + secondary
    float spellDamageGlobalPrimary = 0.0f;
    float spellDamageGlobalSecondary = 0.0f;
    float abilityHaste = 0.0f;
    float spellPenetration = 0.0f;
    float singleSpellDamageValue = 0.0f;
    std::string singleSpellName;
    // Older single form of the extra charges; mirrors the first entry of the list.
    bool singleSpellExtraCharge = false;
    std::string singleSpellExtraChargeName;
    int singleSpellExtraChargeCount = 0;
    bool isSpellUnlockCard = false;
    std::string spellUnlockName;
    bool isSpellUpgradeStone = false;
    std::string spellUpgradeName;
    bool isMythicEffectCard = false;
    EternalMythicEffect mythicEffect = EternalMythicEffect::None;
    float mythicEffectValue = 0.0f;
    int mythicGoldMinutes = 0;
    // Older per-effect amounts, zeroed whenever a card is read.
    int mythicBoomerangExtraBounces = 0;
    int mythicPiercingExtraArrows = 0;
    float mythicGrenadeSizePercent = 0.0f;
    std::vector<AppliedLegendaryAffix> legendaryAffixes;
    std::vector<AppliedMythicEffect> appliedMythicEffects;
    std::vector<SingleSpellExtraChargeEntry> singleSpellExtraCharges;
    float soulPowerChance = 0.0f;  // a fraction
    std::string ratingAttack, ratingAttackSpeed, ratingCritChance, ratingCritDamage, ratingFinalDamage,
        ratingFlatHP, ratingMaxHPPercent, ratingLifeRegenFlat, ratingLifeRegenPercent, ratingLifeOnHit,
        ratingThornsDamage, ratingSoulPowerChance, ratingSpellDamageGlobal, ratingSpellDamageGlobalSecondary,
        ratingAbilityHaste, ratingSpellPenetration, ratingSingleSpellDamage, ratingAccuracy,
        ratingAttackDamagePercent;
    LegendaryPrefix legendaryPrefix = LegendaryPrefix::None;
    float legendaryPrefixValue = 0.0f;
    std::string ratingLegendaryPrefix;
    // The card's rows in the stat ledger while it has no id (SoulArmoryManagerBody::CardSource).
    LedgerInstance ledger;

    // A card with every field at its default (no id); the armory's reader starts from it.
    Item() = default;
    // A new card: a fresh id, the generated name, both soul powers set to soulPower.
    Item(int attack, int attackSpeed, float critChance, float critDamage, float finalDamage, Rarity rarity,
         engine::BigDouble soulPower, CardType cardType, int startLevel);
    // The level-up preview's copy: same id, unlocked, extra charges cleaned.
    static Item CopyOf(const Item& other);

    static std::string GenerateName(Rarity rarity);

    int upgradeCount() const { return cLvl - 1 > 0 ? cLvl - 1 : 0; }
    bool wasUpgraded() const { return cLvl > 1; }
    bool HasAnyMythicBonuses() const { return !appliedMythicEffects.empty(); }
    bool IsLegacyMythicTemplateCard() const;
    bool IsArtifact() const { return cardType == CardType::Artifact || isArtifactCard; }

    float GetLinearUpgradeIncrementPercentage() const;
    // One level-up: the next stat rises, the level and the paid soul power are added,
    // and the stat after it is chosen.
    void Upgrade(const engine::BigDouble& paidSoulPower);
    std::vector<StatType> GetAvailableStats() const;
    void SelectNextStatToUpgrade();
};
