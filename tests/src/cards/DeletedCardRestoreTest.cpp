// The deleted-card history's rules on a fake armory: a restore pays back exactly what the
// extraction paid and only when the player has it, a card past its window or owned again only
// leaves the list, writes wait out a slot switch, a load drops and writes away the expired
// entries, and the deleted-cards button flips the grid's view.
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
#include "cards/CardLoadouts.h"
#include "cards/DeletedCardHistory.h"
#include "cards/DeletedCardRestore.h"
#include "cards/Item.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "support/EngineFixture.h"

using engine::BigDouble;
using engine::TimeSpan;

namespace {

using ItemRef = DeletedCardRestore::ItemRef;

// Tests the DeletedCardRestore functions through a host with a real history, inventory, loadouts
// and grid, whose scene-side calls are merely logged by name. The functions reach the armory
// through that host, so a test prepares its fields, calls a function and compares the soul power,
// the lists and the logged calls. What was written is read back by a separate history object,
// because the host's own history shows memory and not the store. Time comes from the fixture's
// now, which the tests shift to age entries.
class FakeArmory final : public DeletedCardRestore::Host {
public:
    SoulArmoryTuning tuning;
    DeletedCardHistory history;
    CardInventory inventory;
    CardLoadouts loadouts;
    ArmoryButtons buttons;
    ArmoryGrid grid;
    BigDouble soul{0.0};
    // Names of the logged calls in the order they came. Tests compare the whole list, so an extra,
    // missing or reordered call fails them. Payments are not in it; they show in soul.
    std::vector<std::string> calls;

    FakeArmory() { loadouts.Reset(3); }

    const SoulArmoryTuning& ArmoryTuning() const override { return tuning; }
    DeletedCardHistory& History() override { return history; }
    const DeletedCardHistory& DeletedCards() const override { return history; }
    bool IsShowingDeletedCards() const override { return grid.ShowingDeleted(); }
    const BigDouble& TotalSoulPower() const override { return soul; }
    // Keeps the total instead of drawing it, and TotalSoulPower returns it from then on. A refund
    // of 40 taken from 45 is therefore read back as 5.
    void UpdateSoulPowerText(const BigDouble& total) override { soul = total; }
    CardInventory& Inventory() override { return inventory; }
    // This and the loadout question below are answered by the real containers, so a test makes a
    // card owned by putting it into one of them.
    bool InventoryContainsItemByIdentity(const ItemRef& card) const override {
        return inventory.Contains(card.get());
    }
    bool IsItemEquippedInAnyLoadout(const ItemRef& card) const override {
        return !loadouts.IndicesHolding(card).empty();
    }
    void SaveAllCardLoadouts() override { calls.push_back("save loadouts"); }
    const ArmoryButtons& Buttons() const override { return buttons; }
    ArmoryGrid& Grid() override { return grid; }
    // The flag is dropped here and in UpdateInventoryDisplay, so the log does not tell which value
    // was passed.
    void EndLockSelectMode(bool) override { calls.push_back("end lock"); }
    void ClearSingleSelectionAndPreview() override { calls.push_back("clear selection"); }
    void UpdateInventoryDisplay(bool) override { calls.push_back("grid"); }
    void UpdateFilterButtonVisuals() override { calls.push_back("filters"); }
    void UpdateDeletedCardsButtonState() override { calls.push_back("deleted button"); }
};

class DeletedCardRestoreTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        engine::WallClock::SetSource([this] { return now; });
        // Two days are 48 hours: entries 1 or 47 hours old can still be restored, one of 49 hours
        // cannot.
        armory.tuning.deletedCardRestoreDays = 2;
    }
    void TearDown() override {
        engine::WallClock::ResetSource();
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    static ItemRef Card(double soulPower = 40) {
        return std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Rare, BigDouble(soulPower), CardType::Bow, 1);
    }
    // Goes through DeletedCardRestore::Record and not straight to the history, so the purge that
    // comes with a record runs too, and it runs while the clock is set back. An hour is 3600 * 1e7
    // = 36,000,000,000 ticks.
    void RecordHoursAgo(const ItemRef& card, double hours, double soulRefund, bool save = false) {
        const engine::DateTime at = now;
        now = engine::DateTime(at.Ticks() - static_cast<int64_t>(hours * 3600 * 1e7), engine::DateTimeKind::Utc);
        DeletedCardRestore::Record(armory, card, BigDouble(soulRefund), BigDouble(0.0), false, save);
        now = at;
    }
    // The list as the store holds it.
    static size_t Stored() {
        // Loading into a fresh object leaves the host's list and its dirty flag alone.
        DeletedCardHistory stored;
        stored.Load();
        return stored.Entries().size();
    }

    engine::DateTime now = engine::DateTime::FromParts(2026, 5, 20, 12, 0, 0, 0, engine::DateTimeKind::Utc).value();
    FakeArmory armory;
};

