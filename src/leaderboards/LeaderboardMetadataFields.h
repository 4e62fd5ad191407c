/*
 * Ties card fields to the JSON keys they may carry and enumeration numbers to their names, so that
 * code using these tables agrees on both. VisitCardFields hands a visitor one key list and one
 * field reference at a time, and the visitor picks its action from the field's type. The
 * enumeration tables are scanned in both directions, from text to number by ParseEnumValue and
 * from number to text by NameOf. A failed lookup comes back as an empty optional, which ParseEnum
 * turns into the caller's fallback. Nothing here holds state, so the order of calls does not
 * matter.
 */
#pragma once
// What the build writer and reader share: the card entry's fields with their keys (short
// first, then the declared name the writer uses), and the enumerations' names.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "app/data/TextTrim.h"
#include "cards/LegendaryPrefix.h"
#include "cards/SoulCardTypes.h"
#include "leaderboards/LeaderboardBossCardMetadata.h"

namespace lbmeta {

// Up to three keys; the second is the field's declared name.
using Keys = std::array<const char*, 3>;

// Every field of a card entry in declaration order, with its keys.
template <class E, class V>
void VisitCardFields(E& e, V&& v) {
    // With two keys given, the third array slot is a null pointer, so a visitor must skip null
    // keys. A new field needs keys that no other line uses, because a shared key would feed one
    // JSON value into two fields.
    v(Keys{"t", "type"}, e.type);
    v(Keys{"n", "name"}, e.name);
    v(Keys{"r", "rarity"}, e.rarity);
    v(Keys{"lv", "level"}, e.level);
    v(Keys{"p", "equippedPercent"}, e.equippedPercent);
    v(Keys{"dw", "dropWorldClvl"}, e.dropWorldClvl);
    v(Keys{"sp", "soulPower", "soulPowerStr"}, e.soulPower);
    v(Keys{"atk", "attack"}, e.attack);
    v(Keys{"as", "attackSpeed"}, e.attackSpeed);
    v(Keys{"cc", "critChance"}, e.critChance);
    v(Keys{"cd", "critDamage"}, e.critDamage);
    v(Keys{"fd", "finalDamage"}, e.finalDamage);
    v(Keys{"acc", "accuracy"}, e.accuracy);
    v(Keys{"adp", "attackDamagePercent"}, e.attackDamagePercent);
    v(Keys{"hp", "flatHP"}, e.flatHP);
    v(Keys{"mhp", "maxHPPercent"}, e.maxHPPercent);
    v(Keys{"lrf", "lifeRegenFlat"}, e.lifeRegenFlat);
    v(Keys{"lrp", "lifeRegenPercent"}, e.lifeRegenPercent);
    v(Keys{"loh", "lifeOnHit"}, e.lifeOnHit);
    v(Keys{"th", "thornsDamagePercent"}, e.thornsDamagePercent);
    v(Keys{"sc", "soulPowerChance"}, e.soulPowerChance);
    // This is the total; the two lines below hold its primary and secondary parts. The reader
    // copies the total into the primary part when that part is not positive.
    v(Keys{"sd", "spellDamageGlobal"}, e.spellDamageGlobal);
    v(Keys{"sdp", "spellDamageGlobalPrimary"}, e.spellDamageGlobalPrimary);
    v(Keys{"sds", "spellDamageGlobalSecondary"}, e.spellDamageGlobalSecondary);
    v(Keys{"ah", "abilityHaste"}, e.abilityHaste);
    v(Keys{"pen", "spellPenetration"}, e.spellPenetration);
    v(Keys{"ssd", "singleSpellDamageValue"}, e.singleSpellDamageValue);
    v(Keys{"ssn", "singleSpellName"}, e.singleSpellName);
    v(Keys{"sec", "singleSpellExtraChargeCount"}, e.singleSpellExtraChargeCount);
    v(Keys{"sen", "singleSpellExtraChargeName"}, e.singleSpellExtraChargeName);
    // The three list fields are optional vectors, which lets a visitor tell a list that was absent
    // from one that was present and empty.
    v(Keys{"xc", "singleSpellExtraCharges", "singleSpellExtraChargeEntries"}, e.singleSpellExtraCharges);
    v(Keys{"su", "spellUnlockName"}, e.spellUnlockName);
    v(Keys{"st", "spellUpgradeName"}, e.spellUpgradeName);
    v(Keys{"art", "isArtifactCard"}, e.isArtifactCard);
    v(Keys{"aet", "artifactEffectType"}, e.artifactEffectType);
    v(Keys{"aev", "artifactEffectValue"}, e.artifactEffectValue);
    v(Keys{"stk", "stackCount"}, e.stackCount);
    v(Keys{"lp", "legendaryPrefix"}, e.legendaryPrefix);
    v(Keys{"lpv", "legendaryPrefixValue"}, e.legendaryPrefixValue);
    v(Keys{"la", "legendaryAffixes"}, e.legendaryAffixes);
    v(Keys{"mr", "mythicEffect"}, e.mythicEffect);
    v(Keys{"mrv", "mythicEffectValue"}, e.mythicEffectValue);
    v(Keys{"mg", "mythicGoldMinutes"}, e.mythicGoldMinutes);
    v(Keys{"me", "mythicEffects", "appliedMythicEffects"}, e.mythicEffects);
    // Rating keys put q before the stat's short key, except here: attack is atk but its rating is
    // qa. Take the key from this table instead of building it.
    v(Keys{"qa", "ratingAttack"}, e.ratingAttack);
    v(Keys{"qas", "ratingAttackSpeed"}, e.ratingAttackSpeed);
    v(Keys{"qcc", "ratingCritChance"}, e.ratingCritChance);
    v(Keys{"qcd", "ratingCritDamage"}, e.ratingCritDamage);
    v(Keys{"qfd", "ratingFinalDamage"}, e.ratingFinalDamage);
    v(Keys{"qacc", "ratingAccuracy"}, e.ratingAccuracy);
    v(Keys{"qadp", "ratingAttackDamagePercent"}, e.ratingAttackDamagePercent);
    v(Keys{"qhp", "ratingFlatHP"}, e.ratingFlatHP);
    v(Keys{"qmhp", "ratingMaxHPPercent"}, e.ratingMaxHPPercent);
    v(Keys{"qlrf", "ratingLifeRegenFlat"}, e.ratingLifeRegenFlat);
    v(Keys{"qlrp", "ratingLifeRegenPercent"}, e.ratingLifeRegenPercent);
    v(Keys{"qloh", "ratingLifeOnHit"}, e.ratingLifeOnHit);
    v(Keys{"qth", "ratingThornsDamage"}, e.ratingThornsDamage);
    v(Keys{"qsc", "ratingSoulPowerChance"}, e.ratingSoulPowerChance);
    v(Keys{"qsd", "ratingSpellDamageGlobal"}, e.ratingSpellDamageGlobal);
    v(Keys{"qsds", "ratingSpellDamageGlobalSecondary"}, e.ratingSpellDamageGlobalSecondary);
    v(Keys{"qah", "ratingAbilityHaste"}, e.ratingAbilityHaste);
    v(Keys{"qpen", "ratingSpellPenetration"}, e.ratingSpellPenetration);
    v(Keys{"qssd", "ratingSingleSpellDamage"}, e.ratingSingleSpellDamage);
    v(Keys{"qlp", "ratingLegendaryPrefix"}, e.ratingLegendaryPrefix);
}

// One row of a lookup table. Tables are searched by value, not by position, so the numbers may
// have gaps but must be unique, as the first match wins.
struct EnumName {
    // The reader casts these numbers straight to the game's own enumerations, so a changed number
    // changes which member a stored build turns into.
    int value;
    // Views a string literal, so a name returned by NameOf stays valid for the whole run.
    std::string_view name;
};

// None is 3 here, not 0, so callers that want "no type" must pass 3 as the fallback.
inline constexpr std::array<EnumName, 5> kCardTypes{{{0, "Bow"}, {1, "Armor"}, {2, "Spell"}, {3, "None"}, {4, "Artifact"}}};
inline constexpr std::array<EnumName, 2> kArtifactEffects{{{0, "None"}, {1, "SoulRefillCurrentSlider"}}};
// The numbers jump from 3 to 10, so using one as an array index would go wrong: 10 is a member,
// while 5 has no name.
inline constexpr std::array<EnumName, 8> kMythicEffects{{{0, "None"},
                                                         {1, "BoomerangExtraBounces"},
                                                         {2, "PiercingExtraArrows"},
                                                         {3, "GrenadeSizePercent"},
                                                         {10, "FutureEternalSouls"},
                                                         {11, "DoubleDamage"},
                                                         {12, "DoubleHealth"},
                                                         {13, "Gold24Hours"}}};
inline constexpr std::array<EnumName, 22> kPrefixes{{{0, "None"},
                                                     {1, "Chainlightning"},
                                                     {2, "BurningWounds"},
                                                     {3, "MeteorOverload"},
                                                     {4, "BiggerCrater"},
                                                     {5, "EliteSpawnChance"},
                                                     {6, "PiercingArrowEcho"},
                                                     {7, "ArrowHaste"},
                                                     {8, "BoomerangBounces"},
                                                     {9, "BoomerangBurnChance"},
                                                     {10, "EmpoweredBurn"},
                                                     {11, "BlackHoleDamageSoak"},
                                                     {12, "BlackHoleBiggerCenter"},
                                                     {13, "LightningFork"},
                                                     {14, "FireTrapSnare"},
                                                     {15, "FireTrapExpansion"},
                                                     {16, "ThornedBulwark"},
                                                     {17, "ThornGrowth"},
                                                     {18, "TornadoSlow"},
                                                     {19, "ArmorPenetration"},
                                                     {20, "GlacialAura"},
                                                     {21, "TornadoLift"}}};

// The shell's blank and case rules, under the names the build's readers use.
inline std::string_view TrimView(std::string_view text) { return MyGame::text::Trim(text); }
inline bool Blank(std::string_view text) { return MyGame::text::IsBlank(text); }
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return MyGame::text::EqualsIgnoreCase(a, b); }

