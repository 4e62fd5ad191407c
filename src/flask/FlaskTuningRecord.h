#pragma once
// The flask's designer record (FlaskTuning): assigned whole by the scene part before the flask
// wakes, read whole by the flask and its parts. The one change the flask makes to it is the
// repair as it wakes: the eternal mythic effects a draw may roll keep only the mythic ones,
// once each, in the designer's order, or the default list when none is left. Included only by
// the flask's own sources (and their tests).
#include "flask/FlaskTuning.h"

class FlaskTuningRecord {
public:
    const FlaskTuning& Get() const { return record_; }
    void Replace(const FlaskTuning& record) { record_ = record; }
    void RepairMythicEffects();

private:
    FlaskTuning record_;
};
