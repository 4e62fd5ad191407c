/*
 * Reads the boot clock from a replaceable source and returns the frame clocks to their starting
 * values.
 */
#include "engine/core/Time.h"

#include <ctime>

namespace engine {
namespace {

std::function<double()>& BootSource() {
    static std::function<double()> source;
    return source;
}

}  // namespace

double Time::BootClockSeconds() {
    if (BootSource()) return BootSource()();
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// An empty function brings back the system clock.
void Time::SetBootClock(std::function<double()> source) { BootSource() = std::move(source); }

// Leaves the boot clock source in place; the defaults repeat the header's initializers.
void Time::Reset() {
    time_ = unscaledTime_ = realtime_ = fixedTime_ = 0;
    deltaTime_ = unscaledDeltaTime_ = 0;
    fixedDeltaTime_ = 0.02f;
    timeScale_ = 1.0f;
    maximumDeltaTime_ = 1.0f / 3.0f;
    frameCount_ = 0;
    inFixedStep_ = false;
}

}  // namespace engine
