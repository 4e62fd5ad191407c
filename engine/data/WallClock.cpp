/*
 * Supplies the current UTC time from a replaceable source, which a mutex guards in one
 * function-local static.
 */
#include "engine/data/WallClock.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct ClockState {
    std::mutex mutex;
    WallClock::Source source;
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

DateTime WallClock::UtcNow() {
    // The copy is called after the lock is released, so a source may itself call SetSource without
    // deadlocking.
    Source source;
    {
        std::lock_guard lock(State().mutex);
        source = State().source;
    }
    if (!source) return DateTime::FromSystemClock(std::chrono::system_clock::now());
    return source().SpecifyKind(DateTimeKind::Utc);
}

void WallClock::SetSource(Source source) {
    std::lock_guard lock(State().mutex);
    State().source = std::move(source);
}

}  // namespace engine
