/*
 * Stores the scene's buttons as checked references and resolves them on each call, so a caller
 * gets null once a button is gone and must test for it.
 */
#include "flask/FlaskSceneLinks.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

engine::Button* FlaskSceneLinks::TapTarget() const { return tap_.get(); }

void FlaskSceneLinks::SetTapTarget(engine::Button* button) { tap_ = button; }

void FlaskSceneLinks::SetTapInteractable(bool interactable) {
    if (engine::Button* tap = tap_.get()) tap->interactable = interactable;
}

engine::Transform* FlaskSceneLinks::TooltipAnchor(engine::Transform& fallback) const {
    // Resolved once into a local, so the test and the use see the same button.
    engine::Button* tap = tap_.get();
    return tap ? &tap->transform() : &fallback;
}

engine::RectTransform* FlaskSceneLinks::InventoryButton() const { return inventory_.get(); }

void FlaskSceneLinks::SetInventoryButton(engine::RectTransform* button) { inventory_ = button; }
