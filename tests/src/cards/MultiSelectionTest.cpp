// Multi-select's chosen cells: the order chosen, a fresh start, and a rebuild taking them out.
// On the screen, with a host that stands in for the armory: when a long press may start it,
// the marks and the relabelled Extract All, the detail view's card chosen alone again at the
// end, and extracting the chosen cards once the dialog's yes comes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "app/ui/ConfirmationPanel.h"
#include "src/cards/DialogMaker.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryExtractionScreen.h"
#include "cards/ArmoryGrid.h"
#include "cards/CardExtraction.h"
#include "cards/DeletedCardHistory.h"
#include "cards/InventoryCardUI.h"
#include "cards/Item.h"
#include "cards/MultiSelection.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

// Only the addresses matter: the selection never reads a cell.
InventoryCardUI* Cell(int i) {
    // Static, so the same index gives the same address on every call and cells can be compared.
    // Valid indexes are 0 to 3, and the pointers must never be dereferenced.
    static char cells[4];
    return reinterpret_cast<InventoryCardUI*>(&cells[i]);
}

TEST(MultiSelectionTest, CellsStayInTheOrderChosenAndAStartBeginsAfresh) {
    MultiSelection selection;
    // Start returns the cells of the previous selection, and there was none.
    EXPECT_TRUE(selection.Start(Cell(0)).empty());
    EXPECT_TRUE(selection.Active());
    // Cell 2 is added before cell 1, so the comparison tells the order chosen from the order of
    // the addresses.
    selection.Add(Cell(2));
    selection.Add(Cell(1));
    EXPECT_EQ(selection.Cells(), (std::vector<InventoryCardUI*>{Cell(0), Cell(2), Cell(1)}));
    // The result says whether the cell was in the selection; taking one out keeps the order of the
    // rest.
    EXPECT_TRUE(selection.Remove(Cell(2)));
    EXPECT_FALSE(selection.Remove(Cell(3))) << "never chosen";
    EXPECT_EQ(selection.Cells(), (std::vector<InventoryCardUI*>{Cell(0), Cell(1)}));

    // A second Start without an End drops the old cells from the list. The caller needs them back
    // because nothing else would tell it which marks to clear.
    EXPECT_EQ(selection.Start(Cell(3)), (std::vector<InventoryCardUI*>{Cell(0), Cell(1)})) << "handed back to unmark";
    EXPECT_EQ(selection.Cells(), std::vector<InventoryCardUI*>{Cell(3)});
    selection.End();
    EXPECT_FALSE(selection.Active());
    EXPECT_TRUE(selection.Empty());
}

TEST(MultiSelectionTest, ARebuildTakesTheCellsOutAndKeepsTheMode) {
    MultiSelection selection;
    selection.Start(Cell(1));
    selection.Add(Cell(0));
    // Unlike End, this leaves the mode on, so an active selection with no cells is a valid state
    // during a rebuild.
    EXPECT_EQ(selection.TakeCells(), (std::vector<InventoryCardUI*>{Cell(1), Cell(0)}));
    EXPECT_TRUE(selection.Empty());
    EXPECT_TRUE(selection.Active()) << "the new cells are found again by card";
}

using ItemRef = MultiSelection::ItemRef;

// The armory as multi-select sees it: three cells (the last one's card locked), the grid's
// lone choice, the detail view's card, what extraction pays, and the calls made, in order.
class FakeArmory final : public MultiSelection::Host {
public:
    ArmoryButtons buttons;
    ArmoryGrid grid;
    // Plain pointers, not owned here; the fixture fills them in the same order as the owned cards.
    std::vector<InventoryCardUI*> cells;
    std::vector<ItemRef> owned;
    bool lockMode = false;
    ItemRef selected, protectedCard;
    ArmoryExtractionScreen extraction;
    DeletedCardHistory history;
    std::vector<std::string> calls;

