// The register of enemies on the field, where they appear, how each kind is
// spawned and which templates a world has unlocked.
#include <algorithm>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Button.h"
#include "run/EnemySpawnerBody.h"

using engine::GameObject;

namespace {

// A degenerate area (no interior) could reject every draw; give up after this many.
constexpr int kMaxPointDraws = 64;

}  // namespace

// --- register ---------------------------------------------------------------------

void EnemySpawnerBody::AddEnemy(GameObject* enemy, bool blocksWaveProgress) {
    // Registration comes before the refresh so that the newcomer is part of the crowd being
    // counted. An object without EnemyMovement stays registered, and can block the wave, but gets
    // no death hook.
    if (!enemy) return;
    if (world && enemy->transform().parent() != &world->transform()) enemy->transform().SetParent(&world->transform(), true);
    enemyRegister.Add(enemy, blocksWaveProgress);
    RefreshOverflowScaling(false);
    auto* movement = enemy->GetComponent<EnemyMovement>();
    if (!movement) return;
    // Assigning replaces (and so unhooks) an earlier hook of the same enemy.
    enemyRegister.HookDeath(enemy->GetInstanceID(),
                            movement->OnEnemyDeath.Subscribe([this](GameObject* dead) { EnemyDefeated(dead); }));
    // A refresh walks the crowd only when the stage changes, so a newcomer in a steady stage has
    // to be given the current multipliers here.
    movement->SetCrowdPressureSpeedMultipliers(pressure.MoveSpeedMultiplier(), pressure.AnimationSpeedMultiplier());
    // Bosses keep their plain speed. SpawnEnemyFromSpawnPanelInternal replaces this value right
    // after AddEnemy returns.
    movement->SetSpawnMoveSpeedMultiplier(movement->isBoss ? 1.0f : GetRandomNonBossSpawnSpeedMultiplier());
}

// Target of the death hook set in AddEnemy, and the path that counts a kill.
void EnemySpawnerBody::EnemyDefeated(GameObject* enemy) { RemoveEnemyInternal(enemy, true); }

// Skips only the kill count, its event and the eternal modifier. The boss and wave steps still
// run, so taking away the last blocking enemy this way can complete the world.
void EnemySpawnerBody::RemoveEnemyWithoutKill(GameObject* enemy) { RemoveEnemyInternal(enemy, false); }

void EnemySpawnerBody::RemoveEnemyInternal(GameObject* enemy, bool countKill) {
    if (!enemy) return;
    // The kill counter below has no guard of its own; with the hook gone, a repeated death event
    // of the same object cannot count it twice.
    enemyRegister.UnhookDeath(enemy->GetInstanceID());
    auto* movement = enemy->GetComponent<EnemyMovement>();
    // An object without EnemyMovement is treated as an ordinary enemy here, never as a boss.
    const bool isBoss = movement && movement->isBoss;
    const bool isEternalBoss = movement && movement->isEternalBoss;
    // Only its size is ever read.
    const bool wasBlocking = enemyRegister.DropBlocking(enemy);

    EliteSpawns::StopChain(*this, enemy);
    portalChains.StopFlightsOf(enemy);
    if (overflowPortal.IsActive(enemy)) overflowPortal.Release(*this);

    // Has to precede the refresh and the boss check below, or the leaving enemy would still be
    // counted among the living.
    enemyRegister.Remove(enemy);
    elites.Untrack(enemy);
    // Bosses are outside the non-boss count, so their leaving cannot change the crowd stage.
    if (!isBoss) RefreshOverflowScaling(false);

    if (countKill) {
        ++killsThisRun;
        OnEnemyKilled.Raise();
        NotifyEternalModifierKill(isBoss);
    }
    if (isBoss) {
        // With two bosses alive, the first to fall leaves the castle's debuff in place; it is
        // lifted when the second goes.
        if (!enemyRegister.HasAliveBoss()) ResetCastleEternalRegenDebuff();
        ConsiderEternalBossRushAndAddCleanup(isEternalBoss);
    }
    // Fires on the step from one blocker to none. Without the wasBlocking test, each non-blocking
    // enemy that left an already cleared field would report the wave as cleared again.
    if (wasBlocking && enemyRegister.NoneBlocking()) HandleProgressBlockingEnemiesCleared();

    if (movement && movement->isEventEnemy) events.NoteEventEnemyGone(*this);
}

