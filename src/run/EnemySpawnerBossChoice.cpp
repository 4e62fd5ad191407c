// Which boss a world gets: the standard pool by world number, the special and
// mid pools for worlds ending in 0 and 5, and pairs for the eternal run.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/ui/CameraToggle.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "eternal/EternalRunModifierService.h"
#include "run/EnemySpawnerBody.h"
#include "engine/core/SubtractiveRandom.h"

using engine::GameObject;

// Turns the world number and run mode into one or two boss templates and places them on the field.
// SpawnBoss is the way in: it tries the eternal plan, then a pair for twin threat or prestige
// worlds from 100 on, then a single boss. A pair is sought in the prestige pool, then in the pool
// for the world, then across all pools. Pools can hold empty slots and repeated templates, so the
// helpers pass around a pool type with an index and compare templates by pointer.
EnemySpawnerBody::TemplateList& EnemySpawnerBody::GetBossPoolByType(BossSpawnPoolType type) {
    switch (type) {
        case BossSpawnPoolType::Prestige: return prestigeBossPrefabs;
        case BossSpawnPoolType::Mid: return midBossPrefabs;
        case BossSpawnPoolType::Special: return specialBossPrefabs;
        default: return bossPrefabs;
    }
}

EnemySpawnerBody::BossSpawnPoolType EnemySpawnerBody::ResolveStageBossPoolType(bool isSpecial, bool isMidBoss) {
    if (isSpecial) return BossSpawnPoolType::Special;
    if (isMidBoss) return BossSpawnPoolType::Mid;
    return BossSpawnPoolType::Standard;
}

// Gives -1 for a null pool as well as for one whose slots are all empty, so callers test the sign
// before indexing.
int EnemySpawnerBody::PickFirstValidIndex(const TemplateList* pool) {
    if (!pool) return -1;
    for (size_t i = 0; i < pool->size(); ++i)
        if ((*pool)[i]) return static_cast<int>(i);
    return -1;
}

std::vector<int> EnemySpawnerBody::GetValidPrefabIndices(const TemplateList* pool) {
    std::vector<int> out;
    if (!pool) return out;
    for (size_t i = 0; i < pool->size(); ++i)
        if ((*pool)[i]) out.push_back(static_cast<int>(i));
    return out;
}

// Compares the templates behind the indices, not the indices themselves, so the same template in
// two slots counts as present. Indices outside the pool are skipped.
bool EnemySpawnerBody::ContainsPrefabIndex(const TemplateList& pool, const std::vector<int>& indices, const GameObject* prefab) {
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < pool.size() && pool[static_cast<size_t>(i)].get() == prefab) return true;
    return false;
}

// For a pool of A, empty, A, B the result is 0 and 3, where GetValidPrefabIndices would give 0, 2
// and 3. This is what lets a pair differ in template and not just in slot.
std::vector<int> EnemySpawnerBody::GetUniqueValidPrefabIndices(const TemplateList* pool) {
    std::vector<int> out;
    if (!pool) return out;
    for (size_t i = 0; i < pool->size(); ++i) {
        GameObject* t = (*pool)[i].get();
        if (t && !ContainsPrefabIndex(*pool, out, t)) out.push_back(static_cast<int>(i));
    }
    return out;
}

GameObject* EnemySpawnerBody::GetStandardBossPrefabForWorld(int world) const {
    if (bossPrefabs.empty()) return nullptr;
    int n = static_cast<int>(bossPrefabs.size());
    // Adding n before the second modulo keeps the index from going negative. With four templates,
    // worlds 1 and 5 both give 0, and world 0 goes from -1 to 3.
    int index = ((world - 1) % n + n) % n;
    return bossPrefabs[static_cast<size_t>(index)].get();
}

int EnemySpawnerBody::GetStandardBossIndexForWorld(int world, const TemplateList* pool) {
    if (!pool || pool->empty()) return -1;
    int n = static_cast<int>(pool->size());
    int index = ((world - 1) % n + n) % n;
    // An empty slot falls back to the first filled one here, whereas GetStandardBossPrefabForWorld
    // returns the null it finds.
    if (!(*pool)[static_cast<size_t>(index)]) return PickFirstValidIndex(pool);
    return index;
}

