#pragma once
// One eternal-wave milestone that opens a pet equipment slot: the eternal wave names the
// world, the pets open the slot.
#include <string>

struct UnlockablePetSlot {
    std::string description;
    int slotIndex = 0;
    int requiredMaxWorld = 0;
    std::string milestoneIcon;
};
