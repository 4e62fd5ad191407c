/*
 * Shows one skill's details and passes purchases on to the skill tree manager. Initialize stores
 * the skill and manager and rewrites the widgets; the buy handlers use that stored pair and call
 * Initialize again to show the new level. Filling and showing are separate steps, with OpenPanel
 * and ClosePanel switching between this panel and the background one. ShowEditModeInfo does both
 * steps itself and drops the manager, which turns the buy handlers into no-ops.
 */
#include "progression/SkillInfoPanel.h"

#include <string>

#include "app/ui/ButtonVisualStateUpdater.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "progression/PassiveSkill.h"
#include "progression/SkillDescriptionFormatter.h"
#include "progression/SkillTreeManager.h"

namespace {
void SetLabel(const engine::Ref<engine::Label>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}
void SetShown(engine::Component* c, bool shown) {
    if (c && c->gameObject()) c->gameObject()->SetActive(shown);
}
// A refused purchase greys the button's label too, not only its face.
void RefreshLook(engine::Button* button) {
    if (!button) return;
    if (auto* look = button->GetComponent<ButtonVisualStateUpdater>()) look->UpdateVisuals();
}
}  // namespace

void SkillInfoPanel::Awake() {
    // The handlers capture this panel, so their subscriptions are kept in subs_ and cleared in
    // OnDestroy; otherwise a button could call into a destroyed panel.
    if (closeButton) subs_ += closeButton->onClick.Subscribe([this] { ClosePanel(); });
    if (unlockButton) subs_ += unlockButton->onClick.Subscribe([this] { OnUnlockButtonClicked(); });
    if (maxSkillButton) subs_ += maxSkillButton->onClick.Subscribe([this] { OnMaxSkillButtonClicked(); });
}

void SkillInfoPanel::OnDestroy() { subs_.Clear(); }

void SkillInfoPanel::OnCloned(const engine::CloneMap& map) {
    iconImage = map.Map(iconImage);
    nameText = map.Map(nameText);
    descriptionText = map.Map(descriptionText);
    essenceCostText = map.Map(essenceCostText);
    skillLevelText = map.Map(skillLevelText);
    requirementText = map.Map(requirementText);
    unlockButton = map.Map(unlockButton);
    closeButton = map.Map(closeButton);
    maxSkillButton = map.Map(maxSkillButton);
    backgroundTextPanel = map.Map(backgroundTextPanel);
    // Awake has to run after this point: it subscribes to the mapped buttons, and a later clear
    // would drop those handlers.
    subs_.Clear();
}

void SkillInfoPanel::SetButtonText(engine::Button* button, const char* text) {
    if (!button) return;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true)) label->SetText(text);
}

// Also false while a parent object is inactive, even if the panel itself was opened.
bool SkillInfoPanel::IsOpen() const { return gameObject()->activeInHierarchy(); }

