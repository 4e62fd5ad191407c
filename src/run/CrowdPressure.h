#pragma once
// The pressure a full field builds: stacks added while spawns wait for a place under the
// non-boss cap, decaying while there is room, and the speed factors they and the crowd's
// size give (the crowd's move and animation speed, the gaps between spawns). The spawner
// counts the crowd and hands each call its designer numbers; when a call answers true
// the live enemies take the new factors. Included only by the run's own sources (and
// their tests).
//
//   if (pressure.Add(tuning, 1)) ...refresh...;
//   if (pressure.Refresh(tuning, false, crowdStage)) ...give every non-boss the factors...;
#include "run/SpawnerTuning.h"

class CrowdPressure {
public:
    // A cap below 1 is no cap.
    static bool CapFull(const SpawnerTuning& tuning, int aliveNonBoss);
    static int StackCap(const SpawnerTuning& tuning);
    // The crowd's own stage for `aliveNonBoss` live non-boss enemies (the switch aside).
    static int CrowdStage(const SpawnerTuning& tuning, int aliveNonBoss);
    static int CrowdStartCount(const SpawnerTuning& tuning);

    int Stacks() const { return stacks_; }
    int StageFromStacks(const SpawnerTuning& tuning) const;
    // True when the stacks changed and the factors want refreshing.
    bool Add(const SpawnerTuning& tuning, int amount);
    bool RecoverOnSpawn(const SpawnerTuning& tuning);
    bool Decay(const SpawnerTuning& tuning, float deltaTime, int aliveNonBoss);
    // The factors for the stacks' stage and `crowdStage`; true when the live enemies must
    // take them (the crowd's stage changed, or `force`).
    bool Refresh(const SpawnerTuning& tuning, bool force, int crowdStage);
    // Factors back to 1 and no stacks; the next Refresh applies whatever it finds.
    void Reset();

    float MoveSpeedMultiplier() const { return moveSpeed_; }
    float AnimationSpeedMultiplier() const { return animationSpeed_; }
    float SpawnDelayMultiplier() const { return spawnDelay_; }

private:
    int stacks_ = 0;
    float decayAccumulator_ = 0;
    int appliedStage_ = -1;
    int appliedSpawnDelayStage_ = -1;
    float moveSpeed_ = 1;
    float animationSpeed_ = 1;
    float spawnDelay_ = 1;
};
