// The cap on live non-boss enemies and the pressure it turns into: stacks that
// grow while spawns wait and speed up the crowd and the spawn pace.
#include <algorithm>
#include <cmath>

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "run/EnemySpawnerBody.h"

// Walks the register afresh on each call; a caller that already has a count should use the
// overload below.
bool EnemySpawnerBody::IsNonBossCapFull() const { return IsNonBossCapFull(CountAliveNonBossEnemies()); }

bool EnemySpawnerBody::IsNonBossCapFull(int aliveNonBoss) const {
    // A limit below 1 means no cap at all, not a cap of zero.
    if (maxConcurrentNonBossEnemies < 1) return false;
    return aliveNonBoss >= maxConcurrentNonBossEnemies;
}

// Holds four times the stacks the top stage needs. With 5 stacks per stage and 3 stages the cap is
// 60, though stage 3 starts at 11, so after a long jam 50 stacks must go before the stage drops to
// 2.
int EnemySpawnerBody::GetOverflowStackCap() const {
    return std::max(1, overflowStacksPerStage) * std::max(1, maxOverflowStages) * 4;
}

void EnemySpawnerBody::AddOverflowStacks(int amount) {
    if (amount <= 0) return;
    // Summed in 64 bits so that a huge amount reaches the clamp instead of overflowing int.
    long long next = static_cast<long long>(overflowPressureStacks) + amount;
    overflowPressureStacks = static_cast<int>(std::clamp<long long>(next, 0, GetOverflowStackCap()));
    RefreshOverflowScaling(false);
}

void EnemySpawnerBody::RecoverOverflowStacksOnSuccessfulSpawn() {
    if (overflowStacksRecoveredPerSpawn < 1 || overflowPressureStacks <= 0) return;
    overflowPressureStacks = std::max(0, overflowPressureStacks - overflowStacksRecoveredPerSpawn);
    RefreshOverflowScaling(false);
}

void EnemySpawnerBody::UpdateOverflowPressureDecay(float deltaTime, int aliveNonBoss) {
    if (overflowPressureStacks < 1) return;
    if (aliveNonBoss < 0) aliveNonBoss = CountAliveNonBossEnemies();
    // Stacks fade only while there is room under the cap; a full field freezes them.
    if (IsNonBossCapFull(aliveNonBoss)) return;
    float rate = std::max(0.0f, overflowStackDecayPerSecond);
    if (rate == 0.0f) return;
    // Carries fractions of a stack between frames. At 0.5 per second and 0.02 s frames each call
    // adds 0.01, so one stack goes about every two seconds.
    overflowDecayAccumulator += rate * deltaTime;
    int k = static_cast<int>(std::floor(overflowDecayAccumulator));
    if (k > 0) {
        overflowPressureStacks = std::max(0, overflowPressureStacks - k);
        overflowDecayAccumulator = std::max(0.0f, overflowDecayAccumulator - static_cast<float>(k));
        RefreshOverflowScaling(false, aliveNonBoss);
    }
}

// Every frame: the crowd is counted once (a walk over the whole register) for both steps.
void EnemySpawnerBody::UpdateCrowdPressureScaling(float deltaTime) {
    const int alive = CountAliveNonBossEnemies();
    UpdateOverflowPressureDecay(deltaTime, alive);
    RefreshOverflowScaling(false, alive);
}

int EnemySpawnerBody::GetOverflowStageFromStacks() const {
    if (overflowPressureStacks < 1) return 0;
    int perStage = std::max(1, overflowStacksPerStage);
    // Rounds up, so a single stack already counts as stage 1: with 5 per stage, 5 stacks give 1
    // and 6 give 2.
    int stage = (overflowPressureStacks + perStage - 1) / perStage;
    return std::clamp(stage, 0, std::max(1, maxOverflowStages));
}

int EnemySpawnerBody::GetCrowdPressureStartCount() const {
    int start = crowdPressureStartCount < 1 ? maxConcurrentNonBossEnemies : crowdPressureStartCount;
    return std::max(1, start);
}

int EnemySpawnerBody::GetCrowdPressureStageFromActiveCount(int aliveNonBoss) const {
    if (!enableCrowdPressureSpeedup) return 0;
    int n = aliveNonBoss >= 0 ? aliveNonBoss : CountAliveNonBossEnemies();
    int s = GetCrowdPressureStartCount();
    if (n < s) return 0;
    // Starting at 50 with 10 enemies per stage, 49 alive give 0, 50 to 59 give 1 and 60 give 2, up
    // to the stage limit.
    return std::min(std::max(1, maxOverflowStages), 1 + (n - s) / std::max(1, crowdPressureEnemiesPerStage));
}

