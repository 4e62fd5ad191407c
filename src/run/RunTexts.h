#pragma once
// The run's texts as they stand: the routines showing the world line, the wave banner and
// the status line (victory, time is up, the eternal run's fail line), and the world line
// as last built with what it was built from, so a line shown at every wave is built again
// only when the world or its format moved. The spawner builds and shows the texts.
// Included only by the run's own sources (and their tests).
#include <string>
#include <utility>

#include "engine/core/Routine.h"

class RunTexts {
public:
    engine::RoutineHandle& WorldStageRoutine() { return worldStage_; }
    engine::RoutineHandle& WaveRoutine() { return wave_; }
    engine::RoutineHandle& StatusRoutine() { return status_; }

    bool StageLineCurrent(int linearWorld, const std::string& format) const {
        return stageWorld_ == linearWorld && stageFormat_ == format;
    }
    void SetStageLine(std::string line, const std::string& format, int linearWorld) {
        stageLine_ = std::move(line);
        stageFormat_ = format;
        stageWorld_ = linearWorld;
    }
    const std::string& StageLine() const { return stageLine_; }

private:
    engine::RoutineHandle worldStage_;
    engine::RoutineHandle wave_;
    engine::RoutineHandle status_;
    std::string stageLine_, stageFormat_;
    int stageWorld_ = -1;
};
