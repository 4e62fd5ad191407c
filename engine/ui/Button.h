#pragma once
// A selectable that raises onClick when clicked while interactable.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button final : public Cloneable<Button, Selectable>, public IPointerClickHandler {
public:
    Event<> onClick;

    // What a click does: raises onClick when active and interactable.
    // Returns whether it did.
    bool Press();
    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace engine
