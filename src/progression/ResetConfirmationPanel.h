#pragma once
// The confirmation of the skill-tree reset on the mastery screen. Its reset
// button shows only while a reset would give essence back; the eternal slot
// resets at once without asking. The bottom bar hides the dialog whenever
// another screen opens.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class Label;
class PanelGroup;
}  // namespace engine
class SkillTreeManager;

class ResetConfirmationPanel : public engine::Behaviour<ResetConfirmationPanel> {
public:
    engine::Ref<engine::PanelGroup> canvasGroup;
    // Labels of an earlier layout; emptied and hidden whenever the dialog shows.
    engine::Ref<engine::Label> costText;
    engine::Ref<engine::Label> currentShardsText;
    engine::Ref<SkillTreeManager> skillTreeManager;  // SkillTreeManager::Instance when not wired
    engine::Ref<engine::Button> resetButton;          // opens the dialog
    // The dialog's own buttons; wired to the answers when the panel wakes.
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Button> cancelButton;

    void ShowPanel();
    void HidePanel();
    void OnConfirmButtonClicked();
    void OnCancelButtonClicked();
    // Some essence would come back.
    bool CanReset();
    bool IsShown() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    SkillTreeManager* Resolve();
    void RefreshResetButton();

    bool subscribed_ = false;
    engine::Subscription treeSub_;
    engine::Subscription resetClick_, confirmClick_, cancelClick_;
};
