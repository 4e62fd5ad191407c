/*
 * Shakes the field root and, by a smaller share, the background, and records the latest request.
 * Awake looks the background up by name, and Shake tries again while it is still missing. Without
 * a world root a request is dropped before it is recorded.
 */
#include "combat/feedback/ScreenShake.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"

namespace {

engine::GameObject* FindBackground(const std::string& name) { return engine::GameObject::Find(name); }
}  // namespace

void ScreenShake::Awake() {
    if (!ClaimInstance()) return;
    if (!backgroundTransform)
        if (engine::GameObject* g = FindBackground(backgroundObjectName)) backgroundTransform = g;
}

void ScreenShake::OnDestroy() {
    ReleaseInstance();
}

void ScreenShake::Shake(float duration, float strength, int vibrato, float randomness) {
    if (!worldTransform) return;
    lastShake = {duration, strength, vibrato, randomness};
    ++shakesStarted;
    engine::Tweens::ShakePosition(worldTransform->transform(), duration, strength, vibrato, randomness, true, true)
        .SetEase(engine::Ease::OutExpo);
    if (backgroundShakeMultiplier <= 0.0f) return;
    // The background may appear after Awake. A failed search warns once, and finding it rearms the
    // warning.
    if (!backgroundTransform) {
        if (engine::GameObject* g = FindBackground(backgroundObjectName)) {
            backgroundTransform = g;
            missingBackgroundLogged = false;
        } else if (!missingBackgroundLogged) {
            engine::Log::Warning("ScreenShake: Background object '" + backgroundObjectName + "' not found.");
            missingBackgroundLogged = true;
        }
    }
    // A strength of 0.5 with the multiplier 0.2 moves the background by 0.1 on x and y.
    const float s = strength * backgroundShakeMultiplier;
    if (backgroundTransform && s > 0.0f)
        engine::Tweens::ShakePosition(backgroundTransform->transform(), duration, engine::Vector3{s, s, 0}, vibrato,
                                      randomness, true, true)
            .SetEase(engine::Ease::OutExpo);
}
