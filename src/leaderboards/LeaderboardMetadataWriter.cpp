// The build as score metadata. The services keep at most 1024 bytes with an entry, so the
// writer steps down from the full card JSON to the compact "c2:" text, prunes the optional
// keys, then the minimal form, and at last drops the cards; the window keys always stay.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cards/Item.h"
#include "engine/math/Mathf.h"
#include "leaderboards/LeaderboardCardRebuild.h"
#include "leaderboards/LeaderboardMetadataCodec.h"
#include "leaderboards/LeaderboardMetadataFields.h"

namespace {

// Ordered: card fields and map keys go out in their declared order.
using json = LeaderboardMetadataMap;
using Mode = LeaderboardMetadataCodec::LeaderboardBossCardPayloadMode;
using namespace LeaderboardMetadataCodec;
using namespace lbmeta;
using MyGame::text::IsBlank;
using MyGame::text::Trimmed;

// A text that is not UTF-8 (a corrupted name) is written with replacement characters, so
// writing never fails and the bytes counted are the bytes sent.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// A float as its shortest text reads it, so 0.05f is written 0.05 and not 0.0500000007.
double JsonFloat(float value) {
    // A NaN or infinity becomes 0 here, because nlohmann writes a non-finite number as null and a
    // reader would then find no number under the key.
    if (!std::isfinite(value)) return 0;
    return std::strtod(fmt::format("{}", value).c_str(), nullptr);
}

// Writes every field (full) or only the set ones (the metadata's form).
struct EntryWriter {
    // A reference to the caller's object: this is why the const call operators can still fill it,
    // and why a writer must not outlive the object it was built on.
    json& out;
    // True writes unset fields too, as null, zero, false or empty text, so the shape stays fixed.
    // False leaves them out to save bytes.
    bool all;
    // VisitCardFields calls the overload that matches each field's type. The key written is the
    // second name of the pair, k[1]. An empty text in the full form becomes null and not "".
    void operator()(const Keys& k, const std::string& v) const {
        if (!v.empty()) out[k[1]] = v;
        else if (all) out[k[1]] = nullptr;
    }
    void operator()(const Keys& k, int v) const {
        if (v != 0 || all) out[k[1]] = v;
    }
    void operator()(const Keys& k, float v) const {
        if (v != 0 || all) out[k[1]] = JsonFloat(v);
    }
    // Needs its own overload: without it a bool would be promoted to int and go out as 0 or 1
    // instead of true or false.
    void operator()(const Keys& k, bool v) const {
        if (v || all) out[k[1]] = v;
    }
    // The three list overloads tell an unset list from an empty one. Unset gives null in the full
    // form and no key in the sparse form, while a list that is set but empty is written as [] in
    // both.
    void operator()(const Keys& k, const std::optional<std::vector<LeaderboardSpellChargeMetadata>>& v) const {
        if (!v) {
            if (all) out[k[1]] = nullptr;
            return;
        }
        json list = json::array();
        for (const auto& c : *v) {
            // Default members are dropped inside an element as well, but the element itself is
            // still pushed, if need be as {}, so the length and order of the list hold.
            json o = json::object();
            if (!c.spellName.empty() || all) o["spellName"] = c.spellName;
            if (c.count != 0 || all) o["count"] = c.count;
            list.push_back(std::move(o));
        }
        out[k[1]] = std::move(list);
    }
    void operator()(const Keys& k, const std::optional<std::vector<LeaderboardLegendaryAffixMetadata>>& v) const {
        if (!v) {
            if (all) out[k[1]] = nullptr;
            return;
        }
        json list = json::array();
        for (const auto& a : *v) {
            json o = json::object();
            if (!a.prefix.empty() || all) o["prefix"] = a.prefix;
            if (a.value != 0 || all) o["value"] = JsonFloat(a.value);
            if (!a.rating.empty() || all) o["rating"] = a.rating;
            list.push_back(std::move(o));
        }
        out[k[1]] = std::move(list);
    }
    void operator()(const Keys& k, const std::optional<std::vector<LeaderboardMythicEffectMetadata>>& v) const {
        if (!v) {
            if (all) out[k[1]] = nullptr;
            return;
        }
        json list = json::array();
        for (const auto& m : *v) {
            json o = json::object();
            if (!m.effect.empty() || all) o["effect"] = m.effect;
            if (!m.assignedType.empty() || all) o["assignedType"] = m.assignedType;
            if (m.value != 0 || all) o["value"] = JsonFloat(m.value);
            if (m.goldMinutes != 0 || all) o["goldMinutes"] = m.goldMinutes;
            list.push_back(std::move(o));
        }
        out[k[1]] = std::move(list);
    }
};

json EntryJson(const LeaderboardBossCardMetadataEntry& e, bool all) {
    json out = json::object();
    // The temporary writer fills out through its reference. The order of the keys is the order in
    // which VisitCardFields walks the fields, since the map keeps insertion order.
    VisitCardFields(e, EntryWriter{out, all});
    return out;
}

json EntriesJson(const std::vector<LeaderboardBossCardMetadataEntry>& entries, bool all) {
    json list = json::array();
    for (const auto& e : entries) list.push_back(EntryJson(e, all));
    return list;
}

// "0.######" (or "0.##"), invariant.
std::string Decimals(double value, int places) {
    // Fixed notation with the given number of places, then stripped: 0.25 at 6 places is
    // "0.250000" and ends as "0.25", while 3 is "3.000000" and ends as "3".
    std::string s = fmt::format("{:.{}f}", value, places);
    // The test for a point guards whole numbers: with 0 places, 100 has no point, and stripping
    // zeros from it would leave "1".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative value rounds to "-0.000000", which the stripping turns into "-0"; the sign
    // is dropped so that zero has one spelling.
    if (s == "-0") s = "0";
    return s;
}

// For a finite value m is never below a millionth of itself, so the fixed floor of 8 times the
// smallest normal float, about 9.4e-38, decides. A small stat such as 0.0001 therefore counts as
// set.
bool ApproximatelyZero(float v) {
    const float m = std::fabs(v);
    return m < std::max(0.000001f * m, 8 * std::numeric_limits<float>::min());
}

// Serves both names and large numbers held as text. Cleaning comes first, because a ':' or '|'
// inside the value would read as the end of a code or of a stat.
void AddText(std::vector<std::string>& stats, int code, const std::string& value) {
    const std::string s = LeaderboardMetadataCodec::SanitizeLeaderboardCompactText(value);
    if (s.empty() || s == "0") return;
    stats.push_back(fmt::format("{}:{}", code, s));
}
void AddInt(std::vector<std::string>& stats, int code, int value) {
    if (value != 0) stats.push_back(fmt::format("{}:{}", code, value));
}
void AddFloat(std::vector<std::string>& stats, int code, float value) {
    // The value goes through its shortest text before it is cut to 6 places. 123.456f is really
    // 123.45600128, so printing it directly would give "123.456001" where this gives "123.456".
    if (!ApproximatelyZero(value)) stats.push_back(fmt::format("{}:{}", code, Decimals(JsonFloat(value), 6)));
}
// Turns an enum name back into its number, which is shorter than the name. A blank or unknown name
// and the value 0 all add nothing, so a reader sees them alike as a missing stat.
template <size_t N>
void AddEnum(std::vector<std::string>& stats, int code, const std::string& text, const std::array<EnumName, N>& names) {
    if (Blank(text)) return;
    const int v = ParseEnum(names, text, 0);
    if (v != 0) stats.push_back(fmt::format("{}:{}", code, v));
}

// The case numbers are part of the written text, as in "1:250" for attack, so renumbering one
// changes the meaning of entries already stored. Code 15 carries the primary spell damage;
// spellDamageGlobal has no code of its own, nor have the ratings. An unlisted code adds nothing.
void AddStat(std::vector<std::string>& stats, const LeaderboardBossCardMetadataEntry& e, int code) {
    switch (code) {
        case 0: AddText(stats, 0, e.soulPower); break;
        case 1: AddInt(stats, 1, e.attack); break;
        case 2: AddInt(stats, 2, e.attackSpeed); break;
        case 3: AddFloat(stats, 3, e.critChance); break;
        case 4: AddFloat(stats, 4, e.critDamage); break;
        case 5: AddFloat(stats, 5, e.finalDamage); break;
        case 6: AddInt(stats, 6, e.accuracy); break;
        case 7: AddFloat(stats, 7, e.attackDamagePercent); break;
        case 8: AddText(stats, 8, e.flatHP); break;
        case 9: AddFloat(stats, 9, e.maxHPPercent); break;
        case 10: AddText(stats, 10, e.lifeRegenFlat); break;
        case 11: AddFloat(stats, 11, e.lifeRegenPercent); break;
        case 12: AddText(stats, 12, e.lifeOnHit); break;
        case 13: AddFloat(stats, 13, e.thornsDamagePercent); break;
        case 14: AddFloat(stats, 14, e.soulPowerChance); break;
        case 15: AddFloat(stats, 15, e.spellDamageGlobalPrimary); break;
        case 16: AddFloat(stats, 16, e.spellDamageGlobalSecondary); break;
        case 17: AddFloat(stats, 17, e.abilityHaste); break;
        case 18: AddFloat(stats, 18, e.spellPenetration); break;
        case 19: AddFloat(stats, 19, e.singleSpellDamageValue); break;
        case 20: AddEnum(stats, 20, e.artifactEffectType, kArtifactEffects); break;
        case 21: AddFloat(stats, 21, e.artifactEffectValue); break;
        case 22: AddInt(stats, 22, e.stackCount); break;
        case 23: AddEnum(stats, 23, e.legendaryPrefix, kPrefixes); break;
        case 24: AddFloat(stats, 24, e.legendaryPrefixValue); break;
        case 25: AddEnum(stats, 25, e.mythicEffect, kMythicEffects); break;
        case 26: AddFloat(stats, 26, e.mythicEffectValue); break;
        case 27: AddInt(stats, 27, e.mythicGoldMinutes); break;
        case 28: AddText(stats, 28, e.singleSpellName); break;
        case 29: AddText(stats, 29, e.singleSpellExtraChargeName); break;
        case 30: AddInt(stats, 30, e.singleSpellExtraChargeCount); break;
        case 31: AddText(stats, 31, e.spellUnlockName); break;
        case 32: AddText(stats, 32, e.spellUpgradeName); break;
        default: break;
    }
}

int CompactTypeCode(const LeaderboardBossCardMetadataEntry& e) {
    // The artifact test runs first, so the flag wins over whatever the type text says. A type that
    // is not in the table falls back to 3, which gets the general stat order in the compact
    // encoder.
    if (e.isArtifactCard || EqualsIgnoringCase(TrimView(e.type), "Artifact")) return 4;
    return ParseEnumValue(kCardTypes, e.type).value_or(3);
}

}  // namespace

