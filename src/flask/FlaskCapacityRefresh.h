#pragma once
// When the flask works its souls per charge out again: every tuned interval (at least a
// tenth of a second) of game time, and then only when the pacing world, the flask level
// or the level's minutes per charge changed since the last time. Owned by the flask;
// included only by the flask's own sources (and their tests).
//
//   if (refresh.TickDue(dt, interval)) ...;
//   if (force || refresh.Changed(world, level, minutes)) { ...; refresh.Remember(world, level, minutes); }
class FlaskCapacityRefresh {
public:
    // True when the interval ran out this frame (the next one starts at once).
    bool TickDue(float deltaTime, float interval);
    bool Changed(int world, int level, float minutesPerCharge) const;
    void Remember(int world, int level, float minutesPerCharge);

private:
    int world_ = -1;
    int level_ = -1;
    float minutes_ = -1;
    float timer_ = 0;
};
