#pragma once
// Where the run stands: the linear world number ("WorldNumber", 1 and up) and the wave in
// it ("WaveInWorld": 1-3 growing, 4 farming, 5 the boss). The spawner's save table reads
// and writes both through these calls; the boss wave and the eternal flow move them.
// Included only by the run's own sources (and their tests).
#include "state/RunSaves.h"

class RunPosition {
public:
    int World() const { return world_; }
    int Wave() const { return wave_; }
    void SetWorld(int world) { world_ = world; }
    void SetWave(int wave) { wave_ = wave; }

    // Saved numbers come from outside the run: the wave maths holds only for worlds and
    // waves in range.
    void KeepInRange() {
        world_ = RunSaves::ValidWorldNumber(world_);
        wave_ = RunSaves::ValidWaveInWorld(wave_);
    }
    // A boss fight cut off by leaving the game comes back as farming wave 4: true when it did.
    bool FallBackToFarming() {
        if (wave_ <= 4) return false;
        wave_ = 4;
        return true;
    }

private:
    int world_ = 1;
    int wave_ = 1;
};