// Scales, rounds ties to the even neighbour and scales back: 12.25 at 1 decimal becomes 122.5,
// then 122, then 12.2. A non-finite input gives 0.
float LeaderboardMetadataCodec::RoundHalfEven(float value, int decimals) {
    if (!std::isfinite(value)) return 0;
    const double scale = std::pow(10.0, decimals);
    // Through the float's shortest text: 12.25f is exactly 12.25, 30.1f/60 is not a tie.
    const double v = std::strtod(fmt::format("{}", value).c_str(), nullptr);
    return static_cast<float>(engine::Mathf::RoundHalfToEven(v * scale) / scale);
}

// "Card" stands for any value outside the four named types. CreateBossCardMetadataEntry compares
// against that exact word to find a mythic effect with no assigned type, so the two must change
// together.
std::string LeaderboardMetadataCodec::FormatCardType(CardType type) {
    switch (type) {
        case CardType::Bow: return "Bow";
        case CardType::Armor: return "Armor";
        case CardType::Spell: return "Spell";
        case CardType::Artifact: return "Artifact";
        default: return "Card";
    }
}

// A card with a blank name is called by its rarity and type instead. An artifact is named as such
// whatever its cardType holds, which matches how the entry's type is chosen.
std::string LeaderboardMetadataCodec::GetCardDisplayName(const Item* item) {
    if (!item) return "Unknown Card";
    std::string name = Trimmed(item->name);
    if (!name.empty()) return name;
    return fmt::format("{} {}", RarityName(item->rarity), FormatCardType(item->IsArtifact() ? CardType::Artifact : item->cardType));
}

