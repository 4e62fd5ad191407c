// The reward view and the tier list on a small canvas of their own, with the board client.
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/EternalWaveRewardPanelView.h"
#include "leaderboards/EternalWaveRewardTierPanel.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "pets/PetSaveKeys.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using engine::GameObject;
using State = EternalWaveRewardPanelView::State;

// Built on the save fixture because a claim pays into the saved bonding stones.
class EternalRewardPanels : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        canvas_ = engine::UiFactory::CreateCanvas("Canvas");
    }
    LeaderboardManagerBody* Client() {
        return GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    }
    engine::Label* Label(GameObject* parent, const char* name) {
        return engine::UiFactory::CreateLabel(name, &parent->transform(), "", 20);
    }
    // The four containers with their labels and a claim button, left inactive until shown.
    EternalWaveRewardPanelView* View() {
        GameObject* root = GameObject::Create("Reward", &canvas_->transform());
        // Off before the component goes on, so the view first picks its state once its labels and
        // containers are in place.
        root->SetActive(false);
        auto* view = root->AddComponent<EternalWaveRewardPanelView>();
        GameObject* pending = GameObject::Create("Pending", &root->transform());
        view->pendingContainer = pending;
        view->placementText = Label(pending, "Placement");
        view->rewardAmountText = Label(pending, "Amount");
        view->claimButton = engine::UiFactory::CreateButton("Claim", &pending->transform(), "Claim");
        // The three other states need just a container and one label. The tuples hold addresses of
        // the view's own fields, so the loop body fills them in place.
        for (auto [name, container, text] :
             {std::tuple{"Claimed", &view->claimedContainer, &view->claimedHeadlineText},
              std::tuple{"None", &view->noRewardContainer, &view->noRewardText},
              std::tuple{"Offline", &view->offlineContainer, &view->offlineText}}) {
            GameObject* g = GameObject::Create(name, &root->transform());
            *container = g;
            *text = Label(g, "Text");
        }
        return view;
    }
    // Stores the reward and marks its window resolved; the tests use both together to bring the
    // view to Pending.
    static void Pend(const char* window, int rank, int total, int amount) {
        LeaderboardEternalRewards::SetEwPendingReward(window, "EW_TUE", rank, total, amount);
        LeaderboardEternalRewards::MarkEwWindowResolved(window);
    }
    engine::Canvas* canvas_ = nullptr;
};

TEST_F(EternalRewardPanels, APendingRewardShowsItsPlacementAndStonesPulsingAndPaysOnceWhenClaimed) {
    // The client comes before the view is shown; otherwise the view would start out resolving, as
    // the next test shows.
    Client();
    Pend("20261229-TUE", 3, 120, 25);
    EternalWaveRewardPanelView* view = View();
    view->rewardFormat = "+{0} Bonding Stones";  // a designer's wording: the symbol stands in
    view->gameObject()->SetActive(true);
    ASSERT_EQ(view->state(), State::Pending);
    EXPECT_TRUE(view->pendingContainer->activeSelf());
    EXPECT_FALSE(view->noRewardContainer->activeSelf());
    EXPECT_EQ(view->placementText->text(), "#3 / 120");
    // The 25 takes the place of {0}, and the sprite tag replaces the words after it.
    EXPECT_EQ(view->rewardAmountText->text(), "+25 <sprite name=\"BondingStoneSymbol\">");
    EXPECT_EQ(view->rewardAmountText->color, (engine::Color{1, 0.84f, 0, 1}));
    EXPECT_TRUE(view->claimButton->interactable);
    // Twenty frames of 0.05 s sample a full second of the pulse. The largest scale seen has to
    // pass 1.03, so the text does move, and stay within 1.06, with a little room for float error.
    float largest = 1;
    for (int i = 0; i < 20; ++i) {
        Frame(0.05f);
        largest = std::max(largest, view->rewardAmountText->transform().localScale().x);
    }
    EXPECT_GT(largest, 1.03f);
    EXPECT_LE(largest, 1.06f + 1e-4f);

    // Read first, so the check measures the gain. Two presses in a row must add 25, not 50.
    const int before = PetSaves::BondingStones.Get();
    ASSERT_TRUE(view->claimButton->Press());
    view->claimButton->Press();  // a second tap at once
    EXPECT_EQ(PetSaves::BondingStones.Get(), before + 25);
    EXPECT_EQ(view->state(), State::Claimed);
    EXPECT_EQ(view->claimedHeadlineText->text(), "Reward Claimed!");
    EXPECT_LT(view->claimedHeadlineText->transform().localScale().x, 0.6f) << "the headline grows in";
    Frames(20, 0.05f);
    EXPECT_FLOAT_EQ(view->claimedHeadlineText->transform().localScale().x, 1.0f);
    EXPECT_FALSE(view->claimButton->interactable);

    // The next refresh finds nothing left to show as claimed.
    LeaderboardManagerBody::Running()->OnEternalWaveRewardStateChanged().Raise();
    // The claimed state lasts only until a refresh: with the reward paid and no longer pending,
    // the view falls back to NoReward.
    EXPECT_EQ(view->state(), State::NoReward);
    EXPECT_TRUE(view->noRewardContainer->activeSelf());
    EXPECT_FALSE(view->claimedContainer->activeSelf());
}

