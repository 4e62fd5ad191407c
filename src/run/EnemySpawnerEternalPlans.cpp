// The eternal run's seeded plans: which enemies a wave brings and which boss a world gets,
// built from a generator that depends on the run seed and the position only, remembered
// by the spawn memory and replayed after a reload, a resume or a restart.
#include <algorithm>
#include <cmath>

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/SubtractiveRandom.h"
#include "engine/math/Mathf.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSeeds.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "run/EnemySpawnerBody.h"

using engine::GameObject;
using engine::SubtractiveRandom;

namespace {

// Half to even; a negative, infinite or undefined count is no enemy at all.
int RoundedCount(float value) {
    // The test comes before the rounding because turning an infinite or undefined float into an
    // int has no defined result. With half to even, 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
    if (!std::isfinite(value) || value <= 0.0f) return 0;
    return engine::Mathf::RoundToInt(value);
}

}  // namespace

// Every draw comes from the one generator in a fixed order: normal pool, big pool, mix of the
// wave, elites. Adding, dropping or moving a draw shifts all later ones, so the same seed would
// give another wave. Without a generator the plan carries only its world and wave.
WaveSpawnPlan EnemySpawnerBody::CreateDeterministicEternalWavePlan(SubtractiveRandom* generator) const {
    WaveSpawnPlan plan;
    plan.WorldNumber = worldNumber;
    plan.WaveInWorld = waveInWorld;
    if (!generator) return plan;
    BuildAllowedEnemyIndexPool(&enemyPrefabs, normalEnemyVariety, generator, plan.AllowedNormalEnemyIndices,
                               EnemyPrefabGroup::Normal);
    BuildAllowedEnemyIndexPool(&bigEnemyPrefabs, bigEnemyVariety, generator, plan.AllowedBigEnemyIndices,
                               EnemyPrefabGroup::Big);
    // Takes no draw; the pool stays in prefab order until AddDeterministicEliteEntries shuffles a
    // copy.
    BuildEligibleEliteIndexPool(plan.AllowedEliteEnemyIndices);

    const int a = baseEnemies + worldNumber;
    const int w = waveInWorld;
    int normal = 0, big = 0;
    // Waves 1 to 3 bring a quarter, a half and three quarters of the base, rounded up and at least
    // five. With a = 30 that is 8, 15 and 23.
    if (w >= 1 && w <= 3) {
        const float f = w == 1 ? 0.25f : w == 2 ? 0.5f : 0.75f;
        normal = std::max(5, static_cast<int>(std::ceil(f * static_cast<float>(a))));
    } else if (w >= 4) {
        // From wave 4 each big enemy stands in for four normal ones. World 23 with baseEnemies 10
        // has a = 33, so 2 big and 25 normal. The floor of five does not apply here, only zero.
        big = worldNumber / 10;
        normal = std::max(0, a - 4 * big);
    } else {
        normal = std::max(5, a);
    }
    // The multiplier works after the floor of five, so it can go below it: 0.5 times 5 is 2.5,
    // which rounds to 2. Normal and big are rounded apart, and a small big count can vanish.
    const float m = EternalRunModifierService::GetTrashCountMultiplier();
    normal = RoundedCount(m * static_cast<float>(normal));
    big = RoundedCount(m * static_cast<float>(big));

    // Deals the two counts out in random order, like drawing from a bag without putting back. Both
    // counts are used up exactly, only their order is left to chance.
    while (normal > 0 || big > 0) {
        bool takeBig = big > 0;
        // A draw is spent only while both kinds remain. With 22 normal and 2 big left the chance
        // of a big one is 2 in 24; once one kind runs out the rest follow without this draw.
        if (normal > 0 && big > 0)
            takeBig = generator->NextDouble() < static_cast<double>(big) / static_cast<double>(normal + big);
        if (takeBig) {
            const int index = PickRandomIndex(&plan.AllowedBigEnemyIndices, generator);
            if (index >= 0) plan.SpawnEntries.push_back({EternalSpawnEntryType::Big, index});
            // Counts down even when the pool was empty and no entry was added; otherwise the loop
            // would not end.
            --big;
        } else {
            const int index = PickRandomIndex(&plan.AllowedNormalEnemyIndices, generator);
            if (index >= 0) plan.SpawnEntries.push_back({EternalSpawnEntryType::Normal, index});
            --normal;
        }
    }
    // Elites come last because their places are worked out from the length of the finished list.
    AddDeterministicEliteEntries(plan, generator);
    return plan;
}