// Copies an item into the plain entry that the JSON and compact writers share. Fields that do not
// apply are left at their defaults, since the sparse writers take a default to mean "leave out". A
// null item gives no entry.
std::optional<LeaderboardBossCardMetadataEntry> LeaderboardMetadataCodec::CreateBossCardMetadataEntry(const Item* item,
                                                                                               float percent) {
    if (!item) return std::nullopt;
    const Item& c = *item;
    const bool artifact = c.IsArtifact();
    LeaderboardBossCardMetadataEntry e;
    std::vector<LeaderboardSpellChargeMetadata> charges;
    // The list of charges is the first source, less those with a blank name or a count of zero or
    // below. The single-charge fields are read only when the list yields nothing, so a charge held
    // in both places is not written twice.
    for (const SingleSpellExtraChargeEntry& x : c.singleSpellExtraCharges)
        if (!Blank(x.spellName) && x.count > 0) charges.push_back({Trimmed(x.spellName), x.count});
    if (charges.empty() && c.singleSpellExtraCharge && !Blank(c.singleSpellExtraChargeName) && c.singleSpellExtraChargeCount > 0)
        charges.push_back({Trimmed(c.singleSpellExtraChargeName), c.singleSpellExtraChargeCount});
    if (!charges.empty()) {
        // The first charge is mirrored into the single fields because the compact text has codes
        // for one charge only, 29 and 30. The others survive just in the JSON form.
        e.singleSpellExtraChargeName = charges.front().spellName;
        e.singleSpellExtraChargeCount = charges.front().count;
        e.singleSpellExtraCharges = charges;
    }
    e.type = FormatCardType(artifact ? CardType::Artifact : c.cardType);
    e.name = GetCardDisplayName(item);
    e.rarity = std::string(RarityName(c.rarity));
    e.level = std::max(1, c.cLvl);
    // Clamped before rounding, so the share stays within 0 to 100 with one decimal. That is the
    // precision the compact record can hold, where it is sent as tenths of a percent.
    e.equippedPercent = RoundHalfEven(std::clamp(percent, 0.0f, 100.0f), 1);
    e.dropWorldClvl = c.dropWorldClvl;
    const engine::BigDouble zero = engine::BigDouble::Zero;
    // The big-number stats travel as text. Zero or less is not copied, which leaves the text empty
    // and the key out of the sparse JSON.
    if (c.soulPower > zero) e.soulPower = c.soulPower.ToString();
    e.attack = c.attack;
    e.attackSpeed = c.attackSpeed;
    e.critChance = c.critChance;
    e.critDamage = c.critDamage;
    e.finalDamage = c.finalDamage;
    e.accuracy = c.accuracy;
    e.attackDamagePercent = c.attackDamagePercent;
    if (c.flatHP > zero) e.flatHP = c.flatHP.ToString();
    e.maxHPPercent = c.maxHPPercent;
    if (c.lifeRegenFlat > zero) e.lifeRegenFlat = c.lifeRegenFlat.ToString();
    e.lifeRegenPercent = c.lifeRegenPercent;
    if (c.lifeOnHit > zero) e.lifeOnHit = c.lifeOnHit.ToString();
    e.thornsDamagePercent = c.thornsDamagePercent;
    e.soulPowerChance = c.soulPowerChance;
    e.spellDamageGlobal = c.spellDamageGlobal;
    e.spellDamageGlobalPrimary = c.spellDamageGlobalPrimary;
    e.spellDamageGlobalSecondary = c.spellDamageGlobalSecondary;
    e.abilityHaste = c.abilityHaste;
    e.spellPenetration = c.spellPenetration;
    e.singleSpellDamageValue = c.singleSpellDamageValue;
    e.singleSpellName = Trimmed(c.singleSpellName);
    // Unlock and upgrade names are taken only when the card's flag says they apply, so a name left
    // in the field of another kind of card does not reach the board.
    if (c.isSpellUnlockCard) e.spellUnlockName = Trimmed(c.spellUnlockName);
    if (c.isSpellUpgradeStone) e.spellUpgradeName = Trimmed(c.spellUpgradeName);
    e.isArtifactCard = artifact;
    if (artifact) {
        e.artifactEffectType = std::string(NameOf(kArtifactEffects, static_cast<int>(c.artifactEffectType)).value_or("None"));
        e.artifactEffectValue = c.artifactEffectValue;
        e.stackCount = std::max(1, c.stackCount);
    }
    if (c.legendaryPrefix != LegendaryPrefix::None) {
        e.legendaryPrefix = std::string(NameOf(kPrefixes, static_cast<int>(c.legendaryPrefix)).value_or(""));
        e.legendaryPrefixValue = c.legendaryPrefixValue;
    }
    if (c.isMythicEffectCard) {
        if (c.mythicEffect != EternalMythicEffect::None)
            e.mythicEffect = std::string(NameOf(kMythicEffects, static_cast<int>(c.mythicEffect)).value_or(""));
        e.mythicEffectValue = c.mythicEffectValue;
        e.mythicGoldMinutes = c.mythicGoldMinutes;
    }
    // Collected in a local list first and assigned only when something was found. Assigning an
    // empty list would set the optional, and the sparse JSON would then spend bytes on [].
    std::vector<LeaderboardLegendaryAffixMetadata> affixes;
    for (const AppliedLegendaryAffix& a : c.legendaryAffixes)
        if (a.prefix != LegendaryPrefix::None)
            affixes.push_back({std::string(NameOf(kPrefixes, static_cast<int>(a.prefix)).value_or("")), a.value, Trimmed(a.rating)});
    if (!affixes.empty()) e.legendaryAffixes = std::move(affixes);
    // The assigned type is written by name, with "Card" replaced by "None" when the effect is tied
    // to none of the four types.
    std::vector<LeaderboardMythicEffectMetadata> mythics;
    for (const AppliedMythicEffect& m : c.appliedMythicEffects)
        if (m.effect != EternalMythicEffect::None)
            mythics.push_back({std::string(NameOf(kMythicEffects, static_cast<int>(m.effect)).value_or("")),
                               FormatCardType(m.assignedType) == "Card" ? std::string("None") : FormatCardType(m.assignedType),
                               m.value, m.goldMinutes});
    if (!mythics.empty()) e.mythicEffects = std::move(mythics);
    // Trimming turns a rating of blanks into an empty text, which the sparse JSON then omits.
    // Ratings are carried by the JSON forms alone.
    e.ratingAttack = Trimmed(c.ratingAttack);
    e.ratingAttackSpeed = Trimmed(c.ratingAttackSpeed);
    e.ratingCritChance = Trimmed(c.ratingCritChance);
    e.ratingCritDamage = Trimmed(c.ratingCritDamage);
    e.ratingFinalDamage = Trimmed(c.ratingFinalDamage);
    e.ratingAccuracy = Trimmed(c.ratingAccuracy);
    e.ratingAttackDamagePercent = Trimmed(c.ratingAttackDamagePercent);
    e.ratingFlatHP = Trimmed(c.ratingFlatHP);
    e.ratingMaxHPPercent = Trimmed(c.ratingMaxHPPercent);
    e.ratingLifeRegenFlat = Trimmed(c.ratingLifeRegenFlat);
    e.ratingLifeRegenPercent = Trimmed(c.ratingLifeRegenPercent);
    e.ratingLifeOnHit = Trimmed(c.ratingLifeOnHit);
    e.ratingThornsDamage = Trimmed(c.ratingThornsDamage);
    e.ratingSoulPowerChance = Trimmed(c.ratingSoulPowerChance);
    e.ratingSpellDamageGlobal = Trimmed(c.ratingSpellDamageGlobal);
    e.ratingSpellDamageGlobalSecondary = Trimmed(c.ratingSpellDamageGlobalSecondary);
    e.ratingAbilityHaste = Trimmed(c.ratingAbilityHaste);
    e.ratingSpellPenetration = Trimmed(c.ratingSpellPenetration);
    e.ratingSingleSpellDamage = Trimmed(c.ratingSingleSpellDamage);
    e.ratingLegendaryPrefix = Trimmed(c.ratingLegendaryPrefix);
    // Must follow the copies above. The compact text writes the primary value and not the plain
    // global one, so a card with global 12 and primary 0 would lose its spell damage there; with
    // this it sends "15:12".
    if (e.spellDamageGlobalPrimary <= 0 && e.spellDamageGlobal > 0) e.spellDamageGlobalPrimary = e.spellDamageGlobal;
    return e;
}

