#pragma once
// The info panel of one node: name, price, level, missing prerequisites, description and
// the buy buttons. While it is closed the screen's hint panel shows instead.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine
class PassiveSkill;
class SkillTreeManager;

class SkillInfoPanel : public engine::Behaviour<SkillInfoPanel> {
public:
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Label> nameText, descriptionText, essenceCostText, skillLevelText, requirementText;
    engine::Ref<engine::Button> unlockButton, closeButton, maxSkillButton;
    engine::Ref<engine::GameObject> backgroundTextPanel;

    void Initialize(PassiveSkill* skill, SkillTreeManager* manager);
    void OpenPanel();
    void ClosePanel();
    void OnUnlockButtonClicked();
    void OnMaxSkillButtonClicked();
    void ShowEditModeInfo(PassiveSkill* skill);

    PassiveSkill* currentSkill() const { return currentSkill_; }
    bool IsOpen() const;

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    static void SetButtonText(engine::Button* button, const char* text);
    PassiveSkill* currentSkill_ = nullptr;
    engine::Ref<SkillTreeManager> skillTreeManager_;
    engine::SubscriptionSet subs_;
};
