// Where the run stands, in three texts: the world and stage label, the wave
// banner that fades in and out, and the status line ("Victory!", "Time's Up!").
#include "run/RunTexts.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Label.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"
#include "run/WaveSkipFeedback.h"
#include "run/WaveSkipQueue.h"
#include "state/WorldStage.h"

namespace {

// The search goes on behind the inserted value, so a value that contains the token is not replaced
// again. The token must not be empty.
std::string ReplaceAll(std::string text, std::string_view token, std::string_view value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

using MyGame::text::IsBlank;

// Keeps the label's red, green and blue and changes only its alpha. The clamp catches the last
// step of a fade, when a long frame carries the time past the end.
void SetAlpha(engine::Label* label, float alpha) {
    engine::Color c = label->color;
    c.a = engine::Mathf::Clamp01(alpha);
    label->color = c;
}

const std::string& StageFormat(const RunTexts::Host& host) {
    const SpawnerTuning& tuning = host.DesignerRecord();
    return host.InEternalRun() ? tuning.eternalWorldStageFormat : tuning.worldStageFormat;
}

}  // namespace

std::string RunTexts::BuildWorldStageText(const Host& host, int linearWorldNumber) {
    int world = 1, stage = 1;
    WorldStage::GetWorldAndStage(linearWorldNumber, world, stage);
    // {0} is filled first, then {1}; the digits put in hold no braces, so the second pass finds
    // only the format's own tokens. Linear world 11 is world 2, stage 1, so "{0} – {1}" becomes "2
    // – 1".
    return ReplaceAll(ReplaceAll(StageFormat(host), "{0}", engine::text::FormatInt(world)), "{1}",
                      engine::text::FormatInt(stage));
}

std::string RunTexts::BuildStageWaveBannerText(int wave) { return "Wave " + engine::text::FormatInt(wave); }

engine::Routine RunTexts::ShowWorldStage(Host& host, int linearWorldNumber) {
    host.StopHostRoutine(worldStage_);
    // The work runs as a routine of its own so that a later call can stop it through worldStage_.
    // The wait below reads the member, not a local handle: an earlier caller still waiting then
    // waits for the newer routine.
    worldStage_ = host.StartHostRoutine(ShowWorldStageNow(host, linearWorldNumber));
    while (worldStage_.Running()) co_await engine::NextFrame{};
}

engine::Routine RunTexts::ShowWorldStageNow(Host& host, int linearWorldNumber) {
    const SpawnerSceneRefs& refs = host.SceneObjects();
    if (refs.worldStageText) {
        // Shown at every wave: built again only when the world or the line's format moved.
        const std::string& format = StageFormat(host);
        // The format counts as well as the world: entering an eternal run changes the line even
        // for the same world.
        if (!StageLineCurrent(linearWorldNumber, format))
            SetStageLine(BuildWorldStageText(host, linearWorldNumber), format, linearWorldNumber);
        // Compares with what the label holds, so an unchanged line costs no SetText, yet a label
        // with other text gets the line again.
        if (refs.worldStageText->text() != StageLine()) refs.worldStageText->SetText(StageLine());
        refs.worldStageText->gameObject()->SetActive(true);
    }
    if (refs.stageText) refs.stageText->gameObject()->SetActive(false);
    co_return;
}

engine::Routine RunTexts::ShowWave(Host& host, int wave) { co_await ShowWaveEntry(host, wave); }

engine::Routine RunTexts::ShowWaveEntry(Host& host, int wave) {
    // Comes before the test for wave 5, so the boss wave ends a celebration too.
    host.StopWaveSkipBanner();
    if (wave == 5) {
        if (const auto& waveText = host.SceneObjects().waveText) waveText->gameObject()->SetActive(false);
        co_return;
    }
    host.StopHostRoutine(wave_);
    wave_ = host.StartHostRoutine(ShowWaveEntryNow(host, wave));
    while (wave_.Running()) co_await engine::NextFrame{};
}

engine::Routine RunTexts::ShowWaveEntryNow(Host& host, int wave) {
    const SpawnerTuning& tuning = host.DesignerRecord();
    WaveSkipQueue& skipQueue = host.SkipQueue();
    bool skipPlayed = false;
    int target = 1;
    if (skipQueue.TryConsume(host.NormalSlotActive(), host.CurrentWorld(), wave, target)) {
        skipPlayed = true;
        skipQueue.BannerRoutine() = host.StartHostRoutine(ShowWaveSkipFeedback(host));
        while (skipQueue.BannerRoutine().Running()) co_await engine::NextFrame{};
        skipQueue.BannerRoutine() = {};
    }
    // The banner waits until the celebration is over because both are given the same wave label.
    co_await ShowWaveBanner(host, BuildStageWaveBannerText(wave), tuning.waveBannerFadeIn, tuning.waveBannerHold,
                            tuning.waveBannerFadeOut);
    // A celebration that this call did not start may be running by now; the entry ends only after
    // it, and clears its handle.
    if (!skipPlayed && skipQueue.BannerRoutine().Running()) {
        while (skipQueue.BannerRoutine().Running()) co_await engine::NextFrame{};
        skipQueue.BannerRoutine() = {};
    }
}

engine::Routine RunTexts::ShowWaveSkipFeedback(Host& host) {
    if (!host.SkipQueue().Enabled() || !host.NormalSlotActive()) co_return;
    co_await host.SkipFeedback().Play(host.SceneObjects().waveText, host.OwnTransform().position());
}

engine::Routine RunTexts::ShowWaveBanner(Host& host, std::string message, float fadeIn, float hold, float fadeOut) {
    // The record in place: a label destroyed meanwhile reads as gone.
    const engine::Ref<engine::Label>& waveText = host.SceneObjects().waveText;
    if (!waveText || IsBlank(message)) co_return;
    waveText->SetText(message);
    // Made transparent before it is made active, or the label could appear for a moment at its old
    // alpha.
    SetAlpha(waveText.get(), 0.0f);
    waveText->gameObject()->SetActive(true);
    fadeIn = std::max(0.0f, fadeIn);
    hold = std::max(0.0f, hold);
    fadeOut = std::max(0.0f, fadeOut);
    if (fadeIn > 0) {
        // Time is added before the alpha is set: a fade of 1.69 s with a frame of 0.1 s starts at
        // about 0.06. The label is tested again after each wait, since it may be destroyed between
        // frames.
        for (float t = 0; t < fadeIn;) {
            t += engine::Time::deltaTime();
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

void RunTexts::SetStatusVisible(Host& host, bool visible) {
    if (const auto& victoryText = host.SceneObjects().victoryText) victoryText->gameObject()->SetActive(visible);
}

engine::Routine RunTexts::ShowStatus(Host& host, std::string message, engine::Color color, float duration) {
    // Runs ahead of the label test, so the music stops even in a scene without a status label.
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
    if (const auto& victoryText = host.SceneObjects().victoryText) {
        victoryText->SetText(message);
        victoryText->color = color;
        SetStatusVisible(host, true);
    }
    // The wait happens without a label as well, so a caller's timing does not depend on it; a
    // duration of 0 becomes 0.1 s.
    co_await engine::WaitForSeconds(std::max(0.1f, duration));
    SetStatusVisible(host, false);
}

engine::Routine RunTexts::ShowVictory(Host& host) {
    co_await ShowStatus(host, "Victory!", engine::Color{0.0f, 1.0f, 0.0f, 1.0f}, 3.0f);
}

engine::Routine RunTexts::ShowTimeIsUp(Host& host) {
    const SpawnerTuning& tuning = host.DesignerRecord();
    co_await ShowStatus(host, tuning.bossTimeoutText, tuning.bossTimeoutTextColor, tuning.bossTimeoutTextDuration);
}
