#include "app/perf/FPSDisplay.h"

#include <cmath>
#include <numeric>

#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/Label.h"

void FPSDisplay::OnCloned(const engine::CloneMap& map) {
    fpsText = map.Map(fpsText);
    averageFpsText = map.Map(averageFpsText);
}

void FPSDisplay::Update() { Sample(engine::Time::unscaledDeltaTime()); }

void FPSDisplay::Sample(float unscaledDeltaTime) {
    smoothed_ += (unscaledDeltaTime - smoothed_) * 0.1f;
    if (smoothed_ <= 0) return;
    const float rate = 1.0f / smoothed_;
    current_ = static_cast<int>(std::ceil(rate));
    samples_.push_back(rate);
    bufferedTime_ += unscaledDeltaTime;
    while (bufferedTime_ > bufferTime && !samples_.empty()) {
        samples_.pop_front();
        if (!samples_.empty()) bufferedTime_ -= bufferTime / static_cast<float>(samples_.size());
    }
    const float mean =
        samples_.empty() ? 0.0f : std::accumulate(samples_.begin(), samples_.end(), 0.0f) / static_cast<float>(samples_.size());
    average_ = static_cast<int>(std::ceil(mean));
    if (auto* label = fpsText.get()) label->SetText(engine::text::FormatInt(current_) + " FPS");
    if (auto* label = averageFpsText.get()) label->SetText(engine::text::FormatInt(average_) + " AVG FPS");
}