// Out of the register without a kill: no death hook, not counted, not blocking, no elite.
void EnemySpawnerBody::ForgetWithoutKill(GameObject* object) {
    // Unlike RemoveEnemyInternal, this neither refreshes the crowd scaling nor checks whether the
    // wave is cleared, so dropping the last blocker here does not by itself complete the world.
    enemyRegister.ForgetWithoutKill(object);
    elites.Untrack(object);
}

void EnemySpawnerBody::HandleProgressBlockingEnemiesCleared() {
    if (enemyRegister.HasBlocking()) return;
    // A staggered batch that still has blocking enemies to bring holds the event back;
    // RunStaggeredBatch calls this method again once it is done. The save happens either way.
    if (pendingProgressBlockingStaggeredSpawnSequences <= 0) OnWorldCompleted.Raise(worldNumber);
    SaveData();
}

void EnemySpawnerBody::ClearAllEnemies() {
    // Staggered batches keep the generation they started with. Raising it makes each waiting one
    // stop at its next wake-up without spawning or reporting the wave as cleared.
    ++delayedSpawnGeneration;
    cleanup.Clear(*this);
    EliteSpawns::StopAllChains(*this);
    overflowPortal.Release(*this);
    ResetCastleEternalRegenDebuff();
    // Empty the register first: a despawn must not find itself still registered.
    std::vector<engine::Ref<GameObject>> leaving = enemyRegister.TakeAll();
    for (auto& ref : leaving) {
        GameObject* g = ref.get();
        if (!g) continue;
        auto* id = g->GetComponent<PooledId>();
        // Three ways out: a pooled enemy goes through its own Despawn, another pooled object
        // straight back to the pool, and anything without a usable tag or a living PoolManager is
        // destroyed. None of them counts as a kill.
        if (id && !PoolManager::IsBlankTag(id->tag) && PoolManager::Instance) {
            if (auto* e = g->GetComponent<EnemyMovement>()) e->Despawn();
            else PoolManager::Instance->ReturnToPool(g);
        } else {
            engine::Destroy(g);
        }
    }
    pendingProgressBlockingStaggeredSpawnSequences = 0;
    elites.Clear();
    events.ForgetEnemies();
    badLuck.ClearWave();
    // Runs after the register is emptied, so the forced refresh finds no crowd and the multipliers
    // do not pick up a stage from enemies that have just left.
    ResetOverflowScalingState();
}

// Leaves the enemies alone; ClearAllEnemies deals with those.
void EnemySpawnerBody::ClearCombatProjectilesAndEffects(bool resetCooldowns) {
    ClearSpellProjectilesAndTraps();
    ClearLightningStrikes();
    if (resetCooldowns) ResetSpellCooldowns();
}

// --- placement and creation -------------------------------------------------------

engine::Vector3 EnemySpawnerBody::GetRandomPointInCollider(const engine::Collider2D* area) const {
    // Draws points in the bounding box until one lies inside the shape, which spreads spawns
    // evenly over an area of any outline. A shape that fills half its box needs two draws on
    // average. A null area gives the origin.
    if (!area) return {};
    engine::Bounds b = area->bounds();
    for (int i = 0; i < kMaxPointDraws; ++i) {
        engine::Vector2 p{engine::Random::Range(b.min().x, b.max().x), engine::Random::Range(b.min().y, b.max().y)};
        if (area->OverlapPoint(p)) return {p.x, p.y, 0.0f};
    }
    engine::Log::Warning("[EnemySpawner] No point found inside spawn area " + (area->gameObject() ? area->gameObject()->name() : std::string("?")) +
                         "; using the centre of its bounds");
    // The centre is a last resort and may lie outside the shape, as it would for a ring.
    return {b.center.x, b.center.y, 0.0f};
}

