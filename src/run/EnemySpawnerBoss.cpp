// The timed boss fight of wave 5, its outcomes and the win streak that picks
// the next world's starting wave.
#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "run/EnemySpawnerBody.h"
#include "state/RunSaves.h"

namespace {
// Runs the boss fight as one coroutine, SpawnBossWave, which brings in the boss, steps the clock
// frame by frame and then settles on time-up, game over or win. StartBossWaveLifecycle starts it,
// while StopCurrentBossFight and ResetBossFightStateForManualRetry put the state back from
// outside. They share bossFight, bossClock, cleanup and flow, and an end that does not lead
// straight into the next world parks waveInWorld at 4, where the boss button can start a fight
// again. On a win the world number and streak go up before the next starting wave is worked out.
void StopBossMusic() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
}
}  // namespace

// The last digit of the world picks the seconds: world 20 gets 40, world 25 gets 35, world 21 gets
// 30. SpawnBoss uses the same digit tests to choose the boss, so the two belong together.
float EnemySpawnerBody::GetBossTimerBase() const {
    if (worldNumber % 10 == 0) return 40.0f;
    if (worldNumber % 10 == 5) return 35.0f;
    return 30.0f;
}

// Begin comes first, so bossFight is already set up when the routine runs. The handle is only
// returned; StartBossFightFromCurrentState stores it in bossFight.Routine().
engine::RoutineHandle EnemySpawnerBody::StartBossWaveLifecycle() {
    ResetEternalModifierRuntimeState();
    bossFight.Begin();
    return StartRoutine(SpawnBossWave());
}

void EnemySpawnerBody::NotifyBossFightEnded(std::string_view) {
    // However the fight stopped, its boss no longer pays what the announcement says.
    HideEternalBossRewardText();
    // More than one path can report the end of the same fight, so the event is raised only when
    // TakeEndNotice grants it. The reason passed by callers is not used here.
    if (bossFight.TakeEndNotice()) OnBossFightEnded().Raise();
}

void EnemySpawnerBody::RefillCastle() {
    if (!lifeManager) return;
    lifeManager->currentHealth = lifeManager->maxHealth;
    lifeManager->UpdateUI();
}

// The fill image is not switched here: SpawnBossWave turns it on and ResetBossTimerFillVisuals
// turns it off.
void EnemySpawnerBody::ShowBossTimerDisplay(bool visible) {
    if (bossTimerText) bossTimerText->gameObject()->SetActive(visible);
    if (bossTimerBackground) bossTimerBackground->SetActive(visible);
}

void EnemySpawnerBody::SetBossTimerText(const std::string& text) {
    if (bossTimerText) bossTimerText->SetText(text);
}

