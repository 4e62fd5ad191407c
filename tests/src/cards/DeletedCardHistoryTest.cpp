// The deleted-card history: what the store keeps, the restore window's expiry, finding a
// card again and the remaining-time labels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/DeletedCardHistory.h"
#include "cards/Item.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/Startup.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "support/EngineFixture.h"

using engine::BigDouble;
using engine::TimeSpan;
using MyGame::PPAdapter;

namespace {

// Drives a DeletedCardHistory directly, with the default preference store reset around each test
// and a clock the tests control. SetUp points the wall clock at the fixture's now, so moving that
// one field moves time for recording and for expiry alike. A test records cards, then saves,
// purges, searches or reloads, and reads the result through Entries, Find and Dirty. A record
// leaves the list dirty by itself, so a test saves first when it wants to see what a later step
// does to the flag.
class DeletedCardHistoryTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        // The lambda reads now at each call, so a test can change the time after SetUp. It holds a
        // pointer to the fixture, which is why TearDown takes the source away again.
        engine::WallClock::SetSource([this] { return now; });
    }
    void TearDown() override {
        engine::WallClock::ResetSource();
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Two calls give two cards that Find tells apart, even with equal values; the tests rely on
    // that.
    static std::shared_ptr<Item> Card(Rarity rarity = Rarity::Rare) {
        return std::make_shared<Item>(5, 0, 0, 0, 0, rarity, BigDouble(40.0), CardType::Bow, 1);
    }
    // Sets the clock back, records and puts the clock right again, so the entry gets its deletion
    // time from Record itself. A minute is 60 * 1e7 = 600,000,000 ticks, and fractions work: half
    // a minute is 300,000,000.
    void RecordMinutesAgo(DeletedCardHistory& history, const std::shared_ptr<Item>& card, double minutes) {
        const engine::DateTime at = now;
        now = engine::DateTime(at.Ticks() - static_cast<int64_t>(minutes * 60 * 1e7), engine::DateTimeKind::Utc);
        history.Record(*card, BigDouble(30.0), BigDouble(0.0), false);
        now = at;
    }
    engine::DateTime now = engine::DateTime::FromParts(2026, 5, 20, 12, 0, 0, 0, engine::DateTimeKind::Utc).value();
    const TimeSpan window = TimeSpan::FromDays(2);
};

TEST_F(DeletedCardHistoryTest, TheStoreKeepsTheEntriesInOrderWithWhatTheyPaid) {
    DeletedCardHistory history;
    history.Load();
    EXPECT_TRUE(history.Empty());
    const auto first = Card(Rarity::Epic), second = Card();
    // One entry for each kind of refund: 50 soul power, then 1200 gold with the eternal flag. The
    // entries hold the amounts as text, hence the string comparisons below.
    history.Record(*first, BigDouble(50.0), BigDouble(0.0), false);
    history.Record(*second, BigDouble(0.0), BigDouble(1200.0), true);
    EXPECT_TRUE(history.Dirty());
    history.Save();
    EXPECT_FALSE(history.Dirty());

    // This object shares nothing with the first but the store, so whatever it holds has come
    // through Save and Load.
    DeletedCardHistory again;
    again.Load();
    ASSERT_EQ(again.Entries().size(), 2u);
    EXPECT_EQ(again.Entries()[0].item->itemId, first->itemId);
    EXPECT_EQ(again.Entries()[0].soulPowerRefund, "50");
    EXPECT_TRUE(again.Entries()[1].eternalReward);
    EXPECT_EQ(again.Entries()[1].goldRefund, "1200");
    EXPECT_FALSE(again.Dirty());
    const auto rebuilt = DeletedCardHistory::RuntimeItem(again.Entries()[0]);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->rarity, Rarity::Epic);
    EXPECT_FALSE(rebuilt->isNewlyAcquired) << "a restored card is never new";
    EXPECT_EQ(DeletedCardHistory::RuntimeItem(again.Entries()[0]), rebuilt) << "rebuilt once, then kept";
}

TEST_F(DeletedCardHistoryTest, AStoredEntryWithoutACardOrAnUnreadableListIsDropped) {
    DeletedCardHistoryData data;
    DeletedCardEntry kept;
    kept.deletedAtUtc = now.ToRoundTripString();
    kept.item = SoulArmoryManager::CreateItemData(*Card(), -1);
    // The first entry has a readable time and lacks just the card, so the missing card alone can
    // be the reason it is dropped.
    data.deletedCards = {DeletedCardEntry{now.ToRoundTripString(), std::nullopt, "1", "0", false, nullptr}, kept};
    PPAdapter::SetString("SoulArmoryDeletedCards", engine::json::ToText(data));
    DeletedCardHistory history;
    history.Load();
    EXPECT_EQ(history.Entries().size(), 1u);

    PPAdapter::SetString("SoulArmoryDeletedCards", "{not json");
    history.Load();
    EXPECT_TRUE(history.Empty()) << "a bad list reads as none, and the old entries are gone";
}

