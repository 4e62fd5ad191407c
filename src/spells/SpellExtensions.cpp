#include "spells/SpellExtensions.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "spells/Spell.h"

namespace {

template <size_t N>
struct Table {
    std::array<int, N> levels;
    std::array<int, N> adds;
    int Sum(int level) const {
        int total = 0;
        for (size_t i = 0; i < N; ++i)
            if (levels[i] <= level) total += adds[i];
        return total;
    }
};

constexpr Table<1> kFroststrikeCharges{{6}, {1}};
constexpr Table<4> kFireTrapCharges{{3, 6, 10, 15}, {0, 1, 0, 0}};
constexpr Table<1> kBolaCharges{{9}, {1}};
constexpr Table<3> kBounces{{3, 6, 10}, {2, 4, 7}};

struct Breakpoints {
    std::string_view name;
    std::array<int, 5> levels;  // ascending, 0 = unused
};
// Every level at which a spell's upgrade text names a gain.
constexpr Breakpoints kBreakpoints[] = {
    {"Boomerang", {3, 6, 10}},          {"Potion", {5, 10, 15, 20, 30}},
    {"Tornado", {3, 6, 10, 15}},        {"Froststrike", {3, 6, 9}},
    {"Fire Trap", {3, 6, 10, 15}},      {"Attack Speed Buff", {3, 6, 10, 15}},
    {"Freezing Arrow Buff", {3, 6, 10, 15}}, {"Invulnerability", {3, 6, 15}},
    {"Meteor", {3, 6, 15}},             {"Black Hole", {3, 6, 10}},
    {"Lightning", {3, 6, 9}},           {"Card Barrage", {3, 6, 10}},
    {"Bola Shot", {3, 6, 9}},           {"Piercing Arrow", {5, 8, 15, 25}},
    {"Grenade", {5, 10, 20}},           {"Thorns", {5, 10, 15, 30}},
    {"Song of Sirens", {5, 8, 15, 20}},
};

}  // namespace

namespace SpellExtensions {

int GetFireTrapExtraCharges(int level) { return kFireTrapCharges.Sum(level); }
int GetFroststrikeExtraCharges(int level) { return kFroststrikeCharges.Sum(level); }
int GetBolaShotExtraCharges(int level) { return kBolaCharges.Sum(level); }
int GetBounceBonus(int level) { return kBounces.Sum(level); }

int GetNextUpgradeTargetLevel(const Spell* spell, int level) {
    const int next = level + 1;
    if (!spell) return next;
    for (const Breakpoints& b : kBreakpoints) {
        if (b.name != spell->spellName) continue;
        for (int l : b.levels)
            if (l > level) return std::max(next, l);
    }
    return next;
}

}  // namespace SpellExtensions
