// Lock-select mode: leaving it without the end-lock button puts every lock back as it was
// before the mode, however often a card was toggled, and a save in the mode stores only
// confirmed locks. On the screen, with a host that stands in for the armory: the circles
// on the cells and the worn slots, the icons that follow a kept or a dropped change, and
// the one save a kept change makes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cards/ArmoryButtons.h"
#include "cards/ArmoryEquippedSlots.h"
#include "cards/Card.h"
#include "cards/InventoryCardUI.h"
#include "cards/Item.h"
#include "cards/LockSelectMode.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

using ItemRef = std::shared_ptr<Item>;

// This function hides the class of the same name inside the namespace, so the class is written
// ::Card further down.
ItemRef Card(bool locked) {
    auto card = std::make_shared<Item>();
    card->isLocked = locked;
    return card;
}

TEST(LockSelectModeTest, RevertingPutsBackTheLocksFromBeforeTheMode) {
    // The untouched card is never toggled and shows that Revert leaves other cards alone.
    const ItemRef open = Card(false), locked = Card(true), untouched = Card(false);
    LockSelectMode mode;
    mode.Start();
    EXPECT_TRUE(mode.Active());
    mode.Toggle(open);
    mode.Toggle(open);
    mode.Toggle(open);  // three taps: locked now
    mode.Toggle(locked);
    EXPECT_TRUE(open->isLocked);
    EXPECT_FALSE(locked->isLocked);
    // Four toggles on two cards give two remembered cards. Remembering every toggle would risk
    // restoring a value from the middle of the mode.
    EXPECT_EQ(mode.ChangedCount(), 2u) << "each card remembered once";

    std::vector<ItemRef> shown;
    // The callback gets each card put back, which lets a screen redraw just those.
    mode.Revert([&](const ItemRef& c) { shown.push_back(c); });
    EXPECT_FALSE(open->isLocked);
    EXPECT_TRUE(locked->isLocked);
    EXPECT_FALSE(untouched->isLocked);
    EXPECT_EQ(shown, (std::vector<ItemRef>{open, locked})) << "in the order changed";
    mode.End();
    EXPECT_FALSE(mode.Active());
    // End forgets the remembered cards, so a later Start has none left over from this round.
    EXPECT_EQ(mode.ChangedCount(), 0u);
}

TEST(LockSelectModeTest, ASaveInTheModeStoresOnlyConfirmedLocks) {
    const ItemRef a = Card(false), b = Card(true);
    LockSelectMode mode;
    std::vector<bool> saved;
    // Reads the flags at the moment it runs, so saved holds what a real save would have written
    // then.
    auto save = [&] { saved = {a->isLocked, b->isLocked}; };

    mode.SaveWithoutPending(save);
    EXPECT_EQ(saved, (std::vector<bool>{false, true})) << "outside the mode the save runs as it is";

    mode.Start();
    mode.Toggle(a);
    mode.Toggle(b);
    // The old locks are in place only while the callback runs; afterwards the pending ones are on
    // the cards again. The save must therefore do its reading inside the callback.
    mode.SaveWithoutPending(save);
    EXPECT_EQ(saved, (std::vector<bool>{false, true})) << "the locks from before the mode";
    EXPECT_TRUE(a->isLocked) << "the screen keeps showing the changes";
    EXPECT_FALSE(b->isLocked);

    mode.End();  // the end-lock button: the changes stay
    // With the mode ended nothing is pending, so the same call now stores the changed locks.
    mode.SaveWithoutPending(save);
    EXPECT_EQ(saved, (std::vector<bool>{true, false}));
}

// The armory as lock-select mode sees it: two cells, a worn bow with its slot view, the
// detail view's card, and the calls the mode makes (a save notes whether the mode was on).
class FakeArmory final : public LockSelectMode::Host {
public:
    // Not owned. It has to be set before the first save, which asks it whether the mode is on.
    LockSelectMode* mode = nullptr;
    ArmoryButtons buttons;
    std::vector<InventoryCardUI*> cells;
    std::array<ItemRef, 3> worn;
    ArmoryEquippedSlots slots;
    ItemRef selected;
    bool viewShown = false;
    std::vector<std::string> calls;

