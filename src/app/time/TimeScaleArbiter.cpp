/*
 * Keeps the game speed and a list of named holds apart, and writes the scale that follows from
 * both after each change. With speed 2 and one hold the engine gets 0; setting 3 meanwhile is only
 * stored, and the last release writes 3.
 */
#include "app/time/TimeScaleArbiter.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"

namespace {

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "TimeScaleArbiter.Reset",
                              [] { TimeScaleArbiter::Reset(); });
// A fresh world (tests boot many) starts unheld at normal speed, like the engine's clock.
engine::ResetHook worldResetHook("TimeScaleArbiter.Reset", [] { TimeScaleArbiter::Reset(); });

}  // namespace

void TimeScaleArbiter::SetGameSpeed(float factor) {
    // Negative values and NaN fail the comparison and become 0.
    gameSpeed_ = factor > 0 ? factor : 0.0f;
    Apply();
}

void TimeScaleArbiter::Hold(std::string_view holder) {
    if (!IsHeldBy(holder)) holders_.emplace_back(holder);
    Apply();
}

void TimeScaleArbiter::Release(std::string_view holder) {
    auto at = std::find(holders_.begin(), holders_.end(), holder);
    // Releasing a name that holds nothing leaves the engine's scale unwritten.
    if (at == holders_.end()) return;
    holders_.erase(at);
    Apply();
}

bool TimeScaleArbiter::IsHeldBy(std::string_view holder) {
    return std::find(holders_.begin(), holders_.end(), holder) != holders_.end();
}

void TimeScaleArbiter::Apply() { engine::Time::SetTimeScale(Applied()); }

// Changes only the stored state; the engine's scale is not written until the next Apply.
void TimeScaleArbiter::Reset() {
    gameSpeed_ = 1.0f;
    holders_.clear();
}
