#pragma once
// Switches one legendary prefix's effect on or off with a value: the archer's share is
// the wearer's row in the stat ledger (state/ArcherStats.h); the spell manager and the
// spawner, where alive, take theirs. Wearers (cards, orbs) call it in pairs with the
// same value; nothing is remembered for a spell manager or spawner that is not there.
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
    // Only the part of ApplyAffix that lands on the archer or the spawner: a new field
    // gets a long-lived wearer's share without the spell manager's share doubling.
    static void ApplyFieldShare(uint64_t wearer, LegendaryPrefix prefix, float value);

private:
    static void Push(uint64_t wearer, LegendaryPrefix prefix, float value, bool apply, bool fieldOnly);
};
