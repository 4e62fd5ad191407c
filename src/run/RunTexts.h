#pragma once
// The run's texts: the world line, the wave banner that fades in and out (with the
// wave-skip celebration waiting for its wave in front of it) and the status line
// (victory, time is up, the eternal run's fail line). The part owns the routines showing
// them and the world line as last built with what it was built from, so a line shown at
// every wave is built again only when the world or its format moved; the spawner is its
// Host, handed on each call, and runs the routines. Included only by the run's own
// sources (and their tests).
//
//   host.StartHostRoutine(texts.ShowWorldStage(host, world));
//   texts.StatusRoutine() = host.StartHostRoutine(texts.ShowVictory(host));
#include <string>
#include <utility>

#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace engine {
class Transform;
}  // namespace engine
struct SpawnerSceneRefs;
struct SpawnerTuning;
class WaveSkipQueue;
class WaveSkipFeedback;

class RunTexts {
public:
    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        // The labels: worldStageText, stageText, waveText, victoryText.
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        // An eternal run, live or held for its revive panel: the world line's eternal format.
        virtual bool InEternalRun() const = 0;
        virtual int CurrentWorld() const = 0;
        virtual bool NormalSlotActive() const = 0;
        // --- the wave-skip celebration in front of the banner ---
        virtual WaveSkipQueue& SkipQueue() = 0;
        virtual WaveSkipFeedback& SkipFeedback() = 0;
        virtual void StopWaveSkipBanner() = 0;
        // Where the celebration shows without a wave label.
        virtual engine::Transform& OwnTransform() = 0;
        // --- its routines ---
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& handle) = 0;

    protected:
        ~Host() = default;
    };

    // --- the routines, run on the spawner ---
    engine::RoutineHandle& WorldStageRoutine() { return worldStage_; }
    engine::RoutineHandle& WaveRoutine() { return wave_; }
    engine::RoutineHandle& StatusRoutine() { return status_; }

    // --- the world line ---
    // "World 2 – 1" for linear world 11, in the eternal format during an eternal run.
    static std::string BuildWorldStageText(const Host& host, int linearWorldNumber);
    // Shows the line, stopping one still running; ends when it is shown.
    engine::Routine ShowWorldStage(Host& host, int linearWorldNumber);
    bool StageLineCurrent(int linearWorld, const std::string& format) const {
        return stageWorld_ == linearWorld && stageFormat_ == format;
    }
    void SetStageLine(std::string line, const std::string& format, int linearWorld) {
        stageLine_ = std::move(line);
        stageFormat_ = format;
        stageWorld_ = linearWorld;
    }
    const std::string& StageLine() const { return stageLine_; }

    // --- the wave banner ---
    static std::string BuildStageWaveBannerText(int wave);
    // Wave 5 (the boss) hides the banner; any other wave shows "Wave n", after the
    // celebration queued for exactly this world and wave.
    engine::Routine ShowWaveEntry(Host& host, int wave);
    // The wave loop's call: the entry text as a routine of its own.
    engine::Routine ShowWave(Host& host, int wave);
    static engine::Routine ShowWaveBanner(Host& host, std::string message, float fadeIn, float hold, float fadeOut);
    // The celebration of a won fight that skipped waves (normal slot only).
    static engine::Routine ShowWaveSkipFeedback(Host& host);

    // --- the status line ---
    // Stops the boss music; shown at least a tenth of a second.
    static engine::Routine ShowStatus(Host& host, std::string message, engine::Color color, float duration);
    static engine::Routine ShowVictory(Host& host);
    static engine::Routine ShowTimeIsUp(Host& host);
    static void SetStatusVisible(Host& host, bool visible);

private:
    engine::Routine ShowWorldStageNow(Host& host, int linearWorldNumber);
    engine::Routine ShowWaveEntryNow(Host& host, int wave);

    engine::RoutineHandle worldStage_;
    engine::RoutineHandle wave_;
    engine::RoutineHandle status_;
    std::string stageLine_, stageFormat_;
    int stageWorld_ = -1;
};
