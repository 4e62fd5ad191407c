// The armory's card grid on its own, with a host that stands in for the armory: what a
// refresh lists and in which order, the filter, refreshes held back while the panel is
// closed, the selection found again after a rebuild (or the preview closed when its card
// is gone), multi-select carried over a rebuild, and the column count of a free grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryGrid.h"
#include "cards/CardIdentity.h"
#include "cards/CardInventory.h"
#include "cards/DeletedCardHistory.h"
#include "cards/InventoryCardUI.h"
#include "cards/MultiSelection.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

using engine::BigDouble;
using ItemRef = ArmoryGrid::ItemRef;

namespace {

// The armory as the grid sees it: its cards, which of them loadouts use (and how many),
// the deleted-card history, and the calls the grid makes, in order.
class FakeArmory final : public ArmoryGrid::Host {
public:
    SoulArmoryTuning tuning;
    ArmoryButtons buttons;
    CardInventory inventory;
    std::vector<std::pair<ItemRef, int>> usage;  // card → loadouts using it
    ItemRef worn;                                // in the current loadout
    DeletedCardHistory history;
    MultiSelection multi;
    ItemRef selected;
    std::vector<std::string> calls;

    const SoulArmoryTuning& ScreenTuning() const override { return tuning; }
    const ArmoryButtons& Buttons() const override { return buttons; }
    CardInventory& Inventory() override { return inventory; }
    const std::vector<ItemRef>& InventoryItems() const override { return inventory.Items(); }
    int GetInventoryLoadoutUsageRank(const ItemRef& card) const override {
        for (const auto& [c, n] : usage)
            if (c == card) return n;
        return 0;
    }
    bool IsItemEquippedInAnyLoadout(const ItemRef& card) const override { return GetInventoryLoadoutUsageRank(card) > 0; }
    bool InventoryContainsItemByIdentity(const ItemRef& card) const override { return inventory.Contains(card.get()); }
    int GetCurrentEquippedSlotIndex(const ItemRef& card) const override { return card && card == worn ? 0 : -1; }
    const DeletedCardHistory& DeletedCards() const override { return history; }
    engine::TimeSpan GetDeletedCardRestoreWindow() const override { return engine::TimeSpan::FromHours(48); }
    bool PurgeExpiredDeletedCards(bool) override {
        calls.push_back("purge");
        return false;
    }
    std::vector<ItemRef> ExtractableCards() const override {
        std::vector<ItemRef> out;
        for (const ItemRef& c : inventory.Items())
            if (!c->isLocked) out.push_back(c);
        return out;
    }
    ItemRef SelectedCard() const override { return selected; }
    void SelectCard(const ItemRef& card) override { selected = card; }
    MultiSelection& Multi() override { return multi; }
    void EndMultiSelectMode() override {
        calls.push_back("endMulti");
        multi.End();
    }
    void ClearSingleSelectionAndPreview() override { calls.push_back("clearSelection"); }
    void CloseCardPreview() override {
        calls.push_back("closePreview");
        selected = nullptr;
    }
    void UpdateDeletedCardsButtonState() override { calls.push_back("deletedButton"); }
    SoulArmoryManagerBody* CellOwner() override { return nullptr; }
};

class ArmoryGridTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        content = engine::UiFactory::CreateNode("Content", &canvas->transform());
        content->sizeDelta = {600, 800};
        layout = content->gameObject()->AddComponent<engine::GridLayoutGroup>();
        layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        layout->constraintCount = 4;
        layout->cellSize = {120, 160};
        layout->spacing = {12, 48};
        grid.SetContent(content);
        grid.SetCellTemplate(InventoryCardUI::CreateTemplate("Cell"));
        host.tuning.disableInventoryCardsWhenPanelInactive = false;
        auto button = [&](const char* name) { return engine::UiFactory::CreateButton(name, &canvas->transform(), name); };
        host.buttons.SetEquip(button("Equip"));
        host.buttons.SetUnequip(button("Unequip"));
        host.buttons.SetExtract(button("Extract"));
        host.buttons.SetExtractAll(button("ExtractAll"));
    }
    void TearDown() override {
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    static ItemRef Card(Rarity rarity, CardType type = CardType::Bow, double soul = 40) {
        return std::make_shared<Item>(5, 0, 0, 0, 0, rarity, BigDouble(soul), type, 1);
    }
    ItemRef Add(Rarity rarity, CardType type = CardType::Bow, double soul = 40) {
        ItemRef card = Card(rarity, type, soul);
        host.inventory.Add(card);
        return card;
    }
    // The content's children: "cell" for a cell, else the child's name.
    std::vector<std::string> Children() const {
        std::vector<std::string> out;
        engine::Transform& t = content->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            engine::GameObject* g = t.GetChild(i)->gameObject();
            out.push_back(g->GetComponent<InventoryCardUI>() ? "cell" : g->name());
        }
        return out;
    }
    std::vector<ItemRef> CellCards() const {
        std::vector<ItemRef> out;
        for (InventoryCardUI* c : grid.Cells()) out.push_back(c->itemData);
        return out;
    }
    static bool Shown(const engine::Ref<engine::Button>& b) { return b->gameObject()->activeSelf(); }

    ArmoryGrid grid;
    FakeArmory host;
    engine::RectTransform* content = nullptr;
    engine::GridLayoutGroup* layout = nullptr;
};