void SkillInfoPanel::Initialize(PassiveSkill* skill, SkillTreeManager* manager) {
    currentSkill_ = skill;
    skillTreeManager_ = manager;
    // A null skill is stored, which disables the buy handlers, but the widgets keep their earlier
    // contents.
    if (!skill) return;
    // A locked skill, or a call without a manager, is shown at level 0.
    const int level = manager && manager->IsSkillUnlocked(skill) ? manager->GetSkillLevel(skill) : 0;
    if (iconImage) {
        iconImage->spriteName = skill->icon;
        iconImage->preserveAspect = true;
    }
    SetLabel(nameText, skill->skillName);
    SetLabel(essenceCostText, "Cost: " + std::to_string(skill->essenceCost));
    SetLabel(skillLevelText, std::to_string(level) + "/" + std::to_string(skill->maxLevel));

    std::string requirement;
    if (!skill->prerequisites.empty()) {
        // One prerequisite at its cap is enough, hence the "OR" in the text. Without a manager no
        // level can be read, so the requirement is listed.
        bool anyAtCap = false;
        for (const PassiveSkill* p : skill->prerequisites)
            if (p && manager && manager->GetSkillLevel(p) >= p->maxLevel) anyAtCap = true;
        if (!anyAtCap) {
            requirement = "<color=#E74C3C>Requires max level: ";
            bool first = true;
            for (const PassiveSkill* p : skill->prerequisites) {
                // Null entries are skipped, and the separator depends on a flag instead of the
                // position, so a null in front leaves no leading "OR".
                if (!p) continue;
                if (!first) requirement += " OR ";
                requirement += p->skillName;
                first = false;
            }
            requirement += "</color>";
        }
    }
    // Written even when empty, to clear the requirement of the skill shown before.
    SetLabel(requirementText, requirement);

    const bool affordable = manager && manager->CanUnlockOrUpgrade(skill);
    // At the cap the unlock button serves as a disabled "Max Level" label, while the button for
    // buying several levels disappears.
    if (level >= skill->maxLevel) {
        if (unlockButton) unlockButton->interactable = false;
        SetButtonText(unlockButton.get(), "Max Level");
        SetShown(maxSkillButton.get(), false);
    } else {
        if (unlockButton) unlockButton->interactable = affordable;
        SetButtonText(unlockButton.get(), level > 0 ? "Upgrade" : "Unlock");
        // Both buttons are switched on again because ShowEditModeInfo hides them and the cap
        // branch hides the second.
        SetShown(unlockButton.get(), true);
        SetShown(maxSkillButton.get(), true);
        if (maxSkillButton) maxSkillButton->interactable = affordable;
    }
    RefreshLook(unlockButton.get());
    RefreshLook(maxSkillButton.get());
    SetLabel(descriptionText, SkillDescriptionFormatter::Format(skill, level));
}

void SkillInfoPanel::OpenPanel() {
    if (backgroundTextPanel) backgroundTextPanel->SetActive(false);
    gameObject()->SetActive(true);
}

void SkillInfoPanel::ClosePanel() {
    if (backgroundTextPanel) backgroundTextPanel->SetActive(true);
    gameObject()->SetActive(false);
}

void SkillInfoPanel::OnUnlockButtonClicked() {
    if (!skillTreeManager_ || !currentSkill_) return;
    // A refused purchase skips the redraw.
    if (skillTreeManager_->UnlockOrUpgradeSkill(currentSkill_)) Initialize(currentSkill_, skillTreeManager_.get());
}

void SkillInfoPanel::OnMaxSkillButtonClicked() {
    if (!skillTreeManager_ || !currentSkill_) return;
    // Buys level by level until the manager refuses. The purchase result is tested too, since a
    // failed purchase that still counted as possible would repeat forever. The panel is redrawn
    // once, after the last level.
    while (skillTreeManager_ && skillTreeManager_->CanUnlockOrUpgrade(currentSkill_) &&
           skillTreeManager_->UnlockOrUpgradeSkill(currentSkill_)) {
    }
    Initialize(currentSkill_, skillTreeManager_.get());
}

void SkillInfoPanel::ShowEditModeInfo(PassiveSkill* skill) {
    currentSkill_ = skill;
    // With no manager stored, both buy handlers return early.
    skillTreeManager_.reset();
    if (backgroundTextPanel) backgroundTextPanel->SetActive(false);
    gameObject()->SetActive(true);
    // For a null skill the panel has already opened and keeps its earlier texts.
    if (!skill) return;
    if (iconImage) iconImage->spriteName = skill->icon;
    SetLabel(nameText, skill->skillName + "  <size=70%><color=#888888>(Asset: " + skill->assetName + ")</color></size>");
    // Level 0 gives zero amounts, with the first level's gain beside them when the skill has
    // levels to buy.
    SetLabel(descriptionText, "Target Skill: " + skill->skillName + "\n" + SkillDescriptionFormatter::Format(skill, 0));
    SetLabel(essenceCostText, "");
    SetLabel(skillLevelText, "");
    SetLabel(requirementText, "");
    SetShown(unlockButton.get(), false);
    SetShown(maxSkillButton.get(), false);
    SetShown(closeButton.get(), true);
}
