// Cards arriving and artifact cards used up: an arrival is made whole, joins a stack or the
// inventory and is marked new (the caller saves); an eternal card with the take-at-once
// switch is taken as often as it applies instead; the last unit of a stack leaves the
// inventory and every loadout; dismissing the new marks saves only when one was shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/CardIntake.h"
#include "cards/CardInventory.h"
#include "cards/NewCardOrder.h"
#include "app/save/SaveSlotManager.h"
#include "engine/data/PrefStore.h"
#include "support/EngineFixture.h"

namespace {

using ItemRef = CardIntake::ItemRef;

// Inventory and new-card marks are the real classes, so their results can be checked on the cards
// themselves. The rest is scripted: the two switches below answer the questions, and each action
// adds a word to the call list.
class FakeHost final : public CardIntake::Host {
public:
    CardInventory inventory;
    NewCardOrder marks;
    bool autoActivate = false;
    int applicable = 0;  // how many more times an eternal card applies
    // Compared as a whole list, so an extra call, a missing one or a changed order fails the test.
    std::vector<std::string> calls;

    CardInventory& Inventory() override { return inventory; }
    NewCardOrder& NewCardMarks() override { return marks; }
    std::vector<ItemRef> EnumerateOwnedItemsUnique() const override { return inventory.Items(); }
    // The real order object sets the card's flag and number here, which is why the tests can read
    // both afterwards. It gets the owned cards through a callback.
    void MarkItemAsNewlyAcquired(const ItemRef& card) override {
        marks.Mark(*card, [this] { return inventory.Items(); });
        calls.push_back("mark");
    }
    void RebuildNewlyAcquiredOrderCounter() override { calls.push_back("renumber"); }
    bool IsEternalAutoActivateEnabled() const override { return autoActivate; }
    bool CanApplyEternalInventoryItem(const ItemRef&, bool) const override { return applicable > 0; }
    // One call spends one application and one unit of the stack. With three units and five
    // applications the third call empties the stack while two applications remain, so the taking
    // has to stop at the empty stack and not only when nothing applies.
    bool TryApplyEternalInventoryItem(const ItemRef& card, bool) override {
        --applicable;
        calls.push_back("take");
        if (--card->stackCount <= 0) inventory.RemoveSameCard(card);
        return true;
    }
    // The flag goes into the logged text, so a test can tell whether the active stats were to be
    // removed too.
    void RemoveItemFromAllLoadouts(const ItemRef&, bool removeActiveStats) override {
        calls.push_back(removeActiveStats ? "out of loadouts, stats too" : "out of loadouts");
    }
    void UpdateInventoryDisplay(bool) override { calls.push_back("display"); }
    void RefreshVisibleNewCardIndicators() override { calls.push_back("indicators"); }
    void SaveAllCardLoadouts() override { calls.push_back("save"); }
    // Logged apart from the plain save, because dismissing all marks and clearing one mark use
    // different saves.
    void SaveAllCardLoadoutsPreservingPendingLocks() override { calls.push_back("save keeping locks"); }
};

// The soul power of 50 is what the arrival test later expects to find as the base soul power.
ItemRef Bow() { return std::make_shared<Item>(10, 0, 0, 0, 0, Rarity::Rare, engine::BigDouble(50.0), CardType::Bow, 1); }

// Rarity, effect and value are the same on each call, so two of these cards fit one stack and only
// the count differs.
ItemRef Artifact(int stack) {
    auto a = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, engine::BigDouble(0.0), CardType::Artifact, 1);
    a->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
    a->artifactEffectValue = 100;
    a->stackCount = stack;
    return a;
}

class CardIntakeTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    }
    // The slot is shared by all tests, and the take-at-once table ends in the eternal one. Normal
    // is chosen again while the base fixture is still up, and the pref store is reset last.
    void TearDown() override {
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
};

TEST_F(CardIntakeTest, AnArrivalIsMadeWholeMarkedNewAndLeavesTheSaveToTheCaller) {
    FakeHost host;
    const ItemRef bow = Bow();
    // Spaces rather than an empty string: an id of nothing but blanks has to count as missing too.
    bow->itemId = "   ";
    CardIntake::Add(host, bow, true);
    ASSERT_EQ(host.inventory.Count(), 1u);
    EXPECT_EQ(bow->itemId.size(), 32u) << "a blank id is replaced";
    EXPECT_EQ(bow->baseSoulPower, engine::BigDouble(50.0));
    EXPECT_TRUE(bow->isNewlyAcquired);
    // No save word appears in the list, which is how the test shows that saving is left to the
    // caller.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"mark", "display"}));

    // Artifacts arrive locked and pile up on one entry, which takes the newer mark.
    const ItemRef first = Artifact(1);
    CardIntake::Add(host, first, true);
    // The two units join the one already there, so the entry count stays at two (bow and artifact)
    // and the stack reads 1 + 2 = 3. The bow, the first artifact and this arrival are three marks,
    // hence order 3 on the stack.
    CardIntake::Add(host, Artifact(2), true);
    EXPECT_TRUE(first->isLocked);
    ASSERT_EQ(host.inventory.Count(), 2u);
    EXPECT_EQ(first->stackCount, 3);
    EXPECT_EQ(first->newlyAcquiredOrder, 3);
    // A null arrival is accepted and adds no entry.
    CardIntake::Add(host, nullptr, true);
    EXPECT_EQ(host.inventory.Count(), 2u);
}