// A decimal integer: blanks around and a leading sign allowed, nothing else.
inline std::optional<int> ParseInvariantInt(std::string_view text) {
    text = TrimView(text);
    // std::from_chars takes a minus sign but not a plus, so the plus is removed first: "+7" is
    // read as 7.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Catches blank text and also a lone "+", which is empty once its sign is gone.
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed. A number too big for int sets ec, while "12a" or "3.5" parses its
    // leading digits without error and shows only in end stopping early.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A member name (any letter case) or a decimal number (taken even when no member has it).
template <size_t N>
std::optional<int> ParseEnumValue(const std::array<EnumName, N>& names, std::string_view text) {
    text = TrimView(text);
    if (text.empty()) return std::nullopt;
    // Names are tried before numbers, and the value comes from the matching row: "lightningfork"
    // in kPrefixes gives 13.
    for (const EnumName& n : names)
        if (EqualsIgnoringCase(n.name, text)) return n.value;
    // A number without a member still gets through, so "99" gives 99. A caller that needs a real
    // member has to check NameOf as well.
    return ParseInvariantInt(text);
}

// The fallback covers blank text and words that match no name. A well-formed number is returned as
// it is, so "99" does not become the fallback.
template <size_t N>
int ParseEnum(const std::array<EnumName, N>& names, std::string_view text, int fallback) {
    return ParseEnumValue(names, text).value_or(fallback);
}

// An empty result means that no row has this number, which is how callers tell a known member from
// a number that merely parsed.
template <size_t N>
std::optional<std::string_view> NameOf(const std::array<EnumName, N>& names, int value) {
    for (const EnumName& n : names)
        if (n.value == value) return n.name;
    return std::nullopt;
}

}  // namespace lbmeta
