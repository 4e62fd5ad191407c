// The compare view on its own: found under the card view by name with its scroll content,
// opened with a copy of the equipped card (or refused by a template without a card view),
// closed with its copy gone, and what it covered given back once.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "cards/ArmoryCompareView.h"
#include "cards/Card.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

using engine::BigDouble;

namespace {

class ArmoryCompareViewTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        cardView = engine::UiFactory::CreateNode("CardView", &canvas->transform())->gameObject();
        engine::RectTransform* inner = engine::UiFactory::CreateNode("Inner", &cardView->transform());
        view = engine::UiFactory::CreateNode("CompareView", &inner->transform())->gameObject();
    }
    engine::GameObject* cardView = nullptr;
    engine::GameObject* view = nullptr;
};

TEST_F(ArmoryCompareViewTest, TheViewIsFoundByNameAndItsCardComesAndGoes) {
    ArmoryCompareView compare;
    compare.FindViews(cardView);
    ASSERT_EQ(compare.View(), view) << "found at any depth under the card view";
    EXPECT_EQ(compare.Container(), engine::RectTransform::Of(view)) << "no scroll view: the view holds the card";

    const auto worn = std::make_shared<Item>(5, 0, 0, 0, 0, Rarity::Epic, BigDouble(10.0), CardType::Bow, 1);
    engine::GameObject* cardTemplate = Card::CreateTemplate("SoulCard", nullptr);
    ASSERT_TRUE(compare.Open(cardTemplate, worn));
    EXPECT_TRUE(compare.Visible());
    ASSERT_NE(compare.CardInstance(), nullptr);
    const Card* shown = compare.CardInstance()->GetComponent<Card>();
    EXPECT_EQ(shown->boundItem, worn);
    EXPECT_TRUE(shown->suppressSoulPowerDisplay);

    compare.CloseView();
    EXPECT_FALSE(compare.Visible());
    EXPECT_EQ(compare.CardInstance(), nullptr);

    // A template without a card view leaves no copy behind.
    Frame();
    engine::GameObject* blank = engine::GameObject::CreateTemplate("Blank");
    const int before = engine::RectTransform::Of(view)->transform().childCount();
    EXPECT_FALSE(compare.Open(blank, worn));
    EXPECT_EQ(compare.CardInstance(), nullptr);
    Frame();
    EXPECT_EQ(engine::RectTransform::Of(view)->transform().childCount(), before);
    EXPECT_FALSE(compare.Open(nullptr, worn));
}

TEST_F(ArmoryCompareViewTest, AHandedOverViewKeepsItsOwnContentAndWhatItCoveredComesBackOnce) {
    engine::RectTransform* content = engine::UiFactory::CreateNode("Content", &view->transform());
    ArmoryCompareView compare;
    compare.SetView(view, content);
    compare.FindViews(cardView);
    EXPECT_EQ(compare.Container(), content);

    EXPECT_FALSE(compare.CoveredStored());
    compare.RememberCovered({true, false, true});
    compare.RememberCovered({false, false, false});  // opened again while open
    EXPECT_EQ(compare.TakeCovered(), (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(compare.TakeCovered(), std::nullopt);
}

}  // namespace
