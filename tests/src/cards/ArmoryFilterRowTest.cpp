// The filter row on its own: the deleted-cards button found by name or copied from the
// last filter, the row grown (never shrunk) to hold it, and the colours of the shown filter;
// with a host that stands in for the armory, what a tap does and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/ArmoryFilterRow.h"
#include "cards/ArmoryGrid.h"
#include "cards/ArmoryHooks.h"
#include "cards/DeletedCardHistory.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

// Each test starts with a row 100 units wide that holds three filters of 40 with a gap of 5. They
// already need 3 * 40 + 2 * 5 = 130, so the row is too narrow before a fourth button joins it.
class ArmoryFilterRowTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        row = engine::UiFactory::CreateNode("Row", &canvas->transform());
        row->sizeDelta = {100, 20};
        row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 5;
        engine::Button* bow = Make("Bow");
        engine::Button* armor = Make("Armor");
        engine::Button* spell = Make("Spell");
        // The filters are handed over in the order they stand in the row, at sibling indexes 0 to
        // 2, so the spell button is the last one and the next child lands at index 3.
        filters.SetFilters(bow, armor, spell);
    }
    // The size is set by hand because the widths expected below are sums of 40 for each button.
    engine::Button* Make(const char* name) {
        engine::Button* b = engine::UiFactory::CreateButton(name, &row->transform(), name);
        engine::RectTransform::Of(b->gameObject())->sizeDelta = {40, 20};
        return b;
    }
    engine::RectTransform* row = nullptr;
    ArmoryFilterRow filters;
};

TEST_F(ArmoryFilterRowTest, TheDeletedButtonIsTheRowsOwnOrACopyOfTheLastFilterAtItsEnd) {
    ASSERT_TRUE(filters.EnsureDeletedButton());
    const auto& deleted = filters.Deleted();
    EXPECT_EQ(deleted->gameObject()->name(), ArmoryFilterRow::DeletedCardsButtonName);
    EXPECT_EQ(deleted->transform().GetSiblingIndex(), 3);
    EXPECT_EQ(row->transform().childCount(), 4);
    // The result says that a button is there, not that this call made it: the second call also
    // returns true while the child count stays at 4.
    EXPECT_TRUE(filters.EnsureDeletedButton());
    EXPECT_EQ(row->transform().childCount(), 4) << "made once";

    // A screen that already has one by name keeps it.
    ArmoryFilterRow other;
    // This row object shares the three filters but has no deleted button of its own yet, so it can
    // only reach the existing one by looking through the row for its name.
    other.SetFilters(filters.Bow().get(), filters.Armor().get(), filters.Spell().get());
    ASSERT_TRUE(other.EnsureDeletedButton());
    EXPECT_EQ(other.Deleted(), deleted);
    EXPECT_EQ(row->transform().childCount(), 4);

    ArmoryFilterRow empty;
    EXPECT_FALSE(empty.EnsureDeletedButton()) << "no filter, no row to look in";
}

TEST_F(ArmoryFilterRowTest, TheRowGrowsToHoldEveryButtonAndNeverShrinks) {
    ASSERT_TRUE(filters.EnsureDeletedButton());
    filters.ExpandRowForDeletedButton();
    // Four buttons and three gaps give 160 + 15 = 175, up from 100.
    EXPECT_FLOAT_EQ(row->sizeDelta.x, 4 * 40 + 3 * 5);
    // 400 is wider than the 175 needed, so the second call has to leave it as it is.
    row->sizeDelta = {400, 20};
    filters.ExpandRowForDeletedButton();
    EXPECT_FLOAT_EQ(row->sizeDelta.x, 400);
}

TEST_F(ArmoryFilterRowTest, TheShownFilterAndTheDeletedViewTakeTheActiveColour) {
    ASSERT_TRUE(filters.EnsureDeletedButton());
    SoulArmoryTuning tuning;
    // Compares with the tuning's own colour instead of a literal, so a changed default does not
    // break the test.
    auto active = [&](const ArmoryFilterRow::ButtonRef& b) {
        return b->gameObject()->GetComponent<engine::Image>()->color == tuning.activeFilterColor;
    };
    filters.Paint(tuning, CardType::Armor, false);
    EXPECT_FALSE(active(filters.Bow()));
    EXPECT_TRUE(active(filters.Armor()));
    EXPECT_FALSE(active(filters.Spell()));
    EXPECT_FALSE(active(filters.Deleted()));
    // Armor was painted active just before, so this also checks that painting takes the colour off
    // the buttons that are no longer shown.
    filters.Paint(tuning, CardType::None, true);
    EXPECT_FALSE(active(filters.Armor()));
    EXPECT_TRUE(active(filters.Deleted()));

    filters.SetDeletedEnabled(false);
    EXPECT_FALSE(filters.Deleted()->interactable);
}

