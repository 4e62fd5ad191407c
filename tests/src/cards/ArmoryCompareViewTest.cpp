// The compare view on its own: found under the card view by name with its scroll content,
// opened with a copy of the equipped card (or refused by a template without a card view),
// closed with its copy gone, and what it covered given back once. On the screen, with a host
// that stands in for the armory: its Compare button found beside equip and bound, shown only
// for another worn card of the kind outside the Lvl Up mode, and a tap there and back.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cards/ArmoryButtons.h"
#include "cards/ArmoryCompareView.h"
#include "cards/Card.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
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

using ItemRef = ArmoryCompareView::ItemRef;

// The armory as the compare view sees it: its buttons, the worn cards, the detail view's card,
// whether the detail view shows and the Lvl Up mode is on, and the calls made.
class FakeArmory final : public ArmoryCompareView::Host {
public:
    ArmoryButtons buttons;
    std::array<ItemRef, 3> worn;
    ItemRef selected;
    bool viewShown = true, upgrading = false;
    engine::GameObject* cardTemplate = nullptr;
    engine::SubscriptionSet taps;
    std::vector<std::string> calls;

    ArmoryButtons& Buttons() override { return buttons; }
    const ArmoryButtons& Buttons() const override { return buttons; }
    const std::array<ItemRef, 3>& WornCards() const override { return worn; }
    ItemRef SelectedCard() const override { return selected; }
    bool IsCardViewVisible() const override { return viewShown; }
    bool IsInUpgradeMode() const override { return upgrading; }
    void EnsureDetailViewReferences() override { calls.push_back("find views"); }
    engine::GameObject* ResolveCardStatsPrefab() const override { return cardTemplate; }
    void KeepScreenTap(engine::Subscription tap) override {
        calls.push_back("tap kept");
        taps += std::move(tap);
    }
};

class CompareButtonTest : public ArmoryCompareViewTest {
protected:
    void SetUp() override {
        ArmoryCompareViewTest::SetUp();
        auto button = [&](const char* name) { return engine::UiFactory::CreateButton(name, &cardView->transform(), name); };
        armory.buttons.SetEquip(button("Equip"));
        armory.buttons.SetExtract(button("Extract"));
        armory.buttons.SetUpgrade(button("Upgrade"));
        armory.cardTemplate = ::Card::CreateTemplate("SoulCard", nullptr);
        armory.worn[0] = worn;
        armory.selected = other;
    }
    static bool Shown(const engine::Ref<engine::Button>& b) { return b && b->gameObject()->activeSelf(); }
    static ItemRef Bow() { return std::make_shared<Item>(5, 0, 0, 0, 0, Rarity::Rare, BigDouble(40.0), CardType::Bow, 1); }

    const ItemRef worn = Bow(), other = Bow();
    FakeArmory armory;
    ArmoryCompareView compare;
};

TEST_F(CompareButtonTest, TheScreensOwnButtonIsBoundAndShowsOnlyForAnotherWornCardOfTheKind) {
    engine::Button* own = engine::UiFactory::CreateButton("CompareButton", &cardView->transform(), "Compare");
    compare.Setup(armory);
    EXPECT_EQ(armory.buttons.Compare().get(), own) << "the equip button's neighbour of that name";
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"find views", "tap kept"}));
    EXPECT_FALSE(Shown(armory.buttons.Compare()));
    EXPECT_FALSE(compare.Visible());

    const ItemRef armour = std::make_shared<Item>(5, 0, 0, 0, 0, Rarity::Rare, BigDouble(40.0), CardType::Armor, 1);
    const std::vector<std::pair<ItemRef, bool>> cases = {
        {worn, false}, {armour, false}, {nullptr, false}, {other, true}};
    for (const auto& [card, shown] : cases) {
        compare.RefreshButton(armory, card);
        EXPECT_EQ(Shown(armory.buttons.Compare()), shown);
    }
    armory.upgrading = true;
    compare.RefreshButton(armory, other);
    EXPECT_FALSE(Shown(armory.buttons.Compare())) << "not in the Lvl Up mode";
}

TEST_F(CompareButtonTest, ATapOpensTheWornCardAndTheNextClosesItGivingBackOnlyWhatShowed) {
    compare.FindViews(cardView);
    compare.Setup(armory);
    ASSERT_TRUE(armory.buttons.Compare()) << "made from the equip button";
    armory.buttons.Upgrade()->gameObject()->SetActive(false);
    compare.RefreshButton(armory, other);
    ASSERT_TRUE(Shown(armory.buttons.Compare()));

    armory.buttons.Compare()->onClick.Raise();
    ASSERT_TRUE(compare.Visible());
    ASSERT_TRUE(compare.CardInstance());
    EXPECT_EQ(compare.CardInstance()->GetComponent<::Card>()->boundItem, worn);
    EXPECT_FALSE(Shown(armory.buttons.Extract()) || Shown(armory.buttons.Compare()));

    armory.buttons.Compare()->onClick.Raise();
    EXPECT_FALSE(compare.Visible());
    EXPECT_FALSE(compare.CardInstance());
    EXPECT_TRUE(Shown(armory.buttons.Extract()));
    EXPECT_FALSE(Shown(armory.buttons.Upgrade())) << "hidden before it opened";
    EXPECT_TRUE(Shown(armory.buttons.Compare()));

    // Closed after the detail view went: nothing comes back over an empty screen.
    compare.Toggle(armory);
    armory.viewShown = false;
    compare.Close(armory);
    EXPECT_FALSE(Shown(armory.buttons.Extract()) || Shown(armory.buttons.Compare()));

    // The detail view's card is the worn one itself: the tap only hides the button again.
    armory.viewShown = true;
    armory.selected = worn;
    compare.OpenForSelected(armory);
    EXPECT_FALSE(compare.Visible());
    EXPECT_FALSE(Shown(armory.buttons.Compare()));
}

}  // namespace
