// The eternal run's seeded plans: which enemies a wave brings and which boss a world gets,
// built from a generator that depends on the run seed and the position only, remembered
// by the spawn memory and replayed after a reload, a resume or a restart.
#include "run/EternalPlans.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSeeds.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "run/SpawnerTuning.h"

using engine::GameObject;
using engine::SubtractiveRandom;

namespace {

// Half to even; a negative, infinite or undefined count is no enemy at all.
int RoundedCount(float value) {
    if (!std::isfinite(value) || value <= 0.0f) return 0;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0, so a small positive
    // count can still vanish.
    return engine::Mathf::RoundToInt(value);
}

}  // namespace

// The order of the draws is part of the result: normal pool, big pool, the mix of entries, then
// elites. Adding, dropping or moving a draw changes what the same seed yields from that point on.
// Without a generator the plan carries just its world and wave, with no entries.
WaveSpawnPlan EternalPlans::CreateWavePlan(const Host& host, SubtractiveRandom* generator) {
    const SpawnerTuning& tuning = host.PlanTuning();
    const int worldNumber = host.PlanWorldNumber();
    WaveSpawnPlan plan;
    plan.WorldNumber = worldNumber;
    plan.WaveInWorld = host.PlanWaveInWorld();
    if (!generator) return plan;
    BuildAllowedEnemyIndexPool(host, &tuning.enemyPrefabs, tuning.normalEnemyVariety, generator,
                               plan.AllowedNormalEnemyIndices, false);
    BuildAllowedEnemyIndexPool(host, &tuning.bigEnemyPrefabs, tuning.bigEnemyVariety, generator,
                               plan.AllowedBigEnemyIndices, true);
    BuildEligibleEliteIndexPool(host, plan.AllowedEliteEnemyIndices);

    // With baseEnemies 6 in world 4, a is 10: wave 1 takes ceil(2.5) = 3, raised to 5, wave 2
    // takes 5 and wave 3 takes ceil(7.5) = 8.
    const int a = tuning.baseEnemies + worldNumber;
    const int w = plan.WaveInWorld;
    int normal = 0, big = 0;
    if (w >= 1 && w <= 3) {
        const float f = w == 1 ? 0.25f : w == 2 ? 0.5f : 0.75f;
        normal = std::max(5, static_cast<int>(std::ceil(f * static_cast<float>(a))));
    } else if (w >= 4) {
        // From wave 4 on, one big enemy per ten worlds stands in for four normal ones. With
        // baseEnemies 6 in world 20, a is 26, which gives 2 big and 18 normal.
        big = worldNumber / 10;
        normal = std::max(0, a - 4 * big);
    } else {
        normal = std::max(5, a);
    }
    // The multiplier comes after the floor of five, so it can go below it: 5 at 0.5 is 2.5,
    // rounded to 2.
    const float m = EternalRunModifierService::GetTrashCountMultiplier();
    normal = RoundedCount(m * static_cast<float>(normal));
    big = RoundedCount(m * static_cast<float>(big));

    // Draws without replacement, weighted by what is left: with 18 normal and 2 big the first
    // entry is big with chance 2/20. Once one kind has run out, no draw is spent on choosing the
    // kind. The counters drop even when the pool is empty and the index is -1, which is what ends
    // the loop in that case.
    while (normal > 0 || big > 0) {
        bool takeBig = big > 0;
        if (normal > 0 && big > 0)
            takeBig = generator->NextDouble() < static_cast<double>(big) / static_cast<double>(normal + big);
        if (takeBig) {
            const int index = PickRandomIndex(&plan.AllowedBigEnemyIndices, generator);
            if (index >= 0) plan.SpawnEntries.push_back({EternalSpawnEntryType::Big, index});
            --big;
        } else {
            const int index = PickRandomIndex(&plan.AllowedNormalEnemyIndices, generator);
            if (index >= 0) plan.SpawnEntries.push_back({EternalSpawnEntryType::Normal, index});
            --normal;
        }
    }
    // Elites come last because their positions are spread over the entries already laid down.
    AddEliteEntries(host, plan, generator);
    return plan;
}

