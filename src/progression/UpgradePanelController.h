#pragma once
// The upgrade panel's open/close tab. A click flips the panel: through the
// animator's "isOpen" when the panel animates, else by showing or hiding the
// panel object.
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

class UpgradePanelController : public engine::Behaviour<UpgradePanelController>, public engine::IPointerClickHandler {
public:
    engine::Ref<engine::Animator> panelAnimator;
    engine::Ref<engine::GameObject> panel;  // shown and hidden when there is no animator
    bool isPanelOpen = false;

    void SetOpen(bool open);
    void Toggle() { SetOpen(!isPanelOpen); }
    void OnPointerClick(engine::PointerEventData& e) override;
};
