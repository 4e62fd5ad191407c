// Reading a build back from any board entry's metadata, in its JSON or compact form. A
// piece that does not read is skipped or read as its default; nothing here keeps state or
// logs. Every field is taken under its short key first, then its long ones.
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cards/Item.h"
#include "cards/StatRollConfig.h"
#include "leaderboards/LeaderboardMetadataCodec.h"
#include "leaderboards/LeaderboardMetadataFields.h"
#include "pets/PetManager.h"
#include "spells/SpellManager.h"

namespace {

using nlohmann::json;
using namespace lbmeta;
using namespace LeaderboardMetadataCodec;

// A reader failure that empties a whole list (an int field outside 32 bits, say).
struct ReadFailure {};

// JSON null counts as missing, so a null under the short key lets the search go on to the longer
// one. A discarded value is what nlohmann's parser returns for text it could not parse.
bool Usable(const json* t) { return t && !t->is_null() && !t->is_discarded(); }

// Accepts a null key because shorter Keys lists end in null slots. The result points into obj and
// is valid only while obj lives unchanged.
const json* Member(const json& obj, const char* key) {
    if (!key || !obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Gives strings without their quotes and other values as JSON text, so 12 becomes "12" and true
// becomes "true". The replace handler stops dump from throwing on bytes that are not valid UTF-8.
std::string TextForm(const json& t) { return t.is_string() ? t.get<std::string>() : t.dump(-1, ' ', false, json::error_handler_t::replace); }

// Returns the first value that is present and not null, whatever its type. The caller checks the
// type, so a wrong type under the first key hides the later keys.
const json* ReadToken(const json& obj, const Keys& keys) {
    for (const char* k : keys)
        if (const json* t = Member(obj, k); Usable(t)) return t;
    return nullptr;
}

// Goes further than ReadToken: a blank string also passes the turn to the next key, so {"n": " ",
// "name": "Oak"} gives "Oak". The text is returned untrimmed, and a number is returned as its
// digits.
std::string ReadString(const json& obj, const Keys& keys) {
    for (const char* k : keys) {
        const json* t = Member(obj, k);
        if (!Usable(t)) continue;
        std::string s = TextForm(*t);
        if (!Blank(s)) return s;
    }
    return {};
}

// Turns text into a float, or gives nothing when any part of the text is left over.
std::optional<float> ParseInvariantFloat(std::string_view text) {
    text = TrimView(text);
    if (text.empty()) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string s(text);
    // No group separators, no hex or infinities: digits, sign, point and exponent only.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The character filter lets "1-2" and "1.2.3" through. strtod stops partway in both, so the
    // unread rest rejects them; a lone "-" fails because nothing is read.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return static_cast<float>(v);
}

// Tries each key until one yields an integer, and gives 0 when none does. A JSON integer outside
// 32 bits throws, whereas the same digits in quotes merely fail to parse and move on to the next
// key. A fraction such as 3.5 is also passed over, since its text is not an integer.
int ReadInt(const json& obj, const Keys& keys) {
    for (const char* k : keys) {
        const json* t = Member(obj, k);
        if (!Usable(t)) continue;
        if (t->is_number_integer()) {
            // Unsigned values are capped before the cast. Without the cap 18446744073709551615
            // would turn into -1 and pass the range check below.
            const int64_t v = t->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(t->get<uint64_t>(), INT64_MAX))
                                                      : t->get<int64_t>();
            // Where the throw lands depends on the caller. From a boss card it empties the card
            // list in ParseLeaderboardBossCards; from a root field, orb, spell or pet it makes
            // ParseLeaderboardBossCardMetadata return nothing.
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) throw ReadFailure{};
            return static_cast<int>(v);
        }
        if (auto v = ParseInvariantInt(TextForm(*t))) return *v;
    }
    return 0;
}

// Numbers are taken directly and numeric strings through ParseInvariantFloat, so 12.5 and "12.5"
// read alike. Unlike ReadInt it does not throw ReadFailure.
float ReadFloat(const json& obj, const Keys& keys) {
    for (const char* k : keys) {
        const json* t = Member(obj, k);
        if (!Usable(t)) continue;
        if (t->is_number()) return t->get<float>();
        if (auto v = ParseInvariantFloat(TextForm(*t))) return *v;
    }
    return 0;
}

// Accepts true and false as JSON or as text in any letter case, and integers by the nonzero rule:
// 1, "1" and 2 are true, 0 is false. Other text moves on to the next key, and false is the last
// resort.
bool ReadBool(const json& obj, const Keys& keys) {
    for (const char* k : keys) {
        const json* t = Member(obj, k);
        if (!Usable(t)) continue;
        if (t->is_boolean()) return t->get<bool>();
        const std::string s(TrimView(TextForm(*t)));
        if (EqualsIgnoringCase(s, "true")) return true;
        if (EqualsIgnoringCase(s, "false")) return false;
        if (auto v = ParseInvariantInt(s)) return *v != 0;
    }
    return false;
}

// A missing or wrongly typed list gives an empty one. Within an array, items that are not objects,
// have a blank spell name or count below 1 are dropped, and the rest keep their order.
std::vector<LeaderboardSpellChargeMetadata> ParseSpellCharges(const json* t) {
    std::vector<LeaderboardSpellChargeMetadata> out;
    if (!Usable(t) || !t->is_array()) return out;
    for (const json& e : *t) {
        if (!e.is_object()) continue;
        LeaderboardSpellChargeMetadata c{ReadString(e, {"s", "spellName", "name"}), ReadInt(e, {"c", "count"})};
        if (Blank(c.spellName) || c.count < 1) continue;
        out.push_back(std::move(c));
    }
    return out;
}

// The prefix stays as text here, and only blank ones are dropped. Whether it names a known member
// is decided later, in CreateAppliedLegendaryAffixes.
std::vector<LeaderboardLegendaryAffixMetadata> ParseAffixes(const json* t) {
    std::vector<LeaderboardLegendaryAffixMetadata> out;
    if (!Usable(t) || !t->is_array()) return out;
    for (const json& e : *t) {
        if (!e.is_object()) continue;
        LeaderboardLegendaryAffixMetadata a{ReadString(e, {"p", "prefix"}), ReadFloat(e, {"v", "value"}),
                                            ReadString(e, {"q", "rating"})};
        if (Blank(a.prefix)) continue;
        out.push_back(std::move(a));
    }
    return out;
}

// Effect and assigned type stay as text until CreateAppliedMythicEffects turns them into numbers.
// An item needs only a nonblank effect to be kept.
std::vector<LeaderboardMythicEffectMetadata> ParseMythics(const json* t) {
    std::vector<LeaderboardMythicEffectMetadata> out;
    if (!Usable(t) || !t->is_array()) return out;
    for (const json& e : *t) {
        if (!e.is_object()) continue;
        LeaderboardMythicEffectMetadata m{ReadString(e, {"e", "effect"}), ReadString(e, {"t", "assignedType"}),
                                          ReadFloat(e, {"v", "value"}), ReadInt(e, {"g", "goldMinutes"})};
        if (Blank(m.effect)) continue;
        out.push_back(std::move(m));
    }
    return out;
}

// The visitor for VisitCardFields: overload resolution on the field's type selects the reader. The
// parameters are non-const references, so a field of a new type fails to compile until it gets its
// own overload.
struct EntryReader {
    // Borrowed, so the reader must not outlive the token it was built on.
    const json& obj;
    // The four scalar overloads assign even when no key is found, so a missing field ends up
    // empty, 0 or false whatever default the entry started with.
    void operator()(const Keys& k, std::string& v) const { v = ReadString(obj, k); }
    void operator()(const Keys& k, int& v) const { v = ReadInt(obj, k); }
    void operator()(const Keys& k, float& v) const { v = ReadFloat(obj, k); }
    void operator()(const Keys& k, bool& v) const { v = ReadBool(obj, k); }
    void operator()(const Keys& k, std::optional<std::vector<LeaderboardSpellChargeMetadata>>& v) const {
        // The optional is set only when a key is present. A present value that is not an array
        // gives an empty list, while a missing one leaves the optional unset.
        if (const json* t = ReadToken(obj, k)) v = ParseSpellCharges(t);
    }
    void operator()(const Keys& k, std::optional<std::vector<LeaderboardLegendaryAffixMetadata>>& v) const {
        if (const json* t = ReadToken(obj, k)) v = ParseAffixes(t);
    }
    void operator()(const Keys& k, std::optional<std::vector<LeaderboardMythicEffectMetadata>>& v) const {
        if (const json* t = ReadToken(obj, k)) v = ParseMythics(t);
    }
};

// Rules shared by the JSON and compact card readers. They look at several fields at once, so they
// must run after all fields are filled in.
void ApplyEntryRules(LeaderboardBossCardMetadataEntry& e) {
    // An entry that gives only a total, say 40, gets a primary part of 40. A primary part that is
    // already positive is left alone.
    if (e.spellDamageGlobalPrimary <= 0 && e.spellDamageGlobal > 0) e.spellDamageGlobalPrimary = e.spellDamageGlobal;
    // An artifact card stands for at least one item, so a missing count, read as 0, becomes 1.
    // Other cards keep their 0.
    if (e.stackCount < 1 && e.isArtifactCard) e.stackCount = 1;
}

// Splits at sep, dropping empty pieces.
std::vector<std::string_view> SplitDropEmpty(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // The bound includes the end position, where the last pass finds an empty piece and stops.
    // "a;;b;" gives "a" and "b". The pieces are views into text and share its lifetime.
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Splits at sep into at most `most` parts (the last keeps the rest); 0: no limit.
std::vector<std::string_view> SplitParts(std::string_view text, char sep, size_t most = 0) {
    // Keeps empty parts, unlike SplitDropEmpty, because callers read the parts by position: "1,,3"
    // must leave 3 in third place. Empty text gives one empty part.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        // Once only one part is left to fill, the separator loses its meaning. With a limit of 2,
        // "28:Fire:Ball" splits into "28" and "Fire:Ball".
        if (most && out.size() + 1 == most) {
            out.push_back(text.substr(start));
            break;
        }
        size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Turns a code or a name into the table's own spelling of the name. With kCardTypes, fallback 3
// and "Card", the text "0" or "bow" gives "Bow", "3" and unknown words give "Card", and an
// unlisted number such as "9" stays "9".
template <size_t N>
std::optional<std::string> DecodeEnumCode(const std::array<EnumName, N>& names, std::string_view text, int fallback,
                                          std::optional<std::string_view> fallbackName) {
    auto nameOf = [&](int v) -> std::optional<std::string> {
        // Tested before the table, so the fallback member comes back under the caller's name, or
        // as nothing, instead of its table name "None".
        if (v == fallback) return fallbackName ? std::optional<std::string>(std::string(*fallbackName)) : std::nullopt;
        if (auto n = NameOf(names, v)) return std::string(*n);
        return std::to_string(v);
    };
    if (auto v = ParseInvariantInt(text); v && NameOf(names, *v)) return nameOf(*v);
    return nameOf(ParseEnum(names, text, fallback));
}

// Looks the index up in the live spell catalog. An empty result means that the manager is not
// there or has no such spell, and the callers then drop the entry.
std::string SpellNameAt(int index) {
    SpellManager* spells = SpellManager::Instance;
    if (!spells || !spells->IsAlive()) return {};
    const SpellRef spell = spells->SpellAtCatalogIndex(index);
    return spell ? spell->spellName : std::string();
}

// Used to fill in a rarity that the metadata leaves out. It gives an empty string when the manager
// or the spell cannot be found, so the spell is still kept, only without a rarity.
std::string SpellRarityByName(std::string_view name) {
    SpellManager* spells = SpellManager::Instance;
    if (!spells || !spells->IsAlive()) return {};
    auto spell = spells->GetSpellByName(name);
    return spell ? std::string(SpellRarityName(spell->rarity)) : std::string();
}

std::string PetRarityByName(std::string_view name) {
    // Indexed by the numeric value of the pet's rarity, so the order here must follow that
    // enumeration.
    static constexpr std::array<std::string_view, 6> kNames{"Common", "Uncommon", "Rare", "Epic", "Legendary", "Mythic"};
    PetManager* pets = PetManager::Instance;
    if (!pets || !pets->IsAlive()) return {};
    auto pet = pets->GetPetDefinitionByName(name);
    if (!pet) return {};
    const int r = static_cast<int>(pet->rarity);
    // A rarity outside the six names gives an empty string instead of reading past the array.
    return r >= 0 && r < 6 ? std::string(kNames[static_cast<size_t>(r)]) : std::string();
}

}  // namespace

// ---- entry point ----

std::optional<LeaderboardBossCardMetadata> LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(std::string_view text) {
    if (Blank(text)) return std::nullopt;
    // The last argument turns exceptions off, so malformed text gives a discarded value to test
    // for.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) return std::nullopt;
    // The metadata may itself be a JSON string that holds JSON. One such layer is unwrapped; if
    // the inner text is malformed or is again a string, the object check below ends the read.
    if (root.is_string()) {
        const std::string inner = root.get<std::string>();
        if (Blank(inner)) return std::nullopt;
        root = json::parse(inner, nullptr, false);
    }
    if (!root.is_object()) return std::nullopt;
    try {
        LeaderboardBossCardMetadata s;
        // The plain root fields from here to windowId list the long key first, so the long key
        // wins when both are present.
        s.cardMetaVersion = ReadInt(root, {"cardMetaVersion", "cmv"});
        s.bossWorldNumber = ReadInt(root, {"bossWorldNumber", "bw"});
        s.bossCardSampleSeconds = ReadFloat(root, {"bossCardSampleSeconds", "bs"});
        s.saveSlot = ReadString(root, {"saveSlot", "ss"});
        s.windowId = ReadString(root, {"windowId", "wid"});
        // ReadString writes non-string values out as JSON, so an array stored under "cards" is
        // also kept here as text that can be parsed later.
        if (std::string j = ReadString(root, {"bossCardsJson", "cards", "bcj"}); !Blank(j)) s.bossCardsJson = j;
        s.bossCards = ParseLeaderboardBossCards(ReadToken(root, {"bossCards", "bc"}));
        s.legendaryOrbs = ParseLeaderboardLegendaryOrbs(ReadToken(root, {"lo", "legendaryOrbs", "orbs"}));
        s.equippedSpells = ParseLeaderboardEquippedSpells(ReadToken(root, {"es", "equippedSpells", "spells"}));
        s.equippedPets = ParseLeaderboardEquippedPets(ReadToken(root, {"ep", "equippedPets", "pets"}));
        // The list parsers return an empty list both for a missing key and for an empty array.
        // Looking for the token again separates them: a missing key resets the optional, a list
        // that was sent empty stays set.
        if (s.legendaryOrbs->empty() && !ReadToken(root, {"lo", "legendaryOrbs", "orbs"})) s.legendaryOrbs.reset();
        if (s.equippedSpells->empty() && !ReadToken(root, {"es", "equippedSpells", "spells"})) s.equippedSpells.reset();
        if (s.equippedPets->empty() && !ReadToken(root, {"ep", "equippedPets", "pets"})) s.equippedPets.reset();
        // ReadInt gives 0 for a missing key, which could not be told from a stored 0. This returns
        // the caller's own value when no key is present; a value that is present but unreadable
        // still gives 0.
        auto intOr = [&root](const Keys& keys, int absent) { return ReadToken(root, keys) ? ReadInt(root, keys) : absent; };
        // Clamped to the known number of slots, so a stored count that is negative or too large
        // cannot reach code that loops over slots.
        s.orbSlotCount = std::clamp(intOr({"osc", "orbSlotCount"}, 0), 0, LeaderboardOrbSlotCount);
        // An absent mask becomes -1, not 0, because 0 is a real mask with no bit set.
        s.orbSlotUnlockMask = intOr({"osm", "orbSlotUnlockMask"}, -1);
        s.spellSlotCount = std::clamp(intOr({"ssc", "spellSlotCount"}, 0), 0, LeaderboardSpellSlotCount);
        s.spellSlotUnlockMask = intOr({"ssm", "spellSlotUnlockMask"}, -1);
        s.petSlotCount = std::clamp(intOr({"psc", "petSlotCount"}, 0), 0, LeaderboardPetSlotCount);
        s.petSlotUnlockMask = intOr({"psm", "petSlotUnlockMask"}, -1);
        // The text copy of the cards is only a second source, used when the list gave no entries.
        // It has to come after both were read above.
        if (s.bossCards.empty() && s.bossCardsJson) s.bossCards = ParseLeaderboardBossCards(std::string_view(*s.bossCardsJson));
        return s;
    } catch (const ReadFailure&) {
        // An out-of-range integer in a root field, orb, spell or pet discards the whole result, so
        // no half-filled metadata gets out.
        return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// ---- cards ----

std::vector<LeaderboardBossCardMetadataEntry> LeaderboardMetadataCodec::ParseLeaderboardBossCards(std::string_view text) {
    const std::string_view t = TrimView(text);
    if (t.empty()) return {};
    // A three-character prefix marks the compact form and is cut off before parsing. Text without
    // it is taken as JSON.
    if (t.substr(0, 3) == LeaderboardCompactBossCardsPrefix) return ParseCompactLeaderboardBossCards(t.substr(3));
    const json parsed = json::parse(t, nullptr, false);
    // A JSON string is refused here because the token overload sends strings back to this
    // function, and nested strings would bounce between the two.
    if (parsed.is_discarded() || parsed.is_string()) return {};
    return ParseLeaderboardBossCards(&parsed);
}

std::vector<LeaderboardBossCardMetadataEntry> LeaderboardMetadataCodec::ParseLeaderboardBossCards(const json* token) {
    if (!Usable(token)) return {};
    // Lets the cards arrive as text inside the JSON, in either the compact or the JSON form.
    if (token->is_string()) return ParseLeaderboardBossCards(std::string_view(token->get_ref<const std::string&>()));
    if (!token->is_array()) return {};
    std::vector<LeaderboardBossCardMetadataEntry> out;
    try {
        // Items that are not objects are skipped one by one, but a ReadFailure from any card
        // leaves the loop.
        for (const json& e : *token)
            if (auto entry = ParseLeaderboardBossCardEntry(e)) out.push_back(std::move(*entry));
    } catch (...) {
        // Cards already read are dropped too, so one integer beyond 32 bits in one card gives an
        // empty list, not a shorter one.
        return {};
    }
    return out;
}

std::optional<LeaderboardBossCardMetadataEntry> LeaderboardMetadataCodec::ParseLeaderboardBossCardEntry(const json& token) {
    if (!token.is_object()) return std::nullopt;
    LeaderboardBossCardMetadataEntry e;
    // Each field is filled by the EntryReader overload for its type. An out-of-range integer
    // throws from here, and this function lets it pass to the caller.
    VisitCardFields(e, EntryReader{token});
    // A missing level reads as 0, and cards start at level 1.
    e.level = std::max(1, e.level);
    ApplyEntryRules(e);
    return e;
}

// Cards are separated by semicolons and their parts by commas: type, rarity, level, percent in
// tenths, drop world, then optional stats. With 0 as type and "15,873,4,1:120|3:5.5" after the
// rarity, the card is a Bow of level 15 with 87.3 percent, drop world 4, attack 120 and crit
// chance 5.5.
std::vector<LeaderboardBossCardMetadataEntry> LeaderboardMetadataCodec::ParseCompactLeaderboardBossCards(std::string_view text) {
    std::vector<LeaderboardBossCardMetadataEntry> out;
    if (Blank(text)) return out;
    for (std::string_view piece : SplitDropEmpty(text, ';')) {
        // The limit of six keeps commas within the stats part, where a spell name may contain one.
        const auto parts = SplitParts(piece, ',', 6);
        if (parts.size() < 5) continue;
        LeaderboardBossCardMetadataEntry e;
        e.type = DecodeLeaderboardCardTypeCode(TrimView(parts[0]));
        e.rarity = DecodeLeaderboardRarityCode(TrimView(parts[1]));
        // The compact form has no name part, so one is put together from the decoded rarity and
        // type. Both must be set first.
        e.name = e.rarity + " " + e.type;
        e.level = std::max(1, ParseLeaderboardCompactInt(parts[2]));
        e.equippedPercent = static_cast<float>(ParseLeaderboardCompactInt(parts[3])) / 10.0f;
        e.dropWorldClvl = ParseLeaderboardCompactInt(parts[4]);
        // There is no artifact flag in this form either. It follows from the type here, and the
        // stats below may still turn it on.
        e.isArtifactCard = EqualsIgnoringCase(e.type, "Artifact");
        // Must run before ApplyEntryRules, which needs the spell damage, stack count and artifact
        // flag set by the stats.
        if (parts.size() == 6) ApplyCompactLeaderboardBossCardStats(&e, parts[5]);
        ApplyEntryRules(e);
        out.push_back(std::move(e));
    }
    return out;
}

// Reads "code:value" pairs separated by "|" into the entry. Pairs not given leave their fields
// alone, apart from the spell damage total, which is worked out again at the end.
void LeaderboardMetadataCodec::ApplyCompactLeaderboardBossCardStats(LeaderboardBossCardMetadataEntry* e, std::string_view stats) {
    if (!e || Blank(stats)) return;
    for (std::string_view piece : SplitDropEmpty(stats, '|')) {
        // Only the first colon separates, so a value may contain more of them.
        const auto parts = SplitParts(piece, ':', 2);
        if (parts.size() != 2) continue;
        const auto code = ParseInvariantInt(parts[0]);
        // Unknown codes are skipped one at a time and the pairs after them are still read. The
        // upper bound has to grow with the switch, or a new case would not be reached.
        if (!code || *code < 0 || *code > 32) continue;
        const std::string v(parts[1]);
        // The value is parsed as integer and as float before the code is looked at, and each case
        // takes the form it needs. A form that does not parse is 0, so "12.5" under an integer
        // code stores 0.
        const int i = ParseLeaderboardCompactInt(v);
        const float f = ParseLeaderboardCompactFloat(v);
        switch (*code) {
            // Soul power, flat health, flat regeneration and life on hit keep the text as sent,
            // which avoids rounding them to a float.
            case 0: e->soulPower = v; break;
            case 1: e->attack = i; break;
            case 2: e->attackSpeed = i; break;
            case 3: e->critChance = f; break;
            case 4: e->critDamage = f; break;
            case 5: e->finalDamage = f; break;
            case 6: e->accuracy = i; break;
            case 7: e->attackDamagePercent = f; break;
            case 8: e->flatHP = v; break;
            case 9: e->maxHPPercent = f; break;
            case 10: e->lifeRegenFlat = v; break;
            case 11: e->lifeRegenPercent = f; break;
            case 12: e->lifeOnHit = v; break;
            case 13: e->thornsDamagePercent = f; break;
            case 14: e->soulPowerChance = f; break;
            case 15: e->spellDamageGlobalPrimary = f; break;
            case 16: e->spellDamageGlobalSecondary = f; break;
            case 17: e->abilityHaste = f; break;
            case 18: e->spellPenetration = f; break;
            case 19: e->singleSpellDamageValue = f; break;
            // Effect 0 gives an empty string and not "None", which matters to the artifact test at
            // the end, where nonblank text marks the card as an artifact.
            case 20: e->artifactEffectType = DecodeEnumCode(kArtifactEffects, v, 0, std::nullopt).value_or(""); break;
            case 21: e->artifactEffectValue = f; break;
            case 22: e->stackCount = i; break;
            case 23: e->legendaryPrefix = DecodeLeaderboardLegendaryPrefix(v); break;
            case 24: e->legendaryPrefixValue = f; break;
            case 25: e->mythicEffect = DecodeEnumCode(kMythicEffects, v, 0, std::nullopt).value_or(""); break;
            case 26: e->mythicEffectValue = f; break;
            case 27: e->mythicGoldMinutes = i; break;
            case 28: e->singleSpellName = v; break;
            case 29: e->singleSpellExtraChargeName = v; break;
            case 30: e->singleSpellExtraChargeCount = i; break;
            case 31: e->spellUnlockName = v; break;
            case 32: e->spellUpgradeName = v; break;
        }
    }
    // No code carries the total, so it is rebuilt from its parts: "15:30|16:12" gives 42.
    e->spellDamageGlobal = e->spellDamageGlobalPrimary + e->spellDamageGlobalSecondary;
    // Either artifact field is enough to mark the card. The flag is only ever turned on here, so
    // one set from the type survives.
    if (!Blank(e->artifactEffectType) || e->artifactEffectValue > 0) e->isArtifactCard = true;
}

// ---- orbs, spells, pets ----

std::vector<LeaderboardLegendaryOrbMetadata> LeaderboardMetadataCodec::ParseLeaderboardLegendaryOrbs(const json* t) {
    std::vector<LeaderboardLegendaryOrbMetadata> out;
    if (!Usable(t)) return out;
    // A string token holds the compact form. Spells and pets follow the same pattern below.
    if (t->is_string()) return ParseCompactLeaderboardLegendaryOrbs(t->get_ref<const std::string&>());
    if (!t->is_array()) return out;
    for (const json& e : *t) {
        if (!e.is_object()) continue;
        LeaderboardLegendaryOrbMetadata o;
        o.prefix = ReadString(e, {"p", "prefix"});
        // Checked before the slot and value are read, so an orb without a prefix is skipped
        // whatever its other fields contain.
        if (Blank(o.prefix)) continue;
        // Slots are clamped, not rejected: 7 becomes 2, and a missing slot becomes 0. Two orbs may
        // therefore end up with the same slot.
        o.slotIndex = std::clamp(ReadInt(e, {"i", "slotIndex", "slot"}), 0, 2);
        o.value = ReadFloat(e, {"v", "value"});
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<LeaderboardLegendaryOrbMetadata> LeaderboardMetadataCodec::ParseCompactLeaderboardLegendaryOrbs(std::string_view text) {
    std::vector<LeaderboardLegendaryOrbMetadata> out;
    if (Blank(text)) return out;
    for (std::string_view piece : SplitDropEmpty(text, ';')) {
        // The parts are slot, prefix and an optional value: "1,13,25" is slot 1, LightningFork,
        // value 25.
        const auto parts = SplitParts(piece, ',');
        if (parts.size() < 2) continue;
        LeaderboardLegendaryOrbMetadata o;
        o.prefix = DecodeLeaderboardLegendaryPrefix(TrimView(parts[1]));
        if (Blank(o.prefix)) continue;
        // A missing or unreadable value becomes 0, and the orb is kept.
        o.value = parts.size() >= 3 ? ParseInvariantFloat(parts[2]).value_or(0) : 0;
        o.slotIndex = std::clamp(ParseLeaderboardCompactInt(parts[0]), 0, 2);
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<LeaderboardEquippedSpellMetadata> LeaderboardMetadataCodec::ParseLeaderboardEquippedSpells(const json* t) {
    std::vector<LeaderboardEquippedSpellMetadata> out;
    if (!Usable(t)) return out;
    if (t->is_string()) return ParseCompactLeaderboardEquippedSpells(t->get_ref<const std::string&>());
    if (!t->is_array()) return out;
    for (const json& e : *t) {
        if (!e.is_object()) continue;
        LeaderboardEquippedSpellMetadata s;
        std::string name = ReadString(e, {"n", "name", "spellName"});
        // Index 0 can be a real catalog entry, so a missing index has to be -1 and not the 0 that
        // ReadInt would give.
        s.spellIndex = ReadToken(e, {"si", "spellIndex"}) ? ReadInt(e, {"si", "spellIndex"}) : -1;
        // A stored name wins; the catalog is asked only when the name is blank and there is an
        // index to look up.
        if (Blank(name) && s.spellIndex >= 0) name = SpellNameAt(s.spellIndex);
        if (Blank(name)) continue;
        s.slotIndex = std::clamp(ReadInt(e, {"i", "slotIndex", "slot"}), 0, 5);
        s.name = std::string(TrimView(name));
        s.level = std::max(0, ReadInt(e, {"lv", "level"}));
        s.rarity = ReadString(e, {"r", "rarity"});
        // The stored rarity wins as well, and the catalog fills only a blank one.
        if (Blank(s.rarity)) s.rarity = SpellRarityByName(name);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<LeaderboardEquippedSpellMetadata> LeaderboardMetadataCodec::ParseCompactLeaderboardEquippedSpells(std::string_view text) {
    std::vector<LeaderboardEquippedSpellMetadata> out;
    if (Blank(text)) return out;
    for (std::string_view piece : SplitDropEmpty(text, ';')) {
        const auto parts = SplitParts(piece, ',');
        if (parts.size() < 2) continue;
        LeaderboardEquippedSpellMetadata s;
        std::string name(TrimView(parts[1]));
        // The second part is either a catalog index or a name. "2,7,12" means slot 2, the spell at
        // index 7 and level 12, while a part that is not an integer is used as the name itself.
        if (auto index = ParseInvariantInt(name)) {
            s.spellIndex = *index;
            if (*index >= 0) name = SpellNameAt(*index);
        }
        // Also drops a spell whose index could not be resolved, for instance because the spell
        // manager is not running.
        if (Blank(name)) continue;
        s.name = name;
        s.slotIndex = std::clamp(ParseLeaderboardCompactInt(parts[0]), 0, 5);
        // With only slot and spell given, the level keeps the entry's default and the rarity comes
        // from the catalog.
        if (parts.size() < 3) {
            s.rarity = SpellRarityByName(name);
        } else {
            s.level = std::max(0, ParseLeaderboardCompactInt(parts[2]));
            s.rarity = parts.size() >= 4 ? DecodeLeaderboardRarityCode(TrimView(parts[3])) : SpellRarityByName(name);
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<LeaderboardEquippedPetMetadata> LeaderboardMetadataCodec::ParseLeaderboardEquippedPets(const json* t) {
    std::vector<LeaderboardEquippedPetMetadata> out;
    if (!Usable(t)) return out;
    if (t->is_string()) return ParseCompactLeaderboardEquippedPets(t->get_ref<const std::string&>());
    if (!t->is_array()) return out;
    for (const json& e : *t) {
        if (!e.is_object()) continue;
        const std::string name = ReadString(e, {"n", "name", "petName"});
        if (Blank(name)) continue;
        const int slot = ReadInt(e, {"i", "slotIndex", "slot"});
        // Pets outside slots 0 to 2 are dropped, whereas orbs and spells are clamped into range.
        if (slot < 0 || slot > 2) continue;
        LeaderboardEquippedPetMetadata p;
        p.slotIndex = slot;
        p.name = std::string(TrimView(name));
        p.level = std::max(0, ReadInt(e, {"lv", "level"}));
        // Stars start at 1, while level and bond may be 0, so a pet without these fields gets 0, 1
        // and 0.
        p.starLevel = std::max(1, ReadInt(e, {"st", "starLevel", "stars"}));
        p.bondLevel = std::max(0, ReadInt(e, {"bl", "bondLevel"}));
        p.rarity = ReadString(e, {"r", "rarity"});
        if (Blank(p.rarity)) p.rarity = PetRarityByName(name);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<LeaderboardEquippedPetMetadata> LeaderboardMetadataCodec::ParseCompactLeaderboardEquippedPets(std::string_view text) {
    std::vector<LeaderboardEquippedPetMetadata> out;
    if (Blank(text)) return out;
    for (std::string_view piece : SplitDropEmpty(text, ';')) {
        const auto parts = SplitParts(piece, ',');
        if (parts.size() < 2) continue;
        LeaderboardEquippedPetMetadata p;
        p.name = std::string(TrimView(parts[1]));
        if (p.name.empty()) continue;
        // An unreadable slot counts as 0 and passes the check below; only a real number outside 0
        // to 2 drops the pet.
        p.slotIndex = ParseLeaderboardCompactInt(parts[0]);
        if (p.slotIndex < 0 || p.slotIndex > 2) continue;
        // The parts after the name are optional from the right. Each one left out keeps the
        // entry's default, and one present but unreadable is raised to its minimum.
        if (parts.size() >= 3) p.level = std::max(0, ParseLeaderboardCompactInt(parts[2]));
        if (parts.size() >= 4) p.starLevel = std::max(1, ParseLeaderboardCompactInt(parts[3]));
        if (parts.size() >= 5) p.bondLevel = std::max(0, ParseLeaderboardCompactInt(parts[4]));
        // The sixth part is the rarity code. Shorter pieces get the rarity from the pet
        // definitions, or an empty one if the pet is not found.
        p.rarity = parts.size() >= 6 ? DecodeLeaderboardRarityCode(TrimView(parts[5])) : PetRarityByName(p.name);
        out.push_back(std::move(p));
    }
    return out;
}

// ---- small readers ----

int LeaderboardMetadataCodec::ParseLeaderboardCompactInt(std::string_view text) { return ParseInvariantInt(text).value_or(0); }

float LeaderboardMetadataCodec::ParseLeaderboardCompactFloat(std::string_view text) {
    // Unreadable text gives 0, so a caller cannot tell it from a stored 0.
    return ParseInvariantFloat(text).value_or(0);
}

std::string LeaderboardMetadataCodec::DecodeLeaderboardCardTypeCode(std::string_view text) {
    // Type 3 and unknown words become "Card", which then also forms the end of the name that the
    // compact reader builds.
    return DecodeEnumCode(kCardTypes, text, 3, std::string_view("Card")).value_or("Card");
}

std::string LeaderboardMetadataCodec::DecodeLeaderboardLegendaryPrefix(std::string_view text) {
    // Only numbers with a listed name are translated: "13" gives "LightningFork". A name, or a
    // number such as "99", is returned unchanged, so the result may still be no known prefix.
    if (auto v = ParseInvariantInt(text))
        if (auto n = NameOf(kPrefixes, *v)) return std::string(*n);
    return std::string(text);
}

engine::BigDouble LeaderboardMetadataCodec::ParseBigNumber(std::string_view text) {
    // Blank text is answered here, so the parser only gets text with something in it, trimmed at
    // both ends.
    if (Blank(text)) return engine::BigDouble::Zero;
    return engine::BigDouble::ParseOrZero(TrimView(text));
}

// ---- conversions for the build viewer ----

std::vector<SingleSpellExtraChargeEntry> LeaderboardMetadataCodec::CreateSingleSpellExtraChargesFromLeaderboard(
    const LeaderboardBossCardMetadataEntry* e) {
    std::vector<SingleSpellExtraChargeEntry> out;
    if (!e) return out;
    // The list is preferred. Its items are checked again because the entry may have been filled by
    // something other than ParseSpellCharges.
    if (e->singleSpellExtraCharges)
        for (const auto& c : *e->singleSpellExtraCharges)
            if (!Blank(c.spellName) && c.count > 0) out.push_back({c.spellName, c.count});
    // The single name and count serve only when the list gave nothing usable. This is the usual
    // route for compact cards, whose stats have no code for the list.
    if (out.empty() && e->singleSpellExtraChargeCount >= 1 && !Blank(e->singleSpellExtraChargeName))
        out.push_back({e->singleSpellExtraChargeName, e->singleSpellExtraChargeCount});
    return out;
}

std::vector<AppliedLegendaryAffix> LeaderboardMetadataCodec::CreateAppliedLegendaryAffixes(const LeaderboardBossCardMetadataEntry* e) {
    std::vector<AppliedLegendaryAffix> out;
    if (!e || !e->legendaryAffixes) return out;
    for (const auto& a : *e->legendaryAffixes) {
        const int prefix = ParseEnum(kPrefixes, a.prefix, 0);
        // ParseEnum lets unlisted numbers through, so "99" is stopped here before the cast to
        // LegendaryPrefix. None and unknown words arrive as 0 and are skipped too.
        if (prefix == 0 || !NameOf(kPrefixes, prefix)) continue;
        // An affix stored without a rating is shown as "SS".
        out.push_back({static_cast<LegendaryPrefix>(prefix), a.value, Blank(a.rating) ? std::string("SS") : a.rating});
    }
    return out;
}

std::vector<AppliedMythicEffect> LeaderboardMetadataCodec::CreateAppliedMythicEffects(const LeaderboardBossCardMetadataEntry* e) {
    std::vector<AppliedMythicEffect> out;
    if (!e || !e->mythicEffects) return out;
    for (const auto& m : *e->mythicEffects) {
        const int effect = ParseEnum(kMythicEffects, m.effect, 0);
        // Covers None as well as unknown words, for which ParseEnum returns the fallback 0.
        if (effect == 0) continue;
        // A blank or unknown type becomes 3, which is None, and the effect itself is kept.
        const int type = ParseEnum(kCardTypes, m.assignedType, 3);
        out.push_back({static_cast<EternalMythicEffect>(effect), static_cast<CardType>(type), m.value, m.goldMinutes});
    }
    return out;
}

// Copies every rating, blank ones included, over what the item had. Call it before
// ApplyLeaderboardCardFallbackRatings, which fills only blanks; the other way round, blank stored
// ratings would wipe the computed grades.
void LeaderboardMetadataCodec::ApplyStoredLeaderboardCardRatings(Item* item, const LeaderboardBossCardMetadataEntry* e) {
    if (!item || !e) return;
    item->ratingAttack = e->ratingAttack;
    item->ratingAttackSpeed = e->ratingAttackSpeed;
    item->ratingCritChance = e->ratingCritChance;
    item->ratingCritDamage = e->ratingCritDamage;
    item->ratingFinalDamage = e->ratingFinalDamage;
    item->ratingAccuracy = e->ratingAccuracy;
    item->ratingAttackDamagePercent = e->ratingAttackDamagePercent;
    item->ratingFlatHP = e->ratingFlatHP;
    item->ratingMaxHPPercent = e->ratingMaxHPPercent;
    item->ratingLifeRegenFlat = e->ratingLifeRegenFlat;
    item->ratingLifeRegenPercent = e->ratingLifeRegenPercent;
    item->ratingLifeOnHit = e->ratingLifeOnHit;
    item->ratingThornsDamage = e->ratingThornsDamage;
    item->ratingSoulPowerChance = e->ratingSoulPowerChance;
    item->ratingSpellDamageGlobal = e->ratingSpellDamageGlobal;
    item->ratingSpellDamageGlobalSecondary = e->ratingSpellDamageGlobalSecondary;
    item->ratingAbilityHaste = e->ratingAbilityHaste;
    item->ratingSpellPenetration = e->ratingSpellPenetration;
    item->ratingSingleSpellDamage = e->ratingSingleSpellDamage;
    item->ratingLegendaryPrefix = e->ratingLegendaryPrefix;
}

// Works out the ratings that the stored build did not give, from the item's own stats, so those
// stats must already be set.
void LeaderboardMetadataCodec::ApplyLeaderboardCardFallbackRatings(Item* item) {
    if (!item) return;
    Item& c = *item;
    // Grading depends on the drop world, and a card without one is graded as world 1.
    const int world = std::max(c.dropWorldClvl, 1);
    auto grade = [world](float value, StatType stat, std::string& rating) {
        // A stat that is not positive stays unrated, and a rating that is already there is kept.
        // That makes a second call harmless.
        if (value > 0 && Blank(rating)) rating = StatRollConfig::Grade(value, stat, world);
    };
    auto big = [](const engine::BigDouble& v) {
        // Grading takes a float. Zero and negative values become 0, which the test in grade then
        // skips.
        return v > engine::BigDouble::Zero ? static_cast<float>(v.ToDouble()) : 0.0f;
    };
    grade(static_cast<float>(c.attack), StatType::Attack, c.ratingAttack);
    grade(static_cast<float>(c.attackSpeed), StatType::AttackSpeed, c.ratingAttackSpeed);
    grade(c.critChance, StatType::CritChance, c.ratingCritChance);
    grade(c.critDamage, StatType::CritDamage, c.ratingCritDamage);
    grade(c.finalDamage, StatType::FinalDamage, c.ratingFinalDamage);
    grade(static_cast<float>(c.accuracy), StatType::Accuracy, c.ratingAccuracy);
    grade(c.attackDamagePercent, StatType::AttackDamagePercent, c.ratingAttackDamagePercent);
    grade(big(c.flatHP), StatType::FlatHP, c.ratingFlatHP);
    grade(c.maxHPPercent, StatType::MaxHPPercent, c.ratingMaxHPPercent);
    grade(big(c.lifeRegenFlat), StatType::LifeRegenFlat, c.ratingLifeRegenFlat);
    grade(c.lifeRegenPercent, StatType::LifeRegenPercent, c.ratingLifeRegenPercent);
    grade(big(c.lifeOnHit), StatType::LifeOnHit, c.ratingLifeOnHit);
    grade(c.thornsDamagePercent, StatType::ThornsDamage, c.ratingThornsDamage);
    grade(c.soulPowerChance, StatType::SoulPowerChance, c.ratingSoulPowerChance);
    // Both spell damage parts are graded on the same scale but keep separate ratings.
    grade(c.spellDamageGlobalPrimary, StatType::SpellDamageGlobal, c.ratingSpellDamageGlobal);
    grade(c.spellDamageGlobalSecondary, StatType::SpellDamageGlobal, c.ratingSpellDamageGlobalSecondary);
    grade(c.abilityHaste, StatType::AbilityHaste, c.ratingAbilityHaste);
    grade(c.spellPenetration, StatType::SpellPenetration, c.ratingSpellPenetration);
    // The legendary prefix is not graded here, so its rating stays as the item had it.
    grade(c.singleSpellDamageValue, StatType::SingleSpellDamage, c.ratingSingleSpellDamage);
}
