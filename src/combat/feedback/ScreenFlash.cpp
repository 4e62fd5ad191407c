/*
 * Fades the fog image from its resting alpha to maxAlpha and back; Awake must first record that
 * resting alpha.
 */
#include "combat/feedback/ScreenFlash.h"

#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Image.h"

void ScreenFlash::Awake() {
    if (!ClaimInstance()) return;
    if (fogImage) baseAlpha = fogImage->color.a;
}

void ScreenFlash::OnDestroy() {
    ReleaseInstance();
}

void ScreenFlash::Flash() {
    engine::Image* image = fogImage.get();
    if (!image) return;
    // Ending the old sequence and restoring baseAlpha lets quick repeats start from the same
    // level.
    engine::Tween::Kill(image);
    image->color.a = baseAlpha;
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Fade(*image, maxAlpha, fadeIn)).Append(engine::Tweens::Fade(*image, baseAlpha, fadeOut));
    seq.SetUpdate(true).SetTarget(image);
}
