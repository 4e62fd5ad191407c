// Which boss a world gets: the standard pool by world number, the special and
// mid pools for worlds ending in 0 and 5, and pairs for the eternal run.
#include "run/BossSpawns.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/ui/CameraToggle.h"
#include "combat/enemy/EnemyMath.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "eternal/EternalRunModifierService.h"
#include "run/BossChoice.h"
#include "run/BossRewardTicket.h"
#include "run/FieldSpawns.h"
#include "run/SpawnerTuning.h"
#include "state/RunView.h"

using engine::GameObject;

const BossSpawns::TemplateList& BossSpawns::Pool(const SpawnerTuning& tuning, PoolType type) {
    switch (type) {
        case PoolType::Prestige: return tuning.prestigeBossPrefabs;
        case PoolType::Mid: return tuning.midBossPrefabs;
        case PoolType::Special: return tuning.specialBossPrefabs;
        default: return tuning.bossPrefabs;
    }
}

BossSpawns::PoolType BossSpawns::StagePool(bool isSpecial, bool isMidBoss) {
    if (isSpecial) return PoolType::Special;
    if (isMidBoss) return PoolType::Mid;
    return PoolType::Standard;
}

int BossSpawns::FirstValidIndex(const TemplateList* pool) {
    if (!pool) return -1;
    for (size_t i = 0; i < pool->size(); ++i)
        if ((*pool)[i]) return static_cast<int>(i);
    return -1;
}

std::vector<int> BossSpawns::ValidIndices(const TemplateList* pool) {
    std::vector<int> out;
    if (!pool) return out;
    for (size_t i = 0; i < pool->size(); ++i)
        if ((*pool)[i]) out.push_back(static_cast<int>(i));
    return out;
}

namespace {

bool ContainsPrefabIndex(const BossSpawns::TemplateList& pool, const std::vector<int>& indices, const GameObject* prefab) {
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < pool.size() && pool[static_cast<size_t>(i)].get() == prefab) return true;
    return false;
}

bool ContainsCandidate(const std::vector<BossSpawns::Candidate>& list, const GameObject* prefab) {
    return std::any_of(list.begin(), list.end(), [prefab](const BossSpawns::Candidate& c) { return c.Prefab.get() == prefab; });
}

const EnemyMovement* EnemyOf(const GameObject* t) { return t ? t->GetComponent<EnemyMovement>() : nullptr; }

}  // namespace

std::vector<int> BossSpawns::UniqueValidIndices(const TemplateList* pool) {
    std::vector<int> out;
    if (!pool) return out;
    for (size_t i = 0; i < pool->size(); ++i) {
        GameObject* t = (*pool)[i].get();
        if (t && !ContainsPrefabIndex(*pool, out, t)) out.push_back(static_cast<int>(i));
    }
    return out;
}

GameObject* BossSpawns::StandardBossForWorld(const SpawnerTuning& tuning, int world) {
    const TemplateList& bosses = tuning.bossPrefabs;
    if (bosses.empty()) return nullptr;
    int n = static_cast<int>(bosses.size());
    int index = ((world - 1) % n + n) % n;
    return bosses[static_cast<size_t>(index)].get();
}

int BossSpawns::StandardIndexForWorld(int world, const TemplateList* pool) {
    if (!pool || pool->empty()) return -1;
    int n = static_cast<int>(pool->size());
    int index = ((world - 1) % n + n) % n;
    if (!(*pool)[static_cast<size_t>(index)]) return FirstValidIndex(pool);
    return index;
}

GameObject* BossSpawns::ResolveFromPlan(const SpawnerTuning& tuning, PoolType type, int index) {
    const TemplateList& pool = Pool(tuning, type);
    if (index >= 0 && static_cast<size_t>(index) < pool.size() && pool[static_cast<size_t>(index)])
        return pool[static_cast<size_t>(index)].get();
    int first = FirstValidIndex(&pool);
    return first >= 0 ? pool[static_cast<size_t>(first)].get() : nullptr;
}

void BossSpawns::AddUniqueCandidates(const SpawnerTuning& tuning, std::vector<Candidate>& list, PoolType type,
                                     const GameObject* excluded) {
    const TemplateList& pool = Pool(tuning, type);
    for (size_t i = 0; i < pool.size(); ++i) {
        GameObject* t = pool[i].get();
        if (!t || t == excluded || ContainsCandidate(list, t)) continue;
        list.emplace_back(type, static_cast<int>(i), t);
    }
}

std::vector<BossSpawns::Candidate> BossSpawns::AllUniqueCandidates(const SpawnerTuning& tuning, const GameObject* excluded) {
    std::vector<Candidate> list;
    for (PoolType type : {PoolType::Prestige, PoolType::Standard, PoolType::Special, PoolType::Mid})
        AddUniqueCandidates(tuning, list, type, excluded);
    return list;
}

