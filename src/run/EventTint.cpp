/*
 * Fades a fixed set of sprites and lights between their own colours and an event colour. Remember
 * has to run after the slots are filled and before the first Apply, since each step is computed
 * from the remembered colours and not from the last step's result. Empty slots are skipped.
 */
#include "run/EventTint.h"

#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"

void EventTint::SetSprite(size_t slot, engine::SpriteRenderer* sprite) {
    if (slot < sprites_.size()) sprites_[slot] = sprite;
}

void EventTint::SetLight(size_t slot, engine::Light2D* light) {
    if (slot < lights_.size()) lights_[slot] = light;
}

void EventTint::SetGlobalLight(engine::Light2D* light) { globalLight_ = light; }

void EventTint::Remember() {
    // White fills the empty slots, so each index here matches the same index in sprites_.
    originalSprites_.assign(sprites_.size(), engine::Color::White());
    for (size_t i = 0; i < sprites_.size(); ++i)
        if (engine::SpriteRenderer* s = sprites_[i].get()) originalSprites_[i] = s->color;
    originalLights_.assign(lights_.size(), engine::Color::White());
    for (size_t i = 0; i < lights_.size(); ++i)
        if (engine::Light2D* l = lights_[i].get()) originalLights_[i] = l->color;
    if (globalLight_) originalGlobal_ = globalLight_->color;
}

void EventTint::Apply(engine::Color eventColor, float k, bool toEvent) {
    // With k at 0.25, a step toward the event is a quarter event colour; a step back is still
    // three quarters of it.
    auto fade = [&](engine::Color original) {
        return toEvent ? engine::Color::LerpUnclamped(original, eventColor, k)
                       : engine::Color::LerpUnclamped(eventColor, original, k);
    };
    for (size_t i = 0; i < sprites_.size(); ++i)
        if (engine::SpriteRenderer* s = sprites_[i].get()) s->color = fade(i < originalSprites_.size() ? originalSprites_[i] : s->color);
    for (size_t i = 0; i < lights_.size(); ++i)
        if (engine::Light2D* l = lights_[i].get()) l->color = fade(i < originalLights_.size() ? originalLights_[i] : l->color);
    if (globalLight_) globalLight_->color = fade(originalGlobal_);
}
