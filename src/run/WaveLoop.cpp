// The wave loop: five waves a world, three growing ones, the farming wave and
// the boss fight, each normal wave paced by the crowd on the field; and the run's start.
#include "run/WaveLoop.h"

#include <algorithm>
#include <cmath>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Toggle.h"
#include "run/EliteBadLuck.h"
#include "run/FieldSpawns.h"
#include "run/RunFlow.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"
#include "state/RunSaves.h"

float WaveLoop::WaveSizeFactor(int wave) {
    switch (wave) {
        case 1: return 0.25f;
        case 2: return 0.5f;
        case 3: return 0.75f;
        default: return 1.0f;
    }
}

// The pressure multiplier cannot fall below the tuned minimum. With a gap of 0.5 s, a minimum of
// 0.2 and a pressure of 0.1, the result is 0.5 * 0.2 = 0.1 s.
float WaveLoop::BetweenEnemiesDelay(const SpawnerTuning& tuning, float pressureDelayMultiplier) {
    return std::max(0.01f, tuning.betweenEnemies * std::max(tuning.minOverflowSpawnDelayMultiplier, pressureDelayMultiplier));
}

// The gap shrinks with the share of the wave already spawned, raised to the ramp's power. With 10
// of 20 steps done, power 2 and end multiplier 0.4, the share is 0.5, the ramp 0.25 and the factor
// 1 - 0.6 * 0.25 = 0.85. After the last step it reaches 0.4. Fewer than two planned steps leave
// the gap unchanged.
float WaveLoop::RampDelay(const SpawnerTuning& tuning, float betweenDelay, int spawnedCount, int planned) {
    float d = betweenDelay;
    if (planned < 2 || !tuning.enableWaveFourSpawnRamp) return d;
    float p = std::clamp(static_cast<float>(std::max(0, spawnedCount)) / static_cast<float>(planned), 0.0f, 1.0f);
    float r = std::clamp(std::pow(p, std::max(1.0f, tuning.waveFourSpawnRampPower)), 0.0f, 1.0f);
    float e = std::clamp(tuning.waveFourSpawnRampEndDelayMultiplier, 0.05f, 1.0f);
    return std::max(0.01f, d * (1.0f + (e - 1.0f) * r));
}

// The counts are rounded up: 10 planned spawns give 3, 5 and 8, and 4 give 1, 2 and 3. With three
// or fewer spawns, or elites off, the list stays empty.
WaveLoop::EliteCheckpoints WaveLoop::MakeEliteCheckpoints(bool elitesOn, int planned) {
    EliteCheckpoints out;
    if (elitesOn && planned > 3)
        for (float f : {0.25f, 0.5f, 0.75f}) out.at[out.count++] = static_cast<int>(std::ceil(static_cast<float>(planned) * f));
    return out;
}

// --- the start ------------------------------------------------------------------------

void WaveLoop::StartGame(Host& host) {
    using MyGame::PPAdapter;
    // This comes first because the warm-up may reload the saved run, so state read earlier could
    // be replaced. The warm-up calls the start again when it ends.
    if (host.QueueStartUntilStartupWarmupComplete()) return;
    if (host.IsEternalPathChoicePending()) {
        host.ShowEternalPathChoice();
        return;
    }
    if (host.InEternalWaveRun()) {
        RunFlow& flow = host.Flow();
        // Both flags would stop the run: StartSafe refuses while the revive panel's pause is set,
        // and the loop ends after one pass while the player is waited for.
        flow.SetPausedByRevivePanel(false);
        flow.SetWaitingForPlayer(false);
        // The stored flags are written and saved before the practice intro, which may leave this
        // method early.
        RunSaves::PrestigePausedByRevive.Set(false);
        RunSaves::AutoContinueAfterBoss.Set(true);
        PPAdapter::Save();
        if (const auto& toggle = host.SceneObjects().autoProgressToggle) toggle->gameObject()->SetActive(false);
        host.PlayBoostEffect();
        // When the intro takes over, the loop is not started here.
        if (host.TryBeginEternalPracticeIntro()) return;
        host.ClearEternalPracticeIntroPending();
        host.ShowEventBossButton(false);
    }
    StartSafe(host);
}

void WaveLoop::StartSafe(Host& host) {
    // Checked again because StartSafe can be called without going through StartGame.
    if (host.IsEternalPathChoicePending()) {
        host.ShowEternalPathChoice();
        return;
    }
    // The last condition keeps the loop single. Two loops would both spawn and both move the wave
    // counter.
    if (host.IntroActive() || host.Flow().PausedByRevivePanel() || host.IsRunOver() || host.IsManualEventRunning() ||
        host.IsBossTimerRunning() || host.BossWaveRunning() || routine_.Running())
        return;
    if (!host.CanRunHostRoutines()) return;
    routine_ = host.StartHostRoutine(Run(host));
}

// Looks only at the loop, the boss wave and the host. The other holds that StartSafe checks, such
// as the revive panel or a manual event, are not looked at here.
void WaveLoop::ResumeIfIdle(Host& host) {
    if (!routine_.Running() && !host.BossWaveRunning() && host.CanRunHostRoutines())
        routine_ = host.StartHostRoutine(Run(host));
}