// Each co_await gives control back, so worldNumber, gameOver and the flow flags may differ when
// the routine resumes. eternalSlot is read once, which keeps one set of rules for the whole fight.
engine::Routine EnemySpawnerBody::SpawnBossWave() {
    // 1. Set-up.
    const bool eternalSlot = IsEternalWaveActive();
    cleanup.BeginWave(*this);
    bossClock.ClearEnrage();
    // Taken before enrage can repaint the bar, because step 4 and ResetBossTimerFillVisuals
    // restore the colour from it.
    CacheBossTimerFillDefaultColor();
    ResetCastleEternalRegenDebuff();
    RemoveActiveOverflowPortalWithoutKill("boss_start");

    // 2. The boss comes in.
    ResetCastleThorns();
    if (!IsEternalRun() && BossFightScreen) {
        BossFightScreen->SetActive(true);
        if (bossFightScreenTitle) bossFightScreenTitle->SetText("Boss Fight");
        // The panel closes on its own routine, so the fight goes on without waiting those three
        // seconds.
        StartRoutine(DeactivatePanelAfterDelay(3.0f));
    }
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StartBossMusic();
    SpawnBoss();
    ResetSpellCooldowns();
    ClearSpellProjectilesAndTraps();

    // 3. Eternal adds come before the clock.
    if (IsEternalRun()) co_await RunEternalBossWaveAdds();

    // 4. The clock.
    bossClock.SetActive(true);
    // The seconds are loaded only after the adds routine has finished, so time spent there does
    // not come off the boss timer.
    bossClock.Start(GetBossTimerBase());
    // In this mode the loop does not tick the clock: the bar stays full and the label counts whole
    // elapsed seconds upwards, 2.9 showing as 2.
    const bool infinite = isPrestigeBoost && !eternalSlot;
    ShowBossTimerDisplay(true);
    if (bossTimerFillImage) {
        bossTimerFillImage->fillAmount = 1.0f;
        if (timerFillColour.Colour()) bossTimerFillImage->color = *timerFillColour.Colour();
        bossTimerFillImage->gameObject()->SetActive(true);
    }
    if (lifeManager) lifeManager->ActivateInvulnerability();
    RefillCastle();
    float elapsed = 0;

    // 5. Until the field is clear or the time is up.
    while (bossClock.TimeLeft() || eternalSlot) {
        if (!HasProgressBlockingEnemies()) break;
        // An expired clock does not end the loop in the eternal slot; a cleared field or a beaten
        // boss does. Adds may still be standing at this point, and step 6 waits for them.
        if (eternalSlot && cleanup.BossDefeatedThisWave()) break;
        float dt = engine::Time::deltaTime();
        if (!infinite) {
            // A true from Tick matters only in the eternal slot, where it sets off the enrage.
            // Elsewhere a spent clock ends the loop through its condition.
            if (bossClock.Tick(dt) && eternalSlot) TriggerBossTimerEnrage();
        }
        elapsed += dt;
        if (bossTimerFillImage)
            bossTimerFillImage->fillAmount = infinite ? 1.0f : bossClock.Fill();
        if (eternalSlot && !infinite && bossClock.Enraged()) {
            // Ties go to the even number: 12.5 is shown as 12 and 13.5 as 14.
            double bonus = engine::text::RoundHalfToEven(static_cast<double>(GetCurrentBossEnrageAttackSpeedBonusPercent()));
            SetBossTimerText("Enraged +" + engine::text::FormatInt(static_cast<long long>(bonus)) + "% ATS");
        } else if (infinite) {
            SetBossTimerText(engine::text::FormatInt(static_cast<long long>(std::floor(elapsed))));
        } else {
            // Rounding up keeps a 1 on screen while 0.2 seconds remain, so 0 appears only once the
            // time is gone.
            SetBossTimerText(engine::text::FormatInt(static_cast<long long>(std::max(0.0f, std::ceil(bossClock.Seconds())))));
        }
        co_await engine::NextFrame{};
    }

    // 6. An eternal boss is down: its adds still have to go.
    if (eternalSlot && cleanup.BossDefeatedThisWave())
        while (HasProgressBlockingEnemies() && !gameOver) co_await engine::NextFrame{};

    // 7.
    bossClock.SetActive(false);
    ShowBossTimerDisplay(false);

    // 8. Outcome.
    const bool blocking = HasProgressBlockingEnemies();
    // Time-up needs both a spent clock and something still blocking, so a boss that falls as the
    // clock runs out counts as a win unless the game is over.
    if (!eternalSlot && !bossClock.TimeLeft() && blocking) {
        NotifyMilestoneBossAttempted(worldNumber);
        if (DamageMeterManager::Instance) DamageMeterManager::Instance->ResetMeter();
        // One handle tracks the status text. The old routine is stopped before the handle is
        // overwritten, or it would run on with nothing left to stop it.
        StopRoutine(texts.StatusRoutine());
        texts.StatusRoutine() = StartRoutine(ShowTimeIsUpText());
        if (isPrestigeBoost) {
            ReturnToNormalRunAfterEternalTimeout();
        } else {
            NotifyBossFightEnded("time_up");
            ClearAllEnemies();
            flow.SetBattleBoss(false);
            waveInWorld = 4;
            flow.SetWaitingForPlayer(false);
            ResetNormalBossWinStreak();
            RefillCastle();
            SetBossButtonVisible(true);
            if (spawnBossButton) spawnBossButton->interactable = true;
            SetBossButtonLabel(BossButtonLabelFightBoss);
            SaveData();
        }
    } else if (gameOver) {
        NotifyMilestoneBossAttempted(worldNumber);
        NotifyBossFightEnded("game_over");
        ClearAllEnemies();
        waveInWorld = 4;
        ResetNormalBossWinStreak();
        SetBossButtonVisible(true);
        flow.SetBattleBoss(false);
    } else {
        // Events, records and the leaderboard all get this copy, the world just beaten, and
        // worldNumber itself moves on only after the wait below.
        const int beaten = worldNumber;
        NotifyMilestoneBossAttempted(beaten);
        if (lifeManager) lifeManager->ActivateInvulnerability();
        RefillCastle();
        if (IsEternalRun()) RecordEternalWorldBeaten(beaten);
        NotifyEternalBossWaveCompleted();
        OnBossDefeated().Raise(beaten);
        NotifyBossFightEnded("won");
        SubmitCompletedWorldToLeaderboard(beaten);
        OnWorldNumberChanged().Raise(beaten);
        playHearts();
        // A rushed eternal win waits for cleanup's own delay, a win outside the eternal run waits
        // two seconds, and any other win goes on at once.
        if (eternalSlot && cleanup.RushedThisWave()) co_await engine::WaitForSeconds(cleanup.VisualDelay());
        else if (!IsEternalRun()) co_await engine::WaitForSeconds(2.0f);

        ++worldNumber;
        BeginEnemyPoolWarmupForCurrentWorld();
        IncrementNormalBossWinStreak();
        // Tested after the step up, so reaching the unlock world is enough: with an unlock world
        // of 11, beating world 10 passes. The saved flag keeps the event from being raised again
        // on later wins.
        if (worldNumber >= GetEternalUnlockWorldNumber() && !RunSaves::PrestigeSystemUnlocked.Get()) {
            RunSaves::PrestigeSystemUnlocked.Set(true);
            MyGame::PPAdapter::Save();
            OnPrestigeSystemUnlocked().Raise();
        }
        // The streak was raised just above, so this win already counts towards the starting wave.
        int startWave = ResolveStartingWaveAfterBoss();
        waveInWorld = startWave;
        QueueNormalWaveSkipFeedback(startWave);
        if (flow.AutoContinue()) {
            SaveData();
        } else {
            // The wave worked out above is put aside while the player is awaited;
            // ResumeAfterBossPause asks winStreak for it again.
            waveInWorld = 4;
            flow.SetBattleBoss(false);
            flow.SetWaitingForPlayer(true);
            SetBossButtonVisible(true);
            if (spawnBossButton) spawnBossButton->interactable = true;
            SetBossButtonLabel(BossButtonLabelContinue);
            SaveData();
        }
    }

    // 9. Closing steps.
    HideEternalBossRewardText();
    bossClock.SetActive(false);
    ShowBossTimerDisplay(false);
    StopBossMusic();
    if (BossFightScreen && BossFightScreen->activeSelf()) StartRoutine(DeactivatePanelAfterDelay(0.1f));
    ResetBossTimerFillVisuals(true);
    // The handle is emptied, not stopped, because it stands for this very routine, which still has
    // lines to run.
    bossFight.Routine() = {};
    bossFight.ForgetBoss();
    cleanup.Clear(*this);
    // Covers a win under auto-continue and also a time-up, which can go back to farming at wave 4.
    // The Running test prevents a second wave loop.
    if (!gameOver && !spawnWavesCoroutine.Running() && flow.AutoContinue() && !flow.WaitingForPlayer())
        StartSpawnWavesSafe();
}

