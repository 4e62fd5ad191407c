#pragma once
// The boss timer fill's own colour, taken the first time the spawner starts (before an
// enrage tints it), so every fight and reset gives it back. Included only by the run's own
// sources (and their tests).
#include <optional>

#include "engine/math/Color.h"

class BossTimerFillColour {
public:
    // Kept from the first call only.
    void Remember(engine::Color colour) {
        if (!colour_) colour_ = colour;
    }
    const std::optional<engine::Color>& Colour() const { return colour_; }

private:
    std::optional<engine::Color> colour_;
};
