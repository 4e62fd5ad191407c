#pragma once
// The elites' bad-luck protection: how many waves in a row the blue (loot box) and the
// yellow (sandglass) elite were rollable and did not come, saved per slot, the chance at
// each of a wave's checkpoints that follows from them, and the yellow elite's day, whose
// drops lower its chances toward a floor until the daily reset (trusted UTC). The spawner
// rolls the elites and says which kinds could come; designer numbers are handed in on
// each call. Included only by the run's own sources (and their tests).
#include <optional>

#include "engine/data/DateTime.h"
#include "run/SpawnerTuning.h"

class EliteBadLuck {
public:
    enum class Kind { Other = 0, BlueLootBox = 1, YellowGold = 2 };

    // The chance over a whole wave after `missedWaves` misses, kept within [base, max].
    static float WaveChance(float baseChance, float increasePerMiss, float maxChance, int missedWaves);
    // One check's chance, so that `checks` of them give `waveChance` over the wave.
    static float CheckChance(float waveChance, int checks);

    // --- one wave ---
    // A wave with `checks` checkpoints begins; a kind not rollable now neither grows nor resets.
    void PrepareWave(const SpawnerTuning& tuning, int checks, bool blueRollable, bool yellowRollable);
    int ChecksThisWave() const { return checks_; }
    // The checkpoint chance of a protected kind this wave; `fallback` for the rest.
    float CheckChanceOr(Kind kind, float fallback) const;
    void MarkSpawn(Kind kind);
    bool SpawnedThisWave(Kind kind) const;
    // Counts the wave's misses (saved) and forgets the wave.
    void CompleteWave();
    void ClearWave();

    // --- the missed waves, saved per slot ---
    void Load();
    void Save() const;
    int BlueMissedWaves() const { return blueMissed_; }
    int YellowMissedWaves() const { return yellowMissed_; }
    void SetMissedWaves(int blue, int yellow) {
        blueMissed_ = blue;
        yellowMissed_ = yellow;
    }

    // --- the yellow elite's day ---
    void LoadDay();
    void SaveDay() const;
    // A new day once the first reset after the last one has passed: no drops yet.
    void RefreshDay(const SpawnerTuning& tuning);
    void RegisterYellowDrop(const SpawnerTuning& tuning);
    static engine::DateTime NextReset(const SpawnerTuning& tuning, engine::DateTime utc);
    int YellowDropsToday() const { return yellowDropsToday_; }
    const std::optional<engine::DateTime>& LastReset() const { return lastReset_; }
    void SetDay(int drops, std::optional<engine::DateTime> lastReset) {
        yellowDropsToday_ = drops;
        lastReset_ = lastReset;
    }

    // On waking: the day (reset at the boundary), then the missed-wave counts.
    void LoadAll(const SpawnerTuning& tuning);

private:
    engine::DateTime UtcNow();
    float DayDecayProgress(const SpawnerTuning& tuning) const;
    void YellowWaveChanceConfig(const SpawnerTuning& tuning, float& baseChance, float& increasePerMiss, float& maxChance);

    int blueMissed_ = 0;
    int yellowMissed_ = 0;
    int yellowDropsToday_ = 0;
    std::optional<engine::DateTime> lastReset_;
    int checks_ = 0;
    float blueCheckChance_ = 0;
    float yellowCheckChance_ = 0;
    bool tracking_ = false;
    bool blueRollable_ = false;
    bool yellowRollable_ = false;
    bool blueSpawned_ = false;
    bool yellowSpawned_ = false;
    bool warnedMissingTime_ = false;
};
