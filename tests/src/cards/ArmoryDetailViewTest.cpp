// The detail view on its own: shown only while it is in the hierarchy, its card view the
// container's first child, and a made view cleared away (destroyed when it has no pool); the
// equipped row it covers found where the screen names none. On the screen, with a host that
// stands in for the armory: the buttons each kind of card gets, a tap on the chosen cell or
// the shown slot closing the view, and the equipped row given back as it was.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryDetailView.h"
#include "cards/ArmoryEquippedSlots.h"
#include "cards/ArmoryGrid.h"
#include "cards/ArmoryLvlUpScreen.h"
#include "cards/Card.h"
#include "cards/CardViewTemplates.h"
#include "cards/DeletedCardHistory.h"
#include "cards/InventoryCardUI.h"
#include "cards/Item.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

// Adds nothing to the engine fixture: the two tests below build their own nodes, since each needs
// a different hierarchy.
class ArmoryDetailViewTest : public vtest::EngineTest {};

// Walks one view from unset to cleared. Frame() stands between ClearInstance and the child count
// because a destroyed node is only expected to be gone from its parent once a frame has run.
TEST_F(ArmoryDetailViewTest, TheViewShowsItsContainersFirstCardAndClearsWhatItMade) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::GameObject* screen = engine::UiFactory::CreateNode("Screen", &canvas->transform())->gameObject();
    engine::GameObject* view = engine::UiFactory::CreateNode("CardView", &screen->transform())->gameObject();
    engine::RectTransform* container = engine::UiFactory::CreateNode("Preview", &view->transform());
    ArmoryDetailView detail;
    EXPECT_FALSE(detail.Visible()) << "no view";
    EXPECT_EQ(detail.ShownCardView(), nullptr);
    detail.SetView(view, container);
    EXPECT_TRUE(detail.Visible());
    // Only the parent is switched off here and the view's own flag is left alone, so Visible() has
    // to answer for the whole chain above the view.
    screen->SetActive(false);
    EXPECT_FALSE(detail.Visible()) << "hidden with the screen above it";
    screen->SetActive(true);

    EXPECT_EQ(detail.ShownCardView(), nullptr) << "an empty container";
    engine::GameObject* first = engine::UiFactory::CreateNode("First", &container->transform())->gameObject();
    engine::UiFactory::CreateNode("Second", &container->transform());
    EXPECT_EQ(detail.ShownCardView(), first);

    // Hands over a card the view did not make itself, so that ClearInstance has one without a pool
    // to dispose of. The container holds two children at this point, and the count of 1 further
    // down means that "Second" was left alone.
    detail.SetInstance(first);
    detail.ClearInstance();
    EXPECT_EQ(detail.Instance(), nullptr);
    Frame();
    EXPECT_EQ(container->transform().childCount(), 1) << "a view without a pool is destroyed";
    detail.ClearInstance();  // nothing made: nothing happens
    EXPECT_EQ(container->transform().childCount(), 1);
}

// Three views are tried against one hierarchy, which holds a sibling with the looked-for name as
// well as a row with a slot in it. Each view is given one more source than the last, so the result
// shows which source wins.
TEST_F(ArmoryDetailViewTest, TheEquippedRowIsTheHandedOneElseTheSlotsParentElseTheViewsSiblingByName) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::GameObject* screen = engine::UiFactory::CreateNode("Screen", &canvas->transform())->gameObject();
    engine::GameObject* view = engine::UiFactory::CreateNode("CardView", &screen->transform())->gameObject();
    engine::GameObject* named = engine::UiFactory::CreateNode("EquipedView", &screen->transform())->gameObject();
    engine::GameObject* row = engine::UiFactory::CreateNode("Row", &screen->transform())->gameObject();
    ArmoryEquippedSlots slots;

    ArmoryDetailView bySibling;
    // Searching with nothing to go on must leave the root null, and must not stop a later search
    // from finding it: the same object succeeds below once it has a view.
    bySibling.FindEquippedRoot(slots);
    EXPECT_EQ(bySibling.EquippedRoot(), nullptr) << "no view, no holders: nothing to find";
    bySibling.SetView(view, nullptr);
    bySibling.FindEquippedRoot(slots);
    EXPECT_EQ(bySibling.EquippedRoot(), named) << "the older spelling counts too";

    // A null holder goes in first, so the search has to pass over it and take the parent of the
    // second one. The named sibling is still there, which shows that holders come before the name.
    slots.AddHolder(nullptr);
    slots.AddHolder(engine::UiFactory::CreateNode("Slot", &row->transform()));
    ArmoryDetailView byHolders;
    byHolders.SetView(view, nullptr);
    byHolders.FindEquippedRoot(slots);
    EXPECT_EQ(byHolders.EquippedRoot(), row) << "the first holder there is";

    ArmoryDetailView handed;
    // The screen is neither the slot's parent nor the named sibling, so getting it back proves
    // that a root handed over beforehand is not replaced by the search.
    handed.SetEquippedRoot(screen);
    handed.FindEquippedRoot(slots);
    EXPECT_EQ(handed.EquippedRoot(), screen);
}