// A full copy of the entry with a new share of equipped time, clamped and rounded as for a fresh
// entry. The source is not changed.
LeaderboardBossCardMetadataEntry LeaderboardMetadataCodec::CloneBossCardMetadataEntry(const LeaderboardBossCardMetadataEntry& source,
                                                                                float percent) {
    LeaderboardBossCardMetadataEntry e = source;
    // Lists that are set but empty are unset again, because the writer tells the two apart and
    // would emit [] for them.
    if (e.singleSpellExtraCharges && e.singleSpellExtraCharges->empty()) e.singleSpellExtraCharges.reset();
    if (e.legendaryAffixes && e.legendaryAffixes->empty()) e.legendaryAffixes.reset();
    if (e.mythicEffects && e.mythicEffects->empty()) e.mythicEffects.reset();
    e.equippedPercent = RoundHalfEven(std::clamp(percent, 0.0f, 100.0f), 1);
    return e;
}

// The sparse form: a field at its default has no key. AddBossCardMetadataPayload parses this text
// again to embed the cards, so it must remain a JSON array.
std::string LeaderboardMetadataCodec::SerializeBossCardEntries(const std::vector<LeaderboardBossCardMetadataEntry>& entries) {
    return Dump(EntriesJson(entries, false));
}

namespace {

json OrbsJson(const std::optional<std::vector<LeaderboardLegendaryOrbMetadata>>& v) {
    if (!v) return nullptr;
    json list = json::array();
    // Each inner pair is a key and a value; nlohmann builds an object from a list in which every
    // element is a pair starting with a string.
    for (const auto& o : *v) list.push_back({{"slotIndex", o.slotIndex}, {"prefix", o.prefix}, {"value", JsonFloat(o.value)}});
    return list;
}
json SpellsJson(const std::optional<std::vector<LeaderboardEquippedSpellMetadata>>& v) {
    if (!v) return nullptr;
    json list = json::array();
    for (const auto& s : *v)
        list.push_back({{"slotIndex", s.slotIndex}, {"name", s.name}, {"spellIndex", s.spellIndex}, {"level", s.level},
                        {"rarity", s.rarity}});
    return list;
}
json PetsJson(const std::optional<std::vector<LeaderboardEquippedPetMetadata>>& v) {
    if (!v) return nullptr;
    json list = json::array();
    for (const auto& p : *v)
        list.push_back({{"slotIndex", p.slotIndex}, {"name", p.name}, {"level", p.level}, {"starLevel", p.starLevel},
                        {"bondLevel", p.bondLevel}, {"rarity", p.rarity}});
    return list;
}
json TextOrNull(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

}  // namespace

// The whole snapshot with a fixed set of keys: unset lists and empty texts go out as null, and the
// cards are written in full form. It is not cut to any size limit.
std::string LeaderboardMetadataCodec::SerializeBossCardMetadataSnapshot(const LeaderboardBossCardMetadata& s) {
    json o = json::object();
    o["cardMetaVersion"] = s.cardMetaVersion;
    o["bossWorldNumber"] = s.bossWorldNumber;
    o["bossCardSampleSeconds"] = JsonFloat(s.bossCardSampleSeconds);
    o["saveSlot"] = TextOrNull(s.saveSlot);
    o["windowId"] = TextOrNull(s.windowId);
    o["bossCards"] = EntriesJson(s.bossCards, true);
    // Embedded as one escaped string and not as nested JSON, so the text is kept exactly as it was
    // held.
    o["bossCardsJson"] = s.bossCardsJson ? json(*s.bossCardsJson) : json(nullptr);
    o["legendaryOrbs"] = OrbsJson(s.legendaryOrbs);
    o["equippedSpells"] = SpellsJson(s.equippedSpells);
    o["orbSlotCount"] = s.orbSlotCount;
    o["orbSlotUnlockMask"] = s.orbSlotUnlockMask;
    o["spellSlotCount"] = s.spellSlotCount;
    o["spellSlotUnlockMask"] = s.spellSlotUnlockMask;
    o["petSlotCount"] = s.petSlotCount;
    o["petSlotUnlockMask"] = s.petSlotUnlockMask;
    o["equippedPets"] = PetsJson(s.equippedPets);
    return Dump(o);
}

// ---- compact texts ----

std::string LeaderboardMetadataCodec::SanitizeLeaderboardCompactText(std::string_view text) {
    if (Blank(text)) return {};
    std::string s = Trimmed(text);
    for (char& c : s)
        if (c == ',' || c == ';' || c == '|' || c == ':') c = ' ';
    return s;
}

// Ignores case and outer blanks. Any rarity not listed becomes "C", so an unknown one comes back
// from the decoder as "Common".
std::string LeaderboardMetadataCodec::EncodeLeaderboardRarityCode(std::string_view rarity) {
    const std::string_view r = TrimView(rarity);
    if (EqualsIgnoringCase(r, "Mythic")) return "M";
    if (EqualsIgnoringCase(r, "Legendary")) return "L";
    if (EqualsIgnoringCase(r, "Epic")) return "E";
    if (EqualsIgnoringCase(r, "Rare")) return "R";
    if (EqualsIgnoringCase(r, "Uncommon")) return "U";
    return "C";
}

std::string LeaderboardMetadataCodec::DecodeLeaderboardRarityCode(std::string_view code) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kCodes{
        {{"M", "Mythic"}, {"L", "Legendary"}, {"E", "Epic"}, {"R", "Rare"}, {"U", "Uncommon"}, {"C", "Common"}}};
    for (const auto& [c, name] : kCodes)
        if (EqualsIgnoringCase(code, c)) return std::string(name);
    // An unknown code is handed back as it came, so a rarity already spelled out in full passes
    // through unchanged.
    return std::string(code);
}

