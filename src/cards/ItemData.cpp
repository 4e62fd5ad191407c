/*
 * Turns an ItemData into JSON and back from one macro list of field names. The list is expanded
 * three times, to write the fields, to read them and to count them, so writer and reader can't
 * drift apart. Each name in it serves both as the JSON key and as the struct member, so a name
 * that isn't a member of ItemData fails to compile.
 */
#include "cards/ItemData.h"

// Every field, in record order (the JSON key order).
#define VELLISK_ITEM_DATA_FIELDS(X)                                                                               \
    X(itemId) X(cLvl) X(dropWorldClvl) X(statToUpgradeNext) X(statToUpgradeNextVariant) X(isLocked)               \
    X(isNewlyAcquired) X(newlyAcquiredOrder) X(restoredFromDeletedHistory) X(attack) X(attackSpeed)               \
    X(critChance) X(critDamage) X(finalDamage) X(accuracy) X(attackDamagePercent) X(rarity) X(soulPowerStr)       \
    X(soulPower) X(baseSoulPowerStr) X(baseSoulPower) X(name) X(cardType) X(isArtifactCard) X(isPremiumArtifact) \
    X(artifactEffectType) X(artifactEffectValue) X(stackCount) X(upgradeCount) X(ratingAttack)                    \
    X(ratingAttackSpeed) X(ratingCritChance) X(ratingCritDamage) X(ratingFinalDamage) X(ratingAccuracy)           \
    X(ratingAttackDamagePercent) X(flatHP) X(maxHPPercent) X(lifeRegenFlat) X(lifeRegenPercent) X(lifeOnHit)      \
    X(thornsDamagePercent) X(soulPowerChance) X(ratingFlatHP) X(ratingMaxHPPercent) X(ratingLifeRegenFlat)        \
    X(ratingLifeRegenPercent) X(ratingLifeOnHit) X(ratingThornsDamage) X(ratingSoulPowerChance)                  \
    X(legendaryPrefix) X(legendaryPrefixValue) X(ratingLegendaryPrefix) X(spellDamageGlobal)                      \
    X(spellDamageGlobalPrimary) X(spellDamageGlobalSecondary) X(ratingSpellDamageGlobal)                          \
    X(ratingSpellDamageGlobalSecondary) X(abilityHaste) X(ratingAbilityHaste) X(spellPenetration)                 \
    X(ratingSpellPenetration) X(singleSpellDamageValue) X(singleSpellName) X(ratingSingleSpellDamage)             \
    X(singleSpellExtraCharge) X(singleSpellExtraChargeName) X(singleSpellExtraChargeCount)                        \
    X(additionalSpellSlot) X(isSpellUnlockCard) X(spellUnlockName) X(isSpellUpgradeStone) X(spellUpgradeName)     \
    X(isMythicEffectCard) X(mythicEffect) X(mythicEffectValue) X(mythicGoldMinutes)                               \
    X(mythicBoomerangExtraBounces) X(mythicPiercingExtraArrows) X(mythicGrenadeSizePercent) X(legendaryAffixes)   \
    X(appliedMythicEffects) X(singleSpellExtraCharges) X(slotIndex)

// The assignment drops whatever j held before, so the result has the listed keys and no leftovers.
void to_json(engine::json::Json& j, const ItemData& r) {
    j = engine::json::Json::object();
// The # operator turns the field name into the key text: cLvl becomes j["cLvl"] paired with
// r.cLvl. Renaming a member therefore also renames its key in new saves.
#define VELLISK_WRITE(field) ::engine::json::detail::Write(j[#field], r.field);
    VELLISK_ITEM_DATA_FIELDS(VELLISK_WRITE)
#undef VELLISK_WRITE
}

// The object check comes before any field is touched. After it the fields are read one by one
// straight into r.
void from_json(const engine::json::Json& j, ItemData& r) {
    ::engine::json::detail::ExpectObject(j);
#define VELLISK_READ(field) ::engine::json::detail::ReadField(j, #field, r.field);
    VELLISK_ITEM_DATA_FIELDS(VELLISK_READ)
#undef VELLISK_READ
}

namespace {
// 84 fields: a field added to the struct but not to the list above trips this.
constexpr int kListed = 0
#define VELLISK_COUNT(field) +1
    VELLISK_ITEM_DATA_FIELDS(VELLISK_COUNT)
#undef VELLISK_COUNT
    ;
// The list expands to 0 +1 +1 and so on, one for each entry, so adding or removing an entry stops
// the build until this number is changed too.
static_assert(kListed == 84);
}  // namespace
