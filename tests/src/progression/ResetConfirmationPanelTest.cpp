/*
 * Checks the dialog that asks before a skill tree is reset and its essence paid back. The fixture
 * builds a tree, the essence counter and the dialog by hand, and the tests then buy levels and
 * press the real buttons. Purchases reach the dialog through the tree, which is how the reset
 * button comes to appear and disappear. The save slot decides whether a press opens the dialog or
 * resets straight away.
 */
#include "progression/ResetConfirmationPanel.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "src/progression/SkillTreeTestSupport.h"

namespace {

using skilltest::SkillTreeTest;

class ResetDialog : public SkillTreeTest {
protected:
    engine::Button* MakeButton(const char* name) {
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<engine::RectTransform>();
        go->AddComponent<engine::Image>();
        return go->AddComponent<engine::Button>();
    }
    // A tree with one node bought twice at 40, and the dialog as the mastery screen wires it.
    void Build(SaveSlot slot = SaveSlot::Normal) {
        SaveSlotManager::UseSlot(slot, false);
        node = Node("A", 40, 5);
        // 80 essence pays for exactly two levels at 40, so a full refund is easy to tell from a
        // partial one.
        essence = MakeEssence(80);
        tree = MakeTree();
        resetButton = MakeButton("ResetButton");
        auto* go = engine::GameObject::Create("ResetConfirmationPanel");
        // Kept inactive until all references are set, so the panel does not wake with null fields.
        go->SetActive(false);
        go->AddComponent<engine::RectTransform>();
        group = go->AddComponent<engine::PanelGroup>();
        cost = engine::GameObject::Create("Cost", &go->transform())->AddComponent<engine::Label>();
        // Leftover text that the dialog has to clear and hide when it opens; starting with an
        // empty label would prove nothing.
        cost->SetText("old 120");
        panel = go->AddComponent<ResetConfirmationPanel>();
        panel->canvasGroup = group;
        panel->costText = cost;
        panel->resetButton = resetButton;
        panel->confirmButton = MakeButton("Confirm");
        panel->cancelButton = MakeButton("Cancel");
        go->SetActive(true);
    }
    void Buy(int levels) {
        for (int i = 0; i < levels; ++i) ASSERT_TRUE(tree->UnlockOrUpgradeSkill(node));
    }
    // Both conditions must hold, since a button can be visible and still refuse presses.
    bool ResetButtonShown() const { return resetButton->gameObject()->activeSelf() && resetButton->interactable; }

    PassiveSkill* node = nullptr;
    EssenceText* essence = nullptr;
    SkillTreeManager* tree = nullptr;
    engine::Button* resetButton = nullptr;
    engine::PanelGroup* group = nullptr;
    engine::Label* cost = nullptr;
    ResetConfirmationPanel* panel = nullptr;
};

TEST_F(ResetDialog, WithNothingToGiveBackTheButtonHidesAndNeitherShowNorConfirmDoesAnything) {
    Build();
    EXPECT_FALSE(panel->IsShown()) << "it wakes hidden";
    EXPECT_FALSE(ResetButtonShown());
    panel->ShowPanel();
    EXPECT_FALSE(panel->IsShown());
    // Confirming is called directly, past the hidden dialog. With no levels bought it must pay
    // nothing, so the essence stays at 80.
    panel->OnConfirmButtonClicked();
    EXPECT_EQ(essence->essenceCount, 80);
}

TEST_F(ResetDialog, ThePlayerIsAskedFirstCancelKeepsTheTreeAndConfirmPaysEveryLevelBack) {
    Build();
    Buy(2);
    EXPECT_EQ(essence->essenceCount, 0);
    EXPECT_TRUE(ResetButtonShown()) << "a purchase shows the reset button";
    ASSERT_TRUE(resetButton->Press());
    EXPECT_TRUE(panel->IsShown());
    EXPECT_FALSE(cost->gameObject()->activeSelf());
    EXPECT_EQ(cost->text(), "");
    ASSERT_TRUE(panel->cancelButton->Press());
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(tree->GetSkillLevel(node), 2);

    ASSERT_TRUE(resetButton->Press());
    ASSERT_TRUE(panel->confirmButton->Press());
    EXPECT_FALSE(panel->IsShown());
    // Two levels at 40 come back as 80, the amount held before the purchases.
    EXPECT_EQ(essence->essenceCount, 80);
    EXPECT_EQ(tree->GetSkillLevel(node), 0);
    EXPECT_EQ(tree->availablePoints, SkillTreeManager::StartingPoints);
    EXPECT_FALSE(ResetButtonShown());
}

TEST_F(ResetDialog, TheEternalSlotResetsAtOnceWithoutAsking) {
    Build(SaveSlot::Eternal);
    Buy(1);
    ASSERT_TRUE(ResetButtonShown());
    ASSERT_TRUE(resetButton->Press());
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(tree->GetSkillLevel(node), 0);
    // One purchase leaves 40, and the reset returns the other 40 without a confirm.
    EXPECT_EQ(essence->essenceCount, 80);
}

TEST_F(ResetDialog, ItHearsTheTreeOnlyWhileEnabled) {
    Build();
    panel->gameObject()->SetActive(false);  // the bar deactivates the hidden mastery screen
    Buy(1);
    // The purchase was made while the panel was inactive, so the reset button still shows the old
    // state until the panel is enabled again.
    EXPECT_FALSE(ResetButtonShown());
    panel->gameObject()->SetActive(true);
    EXPECT_TRUE(ResetButtonShown()) << "refreshed on enable";
}

}  // namespace
