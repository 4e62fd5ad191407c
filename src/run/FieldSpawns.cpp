// Where enemies appear and how each kind is spawned outside the bosses: a point in
// a spawn area, a pool or a copy, the spawn family, staggered batches and which
// templates a world has unlocked.
#include "run/FieldSpawns.h"

#include <algorithm>
#include <string>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "run/EliteRoster.h"
#include "run/EliteSpawns.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"

using engine::GameObject;

namespace {

// A degenerate area (no interior) could reject every draw; give up after this many.
constexpr int kMaxPointDraws = 64;

}  // namespace

// --- placement and creation -------------------------------------------------------

engine::Vector3 FieldSpawns::RandomPointIn(const engine::Collider2D* area) {
    // Without an area the result is the origin, which a caller cannot tell from a drawn point;
    // PlaceFromPanel and the elite spawn test the area first.
    if (!area) return {};
    engine::Bounds b = area->bounds();
    // Draws in the bounding box and keeps the first point that the shape itself contains, so
    // places are even over the shape. A circle fills about 78% of its box, so roughly one draw in
    // five is thrown away.
    for (int i = 0; i < kMaxPointDraws; ++i) {
        engine::Vector2 p{engine::Random::Range(b.min().x, b.max().x), engine::Random::Range(b.min().y, b.max().y)};
        if (area->OverlapPoint(p)) return {p.x, p.y, 0.0f};
    }
    engine::Log::Warning("[EnemySpawner] No point found inside spawn area " + (area->gameObject() ? area->gameObject()->name() : std::string("?")) +
                         "; using the centre of its bounds");
    // For a ring or a bent shape this centre can lie outside the area; the caller still gets a
    // point to spawn at.
    return {b.center.x, b.center.y, 0.0f};
}

GameObject* FieldSpawns::SpawnViaPool(GameObject* prefab, engine::Vector3 position, GameObject* parent) {
    if (!prefab) return nullptr;
    const engine::Vector3 at{position.x, position.y, 0.0f};
    GameObject* object = nullptr;
    PoolManager* pools = PoolManager::Instance;
    auto* id = prefab->GetComponent<PooledId>();
    // The pool route needs a PooledId with a tag that is not blank and a live pool manager;
    // without one of them the template is copied below.
    if (id && !PoolManager::IsBlankTag(id->tag) && pools) {
        if (!pools->HasPool(id->tag)) pools->EnsurePool(id->tag, prefab, std::max(1, id->prewarm), id->expandable);
        object = pools->SpawnFromPool(id->tag, at, 0.0f);
    }
    // Also the way out when the pool returns nothing, so a pool that gives no object does not by
    // itself lose the spawn.
    if (!object) object = engine::Instantiate(prefab, at, 0.0f, parent ? &parent->transform() : nullptr);
    // A pooled object may still hang under another parent, while a fresh copy was already made
    // under this one.
    if (object && parent && object->transform().parent() != &parent->transform())
        object->transform().SetParent(&parent->transform(), true);
    return object;
}

// Makes the pool before a batch, sized for it: with a prewarm of 0 and a batch of 12 it holds 12,
// while a prewarm of 5 wins and gives 5. Left to SpawnViaPool, the first case would start with a
// pool of 1. An existing pool is left as it is.
void FieldSpawns::EnsurePoolForRuntimeSpawn(GameObject* prefab, int defaultSize) {
    PoolManager* pools = PoolManager::Instance;
    if (!prefab || !pools) return;
    auto* id = prefab->GetComponent<PooledId>();
    if (!id || PoolManager::IsBlankTag(id->tag) || pools->HasPool(id->tag)) return;
    pools->EnsurePool(id->tag, prefab, id->prewarm >= 1 ? id->prewarm : std::max(1, defaultSize), id->expandable);
}

// The drawn entry can itself be an empty reference, so callers have to test the result even for a
// list that is not empty.
GameObject* FieldSpawns::PickUniform(const TemplateList& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))].get();
}

