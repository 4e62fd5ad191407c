/*
 * Checks the rules of the free reward buttons, first as plain functions on dates and stored texts,
 * then on a component built by hand. A press asks the ad service, a later frame hands the reward
 * to a receiver, and the use is written down only if the receiver accepts it. HandleLimits
 * compares the stored times with the clock and starts ended periods afresh. Clock and receivers
 * are replaced by the fixture, so a test moves time with Pass, presses with Press and reads the
 * results from the labels, grants and PPAdapter.
 */
#include "economy/RewardedAdsButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiFactory.h"
#include "services/AdsManager.h"
#include "services/StoredUtc.h"
#include "support/EngineFixture.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;
using MyGame::PPAdapter;

// Unwraps the result directly, so the parts must form a real date.
DateTime Utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return *DateTime::FromParts(y, mo, d, h, mi, s, 0, engine::DateTimeKind::Utc);
}

// Fills just the frequency and limit; the rest of the config keeps its defaults, which is enough
// for the reset calculation.
AdButtonConfig Config(ResetFrequency kind, int limit) {
    AdButtonConfig cfg;
    cfg.resetFrequency = kind;
    cfg.dailyLimit = limit;
    return cfg;
}

TEST(RewardButtonRules, PeriodsEndAtTheNextDailyOrMondayBoundaryStrictlyAfterTheirStart) {
    // Daily and weekly periods end at 08:00 UTC. A start at 07:59 on Monday the 4th ends one
    // minute later, but a start at exactly 08:00 runs to Monday the 11th. The Minutes kind follows
    // no boundary: it ends 30 minutes after its start.
    struct Case {
        ResetFrequency kind;
        DateTime last, next;
    } cases[] = {
        // 2024-03-04 is a Monday.
        {ResetFrequency::Weekly, Utc(2024, 3, 4, 7, 59), Utc(2024, 3, 4, 8, 0)},
        {ResetFrequency::Weekly, Utc(2024, 3, 4, 8, 0), Utc(2024, 3, 11, 8, 0)},
        {ResetFrequency::Weekly, Utc(2024, 3, 10, 23, 0), Utc(2024, 3, 11, 8, 0)},
        {ResetFrequency::Weekly, Utc(2024, 3, 6, 12, 0), Utc(2024, 3, 11, 8, 0)},
        {ResetFrequency::Daily, Utc(2024, 3, 5, 7, 59), Utc(2024, 3, 5, 8, 0)},
        {ResetFrequency::Daily, Utc(2024, 3, 5, 8, 0), Utc(2024, 3, 6, 8, 0)},
        {ResetFrequency::Minutes, Utc(2024, 3, 5, 8, 0), Utc(2024, 3, 5, 8, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RewardedAdsButton::GetNextResetTime(c.last, Config(c.kind, 1)), c.next) << c.last.ToRoundTripString();
    // The pet button is stored under a name other than its button key; the bow key passes through
    // unchanged.
    EXPECT_EQ(RewardedAdsButton::ResolveStorageKey("PetAdReward"), "AdsPetReward");
    EXPECT_EQ(RewardedAdsButton::ResolveStorageKey("AdsBowReward"), "AdsBowReward");
}

TEST(RewardButtonRules, StoredTimesAreTicksWithTheUtcMark) {
    // The number is the count of 100 ns ticks since year 1, 638452296000000000 for this moment,
    // plus 2 to the power 62, 4611686018427387904, as the mark for UTC.
    EXPECT_EQ(StoredUtc::ToText(Utc(2024, 3, 5, 10, 0)), "5250138314427387904");
    EXPECT_EQ(StoredUtc::Parse("5250138314427387904"), Utc(2024, 3, 5, 10, 0));
    // Parsing is strict: empty text, letters, a trailing letter, a leading space and a number too
    // large for 64 bits all give no time.
    for (const char* bad : {"", "abc", "12x", " 5", "99999999999999999999"}) EXPECT_FALSE(StoredUtc::Parse(bad)) << bad;
}

// Builds the buttons without a scene. Make creates the component, and the fields at the end are
// the levers: now_ and secure_ feed the clock, accept is the receivers' answer, and grants lists
// what they were offered.
class RewardButtons : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        // Runs the startup steps on the fresh store, then picks the normal slot, since PPAdapter
        // keeps its values for each slot apart.
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        now_ = Utc(2024, 3, 5, 10, 0);  // a Tuesday
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }

    // One amount serves every reward type; Make copies it into all the amount fields, and the type
    // decides which one counts.
    struct Spec {
        const char* key;
        RewardType type;
        ResetFrequency kind;
        int limit, amount;
    };
    // The Shop's four: bows x5 daily once, spells x5 daily three times, a weekly pet, 25 shards each half hour.
    static std::vector<Spec> Shop() {
        // The order matters: tests address the buttons by index, 0 for bows, 1 for spells, 2 for
        // the pet and 3 for the shards.
        return {{"AdsBowReward", RewardType::Bows, ResetFrequency::Daily, 1, 5},
                {"AdsSpellReward", RewardType::Spells, ResetFrequency::Daily, 3, 5},
                {"PetAdReward", RewardType::Pets, ResetFrequency::Weekly, 1, 1},
                {"AdsSoulShardReward", RewardType::Currency, ResetFrequency::Minutes, 1, 25}};
    }
    RewardedAdsButton* Make(const std::vector<Spec>& specs = Shop()) {
        auto* go = engine::GameObject::Create("Rewards");
        // Inactive until everything is wired, so the component starts with its configs, clock and
        // receivers in place.
        go->SetActive(false);
        b = go->AddComponent<RewardedAdsButton>();
        for (const Spec& s : specs) {
            AdButtonConfig cfg;
            cfg.buttonKey = s.key;
            cfg.rewardType = s.type;
            cfg.resetFrequency = s.kind;
            cfg.dailyLimit = s.limit;
            cfg.bowAmount = cfg.spellAmount = cfg.petAmount = cfg.soulShardsAmount = s.amount;
            auto* button = engine::UiFactory::CreateButton(s.key, &go->transform(), "");
            cfg.adButton = button;
            cfg.counterText = engine::UiFactory::CreateLabel("Counter", &button->transform(), "");
            b->adButtonConfigs.push_back(cfg);
        }
        b->dailyCountdownTexts.emplace_back(engine::UiFactory::CreateLabel("Daily", &go->transform(), ""));
        b->weeklyCountdownTexts.emplace_back(engine::UiFactory::CreateLabel("Weekly", &go->transform(), ""));
        // Reads the fixture's fields at each call, so a test can move time or take away network
        // time after the component is built.
        b->clock = [this](DateTime& now, bool& secure) {
            now = now_;
            secure = secure_;
            return true;
        };
        // Makes a receiver that records the offer before it answers. A refused reward therefore
        // appears in grants too.
        auto take = [this](RewardType type) {
            return [this, type](int n) {
                grants.push_back({type, n});
                return accept;
            };
        };
        // Filled by position, so the order has to match the struct: bows, armour, spells, pets,
        // currency. The last one is left empty.
        b->receivers = {take(RewardType::Bows), take(RewardType::Armor), take(RewardType::Spells), take(RewardType::Pets),
                        take(RewardType::Currency), nullptr};
        go->SetActive(true);
        Frame();  // Start: the limits pass
        return b;
    }
    std::string Label(size_t i) const { return b->adButtonConfigs[i].counterText->text(); }
    bool Usable(size_t i) const { return b->adButtonConfigs[i].adButton->interactable; }
    // A press, and the frame in which the service grants it.
    void Press(size_t i) {
        // Raises the click event directly, whether or not the button is interactable.
        b->adButtonConfigs[i].adButton->onClick.Raise();
        Frame();
    }
    // The clock moves first, so the frame already sees the new time.
    void Pass(TimeSpan t) {
        now_ += t;
        Frame();
    }

    struct Grant {
        RewardType type;
        int amount;
    };
    RewardedAdsButton* b = nullptr;
    std::vector<Grant> grants;
    bool accept = true;
    DateTime now_;
    bool secure_ = true;
};

