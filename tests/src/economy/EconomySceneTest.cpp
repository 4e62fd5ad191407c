// The economy's field and screen pieces as the game scene builds them.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "economy/CurrencyManager.h"
#include "economy/EssenceDropAggregator.h"
#include "economy/EssenceText.h"
#include "economy/GoldCoinScript.h"
#include "economy/GoldGainText.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/data/PrefStore.h"
#include "src/combat/QuietGameScene.h"

using engine::BigDouble;

namespace {

class EconomyScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // This has to come before the base SetUp, so that what that call builds loads from the
        // empty store and not from the previous test's values.
        engine::PrefStore::SetDefault(nullptr);  // every test starts from an empty save
        QuietGameScene::SetUp();
    }
    // Leaves out components whose object, or a parent of it, is switched off. Pooled pieces wait
    // inactive, so the result counts what is in play.
    template <class T>
    static std::vector<T*> Live() {
        std::vector<T*> out;
        for (T* c : engine::FindObjectsOfType<T>(true))
            if (c->gameObject()->activeInHierarchy()) out.push_back(c);
        return out;
    }
};

TEST_F(EconomyScene, GoldGainsFloatThePaidAmountAndGoBackToTheirPool) {
    GoldManager* gold = GoldManager::Instance;
    ASSERT_NE(gold, nullptr);
    gold->ShowGoldGain(BigDouble(1234), {0, 0, 0});
    gold->ShowGoldGain(BigDouble(25000), {1, 1, 0});
    auto texts = Live<GoldGainText>();
    ASSERT_EQ(texts.size(), 2u);
    // The search promises no order, so the texts are sorted before comparing. They also show the
    // two formats: 1234 is written in full, 25000 is shortened.
    std::vector<std::string> shown{texts[0]->txt->text(), texts[1]->txt->text()};
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"+1234", "+25K"}));

    Frames(30);  // half a second: risen part of the way, still opaque
    EXPECT_FLOAT_EQ(texts[0]->cg->alpha, 1);
    // At 60 frames a second, 30 + 62 frames make about 1.53 s, just past the end of the float.
    Frames(62);  // past 1.42 s
    EXPECT_TRUE(Live<GoldGainText>().empty());
    // The pointers in texts are still good here because a finished text is moved under the pool
    // manager, not destroyed.
    EXPECT_EQ(texts[0]->transform().parent(), &PoolManager::Instance->transform());

    // Counted before the third gain, so an equal count afterwards proves reuse. Alpha and scale
    // are checked again because a pooled text would otherwise keep whatever its last float left
    // behind.
    const int made = PoolManager::Instance->CountOf(GoldGainText::PoolTag);
    gold->ShowGoldGain(BigDouble(7), {0, 0, 0});
    auto again = Live<GoldGainText>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(PoolManager::Instance->CountOf(GoldGainText::PoolTag), made) << "reused, none made";
    EXPECT_FLOAT_EQ(again[0]->cg->alpha, 1);
    EXPECT_EQ(again[0]->transform().localScale().x, 1);
    EXPECT_EQ(again[0]->txt->text(), "+7");
}

TEST_F(EconomyScene, ACoinPaysOnceWhenTappedAndItselfAfterSevenSecondsUnlessGone) {
    GoldManager* gold = GoldManager::Instance;
    auto coins = Live<GoldCoinScript>();
    ASSERT_EQ(coins.size(), 3u) << "the field data places three";
    EXPECT_TRUE(coins[0]->goldManager) << "armed by the scene";
    // The three coins get different fates: the first is tapped, the second left alone, the third
    // switched off early. Each is worth 10 and the balance starts at zero, so the total tells how
    // many have paid.
    for (auto* coin : coins) coin->SetValue(BigDouble(10), gold);
    gold->currentGold = BigDouble::Zero;

    coins[0]->CollectCoin();
    // The second tap arrives before any frame has run, so the guard against double payment must be
    // set by the tap itself and not by a later step.
    coins[0]->CollectCoin();
    Frames(15);
    EXPECT_NEAR(gold->currentGold.ToDouble(), 10, 1e-9) << "tapped twice, paid once";
    EXPECT_FALSE(coins[0]->gameObject()->activeInHierarchy());

    coins[2]->gameObject()->SetActive(false);  // gone before its time
    // The copy gets no SetValue call of its own. Its tap must leave goldAdded false, and the final
    // balance shows that it does not pay later either.
    auto* unarmed = engine::Instantiate(coins[1]->gameObject())->GetComponent<GoldCoinScript>();
    unarmed->CollectCoin();
    EXPECT_FALSE(unarmed->goldAdded);

    // With the 15 frames above this makes 405 frames, or 6.75 s. The 45 that follow bring it to
    // 450, or 7.5 s, so the two checks enclose the seven-second mark.
    Frames(60 * 7 - 30);  // just under 7 s since the scene started
    EXPECT_NEAR(gold->currentGold.ToDouble(), 10, 1e-9);
    Frames(45);
    EXPECT_NEAR(gold->currentGold.ToDouble(), 20, 1e-9) << "the untouched coin paid itself";
    Frames(60 * 8);
    EXPECT_NEAR(gold->currentGold.ToDouble(), 20, 1e-9) << "neither the vanished nor the unarmed coin pays";
}

