/*
 * Turns each new touch, or a mouse click when there are no touches, into an effect borrowed from
 * the pool and placed under this object. Awake must run first: it settles the tag, creates the
 * pool and finds the rectangle that screen points are converted into. Without that rectangle or a
 * manager a tap shows nothing.
 */
#include "app/pools/TouchParticleSpawner.h"

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void TouchParticleSpawner::OnCloned(const engine::CloneMap& map) {
    particlePrefab = map.Map(particlePrefab);
    overlayCanvas = map.Map(overlayCanvas);
    parentRectTransform = map.Map(parentRectTransform);
}

void TouchParticleSpawner::Awake() {
    // Taps must not also click through as a simulated mouse.
    engine::Input::SetSimulateMouseWithTouches(false);
    parentRectTransform = engine::RectTransform::Of(gameObject());
    engine::GameObject* prefab = particlePrefab.get();
    const PooledId* id = prefab ? prefab->GetComponent<PooledId>() : nullptr;
    if (id && !PoolManager::IsBlankTag(id->tag)) poolTag = id->tag;
    if (PoolManager::Instance && prefab) {
        // A PooledId prewarm of 0 still gives one copy; a template without a PooledId gets 16 and
        // may grow.
        const int size = id ? std::max(id->prewarm, 1) : 16;
        PoolManager::Instance->EnsurePool(poolTag, prefab, size, id ? id->expandable : true);
    }
}

void TouchParticleSpawner::Update() {
    for (const engine::Touch& touch : engine::Input::touches())
        if (touch.phase == engine::TouchPhase::Began) SpawnParticleAtScreenPosition(touch.position);
    // On a desktop the primary mouse button is the tap (touches no longer drive the mouse here).
    if (engine::Input::touchCount() == 0 && engine::Input::GetMouseButtonDown(0))
        SpawnParticleAtScreenPosition(engine::Input::mousePosition());
}

void TouchParticleSpawner::SpawnParticleAtScreenPosition(engine::Vector2 screenPos) {
    PoolManager* manager = PoolManager::Instance;
    engine::RectTransform* own = parentRectTransform.get();
    if (!manager || !own) return;
    engine::Vector2 local{};
    own->ScreenPointToLocalPoint(screenPos, local);
    engine::GameObject* fx = manager->BorrowFromPool(poolTag);
    if (!fx) return;
    fx->transform().SetParent(&own->transform(), false);
    if (auto* rect = engine::RectTransform::Of(fx)) {
        rect->anchoredPosition = local;
    } else {
        fx->transform().SetLocalPosition({local.x, local.y, 0});
    }
    fx->transform().SetLocalEulerAngles({0, 0, 0});
    // A reused copy keeps the scale its last run ended with, as TapRipple never restores it.
    fx->transform().SetLocalScale({1, 1, 1});
    // Switched on last, so that an effect starting in OnEnable finds itself already placed.
    fx->SetActive(true);
}