TEST_F(EternalRewardPanels, WithoutTheClientTheViewResolvesAndBindsOnceItComes) {
    // No client exists yet, so the view can neither name a result nor let the player claim.
    EternalWaveRewardPanelView* view = View();
    view->gameObject()->SetActive(true);
    EXPECT_EQ(view->state(), State::OfflineOrResolving);
    EXPECT_EQ(view->offlineText->text(), "Resolving results\xE2\x80\xA6");
    EXPECT_FALSE(view->claimButton->interactable);
    Client();
    // The view is not toggled here; it has to find the client by itself within 12 x 0.05 = 0.6 s.
    Frames(12, 0.05f);
    EXPECT_EQ(view->state(), State::NoReward);
    EXPECT_EQ(view->noRewardText->text(), "No placement reward this window.");
    // The client's announcement refreshes it.
    Pend("20261231-THU", 1, 10, 300);
    // No frame runs before the check, so the view must have refreshed by the time the call
    // returns.
    LeaderboardManagerBody::Running()->OnEternalWaveRewardStateChanged().Raise();
    EXPECT_EQ(view->state(), State::Pending);
}

TEST_F(EternalRewardPanels, AClaimThatFindsNothingLeavesTheViewPending) {
    Client();
    Pend("20261229-TUE", 4, 35, 50);
    EternalWaveRewardPanelView* view = View();
    view->gameObject()->SetActive(true);
    // The view was drawn as Pending and still offers the claim, but the stored reward is gone. The
    // press finds nothing to pay, so the view must not go over to Claimed.
    LeaderboardEternalRewards::ClearEwPendingWindow("20261229-TUE");  // paid elsewhere meanwhile
    view->claimButton->Press();
    EXPECT_EQ(view->state(), State::Pending);
}

TEST_F(EternalRewardPanels, TheTierListRowsComeFromTheClientAndRefillKeepingTheTemplate) {
    LeaderboardManagerBody* lb = Client();
    lb->tuning().top10PercentBondingStones = -5;  // shown as 0
    GameObject* root = GameObject::Create("Tiers", &canvas_->transform());
    root->SetActive(false);
    auto* panel = root->AddComponent<EternalWaveRewardTierPanel>();
    panel->titleText = Label(root, "Title");
    GameObject* rows = GameObject::Create("Rows", &root->transform());
    panel->rowContainer = rows;
    GameObject* cell = GameObject::Create("Row", &rows->transform());
    auto* templ = cell->AddComponent<EternalWaveRewardTierRow>();
    templ->rankLabel = Label(cell, "Rank");
    templ->rewardLabel = Label(cell, "Reward");
    templ->iconImage = engine::UiFactory::CreateImage("Icon", &cell->transform(), engine::Color::White());
    // The template lives inside the container it fills, and is hidden so that it does not show as
    // a row of its own.
    cell->SetActive(false);
    panel->rowTemplate = templ;
    GameObject::Create("Stale", &rows->transform());  // an earlier row
    root->SetActive(true);
    EXPECT_EQ(panel->titleText->text(), "Eternal Wave Rewards");
    // 1 + 4 = 5 also means the stale row is gone, while the template survives as child 0. That is
    // why the tiers start at i + 1.
    ASSERT_EQ(rows->transform().childCount(), 5) << "the template and four tiers";
    EXPECT_EQ(rows->transform().GetChild(0)->gameObject(), cell);
    const char* ranks[] = {"#1", "#2", "#3", "Top 10%"};
    const char* stones[] = {"300", "200", "100", "0"};
    for (int i = 0; i < 4; ++i) {
        auto* row = rows->transform().GetChild(i + 1)->gameObject()->GetComponent<EternalWaveRewardTierRow>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->rankLabel->text(), ranks[i]);
        EXPECT_EQ(row->rewardLabel->text(), stones[i]) << "the number beside the picture";
        EXPECT_TRUE(row->iconImage->enabled());
        EXPECT_EQ(row->iconImage->spriteName, "BondingStoneSymbol");
    }
    // An empty icon name switches from picture to text: the row's image is turned off and the
    // sprite tag goes before the number.
    panel->bondingStoneIcon.clear();
    panel->Populate();
    // Still five, so a refill replaces the old tiers instead of adding to them. The first row is
    // looked up again for that reason.
    ASSERT_EQ(rows->transform().childCount(), 5);
    auto* first = rows->transform().GetChild(1)->gameObject()->GetComponent<EternalWaveRewardTierRow>();
    EXPECT_EQ(first->rewardLabel->text(), "<sprite name=\"BondingStoneSymbol\"> 300") << "without a picture, the symbol in the text";
    EXPECT_FALSE(first->iconImage->enabled());
}

}  // namespace
