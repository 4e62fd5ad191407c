#pragma once
// The spawner's start-up: the warm-up (cloud snapshot, saved state, enemy pools) and
// whether it is done, a start asked for before then, the scene's one automatic start, and
// the pool warm-up for a new world. The part owns the routines' handles and the flags and
// runs the warm-up; the saved run, the boss button and the start are the spawner's, its
// Host, handed on each call. Included only by the run's own sources (and their tests).
//
//   warmup.Begin(host);                               // the scene's start
//   if (warmup.QueueStartUntilComplete(host)) return; // a start during the warm-up
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "run/FieldSpawns.h"

struct SpawnerTuning;

class StartupWarmup {
public:
    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        virtual bool IsRunOver() const = 0;
        // The saved run read again (the cloud snapshot may have replaced it), with a boss
        // fight cut off by leaving brought back as farming with the button.
        virtual void ReloadSavedRun() = 0;
        virtual void RestoreBossButtonState() = 0;
        virtual void TrackBossButtonVisibility(bool force) = 0;
        virtual bool IsEnemyPrefabUnlockedForPrewarm(FieldSpawns::Group group, int prefabIndex) const = 0;
        virtual void StartGame() = 0;
        // --- its routines ---
        virtual bool CanRunHostRoutines() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;

    protected:
        ~Host() = default;
    };

    // --- the warm-up ---
    bool Complete() const { return complete_; }
    bool Running() const { return routine_.Running(); }
    // Begins the warm-up again (not yet done) unless it runs.
    void Begin(Host& host);
    // A start asked for during the warm-up is carried out at its end: true when queued.
    bool QueueStartUntilComplete(Host& host);
    // Waits a frame, then for the warm-up, then starts the game.
    engine::Routine AutoStart(Host& host);
    // True the first time only: the scene starts the game by itself once.
    bool TakeAutoStart() {
        if (autoStartQueued_) return false;
        autoStartQueued_ = true;
        return true;
    }
    bool StartQueued() const { return startQueued_; }

    // --- the pool warm-up for the world the run moved to ---
    bool PoolsWarming() const { return poolRoutine_.Running(); }
    void BeginPoolsForCurrentWorld(Host& host);

    // Fills every template's pool that has none, a few copies a frame, in the prewarm order.
    static engine::Routine PrewarmEnemyPools(Host& host);

private:
    engine::Routine Run(Host& host);
    engine::Routine WarmPoolsForCurrentWorld(Host& host);
    static engine::Routine WaitForCloudPrefsSnapshotOrTimeout(Host& host);

    engine::RoutineHandle routine_;
    engine::RoutineHandle poolRoutine_;
    bool complete_ = false;
    bool startQueued_ = false;
    bool autoStartQueued_ = false;
};
