#pragma once
// A small frame-rate readout: the smoothed current rate and the mean over
// the last bufferTime seconds. Its samples live in a ring that grows to the
// window once, and its labels are written only when a reading changes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Label;
}

class FPSDisplay : public engine::Behaviour<FPSDisplay> {
public:
    engine::Ref<engine::Label> fpsText;
    engine::Ref<engine::Label> averageFpsText;
    float bufferTime = 10.0f;

    void Update() override;
    void OnCloned(const engine::CloneMap& map) override;

    // One frame of real time: updates the readings (and the labels when set).
    void Sample(float unscaledDeltaTime);
    int CurrentFps() const { return current_; }
    int AverageFps() const { return average_; }

private:
    // Readings for the screen only; a headless step need not call it at all.
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    void PushSample(float rate);
    void PopOldest();

    float smoothed_ = 0;
    float bufferedTime_ = 0;
    std::vector<float> ring_;  // samples_ entries from head_, wrapping
    size_t head_ = 0;
    size_t count_ = 0;
    int current_ = 0;
    int average_ = 0;
    int shownCurrent_ = -1;
    int shownAverage_ = -1;
};
