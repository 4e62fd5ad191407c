// The wave loop: five waves a world, three growing ones, the farming wave and
// the boss fight, each normal wave paced by the crowd on the field.
#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "run/EnemySpawnerBody.h"

// The share of the full crowd for a wave. With baseEnemies 10 in world 6 the full size is 16, so
// waves 1 to 4 get 4, 8, 12 and 16 before the minimum in SpawnEnemyWave.
float EnemySpawnerBody::WaveSizeFactor(int wave) {
    switch (wave) {
        case 1: return 0.25f;
        case 2: return 0.5f;
        case 3: return 0.75f;
        default: return 1.0f;
    }
}

float EnemySpawnerBody::GetScaledBetweenEnemiesDelay() const {
    return std::max(0.01f, betweenEnemies * std::max(minOverflowSpawnDelayMultiplier, pressure.SpawnDelayMultiplier()));
}

// Shortens the delay as wave 4 goes on, following the progress raised to a power. With a delay of
// 0.4 s, end multiplier 0.5 and power 2, halfway gives r = 0.25 and 0.35 s; the end gives 0.2 s.
// Fewer than two planned spawns keep the plain delay.
float EnemySpawnerBody::GetWaveFourRampSpawnDelay(int spawnedCount, int totalSpawnEventsPlanned) const {
    float d = GetScaledBetweenEnemiesDelay();
    if (totalSpawnEventsPlanned < 2 || !enableWaveFourSpawnRamp) return d;
    float p = std::clamp(static_cast<float>(std::max(0, spawnedCount)) / static_cast<float>(totalSpawnEventsPlanned), 0.0f, 1.0f);
    float r = std::clamp(std::pow(p, std::max(1.0f, waveFourSpawnRampPower)), 0.0f, 1.0f);
    float e = std::clamp(waveFourSpawnRampEndDelayMultiplier, 0.05f, 1.0f);
    return std::max(0.01f, d * (1.0f + (e - 1.0f) * r));
}

// The spawn counts at which an elite may join, at a quarter, half and three quarters of the wave.
// Ten planned spawns give 3, 5 and 8. Requiring more than three keeps the points apart: four give
// 1, 2 and 3.
EnemySpawnerBody::EliteCheckpoints EnemySpawnerBody::MakeEliteCheckpoints(bool elitesOn, int planned) {
    EliteCheckpoints out;
    if (elitesOn && planned > 3)
        for (float f : {0.25f, 0.5f, 0.75f}) out.at[out.count++] = static_cast<int>(std::ceil(static_cast<float>(planned) * f));
    return out;
}

// One pass plays one wave chosen by waveInWorld, and gameOver is checked again after each wait
// because the castle can fall meanwhile. Between passes the loop waits until no enemy blocks
// progress.
engine::Routine EnemySpawnerBody::SpawnWaves() {
    for (;;) {
        if (gameOver) co_return;
        if (IsEternalRun()) waveInWorld = 5;
        while (HasProgressBlockingEnemies()) {
            co_await engine::NextFrame{};
            if (gameOver) co_return;
        }
        if ((worldNumber == 1 || worldNumber == 2) && waveInWorld == 3) SpawnBonusGoblin();
        // Both texts run beside the loop and are not awaited, so a long fade does not delay the
        // spawns; only the start delay below does.
        StartRoutine(ShowWorldStageText(worldNumber));
        StartRoutine(ShowWaveText(waveInWorld));
        co_await engine::WaitForSeconds(GetWaveStartDelay());
        if (gameOver) co_return;

        if (waveInWorld <= 3) {
            co_await SpawnEnemyWave();
            if (!gameOver) {
                AdvanceWaveAfterSpawn();
            }
        } else if (waveInWorld == 4 && flow.BattleBoss()) {
            // With the battle flag set, wave 4 leads on to wave 5. Without it the branch below
            // leaves waveInWorld alone, so the farming wave repeats.
            co_await SpawnEnemyWave();
            if (!gameOver) {
                AdvanceWaveAfterSpawn();
                TryEnterFirstBossTutorialHold();
            }
        } else if (waveInWorld == 4) {
            // Farming; now and then a pass is left empty deep into the run.
            if (flow.QuietPassPossible(worldNumber) && engine::Random::value() < 0.05f) {
                // An empty pass is not counted as a wave; it sets the count since the last event
                // back to zero.
                flow.SetWavesSinceLastEvent(0);
                SaveData();
            } else {
                co_await SpawnEnemyWave();
                if (!gameOver) {
                    flow.CountWave();
                    SaveData();
                }
            }
        } else {
            // An eternal run's boss waves are all wave 5: one resumed after leaving comes
            // back with its fight cut off and must still take the remembered plan of wave 5.
            if (IsEternalRun()) flow.SetBattleBoss(true);
            if (!(waveInWorld == 5 && flow.BattleBoss())) waveInWorld = 1;
            bossFight.Routine() = StartBossWaveLifecycle();
            while (bossFight.Running()) co_await engine::NextFrame{};
        }
        if (gameOver) co_return;
        if (flow.WaitingForPlayer()) {
            // The handle is emptied before leaving, because StartSpawnWavesSafe refuses a new loop
            // while this one still counts as running.
            spawnWavesCoroutine = {};
            co_return;
        }
        // Gives up a frame on each pass, so a pass that spawned nothing cannot spin without end.
        co_await engine::NextFrame{};
    }
}

