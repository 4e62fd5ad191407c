// The mastery screen as the game scene builds it from data/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/GuidePointer.h"
#include "app/ui/GuidePointerPriorityGate.h"
#include "engine/ui/Toggle.h"
#include "economy/EssenceText.h"
#include "engine/core/GameObject.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTestDriver.h"
#include "progression/ResetConfirmationPanel.h"
#include "progression/SkillButton.h"
#include "progression/SkillDependencyLine.h"
#include "progression/SkillInfoPanel.h"
#include "progression/SkillTreeCatalog.h"
#include "progression/SkillTreeManager.h"
#include "progression/SkillTreeUI.h"
#include "src/combat/QuietGameScene.h"

using engine::UiTestDriver;

namespace {

// Builds the real game scene for each test on an empty data folder of its own, and offers helpers
// that open the screen through the bar, find a node's button and hand out essence. The tests then
// click controls as a player would and read the result from the tree and the widgets.
class SkillTreeScreen : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Leftovers from an earlier process with the same id are deleted first.
        dataDir_ = std::filesystem::temp_directory_path() / ("vellisk-skilltree-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        // The folder and the preference store are replaced before the base SetUp builds the scene,
        // so that the scene starts without saved progress.
        engine::DataFolder::Set(dataDir_.string());
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        tree = SkillTreeManager::Instance;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use tree
        // without checking it again.
        ASSERT_NE(tree, nullptr);
        Frames(2);
    }
    // The scene goes first, while its data folder still exists; only then are the defaults
    // restored and the folder deleted. The error code overload keeps a failed deletion from
    // throwing out of the teardown.
    void TearDown() override {
        QuietGameScene::TearDown();
        engine::PrefStore::SetDefault(nullptr);
        engine::DataFolder::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    // Opens the screen by clicking the bar's toggle and gives it three frames to settle. An ASSERT
    // in here leaves only this helper, so the calling test carries on after a failure.
    void Open() {
        auto* bar = ButtonHighlightManager::Instance;
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[static_cast<size_t>(bar->masteryToggleIndex)]->gameObject()));
        Frames(3);
    }
    // Looks a button up by the display name of its node. Empty entries and buttons without a node
    // are skipped, and the result is null when nothing matches, so callers check it before use.
    SkillButton* ButtonOf(const char* skillName) {
        for (auto& b : tree->skillButtons)
            if (b && b->skill() && b->skill()->skillName == skillName) return b.get();
        return nullptr;
    }
    // Adds to the current balance instead of setting it, so two calls accumulate.
    void Give(int essence) {
        ASSERT_NE(EssenceText::Instance, nullptr);
        EssenceText::Instance->IncreaseValue(essence);
    }

    SkillTreeManager* tree = nullptr;
    std::filesystem::path dataDir_;
};

// Other code finds these nodes by display name, so renaming one in the data breaks its lookup. The
// count is checked as a range, which leaves room to add or remove a few nodes without editing the
// test.
TEST_F(SkillTreeScreen, TheCatalogueHasTheNamedNodesAndEveryNodeAPlace) {
    const auto& nodes = SkillTreeCatalog::All();
    EXPECT_GE(nodes.size(), 15u);
    EXPECT_LE(nodes.size(), 30u);
    for (const char* name : {"Haste & Pacify", "Goblins Greed", "Haunting Vellisk", "Health Potion Upgrade",
                             "Potion of Recovery", "Unlock Targeting", "Eternal Flow"})
        EXPECT_NE(tree->FindSkillByName(name), nullptr) << name;
    int pointsNodes = 0;
    for (const PassiveSkill* n : nodes) {
        EXPECT_GE(n->editorRow, 0) << n->assetName;
        if (n->requiredPoints > 0) ++pointsNodes;
    }
    EXPECT_LE(pointsNodes, 3) << "most nodes cost no points";
}

