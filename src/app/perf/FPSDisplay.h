#pragma once
// A small frame-rate readout: the smoothed current rate and the mean over
// the last bufferTime seconds.
#include <deque>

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
    float smoothed_ = 0;
    float bufferedTime_ = 0;
    std::deque<float> samples_;
    int current_ = 0;
    int average_ = 0;
};
