/*
 * Holds the run seed and the plans made so far in one cached state, backed by a schema key and a
 * JSON key of the save. A plan request goes through GetState, which loads the record on first use,
 * then EnsureRunSeed, and ends with a remembered plan or a new one from the factory, saved at
 * once. InitializeForNewSession replaces the whole state and Clear removes it from memory and
 * save. ResetStatics empties only the memory, so the next request reads the saved record again.
 */
#include "eternal/EternalSpawnMemoryService.h"

#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "engine/core/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "eternal/EternalJson.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalSeeds.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

struct State {
    // Empty until the record is loaded or set, and again after a reset.
    std::optional<EternalSpawnMemoryState> cached;
    bool loaded = false;
};

// A function-local static is built at the first call, so the hooks below can reach it whatever the
// order of static initialisation.
State& S() {
    static State s;
    return s;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EternalSpawnMemoryService.Reset",
                              [] { EternalSpawnMemoryService::ResetStatics(); });
engine::ResetHook engineReset("EternalSpawnMemoryService", [] { EternalSpawnMemoryService::ResetStatics(); });

// Spawn types are stored as their numbers, so renumbering that enum would change the meaning of
// records already saved. The entries keep their order.
ordered_json ToJson(const WaveSpawnPlan& p) {
    ordered_json entries = ordered_json::array();
    for (const WaveSpawnEntry& e : p.SpawnEntries)
        entries.push_back(ordered_json{{"SpawnType", static_cast<int32_t>(e.SpawnType)}, {"PrefabIndex", e.PrefabIndex}});
    return ordered_json{{"WorldNumber", p.WorldNumber},
                        {"WaveInWorld", p.WaveInWorld},
                        {"AllowedNormalEnemyIndices", p.AllowedNormalEnemyIndices},
                        {"AllowedBigEnemyIndices", p.AllowedBigEnemyIndices},
                        {"AllowedEliteEnemyIndices", p.AllowedEliteEnemyIndices},
                        {"SpawnEntries", entries}};
}

ordered_json ToJson(const BossSpawnPlan& p) {
    return ordered_json{{"WorldNumber", p.WorldNumber},
                        {"SpawnPair", p.SpawnPair},
                        {"SpawnSingleOnLeft", p.SpawnSingleOnLeft},
                        {"SwapPairSides", p.SwapPairSides},
                        {"LeftBossPool", static_cast<int32_t>(p.LeftBossPool)},
                        {"LeftBossIndex", p.LeftBossIndex},
                        {"RightBossPool", static_cast<int32_t>(p.RightBossPool)},
                        {"RightBossIndex", p.RightBossIndex}};
}

// A value that is no object gives a default plan instead of an error, so one damaged item does not
// cost the rest of the record.
WaveSpawnPlan WavePlanFrom(const json& o) {
    using namespace EternalJson;
    WaveSpawnPlan p;
    if (!o.is_object()) return p;
    Read(o, "WorldNumber", p.WorldNumber);
    Read(o, "WaveInWorld", p.WaveInWorld);
    ReadInts(o, "AllowedNormalEnemyIndices", p.AllowedNormalEnemyIndices);
    ReadInts(o, "AllowedBigEnemyIndices", p.AllowedBigEnemyIndices);
    ReadInts(o, "AllowedEliteEnemyIndices", p.AllowedEliteEnemyIndices);
    if (auto it = o.find("SpawnEntries"); it != o.end() && it->is_array()) {
        for (const json& e : *it) {
            WaveSpawnEntry entry;
            if (e.is_object()) {
                Read(e, "SpawnType", entry.SpawnType);
                Read(e, "PrefabIndex", entry.PrefabIndex);
            }
            // Pushed even when the item was no object: [a, 5, b] gives three entries with a
            // default one in the middle, so b keeps its position.
            p.SpawnEntries.push_back(entry);
        }
    }
    return p;
}