using ItemRef = ArmoryDetailView::ItemRef;

// The armory as the detail view sees it: its buttons, templates, grid and history, the worn
// cards with their slots, which cards the loadouts use, and the calls made.
class FakeArmory final : public ArmoryDetailView::Host {
public:
    SoulArmoryTuning tuning;
    ArmoryButtons buttons;
    CardViewTemplates templates;
    ArmoryGrid grid;
    DeletedCardHistory history;
    ArmoryLvlUpScreen lvlUp;
    // The index is the slot number, and a null entry is an empty slot.
    std::array<ItemRef, 3> worn;
    ArmoryEquippedSlots slots;
    std::vector<ItemRef> inOtherLoadouts, applicable;
    // Filled in call order by the overrides that act on the armory. The queries leave no trace
    // here, so a test can compare the whole list.
    std::vector<std::string> calls;

    const SoulArmoryTuning& ScreenTuning() const override { return tuning; }
    const ArmoryButtons& Buttons() const override { return buttons; }
    const CardViewTemplates& Templates() const override { return templates; }
    ArmoryGrid& Grid() override { return grid; }
    const DeletedCardHistory& DeletedCards() const override { return history; }
    const ArmoryLvlUpScreen& LvlUp() const override { return lvlUp; }
    void OnAbortUpgradeClicked() override { calls.push_back("abort"); }
    void CloseCompareView() override { calls.push_back("close compare"); }
    void RefreshCompareButtonState(const ItemRef&) override { calls.push_back("compare button"); }
    void EndMultiSelectMode() override { calls.push_back("end multi-select"); }
    void ClearNewCardState(const ItemRef&) override { calls.push_back("seen"); }
    // A card worn now counts without being listed in inOtherLoadouts. A card that is only in that
    // list gives true here but -1 from GetCurrentEquippedSlotIndex, and that difference separates
    // "in some loadout" from "worn now".
    bool IsItemEquippedInAnyLoadout(const ItemRef& card) const override {
        return GetCurrentEquippedSlotIndex(card) >= 0 || Has(inOtherLoadouts, card);
    }
    int GetCurrentEquippedSlotIndex(const ItemRef& card) const override {
        // The null check on the card matters because empty slots are null too: without it, a null
        // card would match the first empty slot and come back as worn.
        for (size_t i = 0; i < worn.size(); ++i)
            if (card && worn[i] == card) return static_cast<int>(i);
        return -1;
    }
    bool CanApplyEternalInventoryItem(const ItemRef& card, bool) const override { return Has(applicable, card); }
    const std::array<ItemRef, 3>& WornCards() const override { return worn; }
    const ArmoryEquippedSlots& EquippedSlots() const override { return slots; }

private:
    // Compares pointers, not card values. Two cards made with the same stats are still different
    // cards, so a test must pass on the very ItemRef it put in the list.
    static bool Has(const std::vector<ItemRef>& cards, const ItemRef& card) {
        for (const ItemRef& c : cards)
            if (c == card) return true;
        return false;
    }
};