TEST_F(DeletedCardRestoreTest, ARestorePaysBackWhatTheExtractionPaidOnlyWhenThePlayerHasIt) {
    const ItemRef card = Card();
    RecordHoursAgo(card, 1, 40, true);
    EXPECT_EQ(Stored(), 1u) << "written at once when asked";

    // One short of the refund of 40. A refused restore must leave the balance, the inventory and
    // the entry as they were and refresh nothing; 45 further down covers it and leaves 5.
    armory.soul = BigDouble(39.0);
    EXPECT_FALSE(DeletedCardRestore::Restore(armory, card));
    EXPECT_EQ(armory.soul, BigDouble(39.0));
    EXPECT_TRUE(armory.inventory.Empty());
    EXPECT_EQ(armory.history.Entries().size(), 1u) << "kept for another try";
    EXPECT_TRUE(armory.calls.empty());

    armory.soul = BigDouble(45.0);
    ASSERT_TRUE(DeletedCardRestore::Restore(armory, card));
    EXPECT_EQ(armory.soul, BigDouble(5.0));
    ASSERT_EQ(armory.inventory.Count(), 1u);
    const ItemRef back = armory.inventory.At(0);
    // Compared by identity, since the restored card need not be the same object that was recorded.
    EXPECT_TRUE(IsSameCard(back.get(), card.get()));
    EXPECT_TRUE(back->restoredFromDeletedHistory) << "so a second extraction pays the codex and currency nothing";
    EXPECT_FALSE(back->isNewlyAcquired);
    EXPECT_TRUE(armory.history.Empty());
    EXPECT_EQ(Stored(), 0u);
    // The order counts as well: the loadouts are saved, then the selection is cleared, and the
    // grid is redrawn last, when the card is back.
    EXPECT_EQ(armory.calls, (std::vector<std::string>{"save loadouts", "clear selection", "grid"}));
    EXPECT_FALSE(DeletedCardRestore::Restore(armory, card)) << "once only";
}

TEST_F(DeletedCardRestoreTest, ACardPastItsWindowOrOwnedAgainOnlyLeavesTheList) {
    const ItemRef expired = Card(), owned = Card(), inLoadout = Card();
    // These two records run with the clock one hour back. Had the 49-hour entry been there
    // already, they would have seen it as 48 hours old, which is past the window, and dropped it
    // before the restore was tried.
    RecordHoursAgo(owned, 1, 40);
    RecordHoursAgo(inLoadout, 1, 40);
    RecordHoursAgo(expired, 49, 40);  // last: each record drops the expired entries before it
    // One card goes into the inventory and the other into a loadout, both as the items rebuilt
    // from their entries, so each kind of ownership has to block the restore by itself.
    armory.inventory.Add(DeletedCardHistory::RuntimeItem(*armory.history.Find(owned)));
    armory.loadouts.SetSlot(1, 0, DeletedCardHistory::RuntimeItem(*armory.history.Find(inLoadout)));
    // More than the refund of 40, so a lack of soul power cannot be what refuses these restores.
    armory.soul = BigDouble(100.0);
    for (const ItemRef& card : {expired, owned, inLoadout}) {
        armory.calls.clear();
        EXPECT_FALSE(DeletedCardRestore::Restore(armory, card));
        EXPECT_EQ(armory.soul, BigDouble(100.0)) << "nothing paid";
        EXPECT_EQ(armory.history.Find(card), nullptr) << "the entry goes";
        EXPECT_EQ(armory.calls, std::vector<std::string>{"grid"});
    }
    EXPECT_EQ(armory.inventory.Count(), 1u);
    armory.calls.clear();
    // No entry matches, so there is nothing to take off the list and, unlike in the three cases
    // above, the grid is not redrawn.
    EXPECT_FALSE(DeletedCardRestore::Restore(armory, Card())) << "a card never extracted";
    EXPECT_TRUE(armory.calls.empty());
}

