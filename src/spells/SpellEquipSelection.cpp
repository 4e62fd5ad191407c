// The equip choices' state.
#include "spells/SpellEquipSelection.h"

#include <utility>

void SpellEquipSelection::BeginSlotChoice(SpellRef spell) {
    spellToPlace_ = std::move(spell);
    choosingSlot_ = true;
}

bool SpellEquipSelection::EndSlotChoice() {
    // A spell still held counts even with the flag down, so the caller is told whenever something
    // was really cleared.
    const bool wasOn = choosingSlot_ || spellToPlace_;
    spellToPlace_.reset();
    choosingSlot_ = false;
    return wasOn;
}

void SpellEquipSelection::BeginSpellChoice(int slot) {
    choosingSpell_ = true;
    slotToFill_ = slot;
}

bool SpellEquipSelection::EndSpellChoice() {
    const bool wasOn = choosingSpell_ || slotToFill_ >= 0;
    choosingSpell_ = false;
    slotToFill_ = -1;
    return wasOn;
}

bool SpellEquipSelection::SetFocused(int slot, int slotCount) {
    // Folding a bad slot to -1 before the comparison means that slot 6 of 6 clears a focus, yet
    // reports no change when none was set.
    if (slot < 0 || slot >= slotCount) slot = -1;
    if (slot == focused_) return false;
    focused_ = slot;
    return true;
}
