#pragma once
// The eternal run's remembered spawn plans, as the run loop fills them and the spawn
// memory saves them (fields in their saved order; enumerations saved as numbers).
#include <cstdint>
#include <vector>

enum class EternalSpawnEntryType : int32_t { Normal = 0, Big = 1, Elite = 2 };

// The run loop's boss template lists: ordinary, special (every tenth world), mid (worlds
// ending in 5) and the eternal bosses.
enum class BossSpawnPoolType : int32_t { Standard = 0, Special = 1, Mid = 2, Prestige = 3 };

// One planned spawn: a kind and an index into that kind's template list.
struct WaveSpawnEntry {
    EternalSpawnEntryType SpawnType = EternalSpawnEntryType::Normal;
    int32_t PrefabIndex = 0;
    friend bool operator==(const WaveSpawnEntry&, const WaveSpawnEntry&) = default;
};

// One wave of one world: the templates it may use and its spawns in order.
struct WaveSpawnPlan {
    int32_t WorldNumber = 0;
    int32_t WaveInWorld = 0;
    std::vector<int32_t> AllowedNormalEnemyIndices;
    std::vector<int32_t> AllowedBigEnemyIndices;
    std::vector<int32_t> AllowedEliteEnemyIndices;
    std::vector<WaveSpawnEntry> SpawnEntries;
    friend bool operator==(const WaveSpawnPlan&, const WaveSpawnPlan&) = default;
};

// The boss (or pair) of one world; a single boss uses the left pool and index.
struct BossSpawnPlan {
    int32_t WorldNumber = 0;
    bool SpawnPair = false;
    bool SpawnSingleOnLeft = false;
    bool SwapPairSides = false;
    BossSpawnPoolType LeftBossPool = BossSpawnPoolType::Standard;
    int32_t LeftBossIndex = 0;
    BossSpawnPoolType RightBossPool = BossSpawnPoolType::Standard;
    int32_t RightBossIndex = 0;
    friend bool operator==(const BossSpawnPlan&, const BossSpawnPlan&) = default;
};