// No AdsManager is created here. The bow button is locked, and a direct call to its handler grants
// nothing either.
TEST_F(RewardButtons, WithoutTheServiceTheButtonsThatNeedItWait) {
    Make();
    EXPECT_FALSE(Usable(0));
    b->OnAdButtonClicked(0);
    Frame();
    EXPECT_TRUE(grants.empty());
}

TEST_F(RewardButtons, LabelsCountUsesAndCooldownsInWholeMinutes) {
    AdsManager::EnsureInstance();
    Make();
    Frame();
    EXPECT_EQ(Label(0), "x5");
    EXPECT_EQ(Label(1), "Summon x5\n(3/3)");
    EXPECT_EQ(Label(3), "x25");
    // Tuesday 10:00 is 22 hours before Wednesday 08:00, and 5 days and 22 hours before Monday the
    // 11th at 08:00.
    EXPECT_EQ(b->dailyCountdownTexts[0]->text(), "Daily Reset in: 22h 0m");
    EXPECT_EQ(b->weeklyCountdownTexts[0]->text(), "Weekly Reset in: 5d 22h");

    Press(1);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].type, RewardType::Spells);
    EXPECT_EQ(grants[0].amount, 5);
    EXPECT_EQ(Label(1), "60:00");  // not "00:00": the hour is counted in minutes
    EXPECT_FALSE(Usable(1));
    Pass(TimeSpan::FromSeconds(1));
    EXPECT_EQ(Label(1), "59:59");
    // 30 minutes and 14 seconds off 59:59 leave 29:45.
    Pass(TimeSpan::FromMinutes(30) + TimeSpan::FromSeconds(14));
    EXPECT_EQ(Label(1), "29:45");
    b->OnAdButtonClicked(1);  // ignored in the cooldown
    Frame();
    EXPECT_EQ(grants.size(), 1u);
    // The remaining 29:45 runs out, and the label returns with one of the three daily uses gone.
    Pass(TimeSpan::FromMinutes(30));
    EXPECT_EQ(Label(1), "Summon x5\n(2/3)");
    EXPECT_TRUE(Usable(1));

    Press(0);
    EXPECT_EQ(grants.back().type, RewardType::Bows);
    EXPECT_FALSE(Usable(0));
    // A spent daily button keeps its plain label; only the lock shows that the day's use is gone.
    EXPECT_EQ(Label(0), "x5");
    EXPECT_EQ(PPAdapter::GetInt("AdsBowReward"), 1);

    Press(3);
    EXPECT_EQ(grants.back().type, RewardType::Currency);
    EXPECT_EQ(grants.back().amount, 25);
    // The half-hour timer starts with the use, so the full 30 minutes are shown in the same frame.
    EXPECT_EQ(Label(3), "30:00");
    EXPECT_EQ(PPAdapter::GetInt("AdsSoulShardReward"), 0);  // a timer button counts nothing
    Pass(TimeSpan::FromMinutes(30));
    EXPECT_EQ(Label(3), "x25");
    EXPECT_TRUE(Usable(3));

    // The daily boundary gives the bows back.
    now_ = Utc(2024, 3, 6, 8, 0);
    // Called directly, so the count and button must be right after the limits pass alone, with no
    // frame in between.
    b->HandleLimits();
    EXPECT_EQ(PPAdapter::GetInt("AdsBowReward"), 0);
    EXPECT_TRUE(Usable(0));
}

