#pragma once
// Where the spawner's start-up stands: the warm-up (cloud snapshot, saved state, enemy
// pools) and whether it is done, a start asked for before then, the scene's one automatic
// start, and the pool warm-up for a new world. The spawner runs the routines; this part
// keeps their handles and flags. Included only by the run's own sources (and their tests).
#include <utility>

#include "engine/core/Routine.h"

class StartupWarmup {
public:
    bool Complete() const { return complete_; }
    bool Running() const { return routine_.Running(); }
    // The warm-up begins again (not yet done).
    void Restart() { complete_ = false; }
    void SetRoutine(engine::RoutineHandle routine) { routine_ = std::move(routine); }
    void Finish() {
        complete_ = true;
        routine_ = {};
    }

    // A start asked for during the warm-up, carried out at its end.
    void QueueStart() { startQueued_ = true; }
    // True once for a queued start.
    bool TakeQueuedStart() {
        if (!startQueued_) return false;
        startQueued_ = false;
        return true;
    }
    bool StartQueued() const { return startQueued_; }
    // True the first time only: the scene starts the game by itself once.
    bool TakeAutoStart() {
        if (autoStartQueued_) return false;
        autoStartQueued_ = true;
        return true;
    }

    // The pool warm-up for the world the run moved to.
    bool PoolsWarming() const { return poolRoutine_.Running(); }
    void SetPoolRoutine(engine::RoutineHandle routine) { poolRoutine_ = std::move(routine); }
    void PoolsDone() { poolRoutine_ = {}; }

private:
    engine::RoutineHandle routine_;
    engine::RoutineHandle poolRoutine_;
    bool complete_ = false;
    bool startQueued_ = false;
    bool autoStartQueued_ = false;
};
