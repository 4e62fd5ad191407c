// Where the run stands, in three texts: the world and stage label, the wave
// banner that fades in and out, and the status line ("Victory!", "Time's Up!").
#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Label.h"
#include "run/EnemySpawnerBody.h"

namespace {

// The search goes on behind the inserted value, so a value that contains the token is not replaced
// again. The token must not be empty, since an empty one matches at every position and the loop
// would not end.
std::string ReplaceAll(std::string text, std::string_view token, std::string_view value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

using MyGame::text::IsBlank;

// Clamping lets the fades pass a ratio that overshoots on their last frame.
void SetAlpha(engine::Label* label, float alpha) {
    engine::Color c = label->color;
    c.a = engine::Mathf::Clamp01(alpha);
    label->color = c;
}

}  // namespace

// Splits the linear number into world and stage, then fills {0} with the world and {1} with the
// stage. A run held for its revive panel still uses the eternal format.
std::string EnemySpawnerBody::BuildWorldStageText(int linearWorldNumber) const {
    int world = 1, stage = 1;
    GetWorldAndStage(linearWorldNumber, world, stage);
    const std::string& format = isPrestigeBoost || prestigeSuspended ? eternalWorldStageFormat : worldStageFormat;
    return ReplaceAll(ReplaceAll(format, "{0}", engine::text::FormatInt(world)), "{1}", engine::text::FormatInt(stage));
}

std::string EnemySpawnerBody::BuildStageWaveBannerText(int wave) { return "Wave " + engine::text::FormatInt(wave); }

// A new call stops the label routine of the previous one. The wait polls the shared handle, so an
// earlier caller still waiting then waits for the newer routine.
engine::Routine EnemySpawnerBody::ShowWorldStageText(int linearWorldNumber) {
    StopRoutine(texts.WorldStageRoutine());
    texts.WorldStageRoutine() = StartRoutine(_ShowWorldStageText(linearWorldNumber));
    while (texts.WorldStageRoutine().Running()) co_await engine::NextFrame{};
}

engine::Routine EnemySpawnerBody::_ShowWorldStageText(int linearWorldNumber) {
    if (worldStageText) {
        // Shown at every wave: built again only when the world or the line's format moved.
        const std::string& format = isPrestigeBoost || prestigeSuspended ? eternalWorldStageFormat : worldStageFormat;
        if (!texts.StageLineCurrent(linearWorldNumber, format))
            texts.SetStageLine(BuildWorldStageText(linearWorldNumber), format, linearWorldNumber);
        // The label itself is compared, because a current cached line does not prove that nothing
        // else has written to the label since.
        if (worldStageText->text() != texts.StageLine()) worldStageText->SetText(texts.StageLine());
        worldStageText->gameObject()->SetActive(true);
    }
    // The line above already holds the stage, so the separate stage label is hidden.
    if (stageText) stageText->gameObject()->SetActive(false);
    co_return;
}

engine::Routine EnemySpawnerBody::ShowWaveText(int wave) { co_await ShowWaveEntryText(wave); }

engine::Routine EnemySpawnerBody::ShowWaveEntryText(int wave) {
    StopWaveSkipBannerRoutine();
    // Wave 5 is the boss wave and gets no banner; one still on screen is hidden.
    if (wave == 5) {
        if (waveText) waveText->gameObject()->SetActive(false);
        co_return;
    }
    StopRoutine(texts.WaveRoutine());
    texts.WaveRoutine() = StartRoutine(_ShowWaveEntryText(wave));
    while (texts.WaveRoutine().Running()) co_await engine::NextFrame{};
}

// If a skip was queued for this wave, its feedback plays to the end first and the wave banner
// follows, so the two do not overlap.
engine::Routine EnemySpawnerBody::_ShowWaveEntryText(int wave) {
    bool skipPlayed = false;
    int target = 1;
    if (skipQueue.TryConsume(IsNormalSlotActive(), worldNumber, wave, target)) {
        skipPlayed = true;
        skipQueue.BannerRoutine() = StartRoutine(ShowWaveSkipFloatingFeedback());
        while (skipQueue.BannerRoutine().Running()) co_await engine::NextFrame{};
        skipQueue.BannerRoutine() = {};
    }
    co_await ShowWaveBanner(BuildStageWaveBannerText(wave), waveBannerFadeIn, waveBannerHold, waveBannerFadeOut);
    // Covers a skip banner that was started elsewhere while the wave banner was showing; the
    // routine ends only after both are done.
    if (!skipPlayed && skipQueue.BannerRoutine().Running()) {
        while (skipQueue.BannerRoutine().Running()) co_await engine::NextFrame{};
        skipQueue.BannerRoutine() = {};
    }
}

// The message is taken by value because the coroutine outlives the call: a reference to the
// caller's temporary string would dangle after the first wait. Negative times count as zero, and a
// zero fade jumps straight to its end value.
engine::Routine EnemySpawnerBody::ShowWaveBanner(std::string message, float fadeIn, float hold, float fadeOut) {
    if (!waveText || IsBlank(message)) co_return;
    waveText->SetText(message);
    SetAlpha(waveText.get(), 0.0f);
    waveText->gameObject()->SetActive(true);
    fadeIn = std::max(0.0f, fadeIn);
    hold = std::max(0.0f, hold);
    fadeOut = std::max(0.0f, fadeOut);
    if (fadeIn > 0) {
        for (float t = 0; t < fadeIn;) {
            // Time is added before the alpha is set, so the last step reaches full strength. With
            // a fade of 0.5 s and frames of 0.2 s the ratios are 0.4, 0.8 and 1.2, the last
            // clamped to 1.
            t += engine::Time::deltaTime();
            // The label can be destroyed between frames, so it is checked again after each wait
            // before it is touched.
            if (!waveText) co_return;
            SetAlpha(waveText.get(), t / fadeIn);
            co_await engine::NextFrame{};
        }
    } else {
        SetAlpha(waveText.get(), 1.0f);
    }
    if (hold > 0) co_await engine::WaitForSeconds(hold);
    if (!waveText) co_return;
    if (fadeOut > 0) {
        for (float t = 0; t < fadeOut;) {
            t += engine::Time::deltaTime();
            if (!waveText) co_return;
            SetAlpha(waveText.get(), 1.0f - t / fadeOut);
            co_await engine::NextFrame{};
        }
    } else {
        SetAlpha(waveText.get(), 0.0f);
    }
    if (waveText) waveText->gameObject()->SetActive(false);
}

void EnemySpawnerBody::SetStatusTextVisible(bool visible) {
    if (victoryText) victoryText->gameObject()->SetActive(visible);
}

// The wait runs even without a label, so whoever awaits this keeps the same pacing. It lasts at
// least 0.1 s: a duration of 0 still shows the text briefly.
engine::Routine EnemySpawnerBody::ShowStatusText(std::string message, engine::Color color, float duration) {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
    if (victoryText) {
        victoryText->SetText(message);
        victoryText->color = color;
        SetStatusTextVisible(true);
    }
    co_await engine::WaitForSeconds(std::max(0.1f, duration));
    SetStatusTextVisible(false);
}

engine::Routine EnemySpawnerBody::ShowVictoryText() {
    co_await ShowStatusText("Victory!", engine::Color{0.0f, 1.0f, 0.0f, 1.0f}, 3.0f);
}

engine::Routine EnemySpawnerBody::ShowTimeIsUpText() {
    co_await ShowStatusText(bossTimeoutText, bossTimeoutTextColor, bossTimeoutTextDuration);
}