// An index out of range or on an empty slot is replaced by the pool's first filled slot. Null
// comes back only when the pool has no template at all.
GameObject* EnemySpawnerBody::ResolveBossPrefabFromPlan(BossSpawnPoolType type, int index) {
    const TemplateList& pool = GetBossPoolByType(type);
    if (index >= 0 && static_cast<size_t>(index) < pool.size() && pool[static_cast<size_t>(index)])
        return pool[static_cast<size_t>(index)].get();
    int first = PickFirstValidIndex(&pool);
    return first >= 0 ? pool[static_cast<size_t>(first)].get() : nullptr;
}

bool EnemySpawnerBody::ContainsBossPrefabCandidate(const std::vector<BossPrefabCandidate>& list, const GameObject* prefab) {
    return std::any_of(list.begin(), list.end(), [prefab](const BossPrefabCandidate& c) { return c.Prefab.get() == prefab; });
}

// Appends to what the list already holds, so with several pools the first one to offer a template
// keeps it. The stored index counts within the pool of that type and means nothing without it.
void EnemySpawnerBody::AddUniqueBossCandidates(std::vector<BossPrefabCandidate>& list, BossSpawnPoolType type,
                                           const GameObject* excluded) {
    const TemplateList& pool = GetBossPoolByType(type);
    for (size_t i = 0; i < pool.size(); ++i) {
        GameObject* t = pool[i].get();
        if (!t || t == excluded || ContainsBossPrefabCandidate(list, t)) continue;
        list.emplace_back(type, static_cast<int>(i), t);
    }
}

std::vector<EnemySpawnerBody::BossPrefabCandidate> EnemySpawnerBody::GetAllUniqueBossCandidates(const GameObject* excluded) {
    std::vector<BossPrefabCandidate> list;
    // The order decides ownership: a template in both the prestige and mid pools is listed as
    // prestige. It also decides which candidate a given draw lands on.
    for (BossSpawnPoolType type : {BossSpawnPoolType::Prestige, BossSpawnPoolType::Standard, BossSpawnPoolType::Special,
                                   BossSpawnPoolType::Mid})
        AddUniqueBossCandidates(list, type, excluded);
    return list;
}

bool EnemySpawnerBody::TryPickBossPairFromArray(const TemplateList* pool, engine::SubtractiveRandom* generator, int& firstIndex,
                                            int& secondIndex) {
    firstIndex = secondIndex = -1;
    if (!pool || pool->empty() || !generator) return false;
    // Repeats are removed before counting, so a pool with one template in three slots fails here
    // instead of yielding twins.
    std::vector<int> indices = GetUniqueValidPrefabIndices(pool);
    int n = static_cast<int>(indices.size());
    if (n < 2) return false;
    int k = generator->Next(0, n);
    firstIndex = indices[static_cast<size_t>(k)];
    // Removing the first pick makes a second match impossible without redrawing. From indices 0,
    // 3, 5 a draw of 1 takes 3, and the second draw then chooses between 0 and 5.
    indices.erase(indices.begin() + k);
    secondIndex = indices[static_cast<size_t>(generator->Next(0, n - 1))];
    return true;
}

bool EnemySpawnerBody::TryPickBossExcluding(const GameObject* excluded, engine::SubtractiveRandom* generator,
                                        BossPrefabCandidate& candidate) {
    // Cleared first, so a caller does not see an earlier pick when no candidate is found.
    candidate = {};
    if (!generator) return false;
    std::vector<BossPrefabCandidate> list = GetAllUniqueBossCandidates(excluded);
    if (list.empty()) return false;
    candidate = list[static_cast<size_t>(generator->Next(0, static_cast<int>(list.size())))];
    return candidate.Prefab && candidate.Prefab.get() != excluded;
}

