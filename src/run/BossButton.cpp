// The boss button ("FIGHT BOSS" while farming, "Continue" after a won fight that
// waits) and the auto-continue toggle.
#include "run/BossButton.h"

#include "app/save/PPAdapter.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"
#include "run/BossButtonTapGuard.h"
#include "run/EnemySpawner.h"
#include "run/RunFlow.h"
#include "run/RunNeighbours.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"
#include "run/WaveSkipQueue.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

using MyGame::PPAdapter;

void BossButton::SetVisible(const SpawnerSceneRefs& refs, bool visible) {
    if (refs.spawnBossButton) refs.spawnBossButton->gameObject()->SetActive(visible);
}

// A button can be active and still unseen when a parent group has faded it out, so the combined
// alpha counts too. The small threshold treats a fade that ends just above zero as hidden.
bool BossButton::IsVisible(const SpawnerSceneRefs& refs) {
    const auto& button = refs.spawnBossButton;
    return button && button->gameObject()->activeInHierarchy() &&
           engine::PanelGroup::EffectiveAlpha(button->gameObject()) > 0.001f;
}

void BossButton::SetLabel(const SpawnerSceneRefs& refs, std::string_view label) {
    if (!refs.spawnBossButton) return;
    // Passing true includes inactive children, so the label can be changed while the button is
    // hidden.
    if (auto* text = refs.spawnBossButton->GetComponentInChildren<engine::Label>(true)) text->SetText(std::string(label));
}

std::string BossButton::StartLabel() { return RunView::IsEternalWaveActive() ? LabelStartWave : EnemySpawner::BossButtonLabelFightBoss; }

void BossButton::SetStartLabel(const SpawnerSceneRefs& refs) { SetLabel(refs, StartLabel()); }

// One button with several meanings, decided in order: a pending path choice takes the tap first,
// then a won fight waiting to continue, and only then a new boss fight with its stricter checks.
void BossButton::OnClick(Host& host) {
    if (host.IsEternalPathChoicePending()) {
        host.ShowEternalPathChoice();
        return;
    }
    RunFlow& flow = host.Flow();
    const SpawnerSceneRefs& refs = host.SceneObjects();
    // Cleared and saved before the later checks, so the revive pause ends even when the tap goes
    // on to start nothing.
    RunSaves::PrestigePausedByRevive.Set(false);
    PPAdapter::Save();
    flow.SetPausedByRevivePanel(false);
    if (flow.WaitingForPlayer()) {
        ResumeAfterBossPause(host);
        return;
    }
    if (!refs.spawnBossButton) return;
    if (host.IsManualEventRunning()) {
        RunNeighbours::ShowBossButtonTooltip(refs.spawnBossButton.get(), "Finish the Event first!", 1.5f);
        return;
    }
    // Input comes before the frame's update: a button shown since the last update
    // must start its guard now, or the first tap on it slips through.
    TrackVisibility(host, false);
    if (!IsVisible(refs) || !refs.spawnBossButton->IsInteractable() || TapGuardActive(host)) return;
    // The boss can be called from wave 4 alone. The other three conditions each mean a fight is
    // already under way, so a second tap cannot start another on top of it.
    if (host.CurrentWave() != 4 || flow.BattleBoss() || host.IsBossTimerRunning() || host.BossWaveRunning()) return;
    // A tap the guard refused leaves the practice dummies standing.
    if (host.IntroActive()) host.StopEternalPracticeIntro(true);
    // Starting the fight completes the first-boss lesson. It is saved at once, so quitting during
    // the fight does not bring the lesson back.
    if (host.FirstBossHoldActive()) {
        host.FinishFirstBossHold();
        host.HideFirstBossPointer();
        RunSaves::FirstBossTutorialDone.Set(true);
        PPAdapter::Save();
    }
    if (host.IsEternalBoost()) RunNeighbours::StartEternalSpeedrunClockIfNeeded(host.IsEternalBoost());
    StartBossFight(host);
}