TEST_F(SkillTreeScreen, OpeningShowsEveryNodeItsLinesAndThePointerAtTheFirstNode) {
    Open();
    EXPECT_EQ(tree->skillButtons.size(), SkillTreeCatalog::All().size());
    // One line is expected per prerequisite, not per node: a node with two prerequisites adds two
    // to this sum.
    size_t links = 0;
    for (const PassiveSkill* n : SkillTreeCatalog::All()) links += n->prerequisites.size();
    ASSERT_NE(tree->skillTreeUI, nullptr);
    EXPECT_EQ(tree->skillTreeUI->dependencyLines.size(), links);
    int shown = 0;
    for (auto& line : tree->skillTreeUI->dependencyLines)
        if (line && line->lineImage && line->lineImage->enabled()) ++shown;
    EXPECT_EQ(shown, static_cast<int>(links)) << "every line is placed between its two icons";
    ASSERT_NE(tree->unlockTargetingPointerInstance, nullptr);
    SkillButton* first = ButtonOf("Unlock Targeting");
    ASSERT_NE(first, nullptr);
    // The hand hangs under the button itself, so it moves along with its node.
    EXPECT_EQ(tree->unlockTargetingPointerInstance->transform().parent(), &first->selectButton->gameObject()->transform());
}

// The "Unlock Targeting" hand points at its node from beside it: the node's texts stay
// readable, through the whole of its bob.
TEST_F(SkillTreeScreen, TheTargetingHandLeavesTheTextsOfItsNodeReadable) {
    Open();
    SkillButton* first = ButtonOf("Unlock Targeting");
    ASSERT_TRUE(first && tree->unlockTargetingPointerInstance);
    int texts = 0;
    // Samples the bob every 5 frames, from 0 to 55, so a hand that covers a text for only part of
    // its movement is likely to be caught.
    for (int frame = 0; frame < 60; frame += 5) {
        // The layout is run first so that the rectangles read below belong to the current frame.
        engine::UiLayout::Run();
        const engine::Rect hand = engine::RectTransform::Of(tree->unlockTargetingPointerInstance.get())->ScreenRect();
        for (engine::Label* label : first->gameObject()->GetComponentsInChildren<engine::Label>()) {
            // Empty labels cover nothing, and labels that are part of the hand itself would always
            // overlap it.
            if (label->text().empty() || label->gameObject()->GetComponentInParent<GuidePointer>()) continue;
            ++texts;
            const engine::Rect text = label->rectTransform()->ScreenRect();
            // The overlap is the smaller right edge minus the larger left edge. A hand from 10 to
            // 30 and a text from 25 to 60 overlap by 5; the result is negative when they are
            // apart. Both axes must exceed 1 to count, so touching edges pass.
            const float overlapX = std::min(hand.xMax(), text.xMax()) - std::max(hand.xMin(), text.xMin());
            const float overlapY = std::min(hand.yMax(), text.yMax()) - std::max(hand.yMin(), text.yMin());
            EXPECT_FALSE(overlapX > 1 && overlapY > 1)
                << "frame " << frame << ": the hand covers \"" << label->text() << "\" by " << overlapX << " x " << overlapY;
        }
        Frames(5);
    }
    // Without this the test would pass when no label was compared at all.
    EXPECT_GT(texts, 0) << "the node shows no text";
}

// A single tap only opens the panel; nothing is bought. It also stores the seen flag in the
// preferences, and that flag is what has to keep the hand from returning.
TEST_F(SkillTreeScreen, ATapOpensTheInfoPanelAndRetiresThePointerForGood) {
    Open();
    SkillButton* first = ButtonOf("Unlock Targeting");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(UiTestDriver::Click(first->selectButton->gameObject()));
    Frames(2);
    auto* panel = engine::FindObjectOfType<SkillInfoPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(panel->nameText->text(), "Unlock Targeting");
    EXPECT_EQ(panel->essenceCostText->text(), "Cost: 5");
    EXPECT_EQ(tree->unlockTargetingPointerInstance, nullptr);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("HasSeenUnlockTargetingSkillPointer", 0), 1);
    // The longer wait gives the tree many updates in which it could wrongly create the hand again.
    Frames(30);
    EXPECT_EQ(tree->unlockTargetingPointerInstance, nullptr);
}

