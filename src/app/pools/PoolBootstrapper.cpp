/*
 * Templates carrying a usable pool tag get their inactive copies made up front, with size and
 * growth taken from their own PooledId.
 */
#include "app/pools/PoolBootstrapper.h"

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"

void PoolBootstrapper::Awake() {
    PoolManager* manager = PoolManager::Instance;
    if (!manager) return;  // no retry: the manager wakes first in the scene
    for (const auto& ref : prefabs) {
        engine::GameObject* prefab = ref.get();
        if (!prefab) continue;
        const auto* id = prefab->GetComponent<PooledId>();
        if (!id || id->noPrewarm || PoolManager::IsBlankTag(id->tag)) continue;
        // A tag that already has a pool gets no further copies here.
        manager->EnsurePool(id->tag, prefab, std::max(id->prewarm, 0), id->expandable);
    }
}