TEST_F(EconomyScene, ABossDropOfTwentyFiveShowsTenTokensAndPaysOnceAfterASecond) {
    EssenceText* essence = EssenceText::Instance;
    ASSERT_NE(essence, nullptr);
    int changes = 0;
    auto sub = essence->OnEssenceChanged.Subscribe([&] { ++changes; });
    engine::GameObject* object = PoolUtils::Spawn(EssenceDropAggregator::Template(), {0, 2, 0}, 0);
    auto* drop = object->GetComponent<EssenceDropAggregator>();
    drop->totalEssences = 25;
    // The amount is set before activation. The second call must have no effect, or the 25 would be
    // credited twice and the change count below would be 2.
    drop->Activate();
    drop->Activate();
    int tokens = 0;
    // Other screen pieces are panel groups too, so tokens are told apart by the start of their
    // name. Ten tokens stand for 25 essences: their number is capped and is not the amount paid.
    for (auto* g : Live<engine::PanelGroup>())
        if (g->gameObject()->name().rfind("EssenceToken", 0) == 0) ++tokens;
    EXPECT_EQ(tokens, 10);
    Frames(54);  // 0.9 s
    EXPECT_EQ(essence->GetEssenceCount(), 0);
    // 54 + 9 frames are 1.05 s. The whole amount arrives in a single change, not token by token.
    Frames(9);
    EXPECT_EQ(essence->GetEssenceCount(), 25);
    EXPECT_EQ(changes, 1);
    bool announced = false;
    for (auto* label : Live<engine::Label>()) announced |= label->text() == "+25";
    EXPECT_TRUE(announced);
    EXPECT_FALSE(object->activeInHierarchy()) << "back in its pool";
    Frames(120);
    EXPECT_EQ(essence->GetEssenceCount(), 25);

    // Reused from the pool it fires again.
    engine::GameObject* reused = PoolUtils::Spawn(EssenceDropAggregator::Template(), {0, 2, 0}, 0);
    // The same object comes back and totalEssences is not set again, so it pays another 25 and the
    // count reaches 50. Its guard against a second activation has to be lifted on reuse.
    EXPECT_EQ(reused, object);
    reused->GetComponent<EssenceDropAggregator>()->Activate();
    Frames(70);
    EXPECT_EQ(essence->GetEssenceCount(), 50) << "re-armed, with the amount last set";
}

TEST_F(EconomyScene, TheEssenceMarkerShowsAboveNineAndAShortSpendIsRefused) {
    EssenceText* essence = EssenceText::Instance;
    ASSERT_TRUE(essence->pingSignal);
    // Nine is the last count without the marker, and the tenth essence turns it on.
    essence->IncreaseValue(9);
    EXPECT_FALSE(essence->pingSignal->activeSelf());
    EXPECT_EQ(essence->textMesh->text(), "9");
    essence->IncreaseValue(1);
    EXPECT_TRUE(essence->pingSignal->activeSelf());

    // Starts the count over, so that the 4 added next is the whole balance and a spend of 5 falls
    // one short.
    essence->SetStartingEssences();
    essence->IncreaseValue(4);
    int changes = 0;
    auto sub = essence->OnEssenceChanged.Subscribe([&] { ++changes; });
    EXPECT_FALSE(essence->DeductEssences(5));
    EXPECT_EQ(essence->GetEssenceCount(), 4);
    EXPECT_EQ(changes, 0);
    essence->IncreaseValue(1);
    EXPECT_TRUE(essence->DeductEssences(5));
    EXPECT_EQ(essence->GetEssenceCount(), 0);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("EssenceCount", -1), 0);
    // One change for the added essence and one for the accepted spend. The refused spend raised
    // none.
    EXPECT_EQ(changes, 2);
}

}  // namespace

namespace {

// The summon and shop screens carry the soul-shard balance and follow every change.
TEST_F(EconomyScene, TheSummonAndShopScreensShowTheSoulShardBalance) {
    CurrencyManager* book = CurrencyManager::Instance;
    auto* bar = ButtonHighlightManager::Instance;
    ASSERT_TRUE(book && bar);
    ASSERT_TRUE(book->soulShardsSummoningPanelText && book->soulShardsShopPanelText);
    // Panel 5 is the summon screen and panel 6 the shop, and each must hold its own label.
    for (int index : {5, 6}) {
        engine::Transform* frame = &bar->MainPanelContent(index)->transform();
        engine::Label* label = index == 5 ? book->soulShardsSummoningPanelText.get() : book->soulShardsShopPanelText.get();
        bool inFrame = false;
        // A label may sit at any depth inside its panel, so the walk goes up through the parents
        // until it meets the frame or runs out.
        for (engine::Transform* t = &label->transform(); t; t = t->parent()) inFrame |= t == frame;
        EXPECT_TRUE(inFrame) << index;
    }
    book->AddSoulShards(37);
    // Compared with the holder's own count and not with 37, so the test does not depend on the
    // starting balance.
    EXPECT_EQ(book->soulShardsSummoningPanelText->text(), std::to_string(book->soulShards));
    EXPECT_EQ(book->soulShardsShopPanelText->text(), std::to_string(book->soulShards));
    book->DeductSoulShards(5);
    EXPECT_EQ(book->soulShardsShopPanelText->text(), std::to_string(book->soulShards));
    bar->OnMainToggleClicked(5);
    // Gives the screen time to open before asking whether its label is active; an inactive parent
    // would make this false.
    Frames(70);
    EXPECT_TRUE(book->soulShardsSummoningPanelText->gameObject()->activeInHierarchy());
}

}  // namespace
