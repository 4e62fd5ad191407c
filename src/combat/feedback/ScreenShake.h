#pragma once
// Shakes the world (and the background) for hits on the castle.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class ScreenShake : public engine::Behaviour<ScreenShake> {
public:
    static inline ScreenShake* Instance = nullptr;

    // The shaken field; pooled trails detach under it when there is no world root.
    engine::Ref<engine::GameObject> worldTransform;

    void Awake() override;
    void OnDestroy() override;
};
