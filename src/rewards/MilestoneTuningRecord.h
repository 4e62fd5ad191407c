#pragma once
// The milestone track's designer record (MilestoneTuning): assigned whole by the scene part
// before the track wakes, read whole by the track and its parts, never edited piecemeal, so
// what the track shows is what data/milestones.json gave. Included only by the track's own
// sources (and their tests).
#include "rewards/MilestoneTuning.h"

class MilestoneTuningRecord {
public:
    const MilestoneTuning& Get() const { return record_; }
    void Replace(const MilestoneTuning& record) { record_ = record; }

private:
    MilestoneTuning record_;
};