// Fills output with up to requestedVariety distinct template indices, in shuffled order. Empty
// slots and enemies still locked in this world are left out, and the indices refer to the full
// template list, not to the candidates.
void EnemySpawnerBody::BuildAllowedEnemyIndexPool(const TemplateList* templates, int requestedVariety,
                                                  SubtractiveRandom* generator, std::vector<int32_t>& output,
                                                  EnemyPrefabGroup group) const {
    output.clear();
    if (!templates || templates->empty() || !generator) return;
    std::vector<int32_t> candidates;
    for (size_t i = 0; i < templates->size(); ++i)
        if ((*templates)[i] && IsEnemyPrefabUnlocked(group, static_cast<int>(i), worldNumber))
            candidates.push_back(static_cast<int32_t>(i));
    // Nothing is unlocked yet: fall back to the first filled slot so the wave is not left without
    // enemies. This path takes no draw.
    if (candidates.empty()) {
        for (size_t i = 0; i < templates->size(); ++i)
            if ((*templates)[i]) {
                output.push_back(static_cast<int32_t>(i));
                break;
            }
        return;
    }
    // The whole candidate list is shuffled before it is cut, so five candidates cost four draws
    // even if only three are kept. A change in what is unlocked therefore shifts the draws that
    // follow.
    ShuffleIntListDeterministic(candidates, generator);
    // The test for less than 1 must precede the cast, as a negative number would turn into a huge
    // unsigned one.
    const size_t k = requestedVariety < 1 ? 1 : std::min(static_cast<size_t>(requestedVariety), candidates.size());
    output.assign(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(k));
}

void EnemySpawnerBody::BuildEligibleEliteIndexPool(std::vector<int32_t>& output) const {
    output.clear();
    for (size_t i = 0; i < elitePrefabs.size(); ++i) {
        const GameObject* t = elitePrefabs[i].get();
        if (t && IsElitePrefabUnlockedForSpawn(static_cast<int>(i)) && IsEligibleElitePrefab(t))
            output.push_back(static_cast<int32_t>(i));
    }
}

// Returns the template index stored in the list, not the position in it. An empty list gives -1
// without a draw.
int EnemySpawnerBody::PickRandomIndex(const std::vector<int32_t>* list, SubtractiveRandom* generator) {
    if (!list || !generator || list->empty()) return -1;
    return (*list)[static_cast<size_t>(generator->Next(0, static_cast<int>(list->size())))];
}

void EnemySpawnerBody::ShuffleIntListDeterministic(std::vector<int32_t>& list, SubtractiveRandom* generator) {
    if (!generator) return;
    // Fisher-Yates from the back. The upper bound of Next is exclusive, so the pick runs from 0 to
    // n - 1 and an element may stay where it is.
    for (int n = static_cast<int>(list.size()); n >= 2; --n) std::swap(list[n - 1], list[generator->Next(0, n)]);
}

void EnemySpawnerBody::AddDeterministicEliteEntries(WaveSpawnPlan& plan, SubtractiveRandom* generator) const {
    if (!generator || worldNumber < 5 || plan.AllowedEliteEnemyIndices.empty()) return;
    const int types = CountConfiguredEliteTypes();
    if (types < 1) return;
    // One roll per elite type, three at most. The number comes from the type count, not from the
    // size of the allowed pool.
    const int c = std::min(types, 3);
    int hits = 0;
    for (int i = 0; i < c; ++i)
        if (generator->NextDouble() <= 0.45) ++hits;
    // A second chance when every roll missed. With three rolls all miss in about 17 percent of
    // waves, and this leaves about 12 percent without an elite before the rate is applied.
    if (hits == 0) hits = generator->NextDouble() <= 0.25 ? 1 : 0;
    const float rate = EternalRunModifierService::GetEliteRateMultiplier();
    // The cap is four per roll, so 12 for three rolls. Three hits at rate 2 give 6.
    const int count = std::clamp(RoundedCount(rate * static_cast<float>(hits)), 0, std::max(1, 4 * c));
    if (count < 1) return;
    std::vector<int32_t> order = plan.AllowedEliteEnemyIndices;
    ShuffleIntListDeterministic(order, generator);
    auto& entries = plan.SpawnEntries;
    const auto firstElite = std::find_if(entries.begin(), entries.end(),
                                         [](const WaveSpawnEntry& e) { return e.SpawnType == EternalSpawnEntryType::Elite; });
    // Taken once, before the inserts make the iterator invalid. The wave plan holds no elite yet
    // at this point, so this is its full length.
    const int before = static_cast<int>(firstElite - entries.begin());
    for (int j = 0; j < count; ++j) {
        // When there are more elites than types the shuffled order starts over and types repeat.
        const int32_t index = order[static_cast<size_t>(j) % order.size()];
        // Spreads the elites evenly over the list. With 20 entries and 2 elites the shares are 7
        // and 14, each then moved by -1, 0 or 1.
        const float share = static_cast<float>(before + 1) * static_cast<float>(j + 1) / static_cast<float>(count + 1);
        const int p = engine::Mathf::RoundToInt(share);
        const int offset = generator->Next(-1, 2);
        const int at = std::clamp(p + offset, 0, static_cast<int>(entries.size()));
        entries.insert(entries.begin() + at, WaveSpawnEntry{EternalSpawnEntryType::Elite, index});
    }
}

