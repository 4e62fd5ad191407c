// The boss button ("FIGHT BOSS" while farming, "Continue" after a won fight that
// waits), the auto-continue toggle and the guide before the first boss.
#include <algorithm>
#include <cmath>

#include "app/save/PPAdapter.h"
#include "app/ui/GuidePointer.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "run/EnemySpawnerBody.h"
#include "state/RunSaves.h"

using MyGame::PPAdapter;

// Decides when the boss button is shown and what a tap on it does. A tap reopens a pending path
// choice, resumes a won fight that waits, or passes a row of checks and starts the fight through
// StartBossFightFromCurrentState. The checks rest on flow, bossClock, bossFight and waveInWorld,
// where 4 is the wave before the boss and 5 the fight itself. The first-boss guide holds the run
// at wave 4 and keeps at most one pointer, which is taken down when the guide ends.
void EnemySpawnerBody::SetBossButtonVisible(bool visible) {
    if (spawnBossButton) spawnBossButton->gameObject()->SetActive(visible);
}

// Shown to the player: active, and not faded out by a screen that covers it.
bool EnemySpawnerBody::IsBossButtonVisible() const {
    return spawnBossButton && spawnBossButton->gameObject()->activeInHierarchy() &&
           engine::PanelGroup::EffectiveAlpha(spawnBossButton->gameObject()) > 0.001f;
}

void EnemySpawnerBody::SetBossButtonLabel(std::string_view label) {
    if (!spawnBossButton) return;
    if (auto* text = spawnBossButton->GetComponentInChildren<engine::Label>(true)) text->SetText(std::string(label));
}

std::string EnemySpawnerBody::GetBossButtonStartLabel() const {
    return IsEternalWaveActive() ? BossButtonLabelStartWave : BossButtonLabelFightBoss;
}

void EnemySpawnerBody::SetBossButtonStartLabel() { SetBossButtonLabel(GetBossButtonStartLabel()); }

void EnemySpawnerBody::OnButtonClick() {
    if (IsEternalPathChoicePending()) {
        ShowEternalPathChoice();
        return;
    }
    RunSaves::PrestigePausedByRevive.Set(false);
    PPAdapter::Save();
    flow.SetPausedByRevivePanel(false);
    // Handled before the event, visibility and tap-guard checks, so none of them can hold back a
    // Continue tap.
    if (flow.WaitingForPlayer()) {
        ResumeAfterBossPause();
        return;
    }
    if (!spawnBossButton) return;
    if (IsManualEventRunning()) {
        ShowBossButtonTooltip("Finish the Event first!", 1.5f);
        return;
    }
    // Input comes before the frame's update: a button shown since the last update
    // must start its guard now, or the first tap on it slips through.
    TrackBossButtonVisibility(false);
    if (!IsBossButtonVisible() || !spawnBossButton->IsInteractable() || IsBossButtonTapGuardActive()) return;
    // A fight starts only from wave 4 with no battle flag, no active clock and no running routine,
    // so a second tap cannot start another on top of it.
    if (waveInWorld != 4 || flow.BattleBoss() || bossClock.Active() || bossFight.Running()) return;
    // A tap the guard refused leaves the practice dummies standing.
    if (IsEternalPracticeIntroRunning()) StopEternalPracticeIntro(true);
    if (firstBossGuide.Active()) {
        firstBossGuide.Finish();
        HideFirstBossPointer();
        RunSaves::FirstBossTutorialDone.Set(true);
        PPAdapter::Save();
    }
    if (isPrestigeBoost) StartEternalSpeedrunClockIfNeeded();
    StartBossFightFromCurrentState();
}

void EnemySpawnerBody::StartBossFightFromCurrentState() {
    if (IsEternalPathChoicePending()) {
        ShowEternalPathChoice();
        return;
    }
    // The wave loop is stopped before the field is cleared, or it could put new enemies into the
    // boss fight.
    StopWaveLoop();
    if (IsManualEventRunning()) events.StopForBossFight(*this);
    if (lifeManager) lifeManager->ActivateInvulnerability();
    flow.SetBattleBoss(true);
    // Set here although SpawnBossWave does it too: that step can come much later, after the
    // eternal adds, and OnButtonClick must refuse taps until then.
    bossClock.SetActive(true);
    SetBossButtonStartLabel();
    SetBossButtonVisible(false);
    ClearAllEnemies();
    ClearCombatProjectilesAndEffects(true);
    waveInWorld = 5;
    bossFight.Routine() = StartBossWaveLifecycle();
    if (waveText) waveText->gameObject()->SetActive(false);
    StopWaveSkipBannerRoutine();
    StartRoutine(ShowWorldStageText(worldNumber));
}

void EnemySpawnerBody::ResumeAfterBossPause() {
    if (!flow.WaitingForPlayer()) return;
    flow.SetWaitingForPlayer(false);
    flow.SetBattleBoss(true);
    // waveInWorld was parked at 4 during the wait, so the starting wave is taken from the streak
    // again. A start at wave 1 skips nothing and queues no feedback.
    waveInWorld = winStreak.StartWave(IsNormalSlotActive());
    if (skipQueue.Enabled() && waveInWorld > 1 && IsNormalSlotActive()) QueueNormalWaveSkipFeedback(waveInWorld);
    SetBossButtonVisible(false);
    if (!waves.Running()) StartSpawnWavesSafe();
}

void EnemySpawnerBody::OnAutoContinueToggle(bool value) {
    // In an eternal wave the toggle cannot be turned off: whatever value comes in, true is set and
    // saved.
    if (IsEternalWaveActive()) {
        flow.SetAutoContinue(true);
        RunSaves::AutoContinueAfterBoss.Set(true);
        PPAdapter::Save();
        return;
    }
    flow.SetAutoContinue(value);
    RunSaves::AutoContinueAfterBoss.Set(value);
    PPAdapter::Save();
    // Switching the toggle on while a won fight waits acts like the Continue tap.
    if (flow.AutoContinue() && flow.WaitingForPlayer()) ResumeAfterBossPause();
    SetupAutoProgressTooltip();
}