GameObject* FieldSpawns::PlaceFromPanel(Host& host, GameObject* prefab, const engine::Collider2D* area) {
    if (!prefab || !area) return nullptr;
    return SpawnViaPool(prefab, RandomPointIn(area), host.FieldRoot());
}

// --- the spawn family -----------------------------------------------------------------


bool FieldSpawns::SpawnEnemy(Host& host) {
    if (host.IsRunOver()) return false;
    // A running boss timer holds back normal spawns, except in an eternal wave run.
    if (host.IsBossTimerRunning() && !host.InEternalWaveRun()) return false;
    TemplateList& allowed = spawnAllowed_;  // kept: a spawn allocates nothing
    BuildAllowedPool(host, &host.DesignerRecord().enemyPrefabs, host.DesignerRecord().normalEnemyVariety, Group::Normal, allowed);
    GameObject* prefab = PickUniform(allowed);
    if (!prefab) return false;
    // The template is drawn before this test because the overflow queue needs to know which one to
    // take. A full field costs a pressure stack whether or not the queue accepts, and true here
    // can mean queued, with no enemy placed yet.
    if (host.IsCrowdFull()) {
        host.AddPressureStack();
        host.RefreshCrowdScaling();
        return host.TryQueueOverflow(prefab, Group::Normal);
    }
    GameObject* enemy = PlaceFromPanel(host, prefab, host.SceneObjects().spawnPanel.get());
    if (!enemy) return false;
    host.Register(enemy, true);
    return true;
}

// The crowd test comes before the boss timer test, so on a full field the spawn can still be
// queued while the timer runs. SpawnEnemy tests in the other order and refuses first.
bool FieldSpawns::SpawnEnemyFromPrefab(Host& host, GameObject* prefab) {
    if (host.IsRunOver() || !prefab) return false;
    if (host.IsCrowdFull()) {
        host.AddPressureStack();
        host.RefreshCrowdScaling();
        return host.TryQueueOverflow(prefab, Group::Normal);
    }
    if (host.IsBossTimerRunning() && !host.InEternalWaveRun()) return false;
    GameObject* enemy = PlaceFromPanel(host, prefab, host.SceneObjects().spawnPanel.get());
    if (!enemy) return false;
    host.Register(enemy, true);
    return true;
}

bool FieldSpawns::SpawnBigEnemy(Host& host) {
    if (host.IsRunOver()) return false;
    TemplateList& allowed = spawnAllowed_;  // kept: a spawn allocates nothing
    BuildAllowedPool(host, &host.DesignerRecord().bigEnemyPrefabs, host.DesignerRecord().bigEnemyVariety, Group::Big, allowed);
    // A full field adds its stack even when no template can be offered.
    if (host.IsCrowdFull()) {
        host.AddPressureStack();
        host.RefreshCrowdScaling();
        GameObject* offered = PickUniform(allowed);
        return offered && host.TryQueueOverflow(offered, Group::Big);
    }
    // Unlike SpawnEnemy, this makes no exception for an eternal wave run.
    if (host.IsBossTimerRunning()) return false;
    GameObject* prefab = PickUniform(allowed);
    if (!prefab) return false;
    GameObject* enemy = PlaceFromPanel(host, prefab, host.SceneObjects().spawnPanel.get());
    if (!enemy) return false;
    auto* movement = enemy->GetComponent<EnemyMovement>();
    host.Register(enemy, true);
    if (!movement) return false;
    movement->isBigEnemy = true;
    movement->RefreshStatusIndicatorVisibility();
    return true;
}

