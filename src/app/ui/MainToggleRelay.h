#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"

class ButtonHighlightManager;

// Hears the pointer on one bar toggle, also while the toggle is locked.
class MainToggleRelay : public engine::Behaviour<MainToggleRelay>,
                        public engine::IPointerDownHandler,
                        public engine::IPointerClickHandler {
public:
    engine::Ref<ButtonHighlightManager> bar;
    int index = 0;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
};
