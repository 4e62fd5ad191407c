/*
 * Turns a spell's level into its bonuses and into the text that announces them. Bonuses with
 * several breakpoints are summed from small tables, while single-threshold ones switch from one
 * value to another. The upgrade text comes from the spell itself or, when that is blank, from a
 * built-in list looked up by spell name. That text is split into entries ending in a tag such as
 * "@ Lvl 6", and the previews parse those tags to find the next level worth showing. Numbers and
 * built-in texts are kept separately, so a changed breakpoint has to be changed in both.
 */
#include "spells/SpellExtensions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/data/TextTrim.h"
#include "spells/Spell.h"
#include "state/StatLedger.h"

namespace {

// Breakpoint levels paired with what each one adds. The adds are increments, not totals: with
// levels 3, 6, 10 and adds 2, 4, 7, level 6 gives 2 + 4 = 6 and level 10 gives 13.
template <typename T, size_t N>
struct Table {
    std::array<int, N> levels;  // ascending
    std::array<T, N> adds;
    T Sum(int level, T start = T{}) const {
        T total = start;
        // The loop stops at the first level not reached, so a level out of ascending order would
        // hide the ones after it. Below the first breakpoint the result is just the start value.
        for (size_t i = 0; i < N && level >= levels[i]; ++i) total += adds[i];
        return total;
    }
};

// These level lists are shared by several tables, so an edit here moves the breakpoints of each
// spell that uses them.
constexpr std::array<int, 3> kBounceLv{3, 6, 10};
constexpr std::array<int, 5> kPotionLv{5, 10, 15, 20, 30};
constexpr std::array<int, 4> kTornadoLv{3, 6, 10, 15};

constexpr Table<int, 3> kBounce{kBounceLv, {2, 4, 7}};
// The zero holds the place of level 15, where the potion gains duration from the next table
// instead. Level 30 sums to 0.25.
constexpr Table<float, 5> kPotionDmgRed{kPotionLv, {0.05f, 0.05f, 0, 0.05f, 0.10f}};
constexpr Table<float, 5> kPotionDur{kPotionLv, {0, 0, 5, 0, 0}};
constexpr Table<float, 4> kTornado{kTornadoLv, {0.5f, 1, 1.5f, 3}};
constexpr Table<float, 2> kFrostFreeze{{3, 9}, {0.5f, 1.0f}};
constexpr Table<int, 1> kFrostCharge{{6}, {1}};
// Duration and charges share one level list, each with zeros where the other one steps. At level
// 10 the trap has 2 extra seconds and 1 extra charge.
constexpr Table<float, 4> kFireTrapDur{kTornadoLv, {1, 0, 1, 3}};
constexpr Table<int, 4> kFireTrapChg{kTornadoLv, {0, 1, 0, 0}};
constexpr Table<float, 4> kAtkSpdPct{kTornadoLv, {0.05f, 0, 0.20f, 0}};
constexpr Table<float, 4> kAtkSpdDur{kTornadoLv, {0, 2, 0, 2}};
constexpr Table<float, 2> kInvulnDur{{3, 15}, {0.5f, 0.5f}};
// The steps add up: 0.05 from level 3, 0.15 from level 6 and 0.30 from level 9.
constexpr Table<float, 3> kLightning{{3, 6, 9}, {0.05f, 0.10f, 0.15f}};
constexpr Table<int, 3> kCards{kBounceLv, {3, 5, 10}};
constexpr Table<float, 2> kBolaDur{{3, 6}, {0.25f, 0.25f}};
constexpr Table<int, 1> kBolaChg{{9}, {1}};
// The steps here total 0.05, 0.10, 0.15 and 0.25. The built-in text for this spell lists those
// running totals, where the boomerang's lists the single steps.
constexpr Table<float, 4> kPiercingPen{{5, 8, 15, 25}, {0.05f, 0.05f, 0.05f, 0.10f}};
constexpr Table<float, 3> kGrenade{{5, 10, 20}, {0.15f, 0.15f, 0.20f}};
constexpr Table<int, 4> kThorn{{5, 10, 15, 30}, {2, 3, 7, 10}};
constexpr Table<float, 2> kSiren{{5, 15}, {1, 1}};

// One threshold: the second value replaces the first at that level and is not added to it. Bonuses
// pass 0 as the lower value, multipliers pass 1.
float Step(int level, int at, float below, float from) { return level >= at ? from : below; }

struct BuiltInText {
    std::string_view name;
    std::string text;
};
// Narrow no-break space, as the sirens' text writes it.
#define NNBSP "\xE2\x80\xAF"
// Built once on first use and kept for the whole run, so references into it stay valid. In the
// sirens' text the literals are split around the macro because a hex escape takes in any hex digit
// that follows: the 5 after "Lvl" would otherwise become part of the last byte.
const std::array<BuiltInText, 17>& Texts() {
    static const std::array<BuiltInText, 17> texts{{
        {"Boomerang", "+2 bounces @ Lvl 3\n+4 bounces @ Lvl 6\n+7 bounces @ Lvl 10"},
        {"Potion",
         "+5% Damage Reduction @ Lvl 5\n+5% Damage Reduction @ Lvl 10\n+5s Duration         @ Lvl 15\n"
         "+5% Damage Reduction @ Lvl 20\n+10% Damage Reduction @ Lvl 30"},
        {"Tornado", "+0.5 seconds @ Lvl 3\n+1 seconds   @ Lvl 6\n+1.5 seconds @ Lvl 10\n+3 seconds   @ Lvl 15"},
        {"Froststrike", "+0.5s freeze \t@ Lvl 3\n+1 charge      @ Lvl 6\n+1.0s freeze \t@ Lvl 9"},
        {"Fire Trap", "+1 s duration @ Lvl 3\n+1 charge      @ Lvl 6\n+1 s duration  @ Lvl 10\n+3 s duration  @ Lvl 15"},
        {"Attack Speed Buff",
         "+5 % attack speed @ Lvl 3\n+2 s duration      @ Lvl 6\n+20 % attack speed @ Lvl 10\n+2 s duration      @ Lvl 15"},
        {"Freezing Arrow Buff",
         "+1 s duration @ Lvl 3\n+0.25 AoE radius @ Lvl 6\n+10 % slow @ Lvl 10\n+0.5 s slow duration @ Lvl 15"},
        {"Invulnerability", "+0.5 s duration @ Lvl 3\n-20 % cooldown @ Lvl 6\n+0.5 s duration @ Lvl 15"},
        {"Meteor", "+10 % fall speed @ Lvl 3\n-10 % cooldown @ Lvl 6\n+15 % boss damage @ Lvl 15"},
        {"Black Hole", "+10 % pull speed @ Lvl 3\n+0.5 s duration @ Lvl 6\n-10 % cooldown @ Lvl 10"},
        {"Lightning",
         "+5% Cooldown Reduction on Kill @ Lvl 3\n+10% Cooldown Reduction on Kill @ Lvl 6\n"
         "+15% Cooldown Reduction on Kill @ Lvl 9"},
        {"Card Barrage", "+3 cards \t@ Lvl 3\n+5 cards \t@ Lvl 6\n+10 cards \t@ Lvl 10"},
        {"Bola Shot", "+0.25s duration @ Lvl 3\n+0.25s duration @ Lvl 6\n+1 charge       @ Lvl 9"},
        {"Piercing Arrow",
         " +5 % Armor Pen @ Lvl 5\n +10 % Armor Pen @ Lvl 8\n +15 % Armor Pen @ Lvl 15\n +25 % Armor Pen @ Lvl 25"},
        {"Grenade", "+15% Blast Radius @ Lvl 5\n+15% Blast Radius @ Lvl 10\n+20% Blast Radius @ Lvl 20"},
        {"Thorns", "+2 stacks  @ Lvl 5\n+3 stacks  @ Lvl 10\n+7 stacks  @ Lvl 15\n+10 stacks @ Lvl 30"},
        {"Song of Sirens", "+1" NNBSP "s @" NNBSP "Lvl" NNBSP "5\n+20% slow for 2" NNBSP "s @" NNBSP "Lvl" NNBSP
                           "8\n+1" NNBSP "s @" NNBSP "Lvl" NNBSP "15\n+50% slow for 2" NNBSP "s @" NNBSP "Lvl" NNBSP
                           "20"},
    }};
    return texts;
}
#undef NNBSP

// The match is exact, case included. An unknown name gets a static empty string, so the returned
// reference is valid in that case too.
const std::string& TextOf(std::string_view name) {
    for (const BuiltInText& t : Texts())
        if (t.name == name) return t.text;
    static const std::string none;
    return none;
}

// Spell texts are designers' rich text and may carry no-break and other Unicode spaces, which the
// shell's ASCII Trim keeps: these trim them too.
// Bytes of the white-space character at i (0: none). ASCII space and controls, the
// no-break spaces and the Unicode space block.
size_t SpaceAt(std::string_view s, size_t i) {
    // Plain char may be signed, and then a byte such as 0xC2 would compare as negative and match
    // nothing below.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    // C2 A0 is the no-break space and C2 85 the next-line control. The length is tested first, so
    // a sequence cut off at the end is not read past.
    if (c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) == 0xA0 ||
                                          static_cast<unsigned char>(s[i + 1]) == 0x85))
        return 2;
    if (i + 2 < s.size()) {
        const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
        // Covers U+2000 to U+200A, the line and paragraph separators and the narrow no-break
        // space. The lines below add U+205F, U+3000 and U+1680.
        if (c == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
        if (c == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;
        if (c == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;
        if (c == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;
    }
    return 0;
}

// Returns the index of the first byte that is not white space, or the size when nothing else
// follows. Starting at the size itself is allowed.
size_t SkipSpaces(std::string_view s, size_t i) {
    while (i < s.size()) {
        const size_t n = SpaceAt(s, i);
        if (!n) break;
        i += n;
    }
    return i;
}

std::string_view Trim(std::string_view s) {
    size_t b = SkipSpaces(s, 0);
    size_t e = s.size();
    // Walk back over trailing spaces (every space character ends in its own last byte).
    while (e > b) {
        size_t k = e;
        bool trimmed = false;
        // The length of the last character is unknown from behind, so 1, 2 and 3 bytes are tried,
        // and a match counts only if it ends exactly at e. For E2 80 AF the first two tries see a
        // lone AF and 80 AF and fail, and the third removes all three bytes.
        for (size_t len = 1; len <= 3 && len <= e - b; ++len) {
            if (SpaceAt(s, e - len) == len) {
                k = e - len;
                trimmed = true;
                break;
            }
        }
        if (!trimmed) break;
        e = k;
    }
    return s.substr(b, e - b);
}

bool IsBlank(std::string_view s) { return Trim(s).empty(); }

}  // namespace

namespace SpellExtensions {

int GetBounceBonus(int level) { return kBounce.Sum(level); }
float GetPotionDamageReduction(int level) { return kPotionDmgRed.Sum(level); }
float GetPotionDurationBonus(int level) { return kPotionDur.Sum(level); }
float GetTornadoLifetimeBonus(int level) { return kTornado.Sum(level); }
float GetFroststrikeFreezeBonus(int level) { return kFrostFreeze.Sum(level); }
int GetFroststrikeExtraCharges(int level) { return kFrostCharge.Sum(level); }
float GetFireTrapDurationBonus(int level) { return kFireTrapDur.Sum(level); }
int GetFireTrapExtraCharges(int level) { return kFireTrapChg.Sum(level); }
float GetAtkSpeedBonusPercent(int level) { return kAtkSpdPct.Sum(level); }
float GetAtkSpeedDurationBonus(int level) { return kAtkSpdDur.Sum(level); }
float GetInvulnerabilityDurationBonus(int level) { return kInvulnDur.Sum(level); }
float GetLightningCooldownReductionOnKill(int level) { return kLightning.Sum(level); }
int GetCardBonus(int level) { return kCards.Sum(level); }
float GetBolaShotDurationBonus(int level) { return kBolaDur.Sum(level); }
int GetBolaShotExtraCharges(int level) { return kBolaChg.Sum(level); }
float GetPiercingArrowArmorPen(int level) { return kPiercingPen.Sum(level); }
float GetGrenadeSizeBonus(int level) { return kGrenade.Sum(level); }
// Starts from 5 stacks even below the first breakpoint: level 4 gives 5, level 10 gives 10 and
// level 30 gives 27.
int GetThornStacks(int level) { return kThorn.Sum(level, 5); }
float GetSirenDurBonus(int level) { return kSiren.Sum(level); }

float GetFreezingArrowBuffDurationBonus(int level) {
    return Step(level, FreezingArrowDurationLv, 0, FreezingArrowDurationAdd);
}
float GetFreezingArrowBuffTotalDuration(int level) {
    return FreezingArrowBaseBuffDuration + GetFreezingArrowBuffDurationBonus(level);
}
float GetFreezingArrowAoeRadiusBonus(int level) {
    return Step(level, FreezingArrowAoeRadiusLv, 0, FreezingArrowAoeRadiusAdd);
}
float GetFreezingArrowTotalAoeRadius(int level) {
    return FreezingArrowBaseAoeRadius + GetFreezingArrowAoeRadiusBonus(level);
}
float GetFreezingArrowSlowPercentBonus(int level) {
    return Step(level, FreezingArrowSlowBonusLv, 0, FreezingArrowSlowBonusPercent);
}
float GetFreezingArrowTotalSlowPercent(int level) {
    return FreezingArrowSlowPercent + GetFreezingArrowSlowPercentBonus(level);
}
float GetFreezingArrowSlowDurationBonus(int level) {
    return Step(level, FreezingArrowSlowDurationLv, 0, FreezingArrowSlowDurationAdd);
}
float GetFreezingArrowSlowTotalDuration(int level) {
    return FreezingArrowBaseSlowDuration + GetFreezingArrowSlowDurationBonus(level);
}
// Turns the slow into a factor on speed, held at 0 so that a slow above 100 % cannot reverse the
// movement.
float GetFreezingArrowSlowMultiplier(int level) { return std::max(0.0f, 1 - GetFreezingArrowTotalSlowPercent(level)); }
float GetInvulnerabilityCooldownReductionPercent(int level) {
    return Step(level, InvulnerabilityCooldownReductionLv, 0, InvulnerabilityCooldownReductionPercent);
}
float GetInvulnerabilityCooldownMultiplier(int level) { return 1 - GetInvulnerabilityCooldownReductionPercent(level); }
// The multipliers from here on return 1 below their level, so callers can multiply without
// checking whether the upgrade is reached.
float GetMeteorFallSpeedMultiplier(int level) { return Step(level, MeteorFallSpeedLv, 1, 1 + MeteorFallSpeedAdd); }
float GetMeteorCooldownMultiplier(int level) {
    return Step(level, MeteorCooldownReductionLv, 1, 1 - MeteorCooldownReductionPercent);
}
float GetMeteorBossDamageMultiplier(int level) { return Step(level, MeteorBossDamageLv, 1, 1 + MeteorBossDamageAdd); }
float GetBlackHolePullSpeedMultiplier(int level) {
    return Step(level, BlackHolePullSpeedLv, 1, 1 + BlackHolePullSpeedAdd);
}
float GetBlackHoleDurationBonus(int level) { return Step(level, BlackHoleDurationLv, 0, BlackHoleDurationAdd); }
float GetBlackHoleCooldownMultiplier(int level) {
    return Step(level, BlackHoleCooldownReductionLv, 1, 1 - BlackHoleCooldownReductionPercent);
}
float GetSirenSlowDuration(int level) { return Step(level, sirenSlowLv, 0, sirenSlowDuration); }
float GetSirenSlowPercent(int level) {
    // The higher threshold is tested first, and its value replaces the earlier slow instead of
    // adding to it.
    if (level >= sirenSlowUpgradeLv) return sirenSlowPercentUpgrade;
    return level >= sirenSlowLv ? sirenSlowPercent : 0;
}

int GetTotalBounces(const Spell& spell, int level, int legendaryBonus) {
    return legendaryBonus + spell.baseBounces + GetBounceBonus(level);
}
int GetTotalCards(const Spell& spell, int level) { return spell.baseCardCount + GetCardBonus(level); }
float GetAtkSpeedEternalBonusPercent() {
    // Read from the game's stat ledger at each call, so the total percent below depends on that
    // shared state as well as on the level.
    return StatLedger::Game().Sum(Stat::AttackSpeedBuffBonus, SourceKind::EternalStats);
}
float GetAtkSpeedTotalPercent(int level) {
    return GetAtkSpeedBonusPercent(level) + AtkSpeedBasePercent + GetAtkSpeedEternalBonusPercent();
}
float GetAtkSpeedTotalDuration(int level) { return GetAtkSpeedDurationBonus(level) + AtkSpeedBaseDuration; }
float GetInvulnerabilityTotalDuration(int level) {
    return GetInvulnerabilityDurationBonus(level) + InvulnerabilityBaseDuration;
}
float ApplyPiercingArrowEternalArmorPenBonus(float baseArmorPen, float eternalBonus) {
    // No penetration stays none, whatever the eternal bonus. Otherwise the bonus scales the base
    // and is not added to it: a bonus of 0.5 after the clamp would turn 0.10 into 0.15.
    if (baseArmorPen <= 0) return 0;
    return baseArmorPen * (1 + std::clamp(eternalBonus, 0.0f, MaxPiercingArrowEternalArmorPenBonus));
}
// Chosen by the exact spell name, so renaming a spell silently drops it to the neutral factor 1.
float GetOwnCooldownMultiplier(const Spell& spell, int level) {
    const std::string& n = spell.spellName;
    if (n == "Attack Speed Buff") return GetAtkSpeedCooldownMultiplier(level);
    if (n == "Freezing Arrow Buff") return GetFreezingArrowCooldownMultiplier(level);
    if (n == "Invulnerability") return GetInvulnerabilityCooldownMultiplier(level);
    if (n == "Meteor") return GetMeteorCooldownMultiplier(level);
    if (n == "Black Hole") return GetBlackHoleCooldownMultiplier(level);
    return 1;
}

const std::string& GetBoomerangUpgradeInfo() { return TextOf("Boomerang"); }
const std::string& GetPotionUpgradeInfo() { return TextOf("Potion"); }
const std::string& GetTornadoUpgradeInfo() { return TextOf("Tornado"); }
const std::string& GetFroststrikeUpgradeInfo() { return TextOf("Froststrike"); }
const std::string& GetFireTrapUpgradeInfo() { return TextOf("Fire Trap"); }
const std::string& GetAtkSpeedUpgradeInfo() { return TextOf("Attack Speed Buff"); }
const std::string& GetFreezingArrowUpgradeInfo() { return TextOf("Freezing Arrow Buff"); }
const std::string& GetInvulnerabilityUpgradeInfo() { return TextOf("Invulnerability"); }
const std::string& GetMeteorUpgradeInfo() { return TextOf("Meteor"); }
const std::string& GetBlackHoleUpgradeInfo() { return TextOf("Black Hole"); }
const std::string& GetLightningUpgradeInfo() { return TextOf("Lightning"); }
const std::string& GetCardUpgradeInfo() { return TextOf("Card Barrage"); }
const std::string& GetBolaShotUpgradeInfo() { return TextOf("Bola Shot"); }
const std::string& GetPiercingArrowUpgradeInfo() { return TextOf("Piercing Arrow"); }
const std::string& GetGrenadeUpgradeInfo() { return TextOf("Grenade"); }
const std::string& GetThornUpgradeInfo() { return TextOf("Thorns"); }
const std::string& GetSirenUpgradeInfo() { return TextOf("Song of Sirens"); }

// Finds the first "@", "Lvl" in any case, then a number, with any white space or none between
// them: "+4 bounces @ Lvl 6" gives 6. Without a match the level is left untouched, and a null
// pointer just asks whether a tag is there.
bool MatchLevelTag(std::string_view s, int* level) {
    bool found = false;
    for (size_t at = s.find('@'); at != std::string_view::npos && !found; at = s.find('@', at + 1)) {
        size_t i = SkipSpaces(s, at + 1);
        // An "@" that starts no tag is skipped and the search goes on from the next one, so the
        // sign may also appear in ordinary text.
        if (!MyGame::text::StartsWithIgnoringCase(s.substr(i), "lvl")) continue;
        i = SkipSpaces(s, i + 3);
        if (i >= s.size() || s[i] < '0' || s[i] > '9') continue;
        found = true;
        long long value = 0;
        bool fits = true;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            value = value * 10 + (s[i] - '0');
            // Holding the value at the int limit keeps the next multiplication by ten well inside
            // long long, however many digits follow.
            if (value > std::numeric_limits<int>::max()) fits = false, value = std::numeric_limits<int>::max();
        }
        // A number too big for int still counts as a tag but is reported as -1, which callers have
        // to reject.
        if (level) *level = fits ? static_cast<int>(value) : -1;
    }
    return found;
}

std::string GetUpgradeInfoForSpell(const Spell* spell) {
    if (!spell) return {};
    // The spell's own text wins. A text of nothing but white space, no-break spaces included,
    // counts as missing.
    if (!IsBlank(spell->upgradeInfo)) return spell->upgradeInfo;
    return TextOf(spell->spellName);
}

// Collects lines until one completes a level tag, then closes the entry. "+5% Damage Reduction"
// with "@ Lvl 5" on the next line thus becomes a single entry, and lines after the last tag are
// dropped.
std::vector<std::string> GetUpgradeInfoEntries(std::string_view info) {
    std::vector<std::string> entries;
    if (IsBlank(info)) return entries;
    std::string pending;
    size_t start = 0;
    while (start <= info.size()) {
        size_t end = info.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = info.size();
        const std::string_view piece = Trim(info.substr(start, end - start));
        if (!piece.empty()) {
            if (pending.empty() || IsBlank(pending)) pending.assign(piece);
            else pending.append(" ").append(piece);
            if (MatchLevelTag(pending, nullptr)) {
                entries.push_back(NormalizeUpgradeInfoLine(pending));
                pending.clear();
            }
        }
        if (end >= info.size()) break;
        // A carriage return followed by a line feed is one break and is stepped over as two bytes.
        start = end + ((info[end] == '\r' && end + 1 < info.size() && info[end + 1] == '\n') ? 2 : 1);
    }
    return entries;
}

std::string NormalizeUpgradeInfoLine(std::string_view line) {
    const std::string_view t = Trim(line);
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
        // A run of white space becomes one plain space, so "freeze \t@ Lvl 3" reads "freeze @ Lvl
        // 3". Trimming beforehand means none is left at either end.
        if (const size_t n = SpaceAt(t, i)) {
            out.push_back(' ');
            i = SkipSpaces(t, i + n);
        } else {
            out.push_back(t[i++]);
        }
    }
    return out;
}

// Gives at most one decimal and no trailing zero: 5 becomes "5", 2.5 stays "2.5" and 5.02 becomes
// "5".
std::string FormatPercent(float value) {
    char buf[48];
    if (std::fabs(std::fmod(value, 1.0f)) < 0.001f) std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(value));
    else {
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
        // "0.#": a trailing zero goes with its point.
        std::string s(buf);
        if (s.size() > 2 && s.back() == '0' && s[s.size() - 2] == '.') s.resize(s.size() - 2);
        // A small negative such as -0.04 rounds to "-0.0" and loses its decimal above, which would
        // leave a minus sign on zero.
        if (s == "-0") s = "0";
        return s;
    }
    std::string s(buf);
    if (s == "-0") s = "0";
    return s;
}

