#pragma once
// The UTC wall clock, injectable so tests and simulations can fix "now".
#include <functional>

#include "engine/data/DateTime.h"

namespace engine {

class WallClock {
public:
    using Source = std::function<DateTime()>;

    // The current UTC time from the active source (the system clock by default).
    // Always of kind Utc.
    static DateTime UtcNow();
    // Replaces the source; an empty function restores the system clock.
    static void SetSource(Source source);
    static void ResetSource() { SetSource(nullptr); }
};

}  // namespace engine