TEST_F(DeletedCardRestoreTest, AnEternalRefundIsGoldAndNeedsTheGoldToPay) {
    const ItemRef free = Card(), paid = Card();
    DeletedCardRestore::Record(armory, free, BigDouble(0.0), BigDouble(0.0), true, false);
    DeletedCardRestore::Record(armory, paid, BigDouble(0.0), BigDouble(1200.0), true, false);
    // 5000 would cover the 1200 if the two currencies were mixed up, so the refusal and the
    // unchanged balance show that they are kept apart.
    armory.soul = BigDouble(5000.0);
    EXPECT_TRUE(DeletedCardRestore::Restore(armory, free)) << "nothing to pay back";
    EXPECT_FALSE(DeletedCardRestore::Restore(armory, paid)) << "soul power never pays a gold refund";
    EXPECT_EQ(armory.soul, BigDouble(5000.0));
    EXPECT_NE(armory.history.Find(paid), nullptr);
}

TEST_F(DeletedCardRestoreTest, WritesWaitOutASlotSwitchAndALoadWritesAwayTheExpired) {
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    RecordHoursAgo(Card(), 1, 40, true);
    EXPECT_TRUE(armory.history.Dirty()) << "not written while writes are held";
    // Raised by hand to end the hold on writes, since no scene loads in this test. The list is
    // still dirty at this point, and the Save that follows writes it.
    engine::SceneManager::sceneLoaded().Raise(nullptr, engine::LoadSceneMode::Single);
    DeletedCardRestore::Save(armory);
    EXPECT_FALSE(armory.history.Dirty());
    EXPECT_EQ(Stored(), 1u);

    RecordHoursAgo(Card(), 47, 40, true);
    EXPECT_EQ(Stored(), 2u);
    // The stored entries were 1 and 47 hours old. Two hours later they are 3 and 49 against a
    // window of 48, so exactly one expires.
    now = engine::DateTime(now.Ticks() + static_cast<int64_t>(2 * 3600 * 1e7), engine::DateTimeKind::Utc);
    // Plays the next start: its history is empty until Load fills it from the store. It needs its
    // own tuning, because the window is read from the host.
    FakeArmory later;
    later.tuning.deletedCardRestoreDays = 2;
    DeletedCardRestore::Load(later);
    EXPECT_EQ(later.history.Entries().size(), 1u);
    EXPECT_EQ(Stored(), 1u) << "the expired entry is gone from the store too";
    EXPECT_FALSE(DeletedCardRestore::PurgeExpired(later, true)) << "nothing more to drop";
}

TEST_F(DeletedCardRestoreTest, TheWindowIsAtLeastADayAndTheLabelShowsOnlyInTheDeletedView) {
    struct Case {
        int days;
        double hours;
    } cases[] = {{0, 24}, {-3, 24}, {1, 24}, {7, 168}};
    // Settings below one are raised to a day, so 0 and -3 both give 24 hours; from one up the days
    // count as they are, 7 * 24 = 168.
    for (const Case& c : cases) {
        armory.tuning.deletedCardRestoreDays = c.days;
        EXPECT_DOUBLE_EQ(DeletedCardRestore::Window(armory.tuning).TotalHours(), c.hours) << c.days;
    }
    armory.tuning.deletedCardRestoreDays = 2;
    const ItemRef stale = Card();
    // Recorded straight into the history and then aged by 48 hours, exactly the window. Nothing
    // purges in between, so the expired entry is still listed and can be labelled.
    armory.history.Record(*stale, BigDouble(1.0), BigDouble(0.0), false);
    now = engine::DateTime(now.Ticks() + static_cast<int64_t>(48 * 3600 * 1e7), engine::DateTimeKind::Utc);
    EXPECT_EQ(DeletedCardRestore::RemainingTimeLabel(armory, stale), "") << "not in the deleted view";
    armory.grid.SetShowingDeleted(true);
    EXPECT_EQ(DeletedCardRestore::RemainingTimeLabel(armory, stale), "Expired");
    EXPECT_EQ(DeletedCardRestore::RemainingTimeLabel(armory, Card()), "");
}

TEST_F(DeletedCardRestoreTest, TheDeletedCardsButtonFlipsTheGridsView) {
    DeletedCardRestore::ToggleDeletedView(armory);
    EXPECT_TRUE(armory.grid.ShowingDeleted());
    DeletedCardRestore::ToggleDeletedView(armory);
    EXPECT_FALSE(armory.grid.ShowingDeleted());
    // What one press logs. Both directions make the same four calls in the same order, so two
    // presses give eight.
    const std::vector<std::string> once = {"end lock", "grid", "filters", "deleted button"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(armory.calls, twice);
}

}  // namespace