GameObject* EnemySpawnerBody::SpawnViaPool(GameObject* prefab, engine::Vector3 position, GameObject* parent) {
    if (!prefab) return nullptr;
    // Spawns are flattened to z 0, whatever depth the caller passes.
    const engine::Vector3 at{position.x, position.y, 0.0f};
    GameObject* object = nullptr;
    PoolManager* pools = PoolManager::Instance;
    auto* id = prefab->GetComponent<PooledId>();
    if (id && !PoolManager::IsBlankTag(id->tag) && pools) {
        // The pool is created on first use with at least one object. A batch that wants a larger
        // one calls EnsurePoolForRuntimeSpawn beforehand.
        if (!pools->HasPool(id->tag)) pools->EnsurePool(id->tag, prefab, std::max(1, id->prewarm), id->expandable);
        object = pools->SpawnFromPool(id->tag, at, 0.0f);
    }
    // Covers templates without a usable tag, a missing PoolManager and a pool that had nothing to
    // give.
    if (!object) object = engine::Instantiate(prefab, at, 0.0f, parent ? &parent->transform() : nullptr);
    // The pool call takes no parent, so a pooled object may arrive under another one and is moved
    // here.
    if (object && parent && object->transform().parent() != &parent->transform())
        object->transform().SetParent(&parent->transform(), true);
    return object;
}

void EnemySpawnerBody::EnsurePoolForRuntimeSpawn(GameObject* prefab, int defaultSize) {
    PoolManager* pools = PoolManager::Instance;
    if (!prefab || !pools) return;
    auto* id = prefab->GetComponent<PooledId>();
    // A pool that already exists is left as it is, so defaultSize matters only for the first batch
    // of a tag.
    if (!id || PoolManager::IsBlankTag(id->tag) || pools->HasPool(id->tag)) return;
    // The template's own prewarm wins over the batch size: prewarm 5 with a batch of 20 makes 5,
    // prewarm 0 makes 20.
    pools->EnsurePool(id->tag, prefab, id->prewarm >= 1 ? id->prewarm : std::max(1, defaultSize), id->expandable);
}

GameObject* EnemySpawnerBody::PlaceEnemyFromPanel(GameObject* prefab, const engine::Collider2D* area) {
    if (!prefab || !area) return nullptr;
    return SpawnViaPool(prefab, GetRandomPointInCollider(area), world.get());
}

// --- the spawn family -----------------------------------------------------------------

bool EnemySpawnerBody::SpawnEnemy() {
    // True means the enemy was placed or the overflow portal took it, so callers must not read it
    // as one more enemy on the field.
    if (gameOver) return false;
    // The boss timer holds back normal spawns, except in an eternal run, where they go on beside
    // the boss.
    if (bossTimerActive && !IsEternalRun()) return false;
    // The buffer is a shared member that BuildAllowedEnemyPrefabPool clears, so its contents last
    // only until the next spawn.
    TemplateList& allowed = spawnAllowed_;  // kept: a spawn allocates nothing
    BuildAllowedEnemyPrefabPool(&enemyPrefabs, normalEnemyVariety, EnemyPrefabGroup::Normal, allowed);
    GameObject* prefab = PickUniform(allowed);
    if (!prefab) return false;
    // At the cap the attempt turns into one stack of pressure, and the chosen template is offered
    // to the overflow portal.
    if (IsNonBossCapFull()) {
        AddOverflowStacks(1);
        RefreshOverflowScaling(false);
        return TryQueueOverflowPortalSpawn(prefab, EnemyPrefabGroup::Normal);
    }
    GameObject* enemy = PlaceEnemyFromPanel(prefab, spawnPanel.get());
    if (!enemy) return false;
    AddEnemy(enemy, true);
    return true;
}

// Takes the caller's template without consulting the unlock worlds. The cap is tested before the
// boss timer, the reverse of SpawnEnemy, so a full field gains a stack even while the timer would
// have refused the spawn.
bool EnemySpawnerBody::SpawnEnemyFromPrefab(GameObject* prefab) {
    if (gameOver || !prefab) return false;
    if (IsNonBossCapFull()) {
        AddOverflowStacks(1);
        RefreshOverflowScaling(false);
        return TryQueueOverflowPortalSpawn(prefab, EnemyPrefabGroup::Normal);
    }
    if (bossTimerActive && !IsEternalRun()) return false;
    GameObject* enemy = PlaceEnemyFromPanel(prefab, spawnPanel.get());
    if (!enemy) return false;
    AddEnemy(enemy, true);
    return true;
}