void EnemySpawnerBody::StopCurrentBossFight() {
    // Read before the teardown, since the lines below clear the routine, the clock and the boss
    // from which an active fight is told.
    const bool wasActive = IsBossFightActive();
    // A stopped routine never reaches its closing steps, so this method does the needed ones
    // itself.
    StopRoutine(bossFight.Routine());
    bossFight.Routine() = {};
    bossClock.SetActive(false);
    ShowBossTimerDisplay(false);
    StopBossMusic();
    ClearAllEnemies();
    // The boss went back to its pool with the field; a stale reference would keep
    // the fight counting as active.
    bossFight.ForgetBoss();
    StopRoutine(spawnWavesCoroutine);
    spawnWavesCoroutine = {};
    if (wasActive) NotifyBossFightEnded("stopped");
    flow.SetBattleBoss(false);
    waveInWorld = 4;
    // The button may still read "Continue" from the win before this fight.
    SetBossButtonStartLabel();
    SetBossButtonVisible(true);
    SaveData();
    HideEternalBossRewardText();
}

// Resets state only: the fight's routine is not stopped and the field is not cleared here.
// notifyAttempt lets a caller leave the milestone attempt uncounted.
void EnemySpawnerBody::ResetBossFightStateForManualRetry(std::string_view reason, bool notifyAttempt) {
    NotifyBossFightEnded(reason);
    if (notifyAttempt) NotifyMilestoneBossAttempted(worldNumber);
    flow.SetBattleBoss(false);
    waveInWorld = 4;
    flow.SetWaitingForPlayer(false);
    bossClock.Clear();
    bossFight.ForgetBoss();
    cleanup.BeginWave(*this);
    if (IsNormalSlotActive()) ResetNormalBossWinStreak();
    ShowBossTimerDisplay(false);
    ResetBossTimerFillVisuals(true);
    if (spawnBossButton) {
        spawnBossButton->interactable = true;
        SetBossButtonLabel(GetBossButtonStartLabel());
        SetBossButtonVisible(!IsEternalWaveActive());
    }
}

