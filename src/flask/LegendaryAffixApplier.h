#pragma once
// Switches one legendary prefix's effect on or off with a value, on whatever archer,
// spell manager and spawner are alive. Wearers (cards, orbs) call it in pairs with the
// same value; nothing is remembered for a target that is not there.
#include "cards/LegendaryPrefix.h"

class LegendaryAffixApplier {
public:
    enum class Target { None, Archer, SpellManager, Spawner };

    static void ApplyAffix(LegendaryPrefix prefix, float value);
    static void RemoveAffix(LegendaryPrefix prefix, float value);

    // Where a prefix's effect lives. The archer and the spawner are rebuilt with every
    // game scene; the spell manager outlives them.
    static Target TargetOf(LegendaryPrefix prefix);
    // Only the part of ApplyAffix that lands on the archer or the spawner: a new field
    // gets a long-lived wearer's share without the spell manager's share doubling.
    static void ApplyFieldShare(LegendaryPrefix prefix, float value);

private:
    static void Push(LegendaryPrefix prefix, float value, bool apply, bool fieldOnly);
};
