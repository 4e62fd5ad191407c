/*
 * Records the wanted state, then passes it to the animator or, without one, to the panel object;
 * Toggle flips the recorded state.
 */
#include "progression/UpgradePanelController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

void UpgradePanelController::SetOpen(bool open) {
    isPanelOpen = open;
    if (panelAnimator)
        panelAnimator->SetBool("isOpen", open);
    else if (panel)
        panel->SetActive(open);
}

void UpgradePanelController::OnPointerClick(engine::PointerEventData&) { Toggle(); }
