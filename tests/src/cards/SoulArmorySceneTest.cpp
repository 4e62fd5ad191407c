#include <gtest/gtest.h>

#include <memory>

#include "app/ui/ButtonHighlightManager.h"
#include "cards/Card.h"
#include "cards/CardColorConfig.h"
#include "cards/SoulArmoryManager.h"
#include "combat/archer/Archer.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "src/combat/QuietGameScene.h"

using engine::BigDouble;

namespace {

class SoulArmoryScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
    }
    void TearDown() override {
        QuietGameScene::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
};

TEST_F(SoulArmoryScene, TheArmoryScreenHoldsTheThreeEquippedSlotsAndTheCardsPush) {
    SoulArmoryManager* m = SoulArmoryManager::Instance;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->equippedCardSlots.size(), 3u);
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    ASSERT_NE(bar, nullptr);
    engine::RectTransform* frame = bar->MainPanelContent(bar->soulArmoryPanelIndex);
    ASSERT_NE(frame, nullptr);
    for (const auto& slot : m->equippedCardSlots) {
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->transform().IsChildOf(&frame->transform())) << "the slots sit in the soul armory frame";
    }

    auto bow = std::make_shared<Item>(0, 0, 0, 0, 10, Rarity::Epic, BigDouble(30.0), CardType::Bow, 1);
    bow->attackDamagePercent = 5;
    m->AddItemToInventory(bow, true);
    m->cardLoadouts[1][0] = bow;
    m->SwitchCardLoadout(1);
    ASSERT_TRUE(m->equippedCardInstances[0]);
    EXPECT_FALSE(m->equippedCardInstances[1]);
    Card* view = m->equippedCardInstances[0]->GetComponent<Card>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->boundItem, bow);
    EXPECT_EQ(view->cardImage->color, CardColorConfig::RarityPrimaryColor(Rarity::Epic));
    EXPECT_EQ(view->SpawnedStatLineCount(), 2);
    EXPECT_TRUE(view->transform().IsChildOf(&m->equippedCardSlots[0]->transform()));

    Archer* archer = Archer::Instance;
    ASSERT_NE(archer, nullptr);
    EXPECT_FLOAT_EQ(archer->equippedBowFinalDamageMultiplier, 1.10f) << "the field's archer takes the card";
    m->SwitchCardLoadout(0);
    EXPECT_FLOAT_EQ(archer->equippedBowFinalDamageMultiplier, 1.0f);
    EXPECT_FALSE(m->equippedCardInstances[0]);
}

}  // namespace