    const ArmoryButtons& Buttons() const override { return buttons; }
    ArmoryGrid& Grid() override { return grid; }
    const std::vector<InventoryCardUI*>& InventoryCells() const override { return cells; }
    bool IsLockSelectMode() const override { return lockMode; }
    ItemRef SelectedCard() const override { return selected; }
    ArmoryExtractionScreen& ExtractionScreen() override { return extraction; }
    // With protectedCard left null no real card is protected.
    bool IsItemProtectedFromExtraction(const ItemRef& card) const override { return card == protectedCard; }
    bool InventoryContainsItemByIdentity(const ItemRef& card) const override {
        for (const ItemRef& c : owned)
            if (c == card) return true;
        return false;
    }
    engine::BigDouble GetFinalSoulPowerFromExtraction(const ItemRef& card) const override { return card->soulPower; }
    std::string BuildLoadoutImpactMessageForItems(const std::vector<ItemRef>& cards) const override {
        return " (" + std::to_string(cards.size()) + " in no loadout)";
    }
    void OnExtractAllButtonClicked() override { calls.push_back("ask for all"); }
    // The entry holds the first two characters of the soul power, so 40.0 is noted as "40"; this
    // suits the two-digit values the fixture uses. Only the call is noted: the card stays in owned
    // and in its cell, so it can be chosen again later.
    void ExtractInventoryCard(const ItemRef& card, bool deferUI) override {
        calls.push_back(std::string(deferUI ? "extract later " : "extract ") + std::to_string(card->soulPower.ToDouble()).substr(0, 2));
    }
    const DeletedCardHistory& DeletedCards() const override { return history; }
    void SaveDeletedCardHistory() override { calls.push_back("save history"); }
    void SaveAllCardLoadouts() override { calls.push_back("save"); }
    void UpdateInventoryDisplay(bool keepSelection) override { calls.push_back(keepSelection ? "refresh keeping" : "refresh"); }
    void UpdateExtractAllButtonState() override { calls.push_back("extract all button"); }
};

class MultiSelectScreenTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Drops any preference store left by an earlier test before the start-up and the slot
        // choice run.
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // The question asked before an extraction differs between slots, so the slot is fixed
        // here.
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        auto button = [&](const char* name) { return engine::UiFactory::CreateButton(name, &canvas->transform(), name); };
        armory.buttons.SetExtractAll(button("ExtractAll"));
        armory.buttons.SetEndMultiSelect(button("Done"));
        // Remembers the captions so they can be put back when the mode ends. It has to follow the
        // setters above, since there is no caption to keep before a button is set.
        armory.buttons.KeepLabels();
        // Cells 0, 1 and 2 hold cards worth 40, 30 and 20, all of the same rarity; the last one is
        // locked below.
        for (double soul : {40.0, 30.0, 20.0}) {
            auto card = std::make_shared<Item>(5, 0, 0, 0, 0, Rarity::Epic, engine::BigDouble(soul), CardType::Bow, 1);
            auto* cell = InventoryCardUI::CreateTemplate("Cell")->GetComponent<InventoryCardUI>();
            cell->itemData = card;
            armory.cells.push_back(cell);
            armory.owned.push_back(card);
        }
        armory.cells[2]->itemData->isLocked = true;
    }
    // The store is dropped once the base has finished, so nothing written here reaches the next
    // test.
    void TearDown() override {
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Hides the free function of the same name: in this fixture's tests the cells are real objects
    // and may be read.
    InventoryCardUI* Cell(int i) const { return armory.cells[static_cast<size_t>(i)]; }
    static bool Shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); }
    std::string ExtractAllLabel() const { return ArmoryButtons::Label(armory.buttons.ExtractAll().get()); }

    MultiSelection selection;
    FakeArmory armory;
};