TEST_F(CardIntakeTest, AnEternalCardIsTakenAsOftenAsItAppliesWhenTheSwitchIsOn) {
    // Each case starts with a stack of three. Units are taken only when the slot is eternal, the
    // switch is on and the caller allows it; two applications then leave 3 - 2 = 1, and five leave
    // 0. The new mark is expected only where no unit was taken.
    struct Case {
        const char* what;
        bool eternal, autoActivate, allow;
        int applicable;
        bool marked;
        int stackLeft;
    } cases[] = {
        {"taken until used up", true, true, true, 5, false, 0},
        {"taken while it applies", true, true, true, 2, false, 1},
        {"applies nowhere: kept and marked", true, true, true, 0, true, 3},
        {"the switch off", true, false, true, 5, true, 3},
        {"outside the eternal slot", false, true, true, 5, true, 3},
        {"the caller forbids it", true, true, false, 5, true, 3},
    };
    for (const Case& c : cases) {
        // The slot is global state and not part of the host, so it must be set before the card is
        // added.
        SaveSlotManager::UseSlot(c.eternal ? SaveSlot::Eternal : SaveSlot::Normal, false);
        FakeHost host;
        host.autoActivate = c.autoActivate;
        host.applicable = c.applicable;
        const ItemRef card = Artifact(3);
        CardIntake::Add(host, card, c.allow);
        EXPECT_EQ(card->isNewlyAcquired, c.marked) << c.what;
        EXPECT_EQ(card->stackCount, c.stackLeft) << c.what;
        // Leftover units stay owned, while a stack taken to zero must not remain as an entry.
        EXPECT_EQ(host.inventory.Contains(card.get()), c.stackLeft > 0) << c.what;
    }
}

TEST_F(CardIntakeTest, TheLastUnitOfAStackLeavesTheInventoryAndEveryLoadout) {
    FakeHost host;
    const ItemRef stack = Artifact(2);
    // Added straight to the inventory rather than through the intake, so the call list is still
    // empty when the first unit is consumed.
    host.inventory.Add(stack);
    EXPECT_FALSE(CardIntake::ConsumeSingleStackUnit(host, stack));
    EXPECT_EQ(stack->stackCount, 1);
    EXPECT_TRUE(host.calls.empty()) << "a unit of a stack touches no loadout";
    // The result is true only for the call that uses up the last unit: two units give false, then
    // true. A null card gives false as well.
    EXPECT_TRUE(CardIntake::ConsumeSingleStackUnit(host, stack));
    EXPECT_FALSE(host.inventory.Contains(stack.get()));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"out of loadouts, stats too"}));
    EXPECT_FALSE(CardIntake::ConsumeSingleStackUnit(host, nullptr));
}

TEST_F(CardIntakeTest, DismissingTheNewMarksSavesOnlyWhenOneWasShown) {
    FakeHost host;
    const ItemRef a = Bow(), b = Bow();
    host.inventory.Assign({a, b});
    CardIntake::DismissAllNewCardIndicators(host);
    EXPECT_TRUE(host.calls.empty());

    // The mark is set by hand on one card only, so nothing is logged before the dismissal and the
    // other card stays unmarked throughout.
    b->isNewlyAcquired = true;
    b->newlyAcquiredOrder = 4;
    CardIntake::DismissAllNewCardIndicators(host);
    EXPECT_FALSE(b->isNewlyAcquired);
    EXPECT_EQ(b->newlyAcquiredOrder, 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"renumber", "indicators", "save keeping locks"}));

    // Emptied so that the next comparison holds only what clearing a single card's mark adds.
    host.calls.clear();
    a->isNewlyAcquired = true;
    a->newlyAcquiredOrder = 2;
    CardIntake::ClearNewCardState(host, a);
    EXPECT_FALSE(a->isNewlyAcquired);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"indicators", "save"}));
    // The flag is already down from the call before, so the list must stay at its two entries,
    // with no second save.
    CardIntake::ClearNewCardState(host, a);
    EXPECT_EQ(host.calls.size(), 2u) << "a card not marked new changes nothing";
}

}  // namespace