engine::Routine EnemySpawnerBody::SpawnEnemyWave() {
    if (gameOver) co_return;
    if (IsEternalRun()) {
        // The run's remembered plan; a plan without entries falls back to counted spawning.
        std::vector<WaveSpawnEntry> entries = TakeEternalWavePlanEntries();
        if (!entries.empty()) {
            co_await SpawnEternalWavePlanEntries(std::move(entries));
            co_return;
        }
    }

    // A copy, so the size and the branches below stay with the wave that began even if waveInWorld
    // moves during the waits.
    const int wave = waveInWorld;
    int n = static_cast<int>(std::ceil(WaveSizeFactor(wave) * static_cast<float>(baseEnemies + worldNumber)));
    // Small early waves are raised to five: the 4 of wave 1 in the example at WaveSizeFactor
    // becomes 5.
    if (wave <= 3) n = std::max(n, 5);

    TemplateList& allowed = spawns.WaveAllowed();
    BuildAllowedEnemyPrefabPool(&enemyPrefabs, normalEnemyVariety, EnemyPrefabGroup::Normal, allowed);
    // Nothing is unlocked to pick from, and PickUniform below needs a list with entries.
    if (allowed.empty()) co_return;

    const int eliteCap = GetMidWaveEliteCap();
    int elitesPlaced = 0;
    const bool elitesOn = worldNumber >= 5 && wave >= 1 && wave <= 4 && eliteCap > 0 && (!bossClock.Active() || IsEternalRun());
    PrepareEliteBadLuckForWave(0);

    if (wave != 4) {
        EliteCheckpoints checkpoints = MakeEliteCheckpoints(elitesOn, n);
        PrepareEliteBadLuckForWave(static_cast<int>(checkpoints.size()));
        for (int step = 0; step < n && !gameOver; ++step) {
            // While the boss clock runs in a normal run, the step still takes its delay but places
            // no regular enemy.
            if (!bossClock.Active() || IsEternalRun()) {
                co_await WaitForNonBossSpawnSlotIfNeeded();
                if (gameOver) co_return;
                if (SpawnEnemyFromPrefab(PickUniform(allowed))) RecoverOverflowStacksOnSuccessfulSpawn();
            }
            if (gameOver) co_return;
            // The step counts from zero, hence the + 1. The checkpoint is used up before the try,
            // so an elite that does not come is not tried again at the next step.
            if (elitesOn && elitesPlaced < eliteCap && !checkpoints.empty() && step + 1 >= checkpoints.front()) {
                checkpoints.pop_front();
                TrySpawnMidWaveElite(elitesPlaced, eliteCap);
            }
            co_await engine::WaitForSeconds(GetScaledBetweenEnemiesDelay());
            if (gameOver) co_return;
        }
    } else {
        TemplateList& allowedBig = spawns.WaveAllowedBig();
        BuildAllowedEnemyPrefabPool(&bigEnemyPrefabs, bigEnemyVariety, EnemyPrefabGroup::Big, allowedBig);
        // Each big enemy takes the place of four normal ones. World 25 with baseEnemies 10 has n =
        // 35, so 2 big and 27 normal, 29 spawns in all; the checkpoints and the ramp count those
        // 29.
        int big = worldNumber / 10;
        int normal = std::max(0, n - 4 * big);
        const int planned = big + normal;
        EliteCheckpoints checkpoints = MakeEliteCheckpoints(elitesOn, planned);
        PrepareEliteBadLuckForWave(static_cast<int>(checkpoints.size()));
        int progress = 0;
        while (big > 0 || normal > 0) {
            // Draws without replacement: the chance of a big one is its share of what is left, 2
            // in 29 at the start of that example. Once one kind runs out the other fills the rest,
            // so the planned numbers come out exactly in random order.
            if (big >= 1 && (normal == 0 || engine::Random::value() < static_cast<float>(big) / static_cast<float>(big + normal))) {
                co_await WaitForNonBossSpawnSlotIfNeeded();
                if (gameOver) co_return;
                if (SpawnBigEnemyFromList(&allowedBig)) RecoverOverflowStacksOnSuccessfulSpawn();
                // Counted down whether or not the spawn succeeded, so a failing pool cannot keep
                // the loop going.
                --big;
            } else {
                if (!bossClock.Active() || IsEternalRun()) {
                    co_await WaitForNonBossSpawnSlotIfNeeded();
                    if (gameOver) co_return;
                    if (SpawnEnemyFromPrefab(PickUniform(allowed))) RecoverOverflowStacksOnSuccessfulSpawn();
                }
                --normal;
            }
            ++progress;
            if (gameOver) co_return;
            if (elitesOn && elitesPlaced < eliteCap && !checkpoints.empty() && progress >= checkpoints.front()) {
                checkpoints.pop_front();
                TrySpawnMidWaveElite(elitesPlaced, eliteCap);
            }
            co_await engine::WaitForSeconds(GetWaveFourRampSpawnDelay(progress, planned));
            if (gameOver) co_return;
        }
    }
    badLuck.CompleteWave();
    while (HasProgressBlockingEnemies() && !gameOver) co_await engine::NextFrame{};
}