bool EnemySpawnerBody::SpawnFromWavePlanEntry(const WaveSpawnEntry* entry) {
    if (!entry || gameOver) return false;
    switch (entry->SpawnType) {
        case EternalSpawnEntryType::Elite: return SpawnEliteEnemyFromIndex(entry->PrefabIndex);
        case EternalSpawnEntryType::Big: return SpawnBigEnemyFromIndex(entry->PrefabIndex);
        default: return SpawnNormalEnemyFromIndex(entry->PrefabIndex);
    }
}

// Fixes pools, indices and sides without placing anything. A pair is sought among the prestige
// bosses first, then in the stage's own pool, then across pools. This order and the order of the
// draws are part of the result for a seed.
BossSpawnPlan EnemySpawnerBody::CreateDeterministicBossPlan(SubtractiveRandom* generator, bool isSpecial, bool isMidBoss,
                                                            bool spawnPair) {
    BossSpawnPlan plan;
    plan.WorldNumber = worldNumber;
    plan.SpawnPair = spawnPair;
    if (!generator) return plan;
    const BossSpawnPoolType preferred = ResolveStageBossPoolType(isSpecial, isMidBoss);
    TemplateList& pool = GetBossPoolByType(preferred);
    if (spawnPair) {
        int a = -1, b = -1;
        BossSpawnPoolType ta = preferred, tb = preferred;
        if (TryPickBossPairFromArray(&prestigeBossPrefabs, generator, a, b)) {
            ta = tb = BossSpawnPoolType::Prestige;
        } else if (TryPickBossPairFromArray(&pool, generator, a, b)) {
        } else if (TryPickBossPairAcrossPools(preferred, generator, ta, a, tb, b)) {
        } else {
            // No two bosses could be found, so both sides get the same one. TrySpawnBossFromPlan
            // notices the equal prefabs and looks for another for the right side.
            ta = tb = preferred;
            a = b = PickFirstValidIndex(&pool);
        }
        plan.LeftBossPool = ta;
        plan.LeftBossIndex = a;
        plan.RightBossPool = tb;
        plan.RightBossIndex = b;
        plan.SwapPairSides = generator->NextDouble() < 0.5;
        return plan;
    }
    plan.SpawnSingleOnLeft = generator->NextDouble() < 0.5;
    plan.LeftBossPool = preferred;
    // The standard boss follows from the world, so here the generator decides only the side.
    if (preferred == BossSpawnPoolType::Standard) {
        plan.LeftBossIndex = GetStandardBossIndexForWorld(worldNumber, &bossPrefabs);
    } else {
        const std::vector<int> valid = GetValidPrefabIndices(&pool);
        plan.LeftBossIndex = valid.empty() ? -1 : valid[static_cast<size_t>(generator->Next(0, static_cast<int>(valid.size())))];
    }
    return plan;
}