// The second of two quick taps buys as many levels as the essence and the node's cap allow. The
// first node takes 5 of the 20 essence and stops at its cap of 1; the remaining 15 buy three
// levels of "Sharp Arrows" at 5 each, well short of its cap of 10.
TEST_F(SkillTreeScreen, ADoubleTapBuysAsFarAsEssenceGoesAndTheLinesFollow) {
    Open();
    Give(5 + 5 * 3);  // the first node and three levels of the next
    SkillButton* first = ButtonOf("Unlock Targeting");
    SkillButton* arrows = ButtonOf("Sharp Arrows");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(arrows, nullptr);
    ASSERT_TRUE(UiTestDriver::Click(first->selectButton->gameObject()));
    ASSERT_TRUE(UiTestDriver::Click(first->selectButton->gameObject()));
    Frames(2);
    EXPECT_EQ(tree->GetSkillLevel(first->skill()), 1);
    EXPECT_EQ(first->skillLevelText->text(), "1/1");
    EXPECT_EQ(first->frameImage->color, first->maxedColor);

    // The line is identified by the node it leads to. Its color is checked twice, since it depends
    // on the balance as well as on the prerequisite: active with 15 essence left, back to the base
    // color at 0.
    SkillDependencyLine* link = nullptr;
    for (auto& line : tree->skillTreeUI->dependencyLines)
        if (line && line->toSkill == arrows->skill()) link = line.get();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->lineImage->color, link->activeColor) << "the prerequisite is done and the next one affordable";

    engine::UiTestDriver::Step(30);  // past the double-tap window
    ASSERT_TRUE(UiTestDriver::Click(arrows->selectButton->gameObject()));
    ASSERT_TRUE(UiTestDriver::Click(arrows->selectButton->gameObject()));
    Frames(2);
    EXPECT_EQ(tree->GetSkillLevel(arrows->skill()), 3);
    EXPECT_EQ(EssenceText::Instance->essenceCount, 0);
    EXPECT_EQ(link->lineImage->color, link->baseColor) << "nothing left to pay with";
    EXPECT_EQ(arrows->skillLevelText->text(), "3/10");
}

TEST_F(SkillTreeScreen, TheScreenIsTheBarsMasteryPanelAndReachesFromTheBarToUnderTheTopStrip) {
    auto* bar = ButtonHighlightManager::Instance;
    EXPECT_EQ(engine::UiTestDriver::FindAny("MasteryButton"), nullptr);
    // The panel is looked up beneath the bar's own content object, which proves that it belongs to
    // the bar and is not a separate window.
    engine::Transform* found = bar->MainPanelContent(bar->masteryToggleIndex)->transform().Find("SkillTreePanel");
    ASSERT_NE(found, nullptr);
    engine::GameObject* screen = found->gameObject();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->activeInHierarchy()) << "hidden until its toggle is tapped";
    Open();
    EXPECT_TRUE(screen->activeInHierarchy());
    EXPECT_TRUE(bar->IsMainPanelOpen(bar->masteryToggleIndex));
    // Both rectangles are read after opening. If the strip spans 0 to 100 and the screen 100 to
    // 900, the larger start and the smaller end are both 100; a gap or an overlap of more than 1
    // makes them differ.
    engine::Rect area = engine::RectTransform::Of(screen)->ScreenRect();
    engine::Rect strip = engine::RectTransform::Of(bar->mainToggles[0]->transform().parent()->gameObject())->ScreenRect();
    // Side by side in height, touching: the screen starts where the bar ends.
    EXPECT_NEAR(std::max(area.y, strip.y), std::min(area.y + area.height, strip.y + strip.height), 1.0f);
    EXPECT_GT(area.height, strip.height * 6) << "room for the grid above the bar";
}