bool EnemySpawnerBody::SpawnBigEnemy() {
    if (gameOver) return false;
    TemplateList& allowed = spawnAllowed_;  // kept: a spawn allocates nothing
    // Built before the cap test because the portal offer also needs a template. The stack is added
    // even when the list yields none.
    BuildAllowedEnemyPrefabPool(&bigEnemyPrefabs, bigEnemyVariety, EnemyPrefabGroup::Big, allowed);
    if (IsNonBossCapFull()) {
        AddOverflowStacks(1);
        RefreshOverflowScaling(false);
        GameObject* offered = PickUniform(allowed);
        return offered && TryQueueOverflowPortalSpawn(offered, EnemyPrefabGroup::Big);
    }
    // Stricter than the other spawns: the boss timer stops this one in eternal runs as well.
    if (bossTimerActive) return false;
    GameObject* prefab = PickUniform(allowed);
    if (!prefab) return false;
    GameObject* enemy = PlaceEnemyFromPanel(prefab, spawnPanel.get());
    if (!enemy) return false;
    auto* movement = enemy->GetComponent<EnemyMovement>();
    AddEnemy(enemy, true);
    if (!movement) return false;
    // Being big is marked on the spawned instance because of the list it came from; the template
    // need not carry the flag.
    movement->isBigEnemy = true;
    movement->RefreshStatusIndicatorVisibility();
    return true;
}

bool EnemySpawnerBody::SpawnBigEnemyFromList(const TemplateList* list) {
    if (gameOver || !list || list->empty()) return false;
    // The list is used as given, with no unlock or variety filter. An empty pick still costs a
    // stack at the cap, since the template is checked only afterwards.
    GameObject* prefab = PickUniform(*list);
    if (IsNonBossCapFull()) {
        AddOverflowStacks(1);
        RefreshOverflowScaling(false);
        return prefab && TryQueueOverflowPortalSpawn(prefab, EnemyPrefabGroup::Big);
    }
    if (bossTimerActive && !IsEternalRun()) return false;
    if (!prefab) return false;
    GameObject* enemy = PlaceEnemyFromPanel(prefab, spawnPanel.get());
    if (!enemy) return false;
    AddEnemy(enemy, true);
    if (auto* movement = enemy->GetComponent<EnemyMovement>()) {
        movement->isBigEnemy = true;
        movement->RefreshStatusIndicatorVisibility();
    }
    return true;
}

bool EnemySpawnerBody::SpawnNormalEnemyFromIndex(int index) {
    return SpawnGroupEnemyFromIndex(EnemyPrefabGroup::Normal, enemyPrefabs, index);
}

bool EnemySpawnerBody::SpawnBigEnemyFromIndex(int index) {
    return SpawnGroupEnemyFromIndex(EnemyPrefabGroup::Big, bigEnemyPrefabs, index);
}

// The index counts both in the template list and in the group's unlock list, so the two must keep
// the same order.
bool EnemySpawnerBody::SpawnGroupEnemyFromIndex(EnemyPrefabGroup group, const TemplateList& templates, int index) {
    if (gameOver) return false;
    if (bossTimerActive && !IsEternalRun()) return false;
    if (index < 0 || static_cast<size_t>(index) >= templates.size()) return false;
    GameObject* prefab = templates[static_cast<size_t>(index)].get();
    // Comes before the cap test, so a locked or empty slot is refused without adding pressure.
    if (!prefab || !spawnPanel || !IsEnemyPrefabUnlockedForSpawn(group, index)) return false;
    if (IsNonBossCapFull()) {
        AddOverflowStacks(1);
        return TryQueueOverflowPortalSpawn(prefab, group);
    }
    GameObject* enemy = PlaceEnemyFromPanel(prefab, spawnPanel.get());
    if (!enemy) return false;
    AddEnemy(enemy, true);
    if (group == EnemyPrefabGroup::Big)
        if (auto* movement = enemy->GetComponent<EnemyMovement>()) {
            movement->isBigEnemy = true;
            movement->RefreshStatusIndicatorVisibility();
        }
    return true;
}

