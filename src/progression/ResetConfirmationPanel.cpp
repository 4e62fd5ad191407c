/*
 * Drives the reset dialog through its panel group's alpha and input flags, without deactivating
 * the panel itself. Waking wires the three buttons and hides the dialog; enabling follows the
 * tree's update event to keep the reset button in step with the refund. The opening and the
 * confirming click both check the refund again before acting, as the tree can change in between.
 */
#include "progression/ResetConfirmationPanel.h"

#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "progression/SkillTreeManager.h"

namespace {
// Hiding also turns off raycast blocking, so the invisible panel does not swallow taps meant for
// what lies beneath.
void SetShown(engine::PanelGroup* group, bool shown) {
    if (!group) return;
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = shown;
    group->blocksRaycasts = shown;
}

void Clear(engine::Label* label) {
    if (!label) return;
    label->SetText("");
    label->gameObject()->SetActive(false);
}
}  // namespace

void ResetConfirmationPanel::Awake() {
    Resolve();
    if (auto* b = resetButton.get()) resetClick_ = b->onClick.Subscribe([this] { ShowPanel(); });
    if (auto* b = confirmButton.get()) confirmClick_ = b->onClick.Subscribe([this] { OnConfirmButtonClicked(); });
    if (auto* b = cancelButton.get()) cancelClick_ = b->onClick.Subscribe([this] { OnCancelButtonClicked(); });
    HidePanel();
}

void ResetConfirmationPanel::OnEnable() {
    SkillTreeManager* tree = Resolve();
    // The flag stops a second subscription. With no tree yet it stays false, so the next enable
    // tries again.
    if (tree && !subscribed_) {
        treeSub_ = tree->OnSkillTreeUpdated.Subscribe([this] { RefreshResetButton(); });
        subscribed_ = true;
    }
    RefreshResetButton();
}

void ResetConfirmationPanel::OnDisable() {
    treeSub_.Reset();
    subscribed_ = false;
}

void ResetConfirmationPanel::OnDestroy() {
    treeSub_.Reset();
    resetClick_.Reset();
    confirmClick_.Reset();
    cancelClick_.Reset();
}

// Looks the tree up on demand and keeps it, since the singleton may not exist yet when this panel
// wakes.
SkillTreeManager* ResetConfirmationPanel::Resolve() {
    if (!skillTreeManager && SkillTreeManager::Instance) skillTreeManager = SkillTreeManager::Instance;
    return skillTreeManager.get();
}

bool ResetConfirmationPanel::CanReset() {
    SkillTreeManager* tree = Resolve();
    return tree && tree->CalculateResetRefundEssences() > 0;
}

void ResetConfirmationPanel::RefreshResetButton() {
    engine::Button* button = resetButton.get();
    if (!button) return;
    const bool can = CanReset();
    if (button->gameObject()->activeSelf() != can) button->gameObject()->SetActive(can);
    button->interactable = can;
}

void ResetConfirmationPanel::ShowPanel() {
    SkillTreeManager* tree = Resolve();
    RefreshResetButton();
    // Passing this check also proves that tree is not null, which the reset below relies on.
    if (!CanReset()) return;
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) {
        tree->ResetSkillTree();
        RefreshResetButton();
        HidePanel();
        return;
    }
    Clear(costText.get());
    Clear(currentShardsText.get());
    SetShown(canvasGroup.get(), true);
}

void ResetConfirmationPanel::OnConfirmButtonClicked() {
    SkillTreeManager* tree = Resolve();
    RefreshResetButton();
    if (!CanReset()) return;
    tree->ResetSkillTree();
    HidePanel();
    RefreshResetButton();
}

void ResetConfirmationPanel::OnCancelButtonClicked() { HidePanel(); }

void ResetConfirmationPanel::HidePanel() { SetShown(canvasGroup.get(), false); }

bool ResetConfirmationPanel::IsShown() const {
    const engine::PanelGroup* group = canvasGroup.get();
    return group && group->alpha > 0 && group->gameObject()->activeInHierarchy();
}