TEST_F(ArmoryGridTest, ARefreshListsLoadoutCardsFirstThenStartsTheRestOnANewRow) {
    const ItemRef looseRare = Add(Rarity::Rare), usedTwice = Add(Rarity::Common), looseEpic = Add(Rarity::Epic),
                  usedOnce = Add(Rarity::Common), artifact = Add(Rarity::Legendary, CardType::Artifact, 0);
    host.usage = {{usedTwice, 2}, {usedOnce, 1}};
    grid.Refresh(host, false);
    EXPECT_EQ(CellCards(), (std::vector<ItemRef>{usedTwice, usedOnce, looseEpic, looseRare, artifact}));
    EXPECT_EQ(host.InventoryItems(), CellCards()) << "the inventory itself is sorted";
    EXPECT_EQ(Children(), (std::vector<std::string>{"cell", "cell", "InventoryRuntimeSpacer", "InventoryRuntimeSpacer",
                                                    "cell", "cell", "cell", "InventoryRuntimeHeader",
                                                    "InventoryRuntimeHeader"}));
    EXPECT_EQ(content->transform().GetChild(7)->gameObject()->GetComponent<engine::Label>()->text(),
              "Loadout Cards (2)");
    EXPECT_EQ((std::vector<std::string>(host.calls.begin(), host.calls.begin() + 3)),
              (std::vector<std::string>{"endMulti", "clearSelection", "purge"}))
        << "a refresh that drops the selection ends multi-select and closes the preview first";
    EXPECT_EQ(host.calls.back(), "deletedButton");
    EXPECT_TRUE(host.buttons.ExtractAll()->interactable);

    // A rebuild hands the cells back: no leftovers, the same count.
    grid.Refresh(host, true);
    EXPECT_EQ(Children().size(), 9u);

    // The filter keeps one kind; the same kind again turns it off.
    grid.ToggleFilter(CardType::Artifact);
    grid.Refresh(host, true);
    EXPECT_EQ(CellCards(), std::vector<ItemRef>{artifact});
    EXPECT_EQ(Children(), std::vector<std::string>{"cell"}) << "no loadout section: no headers";
    grid.ToggleFilter(CardType::Artifact);
    EXPECT_EQ(grid.Filter(), CardType::None);

    // The eternal slot hides the cards its loadout wears and draws no sections.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    grid.Refresh(host, false);
    EXPECT_EQ(CellCards(), (std::vector<ItemRef>{looseEpic, looseRare, artifact}));
    EXPECT_EQ(Children(), std::vector<std::string>(3, "cell"));
}

TEST_F(ArmoryGridTest, ARefreshWaitsWhileThePanelIsClosedAndRunsOnceOnOpening) {
    host.tuning.disableInventoryCardsWhenPanelInactive = true;
    Add(Rarity::Rare);
    EXPECT_FALSE(grid.SetRuntimeActive(false, true, host.tuning)) << "nothing held back yet";
    EXPECT_FALSE(content->gameObject()->activeSelf());
    grid.Refresh(host, false);
    EXPECT_TRUE(grid.RefreshPending());
    EXPECT_TRUE(Children().empty());
    EXPECT_TRUE(host.calls.empty()) << "a held-back refresh touches nothing";

    EXPECT_FALSE(grid.SetRuntimeActive(true, false, host.tuning)) << "opened without flushing";
    EXPECT_TRUE(content->gameObject()->activeSelf());
    EXPECT_TRUE(grid.SetRuntimeActive(true, true, host.tuning));
    grid.Refresh(host, true);
    EXPECT_FALSE(grid.RefreshPending());
    EXPECT_EQ(Children().size(), 1u);

    // Without the switch the grid always shows and never waits.
    host.tuning.disableInventoryCardsWhenPanelInactive = false;
    EXPECT_FALSE(grid.SetRuntimeActive(false, true, host.tuning));
    EXPECT_TRUE(content->gameObject()->activeSelf());
    EXPECT_FALSE(grid.ShouldDefer(host.tuning));
}