// The boss timer is not consulted here, so elites can appear while it runs.
bool EnemySpawnerBody::SpawnEliteEnemyFromIndex(int index) {
    if (gameOver) return false;
    if (index < 0 || static_cast<size_t>(index) >= elitePrefabs.size()) return false;
    GameObject* prefab = elitePrefabs[static_cast<size_t>(index)].get();
    if (!prefab || !EliteSpawns::IsEligibleTemplate(prefab) || !IsElitePrefabUnlockedForSpawn(index)) return false;
    if (IsNonBossCapFull()) {
        AddOverflowStacks(1);
        // Elites add pressure at the cap but are not offered to the overflow portal; the attempt
        // is simply lost.
        return false;
    }
    const bool portal = EliteSpawns::IsPortalTemplate(prefab);
    // Portal elites prefer their own panel and fall back to the common one when it is not set.
    const engine::Collider2D* area = portal && portalSpawnPanel ? portalSpawnPanel.get() : spawnPanel.get();
    if (!area) return false;
    const engine::Vector3 drawn = GetRandomPointInCollider(area);
    engine::Vector2 position{drawn.x, drawn.y};
    if (portal) position = GetElitePortalSpawnPosition(area, prefab, position);
    GameObject* enemy = SpawnWithPortal(prefab, position, nullptr);
    if (!enemy) return false;
    AddEnemy(enemy, true);
    // Tracking pairs the instance with its template until RemoveEnemyInternal, ForgetWithoutKill
    // or ClearAllEnemies drops it.
    elites.Track(prefab, enemy);
    // Started only once the enemy is registered; RemoveEnemyInternal stops the chain when the
    // enemy leaves.
    if (portal) StartElitePortalChain(enemy, prefab);
    return true;
}

GameObject* EnemySpawnerBody::SpawnEnemyFromSpawnPanelInternal(GameObject* prefab, float moveSpeedMultiplier,
                                                           bool blocksWaveProgress, bool ignoreNonBossCap) {
    if (gameOver || !prefab || !spawnPanel) return nullptr;
    // A spawn that ignores the cap stays out of the pressure accounting altogether: it adds no
    // stack here and recovers none below.
    if (!ignoreNonBossCap && IsNonBossCapFull()) {
        AddOverflowStacks(1);
        return nullptr;
    }
    GameObject* enemy = PlaceEnemyFromPanel(prefab, spawnPanel.get());
    if (!enemy) return nullptr;
    AddEnemy(enemy, blocksWaveProgress);
    // Must follow AddEnemy, which has just set a random speed for non-bosses; the caller's value
    // is meant to win.
    if (auto* movement = enemy->GetComponent<EnemyMovement>()) movement->SetSpawnMoveSpeedMultiplier(moveSpeedMultiplier);
    if (!ignoreNonBossCap) RecoverOverflowStacksOnSuccessfulSpawn();
    return enemy;
}

// Every attempt is made even after the field fills up. With 47 of 50 slots taken, a batch of 10
// non-bosses places 3, and the other 7 attempts each add a stack.
int EnemySpawnerBody::SpawnEnemyBatchFromSpawnPanel(GameObject* prefab, int count, bool blocksWaveProgress) {
    if (count < 1 || !prefab || !spawnPanel) return 0;
    EnsurePoolForRuntimeSpawn(prefab, count);
    int placed = 0;
    for (int i = 0; i < count; ++i)
        if (SpawnEnemyFromSpawnPanelInternal(prefab, 1.0f, blocksWaveProgress, false)) ++placed;
    return placed;
}

int EnemySpawnerBody::SpawnEnemyBatchFromSpawnPanelStaggered(GameObject* prefab, int count, int immediateCount,
                                                         float minDelaySeconds, float maxDelaySeconds,
                                                         float minMoveSpeedMultiplier, float maxMoveSpeedMultiplier,
                                                         bool blocksWaveProgress, bool ignoreNonBossCap) {
    if (count < 1 || !prefab || !spawnPanel) return 0;
    EnsurePoolForRuntimeSpawn(prefab, count);
    if (immediateCount < 0) return 0;
    const int immediate = std::min(immediateCount, count);
    // Limits may come in either order: delays of 2 and 0.5 become 0.5 to 2, and negative ones are
    // raised to 0.
    const float delayLo = std::max(0.0f, std::min(minDelaySeconds, maxDelaySeconds));
    const float delayHi = std::max(delayLo, std::max(minDelaySeconds, maxDelaySeconds));
    const float speedLo = std::max(0.01f, std::min(minMoveSpeedMultiplier, maxMoveSpeedMultiplier));
    const float speedHi = std::max(speedLo, std::max(minMoveSpeedMultiplier, maxMoveSpeedMultiplier));
    if (immediate == 0) return 0;
    int placed = 0;
    for (int i = 0; i < immediate; ++i)
        if (SpawnEnemyFromSpawnPanelInternal(prefab, engine::Random::Range(speedLo, speedHi), blocksWaveProgress,
                                             ignoreNonBossCap))
            ++placed;
    // The delayed part starts only if at least one immediate spawn succeeded.
    if (placed == 0) return 0;
    // Counted from what was placed, not from what was tried, so failed immediate spawns get
    // another chance later: 10 wanted, 4 tried and 3 placed leave 7.
    const int rest = count - placed;
    if (rest > 0 && isActiveAndEnabled())
        StartRoutine(RunStaggeredBatch(prefab, rest, delayLo, delayHi, speedLo, speedHi, blocksWaveProgress,
                                       ignoreNonBossCap, delayedSpawnGeneration));
    // Includes the delayed spawns as planned; some of them may still fail at the cap or be cut
    // off.
    return placed + rest;
}