BossSpawnPlan BossPlanFrom(const json& o) {
    using namespace EternalJson;
    BossSpawnPlan p;
    if (!o.is_object()) return p;
    Read(o, "WorldNumber", p.WorldNumber);
    Read(o, "SpawnPair", p.SpawnPair);
    Read(o, "SpawnSingleOnLeft", p.SpawnSingleOnLeft);
    Read(o, "SwapPairSides", p.SwapPairSides);
    Read(o, "LeftBossPool", p.LeftBossPool);
    Read(o, "LeftBossIndex", p.LeftBossIndex);
    Read(o, "RightBossPool", p.RightBossPool);
    Read(o, "RightBossIndex", p.RightBossIndex);
    return p;
}

}  // namespace

std::string EternalSpawnMemoryService::ToJson(const EternalSpawnMemoryState& state) {
    ordered_json waves = ordered_json::array(), bosses = ordered_json::array();
    // The leading :: is needed because the member ToJson hides the two overloads above.
    for (const WaveSpawnPlan& p : state.WavePlans) waves.push_back(::ToJson(p));
    for (const BossSpawnPlan& p : state.BossPlans) bosses.push_back(::ToJson(p));
    const ordered_json o{{"SchemaVersion", state.SchemaVersion},
                         {"RunSeed", state.RunSeed},
                         {"WavePlans", waves},
                         {"BossPlans", bosses}};
    return o.dump();
}

std::optional<EternalSpawnMemoryState> EternalSpawnMemoryService::FromJson(std::string_view text) {
    const json o = json::parse(text, nullptr, false);
    if (o.is_discarded() || !o.is_object()) return std::nullopt;
    EternalSpawnMemoryState state;
    EternalJson::Read(o, "SchemaVersion", state.SchemaVersion);
    EternalJson::Read(o, "RunSeed", state.RunSeed);
    // A missing or non-array list leaves the plans empty and the seed still counts, so the plans
    // can be made again from it.
    if (auto it = o.find("WavePlans"); it != o.end() && it->is_array())
        for (const json& p : *it) state.WavePlans.push_back(WavePlanFrom(p));
    if (auto it = o.find("BossPlans"); it != o.end() && it->is_array())
        for (const json& p : *it) state.BossPlans.push_back(BossPlanFrom(p));
    return state;
}

void EternalSpawnMemoryService::InitializeForNewSession() {
    EternalSpawnMemoryState state;
    state.RunSeed = CreateSeed();
    SetState(std::move(state), true);
}

void EternalSpawnMemoryService::Clear() {
    S().cached.reset();
    // With loaded false, the next GetState goes back to the deleted keys. The schema key then
    // reads its default 0, which does not match 1, so an empty state begins.
    S().loaded = false;
    EternalSaves::SpawnMemorySchema.Delete();
    EternalSaves::SpawnMemoryStateJson.Delete();
    MyGame::PPAdapter::Save();
}

int32_t EternalSpawnMemoryService::GetOrCreateRunSeed() { return EnsureRunSeed(GetState()); }

// Looks for a plan of this position first and returns it without calling the factory. Otherwise
// the factory draws from a generator seeded for this position alone.
WaveSpawnPlan* EternalSpawnMemoryService::GetOrCreateWavePlan(int w, int v, const WavePlanFactory& createPlan) {
    if (!createPlan) return nullptr;
    EternalSpawnMemoryState& state = GetState();
    const int32_t runSeed = EnsureRunSeed(state);
    for (WaveSpawnPlan& p : state.WavePlans)
        if (p.WorldNumber == w && p.WaveInWorld == v) return &p;
    engine::SubtractiveRandom rng(EternalSeeds::WavePlanSeed(runSeed, w, v));
    std::optional<WaveSpawnPlan> plan = createPlan(rng);
    if (!plan) return nullptr;
    // The position is written over whatever the factory set, since the search above matches on it.
    // A plan stored under other numbers would not be found and would be made again.
    plan->WorldNumber = w;
    plan->WaveInWorld = v;
    state.WavePlans.push_back(std::move(*plan));
    SaveState();
    // Growing a deque at its end leaves earlier entries in place, so pointers already handed out
    // stay valid. They end when the state is replaced or dropped, as by SetState, LoadState, Clear
    // or ResetStatics.
    return &state.WavePlans.back();
}