void BossButton::StartBossFight(Host& host) {
    // OnClick has already checked this; repeating it holds back a direct call as well.
    if (host.IsEternalPathChoicePending()) {
        host.ShowEternalPathChoice();
        return;
    }
    const SpawnerSceneRefs& refs = host.SceneObjects();
    // The wave loop stops before the field is cleared, so it cannot put new enemies into the
    // emptied field.
    host.StopWaveLoop();
    if (host.IsManualEventRunning()) host.StopManualEventForBossFight();
    if (refs.lifeManager) refs.lifeManager->ActivateInvulnerability();
    host.Flow().SetBattleBoss(true);
    host.SetBossTimerActive(true);
    // The label is set before the button is hidden, so it does not come back still reading
    // "Continue".
    SetStartLabel(refs);
    SetVisible(refs, false);
    host.ClearField();
    host.ClearCombat(true);
    host.SetCurrentWave(5);
    host.BeginBossWave();
    if (refs.waveText) refs.waveText->gameObject()->SetActive(false);
    host.StopWaveSkipBanner();
    host.ShowWorldLine(host.CurrentWorld());
}

void BossButton::ResumeAfterBossPause(Host& host) {
    RunFlow& flow = host.Flow();
    // Makes a repeated call harmless: the first one clears the flag, and a second from the button
    // or the toggle returns here.
    if (!flow.WaitingForPlayer()) return;
    flow.SetWaitingForPlayer(false);
    flow.SetBattleBoss(true);
    host.SetCurrentWave(host.StartingWaveAfterWin());
    const int wave = host.CurrentWave();
    WaveSkipQueue& skipQueue = host.SkipQueue();
    // A start at wave 1 has skipped nothing, so there is nothing to queue; a start at wave 3 does
    // queue.
    if (skipQueue.Enabled() && wave > 1 && host.NormalSlotActive())
        skipQueue.Queue(host.NormalSlotActive(), host.CurrentWorld(), wave);
    SetVisible(host.SceneObjects(), false);
    // A loop that is still running picks up from the changed state; starting another would run two
    // at once.
    if (!host.WaveLoopRunning()) host.StartWaveLoop();
}

void BossButton::OnAutoContinueToggle(Host& host, bool value) {
    RunFlow& flow = host.Flow();
    // Eternal runs keep auto-continue on whatever the toggle says: switching it off still stores
    // true.
    if (RunView::IsEternalWaveActive()) {
        flow.SetAutoContinue(true);
        RunSaves::AutoContinueAfterBoss.Set(true);
        PPAdapter::Save();
        return;
    }
    flow.SetAutoContinue(value);
    RunSaves::AutoContinueAfterBoss.Set(value);
    PPAdapter::Save();
    // Switching the toggle on while a won fight waits continues it straight away, with no tap on
    // the button needed.
    if (flow.AutoContinue() && flow.WaitingForPlayer()) ResumeAfterBossPause(host);
    RunNeighbours::SetupAutoProgressTooltip(host.SceneObjects().autoProgressToggle.get(), flow.AutoContinue(),
                                            host.DesignerRecord());
}

void BossButton::RestoreState(Host& host) {
    const SpawnerSceneRefs& refs = host.SceneObjects();
    if (refs.spawnBossButton) {
        const RunFlow& flow = host.Flow();
        // Any one of these hides the button. If none applies but a won fight is waiting, its
        // visibility is left as it was, because it then serves as the continue button.
        const bool hidden = RunView::IsEternalWaveActive() || host.IsManualEventRunning() || host.CurrentWave() != 4 ||
                            flow.BattleBoss();
        if (hidden) {
            SetVisible(refs, false);
        } else if (!flow.WaitingForPlayer()) {
            SetVisible(refs, true);
            if (host.FirstBossHoldActive()) {
                host.ShowFirstBossPointer();
                // Leaves early because the line at the end hides the pointer just shown; every
                // other path reaches that line.
                return;
            }
        }
    }
    host.HideFirstBossPointer();
}

void BossButton::TrackVisibility(Host& host, bool force) {
    // Unscaled time, so the guard lasts equally long when the game is paused or sped up.
    // TapGuardActive must read the same clock, or the elapsed time would mean nothing.
    host.TapGuard().Track(IsVisible(host.SceneObjects()), force, engine::Time::unscaledTime());
}

bool BossButton::TapGuardActive(const Host& host) {
    return host.TapGuard().Active(host.DesignerRecord().bossButtonTapGuardSeconds, engine::Time::unscaledTime());
}