TEST_F(RewardButtons, WithoutNetworkTimeTheCountdownsWaitAndTheLabelsSaySo) {
    AdsManager::EnsureInstance();
    // Set before Make, so the first limits pass already finds a time that is not network time. The
    // clock still returns true and a value.
    secure_ = false;
    Make();
    Frame();
    EXPECT_EQ(b->dailyCountdownTexts[0]->text(), "Daily Reset in: --");
    EXPECT_EQ(b->weeklyCountdownTexts[0]->text(), "Weekly Reset in: --");
    EXPECT_EQ(Label(0), "x5\n<color=#FFAA00>Waiting for sync...</color>");
}

TEST_F(RewardButtons, ANewEternalRunTakesAnOlderBuildsBareCopiesOutOfTheStore) {
    Make();
    Frame();
    engine::PrefStore& store = engine::PrefStore::Default();
    // Keys written straight into the store and not through PPAdapter, as a plain count and its two
    // times.
    const char* bare[] = {"PetAdReward", "LastResetTime_PetAdReward", "LastAdTime_PetAdReward"};
    for (const char* key : bare) store.SetString(key, "old");
    // Leaves nothing unsaved, so the last check speaks about ResetForPrestige alone: it has to
    // flush its own deletions.
    store.Flush();
    b->ResetForPrestige();
    for (const char* key : bare) EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_FALSE(store.HasPendingChanges());
}