engine::Routine EnemySpawnerBody::RunStaggeredBatch(engine::Ref<GameObject> prefab, int remaining, float minDelay,
                                                float maxDelay, float minSpeed, float maxSpeed,
                                                bool blocksWaveProgress, bool ignoreNonBossCap, int generation) {
    // Without this count, killing the immediate enemies before the delayed ones arrive would
    // complete the world too early.
    if (blocksWaveProgress) ++pendingProgressBlockingStaggeredSpawnSequences;
    for (int i = 0; i < remaining; ++i) {
        float delay = engine::Random::Range(minDelay, maxDelay);
        // A zero delay does not yield, so such spawns follow one another in the same frame.
        if (delay > 0) co_await engine::WaitForSeconds(delay);
        // Checked after each wait because the run may have ended, the field been cleared or the
        // template destroyed in the meantime.
        if (gameOver || generation != delayedSpawnGeneration || !prefab) break;
        // The result is ignored: a spawn refused at the cap uses up its turn and is not retried.
        SpawnEnemyFromSpawnPanelInternal(prefab.get(), engine::Random::Range(minSpeed, maxSpeed), blocksWaveProgress,
                                         ignoreNonBossCap);
    }
    if (blocksWaveProgress)
        pendingProgressBlockingStaggeredSpawnSequences = std::max(0, pendingProgressBlockingStaggeredSpawnSequences - 1);
    // The last blocker may have died while this batch was pending, when completion was held back.
    // No further removal would bring it up again, so the batch itself has to ask.
    if (!gameOver && generation == delayedSpawnGeneration && !enemyRegister.HasBlocking())
        HandleProgressBlockingEnemiesCleared();
}

// --- unlock gating ----------------------------------------------------------------------

int EnemySpawnerBody::GetEnemyUnlockWorldNumber(EnemyPrefabGroup group, int prefabIndex) const {
    const int i = std::max(0, prefabIndex);
    const std::vector<int>& list = group == EnemyPrefabGroup::Normal ? normalEnemyUnlockWorlds
                                   : group == EnemyPrefabGroup::Big  ? bigEnemyUnlockWorlds
                                                                     : eliteEnemyUnlockWorlds;
    // A positive entry in the list overrides the formula; a zero, a negative or a missing one
    // falls through to it.
    if (static_cast<size_t>(i) < list.size() && list[static_cast<size_t>(i)] > 0) return list[static_cast<size_t>(i)];
    switch (group) {
        // With an interval of 3, indices 0, 1 and 2 open in worlds 1, 4 and 7. The other groups
        // count from their own first world: first 5 and interval 4 put index 2 in world 13.
        case EnemyPrefabGroup::Normal: return i * std::max(1, normalEnemyUnlockIntervalWorlds) + 1;
        case EnemyPrefabGroup::Big: return firstBigEnemyUnlockWorldNumber + i * std::max(1, bigEnemyUnlockIntervalWorlds);
        default: return firstEliteEnemyUnlockWorldNumber + i * std::max(1, eliteEnemyUnlockIntervalWorlds);
    }
}

bool EnemySpawnerBody::IsEnemyPrefabUnlocked(EnemyPrefabGroup group, int prefabIndex, int forWorldNumber) const {
    if (!gateEnemyPrefabsByWorldNumber) return true;
    return std::max(1, forWorldNumber) >= GetEnemyUnlockWorldNumber(group, prefabIndex);
}