// Builds one record: type, rarity code, level, tenths of a percent, drop world, then the stats
// joined by '|'. An epic bow of level 12, worn 30.5% of the time, from world 4, with attack 250
// and crit chance 0.05, gives "0,E,12,305,4,1:250|3:0.05". The card's name is not part of it.
std::string LeaderboardMetadataCodec::EncodeLeaderboardBossCardCompact(const LeaderboardBossCardMetadataEntry& e, Mode mode) {
    static constexpr std::array<int, 9> kBow{0, 1, 7, 2, 3, 4, 5, 6, 14};
    static constexpr std::array<int, 9> kArmor{0, 8, 9, 10, 11, 12, 13, 6, 14};
    static constexpr std::array<int, 13> kSpell{0, 15, 16, 17, 18, 19, 28, 29, 30, 31, 32, 6, 14};
    static constexpr std::array<int, 6> kNone{0, 1, 8, 15, 6, 14};
    const int type = CompactTypeCode(e);
    std::vector<std::string> stats;
    std::span<const int> order;
    static constexpr std::array<int, 1> kArtifact{0};
    switch (type) {
        case 0: order = kBow; break;
        case 1: order = kArmor; break;
        case 2: order = kSpell; break;
        case 4: order = kArtifact; break;
        default: order = kNone; break;
    }
    for (int code : order) AddStat(stats, e, code);
    // Artifact, legendary and mythic codes are tried for every type, after the type's own stats.
    // Being last, they are the first to go when the minimal form cuts the list.
    for (int code = 20; code <= 27; ++code) AddStat(stats, e, code);
    // Cuts by position, not by worth, so the order tables above decide what survives. A bow with
    // all nine of its own stats set keeps just one of codes 20 to 27.
    if (mode == Mode::Minimal && stats.size() > 10) stats.resize(10);
    // A card without stats has nothing to show and is skipped by the caller. An artifact is kept
    // even then, with an empty last field.
    if (stats.empty() && type != 4) return {};
    std::string joined;
    for (const std::string& s : stats) joined += (joined.empty() ? "" : "|") + s;
    const float percent = std::clamp(e.equippedPercent, 0.0f, 100.0f);
    const int perMille = static_cast<int>(std::nearbyint(JsonFloat(percent) * 10.0));
    return fmt::format("{},{},{},{},{},{}", type, EncodeLeaderboardRarityCode(e.rarity), std::max(1, e.level), perMille,
                       std::max(0, e.dropWorldClvl), joined);
}

