// Equipping from the detail view with a host that stands in for the armory: the card in the
// slot comes out with its stats before the new one goes in, each button saves once, and the
// deleted-cards view, the eternal slot and cards without a slot take their own ways.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryGrid.h"
#include "cards/ArmoryHooks.h"
#include "cards/CardEquipping.h"
#include "cards/CardHooks.h"
#include "cards/CardLoadouts.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

using ItemRef = CardEquipping::ItemRef;

// Accepts a null card, since one of the table rows below selects none and still needs a label for
// its failure message.
std::string Name(const ItemRef& card) { return card ? card->name : "none"; }

// The armory as equipping sees it: its loadouts, buttons, hooks and grid, the detail view's
// card, and the calls made, in order.
class FakeArmory final : public CardEquipping::Host {
public:
    CardLoadouts loadouts;
    ArmoryButtons buttons;
    ArmoryHooks hooks;
    ArmoryGrid grid;
    ItemRef selected;
    // One shared log for the whole host, so a test can compare the order across stats, display and
    // saving and not just whether each happened.
    std::vector<std::string> calls;

    CardLoadouts& Loadouts() override { return loadouts; }
    const ArmoryButtons& Buttons() const override { return buttons; }
    const ArmoryHooks& Hooks() const override { return hooks; }
    ArmoryGrid& Grid() override { return grid; }
    ItemRef SelectedCard() const override { return selected; }
    // Looks only at the worn loadout. A card that lies in another loadout counts as not equipped
    // here.
    int GetCurrentEquippedSlotIndex(const ItemRef& card) const override { return loadouts.WornSlotOf(card); }
    void EndLockSelectMode(bool apply) override { calls.push_back(apply ? "keep locks" : "drop locks"); }
    // Grows the real loadouts instead of logging, because the tests read the count and the slots
    // afterwards.
    void EnsureLoadoutCapacity(int count) override { loadouts.EnsureCapacity(count); }
    // The log marks a call without archer rows as "(delta)", so an expected "in new bow" also pins
    // that flag to true.
    void ApplyStatsToSystems(const ItemRef& card, bool archerRows) override {
        calls.push_back("in " + Name(card) + (archerRows ? "" : " (delta)"));
    }
    void RemoveStatsFromSystems(const ItemRef& card) override { calls.push_back("out " + Name(card)); }
    void UpdateInventoryDisplay(bool) override { calls.push_back("grid"); }
    void RebuildEquippedSlots(bool applyStats) override { calls.push_back(applyStats ? "slots with stats" : "slots"); }
    // Only logs. The selected card stays set after the view closes, which lets a test press the
    // next button on the same card.
    void ClearSingleSelectionAndPreview() override { calls.push_back("close view"); }
    void SaveAllCardLoadouts() override { calls.push_back("save"); }
    bool RestoreDeletedCard(const ItemRef& card) override {
        calls.push_back("restore " + Name(card));
        return true;
    }
    bool TryApplyEternalInventoryItem(const ItemRef& card, bool updateUi) override {
        calls.push_back("apply " + Name(card) + (updateUi ? "" : " quietly"));
        return true;
    }
};

class CardEquippingTest : public vtest::EngineTest {
protected:
    // The engine fixture comes first, then the preference store and the startup phase are reset,
    // and only then is the save slot chosen. The deleted-view test switches slots, so each test
    // has to begin from Normal.
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        // The hook is global and the lambda holds this fixture's pointer, so the previous one is
        // kept and put back in TearDown. Left in place, it would write to a destroyed fixture.
        kept = std::exchange(CardHooks::notifyCardEquipped, [this](int slot) {
            armory.calls.push_back("told slot " + std::to_string(slot));
        });
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        armory.buttons.SetEquip(engine::UiFactory::CreateButton("Equip", &canvas->transform(), "Equip"));
        armory.buttons.SetUnequip(engine::UiFactory::CreateButton("Unequip", &canvas->transform(), "Unequip"));
        // One loadout exists, at index 0, while the current index is 1. The first equip therefore
        // has to make the missing place before it can store a card.
        armory.loadouts.Reset(1);
        armory.loadouts.SetCurrent(1);  // the worn loadout has no place yet
    }
    void TearDown() override {
        CardHooks::notifyCardEquipped = kept;
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // The name doubles as the item id, so cards made with the same numbers still differ in id and
    // can be told apart in the log.
    static ItemRef Make(const std::string& name, CardType type) {
        auto card = std::make_shared<Item>(5, 0, 0, 0, 0, Rarity::Rare, engine::BigDouble(40.0), type, 1);
        card->name = name;
        card->itemId = name;
        return card;
    }
    std::function<void(int)> kept;
    FakeArmory armory;
};