// Puts the detail view on a screen beside its equipped row, with the fake armory as host.
// Preferences, save slot and clock are reached through static calls rather than through the
// fixture, so SetUp sets them anew for each test.
class DetailScreenTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        // Holds the clock at one moment, so nothing that reads it can differ from run to run.
        engine::WallClock::SetSource([] {
            return engine::DateTime::FromParts(2026, 5, 20, 12, 0, 0, 0, engine::DateTimeKind::Utc).value();
        });
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        screen = engine::UiFactory::CreateNode("Screen", &canvas->transform())->gameObject();
        row = engine::UiFactory::CreateNode("EquippedView", &screen->transform())->gameObject();
        view = engine::UiFactory::CreateNode("CardView", &screen->transform())->gameObject();
        detail.SetView(view, engine::UiFactory::CreateNode("Preview", &view->transform()));
        // No holders have been added yet, so the row is found by its name as the view's sibling.
        // The holders made at the end of SetUp go under this same row.
        detail.FindEquippedRoot(armory.slots);
        // The name doubles as the label, which is why the expected strings below can read "Equip".
        auto button = [&](const char* name) { return engine::UiFactory::CreateButton(name, &view->transform(), name); };
        ArmoryButtons& b = armory.buttons;
        b.SetEquip(button("Equip"));
        b.SetUnequip(button("Unequip"));
        b.SetUpgrade(button("Upgrade"));
        b.SetExtract(button("Extract"));
        b.SetExtractAll(button("ExtractAll"));
        b.SetClosePreview(button("Close"));
        // The label for the Normal slot; the eternal slot and the deleted-cards view put "Apply"
        // and "Restore" in its place.
        b.SetEquipLabel("Equip");
        armory.templates.SetCard(::Card::CreateTemplate("SoulCard", nullptr));
        for (int i = 0; i < 3; ++i) armory.slots.AddHolder(engine::UiFactory::CreateNode("Slot", &row->transform()));
    }
    void TearDown() override {
        // The clock source outlives the fixture, so it must be put back or later tests would run
        // at the frozen time.
        engine::WallClock::ResetSource();
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Each call makes a new Item with the same stats. Only the type and the lock differ, so a
    // difference in the buttons offered comes from those or from what the armory says about the
    // card.
    static ItemRef Make(CardType type, bool locked = false) {
        auto card = std::make_shared<Item>(5, 0, 0, 0, 0, Rarity::Rare, engine::BigDouble(40.0), type, 1);
        card->isLocked = locked;
        return card;
    }
    // Which of equip, unequip, upgrade, extract show, and whether extract takes a tap.
    std::string Offered() const {
        const ArmoryButtons& b = armory.buttons;
        // Reads the button's own flag, not whether it can be seen, so the answer does not change
        // merely because the view above it is hidden. All four buttons must be set, as none is
        // checked for null.
        auto on = [](const engine::Ref<engine::Button>& x) { return x->gameObject()->activeSelf(); };
        std::string out;
        // Uses the label showing now, so "Apply" and "Restore" turn up in the result. Every part
        // but the extract one ends in a space: a worn card gives "unequip upgrade " with the space
        // at the end.
        if (on(b.Equip())) out += ArmoryButtons::Label(b.Equip().get()) + " ";
        if (on(b.Unequip())) out += "unequip ";
        if (on(b.Upgrade())) out += "upgrade ";
        if (on(b.Extract())) out += b.Extract()->interactable ? "extract" : "extract(locked)";
        return out;
    }

    engine::GameObject* screen = nullptr;
    engine::GameObject* row = nullptr;
    engine::GameObject* view = nullptr;
    FakeArmory armory;
    ArmoryDetailView detail;
};