bool EnemySpawnerBody::TryPickBossPairAcrossPools(BossSpawnPoolType preferredPoolType, engine::SubtractiveRandom* generator,
                                              BossSpawnPoolType& firstPoolType, int& firstIndex,
                                              BossSpawnPoolType& secondPoolType, int& secondIndex) {
    firstPoolType = secondPoolType = BossSpawnPoolType::Standard;
    firstIndex = secondIndex = -1;
    if (!generator) return false;
    std::vector<BossPrefabCandidate> list;
    // The preferred pool supplies only the first boss; the second is drawn from all pools. A
    // preferred pool with a single template therefore still works if another pool has a different
    // one.
    AddUniqueBossCandidates(list, preferredPoolType, nullptr);
    if (list.empty()) {
        list = GetAllUniqueBossCandidates(nullptr);
        // With the preferred pool empty, two distinct templates are needed overall, and this is
        // checked before a draw is spent.
        if (list.size() < 2) return false;
    }
    BossPrefabCandidate first = list[static_cast<size_t>(generator->Next(0, static_cast<int>(list.size())))];
    BossPrefabCandidate second;
    if (!TryPickBossExcluding(first.Prefab.get(), generator, second)) return false;
    firstPoolType = first.PoolType;
    firstIndex = first.Index;
    secondPoolType = second.PoolType;
    secondIndex = second.Index;
    return first.Prefab && second.Prefab && first.Prefab.get() != second.Prefab.get();
}

bool EnemySpawnerBody::IsTwinThreatBossPairActive() const {
    return isPrestigeBoost && IsEternalWaveActive() && EternalRunModifierService::IsTwinThreatActive();
}

// The link is set in both directions, and not at all if either boss is missing, so neither side is
// left with a one-way link.
void EnemySpawnerBody::ConfigureTwinThreatLinkedBossPair(EnemyMovement* a, EnemyMovement* b) {
    if (!a || !b) return;
    a->ConfigureTwinThreatLinkedBoss(b);
    b->ConfigureTwinThreatLinkedBoss(a);
}

void EnemySpawnerBody::ConfigurePrestigeBossRewardTicket(bool limitRewardToSingleBoss) {
    rewardTicket.Configure(limitRewardToSingleBoss, IsTwinThreatBossPairActive());
}

engine::SubtractiveRandom EnemySpawnerBody::CreateLumeonSeededRandom() {
    return engine::SubtractiveRandom(engine::Random::Range(1, INT_MAX));
}

float EnemySpawnerBody::FitBossPlaceX(float x, float bodyWidth) {
    constexpr float margin = 0.1f;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // A screen without a size would mean dividing by zero below, so the place is returned
    // unchanged.
    if (w <= 0 || h <= 0) return x;
    const float halfView = CameraToggle::ZoomedViewSize * static_cast<float>(w) / static_cast<float>(h);
    // Half the body and the margin are kept inside the view. If half the view were 3.4 and the
    // body 1 wide, the limit would be 2.8, and -3.7 would become -2.8. A body too wide for the
    // view ends up at the centre, as the limit cannot go below zero.
    const float inside = std::max(0.0f, halfView - std::fabs(bodyWidth) * 0.5f - margin);
    return std::copysign(std::min(std::fabs(x), inside), x);
}

GameObject* EnemySpawnerBody::PlaceBoss(GameObject* prefab, engine::Vector3 position) {
    // The width comes from the template's own scale, since the position must be settled before the
    // boss is spawned.
    if (prefab) position.x = FitBossPlaceX(position.x, prefab->transform().localScale().x);
    GameObject* boss = SpawnViaPool(prefab, position, world.get());
    if (boss) AddEnemy(boss, true);
    return boss;
}

