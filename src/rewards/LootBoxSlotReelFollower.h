#pragma once
// Keeps a chest's slot reel over its chest while the camera or the chest moves.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
class Transform;
}  // namespace engine

class LootBoxSlotReelFollower : public engine::Behaviour<LootBoxSlotReelFollower> {
public:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> parent;  // the layer it is placed in
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::GameObject> target;  // the chest
    engine::Ref<engine::Camera> worldCamera;
    engine::Vector3 worldOffset{};

    void Initialize(engine::Canvas* sourceCanvas, engine::RectTransform* targetParent, engine::GameObject* worldTarget,
                    engine::Vector3 offset);
    void RefreshPosition();
    void LateUpdate() override { RefreshPosition(); }
};
