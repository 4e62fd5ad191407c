#pragma once
// The fields a soul card carries unchanged from one of its forms to another: the roll
// behind the card on screen (`Card::boundItem`), the kept `Item` and its saved `ItemData`.
// Each field is named once, in the group that says when it travels; the few that every
// copy treats its own way (id, level, name, rarity, soul powers, type, artifact flag,
// stack, the extra-charge list) are set by hand beside the copy. A field added to `Item`
// goes into a group here, or every copy drops it (CardFieldsTest checks the size). The one
// field no copy carries is the card's ledger instance (`Item::ledger`): a copy is another
// source.

// The base stat lines a card is built with (`Card` mirrors them for its view).
#define VELLISK_CARD_BASE_FIELDS(X) \
    X(attack) X(attackSpeed) X(critChance) X(critDamage) X(finalDamage) X(attackDamagePercent)

// What a roll gives every kind of card: grades, the next stat, prefixes and mythic effects.
#define VELLISK_CARD_ROLL_FIELDS(X)                                                                               \
    X(dropWorldClvl) X(statToUpgradeNext) X(statToUpgradeNextVariant) X(legendaryPrefix) X(legendaryPrefixValue) \
    X(ratingLegendaryPrefix) X(isMythicEffectCard) X(mythicEffect) X(mythicEffectValue) X(mythicGoldMinutes)     \
    X(mythicBoomerangExtraBounces) X(mythicPiercingExtraArrows) X(mythicGrenadeSizePercent) X(legendaryAffixes)   \
    X(appliedMythicEffects) X(ratingAttack) X(ratingAttackSpeed) X(ratingCritChance) X(ratingCritDamage)          \
    X(ratingFinalDamage) X(accuracy) X(ratingAttackDamagePercent) X(ratingAccuracy) X(soulPowerChance)            \
    X(ratingSoulPowerChance)

// A spell card's lines, its unlock and its upgrade stone (the older single extra charge too).
#define VELLISK_CARD_SPELL_FIELDS(X)                                                                        \
    X(spellDamageGlobal) X(spellDamageGlobalPrimary) X(spellDamageGlobalSecondary) X(ratingSpellDamageGlobal) \
    X(ratingSpellDamageGlobalSecondary) X(abilityHaste) X(ratingAbilityHaste) X(spellPenetration)           \
    X(ratingSpellPenetration) X(singleSpellName) X(singleSpellDamageValue) X(ratingSingleSpellDamage)       \
    X(singleSpellExtraCharge) X(singleSpellExtraChargeName) X(singleSpellExtraChargeCount)                  \
    X(isSpellUnlockCard) X(spellUnlockName) X(isSpellUpgradeStone) X(spellUpgradeName)

// An armour card's lines.
#define VELLISK_CARD_ARMOR_FIELDS(X)                                                                         \
    X(flatHP) X(maxHPPercent) X(lifeRegenFlat) X(lifeRegenPercent) X(lifeOnHit) X(thornsDamagePercent)       \
    X(ratingFlatHP) X(ratingMaxHPPercent) X(ratingLifeRegenFlat) X(ratingLifeRegenPercent) X(ratingLifeOnHit) \
    X(ratingThornsDamage)

// The armory's marks on a card it holds, and an artifact's effect.
#define VELLISK_CARD_MARK_FIELDS(X)                                                                            \
    X(isLocked) X(isNewlyAcquired) X(newlyAcquiredOrder) X(restoredFromDeletedHistory) X(isPremiumArtifact) \
    X(artifactEffectType) X(artifactEffectValue)

namespace CardFields {

enum Group : unsigned { Base = 1, Roll = 2, Spell = 4, Armor = 8, Marks = 16, All = 31 };

// The fields of the given groups from one card form to another (Item, ItemData, Card where
// it has them).
template <class From, class To>
void Copy(const From& from, To& to, unsigned groups) {
#define VELLISK_CARD_COPY(field) to.field = from.field;
    if (groups & Base) { VELLISK_CARD_BASE_FIELDS(VELLISK_CARD_COPY) }
    if (groups & Roll) { VELLISK_CARD_ROLL_FIELDS(VELLISK_CARD_COPY) }
    if (groups & Spell) { VELLISK_CARD_SPELL_FIELDS(VELLISK_CARD_COPY) }
    if (groups & Armor) { VELLISK_CARD_ARMOR_FIELDS(VELLISK_CARD_COPY) }
    if (groups & Marks) { VELLISK_CARD_MARK_FIELDS(VELLISK_CARD_COPY) }
#undef VELLISK_CARD_COPY
}

}  // namespace CardFields