bool EnemySpawnerBody::IsEnemyPrefabUnlockedForSpawn(EnemyPrefabGroup group, int prefabIndex) const {
    return IsEnemyPrefabUnlocked(group, prefabIndex, std::max(1, worldNumber));
}

bool EnemySpawnerBody::IsEnemyPrefabUnlockedForPrewarm(EnemyPrefabGroup group, int prefabIndex) const {
    // Looks ahead so that pools can be warmed early: in world 4 with a lookahead of 2, a template
    // that opens in world 6 already passes.
    return IsEnemyPrefabUnlocked(group, prefabIndex, std::max(1, worldNumber) + std::max(0, enemyPrewarmLookaheadWorlds));
}

bool EnemySpawnerBody::IsSandglassElitePrefab(const GameObject* prefab) {
    // Recognised by the drop type on the template's EnemyMovement; a null template or one without
    // that component is not a sandglass elite.
    auto* e = prefab ? prefab->GetComponent<EnemyMovement>() : nullptr;
    return e && e->eliteDropType == EnemyMovement::EliteDropType::Sandglass;
}

bool EnemySpawnerBody::IsElitePrefabUnlockedForSpawn(int prefabIndex) const {
    const int w = std::max(1, worldNumber);
    if (!gateEnemyPrefabsByWorldNumber || w >= GetEnemyUnlockWorldNumber(EnemyPrefabGroup::Elite, prefabIndex)) return true;
    // Every sandglass elite opens with the first elite.
    if (prefabIndex < 0 || static_cast<size_t>(prefabIndex) >= elitePrefabs.size()) return false;
    if (!IsSandglassElitePrefab(elitePrefabs[static_cast<size_t>(prefabIndex)].get())) return false;
    // The same world that GetEnemyUnlockWorldNumber gives for elite index 0. With first world 10
    // and interval 5, a sandglass elite at index 3 opens in world 10 instead of 25.
    int first = !eliteEnemyUnlockWorlds.empty() && eliteEnemyUnlockWorlds.front() > 0 ? eliteEnemyUnlockWorlds.front()
                                                                                      : firstEliteEnemyUnlockWorldNumber;
    return w >= first;
}

void EnemySpawnerBody::AddFirstValidPrefab(const TemplateList* prefabs, TemplateList& output) {
    if (!prefabs) return;
    for (auto& t : *prefabs)
        if (t) {
            output.push_back(t);
            return;
        }
}

// Draws up to requestedVariety different slots from the unlocked templates. The output must not be
// prefabCandidates_ itself, which is cleared and used up on the way.
void EnemySpawnerBody::BuildAllowedEnemyPrefabPool(const TemplateList* prefabs, int requestedVariety, EnemyPrefabGroup group,
                                               TemplateList& output) const {
    output.clear();
    if (!prefabs || prefabs->empty()) return;
    TemplateList& candidates = prefabCandidates_;
    candidates.clear();
    for (size_t i = 0; i < prefabs->size(); ++i)
        if ((*prefabs)[i] && IsEnemyPrefabUnlockedForSpawn(group, static_cast<int>(i))) candidates.push_back((*prefabs)[i]);
    if (candidates.empty()) {
        // When nothing is unlocked yet, the first non-null template is used despite its lock, so
        // that a list with any template still yields a spawn.
        AddFirstValidPrefab(prefabs, output);
        return;
    }
    // At least one and at most all candidates: a variety of 0 gives 1, and 8 with 5 candidates
    // gives 5.
    const int k = std::clamp(requestedVariety, 1, static_cast<int>(candidates.size()));
    for (int n = 0; n < k; ++n) {
        int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
        output.push_back(candidates[static_cast<size_t>(pick)]);
        // Removing the pick keeps the same slot from being drawn twice.
        candidates.erase(candidates.begin() + pick);
    }
}

// A spawn's own speed, drawn once per non-boss from the designer's range.
float EnemySpawnerBody::GetRandomNonBossSpawnSpeedMultiplier() const {
    float x = nonBossSpawnSpeedMultiplierRange.x, y = nonBossSpawnSpeedMultiplierRange.y;
    // A range entered backwards is sorted first, so 1.3 and 0.8 draw between 0.8 and 1.3; the
    // floor keeps the speed above zero.
    float lo = std::max(0.01f, std::min(x, y));
    float hi = std::max(lo, std::max(x, y));
    return engine::Random::Range(lo, hi);
}