TEST_F(MultiSelectScreenTest, ALongPressStartsItWhereAllowedAndTheLastCardLeavingEndsIt) {
    armory.lockMode = true;
    selection.Begin(armory, Cell(0));
    EXPECT_FALSE(selection.Active()) << "not in lock-select mode";
    armory.lockMode = false;
    armory.grid.SetShowingDeleted(true);
    selection.Begin(armory, Cell(0));
    EXPECT_FALSE(selection.Active()) << "not in the deleted-cards view";
    armory.grid.SetShowingDeleted(false);

    // The lone choice is kept in two places, in the grid and on the cell, and Begin has to clear
    // both.
    armory.grid.SetSingleSelected(Cell(1));
    Cell(1)->SetSingleSelected(true);
    selection.Begin(armory, Cell(0));
    ASSERT_TRUE(selection.Active());
    EXPECT_EQ(armory.grid.SingleSelected(), nullptr) << "the lone choice gives way";
    EXPECT_FALSE(Cell(1)->IsSingleSelected());
    EXPECT_EQ(ExtractAllLabel(), "Extract Selected");
    EXPECT_TRUE(armory.buttons.EndMultiSelect()->gameObject()->activeSelf());
    EXPECT_TRUE(Shown(Cell(0)->circleImage) && Shown(Cell(1)->circleImage));
    EXPECT_FALSE(Shown(Cell(2)->circleImage)) << "a locked card shows no circle";
    EXPECT_TRUE(Shown(Cell(0)->circleSelectedIndicator));
    // A long press while the mode is on does nothing, so cell 1 is neither added nor made a new
    // start.
    selection.Begin(armory, Cell(1));
    EXPECT_EQ(selection.Cells(), std::vector<InventoryCardUI*>{Cell(0)}) << "already on";

    // Ignored because the card is locked. The next tap, on an open card, joins the selection.
    selection.Tap(armory, Cell(2));
    selection.Tap(armory, Cell(1));
    EXPECT_EQ(selection.Cells(), (std::vector<InventoryCardUI*>{Cell(0), Cell(1)})) << "the locked card stays out";

    // The detail view still shows the second card: it is chosen alone again at the end.
    armory.selected = Cell(1)->itemData;
    // Tapping a chosen cell takes it out: {0, 1} becomes {1}, and the next tap leaves none, which
    // ends the mode without the Done button.
    selection.Tap(armory, Cell(0));
    selection.Tap(armory, Cell(1));
    EXPECT_FALSE(selection.Active());
    // The caption from before the mode, as kept by KeepLabels.
    EXPECT_EQ(ExtractAllLabel(), "ExtractAll");
    EXPECT_FALSE(armory.buttons.EndMultiSelect()->gameObject()->activeSelf());
    EXPECT_FALSE(Shown(Cell(0)->circleImage) || Shown(Cell(0)->circleSelectedIndicator));
    EXPECT_EQ(armory.grid.SingleSelected(), Cell(1));
    EXPECT_TRUE(Cell(1)->IsSingleSelected());
}

TEST_F(MultiSelectScreenTest, ExtractAllAsksForTheChosenCardsAndTheYesExtractsThemOnceTheModeIsOff) {
    // With the mode off the button's click goes on to the ordinary extract-all question.
    selection.OnExtractAllOrSelected(armory);
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"ask for all"}));

    selection.Begin(armory, Cell(0));
    selection.Tap(armory, Cell(1));
    armory.calls.clear();
    selection.OnExtractAllOrSelected(armory);
    // Without a dialog the click extracts nothing and leaves the mode on, so the same selection is
    // used again below.
    EXPECT_TRUE(armory.calls.empty()) << "no dialog on the screen: nothing asked";

    ConfirmationPanel* dialog = cardtest::MakeDialog("Dialog");
    armory.extraction.SetConfirmationPanel(dialog);
    // Two cards are chosen and one is protected, so the question speaks of 1 card and 40 soul
    // power, not 2 cards and 70.
    armory.protectedCard = Cell(1)->itemData;
    selection.OnExtractAllOrSelected(armory);
    EXPECT_EQ(dialog->titleText->text(), "Extract Selected");
    EXPECT_EQ(dialog->messageText->text(),
              "Extract 1 selected cards?\n\nYou will receive <b>40 <sprite name=\"SoulPowerIcon\"></b> (1 in no loadout)")
        << "a protected card is left out";
    // Asking alone changes nothing; the work waits for the yes.
    EXPECT_TRUE(armory.calls.empty());
    dialog->OnYesClicked();
    EXPECT_FALSE(selection.Active());
    // The cards are extracted with their screen updates deferred, so a single save, refresh and
    // button update follow the whole batch instead of one set for each card.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"extract later 40", "save", "refresh keeping", "extract all button"}));

    // The eternal slot pays gold time and names no loadouts.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    armory.protectedCard = nullptr;
    // The yes ended the mode, so the selection has to be started again.
    selection.Begin(armory, Cell(0));
    selection.Tap(armory, Cell(1));
    selection.AskToExtract(armory);
    // Only rarity decides the gold time: two Epic cards give twice the Epic minutes, and their
    // soul power of 40 and 30 plays no part. The expected text is built from the same helpers, so
    // a change to the rate does not break this check.
    EXPECT_EQ(dialog->messageText->text(), "Extract 2 selected cards?\n\nYou will receive <b><sprite name=\"goldcoin_0\"> " +
                                               CardExtraction::FormatGoldMinutes(2 * SoulArmoryManager::GetGoldMinutesForRarity(Rarity::Epic)) +
                                               "</b>");
}

}  // namespace
