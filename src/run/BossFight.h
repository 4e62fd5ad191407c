#pragma once
// The boss fight under way: its routine, the boss it placed (the left one of a pair) and
// whether its end was already told. A fight ends once however it stops (won, time up, the
// castle fell, stopped for an event), so the end is told once per begun fight. The spawner
// runs the fight; this part keeps its handle and boss. Included only by the run's own
// sources (and their tests).
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class BossFight {
public:
    engine::RoutineHandle& Routine() { return routine_; }
    bool Running() const { return routine_.Running(); }

    engine::GameObject* Boss() const { return boss_.get(); }
    bool HasBoss() const { return static_cast<bool>(boss_); }
    void SetBoss(engine::GameObject* boss) { boss_ = boss; }
    // The boss went back to its pool with the field: a stale one would keep the fight active.
    void ForgetBoss() { boss_ = nullptr; }

    // A fight begins: its end is still to be told.
    void Begin() { endNotified_ = false; }
    // True once per begun fight, the first time its end comes.
    bool TakeEndNotice() {
        if (endNotified_) return false;
        endNotified_ = true;
        return true;
    }

private:
    engine::RoutineHandle routine_;
    engine::Ref<engine::GameObject> boss_;
    bool endNotified_ = true;
};