    const ArmoryButtons& Buttons() const override { return buttons; }
    const std::vector<InventoryCardUI*>& InventoryCells() const override { return cells; }
    const std::array<ItemRef, 3>& WornCards() const override { return worn; }
    const ArmoryEquippedSlots& EquippedSlots() const override { return slots; }
    // Compares pointers, so only the very object that is worn matches; the result is the first
    // slot holding it, or -1.
    int GetCurrentEquippedSlotIndex(const ItemRef& card) const override {
        for (size_t i = 0; i < worn.size(); ++i)
            if (worn[i] == card) return static_cast<int>(i);
        return -1;
    }
    ItemRef SelectedCard() const override { return selected; }
    bool IsCardViewVisible() const override { return viewShown; }
    void EndMultiSelectMode() override { calls.push_back("end multi-select"); }
    void UpdateExtractAllButtonState() override { calls.push_back("extract all"); }
    // Copies the locks as they stand during the call, replacing those of an earlier save. Every
    // cell needs a card and worn slot 0 must be filled, since both are dereferenced.
    void SaveAllCardLoadouts() override {
        calls.push_back(mode->Active() ? "save in the mode" : "save");
        savedLocks.clear();
        for (InventoryCardUI* c : cells) savedLocks.push_back(c->itemData->isLocked);
        savedLocks.push_back(worn[0]->isLocked);
    }
    std::vector<bool> savedLocks;  // the cells' cards, then the worn bow
};

class LockSelectScreenTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        armory.mode = &mode;
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        auto button = [&](const char* name) { return engine::UiFactory::CreateButton(name, &canvas->transform(), name); };
        armory.buttons.SetStartLockMode(button("Lock"));
        armory.buttons.SetEndLockMode(button("Keep"));
        armory.buttons.SetExtractAll(button("ExtractAll"));
        armory.buttons.SetExtract(button("Extract"));
        // Cell 0 gets the open card and cell 1 the locked one; the tests rely on this order.
        for (const ItemRef& card : {open, locked}) {
            auto* cell = InventoryCardUI::CreateTemplate("Cell")->GetComponent<InventoryCardUI>();
            cell->itemData = card;
            armory.cells.push_back(cell);
        }
        armory.worn[0] = bow;
        // All three slots get a holder although only slot 0 has a card, which leaves slots 1 and 2
        // empty for the tests to tap.
        for (int i = 0; i < 3; ++i) armory.slots.AddHolder(engine::UiFactory::CreateNode("Slot", &canvas->transform()));
        armory.slots.Show(0, ::Card::CreateTemplate("SoulCard", nullptr), bow, false);
    }
    // A missing object counts as hidden, so a test that needs the object itself has to check for
    // it separately.
    static bool Shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); }

    const ItemRef open = Card(false), locked = Card(true), bow = Card(false);
    // Declared before the armory, so it is destroyed after it and the armory's pointer to it stays
    // valid throughout.
    LockSelectMode mode;
    FakeArmory armory;
};