std::optional<std::string> LeaderboardMetadataCodec::EncodeLeaderboardBossCardsCompact(const LeaderboardBossCardMetadata& s,
                                                                                Mode mode) {
    std::vector<LeaderboardBossCardMetadataEntry> fromJson;
    const std::vector<LeaderboardBossCardMetadataEntry>* cards = &s.bossCards;
    // The typed cards take precedence. The JSON text is parsed only when there are none, as in a
    // snapshot that holds its cards just as text.
    if (cards->empty() && s.bossCardsJson) {
        fromJson = ParseLeaderboardBossCards(std::string_view(*s.bossCardsJson));
        cards = &fromJson;
    }
    if (cards->empty()) return std::nullopt;
    std::string out;
    for (const auto& e : *cards) {
        std::string record = EncodeLeaderboardBossCardCompact(e, mode);
        if (record.empty()) continue;
        out += (out.empty() ? "" : ";") + record;
    }
    // Tested before the prefix is added; otherwise cards that all encode to nothing would still
    // produce a bare prefix under the key.
    if (out.empty()) return std::nullopt;
    return std::string(LeaderboardCompactBossCardsPrefix) + out;
}

// One "slot,prefix,value" record per orb, joined by ';'. Slots are forced into 0 to 2. A known
// prefix goes as its number, an unknown one as its cleaned name, so a reader must accept both. An
// orb with a blank prefix is skipped.
std::string LeaderboardMetadataCodec::EncodeLeaderboardLegendaryOrbs(const LeaderboardBossCardMetadata& s) {
    std::string out;
    if (!s.legendaryOrbs) return out;
    for (const auto& o : *s.legendaryOrbs) {
        if (Blank(o.prefix)) continue;
        const int value = ParseEnum(kPrefixes, o.prefix, 0);
        const std::string prefix = value != 0 ? std::to_string(value) : SanitizeLeaderboardCompactText(o.prefix);
        out += fmt::format("{}{},{},{}", out.empty() ? "" : ";", std::clamp(o.slotIndex, 0, 2), prefix,
                           Decimals(JsonFloat(o.value), 2));
    }
    return out;
}

