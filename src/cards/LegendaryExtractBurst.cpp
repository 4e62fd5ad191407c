/*
 * Plays a one-shot swell and fade whenever the object is enabled, then deactivates it.
 */
#include "cards/LegendaryExtractBurst.h"

#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

void LegendaryExtractBurst::Awake() { image_ = GetComponent<engine::Image>(); }

void LegendaryExtractBurst::OnEnable() {
    engine::Tween::Kill(gameObject());
    transform().SetLocalScale({startScale, startScale, 1});
    engine::Tweens::Scale(transform(), engine::Vector3{endScale, endScale, 1}, duration)
        .SetEase(engine::Ease::OutCubic);
    engine::Image* image = image_.get();
    if (!image) return;
    // The fade runs on the image, not on the game object, so it needs its own kill.
    engine::Tween::Kill(image);
    engine::Color c = image->color;
    // The last run may have faded the image to 0, so alpha is restored before each fade.
    c.a = 1;
    image->color = c;
    engine::Ref<engine::GameObject> self = gameObject();
    engine::Tweens::Fade(*image, 0.0f, duration).SetEase(engine::Ease::InQuad).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

void LegendaryExtractBurst::OnDisable() {
    engine::Tween::Kill(gameObject());
    if (image_) engine::Tween::Kill(image_.get());
}
