/*
 * Clicks and direct calls share Press, which ignores inactive or non-interactable buttons.
 */
#include "engine/ui/Button.h"

namespace engine {

bool Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Raise();
    return true;
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace engine