TEST_F(RewardButtons, OnlyTheLatestOfTwoRequestsGrants) {
    AdsManager::EnsureInstance();
    Make();
    Frame();
    b->OnAdButtonClicked(1);
    // The token names the request that is waiting. A second press replaces it, so the first
    // request's grant no longer matches and is dropped; 0 means that none is waiting.
    const uint32_t first = b->PendingAdRequestToken();
    b->OnAdButtonClicked(1);
    EXPECT_NE(b->PendingAdRequestToken(), first);
    EXPECT_TRUE(grants.empty());  // never inside the press
    Frame();
    EXPECT_EQ(grants.size(), 1u);
    // Both presses together count as one use.
    EXPECT_EQ(PPAdapter::GetInt("AdsSpellReward"), 1);
    EXPECT_EQ(b->PendingAdRequestToken(), 0u);
}

TEST_F(RewardButtons, ARefusedDrawIsNotCountedAndTheButtonStaysUsable) {
    AdsManager::EnsureInstance();
    Make();
    Frame();
    accept = false;  // the collection is not ready yet
    Press(0);
    // The receiver was asked once and said no. The offer is listed, but neither count nor lock
    // follows from it.
    EXPECT_EQ(grants.size(), 1u);
    EXPECT_EQ(PPAdapter::GetInt("AdsBowReward"), 0);
    EXPECT_TRUE(Usable(0));
    Press(1);
    EXPECT_FALSE(PPAdapter::HasKey("LastAdTime_AdsSpellReward"));  // no cooldown either
    EXPECT_EQ(Label(1), "Summon x5\n(3/3)");
    // The same button works at the next press, with no reset in between.
    accept = true;
    Press(0);
    EXPECT_EQ(PPAdapter::GetInt("AdsBowReward"), 1);
    EXPECT_FALSE(Usable(0));
}

TEST_F(RewardButtons, StoredStateIsRepairedReadAndCarriedForward) {
    // Bad and future times, a count out of range, a stale period 40 days back.
    PPAdapter::SetString("LastResetTime_AdsBowReward", "abc");
    PPAdapter::SetString("LastResetTime_AdsSoulShardReward", StoredUtc::ToText(now_ + TimeSpan::FromDays(3)));
    // Seven uses where the limit is three.
    PPAdapter::SetInt("AdsSpellReward", 7);
    PPAdapter::SetString("LastResetTime_AdsSpellReward", StoredUtc::ToText(now_ - TimeSpan::FromDays(40)));
    AdsManager::EnsureInstance();
    // Uses up the service's announcement frame. A second limits pass after Make would carry the
    // old period on beyond the 32 boundaries checked below.
    Frame();  // its announcement passes before the buttons start: one pass only
    Make();
    // "abc" was dropped and the period starts now.
    EXPECT_EQ(PPAdapter::GetString("LastResetTime_AdsBowReward"), StoredUtc::ToText(now_));
    // The future use reads as now: a full half hour still to wait.
    EXPECT_EQ(Label(3), "30:00");
    // 40 days of daily boundaries: 32 moved in one pass, the rest in the next.
    const DateTime firstDue = Utc(2024, 1, 26, 8, 0);
    // 40 days before 5 March is 25 January at 10:00, so the first boundary due is 26 January at
    // 08:00. The 32nd falls 31 days later, on 26 February.
    EXPECT_EQ(PPAdapter::GetString("LastResetTime_AdsSpellReward"), StoredUtc::ToText(firstDue + TimeSpan::FromDays(31)));
    EXPECT_EQ(PPAdapter::GetInt("AdsSpellReward"), 0);
    // The second pass moves the 8 boundaries that remain, up to today's at 08:00.
    b->HandleLimits();
    EXPECT_EQ(PPAdapter::GetString("LastResetTime_AdsSpellReward"), StoredUtc::ToText(Utc(2024, 3, 5, 8, 0)));
}