void EnemySpawnerBody::RestoreBossButtonState() {
    if (spawnBossButton) {
        // While a won fight waits at wave 4 neither branch below applies, so the button keeps the
        // visibility it had.
        const bool hidden = IsEternalWaveActive() || IsManualEventRunning() || waveInWorld != 4 || flow.BattleBoss();
        if (hidden) {
            SetBossButtonVisible(false);
        } else if (!flow.WaitingForPlayer()) {
            SetBossButtonVisible(true);
            if (firstBossGuide.Active()) {
                ShowFirstBossPointer();
                // Returning here skips the hide at the end, which would take down the pointer just
                // shown.
                return;
            }
        }
    }
    HideFirstBossPointer();
}

void EnemySpawnerBody::TrackBossButtonVisibility(bool force) {
    // Unscaled time keeps the guard's length the same when the game is paused or sped up. Active
    // must be asked with the same clock.
    tapGuard.Track(IsBossButtonVisible(), force, engine::Time::unscaledTime());
}

bool EnemySpawnerBody::IsBossButtonTapGuardActive() const {
    return tapGuard.Active(bossButtonTapGuardSeconds, engine::Time::unscaledTime());
}

// --- first-boss guide ---------------------------------------------------------------

bool EnemySpawnerBody::IsInDisplayWorldOne() const { return worldNumber < 11; }

bool EnemySpawnerBody::ShouldRunFirstBossTutorial() const {
    return firstBossGuide.ShouldRun(isPrestigeBoost, worldNumber);
}

// Parks the run at wave 4 with the button enabled and saves it, so the first boss waits for a tap.
void EnemySpawnerBody::TryEnterFirstBossTutorialHold() {
    if (!firstBossGuide.CanHold(isPrestigeBoost, worldNumber)) return;
    firstBossGuide.SetActive(true);
    flow.SetBattleBoss(false);
    waveInWorld = 4;
    if (spawnBossButton) spawnBossButton->interactable = true;
    SetBossButtonLabel(BossButtonLabelFightBoss);
    RestoreBossButtonState();
    ShowFirstBossPointer();
    SaveData();
}

bool EnemySpawnerBody::HasRequiredAttackLevelForFirstBossPointer() const {
    int level = GetAttackUpgradeLevel();
    // The requirement is never below 1: with 0 configured, level 0 still fails and level 1 passes.
    return level >= 0 && level >= std::max(1, firstBossPointerRequiredAttackLevel);
}

bool EnemySpawnerBody::ShouldShowFirstBossPointer() const {
    return firstBossGuide.Pointing(isPrestigeBoost, worldNumber) &&
           IsBossButtonVisible() && HasRequiredAttackLevelForFirstBossPointer();
}

// The outputs are filled in even when the result is false, so the result must be checked before
// the anchor is used. A configured anchor takes the place of the button, yet the button itself
// must still be visible.
bool EnemySpawnerBody::TryGetFirstBossPointerPlacement(engine::GameObject*& anchor, engine::Vector2& offset,
                                                   PointDirection& direction) const {
    anchor = firstBossPointerAnchor ? firstBossPointerAnchor.get()
                                    : (spawnBossButton ? spawnBossButton->gameObject() : nullptr);
    offset = firstBossPointerOffset;
    direction = firstBossPointerDirection;
    return IsBossButtonVisible() && anchor && anchor->activeInHierarchy();
}

void EnemySpawnerBody::ShowFirstBossPointer() {
    if (!useLegacyFirstBossPointer) {
        // The milestone guide points at the button through the placement query.
        HideFirstBossPointer();
        return;
    }
    // An existing pointer ends the call, so repeated calls do not stack up copies.
    if (!ShouldShowFirstBossPointer() || firstBossGuide.Pointer() || !firstBossPointerPrefab) return;
    engine::GameObject* anchor = nullptr;
    engine::Vector2 offset{};
    PointDirection direction = firstBossPointerDirection;
    if (!TryGetFirstBossPointerPlacement(anchor, offset, direction)) return;
    // The guide pointer has to be both granted and owned before a copy is made.
    if (!RequestBossGuidePointer() || !OwnsBossGuidePointer()) return;
    engine::GameObject* pointer = engine::Instantiate(firstBossPointerPrefab.get(), &anchor->transform(), false);
    if (!pointer) return;
    // A pointer with a RectTransform is offset by its anchored position, any other by its local
    // position under the anchor.
    if (auto* rect = engine::RectTransform::Of(pointer)) rect->anchoredPosition = offset;
    else pointer->transform().SetLocalPosition({offset.x, offset.y, 0.0f});
    if (auto* hand = pointer->GetComponent<GuidePointer>()) hand->SetDirection(direction);
    firstBossGuide.SetPointer(pointer);
}

void EnemySpawnerBody::HideFirstBossPointer() {
    // TakePointer hands over the stored pointer for destruction. The claim on the guide pointer is
    // released even when there was none to destroy.
    if (engine::GameObject* pointer = firstBossGuide.TakePointer()) engine::Destroy(pointer);
    ReleaseBossGuidePointer();
}

// --- wave-skip feedback -----------------------------------------------------------------

void EnemySpawnerBody::StopWaveSkipBannerRoutine() {
    // A banner routine stopped midway cannot hide its own labels, so they are hidden here.
    StopRoutine(skipQueue.BannerRoutine());
    skipQueue.BannerRoutine() = {};
    waveSkip.HideWaveSkipLabels();
}