TEST_F(DetailScreenTest, EachKindOfCardGetsItsButtons) {
    const ItemRef bow = Make(CardType::Bow), locked = Make(CardType::Bow, true), worn = Make(CardType::Armor),
                  artifact = Make(CardType::Artifact), elsewhere = Make(CardType::Spell);
    armory.worn[1] = worn;
    // In a loadout but not worn now: its slot index is -1, so the Normal slot offers Equip and not
    // unequip, while the eternal slot offers nothing at all.
    armory.inOtherLoadouts = {elsewhere};
    struct Case {
        ItemRef card;
        SaveSlot slot;
        std::string offered;
    };
    const std::vector<Case> cases = {
        {bow, SaveSlot::Normal, "Equip upgrade extract"},
        {locked, SaveSlot::Normal, "Equip upgrade extract(locked)"},
        {worn, SaveSlot::Normal, "unequip upgrade "},
        {artifact, SaveSlot::Normal, ""},
        {elsewhere, SaveSlot::Normal, "Equip upgrade extract"},
        {bow, SaveSlot::Eternal, "extract"},                  // nothing it can be applied to
        {elsewhere, SaveSlot::Eternal, ""},                   // a loadout's card stays put there
    };
    for (const Case& c : cases) {
        // The slot has to be switched before Show, since the same card gets different buttons in
        // each: the bow has three in Normal and only extract in Eternal.
        SaveSlotManager::UseSlot(c.slot, false);
        detail.Show(armory, c.card, true);
        EXPECT_EQ(detail.Selected(), c.card);
        EXPECT_EQ(Offered(), c.offered) << static_cast<int>(c.card->cardType) << " in slot " << static_cast<int>(c.slot);
    }
    // Still in the eternal slot, because the last case in the list left it there. Putting a Normal
    // case last would change what this step expects.
    armory.applicable = {bow};
    detail.Show(armory, bow, true);
    EXPECT_EQ(Offered(), "Apply extract") << "the eternal slot applies what it can";

    // The deleted-cards view offers the restore alone.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    armory.history.Record(*bow, engine::BigDouble(40.0), engine::BigDouble(0.0), false);
    // Shows a different card first, since the bow is still selected from the step above. The calls
    // are cleared afterwards, so the list checked below belongs to the last Show alone.
    detail.Show(armory, locked, true);
    armory.grid.SetShowingDeleted(true);
    armory.calls.clear();
    detail.Show(armory, bow, false);
    EXPECT_EQ(Offered(), "Restore ");
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"close compare", "seen", "close compare"}))
        << "another card was shown: its compare view closes, and the restore has none";
}

// One view is driven by cells, then by slots, then by the close button. The steps build on each
// other: each part starts from the closed view that the one before it left.
TEST_F(DetailScreenTest, TheChosenCellOrTheShownSlotAgainClosesTheViewAndGivesTheRowBack) {
    const ItemRef a = Make(CardType::Bow), b = Make(CardType::Spell), worn = Make(CardType::Armor);
    auto* cellA = InventoryCardUI::CreateTemplate("A")->GetComponent<InventoryCardUI>();
    auto* cellB = InventoryCardUI::CreateTemplate("B")->GetComponent<InventoryCardUI>();
    cellA->itemData = a;
    cellB->itemData = b;

    detail.ChooseCell(armory, cellA);
    EXPECT_TRUE(detail.Visible());
    EXPECT_FALSE(row->activeSelf()) << "the view covers the equipped row";
    EXPECT_EQ(armory.grid.SingleSelected(), cellA);
    ASSERT_TRUE(detail.ShownCard());
    EXPECT_EQ(detail.ShownCard()->boundItem, a);
    // Another cell while the view is open switches the card without closing: the mark moves from A
    // to B. Only the same cell a second time closes the view.
    detail.ChooseCell(armory, cellB);
    EXPECT_FALSE(cellA->IsSingleSelected());
    EXPECT_TRUE(cellB->IsSingleSelected());
    EXPECT_EQ(detail.Selected(), b);
    detail.ChooseCell(armory, cellB);
    EXPECT_FALSE(detail.Visible());
    EXPECT_EQ(detail.Selected(), nullptr);
    EXPECT_EQ(armory.grid.SingleSelected(), nullptr);
    EXPECT_TRUE(row->activeSelf()) << "given back as it was";

    // A worn slot shows the card its view was made for; the same slot again closes the view.
    armory.worn[1] = worn;
    // Both settings are needed: the slot's view tells ChooseSlot which card to show, and worn[1]
    // makes the host answer 1 for it, which gives the unequip button.
    armory.slots.Show(1, ::Card::CreateTemplate("SlotCard", nullptr), worn, false);
    armory.calls.clear();
    detail.ChooseSlot(armory, 1);
    EXPECT_EQ(armory.calls.front(), "end multi-select");
    EXPECT_EQ(detail.Selected(), worn);
    EXPECT_EQ(Offered(), "unequip upgrade ");
    detail.ChooseSlot(armory, 1);
    EXPECT_FALSE(detail.Visible());
    detail.ChooseSlot(armory, 2);  // an empty slot: nothing to show
    EXPECT_FALSE(detail.Visible());

    // A row hidden before the view opened stays hidden after it.
    row->SetActive(false);
    // The earlier close cleared the selection, so cell A opens the view afresh here and does not
    // count as a second tap.
    detail.ChooseCell(armory, cellA);
    detail.OnCloseButton(armory);
    EXPECT_FALSE(detail.Visible());
    EXPECT_FALSE(row->activeSelf());
    EXPECT_EQ(Offered(), "") << "the close button hides the detail buttons";
}

}  // namespace