// Keeps the unlocked templates, shuffles their indices and takes the first few as the wave's
// variety. The output holds indices into the template list, so reordering that list changes what a
// remembered plan refers to.
void EternalPlans::BuildAllowedEnemyIndexPool(const Host& host, const TemplateList* templates, int requestedVariety,
                                              SubtractiveRandom* generator, std::vector<int32_t>& output, bool big) {
    output.clear();
    if (!templates || templates->empty() || !generator) return;
    const int worldNumber = host.PlanWorldNumber();
    std::vector<int32_t> candidates;
    for (size_t i = 0; i < templates->size(); ++i)
        if ((*templates)[i] && host.IsEnemyTemplateUnlocked(big, static_cast<int>(i), worldNumber))
            candidates.push_back(static_cast<int32_t>(i));
    // With nothing unlocked, the first non-null template serves alone and the generator is left
    // untouched.
    if (candidates.empty()) {
        for (size_t i = 0; i < templates->size(); ++i)
            if ((*templates)[i]) {
                output.push_back(static_cast<int32_t>(i));
                break;
            }
        return;
    }
    Shuffle(candidates, generator);
    // With 5 candidates, a variety of 3 keeps 3, 9 keeps 5, and 0 or less keeps 1. Testing below 1
    // first stops a negative number from turning into a huge size_t.
    const size_t k = requestedVariety < 1 ? 1 : std::min(static_cast<size_t>(requestedVariety), candidates.size());
    output.assign(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(k));
}

// Uses no randomness and no variety limit: all unlocked elites go in, in template order.
void EternalPlans::BuildEligibleEliteIndexPool(const Host& host, std::vector<int32_t>& output) {
    output.clear();
    const TemplateList& elites = host.PlanTuning().elitePrefabs;
    for (size_t i = 0; i < elites.size(); ++i) {
        const GameObject* t = elites[i].get();
        if (t && host.IsEliteTemplateUnlockedForSpawn(static_cast<int>(i))) output.push_back(static_cast<int32_t>(i));
    }
}

// Returns the template index stored in the list, not the position drawn. A null or empty list
// gives -1 and spends no draw.
int EternalPlans::PickRandomIndex(const std::vector<int32_t>* list, SubtractiveRandom* generator) {
    if (!list || !generator || list->empty()) return -1;
    return (*list)[static_cast<size_t>(generator->Next(0, static_cast<int>(list->size())))];
}

void EternalPlans::Shuffle(std::vector<int32_t>& list, SubtractiveRandom* generator) {
    if (!generator) return;
    // Fisher-Yates from the back. The upper bound of Next is exclusive, so an element may swap
    // with itself; a list of 4 costs 3 draws.
    for (int n = static_cast<int>(list.size()); n >= 2; --n) std::swap(list[n - 1], list[generator->Next(0, n)]);
}

void EternalPlans::AddEliteEntries(const Host& host, WaveSpawnPlan& plan, SubtractiveRandom* generator) {
    if (!generator || host.PlanWorldNumber() < 5 || plan.AllowedEliteEnemyIndices.empty()) return;
    const int types = host.ConfiguredEliteTypes();
    if (types < 1) return;
    // At most three elite types get a roll, however many are configured.
    const int c = std::min(types, 3);
    int hits = 0;
    for (int i = 0; i < c; ++i)
        if (generator->NextDouble() <= 0.45) ++hits;
    // One second chance when all rolls miss. With a single type the chance of a hit is 0.45 + 0.55
    // * 0.25, about 0.59.
    if (hits == 0) hits = generator->NextDouble() <= 0.25 ? 1 : 0;
    const float rate = EternalRunModifierService::GetEliteRateMultiplier();
    // With three types the cap is 12: 2 hits at rate 2.5 give 5, at rate 10 they give 12 rather
    // than 20. A rate of 0 removes the elites.
    const int count = std::clamp(RoundedCount(rate * static_cast<float>(hits)), 0, std::max(1, 4 * c));
    if (count < 1) return;
    // A copy is shuffled, so the plan's own pool stays in template order. The loop below cycles
    // through it, and no index repeats until all have been used.
    std::vector<int32_t> order = plan.AllowedEliteEnemyIndices;
    Shuffle(order, generator);
    auto& entries = plan.SpawnEntries;
    const auto firstElite = std::find_if(entries.begin(), entries.end(),
                                         [](const WaveSpawnEntry& e) { return e.SpawnType == EternalSpawnEntryType::Elite; });
    // Taken before any insertion, so the spacing rests on the original length; with no elite
    // present it is the full entry count.
    const int before = static_cast<int>(firstElite - entries.begin());
    for (int j = 0; j < count; ++j) {
        const int32_t index = order[static_cast<size_t>(j) % order.size()];
        // Spaces the elites evenly: 10 entries and 2 elites give 3.67 and 7.33, rounded to 4 and
        // 7, then shifted by -1, 0 or 1.
        const float share = static_cast<float>(before + 1) * static_cast<float>(j + 1) / static_cast<float>(count + 1);
        const int p = engine::Mathf::RoundToInt(share);
        const int offset = generator->Next(-1, 2);
        // The upper limit is the current size, which grows with each insertion; a position equal
        // to it appends.
        const int at = std::clamp(p + offset, 0, static_cast<int>(entries.size()));
        entries.insert(entries.begin() + at, WaveSpawnEntry{EternalSpawnEntryType::Elite, index});
    }
}

