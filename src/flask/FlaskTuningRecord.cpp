/*
 * Filters the eternal mythic effects inside the record, so later reads through Get() see the
 * repaired list.
 */
#include "flask/FlaskTuningRecord.h"

#include <algorithm>
#include <vector>

void FlaskTuningRecord::RepairMythicEffects() {
    std::vector<EternalMythicEffect> kept;
    for (EternalMythicEffect e : record_.eternalMythicEffects) {
        const int v = static_cast<int>(e);
        // Values outside 10 to 13 and repeats drop out: 12, 9, 12, 10 becomes 12, 10.
        if (v < 10 || v > 13 || std::find(kept.begin(), kept.end(), e) != kept.end()) continue;
        kept.push_back(e);
    }
    record_.eternalMythicEffects = kept.empty() ? FlaskTuning::DefaultEternalMythicEffects() : kept;
}
