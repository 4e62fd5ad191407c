#pragma once
// The spell screen's two ways of equipping, and the armory slot it shows as focused:
// a spell chosen first waits for a slot, or a slot chosen first waits for a spell; starting
// one ends the other. Owned by the spell manager, which tells the screens of each change on
// the part's event; included only by the spells' own sources (and their tests).
//
//   if (selection.EndSpellChoice()) notify();   // true: a choice was running
//   selection.BeginSlotChoice(spell);
#include "engine/core/Event.h"
#include "spells/Spell.h"

class SpellEquipSelection {
public:
    // A spell waits for the slot the player taps.
    bool ChoosingSlot() const { return choosingSlot_; }
    const SpellRef& SpellToPlace() const { return spellToPlace_; }
    void BeginSlotChoice(SpellRef spell);
    // True when a slot choice was running (or a spell was still waiting).
    bool EndSlotChoice();

    // A slot waits for the spell the player taps.
    bool ChoosingSpell() const { return choosingSpell_; }
    int SlotToFill() const { return slotToFill_; }
    void BeginSpellChoice(int slot);
    // True when a spell choice was running (or a slot was still waiting).
    bool EndSpellChoice();

    // -1: none. True when it changed; a slot outside 0..slotCount-1 counts as none.
    int Focused() const { return focused_; }
    bool SetFocused(int slot, int slotCount);

    // Either choice or the focus changed (the manager raises it).
    engine::Event<>& Changed() { return changed_; }

private:
    SpellRef spellToPlace_;
    bool choosingSlot_ = false;
    bool choosingSpell_ = false;
    int slotToFill_ = -1;
    int focused_ = -1;
    engine::Event<> changed_;
};
