// The timed boss fight of wave 5, its outcomes and the win streak that picks
// the next world's starting wave.
#include "run/BossWave.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "run/BossFight.h"
#include "run/BossTimer.h"
#include "run/BossTimerFillColour.h"
#include "run/EnemyList.h"
#include "run/EnemySpawner.h"
#include "run/RunFlow.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

namespace {
void StopBossMusic() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
}

// Goes through here on each frame of the fight, so a scene without the timer label simply shows no
// text.
void SetTimerText(const SpawnerSceneRefs& scene, const std::string& text) {
    if (scene.bossTimerText) scene.bossTimerText->SetText(text);
}
}  // namespace

// The last digit of the world number decides, with 0 tested before 5: world 20 gives 40, world 25
// gives 35 and world 21 gives 30. BossTimer::Start adds the bought seconds on top, so world 25
// with a bonus of 5 runs for 40 seconds.
float BossWave::TimerBase(int world) {
    if (world % 10 == 0) return 40.0f;
    if (world % 10 == 5) return 35.0f;
    return 30.0f;
}

// Begin comes before the routine starts, because Run may end the fight and its end notice has to
// be pending by then. The caller keeps the returned handle in Fight().Routine(), which is where
// Stop looks for it.
engine::RoutineHandle BossWave::Start(Host& host) {
    host.ResetEternalModifiers();
    host.Fight().Begin();
    return host.StartHostRoutine(Run(host));
}

// The reason is not read here. The reward is hidden on every call, while the event depends on
// TakeEndNotice, so a second call for the same fight raises nothing.
void BossWave::NotifyEnded(Host& host, std::string_view) {
    // However the fight stopped, its boss no longer pays what the announcement says.
    host.HideEternalBossReward();
    if (host.Fight().TakeEndNotice()) EnemySpawner::OnBossFightEnded().Raise();
}

void BossWave::RefillCastle(Host& host) {
    LifeManager* life = host.SceneObjects().lifeManager.get();
    if (!life) return;
    life->currentHealth = life->maxHealth;
    life->UpdateUI();
}

// Covers the text and its background only. The fill image is switched on in Run and off in
// ResetTimerFill.
void BossWave::ShowTimer(const SpawnerSceneRefs& scene, bool visible) {
    if (scene.bossTimerText) scene.bossTimerText->gameObject()->SetActive(visible);
    if (scene.bossTimerBackground) scene.bossTimerBackground->SetActive(visible);
}