std::string LeaderboardMetadataCodec::EncodeLeaderboardEquippedSpells(const LeaderboardBossCardMetadata& s) {
    std::string out;
    if (!s.equippedSpells) return out;
    for (const auto& sp : *s.equippedSpells) {
        if (Blank(sp.name)) continue;
        // A negative index means the spell has no number to send, so its cleaned name takes the
        // same field.
        const std::string spell = sp.spellIndex >= 0 ? std::to_string(sp.spellIndex) : SanitizeLeaderboardCompactText(sp.name);
        out += fmt::format("{}{},{},{},{}", out.empty() ? "" : ";", std::clamp(sp.slotIndex, 0, 5), spell,
                           std::max(0, sp.level), EncodeLeaderboardRarityCode(sp.rarity));
    }
    return out;
}

std::string LeaderboardMetadataCodec::EncodeLeaderboardEquippedPets(const LeaderboardBossCardMetadata& s) {
    std::string out;
    if (!s.equippedPets) return out;
    for (const auto& p : *s.equippedPets) {
        // A pet outside slots 0 to 2 is dropped here, unlike orbs and spells, whose slots are
        // clamped into range.
        if (Blank(p.name) || p.slotIndex < 0 || p.slotIndex > 2) continue;
        out += fmt::format("{}{},{},{},{},{},{}", out.empty() ? "" : ";", p.slotIndex, SanitizeLeaderboardCompactText(p.name),
                           std::max(0, p.level), std::max(1, p.starLevel), std::max(0, p.bondLevel),
                           EncodeLeaderboardRarityCode(p.rarity));
    }
    return out;
}

// ---- the map ----

void LeaderboardMetadataCodec::RemoveLeaderboardBuildMetadataPayload(json& metadata) {
    // Erasing by key throws in nlohmann when the value is not an object, so anything else is left
    // untouched.
    if (!metadata.is_object()) return;
    for (std::string_view key : LeaderboardBuildMetadataPayloadKeys) metadata.erase(std::string(key));
}

// Rewrites the build part of the map in the given form. It can be called again with a smaller form
// on the same map, since old build keys are removed first and other keys are kept. A mode other
// than the three handled below writes no "bc" key.
void LeaderboardMetadataCodec::AddBossCardMetadataPayload(json& metadata, const LeaderboardBossCardMetadata& snapshotIn,
                                                    Mode mode) {
    if (!metadata.is_object()) return;
    RemoveLeaderboardBuildMetadataPayload(metadata);
    LeaderboardBossCardMetadata s = snapshotIn;
    // Done on the local copy, so the caller's snapshot stays as it was. Text that is already
    // present is used as it stands, even if the typed cards differ from it.
    if (!s.bossCardsJson) s.bossCardsJson = SerializeBossCardEntries(s.bossCards);
    metadata["cmv"] = 1;
    metadata["bw"] = s.bossWorldNumber;
    if (mode == Mode::FullJson) {
        if (!Blank(*s.bossCardsJson)) {
            // Parsing with exceptions off turns bad text into a discarded value, which fails the
            // array test and leaves "bc" out. Good text is stored as a real array, which avoids
            // the escaping a nested string would cost.
            json cards = json::parse(*s.bossCardsJson, nullptr, false);
            if (cards.is_array()) metadata["bc"] = std::move(cards);
        }
    } else if (mode == Mode::Compact || mode == Mode::Minimal) {
        if (auto compact = EncodeLeaderboardBossCardsCompact(s, mode)) metadata["bc"] = *compact;
    }
    if (std::string lo = EncodeLeaderboardLegendaryOrbs(s); !Blank(lo)) metadata["lo"] = lo;
    // Slot counts are capped at 3, 6 and 3, which matches the slot ranges of the encoders. A mask
    // of 0 is still written; only a negative one counts as unknown.
    if (s.orbSlotCount > 0) metadata["osc"] = std::min(s.orbSlotCount, 3);
    if (s.orbSlotUnlockMask >= 0) metadata["osm"] = s.orbSlotUnlockMask;
    if (std::string es = EncodeLeaderboardEquippedSpells(s); !Blank(es)) metadata["es"] = es;
    if (s.spellSlotCount > 0) metadata["ssc"] = std::min(s.spellSlotCount, 6);
    if (s.spellSlotUnlockMask >= 0) metadata["ssm"] = s.spellSlotUnlockMask;
    if (s.petSlotCount > 0) metadata["psc"] = std::min(s.petSlotCount, 3);
    if (s.petSlotUnlockMask >= 0) metadata["psm"] = s.petSlotUnlockMask;
    if (std::string ep = EncodeLeaderboardEquippedPets(s); !Blank(ep)) metadata["ep"] = ep;
}