// False means nothing was placed, and SpawnWaveEntries then moves on without the delay between
// enemies.
bool EternalPlans::SpawnEntry(Host& host, const WaveSpawnEntry* entry) {
    if (!entry || host.PlanGameOver()) return false;
    switch (entry->SpawnType) {
        case EternalSpawnEntryType::Elite: return host.SpawnEliteFromIndex(entry->PrefabIndex);
        case EternalSpawnEntryType::Big: return host.SpawnBigFromIndex(entry->PrefabIndex);
        default: return host.SpawnNormalFromIndex(entry->PrefabIndex);
    }
}

BossSpawnPlan EternalPlans::CreateBossPlan(Host& host, SubtractiveRandom* generator, bool isSpecial, bool isMidBoss,
                                           bool spawnPair) {
    const int worldNumber = host.PlanWorldNumber();
    BossSpawnPlan plan;
    plan.WorldNumber = worldNumber;
    plan.SpawnPair = spawnPair;
    if (!generator) return plan;
    const BossSpawnPoolType preferred = host.StageBossPool(isSpecial, isMidBoss);
    const TemplateList& pool = host.BossPool(preferred);
    // A pair is sought in the prestige pool first, whatever the stage prefers, then in the stage's
    // pool, then across pools. The empty branches are deliberate: the call in the condition has
    // already filled the results.
    if (spawnPair) {
        int a = -1, b = -1;
        BossSpawnPoolType ta = preferred, tb = preferred;
        if (host.PickBossPairFromPool(&host.PlanTuning().prestigeBossPrefabs, generator, a, b)) {
            ta = tb = BossSpawnPoolType::Prestige;
        } else if (host.PickBossPairFromPool(&pool, generator, a, b)) {
        } else if (host.PickBossPairAcrossPools(preferred, generator, ta, a, tb, b)) {
        } else {
            // Last resort: both sides name the same boss, which SpawnBossFromPlan resolves when it
            // places them. The pools are set again because the failed search had them as outputs.
            ta = tb = preferred;
            a = b = host.FirstValidBossIndex(&pool);
        }
        plan.LeftBossPool = ta;
        plan.LeftBossIndex = a;
        plan.RightBossPool = tb;
        plan.RightBossIndex = b;
        plan.SwapPairSides = generator->NextDouble() < 0.5;
        return plan;
    }
    // The side is drawn before the boss, so swapping these steps would change seeded results. A
    // single boss sits in the Left fields whichever side it appears on.
    plan.SpawnSingleOnLeft = generator->NextDouble() < 0.5;
    plan.LeftBossPool = preferred;
    // The standard boss follows from the world number and costs no draw; other pools draw among
    // their valid indices, or give -1 when there are none.
    if (preferred == BossSpawnPoolType::Standard) {
        plan.LeftBossIndex = host.StandardBossIndexForWorld(worldNumber, &host.PlanTuning().bossPrefabs);
    } else {
        const std::vector<int> valid = host.ValidBossIndices(&pool);
        plan.LeftBossIndex = valid.empty() ? -1 : valid[static_cast<size_t>(generator->Next(0, static_cast<int>(valid.size())))];
    }
    return plan;
}