// The armory as the filter row sees it: its grid's filter, an empty history, its hooks, and
// the calls a tap makes, in order.
class FakeArmory final : public ArmoryFilterRow::Host {
public:
    SoulArmoryTuning tuning;
    ArmoryGrid grid;
    // Nothing is ever put in this history, so in these tests the deleted button can be enabled
    // only by the grid showing the deleted view.
    DeletedCardHistory history;
    ArmoryHooks hooks;
    std::vector<std::string> calls;
    engine::SubscriptionSet taps;

    const SoulArmoryTuning& ScreenTuning() const override { return tuning; }
    ArmoryGrid& Grid() override { return grid; }
    const DeletedCardHistory& DeletedCards() const override { return history; }
    const ArmoryHooks& Hooks() const override { return hooks; }
    // The flag is written as two different words, so a test can tell dropped lock changes from
    // applied ones.
    void EndLockSelectMode(bool apply) override { calls.push_back(apply ? "keep locks" : "drop locks"); }
    void UpdateInventoryDisplay(bool keepSelection) override {
        calls.push_back(keepSelection ? "refresh keeping" : "refresh");
    }
    void OnDeletedCardsButtonClicked() override { calls.push_back("deleted view"); }
    void KeepScreenTap(engine::Subscription tap) override {
        calls.push_back("tap kept");
        // The subscription is moved into the set and lives as long as this fake, which keeps the
        // tap bound until the test ends.
        taps += std::move(tap);
    }
};

TEST_F(ArmoryFilterRowTest, ATapDropsLockChangesTogglesTheTypeAndPaintsItAndAResetShowsEverything) {
    FakeArmory armory;
    auto active = [&](const ArmoryFilterRow::ButtonRef& b) {
        return b->gameObject()->GetComponent<engine::Image>()->color == armory.tuning.activeFilterColor;
    };
    // The lock changes are dropped before the refresh, and the refresh keeps the selection. The
    // three taps below, spell, bow, bow, take the grid's filter through Spell, Bow and None.
    filters.Apply(armory, CardType::Spell);
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"drop locks", "refresh keeping"}));
    EXPECT_EQ(armory.grid.Filter(), CardType::Spell);
    EXPECT_TRUE(active(filters.Spell()));
    filters.Apply(armory, CardType::Bow);
    EXPECT_EQ(armory.grid.Filter(), CardType::Bow) << "another type replaces the shown one";
    EXPECT_FALSE(active(filters.Spell()));
    filters.Apply(armory, CardType::Bow);
    EXPECT_EQ(armory.grid.Filter(), CardType::None) << "the shown type again shows every card";
    EXPECT_FALSE(active(filters.Bow()));

    armory.calls.clear();
    // Both values are set on the grid directly, which records no calls, so the list compared below
    // holds only what the reset asked for.
    armory.grid.SetFilter(CardType::Armor);
    armory.grid.SetShowingDeleted(true);
    filters.Reset(armory);
    EXPECT_EQ(armory.grid.Filter(), CardType::None);
    EXPECT_FALSE(armory.grid.ShowingDeleted());
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"refresh keeping"})) << "a reset leaves lock-select mode alone";
    EXPECT_FALSE(active(filters.Armor()));
}

TEST_F(ArmoryFilterRowTest, TheDeletedButtonIsBoundOnceAndOpensOnlyWithCardsToRestoreOrItsViewShown) {
    FakeArmory armory;
    int redrawn = 0;
    // The hook has to be set before the binding, because the binding is what raises it.
    armory.hooks.SetFilterButtonsRefresh([&] { ++redrawn; });
    // No button was made beforehand: this one call creates it, widens the row to 175, sets whether
    // it can be pressed and binds its tap.
    filters.BindDeletedButton(armory);
    ASSERT_TRUE(filters.Deleted());
    EXPECT_EQ(redrawn, 1) << "the folding row takes the new button in";
    EXPECT_FALSE(filters.Deleted()->interactable) << "nothing to restore";
    EXPECT_FLOAT_EQ(row->sizeDelta.x, 4 * 40 + 3 * 5);

    // Bound again (a second wake): the tap runs once, not twice.
    filters.BindDeletedButton(armory);
    // Clears the entries recorded while binding, so only what the raised click does is left to
    // compare.
    armory.calls.clear();
    // Raising the event directly runs the listener even though the button is not interactable at
    // this point.
    filters.Deleted()->onClick.Raise();
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"deleted view"}));

    armory.grid.SetShowingDeleted(true);
    // The button is brought up to date by this call after each change of the grid's flag.
    filters.RefreshDeletedButton(armory);
    EXPECT_TRUE(filters.Deleted()->interactable) << "open while its view shows, to leave it";
    armory.grid.SetShowingDeleted(false);
    filters.RefreshDeletedButton(armory);
    EXPECT_FALSE(filters.Deleted()->interactable);

    // A screen without filters has no row to put the button in: nothing is bound.
    ArmoryFilterRow bare;
    FakeArmory other;
    bare.BindDeletedButton(other);
    EXPECT_FALSE(bare.Deleted());
    // An empty list also means that no tap was handed to the host to keep.
    EXPECT_TRUE(other.calls.empty());
}

}  // namespace