// Picks the lowest breakpoint strictly above the current level, in whatever order the entries are
// written. With the built-in boomerang text, level 3 finds 6 and level 10 finds nothing. The
// preview is emptied first, so a false result leaves no old data in it.
bool TryGetNextBreakpointUpgrade(const Spell* spell, int currentLevel, SpellUpgradePreview* preview) {
    if (preview) *preview = {};
    if (!spell) return false;
    int best = std::numeric_limits<int>::max();
    std::string text;
    bool found = false;
    // The entries own their text, so the temporary string they were cut from may be gone while the
    // loop runs.
    for (const std::string& entry : GetUpgradeInfoEntries(GetUpgradeInfoForSpell(spell))) {
        int b = -1;
        if (!MatchLevelTag(entry, &b) || b < 0) continue;
        if (currentLevel < b && b < best) {
            best = b;
            text = NormalizeUpgradeInfoLine(entry);
            found = true;
        }
    }
    if (!found) return false;
    if (preview) *preview = {std::max(0, currentLevel), best, std::move(text), true};
    return true;
}

// A breakpoint further ahead wins over the plain damage bonus of the very next level. The damage
// line appears only once no breakpoint is left: at level 10 with a 5 percent bonus it reads "+5%
// DMG @ Lvl 11".
bool TryGetNextUpgradePreview(const Spell* spell, int currentLevel, SpellUpgradePreview* preview) {
    // A negative level is previewed as level 0.
    const int c = std::max(0, currentLevel);
    SpellUpgradePreview p{c, c + 1, {}, false};
    if (preview) *preview = p;
    if (!spell) return false;
    if (TryGetNextBreakpointUpgrade(spell, c, preview)) return true;
    if (spell->isDamageSpell && spell->levelDamageBonusPercent > 0) {
        if (preview) {
            std::string text(1, '+');
            text += FormatPercent(spell->levelDamageBonusPercent);
            text += "% DMG @ Lvl ";
            text += std::to_string(c + 1);
            *preview = {c, c + 1, std::move(text), false};
        }
        return true;
    }
    if (preview) *preview = {};
    return false;
}

// Gives the level of the next preview, or simply the next level when there is none. With the
// built-in thorns text, level 5 leads to 10. The result is above the level passed in, so a caller
// stepping by it moves forward.
int GetNextUpgradeTargetLevel(const Spell* spell, int level) {
    SpellUpgradePreview p;
    if (TryGetNextUpgradePreview(spell, level, &p)) return std::max(level + 1, p.TargetLevel);
    return level + 1;
}

}  // namespace SpellExtensions
