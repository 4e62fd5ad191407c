/*
 * Turns the chest's world position plus an offset into a point in the reel's layer, once on
 * Initialize and again in each LateUpdate; while the canvas, layer, chest or camera is missing,
 * the reel keeps its last position.
 */
#include "rewards/LootBoxSlotReelFollower.h"

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void LootBoxSlotReelFollower::Initialize(engine::Canvas* sourceCanvas, engine::RectTransform* targetParent,
                                         engine::GameObject* worldTarget, engine::Vector3 offset) {
    canvas = sourceCanvas;
    parent = targetParent;
    target = worldTarget;
    worldOffset = offset;
    worldCamera = engine::Camera::main();
    rectTransform = GetComponent<engine::RectTransform>();
    RefreshPosition();
}

void LootBoxSlotReelFollower::RefreshPosition() {
    engine::RectTransform* self = rectTransform.get();
    engine::RectTransform* layer = parent.get();
    engine::GameObject* chest = target.get();
    if (!canvas || !layer || !self || !chest) return;
    // Looks the main camera up again if the stored one is gone, so the reel goes on following
    // after a camera change.
    if (!worldCamera) worldCamera = engine::Camera::main();
    engine::Camera* camera = worldCamera.get();
    if (!camera) return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(chest->transform().position() + worldOffset);
    engine::Vector2 local;
    if (layer->ScreenPointToLocalPoint({screen.x, screen.y}, local)) self->anchoredPosition = local;
}
