#pragma once
// The wave-skip celebration waiting for its wave: a won boss fight that starts the next
// world past wave 1 queues it, and the first entry text of exactly that world and wave
// plays it (any other entry text drops it). Normal slot only, and only while the designer
// switch is on. Also keeps the routine that plays it. Included only by the run's own
// sources (and their tests).
#include "engine/core/Routine.h"

class WaveSkipQueue {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Pending() const { return pending_; }

    // `normalSlot`: whether the normal save slot is in use.
    void Queue(bool normalSlot, int world, int targetWave) {
        if (!enabled_ || !normalSlot || targetWave <= 1) return;
        pending_ = true;
        world_ = world;
        targetWave_ = targetWave;
    }
    // Drops what is queued; true (with the wave) when it was for this world and wave (2-4).
    bool TryConsume(bool normalSlot, int world, int currentWave, int& targetWave) {
        targetWave = 1;
        if (!pending_) return false;
        const bool match = enabled_ && normalSlot && world_ == world && currentWave >= 2 && currentWave <= 4 &&
                           currentWave == targetWave_;
        Clear();
        if (match) targetWave = currentWave;
        return match;
    }
    void Clear() {
        pending_ = false;
        world_ = -1;
        targetWave_ = 1;
    }

    // The celebration's routine, run on the spawner.
    engine::RoutineHandle& BannerRoutine() { return bannerRoutine_; }

private:
    bool enabled_ = true;
    bool pending_ = false;
    int world_ = -1;
    int targetWave_ = 1;
    engine::RoutineHandle bannerRoutine_;
};