std::string LeaderboardMetadataCodec::DumpLeaderboardMetadata(const json& metadata) { return Dump(metadata); }

// Measures the same dump that DumpLeaderboardMetadata returns, in bytes and not characters, so a
// letter that takes two bytes in UTF-8 counts twice.
int LeaderboardMetadataCodec::GetLeaderboardMetadataByteCount(const json& metadata) {
    return static_cast<int>(Dump(metadata).size());
}

// Drops keys one at a time, in the listed order, until the map fits. The returned size may still
// be over the limit once the list is used up, so the caller has to check it. With preserveCards
// the non-card list is used.
int LeaderboardMetadataCodec::PruneOptionalLeaderboardBuildMetadata(json& metadata, bool preserveCards) {
    int bytes = GetLeaderboardMetadataByteCount(metadata);
    if (IsLeaderboardMetadataWithinLimit(bytes)) return bytes;
    auto prune = [&](auto& order) {
        for (std::string_view key : order) {
            metadata.erase(std::string(key));
            // Measured again after each key, so pruning stops at the first size that fits and
            // later keys survive.
            bytes = GetLeaderboardMetadataByteCount(metadata);
            if (IsLeaderboardMetadataWithinLimit(bytes)) return;
        }
    };
    if (preserveCards) prune(LeaderboardOptionalNonCardMetadataPruneOrder);
    else prune(LeaderboardOptionalBuildMetadataPruneOrder);
    return bytes;
}

// ---- what a build holds ----

bool LeaderboardMetadataCodec::HasAnyBossCardStatSnapshot(const LeaderboardBossCardMetadata& s) {
    // A version below 1 counts as having no card stats, whatever the list holds.
    if (s.cardMetaVersion < 1) return false;
    return std::any_of(s.bossCards.begin(), s.bossCards.end(), IsRenderableBossCardEntry);
}

bool LeaderboardMetadataCodec::HasLeaderboardLegendaryOrbMetadata(const LeaderboardBossCardMetadata& s) {
    return s.legendaryOrbs && std::any_of(s.legendaryOrbs->begin(), s.legendaryOrbs->end(),
                                          [](const auto& o) { return !IsBlank(o.prefix); });
}

bool LeaderboardMetadataCodec::HasLeaderboardEquippedSpellMetadata(const LeaderboardBossCardMetadata& s) {
    return s.equippedSpells && std::any_of(s.equippedSpells->begin(), s.equippedSpells->end(),
                                           [](const auto& o) { return !IsBlank(o.name); });
}

bool LeaderboardMetadataCodec::HasLeaderboardEquippedPetMetadata(const LeaderboardBossCardMetadata& s) {
    return s.equippedPets && std::any_of(s.equippedPets->begin(), s.equippedPets->end(),
                                         [](const auto& o) { return !IsBlank(o.name); });
}

bool LeaderboardMetadataCodec::HasAnyLeaderboardBuildSnapshot(const LeaderboardBossCardMetadata& s) {
    return HasAnyBossCardStatSnapshot(s) || HasLeaderboardLegendaryOrbMetadata(s) ||
           HasLeaderboardEquippedSpellMetadata(s) || HasLeaderboardEquippedPetMetadata(s);
}

// Asks whether the new snapshot fills a gap: true when it has a kind of data (cards, orbs, spells
// or pets) that the stored one lacks. Values are not compared, so newer cards over stored cards
// give false, while cards plus pets over cards alone give true. An empty snapshot never qualifies.
bool LeaderboardMetadataCodec::ShouldBackfillOwnBuildMetadata(const std::optional<LeaderboardBossCardMetadata>& existing,
                                                        const LeaderboardBossCardMetadata& snapshot) {
    if (!HasAnyLeaderboardBuildSnapshot(snapshot)) return false;
    if (!existing || !HasAnyLeaderboardBuildSnapshot(*existing)) return true;
    return (HasAnyBossCardStatSnapshot(snapshot) && !HasAnyBossCardStatSnapshot(*existing)) ||
           (HasLeaderboardLegendaryOrbMetadata(snapshot) && !HasLeaderboardLegendaryOrbMetadata(*existing)) ||
           (HasLeaderboardEquippedSpellMetadata(snapshot) && !HasLeaderboardEquippedSpellMetadata(*existing)) ||
           (HasLeaderboardEquippedPetMetadata(snapshot) && !HasLeaderboardEquippedPetMetadata(*existing));
}

// The viewer's own test: a stat, and a line for it once rebuilt (soul power alone draws none).
bool LeaderboardMetadataCodec::IsRenderableBossCardEntry(const LeaderboardBossCardMetadataEntry& e) {
    return LeaderboardCardRebuild::HasRenderableLeaderboardCardSnapshot(e);
}