TEST_F(CardEquippingTest, EquipTakesTheSlotsCardOutFirstThenPutsTheNewOneInAndSavesOnce) {
    const ItemRef old = Make("old bow", CardType::Bow), fresh = Make("new bow", CardType::Bow);
    // Called directly, without the button, to fill the slot that the button press below has to
    // empty first.
    CardEquipping::Equip(armory, old, 0);
    ASSERT_EQ(armory.loadouts.Count(), 2) << "the worn loadout got its place";
    EXPECT_EQ(armory.loadouts.At(1)[0], old);
    // The stored loadout and the worn one are read separately, so an equip has to update both.
    EXPECT_EQ(armory.loadouts.Worn()[0], old);

    armory.calls.clear();
    armory.selected = fresh;
    CardEquipping::OnEquipButton(armory);
    EXPECT_EQ(armory.loadouts.At(1)[0], fresh);
    EXPECT_EQ(armory.loadouts.Worn()[0], fresh);
    // The first "grid" and "slots" belong to taking the old card out, the second pair to putting
    // the new one in. The slots are rebuilt without stats because "out" and "in" already moved
    // them; rebuilding with stats would apply them a second time. The save comes last and once,
    // although two cards changed places.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"drop locks", "out old bow", "grid", "slots", "grid", "slots",
                                                      "in new bow", "told slot 0", "close view", "save"}));
    EXPECT_FALSE(armory.buttons.Equip()->gameObject()->activeSelf());
    EXPECT_FALSE(armory.buttons.Unequip()->gameObject()->activeSelf());

    armory.calls.clear();
    CardEquipping::OnUnequipButton(armory);
    EXPECT_EQ(armory.loadouts.At(1)[0], nullptr);
    EXPECT_EQ(armory.loadouts.Worn()[0], nullptr);
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"drop locks", "out new bow", "grid", "slots", "close view", "save"}));

    armory.calls.clear();
    // The new bow is still selected but sits in no worn slot. Lock selection ends before that is
    // checked, so its entry is the only one.
    CardEquipping::OnUnequipButton(armory);
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"drop locks"})) << "the card is worn no more";
    CardEquipping::Unequip(armory, 0);
    CardEquipping::Equip(armory, fresh, 3);
    CardEquipping::Equip(armory, nullptr, 0);
    // The single entry is the "drop locks" left from the button press above; the three direct
    // calls add none.
    EXPECT_EQ(armory.calls.size(), 1u) << "an empty slot, a slot past the three, no card: nothing";
}

TEST_F(CardEquippingTest, TheDeletedViewTheEternalSlotAndCardsWithoutASlotTakeTheirOwnWays) {
    const ItemRef bow = Make("bow", CardType::Bow), artifact = Make("artifact", CardType::Artifact);
    std::vector<bool> offers;
    armory.hooks.SetArtifactOfferPanel([&](bool ignoreCharges) { offers.push_back(ignoreCharges); });
    struct Case {
        ItemRef card;
        SaveSlot slot;
        bool deletedView;
        std::vector<std::string> calls;
    };
    // The expected calls show which way each press took. Ending lock selection comes first in
    // every row, even with no card selected.
    const std::vector<Case> cases = {
        {nullptr, SaveSlot::Normal, false, {"drop locks"}},
        {bow, SaveSlot::Normal, true, {"drop locks", "restore bow"}},
        {artifact, SaveSlot::Normal, false, {"drop locks"}},
        {bow, SaveSlot::Eternal, false, {"drop locks", "apply bow"}},
        {artifact, SaveSlot::Eternal, false, {"drop locks", "close view"}},
    };
    for (const Case& c : cases) {
        // Save slot, view and card are all set again for each row, so no row depends on the one
        // before it.
        SaveSlotManager::UseSlot(c.slot, false);
        armory.grid.SetShowingDeleted(c.deletedView);
        armory.selected = c.card;
        armory.calls.clear();
        CardEquipping::OnEquipButton(armory);
        EXPECT_EQ(armory.calls, c.calls) << Name(c.card);
    }
    // Two rows select an artifact, yet only one offer may open, and it passes true for ignoring
    // charges.
    EXPECT_EQ(offers, std::vector<bool>{true}) << "the artifact's offer opens whatever the charges";
    // The current index is still 1, so an equip that had reached the loadouts would have grown the
    // count to 2, as in the test above.
    EXPECT_EQ(armory.loadouts.Count(), 1) << "no loadout changed";

    // The eternal slot has no unequip.
    armory.loadouts.Put(0, 0, bow);
    // The last table row left the eternal save slot active, and this part relies on that. The bow
    // is worn for real, so an unequip that ignored the save slot would find it and take it out.
    armory.loadouts.SetCurrent(0);
    armory.loadouts.WearCurrent();
    armory.selected = bow;
    armory.calls.clear();
    CardEquipping::OnUnequipButton(armory);
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"drop locks"}));
    EXPECT_EQ(armory.loadouts.Worn()[0], bow);
}

}  // namespace