TEST_F(ArmoryGridTest, AKeptSelectionIsFoundAgainAndAGoneOneClosesThePreview) {
    const ItemRef a = Add(Rarity::Rare), b = Add(Rarity::Epic);
    host.selected = a;
    grid.Refresh(host, true);
    InventoryCardUI* chosen = grid.SingleSelected();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->itemData, a);
    EXPECT_EQ(host.selected, a);

    // A card read again from the save is a new object with the same id: still the same card.
    ItemRef again = std::make_shared<Item>(*a);
    host.inventory.Assign({again, b});
    grid.Refresh(host, true);
    ASSERT_NE(grid.SingleSelected(), nullptr);
    EXPECT_EQ(grid.SingleSelected()->itemData, again);
    EXPECT_EQ(host.selected, a) << "the selection is the card chosen, found again by identity";

    // Gone from the inventory and not worn: the preview closes and its buttons go.
    host.inventory.Assign({b});
    for (auto* btn : {host.buttons.Equip().get(), host.buttons.Unequip().get(), host.buttons.Extract().get()})
        btn->gameObject()->SetActive(true);
    host.calls.clear();
    grid.Refresh(host, true);
    EXPECT_EQ(grid.SingleSelected(), nullptr);
    EXPECT_EQ(host.selected, nullptr);
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "closePreview"), host.calls.end());
    EXPECT_FALSE(Shown(host.buttons.Equip()));
    EXPECT_FALSE(Shown(host.buttons.Unequip()));
    EXPECT_FALSE(Shown(host.buttons.Extract()));

    // A worn card the inventory no longer lists stays chosen...
    host.worn = b;
    host.usage = {{b, 1}};
    host.selected = b;
    host.inventory.Assign({});
    grid.Refresh(host, true);
    EXPECT_EQ(host.selected, b) << "worn in the current loadout";
    // ...but not in the eternal slot, whose grid hides what its loadout wears.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    host.inventory.Assign({b});
    grid.Refresh(host, true);
    EXPECT_EQ(host.selected, nullptr);
}

TEST_F(ArmoryGridTest, MultiSelectSurvivesAKeepingRebuildWithoutTheCardsLockedMeanwhile) {
    const ItemRef a = Add(Rarity::Rare);
    Add(Rarity::Epic);
    const ItemRef c = Add(Rarity::Common);
    grid.Refresh(host, false);
    auto cellOf = [&](const ItemRef& card) {
        for (InventoryCardUI* cell : grid.Cells())
            if (cell->itemData == card) return cell;
        return static_cast<InventoryCardUI*>(nullptr);
    };
    host.multi.Start(cellOf(a));
    host.multi.Add(cellOf(c));
    c->isLocked = true;
    grid.Refresh(host, true);
    ASSERT_TRUE(host.multi.Active());
    ASSERT_EQ(host.multi.Cells().size(), 1u);
    EXPECT_EQ(host.multi.Cells()[0], cellOf(a)) << "the new cell of the same card";
    EXPECT_TRUE(host.buttons.ExtractAll()->interactable);

    // Nothing left to carry over: multi-select ends.
    a->isLocked = true;
    host.calls.clear();
    grid.Refresh(host, true);
    EXPECT_FALSE(host.multi.Active());
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "endMulti"), host.calls.end());
}

TEST_F(ArmoryGridTest, AFreeGridFitsAsManyColumnsAsItsWidthHolds) {
    layout->constraint = engine::GridLayoutGroup::Constraint::Flexible;
    layout->constraintCount = 2;
    layout->padding = {10, 10, 0, 0};
    struct Case {
        float width;
        int columns;
    };
    // A cell and its spacing take 132 units; the last cell needs no spacing after it.
    const Case cases[] = {{20 + 120, 1}, {20 + 252, 2}, {20 + 251, 1}, {20 + 516, 4}, {600, 4}, {0, 2}};
    for (const Case& c : cases) {
        content->sizeDelta = {c.width, 800};
        if (c.width == 0) content->transform().SetParent(nullptr, false);  // no width anywhere: the constraint
        EXPECT_EQ(grid.ColumnCount(), c.columns) << c.width;
    }
    ArmoryGrid none;
    EXPECT_EQ(none.ColumnCount(), 1) << "no content: one column";
}

}  // namespace