// Draws straight from the caller's list without an unlock test, so the caller decides which
// templates belong in it.
bool FieldSpawns::SpawnBigEnemyFromList(Host& host, const TemplateList* list) {
    if (host.IsRunOver() || !list || list->empty()) return false;
    GameObject* prefab = PickUniform(*list);
    if (host.IsCrowdFull()) {
        host.AddPressureStack();
        host.RefreshCrowdScaling();
        return prefab && host.TryQueueOverflow(prefab, Group::Big);
    }
    if (host.IsBossTimerRunning() && !host.InEternalWaveRun()) return false;
    if (!prefab) return false;
    GameObject* enemy = PlaceFromPanel(host, prefab, host.SceneObjects().spawnPanel.get());
    if (!enemy) return false;
    host.Register(enemy, true);
    // The flag goes on the spawned enemy, not on the template, so the same prefab spawned through
    // a normal route is not marked here.
    if (auto* movement = enemy->GetComponent<EnemyMovement>()) {
        movement->isBigEnemy = true;
        movement->RefreshStatusIndicatorVisibility();
    }
    return true;
}

// The index serves twice, as the place in templates and as the key to the unlock world, so the
// list must be in the designer's order and not filtered beforehand.
bool FieldSpawns::SpawnGroupEnemyFromIndex(Host& host, Group group, const TemplateList& templates, int index) {
    if (host.IsRunOver()) return false;
    if (host.IsBossTimerRunning() && !host.InEternalWaveRun()) return false;
    if (index < 0 || static_cast<size_t>(index) >= templates.size()) return false;
    GameObject* prefab = templates[static_cast<size_t>(index)].get();
    // Tested before the crowd, so a locked or empty template adds no pressure stack.
    if (!prefab || !host.SceneObjects().spawnPanel || !IsUnlockedForSpawn(host, group, index)) return false;
    if (host.IsCrowdFull()) {
        host.AddPressureStack();
        return host.TryQueueOverflow(prefab, group);
    }
    GameObject* enemy = PlaceFromPanel(host, prefab, host.SceneObjects().spawnPanel.get());
    if (!enemy) return false;
    host.Register(enemy, true);
    if (group == Group::Big)
        if (auto* movement = enemy->GetComponent<EnemyMovement>()) {
            movement->isBigEnemy = true;
            movement->RefreshStatusIndicatorVisibility();
        }
    return true;
}

// Elites do not look at the boss timer here, and a full field refuses them outright: a stack is
// added but nothing goes to the overflow queue.
bool FieldSpawns::SpawnEliteEnemyFromIndex(Host& host, int index) {
    if (host.IsRunOver()) return false;
    if (index < 0 || static_cast<size_t>(index) >= host.DesignerRecord().elitePrefabs.size()) return false;
    GameObject* prefab = host.DesignerRecord().elitePrefabs[static_cast<size_t>(index)].get();
    if (!prefab || !EliteSpawns::IsEligibleTemplate(prefab) || !IsEliteUnlockedForSpawn(host, index)) return false;
    if (host.IsCrowdFull()) {
        host.AddPressureStack();
        return false;
    }
    const bool portal = EliteSpawns::IsPortalTemplate(prefab);
    // A portal template prefers the portal panel and falls back to the ordinary one when the scene
    // has none.
    const engine::Collider2D* area = portal && host.SceneObjects().portalSpawnPanel ? host.SceneObjects().portalSpawnPanel.get()
                                                                      : host.SceneObjects().spawnPanel.get();
    if (!area) return false;
    const engine::Vector3 drawn = RandomPointIn(area);
    engine::Vector2 position{drawn.x, drawn.y};
    // The random draw goes along as the fallback place.
    if (portal) position = host.PortalPlaceIn(area, prefab, position);
    GameObject* enemy = host.SpawnWithPortalEffect(prefab, position);
    if (!enemy) return false;
    host.Register(enemy, true);
    host.Elites().Track(prefab, enemy);
    if (portal) host.StartPortalChain(enemy, prefab);
    return true;
}