// A coroutine that can be cut off at any co_await, in which case its closing steps do not run and
// Stop does them instead. The host must outlive it, since references to its parts are held across
// the waits. Whether this is an eternal slot fight is read once at the start, so the rules stay
// the same until the end.
engine::Routine BossWave::Run(Host& host) {
    const SpawnerSceneRefs& scene = host.SceneObjects();
    BossTimer& clock = host.Clock();
    RunFlow& flow = host.Flow();

    // 1. Set-up.
    const bool eternalSlot = RunView::IsEternalWaveActive();
    host.BeginCleanupWave();
    // Without this, TryEnrage would still refuse from an earlier fight and the bosses would not be
    // enraged in this one.
    clock.ClearEnrage();
    RememberTimerFill(host);
    host.ResetCastleRegenDebuff();
    host.RemoveOverflowPortal("boss_start");

    // 2. The boss comes in.
    host.ResetThorns();
    if (!host.InEternalWaveRun() && scene.BossFightScreen) {
        scene.BossFightScreen->SetActive(true);
        if (scene.bossFightScreenTitle) scene.bossFightScreenTitle->SetText("Boss Fight");
        // Runs as a routine of its own, so the fight goes on while the panel is still up.
        host.StartHostRoutine(HidePanelAfter(host, 3.0f));
    }
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StartBossMusic();
    // The boss has to be on the field before step 5, whose loop ends at once when nothing blocks
    // the wave.
    host.PlaceWorldBoss();
    host.ResetSpells();
    host.ClearSpellEffects();

    // 3. Eternal adds come before the clock.
    if (host.InEternalWaveRun()) co_await host.EternalBossWaveAdds();

    // 4. The clock.
    clock.SetActive(true);
    clock.Start(TimerBase(host.CurrentWorld()));
    // With the boost outside the eternal slot the clock is never ticked: the bar stays full, the
    // text counts up, and the loop ends when the field is clear.
    const bool infinite = host.IsEternalBoost() && !eternalSlot;
    ShowTimer(scene, true);
    if (engine::Image* fill = scene.bossTimerFillImage.get()) {
        fill->fillAmount = 1.0f;
        if (host.TimerFillColour().Colour()) fill->color = *host.TimerFillColour().Colour();
        fill->gameObject()->SetActive(true);
    }
    if (scene.lifeManager) scene.lifeManager->ActivateInvulnerability();
    RefillCastle(host);
    float elapsed = 0;

    // 5. Until the field is clear or the time is up.
    while (clock.TimeLeft() || eternalSlot) {
        // In the eternal slot the loop goes on past zero, so this check and the next one are its
        // only ways out.
        if (!host.HasBlockingEnemies()) break;
        if (eternalSlot && host.BossDefeatedThisWave()) break;
        float dt = engine::Time::deltaTime();
        if (!infinite) {
            // Tick returns true on every frame the clock stands at zero, so this call repeats;
            // TryEnrage lets only the first one through.
            if (clock.Tick(dt) && eternalSlot) TriggerEnrage(host);
        }
        elapsed += dt;
        if (scene.bossTimerFillImage) scene.bossTimerFillImage->fillAmount = infinite ? 1.0f : clock.Fill();
        if (eternalSlot && !infinite && clock.Enraged()) {
            // Halves go to the even neighbour: 12.5 shows as 12 and 13.5 as 14.
            double bonus = engine::text::RoundHalfToEven(static_cast<double>(EnrageBonusPercent(host)));
            SetTimerText(scene, "Enraged +" + engine::text::FormatInt(static_cast<long long>(bonus)) + "% ATS");
        } else if (infinite) {
            SetTimerText(scene, engine::text::FormatInt(static_cast<long long>(std::floor(elapsed))));
        } else {
            // Rounded up, so 0.2 seconds left still reads 1 and 0 appears only once the time is
            // up.
            SetTimerText(scene, engine::text::FormatInt(static_cast<long long>(std::max(0.0f, std::ceil(clock.Seconds())))));
        }
        co_await engine::NextFrame{};
    }

    // 6. An eternal boss is down: its adds still have to go.
    if (eternalSlot && host.BossDefeatedThisWave())
        while (host.HasBlockingEnemies() && !host.IsRunOver()) co_await engine::NextFrame{};

    // 7.
    clock.SetActive(false);
    ShowTimer(scene, false);

    // 8. Outcome.
    const bool blocking = host.HasBlockingEnemies();
    // Losing on time needs an enemy still blocking. A boss that falls in the same frame the clock
    // reaches zero leaves the field clear, and the fight falls through to the later branches.
    if (!eternalSlot && !clock.TimeLeft() && blocking) {
        host.NoteBossAttempted(host.CurrentWorld());
        if (DamageMeterManager::Instance) DamageMeterManager::Instance->ResetMeter();
        host.ShowTimeIsUpLine();
        if (host.IsEternalBoost()) {
            host.ReturnHomeAfterEternalTimeout();
        } else {
            NotifyEnded(host, "time_up");
            host.ClearField();
            flow.SetBattleBoss(false);
            host.SetCurrentWave(4);
            flow.SetWaitingForPlayer(false);
            host.ResetWinStreak();
            RefillCastle(host);
            host.SetBossButtonShown(true);
            if (scene.spawnBossButton) scene.spawnBossButton->interactable = true;
            host.SetBossButtonText(EnemySpawner::BossButtonLabelFightBoss);
            host.SaveRun();
        }
    } else if (host.IsRunOver()) {
        host.NoteBossAttempted(host.CurrentWorld());
        NotifyEnded(host, "game_over");
        host.ClearField();
        host.SetCurrentWave(4);
        host.ResetWinStreak();
        host.SetBossButtonShown(true);
        flow.SetBattleBoss(false);
    } else {
        // Kept because the world number moves on further down, while the record, the events and
        // the submission are all about the world just beaten.
        const int beaten = host.CurrentWorld();
        host.NoteBossAttempted(beaten);
        if (scene.lifeManager) scene.lifeManager->ActivateInvulnerability();
        RefillCastle(host);
        if (host.InEternalWaveRun()) host.RecordEternalWorld(beaten);
        host.NoteEternalBossWaveCompleted();
        RunView::OnBossDefeated().Raise(beaten);
        NotifyEnded(host, "won");
        host.SubmitWorld(beaten);
        RunView::OnWorldNumberChanged().Raise(beaten);
        Celebrate(host);
        // The pause comes before the world number changes, so the beaten world is still the
        // current one while the victory shows. An eternal fight whose cleanup was not rushed goes
        // on without a pause.
        if (eternalSlot && host.CleanupRushedThisWave()) co_await engine::WaitForSeconds(host.CleanupVisualDelay());
        else if (!host.InEternalWaveRun()) co_await engine::WaitForSeconds(2.0f);

        // Raised before the pools are warmed and the unlock is checked, as both work on the new
        // world: with an unlock world of 20, beating world 19 is enough.
        host.SetCurrentWorld(host.CurrentWorld() + 1);
        host.WarmPoolsForWorld();
        host.IncrementWinStreak();
        if (host.CurrentWorld() >= host.EternalUnlockWorld() && !RunSaves::PrestigeSystemUnlocked.Get()) {
            RunSaves::PrestigeSystemUnlocked.Set(true);
            MyGame::PPAdapter::Save();
            EnemySpawner::OnPrestigeSystemUnlocked().Raise();
        }
        // Read after the streak has been raised, so this win already counts towards the starting
        // wave.
        int startWave = host.StartingWaveAfterWin();
        host.SetCurrentWave(startWave);
        host.QueueWaveSkipFeedback(startWave);
        if (flow.AutoContinue()) {
            host.SaveRun();
        } else {
            // Without auto-continue the wave just chosen is replaced by wave 4, and the save below
            // stores that along with the waiting state.
            host.SetCurrentWave(4);
            flow.SetBattleBoss(false);
            flow.SetWaitingForPlayer(true);
            host.SetBossButtonShown(true);
            if (scene.spawnBossButton) scene.spawnBossButton->interactable = true;
            host.SetBossButtonText(BossButtonLabelContinue);
            host.SaveRun();
        }
    }

    // 9. Closing steps.
    host.HideEternalBossReward();
    clock.SetActive(false);
    ShowTimer(scene, false);
    StopBossMusic();
    // A fight that ends before the opening delay has passed would otherwise leave its panel on the
    // screen for the rest of it.
    if (scene.BossFightScreen && scene.BossFightScreen->activeSelf()) host.StartHostRoutine(HidePanelAfter(host, 0.1f));
    ResetTimerFill(host, true);
    // The handle and the boss are dropped before StartWaveLoop is tried, because the loop does not
    // start while a fight holds the field.
    host.Fight().Routine() = {};
    host.Fight().ForgetBoss();
    host.ClearCleanup();
    // Reached after a win or a time-up. A fallen castle, a loop already running or a player who
    // still has to press the button keeps it from starting.
    if (!host.IsRunOver() && !host.WaveLoopRunning() && flow.AutoContinue() && !flow.WaitingForPlayer())
        host.StartWaveLoop();
}

