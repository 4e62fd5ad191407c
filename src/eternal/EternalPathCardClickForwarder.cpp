/*
 * Hands a click that lands on this object to the target button's Press, once that button proves
 * set, interactable and placed on another object.
 */
#include "eternal/EternalPathCardClickForwarder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

void EternalPathCardClickForwarder::SetTarget(engine::Button* button) { targetButton = button; }

void EternalPathCardClickForwarder::OnPointerClick(engine::PointerEventData&) {
    engine::Button* button = targetButton.get();
    // A button on this object hears the click itself.
    if (!button || !button->IsInteractable() || button->gameObject() == gameObject()) return;
    button->Press();
}