void EnemySpawnerBody::SpawnBoss() {
    const bool isSpecial = worldNumber % 10 == 0;
    const bool isMidBoss = worldNumber % 10 == 5;
    const bool twin = IsTwinThreatBossPairActive();
    const bool spawnPair = twin || (isPrestigeBoost && worldNumber >= 100);
    // Configured before any boss is placed, for single bosses too, so the plan path and the picks
    // below run under the same ticket.
    rewardTicket.Configure(spawnPair, twin);

    // A true result ends the method, leaving only the event to raise; false falls through to the
    // picks below.
    if (isPrestigeBoost && IsEternalWaveActive() && TrySpawnBossFromEternalPlan(isSpecial, spawnPair)) {
        OnBossSpawned().Raise(worldNumber);
        return;
    }

    if (spawnPair) {
        GameObject* first = nullptr;
        GameObject* second = nullptr;
        if (!bossChoice.TrySelectPair(prestigeBossPrefabs, first, second)) {
            TemplateList* pool = &bossPrefabs;
            // In a world ending in 5 with no mid bosses, pool stays on the standard list while
            // preferred says mid. If the standard list cannot supply a pair, the search across
            // pools finds the mid pool empty and draws from all of them.
            BossSpawnPoolType preferred = isMidBoss ? BossSpawnPoolType::Mid : BossSpawnPoolType::Standard;
            if (isSpecial) {
                pool = &specialBossPrefabs;
                preferred = BossSpawnPoolType::Special;
            } else if (isMidBoss && !midBossPrefabs.empty()) {
                pool = &midBossPrefabs;
            }
            engine::SubtractiveRandom generator = CreateLumeonSeededRandom();
            int a = -1, b = -1;
            if (!pool->empty() && TryPickBossPairFromArray(pool, &generator, a, b)) {
                first = (*pool)[static_cast<size_t>(a)].get();
                second = (*pool)[static_cast<size_t>(b)].get();
            } else {
                BossSpawnPoolType ta, tb;
                if (!TryPickBossPairAcrossPools(preferred, &generator, ta, a, tb, b)) return;
                first = ResolveBossPrefabFromPlan(ta, a);
                second = ResolveBossPrefabFromPlan(tb, b);
            }
        }
        if (!first || !second) return;
        // Equal templates are replaced through a draw that leaves the first one out, so the pair
        // always differs.
        if (first == second) {
            engine::SubtractiveRandom generator = CreateLumeonSeededRandom();
            BossPrefabCandidate other;
            if (!TryPickBossExcluding(first, &generator, other)) return;
            second = other.Prefab.get();
        }
        // Without this flip, the order in which the pair was picked would decide who stands on the
        // left.
        if (engine::Random::value() < 0.5f) std::swap(first, second);
        const float x = isSpecial ? 4.69f : 3.7f;
        GameObject* left = PlaceBoss(first, {-x, 2.0f, 0.0f});
        GameObject* right = PlaceBoss(second, {x, 2.0f, 0.0f});
        if (twin && left && right)
            ConfigureTwinThreatLinkedBossPair(left->GetComponent<EnemyMovement>(), right->GetComponent<EnemyMovement>());
        // Only the left boss is recorded, so GetCurrentBoss does not report the right one. The
        // timer enrage reaches both, because it walks the enemy register.
        bossFight.SetBoss(left);
        OnBossSpawned().Raise(worldNumber);
        return;
    }

    GameObject* prefab = nullptr;
    float x = 3.7f;
    int side = 0;
    if (isSpecial) {
        side = engine::Random::Range(0, 2);
        int index = engine::Random::Range(0, static_cast<int>(specialBossPrefabs.size()));
        // The size test covers an empty special pool: prefab stays null and the method returns
        // with no boss placed and no event raised.
        if (static_cast<size_t>(index) < specialBossPrefabs.size()) prefab = specialBossPrefabs[static_cast<size_t>(index)].get();
        x = 4.69f;
    } else if (isMidBoss && !midBossPrefabs.empty()) {
        side = engine::Random::Range(0, 2);
        int index = engine::Random::Range(0, static_cast<int>(midBossPrefabs.size()));
        prefab = midBossPrefabs[static_cast<size_t>(index)].get();
    } else {
        side = engine::Random::Range(0, 2);
        prefab = GetStandardBossPrefabForWorld(worldNumber);
    }
    if (!prefab) return;
    // Side 0 is the left. PlaceBoss may still pull the boss inwards on a narrow screen.
    GameObject* boss = PlaceBoss(prefab, {side == 0 ? -x : x, 2.0f, 0.0f});
    if (!boss) return;
    bossFight.SetBoss(boss);
    OnBossSpawned().Raise(worldNumber);
}