bool EternalPlans::SpawnBossFromPlan(Host& host, BossSpawnPlan& plan, bool isSpecialWorld, float specialX, float normalX) {
    const float x = isSpecialWorld ? specialX : normalX;
    if (!plan.SpawnPair) {
        GameObject* prefab = host.ResolveBossTemplate(plan.LeftBossPool, plan.LeftBossIndex);
        if (!prefab) return false;
        GameObject* boss = host.PlaceBossAt(prefab, {plan.SpawnSingleOnLeft ? -x : x, 2.0f, 0.0f});
        if (!boss) return false;
        host.SetCurrentBoss(boss);
        return true;
    }
    // Asked before either boss is placed, since placing can change the state of the run modifiers.
    const bool twin = host.TwinThreatPairActive();
    GameObject* l = host.ResolveBossTemplate(plan.LeftBossPool, plan.LeftBossIndex);
    GameObject* r = host.ResolveBossTemplate(plan.RightBossPool, plan.RightBossIndex);
    if (!l || !r) return false;
    GameObject* leftSide = plan.SwapPairSides ? r : l;
    GameObject* rightSide = plan.SwapPairSides ? l : r;
    // Compares the templates themselves, so two different indices that resolve to one template
    // also count as a duplicate. If no other boss can be found, it returns before anything is
    // placed.
    if (leftSide == rightSide) {
        SubtractiveRandom repair = BossRepairRandom(host.PlanWorldNumber());
        BossSpawnPoolType pool = BossSpawnPoolType::Standard;
        int index = -1;
        GameObject* other = nullptr;
        if (!host.PickBossExcluding(leftSide, &repair, pool, index, other)) return false;
        rightSide = other;
        plan.RightBossPool = pool;
        plan.RightBossIndex = index;
    }
    GameObject* left = host.PlaceBossAt(leftSide, {-x, 2.0f, 0.0f});
    GameObject* right = host.PlaceBossAt(rightSide, {x, 2.0f, 0.0f});
    if (!left || !right) return false;
    if (twin) host.LinkTwinThreatPair(left, right);
    host.SetCurrentBoss(left);
    return true;
}

// Builds a fresh generator on each call, so the same run and world restart the same sequence, and
// a repair takes no draws from the plan's generator.
SubtractiveRandom EternalPlans::BossRepairRandom(int world) {
    return SubtractiveRandom(EternalSeeds::BossRepairSeed(EternalSpawnMemoryService::GetOrCreateRunSeed(), world));
}

// --- what the wave loop and the boss spawn call in an eternal run ---

bool EternalPlans::SpawnBossFromStoredPlan(Host& host, bool isSpecial, bool spawnPair) {
    const int world = host.PlanWorldNumber();
    // True for worlds 5, 15, 25 and so on.
    const bool isMidBoss = world % 10 == 5;
    BossSpawnPlan* stored = EternalSpawnMemoryService::GetOrCreateBossPlan(
        world, [&host, isSpecial, isMidBoss, spawnPair](SubtractiveRandom& g) -> std::optional<BossSpawnPlan> {
            return CreateBossPlan(host, &g, isSpecial, isMidBoss, spawnPair);
        });
    if (!stored) return false;
    // Placing asks the run modifiers, whose session check may end the session and drop the
    // memory: work on a copy and write a repair back through a fresh lookup.
    const BossSpawnPlan original = *stored;
    BossSpawnPlan plan = original;
    const bool placed = SpawnBossFromPlan(host, plan, isSpecial, 4.69f, 3.7f);
    // Written back even when placing failed. The factory passed here yields nothing, so if the
    // memory was dropped meanwhile, no new plan is made and the repair is discarded.
    if (plan != original) {
        auto storedOnly = [](SubtractiveRandom&) -> std::optional<BossSpawnPlan> { return std::nullopt; };
        if (BossSpawnPlan* again = EternalSpawnMemoryService::GetOrCreateBossPlan(world, storedOnly)) *again = plan;
    }
    return placed;
}

std::vector<WaveSpawnEntry> EternalPlans::TakeWaveEntries(Host& host) {
    // Checked first, so that outside the eternal slot the spawn memory is not touched.
    if (!host.EternalSlotActive()) return {};
    const WaveSpawnPlan* plan = EternalSpawnMemoryService::GetOrCreateWavePlan(
        host.PlanWorldNumber(), host.PlanWaveInWorld(),
        [&host](SubtractiveRandom& g) -> std::optional<WaveSpawnPlan> { return CreateWavePlan(host, &g); });
    // Hands out a copy, because the plan belongs to the spawn memory and the entries are used over
    // many frames.
    return plan ? plan->SpawnEntries : std::vector<WaveSpawnEntry>{};
}

// The entries are taken by value so they live in the coroutine's frame; the host is held by
// reference and must outlive the routine. The game can end during a wait, hence a fresh check
// after each one.
engine::Routine EternalPlans::SpawnWaveEntries(Host& host, std::vector<WaveSpawnEntry> entries) {
    for (const WaveSpawnEntry& entry : entries) {
        co_await host.WaitForSpawnSlot();
        if (host.PlanGameOver()) co_return;
        if (SpawnEntry(host, &entry)) {
            host.NoteSuccessfulSpawn();
            co_await engine::WaitForSeconds(host.BetweenEnemiesDelay());
            if (host.PlanGameOver()) co_return;
        }
    }
    while (host.HasBlockingEnemies() && !host.PlanGameOver()) co_await engine::NextFrame{};
}
