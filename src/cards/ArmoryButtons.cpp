/*
 * Keeps the armory screen's button references and changes what is seen of them: whether they are
 * shown and what their labels read. The setters store a reference and nothing more; KeepLabels
 * then captures the texts of two buttons, and the Restore calls write those back after SetLabel
 * has put another mode's text there. The static helpers do nothing on an empty reference, so
 * callers can pass on whatever the screen has.
 */
#include "cards/ArmoryButtons.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

void ArmoryButtons::SetEquip(engine::Button* b) { equip_ = b; }
void ArmoryButtons::SetUnequip(engine::Button* b) { unequip_ = b; }
void ArmoryButtons::SetUpgrade(engine::Button* b) { upgrade_ = b; }
void ArmoryButtons::SetLvlUp(engine::Button* b) { lvlUp_ = b; }
void ArmoryButtons::SetExtract(engine::Button* b) { extract_ = b; }
void ArmoryButtons::SetExtractAll(engine::Button* b) { extractAll_ = b; }
void ArmoryButtons::SetClosePreview(engine::Button* b) { closePreview_ = b; }
void ArmoryButtons::SetAbort(engine::Button* b) { abort_ = b; }
void ArmoryButtons::SetEndMultiSelect(engine::Button* b) { endMultiSelect_ = b; }
void ArmoryButtons::SetCompare(engine::Button* b) { compare_ = b; }
void ArmoryButtons::SetStartLockMode(engine::Button* b) { startLockMode_ = b; }
void ArmoryButtons::SetEndLockMode(engine::Button* b) { endLockMode_ = b; }

// Call this after SetEquip and SetExtractAll but before any relabelling. Once a non-empty text is
// kept, later calls leave it, so a borrowed "Apply" or "Restore" does not replace it.
void ArmoryButtons::KeepLabels() {
    if (extractAll_ && extractAllLabel_.empty()) extractAllLabel_ = Label(extractAll_.get());
    if (equip_ && equipLabel_.empty()) equipLabel_ = Label(equip_.get());
}

void ArmoryButtons::RestoreEquipLabel(bool eternalWave) const {
    if (!equip_) return;
    if (eternalWave)
        SetLabel(equip_.get(), "Apply");
    else
        SetLabel(equip_.get(), equipLabel_.empty() ? "Equip" : equipLabel_);
}

void ArmoryButtons::RestoreExtractAllLabel() const {
    if (extractAll_) SetLabel(extractAll_.get(), extractAllLabel_.empty() ? "Extract All" : extractAllLabel_);
}

void ArmoryButtons::Show(const ButtonRef& button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

std::string ArmoryButtons::Label(const engine::Button* button) {
    if (!button) return "";
    auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true);
    return label ? label->text() : "";
}

void ArmoryButtons::SetLabel(engine::Button* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true)) label->SetText(text);
}
