#pragma once
// The wave-skip celebration's designer record: texts, timings, colours and the pool
// keys it plays from. Filled from data/waveSkip.json by its scene part and handed to
// the feedback whole.
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

struct WaveSkipFeedbackTuning {
    std::string waveSkipWinStreakText = "WINSTREAK +1";
    std::string waveSkipToWaveFormat = "SKIPPING WAVE {0}";

    // Seconds before the playback speed.
    float waveSkipLabelAnimDuration = 0.5f;
    float waveSkipLabelPopDuration = 0.18f;
    float waveSkipLabelHoldDuration = 1.15f;
    float waveSkipLabelFadeOutDuration = 0.45f;
    float waveSkipLabelSequenceGap = 0.08f;
    float waveSkipLabelPlaybackSpeed = 1.5f;
    float waveSkipLabelStartScale = 0.74f;
    float waveSkipLabelPopScale = 1.18f;
    float waveSkipLabelFontSizeMultiplier = 0.78f;
    float waveSkipLabelMinWidth = 160.0f;
    float waveSkipLabelMinHeight = 34.0f;
    engine::Color waveSkipWinStreakLabelColor{1.0f, 0.9f, 0.28f, 1.0f};
    engine::Color waveSkipSkippingWaveLabelColor{0.62f, 0.94f, 1.0f, 1.0f};

    std::string winningStreakEffectPoolKey = "WinningStreakEffect";
    // A burst placed in the scene under this name is played before the pool's.
    std::string winningStreakEffectObjectName = "WinningStreakEffect";

    std::string waveSkipFloatingPoolKey = "SoulPowerFloatingText";
    float waveSkipFloatingStepDelay = 0.22f;
    engine::Vector2 waveSkipFloatingAnchorOffset{};
};
