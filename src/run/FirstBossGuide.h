#pragma once
// The guide before the first boss: in the first ten worlds of a normal run the flow holds
// at wave 4 until the player taps the boss button once ("FirstBossTutorialDone" saved),
// with the legacy hand pointing at the button while it is held. The spawner shows and hides
// the hand; this part keeps whether the hold is on, whether it was ever finished, and the
// hand. Included only by the run's own sources (and their tests).
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class FirstBossGuide {
public:
    bool Active() const { return active_; }
    bool Done() const { return done_; }
    void SetActive(bool active) { active_ = active; }
    void SetDone(bool done) { done_ = done; }

    static bool InFirstWorlds(int worldNumber) { return std::max(1, worldNumber) <= 10; }
    // A run waking at farming wave 4 before the first boss was ever fought is held again.
    bool HoldsOnWake(int waveInWorld, bool battleBoss, bool prestigeBoost, int worldNumber) const {
        return !done_ && waveInWorld == 4 && !battleBoss && !prestigeBoost && InFirstWorlds(worldNumber);
    }
    // The flow may hold at wave 4 for the first boss now.
    bool CanHold(bool prestigeBoost, int worldNumber) const {
        return !active_ && !done_ && !prestigeBoost && InFirstWorlds(worldNumber);
    }
    bool ShouldRun(bool prestigeBoost, int worldNumber) const { return !done_ && !prestigeBoost && worldNumber < 11; }
    // The hold is on and the hand may point.
    bool Pointing(bool prestigeBoost, int worldNumber) const {
        return active_ && !done_ && !prestigeBoost && InFirstWorlds(worldNumber);
    }
    // The tap that starts the first boss: the hold is over for good.
    void Finish() {
        active_ = false;
        done_ = true;
    }

    engine::GameObject* Pointer() const { return pointer_.get(); }
    void SetPointer(engine::GameObject* pointer) { pointer_ = pointer; }
    // The hand as it was, forgotten here (the caller destroys it).
    engine::GameObject* TakePointer() {
        engine::GameObject* pointer = pointer_.get();
        pointer_ = nullptr;
        return pointer;
    }

private:
    bool active_ = false;
    bool done_ = false;
    engine::Ref<engine::GameObject> pointer_;
};
