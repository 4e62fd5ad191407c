#pragma once
// The run's saved modifier choice (slot keys; EternalRunModifierService keeps it).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <optional>

#include "eternal/EternalRunModifierId.h"

struct EternalRunModifierState {
    int32_t SchemaVersion = 1;
    EternalRunModifierId SelectedModifier = EternalRunModifierId::None;
    bool SelectionPending = false;
    bool FreeRerollUsed = false;
    // Rerolls made; every reroll seed depends on it.
    int32_t OfferRollIndex = 0;
    std::vector<int32_t> CurrentOfferIds;
    // Per offer slot: its one free reroll was used.
    std::vector<bool> RerolledOfferSlots;

    // The saved text: the seven fields in this order, no white space.
    std::string ToJson() const;
    // None for text that is not a JSON object; missing fields keep their defaults.
    static std::optional<EternalRunModifierState> FromJson(std::string_view text);
};