void BossWave::Stop(Host& host) {
    BossFight& fight = host.Fight();
    // Read first, because the steps below clear the routine and the boss that mark a fight as
    // active. It decides whether an end is told at all.
    const bool wasActive = host.FlowBossFightActive();
    host.StopHostRoutine(fight.Routine());
    fight.Routine() = {};
    host.Clock().SetActive(false);
    ShowTimer(host.SceneObjects(), false);
    StopBossMusic();
    host.ClearField();
    // The boss went back to its pool with the field; a stale reference would keep
    // the fight counting as active.
    fight.ForgetBoss();
    host.StopWaveLoop();
    if (wasActive) NotifyEnded(host, "stopped");
    host.Flow().SetBattleBoss(false);
    host.SetCurrentWave(4);
    // The button may still read "Continue" from the win before this fight.
    host.SetBossButtonStartText();
    host.SetBossButtonShown(true);
    host.SaveRun();
    host.HideEternalBossReward();
}

// Neither stops the fight's routine nor clears the field; it only puts the flow, clock, boss
// reference and button back. The win streak is lost in the normal slot only.
void BossWave::ResetForRetry(Host& host, std::string_view reason, bool notifyAttempt) {
    NotifyEnded(host, reason);
    if (notifyAttempt) host.NoteBossAttempted(host.CurrentWorld());
    host.Flow().SetBattleBoss(false);
    host.SetCurrentWave(4);
    host.Flow().SetWaitingForPlayer(false);
    host.Clock().Clear();
    host.Fight().ForgetBoss();
    host.BeginCleanupWave();
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Normal) host.ResetWinStreak();
    ShowTimer(host.SceneObjects(), false);
    ResetTimerFill(host, true);
    if (engine::Button* button = host.SceneObjects().spawnBossButton.get()) {
        button->interactable = true;
        host.SetBossButtonStartText();
        // During an eternal wave the button gets its text but stays hidden.
        host.SetBossButtonShown(!RunView::IsEternalWaveActive());
    }
}

