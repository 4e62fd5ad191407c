#pragma once
// The celebration when a win streak lets a world start past wave 1: a streak
// burst at the wave banner, then "WINSTREAK +1" and "SKIPPING WAVE" popping in
// one after the other on the banner's spot before the "Wave {0}" banner. When
// the two labels cannot be had, two pooled floating texts carry the lines.
//
// The spawner holds one, queues the feedback when it picks the starting wave and
// plays it (RunTexts::ShowWaveSkipFeedback) as the wave's entry text
// begins. Everything runs on game time, so the game speed shortens it.
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

class WaveSkipFeedback {
public:
    static constexpr const char* WinStreakLabelName = "WaveSkipWinStreakLabel";
    static constexpr const char* SkippingWaveLabelName = "WaveSkipSkippingWaveLabel";

    std::string waveSkipWinStreakText = "WINSTREAK +1";
    std::string waveSkipToWaveFormat = "SKIPPING WAVE {0}";

    // Optional labels from the scene; otherwise made beside the wave banner on first use.
    engine::Ref<engine::Label> waveSkipWinStreakLabel;
    engine::Ref<engine::Label> waveSkipSkippingWaveLabel;
    engine::Ref<engine::Label> runtimeWaveSkipWinStreakLabel;
    engine::Ref<engine::Label> runtimeWaveSkipSkippingWaveLabel;
    engine::Ref<engine::RectTransform> runtimeWaveSkipFeedbackParent;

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

    engine::Ref<engine::ParticleSystem> winningStreakEffect;
    std::string winningStreakEffectPoolKey = "WinningStreakEffect";
    std::string winningStreakEffectObjectName = "WinningStreakEffect";
    bool triedAutoFindWinningStreakEffect = false;
    bool loggedMissingWinningStreakEffect = false;

    std::string waveSkipFloatingPoolKey = "SoulPowerFloatingText";
    float waveSkipFloatingStepDelay = 0.22f;
    engine::Vector2 waveSkipFloatingAnchorOffset{};

    struct Timings {
        float pop = 0, hold = 0, fade = 0;
        float Total() const { return pop + hold + fade; }
    };

    std::string BuildWaveSkipWinStreakText() const;
    std::string BuildWaveSkipText() const;
    static std::string StripWaveSkipTargetNumber(std::string_view message);

    float GetScaledWaveSkipTime(float duration) const;
    Timings GetWaveSkipLabelTimings() const;
    float GetWaveSkipSingleLabelDuration() const { return GetWaveSkipLabelTimings().Total(); }
    static float EaseOutCubic(float x);
    static float EaseOutQuint(float x);
    // How much larger the banner is drawn than its own box, seen from the labels' parent (0.75..3).
    static float GetWaveSkipLabelVisualScale(const engine::Label* waveText, const engine::RectTransform* labelParent);

    // The whole feedback under the wave banner (the caller checks the feature and the slot).
    // fallbackPosition places the burst when there is no banner.
    engine::Routine Play(engine::Ref<engine::Label> waveText, engine::Vector3 fallbackPosition);
    engine::Routine ShowWaveSkipSequentialLabelAnimation(engine::Ref<engine::Label> waveText,
                                                         engine::Ref<engine::Label> winStreakLabel,
                                                         engine::Ref<engine::Label> skippingWaveLabel);
    engine::Routine PlayWaveSkipSingleLabelAnimation(engine::Ref<engine::Label> label,
                                                     engine::Ref<engine::RectTransform> rect, engine::Color baseColor,
                                                     engine::Vector2 basePosition);

    bool TryGetWaveSkipLabels(engine::Label* waveText, engine::Label*& winStreakLabel, engine::Label*& skippingWaveLabel);
    engine::RectTransform* ResolveWaveSkipFeedbackParent(engine::Label* waveText);
    void HideWaveSkipLabels();
    void PlayWinningStreakEffect(engine::Label* waveText, engine::Vector3 fallbackPosition);
    bool TrySpawnWaveSkipFloatingText(engine::Label* waveText, const std::string& message);
    void SetWaveSkipLabelVisual(engine::Label* label, engine::Color baseColor, engine::Vector2 basePosition, float alpha,
                                float scale);

private:
    engine::Label* ResolveWaveSkipLabel(engine::Label* waveText, engine::Ref<engine::Label>& assigned,
                                        engine::Ref<engine::Label>& runtime, const char* name);
    void InitializeWaveSkipLabelStyle(engine::Label* label, const engine::Label* waveText);
    void AttachWaveSkipLabelToFeedbackParent(engine::Label* label);
    void ReorderWaveSkipLabelsBetweenArmoryPanels(engine::Label* winStreakLabel, engine::Label* skippingWaveLabel);
    bool LayoutWaveSkipLabels(engine::Label* waveText, engine::Label* winStreakLabel, engine::Label* skippingWaveLabel);
    engine::ParticleSystem* TryResolveWinningStreakEffect();
    bool TryPlayWinningStreakEffectFromPool(engine::Label* waveText, engine::Vector3 fallbackPosition);
};
