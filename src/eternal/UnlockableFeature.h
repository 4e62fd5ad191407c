#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class Button;
}  // namespace engine

// A screen feature behind an eternal-wave world: its buttons open once the best world
// reached is at least requiredMaxWorld.
struct UnlockableFeature {
    std::string description;
    engine::Ref<engine::Button> featureButton;
    std::vector<engine::Ref<engine::Button>> additionalButtons;
    int requiredMaxWorld = 0;
    std::string milestoneIcon;
    // The orb slot this feature locks, -1 for any other feature: only locked slots get
    // one, so the list's position says nothing about the slot.
    int orbSlotIndex = -1;
};
