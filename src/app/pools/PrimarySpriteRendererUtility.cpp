/*
 * Finds the renderer that stands for an object and copies a template's sprite onto an instance
 * through it.
 */
#include "app/pools/PrimarySpriteRendererUtility.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

engine::SpriteRenderer* PrimarySpriteRendererUtility::Find(const engine::GameObject* target) {
    if (!target) return nullptr;
    if (auto* own = target->GetComponent<engine::SpriteRenderer>()) return own;
    return target->GetComponentInChildren<engine::SpriteRenderer>(true);
}

void PrimarySpriteRendererUtility::SyncSpriteFromPrefab(engine::GameObject* instance, const engine::GameObject* prefab) {
    engine::SpriteRenderer* to = Find(instance);
    engine::SpriteRenderer* from = Find(prefab);
    // When either side has no renderer, the instance keeps the sprite it has.
    if (to && from) to->sprite = from->sprite;
}