// Bypassing the cap works both ways: such a spawn neither adds a stack on a full field nor
// recovers pressure once placed.
GameObject* FieldSpawns::SpawnFromSpawnPanel(Host& host, GameObject* prefab, float moveSpeedMultiplier,
                                             bool blocksWaveProgress, bool ignoreNonBossCap) {
    if (host.IsRunOver() || !prefab || !host.SceneObjects().spawnPanel) return nullptr;
    if (!ignoreNonBossCap && host.IsCrowdFull()) {
        host.AddPressureStack();
        return nullptr;
    }
    GameObject* enemy = PlaceFromPanel(host, prefab, host.SceneObjects().spawnPanel.get());
    if (!enemy) return nullptr;
    host.Register(enemy, blocksWaveProgress);
    if (auto* movement = enemy->GetComponent<EnemyMovement>()) movement->SetSpawnMoveSpeedMultiplier(moveSpeedMultiplier);
    if (!ignoreNonBossCap) host.RecoverPressureOnSpawn();
    return enemy;
}

// A refused spawn does not end the loop, so each try on a full field adds a stack of its own. If
// 10 are asked for and only 4 find room, the result is 4.
int FieldSpawns::SpawnBatch(Host& host, GameObject* prefab, int count, bool blocksWaveProgress) {
    if (count < 1 || !prefab || !host.SceneObjects().spawnPanel) return 0;
    EnsurePoolForRuntimeSpawn(prefab, count);
    int placed = 0;
    for (int i = 0; i < count; ++i)
        if (SpawnFromSpawnPanel(host, prefab, 1.0f, blocksWaveProgress, false)) ++placed;
    return placed;
}

int FieldSpawns::SpawnBatchStaggered(Host& host, GameObject* prefab, int count, int immediateCount, float minDelaySeconds,
                                     float maxDelaySeconds, float minMoveSpeedMultiplier, float maxMoveSpeedMultiplier,
                                     bool blocksWaveProgress, bool ignoreNonBossCap) {
    if (count < 1 || !prefab || !host.SceneObjects().spawnPanel) return 0;
    EnsurePoolForRuntimeSpawn(prefab, count);
    if (immediateCount < 0) return 0;
    const int immediate = std::min(immediateCount, count);
    // Takes the delays in either order: 2 and 0.5 become a range from 0.5 to 2, and negative
    // values are raised to 0.
    const float delayLo = std::max(0.0f, std::min(minDelaySeconds, maxDelaySeconds));
    const float delayHi = std::max(delayLo, std::max(minDelaySeconds, maxDelaySeconds));
    // The floor of 0.01 keeps a zero or negative multiplier from reaching the enemy.
    const float speedLo = std::max(0.01f, std::min(minMoveSpeedMultiplier, maxMoveSpeedMultiplier));
    const float speedHi = std::max(speedLo, std::max(minMoveSpeedMultiplier, maxMoveSpeedMultiplier));
    if (immediate == 0) return 0;
    int placed = 0;
    for (int i = 0; i < immediate; ++i)
        if (SpawnFromSpawnPanel(host, prefab, engine::Random::Range(speedLo, speedHi), blocksWaveProgress,
                                             ignoreNonBossCap))
            ++placed;
    // The later spawns depend on the immediate ones: if none could be placed, no routine starts
    // and the whole batch is dropped.
    if (placed == 0) return 0;
    // Counted from those placed, not those tried, so refused immediate spawns get another try
    // later. With 10 asked, 4 immediate and 3 of them placed, 7 are left for the routine.
    const int rest = count - placed;
    if (rest > 0 && host.CanRunHostRoutines())
        host.StartHostRoutine(RunStaggeredBatch(host, prefab, rest, delayLo, delayHi, speedLo, speedHi, blocksWaveProgress,
                                       ignoreNonBossCap, generation_));
    return placed + rest;
}

