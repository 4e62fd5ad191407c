#pragma once
// The eternal run's seed and every wave and boss plan the run loop made, so a world
// brings the same enemies after a reload, a resume or a restart. A plan is made once per
// (world, wave) or world, by the run loop's factory, from a generator seeded by the run
// seed and the position only (EternalSeeds.h): the order in which plans are asked for
// changes nothing. Each new plan saves the whole state (slot keys, the eternal slot).
//
//   WaveSpawnPlan* plan = EternalSpawnMemoryService::GetOrCreateWavePlan(world, wave,
//       [&](engine::SubtractiveRandom& rng) { return MakePlan(rng); });
//
// A returned plan stays where it is for the rest of the run (the lists never move their
// entries); a caller may change it and the next save writes the change.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/SubtractiveRandom.h"
#include "eternal/EternalSpawnPlans.h"

struct EternalSpawnMemoryState {
    int32_t SchemaVersion = 1;
    int32_t RunSeed = 0;  // 0: none made yet
    std::deque<WaveSpawnPlan> WavePlans;
    std::deque<BossSpawnPlan> BossPlans;
};

class EternalSpawnMemoryService {
public:
    static constexpr int32_t SchemaVersion = 1;

    using WavePlanFactory = std::function<std::optional<WaveSpawnPlan>(engine::SubtractiveRandom&)>;
    using BossPlanFactory = std::function<std::optional<BossSpawnPlan>(engine::SubtractiveRandom&)>;

    // A fresh state with a new seed, saved (a session starts).
    static void InitializeForNewSession();
    // Forgets the state and deletes its keys (a session ends).
    static void Clear();
    static int32_t GetOrCreateRunSeed();
    // None without a factory or when the factory gives none (then nothing is remembered).
    static WaveSpawnPlan* GetOrCreateWavePlan(int worldNumber, int waveInWorld, const WavePlanFactory& createPlan);
    static BossSpawnPlan* GetOrCreateBossPlan(int worldNumber, const BossPlanFactory& createPlan);

    static EternalSpawnMemoryState& GetState();
    static void SetState(EternalSpawnMemoryState state, bool save);
    static void LoadState();
    static void SaveState();
    static int32_t EnsureRunSeed(EternalSpawnMemoryState& state);
    // Boot-clock milliseconds ^ low 32 bits of the UTC ticks ^ a random int; never 0. All
    // three come from the injectable clocks and random source, so a seeded run repeats.
    static int32_t CreateSeed();

    // The saved text of a state, and back (none for text that is not a state record).
    static std::string ToJson(const EternalSpawnMemoryState& state);
    static std::optional<EternalSpawnMemoryState> FromJson(std::string_view text);

    static void ResetStatics();
};
