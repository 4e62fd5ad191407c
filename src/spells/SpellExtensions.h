#pragma once
// What a spell gains with its level: breakpoint tables (each getter sums the
// additions of every breakpoint at or below the level).
#include <string_view>

struct Spell;

namespace SpellExtensions {

int GetFireTrapExtraCharges(int level);
int GetFroststrikeExtraCharges(int level);
int GetBolaShotExtraCharges(int level);
int GetBounceBonus(int level);
// The level the next upgrade of the spell aims at: its next breakpoint, at least level + 1.
int GetNextUpgradeTargetLevel(const Spell* spell, int level);

}  // namespace SpellExtensions