void WaveLoop::Stop(Host& host) {
    host.StopHostRoutine(routine_);
    routine_ = {};
}

// --- the loop --------------------------------------------------------------------------

engine::Routine WaveLoop::Run(Host& host) {
    RunFlow& flow = host.Flow();
    // Each turn waits for a clear field, shows the texts, waits the start delay and plays one
    // wave. The run can end during any wait, so that is asked again after each one.
    for (;;) {
        if (host.IsRunOver()) co_return;
        if (host.InEternalWaveRun()) host.SetCurrentWave(5);
        while (host.HasBlockingEnemies()) {
            co_await engine::NextFrame{};
            if (host.IsRunOver()) co_return;
        }
        const int world = host.CurrentWorld();
        if ((world == 1 || world == 2) && host.CurrentWave() == 3) host.SpawnBonusGoblin();
        host.ShowWaveTexts(world, host.CurrentWave());
        co_await engine::WaitForSeconds(host.GetWaveStartDelay());
        if (host.IsRunOver()) co_return;

        // Read after the delay, so a wave set during it is the one played.
        const int wave = host.CurrentWave();
        if (wave <= 3) {
            co_await SpawnEnemyWave(host);
            if (!host.IsRunOver()) {
                AdvanceWaveAfterSpawn(host);
            }
        } else if (wave == 4 && flow.BattleBoss()) {
            // With the boss chosen, wave 4 is played once and the counter moves to 5, so the next
            // turn reaches the boss branch.
            co_await SpawnEnemyWave(host);
            if (!host.IsRunOver()) {
                AdvanceWaveAfterSpawn(host);
                host.TryEnterFirstBossTutorialHold();
            }
        } else if (wave == 4) {
            // Farming; now and then a pass is left empty deep into the run.
            if (flow.QuietPassPossible(host.CurrentWorld()) && engine::Random::value() < 0.05f) {
                // The wave stays 4, so the next turn farms again. Only the count since the last
                // event is reset.
                flow.SetWavesSinceLastEvent(0);
                host.SaveRun();
            } else {
                co_await SpawnEnemyWave(host);
                if (!host.IsRunOver()) {
                    // Farming counts the wave without moving the wave number, which keeps the run
                    // at 4 until something else changes it.
                    flow.CountWave();
                    host.SaveRun();
                }
            }
        } else {
            // An eternal run's boss waves are all wave 5: one resumed after leaving comes
            // back with its fight cut off and must still take the remembered plan of wave 5.
            if (host.InEternalWaveRun()) flow.SetBattleBoss(true);
            if (!(host.CurrentWave() == 5 && flow.BattleBoss())) host.SetCurrentWave(1);
            host.BeginBossWave();
            while (host.BossWaveRunning()) co_await engine::NextFrame{};
        }
        if (host.IsRunOver()) co_return;
        if (flow.WaitingForPlayer()) {
            // The handle is emptied before leaving so that Running() is false and StartSafe or
            // ResumeIfIdle can begin a new loop.
            routine_ = {};
            co_return;
        }
        // At least one frame passes between turns, also after a farming pass that was left empty.
        co_await engine::NextFrame{};
    }
}