EnemyMovement* BossWave::CurrentBoss(const Host& host) {
    engine::GameObject* boss = host.Fight().Boss();
    return boss ? boss->GetComponent<EnemyMovement>() : nullptr;
}

void BossWave::TriggerEnrage(Host& host) {
    // The guard for the whole method: later calls in the same fight neither tint the fill nor
    // enrage again.
    if (!host.Clock().TryEnrage()) return;
    if (engine::Image* fill = host.SceneObjects().bossTimerFillImage.get())
        fill->color = host.DesignerRecord().bossTimerEnrageFillColor;
    // begin() closes the list's holes, so it is read before end(): as two arguments of one
    // call their order is unspecified, and an end read first would be left past the new end.
    const EnemyList& live = host.FieldEnemies();
    const auto first = live.begin();
    // A copy is walked, so the loop does not depend on the live list staying unchanged while
    // EnrageBoss runs.
    const std::vector<engine::Ref<engine::GameObject>> standing(first, live.end());
    for (auto& ref : standing) {
        auto* enemy = ref ? ref->GetComponent<EnemyMovement>() : nullptr;
        if (enemy && enemy->isBoss) host.EnrageBoss(enemy);
    }
}

// Takes the maximum, not the sum: a pair at 20 and 35 shows 35. If no enraged boss in the list
// gives a bonus above zero, the fight's own boss is asked, and with none enraged the result is 0.
float BossWave::EnrageBonusPercent(const Host& host) {
    float best = 0;
    for (auto& ref : host.FieldEnemies()) {
        auto* enemy = ref ? ref->GetComponent<EnemyMovement>() : nullptr;
        if (enemy && enemy->isBoss && enemy->IsBossTimerEnraged())
            best = std::max(best, host.BossEnrageBonusPercent(enemy));
    }
    if (best <= 0) {
        EnemyMovement* boss = CurrentBoss(host);
        if (boss && boss->IsBossTimerEnraged()) best = host.BossEnrageBonusPercent(boss);
    }
    return best;
}

// Has to run before TriggerEnrage can tint the fill, or the enrage colour would be kept as the
// normal one.
void BossWave::RememberTimerFill(Host& host) {
    if (engine::Image* fill = host.SceneObjects().bossTimerFillImage.get()) host.TimerFillColour().Remember(fill->color);
}

// With no colour remembered yet, the fill keeps the one it has.
void BossWave::ResetTimerFill(Host& host, bool hide) {
    engine::Image* fill = host.SceneObjects().bossTimerFillImage.get();
    if (!fill) return;
    if (host.TimerFillColour().Colour()) fill->color = *host.TimerFillColour().Colour();
    if (hide) fill->gameObject()->SetActive(false);
}

engine::Routine BossWave::HidePanelAfter(Host& host, float delay) {
    co_await engine::WaitForSeconds(delay);
    // Looked up again after the wait instead of being held across it. Hiding a panel that is
    // already hidden changes nothing, so the opening and closing routines may overlap.
    if (host.SceneObjects().BossFightScreen) host.SceneObjects().BossFightScreen->SetActive(false);
}

void BossWave::Celebrate(Host& host) {
    if (host.EternalSuspended()) return;
    if (host.SceneObjects().animator) host.SceneObjects().animator->SetTrigger("ifWin");
    host.ShowVictoryLine();
}
