#pragma once
// An eternal boss wave's last boss down: the wave's adds are killed on the next frame (the
// rush), and the wave waits a short visual delay before the next world. Once an eternal
// boss falls in the normal slot its leftover adds go the same way. Keeps whether the boss
// fell this wave, whether the rush came, the routine and its buffer; the spawner is its
// Host, handed on each call, and runs the routine. Included only by the run's own sources
// (and their tests).
//
//   cleanup.BeginWave(host);                 // a boss wave starts: nothing fell yet
//   cleanup.ConsiderBossDeath(host, wasEternalBoss);
//   if (cleanup.BossDefeatedThisWave()) ...  // no more adds join the wave
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class EnemyMovement;

class EternalBossCleanup {
public:
    class Host {
    public:
        // Whether the eternal save slot is in use.
        virtual bool EternalSlotActive() const = 0;
        virtual bool BossWaveRunning() const = 0;
        virtual bool HasRemainingAliveBosses() const = 0;
        // The tracked enemies on the field, active, enabled and no boss, in the register's order.
        virtual int CountTrackedNonBossEnemies() const = 0;
        virtual void CollectTrackedNonBossEnemies(std::vector<engine::Ref<EnemyMovement>>& out) const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& handle) = 0;

    protected:
        ~Host() = default;
    };

    bool BossDefeatedThisWave() const { return bossDefeatedThisWave_; }
    bool RushedThisWave() const { return rushedThisWave_; }
    // The pause after a rushed wave before the next world (designer number).
    float VisualDelay() const { return visualDelay_; }
    void SetVisualDelay(float seconds) { visualDelay_ = seconds; }

    // A boss wave starts (or is reset for a retry): nothing fell, nothing is queued.
    void BeginWave(Host& host);
    // The field is cleared or the boss wave ends: a queued rush is dropped.
    void Clear(Host& host);
    // A boss died: in an eternal boss wave the last one marks the wave and queues the rush
    // when adds stand; outside it an eternal boss's leftover adds are queued.
    void ConsiderBossDeath(Host& host, bool wasEternalBoss);
    // A queued kill is dropped; the next one requires the eternal slot again.
    void Stop(Host& host);

private:
    void QueueNextFrame(Host& host, bool requireEternalWave);
    engine::Routine NextFrameRoutine(Host& host);

    bool bossDefeatedThisWave_ = false;
    bool rushedThisWave_ = false;
    float visualDelay_ = 0.3f;
    engine::RoutineHandle routine_;
    bool requiresEternalWave_ = true;
    std::vector<engine::Ref<EnemyMovement>> buffer_;
};
