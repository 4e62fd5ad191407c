/*
 * Turns rarities and stat kinds into display names, giving an empty view for a number outside the
 * enumeration, such as one from a damaged save.
 */
#include "cards/SoulCardTypes.h"

std::string_view RarityName(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return "Common";
        case Rarity::Uncommon: return "Uncommon";
        case Rarity::Rare: return "Rare";
        case Rarity::Epic: return "Epic";
        case Rarity::Legendary: return "Legendary";
    }
    return {};
}

std::string_view StatTypeName(StatType stat) {
    // A name's position is its enumerator's number, so 7 gives "FlatHP"; a new stat needs its name
    // at the matching position.
    static constexpr std::string_view kNames[] = {
        "None", "Attack", "AttackSpeed", "CritChance", "CritDamage", "FinalDamage", "Accuracy", "FlatHP",
        "MaxHPPercent", "LifeRegenFlat", "LifeRegenPercent", "LifeOnHit", "ThornsDamage", "SoulPowerChance",
        "SpellDamageGlobal", "AbilityHaste", "CooldownReductionFlat", "SingleSpellDamage",
        "SingleSpellExtraCharge", "AttackDamagePercent", "PassiveCooldown", "SpellPenetration", "PetDamage"};
    const auto i = static_cast<int32_t>(stat);
    if (i < 0 || i >= static_cast<int32_t>(std::size(kNames))) return {};
    return kNames[i];
}
