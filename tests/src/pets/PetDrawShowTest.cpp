// The summon panel's cards on their own: a show without its objects does nothing, cards
// come at rest at the end of the list (copied without a pool, borrowed and given back with
// one), results shown at once read the tuning's icons, and the focus and its reset.
#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetDrawShow.h"
#include "pets/PetListItemView.h"
#include "pets/PetScreen.h"
#include "pets/PetTuning.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

class PetDrawShowTest : public PetsTest {
protected:
    engine::GameObject* panel = nullptr;
    engine::RectTransform* list = nullptr;
    PetTuning tuning;
    PetDrawShow show;

    void Build(engine::GameObject* cardTemplate) {
        panel = engine::GameObject::Create("PetDrawPanel");
        panel->AddComponent<engine::RectTransform>();
        list = engine::GameObject::Create("PetDrawList", &panel->transform())->AddComponent<engine::RectTransform>();
        show.SetObjects(panel, list, nullptr, cardTemplate);
    }
};

TEST_F(PetDrawShowTest, WithoutItsObjectsTheShowDoesNothing) {
    show.ShowPanel();
    show.SetupPool(tuning);
    show.ClearList();
    show.ForceFinalState();
    show.PlayCardSound();
    show.PlaySummarySound(false, false, false);
    show.DisplayBondingStoneInstantly(tuning, 3, PetRarity::Rare);
    EXPECT_EQ(show.AcquireCard(), nullptr);
    EXPECT_TRUE(show.Cards().empty());
    EXPECT_TRUE(show.PoolTag().empty());
}

TEST_F(PetDrawShowTest, WithoutAPoolCardsAreCopiesAtRestAtTheListsEnd) {
    Build(PetScreen::BuildCardTemplate("PetDrawCard", 180, 240));
    show.ShowPanel();
    EXPECT_TRUE(panel->activeSelf());
    tuning.bondingStoneRewardIcon = "TestStoneIcon";
    show.DisplayBondingStoneInstantly(tuning, 5, PetRarity::Common);
    show.DisplayAwakeningStoneInstantly(tuning, 4, PetRarity::Mythic);
    std::vector<PetListItemView*> cards = show.Cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->transform().parent(), &list->transform());
    EXPECT_EQ(cards[1]->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(cards[1]->nameLabel->text(), "Awakening Stones\nx4");

    // The focus dims the others; its reset and the final state bring every card back.
    PetDrawShow::SetCardLook(cards[0], 0.3f, 0.5f, true);
    show.ForceFinalState();
    EXPECT_FLOAT_EQ(PetDrawShow::CardGroup(cards[0])->alpha, 1.0f);
    EXPECT_FLOAT_EQ(cards[0]->transform().localScale().x, 1.0f);

    show.ClearList();
    EXPECT_TRUE(show.Cards().empty()) << "out of the list at once";
    show.ClosePanel();
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(PetDrawShowTest, APooledTemplateLendsItsCardsAndTakesThemBack) {
    auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    ASSERT_NE(PoolManager::Instance, nullptr);
    engine::GameObject* tpl = PetScreen::BuildCardTemplate("PetDrawCard", 180, 240);
    auto* id = tpl->AddComponent<PooledId>();
    id->tag = "TestPetDrawCard";
    id->prewarm = 2;
    Build(tpl);
    show.SetupPool(tuning);
    EXPECT_EQ(show.PoolTag(), "TestPetDrawCard");
    ASSERT_TRUE(pools->HasPool("TestPetDrawCard"));
    engine::GameObject* card = show.AcquireCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->transform().parent(), &list->transform());
    show.ClearList();
    EXPECT_TRUE(show.Cards().empty());
    EXPECT_TRUE(card->IsAlive()) << "back in its pool, not destroyed";
    EXPECT_EQ(card->transform().parent(), &pools->transform());
    EXPECT_FALSE(card->activeSelf());

    // A template without its own tag takes the tuning's.
    PetDrawShow other;
    tuning.drawButtonPoolTag = "TuningPetDrawCard";
    other.SetObjects(nullptr, list, nullptr, PetScreen::BuildCardTemplate("PetDrawCard2", 180, 240));
    other.SetupPool(tuning);
    EXPECT_EQ(other.PoolTag(), "TuningPetDrawCard");
}

}  // namespace
