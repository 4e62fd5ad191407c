/*
 * Fades the overlay sprites up to maxAlpha and back to zero over frames of game time. PlayFlash
 * replaces a running fade, so a new hit starts again from zero alpha.
 */
#include "combat/feedback/HitFlashEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/SpriteRenderer.h"

void HitFlashEffect::Awake() { SetAlpha(0); }

void HitFlashEffect::OnCloned(const engine::CloneMap& map) {
    for (auto& s : overlaySprites) s = map.Map(s);
    // The copied handle would belong to the source's routine, so the clone starts without one.
    flashCoroutine = {};
}

void HitFlashEffect::SetAlpha(float alpha) {
    for (auto& s : overlaySprites)
        if (s) s->color.a = alpha;
}

void HitFlashEffect::PlayFlash() {
    if (!isActiveAndEnabled() || overlaySprites.empty()) return;
    StopRoutine(flashCoroutine);
    flashCoroutine = StartRoutine(Flash());
}

engine::Routine HitFlashEffect::Flash() {
    float elapsed = 0;
    while (elapsed < fadeInDuration) {
        SetAlpha(maxAlpha * engine::Mathf::Clamp01(elapsed / fadeInDuration));
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    // The loop stops short of the peak, and a zero fadeInDuration skips it, so the peak is set
    // here.
    SetAlpha(maxAlpha);
    elapsed = 0;
    while (elapsed < fadeOutDuration) {
        SetAlpha(maxAlpha * (1.0f - engine::Mathf::Clamp01(elapsed / fadeOutDuration)));
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    SetAlpha(0);
    flashCoroutine = {};
}
