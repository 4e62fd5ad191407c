#pragma once
// Turns a tap anywhere on a path card into a press of the card's own button (which may sit on
// a child). Only primary presses reach it: the event system presses widgets with the primary
// button alone.
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
}

class EternalPathCardClickForwarder : public engine::Behaviour<EternalPathCardClickForwarder>,
                                      public engine::IPointerClickHandler {
public:
    engine::Ref<engine::Button> targetButton;

    void SetTarget(engine::Button* button);
    void OnPointerClick(engine::PointerEventData& e) override;
};
