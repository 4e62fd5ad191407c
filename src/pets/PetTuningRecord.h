#pragma once
// The pets' designer record (PetTuning): assigned whole by the "Pets" scene part before the
// manager wakes, the wall's figures replaced by the field's scene part once the wall stands,
// read whole by the manager and its parts. Its repairs are its own: the stat rules work on it
// (the configuration's integrity as the manager wakes), and the catalogue and the global
// passives drop their missing entries. Included only by the pets' own sources (and their tests).
#include "pets/PetStatRules.h"
#include "pets/PetTuning.h"

class PetTuningRecord {
public:
    const PetTuning& Get() const { return record_; }
    void Replace(const PetTuning& record) { record_ = record; }
    void ReplaceWall(const PetWallTuning& wall) { static_cast<PetWallTuning&>(record_) = wall; }

    // The stat rules over this record: their repairs change it, their reads follow it.
    PetStatRules StatRules() { return PetStatRules(record_); }
    // The catalogue's pets and the global passives without their missing entries, in order.
    void RemoveMissingEntries();

private:
    PetTuning record_;
};
