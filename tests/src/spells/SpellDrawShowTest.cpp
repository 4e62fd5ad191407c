/*
 * Drives the object that holds the draw panel, its card list and the flags of the running draw.
 * Cards come either from a pool, once one is set up and a pool manager is in the scene, or as
 * plain copies of the template; both must leave the list as soon as it is cleared. The scene
 * objects have to be handed over before a card can be made, and the pool is set up after that
 * because its tag is read from the card template.
 */
#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellButton.h"
#include "spells/SpellDrawShow.h"
#include "spells/SpellTuning.h"
#include "support/EngineFixture.h"

namespace {

class SpellDrawShowTest : public vtest::EngineTest {
protected:
    SpellDrawShow show;
    SpellTuning tuning;
    engine::GameObject* panel = nullptr;
    engine::RectTransform* list = nullptr;
    engine::GameObject* card = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        auto* canvas = engine::GameObject::Create("Canvas");
        panel = engine::GameObject::Create("DrawPanel");
        // The panel joins the canvas before its sibling and so starts at index 0, behind it. That
        // is what lets the last test see the panel move to index 1.
        panel->transform().SetParent(&canvas->transform(), false);
        engine::GameObject::Create("Sibling")->transform().SetParent(&canvas->transform(), false);
        list = engine::GameObject::Create("List")->AddComponent<engine::RectTransform>();
        list->transform().SetParent(&panel->transform(), false);
        card = engine::GameObject::CreateTemplate("DrawCard");
        card->AddComponent<engine::RectTransform>();
        card->AddComponent<SpellButton>();
    }
    // Kept out of SetUp so that a test can also look at the show before it has been given
    // anything.
    void Objects() { show.SetObjects({panel, list, nullptr, card}); }
};

TEST_F(SpellDrawShowTest, WithoutAPoolCardsAreCopiesThatLeaveTheListAtOnce) {
    EXPECT_EQ(show.AcquireOrCopyCard(), nullptr) << "no list: no card";
    Objects();
    show.SetupPool(tuning);  // no pool manager: nothing to set up
    EXPECT_TRUE(show.PoolTag().empty());
    engine::GameObject* a = show.AcquireCard();
    engine::GameObject* b = show.AcquireOrCopyCard();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(&a->transform().parent()->gameObject()->transform(), &list->transform());
    std::vector<SpellButton*> cards = show.Cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->gameObject(), a) << "in list order";

    // No frame runs between the clear and the check. A list that merely waited for the copies to
    // be destroyed would still hold both.
    show.ClearList();
    EXPECT_TRUE(show.Cards().empty()) << "gone from the list before the frame's end destroys them";
}

TEST_F(SpellDrawShowTest, ThePoolTakesTheTemplatesTagElseTheTuningsAndHandsOutCardsAtRest) {
    auto* pools = engine::GameObject::Create("Pools")->AddComponent<PoolManager>();
    Objects();
    // The template carries no PooledId yet, so the tag has to come from the tuning.
    show.SetupPool(tuning);
    EXPECT_EQ(show.PoolTag(), "SpellDrawButton");
    EXPECT_EQ(pools->CountOf("SpellDrawButton"), tuning.drawButtonPoolPrewarm);

    auto* id = card->AddComponent<PooledId>();
    id->tag = "OwnDrawCards";
    // The template asks for 2 cards, yet the pool ends up at the tuning's number: the template can
    // pick its tag but cannot shrink the pool.
    id->prewarm = 2;
    // A second set-up reads the template again and moves to the new tag.
    show.SetupPool(tuning);
    EXPECT_EQ(show.PoolTag(), "OwnDrawCards");
    EXPECT_EQ(pools->CountOf("OwnDrawCards"), tuning.drawButtonPoolPrewarm) << "at least the tuning's size";

    engine::GameObject* go = show.AcquireCard();
    ASSERT_TRUE(go);
    // Leaves the card as an animation cut off halfway would. Unless the scale is put back, the
    // next borrower would start at 0.3.
    go->transform().SetLocalScale({0.3f, 0.3f, 1});
    show.ClearList();
    EXPECT_EQ(pools->FreeCountOf("OwnDrawCards"), tuning.drawButtonPoolPrewarm) << "back in its pool";
    engine::GameObject* again = show.AcquireCard();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_FLOAT_EQ(again->transform().localScale().x, 1) << "a borrowed card starts at rest";
}

TEST_F(SpellDrawShowTest, ThePanelShowsOverItsSiblingsAndTheDrawEndsUnskipped) {
    Objects();
    panel->SetActive(false);
    show.ShowPanel();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(panel->transform().GetSiblingIndex(), 1);
    show.ClosePanel();
    EXPECT_FALSE(panel->activeSelf());

    EXPECT_FALSE(show.Running());
    show.Skip();
    EXPECT_TRUE(show.Skipped());
    // Ending the draw is what clears the skip; a flag left set would make the following draw rush
    // through its reveals.
    show.End();
    EXPECT_FALSE(show.Skipped()) << "the next draw starts unskipped";
    show.SetCostShare(30);
    EXPECT_EQ(show.CostShare(), 30);
    EXPECT_FALSE(show.PoolAllowed());
    show.AllowPool();
    EXPECT_TRUE(show.PoolAllowed());
}

}  // namespace