// Places what the plan names and may change the plan: when both sides resolve to the same prefab,
// the replacement is written into it for the caller to store.
bool EnemySpawnerBody::TrySpawnBossFromPlan(BossSpawnPlan& plan, bool isSpecialWorld, float specialX, float normalX) {
    const float x = isSpecialWorld ? specialX : normalX;
    if (!plan.SpawnPair) {
        GameObject* prefab = ResolveBossPrefabFromPlan(plan.LeftBossPool, plan.LeftBossIndex);
        if (!prefab) return false;
        GameObject* boss = PlaceBoss(prefab, {plan.SpawnSingleOnLeft ? -x : x, 2.0f, 0.0f});
        if (!boss) return false;
        currentBoss = boss;
        return true;
    }
    const bool twin = IsTwinThreatBossPairActive();
    GameObject* l = ResolveBossPrefabFromPlan(plan.LeftBossPool, plan.LeftBossIndex);
    GameObject* r = ResolveBossPrefabFromPlan(plan.RightBossPool, plan.RightBossIndex);
    if (!l || !r) return false;
    GameObject* leftSide = plan.SwapPairSides ? r : l;
    GameObject* rightSide = plan.SwapPairSides ? l : r;
    if (leftSide == rightSide) {
        // A generator of its own, seeded from the run and the world, so the repair does not depend
        // on how many draws the plan took.
        SubtractiveRandom repair = CreateBossPlanRepairRandom(worldNumber);
        BossPrefabCandidate candidate;
        if (!TryPickBossExcluding(leftSide, &repair, candidate)) return false;
        rightSide = candidate.Prefab.get();
        plan.RightBossPool = candidate.PoolType;
        plan.RightBossIndex = candidate.Index;
    }
    GameObject* left = PlaceBoss(leftSide, {-x, 2.0f, 0.0f});
    GameObject* right = PlaceBoss(rightSide, {x, 2.0f, 0.0f});
    if (!left || !right) return false;
    if (twin) ConfigureTwinThreatLinkedBossPair(left->GetComponent<EnemyMovement>(), right->GetComponent<EnemyMovement>());
    // For a pair, currentBoss holds only the left one.
    currentBoss = left;
    return true;
}

SubtractiveRandom EnemySpawnerBody::CreateBossPlanRepairRandom(int world) {
    return SubtractiveRandom(EternalSeeds::BossRepairSeed(EternalSpawnMemoryService::GetOrCreateRunSeed(), world));
}

// --- the hooks the wave loop and the boss spawn call in an eternal run ---

bool EnemySpawnerBody::TrySpawnBossFromEternalPlan(bool isSpecial, bool spawnPair) {
    const int world = worldNumber;
    // Worlds 5, 15, 25 and so on.
    const bool isMidBoss = world % 10 == 5;
    BossSpawnPlan* stored = EternalSpawnMemoryService::GetOrCreateBossPlan(
        world, [this, isSpecial, isMidBoss, spawnPair](SubtractiveRandom& g) -> std::optional<BossSpawnPlan> {
            return CreateDeterministicBossPlan(&g, isSpecial, isMidBoss, spawnPair);
        });
    if (!stored) return false;
    // Placing asks the run modifiers, whose session check may end the session and drop the
    // memory: work on a copy and write a repair back through a fresh lookup.
    const BossSpawnPlan original = *stored;
    BossSpawnPlan plan = original;
    const bool placed = TrySpawnBossFromPlan(plan, isSpecial, 4.69f, 3.7f);
    if (plan != original) {
        // This factory makes nothing: if the memory was dropped meanwhile, the lookup must not
        // create a fresh plan, and the repair is simply not kept.
        auto storedOnly = [](SubtractiveRandom&) -> std::optional<BossSpawnPlan> { return std::nullopt; };
        if (BossSpawnPlan* again = EternalSpawnMemoryService::GetOrCreateBossPlan(world, storedOnly)) *again = plan;
    }
    return placed;
}

// Hands out a copy of the entries, since the plan belongs to the spawn memory and the spawning
// runs on over many frames.
std::vector<WaveSpawnEntry> EnemySpawnerBody::TakeEternalWavePlanEntries() {
    if (!IsEternalWaveActive()) return {};
    const WaveSpawnPlan* plan = EternalSpawnMemoryService::GetOrCreateWavePlan(
        worldNumber, waveInWorld, [this](SubtractiveRandom& g) -> std::optional<WaveSpawnPlan> {
            return CreateDeterministicEternalWavePlan(&g);
        });
    return plan ? plan->SpawnEntries : std::vector<WaveSpawnEntry>{};
}

// The entries are taken by value so that they live in the routine's own frame; a reference could
// outlast the caller's list.
engine::Routine EnemySpawnerBody::SpawnEternalWavePlanEntries(std::vector<WaveSpawnEntry> entries) {
    for (const WaveSpawnEntry& entry : entries) {
        co_await WaitForNonBossSpawnSlotIfNeeded();
        if (gameOver) co_return;
        // An entry that could not be placed costs no delay; the next one is tried once a slot is
        // free.
        if (SpawnFromWavePlanEntry(&entry)) {
            RecoverOverflowStacksOnSuccessfulSpawn();
            co_await engine::WaitForSeconds(GetScaledBetweenEnemiesDelay());
            if (gameOver) co_return;
        }
    }
    while (HasProgressBlockingEnemies() && !gameOver) co_await engine::NextFrame{};
}
