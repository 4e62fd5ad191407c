#pragma once
// Shakes the world (and the background) for hits on the castle.
#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class GameObject;
}

class ScreenShake : public SingletonBehaviour<ScreenShake> {
public:

    // The shaken field; pooled trails detach under it when there is no world root.
    engine::Ref<engine::GameObject> worldTransform;
    std::string backgroundObjectName = "BackgroundImageSKY";
    float backgroundShakeMultiplier = 0.2f;
    engine::Ref<engine::GameObject> backgroundTransform;
    bool missingBackgroundLogged = false;

    // Shakes the world, and the sky more weakly; shakes run side by side, never merged.
    void Shake(float duration, float strength, int vibrato, float randomness);
    // The last shake asked for (what the hits chose), for the readouts and tests.
    struct ShakeRequest {
        float duration = 0;
        float strength = 0;
        int vibrato = 0;
        float randomness = 0;
    };
    ShakeRequest lastShake;
    int shakesStarted = 0;

    void Awake() override;
    void OnDestroy() override;
};