// Movement and animation follow the higher of the two stages, while the spawn delay follows the
// stack stage alone: a big crowd by itself never quickens spawning.
void EnemySpawnerBody::RefreshOverflowScaling(bool force, int aliveNonBoss) {
    const int pressure = GetOverflowStageFromStacks();
    const int stage = std::max(pressure, GetCrowdPressureStageFromActiveCount(aliveNonBoss));
    bool applyToEnemies = true;
    if (!force && stage == appliedOverflowStage) {
        if (pressure == appliedOverflowSpawnDelayStage) return;
        // Only the stack stage moved, so the enemies' speeds are unchanged and the walk over them
        // can be skipped.
        applyToEnemies = false;
    }
    appliedOverflowStage = stage;
    appliedOverflowSpawnDelayStage = pressure;
    crowdMoveSpeedMultiplier = 1.0f + std::max(0.0f, overflowMoveSpeedPerStage) * static_cast<float>(stage);
    crowdAnimationSpeedMultiplier = 1.0f + std::max(0.0f, overflowAnimationSpeedPerStage) * static_cast<float>(stage);
    // The floor wins over the reduction: 0.1 per stage at stage 4 gives 0.6, but a minimum of 0.7
    // keeps it at 0.7.
    crowdSpawnDelayMultiplier = std::max(minOverflowSpawnDelayMultiplier,
                                         1.0f - std::max(0.0f, overflowSpawnDelayReductionPerStage) * static_cast<float>(pressure));
    if (applyToEnemies) ApplyOverflowScalingToActiveEnemies();
}

void EnemySpawnerBody::ApplyOverflowScalingToActiveEnemies() {
    for (auto& ref : currentEnemies) {
        engine::GameObject* g = ref.get();
        if (!g || !g->activeInHierarchy()) continue;
        auto* e = g->GetComponent<EnemyMovement>();
        if (!e || e->isDead || !e->isActiveAndEnabled() || e->isBoss) continue;
        e->SetCrowdPressureSpeedMultipliers(crowdMoveSpeedMultiplier, crowdAnimationSpeedMultiplier);
    }
}

void EnemySpawnerBody::ResetOverflowScalingState() {
    crowdMoveSpeedMultiplier = crowdAnimationSpeedMultiplier = crowdSpawnDelayMultiplier = 1.0f;
    overflowDecayAccumulator = 0;
    overflowPressureStacks = 0;
    // Real stages start at 0, so -1 stands for nothing applied yet. The stacks must be zeroed
    // before the forced refresh, which derives its stage from them.
    appliedOverflowStage = appliedOverflowSpawnDelayStage = -1;
    RefreshOverflowScaling(true);
}

float EnemySpawnerBody::GetRandomNonBossSpawnSpeedMultiplier() const {
    float x = nonBossSpawnSpeedMultiplierRange.x, y = nonBossSpawnSpeedMultiplierRange.y;
    float lo = std::max(0.01f, std::min(x, y));
    float hi = std::max(lo, std::max(x, y));
    return engine::Random::Range(lo, hi);
}

// Ending does not promise a free slot: game over, a beaten eternal boss or an opened overflow
// portal end the wait too.
engine::Routine EnemySpawnerBody::WaitForNonBossSpawnSlotIfNeeded() {
    if (maxConcurrentNonBossEnemies < 1) co_return;
    float blocked = 0;
    for (;;) {
        if (gameOver) co_return;
        if (IsEternalWaveActive() && eternalBossDefeatedThisWave) co_return;
        if (CountAliveNonBossEnemies() < maxConcurrentNonBossEnemies) co_return;
        blocked += engine::Time::deltaTime();
        const float interval = std::max(0.01f, overflowStackIntervalSeconds);
        if (blocked >= interval) {
            // One long frame can owe several stacks: 1.3 s blocked at a 0.5 s interval adds 2, and
            // the remaining 0.3 s is dropped.
            int n = std::max(1, static_cast<int>(std::floor(blocked / interval)));
            blocked = 0;
            AddOverflowStacks(n);
            if (TryOpenOverflowPortalForPressure()) co_return;
        }
        co_await engine::NextFrame{};
    }
}