engine::Routine WaveLoop::SpawnEnemyWave(Host& host) {
    if (host.IsRunOver()) co_return;
    if (host.InEternalWaveRun()) {
        // The run's remembered plan; a plan without entries falls back to counted spawning.
        std::vector<WaveSpawnEntry> entries = host.TakeEternalWavePlanEntries();
        if (!entries.empty()) {
            co_await host.SpawnEternalWavePlanEntries(std::move(entries));
            co_return;
        }
    }

    const SpawnerTuning& tuning = host.DesignerRecord();
    const int wave = host.CurrentWave();
    const int world = host.CurrentWorld();
    // With 10 base enemies in world 3, the full size is 13. Wave 1 gives ceil(3.25) = 4, raised to
    // 5 below; wave 2 gives 7, wave 3 gives 10 and wave 4 all 13.
    int n = static_cast<int>(std::ceil(WaveSizeFactor(wave) * static_cast<float>(tuning.baseEnemies + world)));
    if (wave <= 3) n = std::max(n, 5);

    TemplateList& allowed = host.WaveTemplates(false);
    host.BuildWaveTemplatePool(false, allowed);
    // Without templates the wave ends with no spawns, and the caller goes on as after any other
    // wave.
    if (allowed.empty()) co_return;

    const int eliteCap = host.GetMidWaveEliteCap();
    int elitesPlaced = 0;
    const bool elitesOn = world >= 5 && wave >= 1 && wave <= 4 && eliteCap > 0 &&
                          (!host.IsBossTimerRunning() || host.InEternalWaveRun());
    // The count is set to zero first and replaced once this wave's checkpoints are known.
    host.PrepareEliteBadLuckForWave(0);

    if (wave != 4) {
        EliteCheckpoints checkpoints = MakeEliteCheckpoints(elitesOn, n);
        host.PrepareEliteBadLuckForWave(static_cast<int>(checkpoints.size()));
        // While a boss timer runs outside an eternal run, a step spawns nothing, yet it still
        // takes its delay and counts towards the elite checkpoints.
        for (int step = 0; step < n && !host.IsRunOver(); ++step) {
            if (!host.IsBossTimerRunning() || host.InEternalWaveRun()) {
                co_await WaitForSpawnSlot(host);
                if (host.IsRunOver()) co_return;
                // Pressure eases only for an enemy that really appeared.
                if (host.SpawnEnemyFromPrefab(FieldSpawns::PickUniform(allowed))) host.RecoverPressureOnSpawn();
            }
            if (host.IsRunOver()) co_return;
            // The checkpoint is removed before the try, so a failed elite is not tried again until
            // the next one is due.
            if (elitesOn && elitesPlaced < eliteCap && !checkpoints.empty() && step + 1 >= checkpoints.front()) {
                checkpoints.pop_front();
                host.TrySpawnMidWaveElite(elitesPlaced, eliteCap);
            }
            co_await engine::WaitForSeconds(BetweenEnemiesDelay(tuning, host.SpawnDelayMultiplier()));
            if (host.IsRunOver()) co_return;
        }
    } else {
        TemplateList& allowedBig = host.WaveTemplates(true);
        host.BuildWaveTemplatePool(true, allowedBig);
        // Each big enemy replaces four normal ones. With 10 base enemies in world 20, n is 30, so
        // 2 big and 22 normal make 24 planned steps.
        int big = world / 10;
        int normal = std::max(0, n - 4 * big);
        const int planned = big + normal;
        EliteCheckpoints checkpoints = MakeEliteCheckpoints(elitesOn, planned);
        host.PrepareEliteBadLuckForWave(static_cast<int>(checkpoints.size()));
        int progress = 0;
        while (big > 0 || normal > 0) {
            // The chance follows what is left, as in drawing from a bag: 2 big and 22 normal give
            // 2 in 24 first. Both counts are used up exactly, in a mixed order. Only the normal
            // branch is held back by a boss timer.
            if (big >= 1 && (normal == 0 || engine::Random::value() < static_cast<float>(big) / static_cast<float>(big + normal))) {
                co_await WaitForSpawnSlot(host);
                if (host.IsRunOver()) co_return;
                if (host.SpawnBigEnemyFromList(&allowedBig)) host.RecoverPressureOnSpawn();
                --big;
            } else {
                if (!host.IsBossTimerRunning() || host.InEternalWaveRun()) {
                    co_await WaitForSpawnSlot(host);
                    if (host.IsRunOver()) co_return;
                    if (host.SpawnEnemyFromPrefab(FieldSpawns::PickUniform(allowed))) host.RecoverPressureOnSpawn();
                }
                --normal;
            }
            ++progress;
            if (host.IsRunOver()) co_return;
            if (elitesOn && elitesPlaced < eliteCap && !checkpoints.empty() && progress >= checkpoints.front()) {
                checkpoints.pop_front();
                host.TrySpawnMidWaveElite(elitesPlaced, eliteCap);
            }
            // The step just made is already in progress, so the gap after the final step has the
            // full ramp.
            co_await engine::WaitForSeconds(
                RampDelay(tuning, BetweenEnemiesDelay(tuning, host.SpawnDelayMultiplier()), progress, planned));
            if (host.IsRunOver()) co_return;
        }
    }
    // Bad luck is closed when spawning ends. The routine then stays until the blocking enemies are
    // gone, so the caller moves the wave only after that or when the run is over.
    host.BadLuck().CompleteWave();
    while (host.HasBlockingEnemies() && !host.IsRunOver()) co_await engine::NextFrame{};
}

void WaveLoop::AdvanceWaveAfterSpawn(Host& host) {
    host.SetCurrentWave(host.CurrentWave() + 1);
    host.SaveRun();
    host.Flow().CountWave();
    host.SaveRun();
}

engine::Routine WaveLoop::WaitForSpawnSlot(Host& host) {
    const SpawnerTuning& tuning = host.DesignerRecord();
    // A cap below 1 means no limit.
    if (tuning.maxConcurrentNonBossEnemies < 1) co_return;
    float blocked = 0;
    for (;;) {
        if (host.IsRunOver()) co_return;
        // Once an eternal run's boss is defeated, the caller is let through even above the cap.
        if (host.EternalSlotActive() && host.BossDefeatedThisWave()) co_return;
        if (host.CountAliveNonBossEnemies() < tuning.maxConcurrentNonBossEnemies) co_return;
        blocked += engine::Time::deltaTime();
        const float interval = std::max(0.01f, tuning.overflowStackIntervalSeconds);
        if (blocked >= interval) {
            // Long frames can cover several intervals. With an interval of 0.5 s and 1.3 s
            // blocked, two stacks are added and the remaining 0.3 s is dropped.
            int n = std::max(1, static_cast<int>(std::floor(blocked / interval)));
            blocked = 0;
            host.AddOverflowStacks(n);
            // An opened portal ends the wait although the field is still full, so the caller's
            // spawn goes ahead.
            if (host.TryOpenOverflowPortalForPressure()) co_return;
        }
        co_await engine::NextFrame{};
    }
}