TEST_F(DeletedCardHistoryTest, ThePurgeDropsWhatIsPastTheWindowOnly) {
    DeletedCardHistory history;
    const auto young = Card(), edge = Card(), old = Card();
    RecordMinutesAgo(history, young, 60);
    // 48 * 60 - 0.5 is 2879.5 minutes, thirty seconds inside the two-day window of 2880. The card
    // called old is recorded later at exactly 2880 and goes.
    RecordMinutesAgo(history, edge, 48 * 60 - 0.5);
    // Clears the flag the two records set; a dirty list after the purge could then come from the
    // purge alone.
    history.Save();
    EXPECT_FALSE(history.PurgeExpired(window));
    EXPECT_FALSE(history.Dirty()) << "nothing went, nothing to write";

    RecordMinutesAgo(history, old, 48 * 60);
    history.Save();
    EXPECT_TRUE(history.PurgeExpired(window)) << "the window's last instant is past it";
    EXPECT_TRUE(history.Dirty());
    ASSERT_EQ(history.Entries().size(), 2u);
    EXPECT_FALSE(history.Find(old));
    EXPECT_TRUE(history.Find(edge));

    // A copy is changed, so the entry in the list keeps its real time.
    DeletedCardEntry unreadable = history.Entries()[0];
    unreadable.deletedAtUtc = "yesterday";
    EXPECT_TRUE(DeletedCardHistory::IsExpired(unreadable, window)) << "no readable time counts as expired";
    EXPECT_EQ(DeletedCardHistory::RemainingSortValue(unreadable, window), 0.0);
}

TEST_F(DeletedCardHistoryTest, FindingACardGoesByItsId) {
    DeletedCardHistory history;
    const auto card = Card();
    history.Record(*card, BigDouble(30.0), BigDouble(0.0), false);
    // The copy is another object with the same itemId, so a search by pointer would miss it.
    auto sameId = std::make_shared<Item>(*card);
    EXPECT_TRUE(history.Find(sameId)) << "a copy with the id is the same card";
    EXPECT_FALSE(history.Find(Card()));
    EXPECT_FALSE(history.Find(nullptr));

    auto noId = Card();
    // Record has to write the new id into the caller's own item, or the search with that item
    // below would have nothing to match.
    noId->itemId.clear();
    history.Record(*noId, BigDouble(30.0), BigDouble(0.0), false);
    EXPECT_FALSE(noId->itemId.empty()) << "a card gets its id as it is recorded";
    EXPECT_TRUE(history.Find(noId));

    history.Save();
    DeletedCardEntry foreign;
    // Erase takes a pointer as Find returns it. This one points to a local entry, so the list must
    // stay as it is and stay unmarked.
    history.Erase(&foreign);
    EXPECT_EQ(history.Entries().size(), 2u) << "an entry not in the list erases nothing";
    EXPECT_FALSE(history.Dirty());
    history.Erase(history.Find(card));
    EXPECT_EQ(history.Entries().size(), 1u);
    EXPECT_TRUE(history.Dirty()) << "a restored card's entry must be written away, or it comes back at the next load";
}

TEST_F(DeletedCardHistoryTest, TheRemainingTimeReadsInDaysHoursOrMinutes) {
    struct Case {
        TimeSpan left;
        const char* text;
    };
    // From a day up the label shows days and hours rounded down: 47 h 50 min reads 1d 23h. Below a
    // day the hours round up, so 61 minutes read 2h and exactly 60 read 1h. Minutes round up too,
    // 61 seconds to 2m, and 59 seconds get the fixed text.
    const Case cases[] = {{TimeSpan::FromHours(47) + TimeSpan::FromMinutes(50), "1d 23h"},
                          {TimeSpan::FromDays(1), "1d 0h"},
                          {TimeSpan::FromMinutes(61), "2h"},
                          {TimeSpan::FromMinutes(60), "1h"},
                          {TimeSpan::FromSeconds(61), "2m"},
                          {TimeSpan::FromSeconds(59), "<1m"}};
    for (const Case& c : cases) EXPECT_EQ(DeletedCardHistory::FormatRemainingTime(c.left), c.text) << c.text;
}

}  // namespace
