/*
 * Each frame's unscaled time passes through an exponential average, and the inverse of that
 * becomes one rate sample in a ring buffer. Samples leave from the old end once the buffered time
 * exceeds the window, and the mean of the rest is the second reading. Both readings are whole
 * numbers, so label text is rebuilt only when one changes.
 */
#include "app/perf/FPSDisplay.h"

#include <cmath>
#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/Label.h"

void FPSDisplay::OnCloned(const engine::CloneMap& map) {
    fpsText = map.Map(fpsText);
    averageFpsText = map.Map(averageFpsText);
}

void FPSDisplay::Update() {
    if (engine::Application::isHeadless()) return;  // nobody reads it
    Sample(engine::Time::unscaledDeltaTime());
}

void FPSDisplay::PushSample(float rate) {
    // An empty ring also counts as full, so the first push allocates 64 slots before the modulo
    // below divides by the size.
    if (count_ == ring_.size()) {  // full: grow once, keeping the order
        std::vector<float> grown;
        grown.reserve(std::max<size_t>(64, ring_.size() * 2));
        for (size_t i = 0; i < count_; ++i) grown.push_back(ring_[(head_ + i) % ring_.size()]);
        grown.resize(grown.capacity());
        ring_ = std::move(grown);
        head_ = 0;
    }
    ring_[(head_ + count_) % ring_.size()] = rate;
    ++count_;
}

void FPSDisplay::PopOldest() {
    head_ = (head_ + 1) % ring_.size();
    --count_;
}

void FPSDisplay::Sample(float unscaledDeltaTime) {
    smoothed_ += (unscaledDeltaTime - smoothed_) * 0.1f;
    if (smoothed_ <= 0) return;
    const float rate = 1.0f / smoothed_;
    current_ = static_cast<int>(std::ceil(rate));
    PushSample(rate);
    bufferedTime_ += unscaledDeltaTime;
    while (bufferedTime_ > bufferTime && count_ > 0) {
        // Frame times are not stored, so a popped sample is charged the window's mean share: with
        // 600 left of 10 seconds, about 0.0167.
        PopOldest();
        if (count_ > 0) bufferedTime_ -= bufferTime / static_cast<float>(count_);
    }
    float sum = 0;
    for (size_t i = 0; i < count_; ++i) sum += ring_[(head_ + i) % ring_.size()];
    const float mean = count_ == 0 ? 0.0f : sum / static_cast<float>(count_);
    average_ = static_cast<int>(std::ceil(mean));
    // The shown values start at -1, which no reading can equal, so the first one is written.
    if (current_ != shownCurrent_) {
        if (auto* label = fpsText.get()) label->SetText(engine::text::FormatInt(current_) + " FPS");
        shownCurrent_ = current_;
    }
    if (average_ != shownAverage_) {
        if (auto* label = averageFpsText.get()) label->SetText(engine::text::FormatInt(average_) + " AVG FPS");
        shownAverage_ = average_;
    }
}