// Outlives the call that started it, so the template is held by a Ref and tested again after each
// wait, while host and this object must last as long as the routine. The generation is the one at
// the start, which lets the routine notice a cleared field.
engine::Routine FieldSpawns::RunStaggeredBatch(Host& host, engine::Ref<GameObject> prefab, int remaining, float minDelay,
                                               float maxDelay, float minSpeed, float maxSpeed, bool blocksWaveProgress,
                                               bool ignoreNonBossCap, int generation) {
    // Counts batches, not enemies: one batch adds 1 however many spawns it still has.
    if (blocksWaveProgress) ++pendingBlockingBatches_;
    for (int i = 0; i < remaining; ++i) {
        float delay = engine::Random::Range(minDelay, maxDelay);
        if (delay > 0) co_await engine::WaitForSeconds(delay);
        // The state may have changed during the wait, so it is tested right before the spawn. A
        // finished run, a cleared field or a lost template ends the whole batch.
        if (host.IsRunOver() || generation != generation_ || !prefab) break;
        SpawnFromSpawnPanel(host, prefab.get(), engine::Random::Range(minSpeed, maxSpeed), blocksWaveProgress,
                                         ignoreNonBossCap);
    }
    if (blocksWaveProgress)
        pendingBlockingBatches_ = std::max(0, pendingBlockingBatches_ - 1);
    // Comes after the count went down, so the host no longer sees this batch as pending when it is
    // told. The batch reports for itself because its last spawns may have been refused, leaving no
    // enemy whose death could do so. A batch from an older generation stays silent.
    if (!host.IsRunOver() && generation == generation_ && !host.HasBlockingEnemies())
        host.BlockingEnemiesCleared();
}

// --- unlock gating ----------------------------------------------------------------------

int FieldSpawns::UnlockWorldNumber(const SpawnerTuning& t, Group group, int prefabIndex) {
    // A negative index is read as 0.
    const int i = std::max(0, prefabIndex);
    const std::vector<int>& list = group == Group::Normal ? t.normalEnemyUnlockWorlds
                                   : group == Group::Big  ? t.bigEnemyUnlockWorlds
                                                          : t.eliteEnemyUnlockWorlds;
    // A positive entry in the designer's list wins; a missing one, or one of 0 or less, falls
    // through to the interval rule.
    if (static_cast<size_t>(i) < list.size() && list[static_cast<size_t>(i)] > 0) return list[static_cast<size_t>(i)];
    // With an interval of 3, normal templates open in worlds 1, 4 and 7. Big and elite ones count
    // from their own first world: first 5 and interval 4 put index 2 at world 13. Intervals below
    // 1 count as 1, so later templates never open before earlier ones by this rule.
    switch (group) {
        case Group::Normal: return i * std::max(1, t.normalEnemyUnlockIntervalWorlds) + 1;
        case Group::Big: return t.firstBigEnemyUnlockWorldNumber + i * std::max(1, t.bigEnemyUnlockIntervalWorlds);
        default: return t.firstEliteEnemyUnlockWorldNumber + i * std::max(1, t.eliteEnemyUnlockIntervalWorlds);
    }
}

// With the gate switched off everything is unlocked. World numbers below 1 are read as 1.
bool FieldSpawns::IsUnlocked(const SpawnerTuning& t, Group group, int prefabIndex, int forWorldNumber) {
    if (!t.gateEnemyPrefabsByWorldNumber) return true;
    return std::max(1, forWorldNumber) >= UnlockWorldNumber(t, group, prefabIndex);
}

bool FieldSpawns::IsUnlockedForSpawn(const Host& host, Group group, int prefabIndex) {
    return IsUnlocked(host.DesignerRecord(), group, prefabIndex, std::max(1, host.CurrentWorld()));
}

// Looks ahead of the current world so pools can be made before they are needed: in world 4 with a
// lookahead of 2, templates are judged as if in world 6. A negative lookahead counts as 0.
bool FieldSpawns::IsUnlockedForPrewarm(const Host& host, Group group, int prefabIndex) {
    const SpawnerTuning& t = host.DesignerRecord();
    return IsUnlocked(t, group, prefabIndex, std::max(1, host.CurrentWorld()) + std::max(0, t.enemyPrewarmLookaheadWorlds));
}

bool FieldSpawns::IsSandglassElite(const GameObject* prefab) {
    auto* e = prefab ? prefab->GetComponent<EnemyMovement>() : nullptr;
    return e && e->eliteDropType == EnemyMovement::EliteDropType::Sandglass;
}