// Null when no boss is recorded or it has no EnemyMovement. Of a pair that SpawnBoss picks itself,
// this is the left one.
EnemyMovement* EnemySpawnerBody::GetCurrentBoss() const {
    engine::GameObject* boss = bossFight.Boss();
    return boss ? boss->GetComponent<EnemyMovement>() : nullptr;
}

// The side is drawn anew on each call, so two calls for the same boss can give opposite places.
engine::Vector3 EnemySpawnerBody::GetBossSpawnPosition() const {
    float x = worldNumber % 10 == 0 ? 4.69f : 3.7f;
    if (engine::Random::value() < 0.5f) x = -x;
    return {x, 2.0f, 0.0f};
}

void EnemySpawnerBody::TriggerBossTimerEnrage() {
    if (!bossClock.TryEnrage()) return;
    if (bossTimerFillImage) bossTimerFillImage->color = bossTimerEnrageFillColor;
    // begin() closes the list's holes, so it is read before end(): as two arguments of one
    // call their order is unspecified, and an end read first would be left past the new end.
    const EnemyList& live = enemyRegister.Enemies();
    const auto first = live.begin();
    // Enraging works on a copy, so a change to the register during the calls cannot upset the
    // loop.
    const std::vector<engine::Ref<engine::GameObject>> standing(first, live.end());
    for (auto& ref : standing) {
        auto* enemy = ref ? ref->GetComponent<EnemyMovement>() : nullptr;
        if (enemy && enemy->isBoss) StartBossTimerEnrageOn(enemy);
    }
}

// Takes the highest bonus, not the sum: bosses at 20 and 35 percent give 35. The recorded boss is
// asked only when the register yields nothing, and 0 means no enraged boss was found.
float EnemySpawnerBody::GetCurrentBossEnrageAttackSpeedBonusPercent() const {
    float best = 0;
    for (auto& ref : enemyRegister.Enemies()) {
        auto* enemy = ref ? ref->GetComponent<EnemyMovement>() : nullptr;
        if (enemy && enemy->isBoss && enemy->IsBossTimerEnraged())
            best = std::max(best, GetBossEnrageAttackSpeedBonusPercent(enemy));
    }
    if (best <= 0) {
        EnemyMovement* boss = GetCurrentBoss();
        if (boss && boss->IsBossTimerEnraged()) best = GetBossEnrageAttackSpeedBonusPercent(boss);
    }
    return best;
}

void EnemySpawnerBody::CacheBossTimerFillDefaultColor() {
    if (bossTimerFillImage) timerFillColour.Remember(bossTimerFillImage->color);
}

void EnemySpawnerBody::ResetBossTimerFillVisuals(bool hide) {
    if (!bossTimerFillImage) return;
    if (timerFillColour.Colour()) bossTimerFillImage->color = *timerFillColour.Colour();
    if (hide) bossTimerFillImage->gameObject()->SetActive(false);
}

engine::Routine EnemySpawnerBody::DeactivatePanelAfterDelay(float delay) {
    co_await engine::WaitForSeconds(delay);
    // Tested after the wait, because the panel may have gone in the meantime.
    if (BossFightScreen) BossFightScreen->SetActive(false);
}

void EnemySpawnerBody::playHearts() {
    if (prestigeSuspended) return;
    if (animator) animator->SetTrigger("ifWin");
    StopRoutine(texts.StatusRoutine());
    texts.StatusRoutine() = StartRoutine(ShowVictoryText());
}

// --- win streak (normal slot only) ----------------------------------------------------

void EnemySpawnerBody::LoadNormalBossWinStreak() { winStreak.Load(IsNormalSlotActive()); }

void EnemySpawnerBody::SaveNormalBossWinStreak() { winStreak.Save(IsNormalSlotActive()); }

void EnemySpawnerBody::IncrementNormalBossWinStreak() { winStreak.Increment(IsNormalSlotActive()); }

void EnemySpawnerBody::ResetNormalBossWinStreak() {
    // Queued wave-skip feedback is dropped along with the streak, but only when Reset reports
    // true.
    if (winStreak.Reset(IsNormalSlotActive())) skipQueue.Clear();
}

int EnemySpawnerBody::ResolveStartingWaveAfterBoss() const { return winStreak.StartWave(IsNormalSlotActive()); }
