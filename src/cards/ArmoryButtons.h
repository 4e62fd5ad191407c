#pragma once
// The armory screen's buttons: the detail view's (equip, unequip, upgrade, Lvl Up, extract,
// close, the Lvl Up back button, compare), the grid's bulk ones (extract all, end
// multi-select, start and end lock mode), and the labels equip and extract all go back to
// when another mode relabelled them. Any may be none; the cards' scene part hands them
// over, the armory makes the compare button when the screen has none. Owned by the soul
// armory; included only by the soul cards' own sources (and their tests).
//
//   buttons.SetEquip(button);  buttons.KeepLabels();
//   ArmoryButtons::Show(buttons.Equip(), false);
//   ArmoryButtons::SetLabel(buttons.ExtractAll().get(), "Extract Selected");
//   buttons.RestoreExtractAllLabel();
#include <string>

#include "engine/core/Object.h"

namespace engine {
class Button;
}

class ArmoryButtons {
public:
    using ButtonRef = engine::Ref<engine::Button>;

    const ButtonRef& Equip() const { return equip_; }
    const ButtonRef& Unequip() const { return unequip_; }
    const ButtonRef& Upgrade() const { return upgrade_; }
    const ButtonRef& LvlUp() const { return lvlUp_; }
    const ButtonRef& Extract() const { return extract_; }
    const ButtonRef& ExtractAll() const { return extractAll_; }
    const ButtonRef& ClosePreview() const { return closePreview_; }
    const ButtonRef& Abort() const { return abort_; }
    const ButtonRef& EndMultiSelect() const { return endMultiSelect_; }
    const ButtonRef& Compare() const { return compare_; }
    const ButtonRef& StartLockMode() const { return startLockMode_; }
    const ButtonRef& EndLockMode() const { return endLockMode_; }
    void SetEquip(engine::Button* b);
    void SetUnequip(engine::Button* b);
    void SetUpgrade(engine::Button* b);
    void SetLvlUp(engine::Button* b);
    void SetExtract(engine::Button* b);
    void SetExtractAll(engine::Button* b);
    void SetClosePreview(engine::Button* b);
    void SetAbort(engine::Button* b);
    void SetEndMultiSelect(engine::Button* b);
    void SetCompare(engine::Button* b);
    void SetStartLockMode(engine::Button* b);
    void SetEndLockMode(engine::Button* b);

    // The equip button's own label ("Equip" unless the screen says otherwise).
    void SetEquipLabel(std::string label) { equipLabel_ = std::move(label); }
    const std::string& EquipLabel() const { return equipLabel_; }
    // The labels equip and extract all show now are theirs, unless known already.
    void KeepLabels();
    // "Apply" in the eternal slot, else the equip button's own label.
    void RestoreEquipLabel(bool eternalWave) const;
    void RestoreExtractAllLabel() const;

    static void Show(const ButtonRef& button, bool shown);
    static std::string Label(const engine::Button* button);
    static void SetLabel(engine::Button* button, const std::string& text);

private:
    ButtonRef equip_, unequip_, upgrade_, lvlUp_, extract_, extractAll_, closePreview_, abort_, endMultiSelect_,
        compare_, startLockMode_, endLockMode_;
    std::string equipLabel_, extractAllLabel_;
};
