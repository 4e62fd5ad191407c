#pragma once
// The equipment slots' states as each save slot keeps them ("petSlotStates_v2_normal" /
// "…_eternal"): read for the slot in use (its own states, else the eternal slot starts from
// the normal slot's, else the old inventory's list while neither slot has its own), written
// for the slot in use, and read for either slot by the eternal wave's start. No state of
// its own: the store holds it. Included only by the pets' own sources (and their tests).
//
//   auto states = PetSlotStateStore::LoadForActiveSlot(legacyStates);
//   PetSlotStateStore::SaveForActiveSlot(states);    // written, not yet committed
#include <string>
#include <string_view>
#include <vector>

#include "app/save/SaveSlot.h"
#include "pets/PetSaveRecords.h"

class PetSlotStateStore {
public:
    static std::string Key(SaveSlot slot);
    static SaveSlot OtherSlot(SaveSlot slot);
    static std::vector<PetSlotStateData> LoadForActiveSlot(const std::vector<PetSlotStateData>& legacySlotStates);
    static void SaveForActiveSlot(const std::vector<PetSlotStateData>& states);
    // The slot's stored states; false when it has none that read.
    static bool TryLoad(SaveSlot slot, std::vector<PetSlotStateData>& states);
    // A stored wrapper ({"slotStates": [...]}); false for a blank, malformed or other text.
    static bool TryParse(std::string_view text, std::vector<PetSlotStateData>& states);
    // The slot objects of a parsed list; entries that are no slot object are skipped.
    static std::vector<PetSlotStateData> ReadList(const engine::json::Json& list);
};