TEST_F(RewardButtons, TheOldPetKeyMovesOnceAndTheCountsBelongToTheSlot) {
    // Monday at 09:00 lies after that day's 08:00 boundary, so this use belongs to the current
    // week and must not be reset on Tuesday.
    const std::string stamp = StoredUtc::ToText(Utc(2024, 3, 4, 9, 0));
    PPAdapter::SetInt("PetAdReward", 1);
    PPAdapter::SetString("LastResetTime_PetAdReward", stamp);
    AdsManager::EnsureInstance();
    Make();
    // The count and its time move together and the old keys go. A count without its time would
    // lose track of the week it belongs to.
    EXPECT_EQ(PPAdapter::GetInt("AdsPetReward"), 1);
    EXPECT_EQ(PPAdapter::GetString("LastResetTime_AdsPetReward"), stamp);
    EXPECT_FALSE(PPAdapter::HasKey("PetAdReward"));
    EXPECT_FALSE(PPAdapter::HasKey("LastResetTime_PetAdReward"));
    EXPECT_FALSE(Usable(2));  // this week's pet is taken

    Press(0);
    ASSERT_EQ(PPAdapter::GetInt("AdsBowReward"), 1);
    // The eternal slot has its own counts, and a new eternal run clears them.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // Reads the limits again for the slot just chosen; the bow used in the normal slot does not
    // count here.
    b->HandleLimits();
    EXPECT_EQ(PPAdapter::GetInt("AdsBowReward"), 0);
    Press(0);
    // The spell press also stores a cooldown time, so the reset has both a count and a cooldown to
    // clear.
    Press(1);
    ASSERT_EQ(PPAdapter::GetInt("AdsBowReward"), 1);
    b->ResetForPrestige();
    for (const char* key : {"AdsBowReward", "AdsSpellReward", "AdsPetReward"}) {
        EXPECT_EQ(PPAdapter::GetInt(key), 0) << key;
        // The period starts anew with the run, so the normal slot's old pet time must not turn up
        // here.
        EXPECT_NE(PPAdapter::GetString(std::string("LastResetTime_") + key), stamp) << key;
    }
    EXPECT_FALSE(PPAdapter::HasKey("LastAdTime_AdsSpellReward"));
    EXPECT_TRUE(Usable(0));
    EXPECT_TRUE(Usable(1));
    // Back in the normal slot, the reset of the eternal one has left the bow and pet uses alone.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(PPAdapter::GetInt("AdsBowReward"), 1);
    EXPECT_EQ(PPAdapter::GetInt("AdsPetReward"), 1);

    // A new process on the same store: the normal slot's uses stand.
    engine::Application::ResetForTests();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // The list belongs to the fixture and survives the engine's reset, so it is emptied before the
    // final check.
    grants.clear();
    AdsManager::EnsureInstance();
    Make();
    EXPECT_FALSE(Usable(0));
    EXPECT_FALSE(Usable(2));
    // Goes past the locked button: the handler itself must read the stored use and refuse.
    b->OnAdButtonClicked(0);
    Frame();
    EXPECT_TRUE(grants.empty());
}

TEST_F(RewardButtons, NothingIsReadOrWrittenWhileTheStoreIsFrozen) {
    AdsManager::EnsureInstance();
    Make();
    Frame();
    // While frozen the buttons lock and say so, and a press is dropped, not kept for later: no
    // grant turns up after the thaw.
    PP::FreezeWrites(true);
    Frame();
    EXPECT_EQ(Label(0), "<color=#FFAA00>Syncing...</color>");
    EXPECT_FALSE(Usable(0));
    b->OnAdButtonClicked(0);
    Frame();
    EXPECT_TRUE(grants.empty());
    PP::FreezeWrites(false);
    Frame();
    EXPECT_EQ(Label(0), "x5");
    EXPECT_TRUE(Usable(0));
}

