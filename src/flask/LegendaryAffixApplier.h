#pragma once
// Switches one legendary prefix's effect on or off with a value: the archer's and the
// spells' shares are the wearer's rows in the stat ledger (state/ArcherStats.h,
// state/SpellStats.h), which a later archer or spell manager reads as they are; the
// spawner, where alive, takes its own. A removal clears the wearer's row, whatever value
// it names; nothing is remembered for a spawner that is not there.
#include <cstdint>

#include "cards/LegendaryPrefix.h"

class LegendaryAffixApplier {
public:
    enum class Target { None, Archer, SpellManager, Spawner };

    // `wearer` tells one wearer's rows from another's (a card, an orb loadout).
    static void ApplyAffix(uint64_t wearer, LegendaryPrefix prefix, float value);
    static void RemoveAffix(uint64_t wearer, LegendaryPrefix prefix, float value);

    // Where a prefix's effect lives. The archer and the spawner are rebuilt with every
    // game scene; the spell manager outlives them.
    static Target TargetOf(LegendaryPrefix prefix);

private:
    static void Push(uint64_t wearer, LegendaryPrefix prefix, float value, bool apply);
};