// Works like the wave version, with the world alone as the position.
BossSpawnPlan* EternalSpawnMemoryService::GetOrCreateBossPlan(int w, const BossPlanFactory& createPlan) {
    if (!createPlan) return nullptr;
    EternalSpawnMemoryState& state = GetState();
    const int32_t runSeed = EnsureRunSeed(state);
    for (BossSpawnPlan& p : state.BossPlans)
        if (p.WorldNumber == w) return &p;
    engine::SubtractiveRandom rng(EternalSeeds::BossPlanSeed(runSeed, w));
    std::optional<BossSpawnPlan> plan = createPlan(rng);
    if (!plan) return nullptr;
    plan->WorldNumber = w;
    state.BossPlans.push_back(*plan);
    SaveState();
    return &state.BossPlans.back();
}

EternalSpawnMemoryState& EternalSpawnMemoryService::GetState() {
    State& s = S();
    if (!s.loaded) LoadState();
    if (!s.cached) s.cached.emplace();
    // LoadState compares only the schema key, so this catches the version inside the record: with
    // key 1 and a JSON version of 2 the text loads, then is replaced here. It also catches a state
    // given to SetState unsaved.
    if (s.cached->SchemaVersion != SchemaVersion) {
        // A record of another version cannot be replayed: start over with a new seed.
        EternalSpawnMemoryState fresh;
        fresh.RunSeed = CreateSeed();
        s.cached = std::move(fresh);
        SaveState();
    }
    return *s.cached;
}

// Marking the state as loaded keeps GetState from overwriting it with the saved record. Without
// save it lives in memory until something else saves.
void EternalSpawnMemoryService::SetState(EternalSpawnMemoryState state, bool save) {
    S().cached = std::move(state);
    S().loaded = true;
    if (save) SaveState();
}

void EternalSpawnMemoryService::LoadState() {
    State& s = S();
    // Set before reading and kept whatever the outcome, so unusable text is parsed once, not at
    // every request. Nothing is written here.
    s.loaded = true;
    s.cached.reset();
    const int schema = EternalSaves::SpawnMemorySchema.Get();
    const std::string text = EternalSaves::SpawnMemoryStateJson.Get();
    if (schema == SchemaVersion && !text.empty()) s.cached = FromJson(text);
    if (!s.cached) s.cached.emplace();
}

void EternalSpawnMemoryService::SaveState() {
    State& s = S();
    if (!s.cached) s.cached.emplace();
    // The version goes into both the record and its key, because LoadState checks the key and
    // GetState the record.
    s.cached->SchemaVersion = SchemaVersion;
    EternalSaves::SpawnMemorySchema.Set(SchemaVersion);
    EternalSaves::SpawnMemoryStateJson.Set(ToJson(*s.cached));
    MyGame::PPAdapter::Save();
}

// The state passed in must be the cached one, since SaveState writes the cache and not this
// argument. A new seed is saved at once, so plans drawn from it can be repeated after a reload.
int32_t EternalSpawnMemoryService::EnsureRunSeed(EternalSpawnMemoryState& state) {
    if (state.RunSeed != 0) return state.RunSeed;
    state.RunSeed = CreateSeed();
    SaveState();
    return state.RunSeed;
}

int32_t EternalSpawnMemoryService::CreateSeed() {
    // Going through unsigned types keeps the low 32 bits when the clock outgrows an int:
    // 4294967301 ms becomes 5.
    const auto tickMs = static_cast<int32_t>(static_cast<uint32_t>(
        static_cast<uint64_t>(static_cast<int64_t>(engine::Time::BootClockSeconds() * 1000.0))));
    const auto utcLow = static_cast<int32_t>(static_cast<uint32_t>(engine::WallClock::UtcNow().Ticks()));
    const int32_t random = engine::Random::Range(-2147483647, 2147483647);
    const int32_t seed = tickMs ^ utcLow ^ random;
    // Zero is kept for "no seed yet", so it is replaced: 5 ^ 3 ^ 6 is 0 and gives 1.
    return seed == 0 ? 1 : seed;
}

void EternalSpawnMemoryService::ResetStatics() { S() = State{}; }