bool FieldSpawns::IsEliteUnlockedForSpawn(const Host& host, int prefabIndex) {
    const SpawnerTuning& t = host.DesignerRecord();
    const int w = std::max(1, host.CurrentWorld());
    // The ordinary rule comes first; only an elite that is still locked needs the sandglass test
    // below.
    if (!t.gateEnemyPrefabsByWorldNumber || w >= UnlockWorldNumber(t, Group::Elite, prefabIndex)) return true;
    // Every sandglass elite opens with the first elite.
    if (prefabIndex < 0 || static_cast<size_t>(prefabIndex) >= t.elitePrefabs.size()) return false;
    if (!IsSandglassElite(t.elitePrefabs[static_cast<size_t>(prefabIndex)].get())) return false;
    // The first elite's world comes from the list's first entry when that is positive, else from
    // the designer's number. If it is 5, a sandglass elite listed for world 20 can already spawn
    // in world 7.
    int first = !t.eliteEnemyUnlockWorlds.empty() && t.eliteEnemyUnlockWorlds.front() > 0 ? t.eliteEnemyUnlockWorlds.front()
                                                                                          : t.firstEliteEnemyUnlockWorldNumber;
    return w >= first;
}

// Passes over empty references and ignores the unlock worlds, so a group whose templates are all
// locked still yields one.
void FieldSpawns::AddFirstValidPrefab(const TemplateList* prefabs, TemplateList& output) {
    if (!prefabs) return;
    for (auto& t : *prefabs)
        if (t) {
            output.push_back(t);
            return;
        }
}

void FieldSpawns::BuildAllowedPool(const Host& host, const TemplateList* prefabs, int requestedVariety, Group group,
                                   TemplateList& output) {
    // Cleared before prefabs is read, so output must not be the same list as prefabs. A null or
    // empty source leaves it empty.
    output.clear();
    if (!prefabs || prefabs->empty()) return;
    TemplateList& candidates = candidates_;
    candidates.clear();
    // The unlock test uses the position in the full list; candidates_ closes the gaps, so its
    // indices no longer match the unlock worlds.
    for (size_t i = 0; i < prefabs->size(); ++i)
        if ((*prefabs)[i] && IsUnlockedForSpawn(host, group, static_cast<int>(i))) candidates.push_back((*prefabs)[i]);
    if (candidates.empty()) {
        AddFirstValidPrefab(prefabs, output);
        return;
    }
    // Candidates are not empty at this point, so the bounds are valid. With 3 candidates, a
    // variety of 0 gives 1 and a variety of 5 gives 3.
    const int k = std::clamp(requestedVariety, 1, static_cast<int>(candidates.size()));
    for (int n = 0; n < k; ++n) {
        int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
        output.push_back(candidates[static_cast<size_t>(pick)]);
        // Removing the pick is what prevents repeats; a template listed twice in prefabs can still
        // come out twice.
        candidates.erase(candidates.begin() + pick);
    }
}

// A spawn's own speed, drawn once per non-boss from the designer's range.
float FieldSpawns::RandomNonBossSpeed(const SpawnerTuning& t) {
    // The range may be given in either order: 1.2 and 0.8 draw between 0.8 and 1.2. Two zeros both
    // end at the floor, giving 0.01.
    float x = t.nonBossSpawnSpeedMultiplierRange.x, y = t.nonBossSpawnSpeedMultiplierRange.y;
    float lo = std::max(0.01f, std::min(x, y));
    float hi = std::max(lo, std::max(x, y));
    return engine::Random::Range(lo, hi);
}

// Reserving for the largest template list up front lets later builds of that size fill these lists
// without allocating. The list for single spawns is not among them and grows with use.
void FieldSpawns::ReserveWaveLists(size_t templates) {
    waveAllowed_.reserve(templates);
    waveAllowedBig_.reserve(templates);
    candidates_.reserve(templates);
}
