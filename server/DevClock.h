#pragma once
// A development build may run the services' clock ("Date", the boards' update times) some
// hours off the system clock, so the eternal wave's weekly windows can be entered on any day
// against a real server. Release builds take no such switch: their services keep real time.
//
//   config.clock = services::ShiftedClock(std::chrono::hours(48));   // Sunday reads as Tuesday
#include <chrono>
#include <functional>

namespace services {

#ifdef NDEBUG
inline constexpr bool kDevClockAllowed = false;
#else
inline constexpr bool kDevClockAllowed = true;
#endif

using ServicesClock = std::function<std::chrono::system_clock::time_point()>;

// `base` (the system clock when empty) moved by `offset`; no offset gives `base` as it is.
inline ServicesClock ShiftedClock(std::chrono::system_clock::duration offset, ServicesClock base = {}) {
    if (offset == std::chrono::system_clock::duration::zero()) return base;
    if (!base) base = [] { return std::chrono::system_clock::now(); };
    return [offset, base = std::move(base)] { return base() + offset; };
}

// Whole hours, as the command lines take them (fractions of an hour allowed).
inline std::chrono::system_clock::duration OffsetHours(double hours) {
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double, std::ratio<3600>>(hours));
}

}  // namespace services
