#pragma once
// The spawner's designer record (SpawnerTuning): assigned whole by the run's scene parts
// before the run wakes, read whole by the spawner and the modules it hosts, never edited
// piecemeal by the run, so what the run plays is what data/spawn.json gave. Included only by
// the spawner's own sources (and their tests).
#include "run/SpawnerTuning.h"

class SpawnerTuningRecord {
public:
    const SpawnerTuning& Get() const { return record_; }
    void Replace(const SpawnerTuning& record) { record_ = record; }
    // Only tests edit the record in place (a fixture that changes one number).
    SpawnerTuning& EditInPlaceForTests() { return record_; }

private:
    SpawnerTuning record_;
};