bool BossSpawns::PickPairFromPool(const TemplateList* pool, engine::SubtractiveRandom* generator, int& firstIndex,
                                  int& secondIndex) {
    firstIndex = secondIndex = -1;
    if (!pool || pool->empty() || !generator) return false;
    std::vector<int> indices = UniqueValidIndices(pool);
    int n = static_cast<int>(indices.size());
    if (n < 2) return false;
    int k = generator->Next(0, n);
    firstIndex = indices[static_cast<size_t>(k)];
    indices.erase(indices.begin() + k);
    secondIndex = indices[static_cast<size_t>(generator->Next(0, n - 1))];
    return true;
}

bool BossSpawns::PickExcluding(const SpawnerTuning& tuning, const GameObject* excluded,
                               engine::SubtractiveRandom* generator, Candidate& candidate) {
    candidate = {};
    if (!generator) return false;
    std::vector<Candidate> list = AllUniqueCandidates(tuning, excluded);
    if (list.empty()) return false;
    candidate = list[static_cast<size_t>(generator->Next(0, static_cast<int>(list.size())))];
    return candidate.Prefab && candidate.Prefab.get() != excluded;
}

bool BossSpawns::PickPairAcrossPools(const SpawnerTuning& tuning, PoolType preferred,
                                     engine::SubtractiveRandom* generator, PoolType& firstPool, int& firstIndex,
                                     PoolType& secondPool, int& secondIndex) {
    firstPool = secondPool = PoolType::Standard;
    firstIndex = secondIndex = -1;
    if (!generator) return false;
    std::vector<Candidate> list;
    AddUniqueCandidates(tuning, list, preferred, nullptr);
    if (list.empty()) {
        list = AllUniqueCandidates(tuning, nullptr);
        if (list.size() < 2) return false;
    }
    Candidate first = list[static_cast<size_t>(generator->Next(0, static_cast<int>(list.size())))];
    Candidate second;
    if (!PickExcluding(tuning, first.Prefab.get(), generator, second)) return false;
    firstPool = first.Type;
    firstIndex = first.Index;
    secondPool = second.Type;
    secondIndex = second.Index;
    return first.Prefab && second.Prefab && first.Prefab.get() != second.Prefab.get();
}

engine::SubtractiveRandom BossSpawns::SeededRandom() {
    return engine::SubtractiveRandom(engine::Random::Range(1, INT_MAX));
}

bool BossSpawns::TwinThreatActive(const Host& host) {
    return host.IsEternalBoost() && RunView::IsEternalWaveActive() && EternalRunModifierService::IsTwinThreatActive();
}

void BossSpawns::LinkTwinPair(EnemyMovement* a, EnemyMovement* b) {
    if (!a || !b) return;
    a->ConfigureTwinThreatLinkedBoss(b);
    b->ConfigureTwinThreatLinkedBoss(a);
}

float BossSpawns::FitPlaceX(float x, float bodyWidth) {
    constexpr float margin = 0.1f;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    if (w <= 0 || h <= 0) return x;
    const float halfView = CameraToggle::ZoomedViewSize * static_cast<float>(w) / static_cast<float>(h);
    const float inside = std::max(0.0f, halfView - std::fabs(bodyWidth) * 0.5f - margin);
    return std::copysign(std::min(std::fabs(x), inside), x);
}

GameObject* BossSpawns::Place(Host& host, GameObject* prefab, engine::Vector3 position) {
    if (prefab) position.x = FitPlaceX(position.x, prefab->transform().localScale().x);
    GameObject* boss = FieldSpawns::SpawnViaPool(prefab, position, host.FieldRoot());
    if (boss) host.Register(boss, true);
    return boss;
}

