/*
 * Copies a stat slot field by field to and from its saved record, and tells whether a saved
 * passive is usable. A field added to the slot must be added to both copies.
 */
#include "pets/PetSaveRecords.h"

#include "app/data/TextTrim.h"

PetStatSlotData PetStatSlotData::FromSlot(const PetStatSlot* slot) {
    PetStatSlotData d;
    // No slot gives the record's defaults, with templateIndex -1.
    if (!slot) return d;
    d.isUnlocked = slot->isUnlocked;
    d.isLocked = slot->isLocked;
    d.hasValue = slot->hasValue;
    d.statType = slot->statType;
    d.value = slot->value;
    d.displayValue = slot->displayValue;
    d.rating = slot->rating;
    d.templateIndex = slot->templateIndex;
    return d;
}

void PetStatSlotData::ApplyTo(PetStatSlot* slot) const {
    if (!slot) return;
    slot->isUnlocked = isUnlocked;
    slot->isLocked = isLocked;
    slot->hasValue = hasValue;
    slot->statType = statType;
    slot->value = value;
    slot->displayValue = displayValue;
    slot->rating = rating;
    slot->templateIndex = templateIndex;
}

bool PetPassiveInstanceData::IsValid() const {
    // The tier is not examined here.
    return !MyGame::text::IsBlank(passiveName) && stacks > 0;
}
