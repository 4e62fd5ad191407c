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
#include "run/WaveSkipFeedbackTuning.h"

class WaveSkipFeedback {
public:
    static constexpr const char* WinStreakLabelName = "WaveSkipWinStreakLabel";
    static constexpr const char* SkippingWaveLabelName = "WaveSkipSkippingWaveLabel";

    // What the scene may hand over: labels to use instead of making them beside the banner,
    // and a burst to play instead of the pool's. Any of them may be empty.
    struct SceneObjects {
        engine::Ref<engine::Label> waveSkipWinStreakLabel;
        engine::Ref<engine::Label> waveSkipSkippingWaveLabel;
        engine::Ref<engine::ParticleSystem> winningStreakEffect;
    };

    const WaveSkipFeedbackTuning& Tuning() const { return tuning_; }
    void SetTuning(const WaveSkipFeedbackTuning& tuning) { tuning_ = tuning; }
    const SceneObjects& HandedSceneObjects() const { return scene_; }
    void SetSceneObjects(const SceneObjects& objects) { scene_ = objects; }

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
    WaveSkipFeedbackTuning tuning_;
    SceneObjects scene_;

    // Made on first use when the scene handed no labels; the parent is the one last resolved.
    engine::Ref<engine::Label> runtimeWaveSkipWinStreakLabel_;
    engine::Ref<engine::Label> runtimeWaveSkipSkippingWaveLabel_;
    engine::Ref<engine::RectTransform> runtimeWaveSkipFeedbackParent_;

    // The burst found by name, looked for once; the missing burst is logged once.
    engine::Ref<engine::ParticleSystem> foundWinningStreakEffect_;
    bool triedAutoFindWinningStreakEffect_ = false;
    bool loggedMissingWinningStreakEffect_ = false;

    engine::Label* ResolveWaveSkipLabel(engine::Label* waveText, engine::Ref<engine::Label>& assigned,
                                        engine::Ref<engine::Label>& runtime, const char* name);
    void InitializeWaveSkipLabelStyle(engine::Label* label, const engine::Label* waveText);
    void AttachWaveSkipLabelToFeedbackParent(engine::Label* label);
    void ReorderWaveSkipLabelsBetweenArmoryPanels(engine::Label* winStreakLabel, engine::Label* skippingWaveLabel);
    bool LayoutWaveSkipLabels(engine::Label* waveText, engine::Label* winStreakLabel, engine::Label* skippingWaveLabel);
    engine::ParticleSystem* TryResolveWinningStreakEffect();
    bool TryPlayWinningStreakEffectFromPool(engine::Label* waveText, engine::Vector3 fallbackPosition);
};
