// The milestone panel on its own: a goal's texts, bar and claim state, the pulse's colours,
// the empty panel, and a panel with objects missing.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "rewards/MilestonePanel.h"
#include "rewards/MilestoneTuning.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;

// Binds the panel to a full set of plain objects without a scene, so each test calls the panel and
// reads the result off the same labels, bar and button.
class MilestonePanelTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        MilestonePanel::Views v;
        v.milestoneTitleText = GameObject::Create("Title")->AddComponent<engine::Label>();
        v.milestoneProgressText = GameObject::Create("Progress")->AddComponent<engine::Label>();
        v.rewardValueText = GameObject::Create("Reward")->AddComponent<engine::Label>();
        v.milestoneProgressSlider = engine::UiFactory::CreateSlider("Bar", nullptr);
        // The button, its canvas group and the state image share one object, while the shine has
        // its own, because the panel switches that one on and off as a whole.
        auto* claim = GameObject::Create("Claim");
        v.claimButton = claim->AddComponent<engine::Button>();
        v.claimButtonCanvasGroup = claim->AddComponent<engine::PanelGroup>();
        v.claimStateImage = claim->AddComponent<engine::Image>();
        v.claimableAnimationGO = GameObject::Create("Shine");
        // The views are moved into the panel, so v is not used after this and the tests reach the
        // objects through V().
        panel.Bind(std::move(v));
    }
    const MilestonePanel::Views& V() const { return panel.Bound(); }

    MilestonePanel panel;
    MilestoneTuning tuning;
};

TEST_F(MilestonePanelTest, AClaimableGoalLightsTheButtonAndAnOpenOneDimsIt) {
    // The numbers are the target, the progress and the reward, followed by whether the goal can be
    // claimed.
    MilestonePanel::Goal goal{"Spawn 3 Bows", "Progress 3/3", 3, 3, 12, true};
    panel.ShowGoal(goal, false, tuning);
    EXPECT_EQ(V().milestoneTitleText->text(), "Spawn 3 Bows");
    EXPECT_EQ(V().milestoneProgressText->text(), "Progress 3/3");
    EXPECT_EQ(V().rewardValueText->text(), "12");
    // The bar's value is the progress itself, 3, not the fraction 3/3.
    EXPECT_FLOAT_EQ(V().milestoneProgressSlider->value(), 3);
    EXPECT_TRUE(V().claimButton->interactable);
    EXPECT_FLOAT_EQ(V().claimButtonCanvasGroup->alpha, 1);
    EXPECT_TRUE(V().claimableAnimationGO->activeSelf());
    EXPECT_TRUE(panel.ClaimReadyActive());
    EXPECT_EQ(V().claimStateImage->color, tuning.claimStateColorReady);

    // Target 5, progress 1, reward -4. It is shown on the same panel, so this also checks that the
    // lit button, the shine and the ready colour of the first goal are undone.
    goal = {"Spawn 5 Bows", "Progress 1/5", 5, 1, -4, false};
    panel.ShowGoal(goal, true, tuning);
    EXPECT_EQ(V().rewardValueText->text(), "0") << "a negative reward reads as none";
    EXPECT_FALSE(V().claimButton->interactable);
    EXPECT_FLOAT_EQ(V().claimButtonCanvasGroup->alpha, 0.4f);
    EXPECT_FALSE(V().claimableAnimationGO->activeSelf());
    EXPECT_FALSE(panel.ClaimReadyActive());
    EXPECT_EQ(V().claimStateImage->color, tuning.claimStateColorNormal);
}

TEST_F(MilestonePanelTest, AnEmptyPanelShowsItsTextAloneAndANewGoalBringsTheBarBack) {
    panel.ShowEmpty("All milestones cleared!");
    EXPECT_EQ(V().milestoneTitleText->text(), "All milestones cleared!");
    EXPECT_EQ(V().milestoneProgressText->text(), "");
    EXPECT_EQ(V().rewardValueText->text(), "");
    EXPECT_FALSE(V().milestoneProgressSlider->gameObject()->activeSelf());
    EXPECT_FALSE(V().claimButton->interactable);
    // Dimmer than the 0.4 of a goal still in progress.
    EXPECT_FLOAT_EQ(V().claimButtonCanvasGroup->alpha, 0.3f);
    // ShowEmpty switched the bar's object off, so ShowGoal has to switch it on again, or every
    // goal after an empty panel would lack its bar.
    panel.ShowGoal({"Kill 10", "Progress 0/10", 10, 0, 1, false}, false, tuning);
    EXPECT_TRUE(V().milestoneProgressSlider->gameObject()->activeSelf());
}

TEST_F(MilestonePanelTest, APanelWithoutItsObjectsShowsNothingAndKeepsGoing) {
    // Never bound, so it has none of its objects. The calls below pass by not crashing, and the
    // goal is claimable so that the pulse is asked for as well.
    MilestonePanel bare;
    bare.TakeRestingLooks();
    bare.ShowGoal({"t", "p", 1, 1, 1, true}, true, tuning);
    bare.PlayRewardPopup(5, tuning);
    bare.ShowEmpty("none");
    bare.StopClaimReadyAnimation(tuning);
    bare.KillPulseAndPopup();
    EXPECT_FALSE(bare.ClaimReadyActive()) << "no image, no pulse";
}

}  // namespace
