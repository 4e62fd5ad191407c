/*
 * Counts an interval down with frame time and compares the flask's current inputs with the
 * remembered ones; Changed stores nothing, so the same change is reported until Remember is
 * called.
 */
#include "flask/FlaskCapacityRefresh.h"

#include <algorithm>
#include <cmath>

namespace {
// The tolerance grows with the larger value: 0.002 at 200, 0.00001 at 1 or below.
bool SameFloat(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)}); }
}  // namespace

bool FlaskCapacityRefresh::TickDue(float deltaTime, float interval) {
    timer_ -= deltaTime;
    if (timer_ > 0) return false;
    timer_ = std::max(0.1f, interval);
    return true;
}

bool FlaskCapacityRefresh::Changed(int world, int level, float minutesPerCharge) const {
    return !(world == world_ && level == level_ && SameFloat(minutesPerCharge, minutes_));
}

void FlaskCapacityRefresh::Remember(int world, int level, float minutesPerCharge) {
    world_ = world;
    level_ = level;
    minutes_ = minutesPerCharge;
}