// Each counter is saved as soon as it moves, so a quit between them loses nothing.
void EnemySpawnerBody::AdvanceWaveAfterSpawn() {
    ++waveInWorld;
    SaveData();
    flow.CountWave();
    SaveData();
}

// Each spawn waits for a place under the cap; the wait builds pressure stacks and may open the overflow portal.
engine::Routine EnemySpawnerBody::WaitForNonBossSpawnSlotIfNeeded() {
    // A cap below 1 means no limit.
    if (maxConcurrentNonBossEnemies < 1) co_return;
    float blocked = 0;
    for (;;) {
        if (gameOver) co_return;
        // The wait gives no reason for ending, so callers that must not add to a won wave have to
        // check for themselves afterwards.
        if (IsEternalWaveActive() && cleanup.BossDefeatedThisWave()) co_return;
        if (CountAliveNonBossEnemies() < maxConcurrentNonBossEnemies) co_return;
        blocked += engine::Time::deltaTime();
        const float interval = std::max(0.01f, overflowStackIntervalSeconds);
        if (blocked >= interval) {
            // A long frame can be worth several stacks: 0.25 s blocked at an interval of 0.1 s
            // gives 2. The rest is dropped as the count starts again from zero.
            int n = std::max(1, static_cast<int>(std::floor(blocked / interval)));
            blocked = 0;
            AddOverflowStacks(n);
            // Once the portal opens, the caller may spawn although the field is still full.
            if (TryOpenOverflowPortalForPressure()) co_return;
        }
        co_await engine::NextFrame{};
    }
}
