// The equipped slots on their own: each worn card's view made under its holder and bound to
// the card, the old views gone on every rebuild, slots a screen lacks (or a missing template)
// skipped while each worn card is still handed on, and one slot shown anew alone.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cards/ArmoryEquippedSlots.h"
#include "cards/Card.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

using engine::BigDouble;

namespace {

using ItemRef = ArmoryEquippedSlots::ItemRef;
using Worn = std::array<ItemRef, ArmoryEquippedSlots::Count>;

// Only type and rarity vary. Each call makes a separate Item, so the comparisons below tell cards
// apart by pointer even when their values match.
ItemRef MakeCard(CardType type, Rarity rarity) {
    return std::make_shared<Item>(0, 0, 0, 0, 0, rarity, BigDouble(10.0), type, 1);
}

// SetUp makes the row and the template but no holders, so each test decides how many slots its
// screen has.
class ArmoryEquippedSlotsTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        row = engine::UiFactory::CreateNode("EquippedView", &canvas->transform());
        cardTemplate = Card::CreateTemplate("SoulCard", nullptr);
    }
    // Slots are numbered in the order their holders are added, so AddHolders(2) gives slots 0 and
    // 1 and leaves slot 2 without one.
    void AddHolders(int count) {
        for (int i = 0; i < count; ++i)
            slots.AddHolder(engine::UiFactory::CreateNode("Slot" + std::to_string(i), &row->transform()));
    }
    // The slot must have a holder. Replaced views are counted until they are really destroyed, so
    // call Frame() first.
    int ChildrenOf(int slot) const { return slots.Holder(slot)->transform().childCount(); }

    engine::RectTransform* row = nullptr;
    engine::GameObject* cardTemplate = nullptr;
    ArmoryEquippedSlots slots;
};

TEST_F(ArmoryEquippedSlotsTest, EachWornCardGetsItsViewAndARebuildReplacesThemAll) {
    AddHolders(3);
    const ItemRef bow = MakeCard(CardType::Bow, Rarity::Epic);
    const ItemRef spell = MakeCard(CardType::Spell, Rarity::Rare);
    std::vector<ItemRef> handed;
    auto note = [&](const ItemRef& card) { handed.push_back(card); };

    slots.Rebuild(Worn{bow, nullptr, spell}, cardTemplate, false, note);
    EXPECT_EQ(handed, (std::vector<ItemRef>{bow, spell})) << "empty slots hand nothing on";
    // An ASSERT, because the card view is dereferenced just below and would be null if the slot
    // showed nothing.
    ASSERT_TRUE(slots.Shows(0));
    EXPECT_FALSE(slots.Shows(1));
    ASSERT_TRUE(slots.Shows(2));
    EXPECT_EQ(slots.CardView(0)->boundItem, bow);
    EXPECT_EQ(slots.CardView(2)->boundItem, spell);
    EXPECT_FALSE(slots.CardView(0)->suppressSoulPowerDisplay);
    EXPECT_TRUE(slots.View(0)->activeSelf());
    EXPECT_TRUE(slots.View(2)->transform().IsChildOf(&slots.Holder(2)->transform()));
    // Counts the calls, as the check inside the callback would pass unnoticed if it never ran.
    // Slots 0 and 2 are filled, hence 2.
    int seen = 0;
    slots.ForEachCardView([&](int slot, Card& view) {
        EXPECT_EQ(&view, slots.CardView(slot));
        ++seen;
    });
    EXPECT_EQ(seen, 2);

    // The callback may be null. The spell stays in slot 2, yet its view is made again, so the
    // count of 1 below shows that the old one went.
    slots.Rebuild(Worn{nullptr, nullptr, spell}, cardTemplate, false, nullptr);
    EXPECT_FALSE(slots.Shows(0)) << "a slot emptied since loses its view";
    EXPECT_NE(slots.View(2), nullptr);
    Frame();
    EXPECT_EQ(ChildrenOf(0), 0) << "the old view is destroyed, not left under the holder";
    EXPECT_EQ(ChildrenOf(2), 1) << "one view per slot after a rebuild";
}

TEST_F(ArmoryEquippedSlotsTest, AnEternalViewHidesItsSoulPowerAndWearsTheEquippedRarity) {
    AddHolders(3);
    const ItemRef armor = MakeCard(CardType::Armor, Rarity::Rare);
    // The card itself is Rare, so the Legendary expected below can only come from this flag.
    armor->isMythicEffectCard = true;  // a mythic card shows as a legendary in the slots
    slots.Rebuild(Worn{nullptr, armor, nullptr}, cardTemplate, true, nullptr);
    ASSERT_TRUE(slots.Shows(1));
    EXPECT_TRUE(slots.CardView(1)->suppressSoulPowerDisplay);
    EXPECT_EQ(slots.CardView(1)->cardRarity, Rarity::Legendary);
}

TEST_F(ArmoryEquippedSlotsTest, MissingHoldersOrTemplateSkipTheViewsButNotTheCards) {
    AddHolders(2);  // a screen without the spell holder
    const ItemRef bow = MakeCard(CardType::Bow, Rarity::Rare);
    const ItemRef spell = MakeCard(CardType::Spell, Rarity::Rare);
    int handed = 0;
    auto count = [&](const ItemRef&) { ++handed; };

    // Slot 2 has a card but no holder: both cards are handed on, though only the bow gets a view.
    // The second rebuild hands on the same two, making 4.
    slots.Rebuild(Worn{bow, nullptr, spell}, cardTemplate, false, count);
    EXPECT_EQ(handed, 2) << "the stats still go in for a card without a holder";
    EXPECT_TRUE(slots.Shows(0));
    EXPECT_FALSE(slots.Shows(2));

    slots.Rebuild(Worn{bow, nullptr, spell}, nullptr, false, count);
    EXPECT_EQ(handed, 4);
    EXPECT_FALSE(slots.Shows(0)) << "no template: the old view goes and none is made";

    // Holder() ends at the holders added, here two, so 2 is already outside. The loop for the
    // views and Show tries only -1 and 3, which lie outside the three slots themselves.
    for (int outside : {-1, 2, 3}) EXPECT_EQ(slots.Holder(outside), nullptr) << outside;
    for (int outside : {-1, 3}) {
        EXPECT_EQ(slots.View(outside), nullptr) << outside;
        EXPECT_EQ(slots.CardView(outside), nullptr) << outside;
        slots.Show(outside, cardTemplate, bow, false);  // nothing to show it in
    }
    slots.ClearHolders();
    EXPECT_EQ(slots.HolderCount(), 0);
}

TEST_F(ArmoryEquippedSlotsTest, ShowingOneSlotLeavesTheOthersAlone) {
    AddHolders(3);
    const ItemRef bow = MakeCard(CardType::Bow, Rarity::Rare);
    const ItemRef armor = MakeCard(CardType::Armor, Rarity::Rare);
    slots.Rebuild(Worn{bow, armor, nullptr}, cardTemplate, false, nullptr);
    // Kept to compare by pointer: a view remade for the same armor would pass a check on the card
    // but not this one.
    engine::GameObject* armorView = slots.View(1);

    const ItemRef levelled = MakeCard(CardType::Bow, Rarity::Epic);
    slots.Show(0, cardTemplate, levelled, false);
    EXPECT_EQ(slots.CardView(0)->boundItem, levelled);
    EXPECT_EQ(slots.View(1), armorView);
    // The replaced bow view is destroyed with the frame, so the count is taken after it.
    Frame();
    EXPECT_EQ(ChildrenOf(0), 1) << "the replaced view is gone";
}

}  // namespace
