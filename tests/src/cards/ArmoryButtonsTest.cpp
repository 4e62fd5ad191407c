// The armory screen's buttons on their own: the labels equip and extract all go back to are
// the first ones known (the eternal slot's equip says "Apply"), the defaults stand in for a
// screen that had none, and every call is safe on a button the screen lacks.
#include <gtest/gtest.h>

#include "cards/ArmoryButtons.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

class ArmoryButtonsTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = engine::UiFactory::CreateCanvas("Canvas");
    }
    engine::Button* Make(const char* name, const char* label) {
        return engine::UiFactory::CreateButton(name, &canvas->transform(), label);
    }
    engine::Canvas* canvas = nullptr;
};

TEST_F(ArmoryButtonsTest, RelabelledButtonsGoBackToTheFirstLabelsKnown) {
    ArmoryButtons buttons;
    engine::Button* equip = Make("EquipButton", "Wear");
    engine::Button* extractAll = Make("ExtractAllButton", "Extract Everything");
    buttons.SetEquip(equip);
    buttons.SetExtractAll(extractAll);
    buttons.KeepLabels();
    EXPECT_EQ(buttons.EquipLabel(), "Wear");

    ArmoryButtons::SetLabel(equip, "Restore");
    ArmoryButtons::SetLabel(extractAll, "Extract Selected");
    buttons.KeepLabels();  // a second keep while relabelled keeps the first labels
    buttons.RestoreEquipLabel(false);
    buttons.RestoreExtractAllLabel();
    EXPECT_EQ(ArmoryButtons::Label(equip), "Wear");
    EXPECT_EQ(ArmoryButtons::Label(extractAll), "Extract Everything");

    buttons.RestoreEquipLabel(true);
    EXPECT_EQ(ArmoryButtons::Label(equip), "Apply") << "the eternal slot applies cards";
    EXPECT_EQ(buttons.EquipLabel(), "Wear");
}

TEST_F(ArmoryButtonsTest, TheDefaultsStandInAndAMissingButtonIsNoFault) {
    ArmoryButtons buttons;
    buttons.KeepLabels();  // no buttons yet: nothing to keep
    buttons.RestoreEquipLabel(false);
    buttons.RestoreExtractAllLabel();
    ArmoryButtons::Show(buttons.Extract(), true);
    EXPECT_EQ(ArmoryButtons::Label(nullptr), "");
    ArmoryButtons::SetLabel(nullptr, "x");

    // Buttons handed over after the keep, with labels cleared: the defaults.
    engine::Button* equip = Make("EquipButton", "");
    engine::Button* extractAll = Make("ExtractAllButton", "");
    buttons.SetEquip(equip);
    buttons.SetExtractAll(extractAll);
    buttons.RestoreEquipLabel(false);
    buttons.RestoreExtractAllLabel();
    EXPECT_EQ(ArmoryButtons::Label(equip), "Equip");
    EXPECT_EQ(ArmoryButtons::Label(extractAll), "Extract All");

    // The label is found on a hidden child too; Show hides and shows the whole button.
    engine::Button* extract = Make("ExtractButton", "Extract");
    buttons.SetExtract(extract);
    extract->gameObject()->GetComponentInChildren<engine::Label>(true)->gameObject()->SetActive(false);
    EXPECT_EQ(ArmoryButtons::Label(extract), "Extract");
    ArmoryButtons::Show(buttons.Extract(), false);
    EXPECT_FALSE(extract->gameObject()->activeSelf());
    ArmoryButtons::Show(buttons.Extract(), true);
    EXPECT_TRUE(extract->gameObject()->activeSelf());

    engine::GameObject* bare = engine::GameObject::Create("Bare");
    auto* noLabel = bare->AddComponent<engine::Button>();
    ArmoryButtons::SetLabel(noLabel, "x");
    EXPECT_EQ(ArmoryButtons::Label(noLabel), "") << "a button without a label";
}

}  // namespace
