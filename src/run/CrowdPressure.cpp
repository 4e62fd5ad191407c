/*
 * Turns two signals into one set of speed factors: stacks that Add raises and RecoverOnSpawn and
 * Decay lower, and a crowd stage worked out from the live count. Refresh takes the higher stage
 * for move and animation speed, but the stacks' stage alone for the spawn delay. Changing the
 * stacks leaves the factors as they were, so a Refresh has to follow before the multipliers show
 * it.
 */
#include "run/CrowdPressure.h"

#include <algorithm>
#include <cmath>

bool CrowdPressure::CapFull(const SpawnerTuning& tuning, int aliveNonBoss) {
    if (tuning.maxConcurrentNonBossEnemies < 1) return false;
    return aliveNonBoss >= tuning.maxConcurrentNonBossEnemies;
}

int CrowdPressure::StackCap(const SpawnerTuning& tuning) {
    // Stacks may pile up past the top stage, which delays the way back down: 5 per stage and 3
    // stages cap at 60, though 11 stacks already give stage 3.
    return std::max(1, tuning.overflowStacksPerStage) * std::max(1, tuning.maxOverflowStages) * 4;
}

int CrowdPressure::CrowdStartCount(const SpawnerTuning& tuning) {
    int start = tuning.crowdPressureStartCount < 1 ? tuning.maxConcurrentNonBossEnemies : tuning.crowdPressureStartCount;
    return std::max(1, start);
}

int CrowdPressure::CrowdStage(const SpawnerTuning& tuning, int aliveNonBoss) {
    int s = CrowdStartCount(tuning);
    if (aliveNonBoss < s) return 0;
    return std::min(std::max(1, tuning.maxOverflowStages),
                    1 + (aliveNonBoss - s) / std::max(1, tuning.crowdPressureEnemiesPerStage));
}

int CrowdPressure::StageFromStacks(const SpawnerTuning& tuning) const {
    if (stacks_ < 1) return 0;
    int perStage = std::max(1, tuning.overflowStacksPerStage);
    // Rounds up, so the first stack already counts: with 5 per stage, 5 stacks give stage 1 and 6
    // give stage 2.
    int stage = (stacks_ + perStage - 1) / perStage;
    return std::clamp(stage, 0, std::max(1, tuning.maxOverflowStages));
}

bool CrowdPressure::Add(const SpawnerTuning& tuning, int amount) {
    if (amount <= 0) return false;
    long long next = static_cast<long long>(stacks_) + amount;
    stacks_ = static_cast<int>(std::clamp<long long>(next, 0, StackCap(tuning)));
    return true;
}

bool CrowdPressure::RecoverOnSpawn(const SpawnerTuning& tuning) {
    if (tuning.overflowStacksRecoveredPerSpawn < 1 || stacks_ <= 0) return false;
    stacks_ = std::max(0, stacks_ - tuning.overflowStacksRecoveredPerSpawn);
    return true;
}

bool CrowdPressure::Decay(const SpawnerTuning& tuning, float deltaTime, int aliveNonBoss) {
    if (stacks_ < 1) return false;
    if (CapFull(tuning, aliveNonBoss)) return false;
    float rate = std::max(0.0f, tuning.overflowStackDecayPerSecond);
    if (rate == 0.0f) return false;
    // Frames too short for a whole stack add up here, and the fraction left over is kept: at 0.5
    // per second one stack goes every two seconds.
    decayAccumulator_ += rate * deltaTime;
    int k = static_cast<int>(std::floor(decayAccumulator_));
    if (k <= 0) return false;
    stacks_ = std::max(0, stacks_ - k);
    decayAccumulator_ = std::max(0.0f, decayAccumulator_ - static_cast<float>(k));
    return true;
}

bool CrowdPressure::Refresh(const SpawnerTuning& tuning, bool force, int crowdStage) {
    const int pressure = StageFromStacks(tuning);
    const int stage = std::max(pressure, crowdStage);
    bool applyToEnemies = true;
    if (!force && stage == appliedStage_) {
        if (pressure == appliedSpawnDelayStage_) return false;
        // The crowd's stage hides the change in pressure, so only the spawn delay moves and the
        // enemies keep their factors.
        applyToEnemies = false;
    }
    appliedStage_ = stage;
    appliedSpawnDelayStage_ = pressure;
    moveSpeed_ = 1.0f + std::max(0.0f, tuning.overflowMoveSpeedPerStage) * static_cast<float>(stage);
    animationSpeed_ = 1.0f + std::max(0.0f, tuning.overflowAnimationSpeedPerStage) * static_cast<float>(stage);
    spawnDelay_ = std::max(tuning.minOverflowSpawnDelayMultiplier,
                           1.0f - std::max(0.0f, tuning.overflowSpawnDelayReductionPerStage) * static_cast<float>(pressure));
    return applyToEnemies;
}

void CrowdPressure::Reset() {
    moveSpeed_ = animationSpeed_ = spawnDelay_ = 1.0f;
    decayAccumulator_ = 0;
    stacks_ = 0;
    appliedStage_ = appliedSpawnDelayStage_ = -1;
}