TEST_F(LockSelectScreenTest, TheEndButtonKeepsTheChangesShowsTheirIconsAndSavesOnceWithTheModeOff) {
    InventoryCardUI* openCell = armory.cells[0];
    InventoryCardUI* lockedCell = armory.cells[1];
    ::Card* slot = armory.slots.CardView(0);
    // Ends the test here if a circle is missing, rather than letting the later checks for hidden
    // circles pass because there is none.
    ASSERT_TRUE(openCell->lockSelectCircle && slot->lockSelectCircle);
    mode.Enter(armory);
    EXPECT_TRUE(mode.Active());
    // Entering first closes multi-select, and it makes no save.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"end multi-select"}));
    EXPECT_FALSE(armory.buttons.StartLockMode()->gameObject()->activeSelf());
    EXPECT_TRUE(armory.buttons.EndLockMode()->gameObject()->activeSelf());
    EXPECT_FALSE(armory.buttons.ExtractAll()->interactable);
    // The circle marks every cell that takes part; the indicator inside it marks only the cards
    // that are locked.
    EXPECT_TRUE(Shown(openCell->lockSelectCircle) && Shown(lockedCell->lockSelectCircle));
    EXPECT_FALSE(Shown(openCell->lockSelectIndicator));
    EXPECT_TRUE(Shown(lockedCell->lockSelectIndicator));
    EXPECT_TRUE(Shown(slot->lockSelectCircle)) << "the worn bow's slot takes part";

    mode.ToggleCell(openCell);
    mode.ToggleSlot(armory, 0);
    // Neither this call nor the next one, whose index is past the last slot, may change a lock.
    mode.ToggleSlot(armory, 1);  // an empty slot
    mode.ToggleSlot(armory, 3);
    EXPECT_TRUE(open->isLocked && bow->isLocked);
    EXPECT_TRUE(Shown(openCell->lockSelectIndicator) && Shown(openCell->lockedIcon));
    // A slot's card view shows its lock with permanentLockIcon, while an inventory cell uses
    // lockedIcon.
    EXPECT_TRUE(Shown(slot->permanentLockIcon));

    // Drops the entry made on entering, so the list below holds only what Leave does.
    armory.calls.clear();
    armory.selected = open;
    armory.viewShown = true;
    // Switched on beforehand, so that finding it off below is the work of Leave.
    armory.buttons.Extract()->interactable = true;
    mode.Leave(armory, true);
    EXPECT_FALSE(mode.Active());
    // The mode has to be off before the save runs; otherwise the entry would read "save in the
    // mode" and the kept locks would still count as pending.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"save", "extract all"})) << "the save stores the kept locks";
    EXPECT_TRUE(open->isLocked && bow->isLocked);
    EXPECT_FALSE(Shown(openCell->lockSelectCircle) || Shown(slot->lockSelectCircle));
    EXPECT_TRUE(armory.buttons.StartLockMode()->gameObject()->activeSelf());
    EXPECT_FALSE(armory.buttons.EndLockMode()->gameObject()->activeSelf());
    EXPECT_FALSE(armory.buttons.Extract()->interactable) << "the shown card is locked now";

    armory.calls.clear();
    mode.Leave(armory, true);
    EXPECT_TRUE(armory.calls.empty()) << "off already";
}

TEST_F(LockSelectScreenTest, AnyOtherWayOutPutsTheLocksBackWithTheirIconsAndSavesNothingPending) {
    mode.Enter(armory);
    // Each of the three locks flips: the open card and the bow become locked, and the locked card
    // becomes open.
    mode.ToggleCell(armory.cells[0]);
    mode.ToggleCell(armory.cells[1]);
    mode.ToggleSlot(armory, 0);

    // A save meanwhile (a card arriving) stores the locks from before the mode.
    armory.calls.clear();
    mode.SaveConfirmed(armory);
    // The mode stays on during this save; the old locks are only put back for its duration.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"save in the mode"}));
    // In the order cell 0, cell 1, worn bow: the values from before the three toggles.
    EXPECT_EQ(armory.savedLocks, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(open->isLocked && !locked->isLocked && bow->isLocked) << "the screen keeps the pending changes";

    armory.calls.clear();
    // False drops the changes: every flag goes back first-hand on the card, and the icons follow.
    mode.Leave(armory, false);
    EXPECT_FALSE(open->isLocked);
    EXPECT_TRUE(locked->isLocked);
    EXPECT_FALSE(bow->isLocked);
    EXPECT_FALSE(Shown(armory.cells[0]->lockedIcon));
    EXPECT_TRUE(Shown(armory.cells[1]->lockedIcon));
    EXPECT_FALSE(Shown(armory.slots.CardView(0)->permanentLockIcon)) << "a worn card's icon is on its slot";
    // There is no save entry, because the locks are back to what they were before the mode.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"extract all"}));
}

}  // namespace