// A headless frame passes the labels, the buttons' looks and the pings by, which no one
// sees; the rules still run: a store back from a freeze is read again at once and a
// period that ended meanwhile starts afresh.
TEST_F(RewardButtons, HeadlessFramesKeepTheRulesButLeaveTheLabels) {
    AdsManager::EnsureInstance();
    Make();
    // One spent daily use and one running cooldown give the headless frames a count to reset and a
    // label that must stand still.
    Press(0);
    ASSERT_EQ(PPAdapter::GetInt("AdsBowReward"), 1);
    Press(1);
    ASSERT_EQ(Label(1), "60:00");

    engine::Engine::SetHeadlessStep(true);
    // A normal frame would now show 50:00.
    Pass(TimeSpan::FromMinutes(10));
    EXPECT_EQ(Label(1), "60:00") << "the countdown is only seen";
    PP::FreezeWrites(true);
    Frame();
    now_ = Utc(2024, 3, 6, 8, 0);  // the day ends while the store is away
    PP::FreezeWrites(false);
    // A single frame after the thaw has to notice both that the store is back and that the day has
    // ended.
    Frame();
    EXPECT_EQ(PPAdapter::GetInt("AdsBowReward"), 0) << "the limits were read again on the thaw";
    EXPECT_EQ(PPAdapter::GetInt("AdsSpellReward"), 0);

    engine::Engine::SetHeadlessStep(false);
    // The first visible frame catches up: the hour's cooldown is long over and the daily count was
    // cleared, so all three uses are offered.
    Pass(TimeSpan::FromSeconds(1));
    EXPECT_EQ(Label(1), "Summon x5\n(3/3)");
    EXPECT_TRUE(Usable(0));
}

// The timed shard button (through the rewarded action) pings from world 1; a shard button that
// grants directly waits for the unlock world, usable all the same; the Shop tab's ping is on
// while any button's is.
TEST_F(RewardButtons, TheTimedShardButtonPingsAtOnceAndADirectShardButtonFromTheUnlockWorld) {
    AdsManager::EnsureInstance();
    std::vector<Spec> specs = Shop();
    // Becomes index 4, after the Shop's four.
    specs.push_back({"FreeShardReward", RewardType::Currency, ResetFrequency::Daily, 1, 10});
    Make(specs);
    // A reference into the vector, valid as long as no further config is added.
    AdButtonConfig& direct = b->adButtonConfigs[4];
    // Without this flag the press grants directly and does not go through the ad service.
    direct.requiresAd = false;
    direct.usePingSignal = true;
    direct.pingSignalGO = engine::GameObject::Create("FreePing", &direct.adButton->transform());
    direct.pingSignalGO->SetActive(false);
    auto* tab = engine::GameObject::Create("ShopTab");
    b->shopTogglePingSignalGO = engine::GameObject::Create("ShopPingSignal", &tab->transform());
    b->shopTogglePingSignalGO->SetActive(false);
    Frame();

    // World 1.
    EXPECT_TRUE(b->IsPingWanted(3));
    // The test makes no badge for the timed button; the component adds one under this name as a
    // child of the button.
    engine::Transform* badge = b->adButtonConfigs[3].adButton->transform().Find(RewardedAdsButton::TimedRewardPingObjectName);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->gameObject()->activeSelf());
    EXPECT_TRUE(b->shopTogglePingSignalGO->activeSelf());
    EXPECT_FALSE(b->IsPingWanted(4));
    EXPECT_FALSE(direct.pingSignalGO->activeSelf());
    EXPECT_TRUE(Usable(4));
    for (size_t i : {0u, 1u, 2u}) EXPECT_FALSE(b->IsPingWanted(i)) << i;  // no badge of their own

    // The unlock world is judged from the saved number, so writing it is enough to bring the ping
    // on in the next frame.
    PPAdapter::SetInt("WorldNumber", 11);
    Frame();
    EXPECT_TRUE(b->IsPingWanted(4));
    EXPECT_TRUE(direct.pingSignalGO->activeSelf());

    Press(3);
    EXPECT_FALSE(b->IsPingWanted(3));
    EXPECT_FALSE(badge->gameObject()->activeSelf());
    EXPECT_TRUE(b->shopTogglePingSignalGO->activeSelf()) << "the direct button still wants it";
    // With the daily shard button used as well, no button asks for a ping and the tab's goes off.
    Press(4);
    EXPECT_FALSE(b->shopTogglePingSignalGO->activeSelf());
    // Half an hour brings back the timed button alone. The direct one waits for 08:00 the next
    // day, so the tab's ping comes from the timer.
    Pass(TimeSpan::FromMinutes(30));
    EXPECT_TRUE(b->shopTogglePingSignalGO->activeSelf());
}

}  // namespace
