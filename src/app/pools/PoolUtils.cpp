/*
 * Spawns copies through the pool that a template's PooledId describes, and makes a plain copy when
 * there is no manager, no usable tag or no pooled copy to hand out. Both spawn methods let
 * EnsurePoolExists set up the pool, ask the manager for a copy, and tell SpawnProfiler whether the
 * result was pooled. On the way back TryDespawn hands an object to its pool, and DespawnOrDestroy
 * destroys what TryDespawn refuses. The set of ensured tags is shared by these calls and emptied
 * by a startup hook.
 */
#include "app/pools/PoolUtils.h"

#include <algorithm>

#include "app/boot/SafeRoutineRunner.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/pools/SpawnProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

using engine::GameObject;
using engine::Transform;

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PoolUtils.Reset",
                              [] { PoolUtils::ResetStatics(); });

// The template's pool key when it has a usable one.
const PooledId* UsableId(const GameObject* prefab) {
    const PooledId* id = prefab ? prefab->GetComponent<PooledId>() : nullptr;
    return id && !PoolManager::IsBlankTag(id->tag) ? id : nullptr;
}
}  // namespace

void PoolUtils::ResetStatics() { ensuredPoolTags.clear(); }

bool PoolUtils::IsEnsured(std::string_view tag) { return ensuredPoolTags.find(tag) != ensuredPoolTags.end(); }

// Once a tag is in the set and the manager has its pool, the prewarm and expandable of later calls
// are ignored; the first call through here settles them.
void PoolUtils::EnsurePoolExists(PoolManager* manager, std::string_view tag, GameObject* prefab, int prewarm,
                                 bool expandable) {
    if (!manager || !prefab || PoolManager::IsBlankTag(tag)) return;
    // The set spares the configuration work on hot paths; the pool itself is
    // still asked for, since a reloaded scene has a new, empty manager.
    if (IsEnsured(tag) && manager->HasPool(tag)) return;
    manager->EnsurePool(tag, prefab, prewarm, expandable);
    ensuredPoolTags.emplace(tag);
}

GameObject* PoolUtils::Spawn(GameObject* prefab, engine::Vector3 position, float rotationZ, Transform* parent,
                             int minPrewarm, std::optional<bool> expandable, bool allowInstantiateFallback) {
    if (!prefab) return nullptr;
    PoolManager* manager = PoolManager::Instance;
    const PooledId* id = UsableId(prefab);
    if (manager && id) {
        // The larger prewarm wins: minPrewarm 5 with a PooledId prewarm of 8 gives 8. An
        // expandable given by the caller, even false, overrides the template's own.
        EnsurePoolExists(manager, id->tag, prefab, std::max(minPrewarm, id->prewarm), expandable.value_or(id->expandable));
        if (GameObject* copy = manager->SpawnFromPool(id->tag, position, rotationZ)) {
            if (parent) copy->transform().SetParent(parent, true);
            SpawnProfiler::RecordSpawn(prefab->name(), true);
            return copy;
        }
    }
    // Reached without a manager, without a usable tag, or when the pool gave no copy. A caller
    // that turns the fallback off must therefore expect null.
    if (!allowInstantiateFallback) return nullptr;
    GameObject* copy = engine::Instantiate(prefab, position, rotationZ, parent);
    // By the template's name: a template without a pool is exactly the creation to count.
    SpawnProfiler::RecordSpawn(prefab->name(), false);
    return copy;
}

GameObject* PoolUtils::SpawnUI(GameObject* prefab, Transform* parent, bool worldPositionStays, int minPrewarm,
                               std::optional<bool> expandable) {
    if (!prefab) return nullptr;
    PoolManager* manager = PoolManager::Instance;
    const PooledId* id = UsableId(prefab);
    if (manager && id) {
        EnsurePoolExists(manager, id->tag, prefab, std::max(minPrewarm, id->prewarm), expandable.value_or(id->expandable));
        if (GameObject* copy = manager->SpawnUI(id->tag, parent, worldPositionStays)) {
            SpawnProfiler::RecordSpawn(prefab->name(), true);
            return copy;
        }
    }
    GameObject* copy = engine::Instantiate(prefab, parent, worldPositionStays);
    SpawnProfiler::RecordSpawn(prefab->name(), false);
    return copy;
}

// False means the object has not been touched and is still the caller's to deal with. That is also
// the answer during shutdown, so DespawnOrDestroy then destroys even pooled copies.
bool PoolUtils::TryDespawn(GameObject* object) {
    PoolManager* manager = PoolManager::Instance;
    if (!object || !manager || PoolManager::IsShuttingDown) return false;
    const PooledId* id = UsableId(object);
    if (!id || !manager->HasPool(id->tag)) return false;
    SpawnProfiler::RecordDespawn(object->name(), true);
    manager->Despawn(object);
    return true;
}

void PoolUtils::DespawnOrDestroy(GameObject* object) {
    if (!object) return;
    if (!TryDespawn(object)) engine::Destroy(object);
}

void PoolUtils::DespawnOrDestroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds <= 0) {
        DespawnOrDestroy(object);
        return;
    }
    // The object form of Delay checks the generation: a later life is not ended.
    SafeRoutineRunner::Delay(
        delaySeconds, [](const engine::Ref<GameObject>& target) { DespawnOrDestroy(target.get()); },
        engine::Ref<GameObject>(object), false);
}