TEST_F(SkillTreeScreen, ThePointerIsTheBarsHandAndGivesWayToAnyOtherGuide) {
    using Gate = GuidePointerPriorityGate;
    using Owner = Gate::PointerOwner;
    // The flask guide takes the hand before the screen opens, so the tree's first attempt to show
    // its pointer has to fail.
    ASSERT_TRUE(Gate::Request(Owner::Flask));
    Open();
    EXPECT_EQ(tree->unlockTargetingPointerInstance, nullptr) << "the flask guide holds the hand";
    Gate::Release(Owner::Flask);
    // The tree is not asked to retry; it picks the free hand up by itself during these frames.
    Frames(2);
    ASSERT_NE(tree->unlockTargetingPointerInstance, nullptr);
    EXPECT_TRUE(Gate::IsOwner(Owner::SkillTree));
    auto* hand = tree->unlockTargetingPointerInstance->GetComponent<GuidePointer>();
    ASSERT_NE(hand, nullptr) << "the bar's pointer template";
    EXPECT_FLOAT_EQ(tree->unlockTargetingPointerInstance->transform().localRotationZ(),
                    GuidePointer::AngleFor(GuidePointer::PointDirection::Down));
    // The request succeeds although the tree holds the hand, so ownership can be lost at any time.
    // The tree must notice this and remove its pointer within the next two frames.
    ASSERT_TRUE(Gate::Request(Owner::Milestone));
    Frames(2);
    EXPECT_EQ(tree->unlockTargetingPointerInstance, nullptr) << "taken over: the tree hides its hand";
    Gate::Release(Owner::Milestone);
    Frames(2);
    EXPECT_NE(tree->unlockTargetingPointerInstance, nullptr) << "and shows it again once the hand is free";
}

// Follows the question through both ways of closing it: switching to another panel leaves the
// purchase in place, while confirming removes it and returns the price of 5.
TEST_F(SkillTreeScreen, TheResetButtonAsksFirstPaysBackAndAnotherPanelClosesTheQuestion) {
    Open();
    auto* panel = engine::FindObjectOfType<ResetConfirmationPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->resetButton, nullptr);
    EXPECT_FALSE(panel->resetButton->gameObject()->activeInHierarchy()) << "nothing bought, nothing to reset";
    Give(5);
    SkillButton* first = ButtonOf("Unlock Targeting");
    // Two quick clicks make the purchase, as a level has to be bought before the reset button
    // appears.
    ASSERT_TRUE(UiTestDriver::Click(first->selectButton->gameObject()));
    ASSERT_TRUE(UiTestDriver::Click(first->selectButton->gameObject()));
    Frames(2);
    ASSERT_EQ(tree->GetSkillLevel(first->skill()), 1);
    ASSERT_TRUE(UiTestDriver::Click(panel->resetButton->gameObject()));
    EXPECT_TRUE(panel->IsShown());

    auto* bar = ButtonHighlightManager::Instance;
    ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[2]->gameObject()));
    Open();
    EXPECT_FALSE(panel->IsShown()) << "the bar hid the question when the armory opened";

    // The question was dropped by the panel change, so it has to be raised again before it can be
    // confirmed.
    ASSERT_TRUE(UiTestDriver::Click(panel->resetButton->gameObject()));
    ASSERT_TRUE(UiTestDriver::Click(panel->confirmButton->gameObject()));
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(tree->GetSkillLevel(first->skill()), 0);
    EXPECT_EQ(EssenceText::Instance->essenceCount, 5);
    // The button's visibility is checked after two more frames, while the level and the balance
    // are already right directly after the click.
    Frames(2);
    EXPECT_FALSE(panel->resetButton->gameObject()->activeInHierarchy());
}

}  // namespace