void BossSpawns::Spawn(Host& host) {
    const SpawnerTuning& tuning = host.DesignerRecord();
    const int worldNumber = host.CurrentWorld();
    const bool isPrestigeBoost = host.IsEternalBoost();
    const bool isSpecial = worldNumber % 10 == 0;
    const bool isMidBoss = worldNumber % 10 == 5;
    const bool twin = TwinThreatActive(host);
    const bool spawnPair = twin || (isPrestigeBoost && worldNumber >= 100);
    host.RewardTicket().Configure(spawnPair, twin);

    if (isPrestigeBoost && RunView::IsEternalWaveActive() && host.SpawnBossFromEternalPlan(isSpecial, spawnPair)) {
        RunView::OnBossSpawned().Raise(worldNumber);
        return;
    }

    if (spawnPair) {
        GameObject* first = nullptr;
        GameObject* second = nullptr;
        if (!host.EternalPairs().TrySelectPair(tuning.prestigeBossPrefabs, first, second)) {
            const TemplateList* pool = &tuning.bossPrefabs;
            PoolType preferred = isMidBoss ? PoolType::Mid : PoolType::Standard;
            if (isSpecial) {
                pool = &tuning.specialBossPrefabs;
                preferred = PoolType::Special;
            } else if (isMidBoss && !tuning.midBossPrefabs.empty()) {
                pool = &tuning.midBossPrefabs;
            }
            engine::SubtractiveRandom generator = SeededRandom();
            int a = -1, b = -1;
            if (!pool->empty() && PickPairFromPool(pool, &generator, a, b)) {
                first = (*pool)[static_cast<size_t>(a)].get();
                second = (*pool)[static_cast<size_t>(b)].get();
            } else {
                PoolType ta, tb;
                if (!PickPairAcrossPools(tuning, preferred, &generator, ta, a, tb, b)) return;
                first = ResolveFromPlan(tuning, ta, a);
                second = ResolveFromPlan(tuning, tb, b);
            }
        }
        if (!first || !second) return;
        if (first == second) {
            engine::SubtractiveRandom generator = SeededRandom();
            Candidate other;
            if (!PickExcluding(tuning, first, &generator, other)) return;
            second = other.Prefab.get();
        }
        if (engine::Random::value() < 0.5f) std::swap(first, second);
        const float x = isSpecial ? 4.69f : 3.7f;
        GameObject* left = Place(host, first, {-x, 2.0f, 0.0f});
        GameObject* right = Place(host, second, {x, 2.0f, 0.0f});
        if (twin && left && right) LinkTwinPair(left->GetComponent<EnemyMovement>(), right->GetComponent<EnemyMovement>());
        host.SetCurrentBoss(left);
        RunView::OnBossSpawned().Raise(worldNumber);
        return;
    }

    GameObject* prefab = nullptr;
    float x = 3.7f;
    int side = 0;
    if (isSpecial) {
        side = engine::Random::Range(0, 2);
        const TemplateList& special = tuning.specialBossPrefabs;
        int index = engine::Random::Range(0, static_cast<int>(special.size()));
        if (static_cast<size_t>(index) < special.size()) prefab = special[static_cast<size_t>(index)].get();
        x = 4.69f;
    } else if (isMidBoss && !tuning.midBossPrefabs.empty()) {
        side = engine::Random::Range(0, 2);
        const TemplateList& mid = tuning.midBossPrefabs;
        int index = engine::Random::Range(0, static_cast<int>(mid.size()));
        prefab = mid[static_cast<size_t>(index)].get();
    } else {
        side = engine::Random::Range(0, 2);
        prefab = StandardBossForWorld(tuning, worldNumber);
    }
    if (!prefab) return;
    GameObject* boss = Place(host, prefab, {side == 0 ? -x : x, 2.0f, 0.0f});
    if (!boss) return;
    host.SetCurrentBoss(boss);
    RunView::OnBossSpawned().Raise(worldNumber);
}

// The display's prediction: the current world's boss health and hit from the same growth
// tables as the live bosses, the template picked the way the choice above picks it but
// without a random draw.
bool BossSpawns::Preview(Host& host, engine::BigDouble& nextHp, engine::BigDouble& nextDmg, bool& isSpecial,
                         int& nextWorld) {
    const SpawnerTuning& tuning = host.DesignerRecord();
    nextWorld = host.CurrentWorld();
    isSpecial = nextWorld % 10 == 0;
    engine::BigDouble base = 50;

    if (TwinThreatActive(host) || (host.IsEternalBoost() && nextWorld >= 100)) {
        GameObject* prefab = nullptr;
        host.EternalPairs().TryPreview(tuning.prestigeBossPrefabs, prefab);
        if (const EnemyMovement* e = EnemyOf(prefab)) base = e->bossHealth;
    } else {
        const TemplateList* pool = &tuning.bossPrefabs;
        const GameObject* prefab = nullptr;
        if (isSpecial) {
            pool = &tuning.specialBossPrefabs;
            prefab = tuning.specialBossPrefabs.empty() ? nullptr : tuning.specialBossPrefabs.front().get();
        } else if (nextWorld % 10 == 5 && !tuning.midBossPrefabs.empty()) {
            pool = &tuning.midBossPrefabs;
            prefab = tuning.midBossPrefabs.front().get();
        } else {
            prefab = StandardBossForWorld(tuning, nextWorld);
        }
        if (const EnemyMovement* e = EnemyOf(prefab)) {
            base = e->bossHealth;
        } else {
            for (const auto& entry : *pool) {
                if (const EnemyMovement* first = EnemyOf(entry.get())) {
                    base = first->bossHealth;
                    break;
                }
            }
        }
    }

    nextHp = EnemyMath::PredictBossHp(nextWorld, base) *
             engine::BigDouble(EternalRunModifierService::GetEnemyHealthMultiplier(true));
    // The template's own damage percentage is left out, as the display always showed it.
    nextDmg = EnemyMath::PredictBossDamage(nextWorld) *
              engine::BigDouble(EternalRunModifierService::GetEnemyDamageMultiplier());
    return true;
}
