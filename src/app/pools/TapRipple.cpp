/*
 * Runs one routine per enabling that scales and fades the image frame by frame, then returns the
 * object or destroys it.
 */
#include "app/pools/TapRipple.h"

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

void TapRipple::OnEnable() { StartRoutine(Play()); }

engine::Routine TapRipple::Play() {
    auto* image = gameObject()->GetComponent<engine::Image>();
    float elapsed = 0;
    while (elapsed < duration) {
        // With the default values, 0.175 seconds in gives t = 0.5, so scale 0.9 and alpha 0.45.
        // The 0.01 floor keeps the divisor above zero.
        const float t = std::clamp(elapsed / std::max(0.01f, duration), 0.0f, 1.0f);
        const float s = startScale + (endScale - startScale) * t;
        transform().SetLocalScale({s, s, 1});
        if (image) image->color.a = startAlpha * (1 - t);
        co_await engine::NextFrame{};
        elapsed += engine::Time::unscaledDeltaTime();
    }
    if (PoolManager::Instance && !PoolManager::IsShuttingDown) {
        PoolManager::Instance->ReturnToPool(gameObject());
    } else {
        engine::Destroy(gameObject());
    }
}
