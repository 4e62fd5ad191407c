// The eternal windows' rewards: what a placement pays, the pending store and its claim, and
// ended windows settled into rewards against the real routes in process, on a wall clock
// the test sets.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "BoardServicesFixture.h"
#include "app/save/PPAdapter.h"
#include "app/time/NetworkTimeHelper.h"
#include "app/time/TrustedTime.h"
#include "pets/PetSaveKeys.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardEternalRewards.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "leaderboards/LeaderboardUI.h"
#include "server/BoardArchive.h"
#include "src/app/save/SaveTestSupport.h"

#include <filesystem>

namespace {

using boardtest::BoardServicesTest;
using Grant = LeaderboardEternalRewards::EternalWaveServerRewardGrant;
using MyGame::PPAdapter;

// The result is dereferenced unchecked, so the parts must form a real date.
engine::DateTime Utc(int y, int mo, int d, int h, int mi) {
    return *engine::DateTime::FromParts(y, mo, d, h, mi, 0, 0, engine::DateTimeKind::Utc);
}

// A window runs 24 hours from 08:00 UTC, and its id is the start date with the weekday. The tests
// below take their times from this one.
EternalWaveWindow Tuesday() {
    return {EternalWaveWindowType::Tuesday, Utc(2026, 12, 29, 8, 0), Utc(2026, 12, 30, 8, 0), "20261229-TUE"};
}

TEST(EternalRewardGrants, TheGrantTextIsReadByItsExactFields) {
    struct Case {
        const char* name;
        std::string text;
        // completed is false where the text settles nothing yet: a payout still pending, or JSON
        // that breaks off. has is true only for a grant that can be paid, so a reward of 0 or
        // another board's grant is completed without one.
        bool completed, has;
        // Without a grant these fall back to 1, 1 and 0 whatever the text says: the "reward 0" row
        // has rank 9 of 45 and still reads as 1 of 1. In a real grant a rank or total of 0 is
        // raised to 1.
        int rank, total, amount;
    } cases[] = {
        {"paid", R"({"leaderboardId":"EW_TUE","leaderboardVersionId":"V1","rank":3,"totalScores":120,"reward":100,"currencyId":"BONDING_STONES","economyPaid":true})",
         true, true, 3, 120, 100},
        {"no ids, no currency", R"({"rank":4,"totalScores":45,"reward":50,"economyPaid":true})", true, true, 4, 45, 50},
        {"rank and total 0", R"({"rank":0,"totalScores":0,"reward":300,"economyPaid":true})", true, true, 1, 1, 300},
        {"reward 0", R"({"rank":9,"totalScores":45,"reward":0,"economyPaid":true})", true, false, 1, 1, 0},
        {"payout pending", R"({"rank":1,"totalScores":5,"reward":300,"economyPaid":false})", false, false, 1, 1, 0},
        {"other currency", R"({"rank":1,"reward":300,"currencyId":"GEMS","economyPaid":true})", true, false, 1, 1, 0},
        {"other board", R"({"rank":1,"reward":300,"leaderboardId":"EW_THU","economyPaid":true})", true, false, 1, 1, 0},
        {"other version", R"({"rank":1,"reward":300,"leaderboardVersionId":"V2","economyPaid":true})", true, false, 1, 1, 0},
        {"names compare exactly", R"({"rank":1,"reward":300,"currencyId":"bonding_stones","economyPaid":true})", true, false, 1, 1, 0},
        {"blank", "  ", true, false, 1, 1, 0},
        {"not JSON", "{\"rank\":", false, false, 1, 1, 0},
        {"a field of another type", R"({"rank":"2","reward":"300","economyPaid":true})", true, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The board and version asked for are compared with the ids in the text. An id or currency
        // that is absent passes; one that is present and different refuses the grant.
        const Grant g = LeaderboardEternalRewards::ReadEternalWaveGrantPayload(c.text, "EW_TUE", "V1");
        EXPECT_EQ(g.Completed, c.completed);
        EXPECT_EQ(g.HasGrant, c.has);
        EXPECT_EQ(g.Rank, c.rank);
        EXPECT_EQ(g.TotalPlayers, c.total);
        EXPECT_EQ(g.RewardAmount, c.amount);
        EXPECT_EQ(g.ClaimedAt, "");
    }
    // The services' mark of the player's first claim, from whichever install made it.
    const Grant claimed = LeaderboardEternalRewards::ReadEternalWaveGrantPayload(
        R"({"rank":3,"totalScores":45,"reward":100,"economyPaid":true,"claimedAt":"2026-12-30T08:05:00.000Z"})", "EW_TUE", "V1");
    // A claimed grant still reads as a grant. Only ClaimedAt tells the caller that there is
    // nothing left to pay.
    EXPECT_TRUE(claimed.HasGrant);
    EXPECT_EQ(claimed.ClaimedAt, "2026-12-30T08:05:00.000Z");
}

TEST(EternalRewardGrants, VersionsAndEntriesBelongToTheWindowTheyOverlap) {
    const EternalWaveWindow w = Tuesday();
    // Both spans are half open: a version belongs if it starts before the window ends and ends
    // after the window starts. The second row shares just the hour from 07:00 to 08:00, which is
    // enough. The last row would overlap too if its unset start were taken as a very early date,
    // so an unset start has to be refused by itself.
    const struct {
        engine::DateTime start, end;
        bool belongs;
    } versions[] = {
        {Utc(2026, 12, 29, 8, 0), Utc(2026, 12, 30, 8, 0), true},
        {Utc(2026, 12, 30, 7, 0), Utc(2026, 12, 31, 8, 0), true},
        {Utc(2026, 12, 30, 8, 0), Utc(2026, 12, 31, 8, 0), false},  // starts as the window ends
        {Utc(2026, 12, 22, 8, 0), Utc(2026, 12, 29, 8, 0), false},  // ends as it starts
        {engine::DateTime(), Utc(2026, 12, 31, 8, 0), false},       // no start
    };
    for (const auto& v : versions) {
        BoardVersion version{"V", "EW_TUE", v.start, v.end, {}, 1};
        EXPECT_EQ(LeaderboardEternalRewards::DoesVersionBelongToWindow(version, w), v.belongs) << v.start.ToRoundTripString();
    }
    // Here the field name and the id match in any letter case, unlike the names in a grant.
    EXPECT_TRUE(LeaderboardEternalRewards::DoesMetadataBelongToWindow(R"({"WINDOWID":"20261229-tue","bw":4})", w));
    EXPECT_FALSE(LeaderboardEternalRewards::DoesMetadataBelongToWindow(R"({"windowId":"20261231-THU"})", w));
    // Quotes and backslashes each get a backslash in front, so that an id can be looked for within
    // JSON text.
    EXPECT_EQ(LeaderboardEternalRewards::EscapeForMetadataSearch("a\"b\\c"), "a\\\"b\\\\c");
    BoardEntry inside;
    inside.updated = Utc(2026, 12, 29, 20, 0);
    BoardEntry after;
    // 08:00 is the moment the window closes, and an entry updated then is already outside.
    after.updated = Utc(2026, 12, 30, 8, 0);
    EXPECT_TRUE(LeaderboardEternalRewards::DoesEntryBelongToWindow(inside, w));
    EXPECT_FALSE(LeaderboardEternalRewards::DoesEntryBelongToWindow(after, w));
}

// A player who played Tuesday's window among others, asked about it after the window.
class EternalResolutionTest : public BoardServicesTest {
protected:
    void SetUp() override {
        BoardServicesTest::SetUp();
        engine::NetSettings settings = engine::NetSettings::Current();
        settings.timeUrl = settings.servicesUrl;  // the services' "Date" is the trusted time
        engine::NetSettings::SetCurrent(settings);
        // Monotonic time comes from boot_, which only At moves. The lambda holds this fixture, so
        // TearDown has to take the clock away again.
        engine::Time::SetBootClock([this] { return boot_; });
    }
    void TearDown() override {
        // Done before the base class tears down, so that nothing there reads a clock that belongs
        // to this fixture.
        engine::Time::SetBootClock(nullptr);
        BoardServicesTest::TearDown();
    }
    // Plays Tuesday: this player's score goes in among `others` made-up scores.
    LeaderboardManagerBody* PlayTuesday(double score, int others) {
        // Boot comes first because the score below is sent through ServicesClient::Instance.
        LeaderboardManagerBody* lb = Boot();
        std::vector<services::FakeEntry> fakes;
        // The made-up scores go down in tens: 1000, 990, 980 and so on. With 44 of them, 985 is
        // third of 45, while 150 lies below the lowest, 570, and comes last.
        for (int i = 0; i < others; ++i)
            fakes.push_back({fmt::format("fake{:020}", i), fmt::format("Fake_{}", i), static_cast<double>(1000 - i * 10)});
        // EXPECT and not ASSERT, since a fatal check cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(live_->store().AddFakeEntries("EW_TUE", fakes, UnixMs(now_)));
        // The windowId in the metadata ties the score to Tuesday's window.
        auto added = Await(ServicesClient::Instance->AddScore("EW_TUE", score, R"({"windowId":"20261229-TUE"})"));
        EXPECT_TRUE(added.Succeeded());
        return lb;
    }
    // Later: the device and the monotonic clock move together; the first time, trusted
    // time is learnt from the services.
    void At(engine::DateTime when) {
        // The step is taken from the old now_, so this line has to come before now_ is replaced.
        // Going from 08:10 to 08:16 adds 360 s to the monotonic clock.
        boot_ += (when - now_).TotalSeconds();
        now_ = when;
        // The helper is made once per running game; later calls only move the clocks. The half
        // second of frames lets its first answer arrive.
        if (!NetworkTimeHelper::Instance) {
            engine::GameObject::Create("NetworkTimeHelper")->AddComponent<NetworkTimeHelper>();
            Run(0.5);
        }
    }
    // Runs one resolution to its end. The first frame lets it get under way, then up to 1200
    // frames of 0.05 s, a minute of game time, are allowed for it. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    void Pass() {
        board_->ResolveEternalWaveRewards();
        Frame(0.05f);
        for (int i = 0; i < 1200 && board_->eternalRewards().eternalWaveResolveInProgress(); ++i) Frame(0.05f);
        ASSERT_FALSE(board_->eternalRewards().eternalWaveResolveInProgress());
    }
    static int64_t UnixMs(engine::DateTime t) {
        // Whole milliseconds since the Unix epoch; the division drops any finer part.
        return (t.Ticks() - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerMillisecond;
    }
    double boot_ = 5000;
};

TEST_F(EternalResolutionTest, NoGrantTenMinutesAfterTheEndWaitsAndSixteenGivesNoPlacementAndOlderWindowsResolve) {
    // Last of 45, outside the paid places, so no grant is to be expected however long the device
    // waits.
    PlayTuesday(150, 44);
    At(Utc(2026, 12, 30, 8, 10));
    Pass();
    // Rules out the other reason for an unresolved window: that no trusted time had been learnt
    // yet.
    ASSERT_TRUE(TrustedTime::HasSecureTime());
    EXPECT_FALSE(LeaderboardEternalRewards::IsEwWindowResolved("20261229-TUE")) << "the services may still be granting";
    // Windows are walked from the newest back, so Saturday's comes after Tuesday's and is not
    // reached in this pass.
    EXPECT_FALSE(LeaderboardEternalRewards::IsEwWindowResolved("20261226-SAT")) << "the walk stops at the window that waits";

    int raised = 0;
    auto sub = board_->OnEternalWaveRewardStateChanged().Subscribe([&] { ++raised; });
    At(Utc(2026, 12, 30, 8, 16));
    Pass();
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowResolved("20261229-TUE"));
    EXPECT_FALSE(board_->HasPendingEternalWaveReward());
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowResolved("20261226-SAT")) << "no version listed: no placement, and on";
    // A window five weeks older is settled in the same pass, so the walk goes far beyond the last
    // few.
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowResolved("20261124-TUE"));
    // At least three windows were settled, but listeners hear of it once, at the end, and not per
    // window.
    EXPECT_EQ(raised, 1) << "one pass, one announcement";
}

// The reward both ways of ranking give the player who played 985 on Tuesday among 45.
void ExpectThirdOf45OnTuesday(const LeaderboardManager::PendingEternalWaveReward& r) {
    EXPECT_EQ(r.WindowId, "20261229-TUE");
    EXPECT_EQ(r.Rank, 3);
    EXPECT_EQ(r.TotalPlayers, 45);
    EXPECT_EQ(r.RewardAmount, 100);
}

TEST_F(EternalResolutionTest, TheDeviceFallbackRanksThePlayerInTheArchivedVersion) {
    LeaderboardManagerBody* lb = PlayTuesday(985, 44);  // third of 45
    // With the services' grants switched off, the device works out the placement from the archived
    // version. It does not wait for a grant on this path, so five minutes after the end is late
    // enough.
    lb->tuning().useServerEternalWaveRewardGrants = false;
    At(Utc(2026, 12, 30, 8, 5));
    Pass();
    LeaderboardManager::PendingEternalWaveReward r;
    ASSERT_TRUE(lb->TryGetPendingEternalWaveReward(r));
    ExpectThirdOf45OnTuesday(r);
    EXPECT_EQ(r.LeaderboardId, "EW_TUE");
}

TEST_F(EternalResolutionTest, TheServicesGrantBecomesAPendingRewardThatAClaimPaysOnceAlsoOffline) {
    LeaderboardManagerBody* lb = PlayTuesday(985, 44);  // third of 45
    At(Utc(2026, 12, 30, 8, 5));  // inside the grace: a grant needs no waiting
    Pass();
    LeaderboardManager::PendingEternalWaveReward r;
    ASSERT_TRUE(lb->TryGetPendingEternalWaveReward(r));
    ExpectThirdOf45OnTuesday(r);
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowResolved("20261229-TUE"));

    gate_->down = true;  // the claim needs no services
    // The claims are measured against the balance at this point, not against a fixed total.
    const int before = PetSaves::BondingStones.Get();
    EXPECT_TRUE(lb->ClaimPendingEternalWaveReward());
    // The first claim took the pending entry away, so the second finds nothing to pay.
    EXPECT_FALSE(lb->ClaimPendingEternalWaveReward());
    EXPECT_EQ(PetSaves::BondingStones.Get(), before + 100);
    gate_->down = false;
    // The services still hold the grant and could hand it out again. The mark that the window is
    // resolved keeps it from becoming pending a second time.
    Pass();
    EXPECT_FALSE(lb->HasPendingEternalWaveReward()) << "a resolved window is never asked again";
    EXPECT_EQ(PetSaves::BondingStones.Get(), before + 100);
}

TEST_F(EternalResolutionTest, AClaimWhileTheServicesAreDownIsPaidOnceAndConfirmedOnceAfterARestart) {
    LeaderboardManagerBody* lb = PlayTuesday(985, 44);  // third of 45
    At(Utc(2026, 12, 30, 8, 5));
    Pass();
    const std::string me = ServicesClient::Instance->PlayerId();
    std::vector<services::VersionRecord> versions;
    ASSERT_TRUE(live_->store().Versions("EW_TUE", 1, versions));
    ASSERT_EQ(versions.size(), 1u);
    // The services keep one grant record per player and archived version, under this key.
    const std::string key = "ew_reward_grant_" + versions[0].id;
    // Reads the stored record anew on each call, because the test compares the mark before and
    // after the confirmation arrives.
    const auto claimedAt = [&] {
        services::PlayerItem grant;
        EXPECT_EQ(live_->store().ProtectedItem(me, key, grant), services::Lookup::Found);
        return nlohmann::json::parse(grant.value).value("claimedAt", "");
    };

    gate_->down = true;
    const int before = PetSaves::BondingStones.Get();
    ASSERT_TRUE(lb->ClaimPendingEternalWaveReward());
    // Time enough for the confirmation to be tried and to fail, so that what is counted below is a
    // claim kept for later.
    Run(3);
    EXPECT_EQ(PetSaves::BondingStones.Get(), before + 100) << "paid at once, offline";
    EXPECT_EQ(ServicesClient::PendingRewardClaimCount(), 1u) << "the confirmation waits";
    EXPECT_EQ(claimedAt(), "");

    // The game closes before the services answer; the next start sends the confirmation.
    Restart();
    Serve();
    // Capturing starts before Boot, since the confirmation goes out during the start.
    engine::LogCapture log;
    LeaderboardManagerBody* again = Boot(4);
    EXPECT_EQ(ServicesClient::PendingRewardClaimCount(), 0u);
    EXPECT_EQ(claimedAt(), "2026-12-30T08:05:00.000Z");
    // The refresh and the further seconds give a second confirmation or payment the chance to show
    // itself.
    again->RefreshNow();
    Run(4);
    EXPECT_FALSE(again->ClaimPendingEternalWaveReward());
    EXPECT_EQ(PetSaves::BondingStones.Get(), before + 100) << "never paid twice";
    // One line over the start, the refresh and the second claim: a confirmed claim leaves the
    // waiting list and is not sent again.
    EXPECT_EQ(log.Count("[services] the reward claim of " + versions[0].id + " was confirmed"), 1);
}

// Data folders of one player: a second folder holds the first's game-services session, as
// a second install signed in to the same account does. Each folder is a game that closed
// cleanly; the services stay up throughout.
class EternalRewardFolders : public EternalResolutionTest {
protected:
    void OpenFolder(const std::filesystem::path& dir, const std::filesystem::path& sessionFrom = {}) {
        // Written out first, while the old folder's store is still the default; the restart and
        // the new store below would otherwise leave late changes behind.
        engine::PrefStore::Default().Flush();
        Restart();
        std::filesystem::create_directories(dir);
        // Without sessionFrom the folder keeps the session it has, which is how A is opened again
        // as the same player. The copy has to be in place before the game boots and reads it.
        if (!sessionFrom.empty())
            std::filesystem::copy_file(sessionFrom / ServicesClient::SessionFileName, dir / ServicesClient::SessionFileName,
                                       std::filesystem::copy_options::overwrite_existing);
        // The data folder and the preference store are switched together. With only one of them
        // changed, the game would mix the state of two installs.
        engine::DataFolder::Set(dir.string());
        auto store = std::make_unique<engine::PrefStore>();
        ASSERT_TRUE(store->Open((dir / "prefs.db").string()));
        engine::PrefStore::SetDefault(std::move(store));
        Serve();
        engine::NetSettings settings = engine::NetSettings::Current();
        // Set again after Serve, as in SetUp, so that Start learns trusted time from these
        // services.
        settings.timeUrl = settings.servicesUrl;
        engine::NetSettings::SetCurrent(settings);
    }
    // A start of the game in the open folder, with trusted time learnt.
    LeaderboardManagerBody* Start() {
        LeaderboardManagerBody* lb = Boot(4);
        // A step of zero: no clock moves, but after a restart this creates the time helper again.
        At(now_);
        return lb;
    }
};

TEST_F(EternalRewardFolders, AnEndedWindowResolvedInTwoFoldersOfOnePlayerPaysOnce) {
    // A earns the reward and claims it, B settles the window before that claim, and C first opens
    // after it.
    const std::filesystem::path a = DataDir() / "A", b = DataDir() / "B", c = DataDir() / "C";
    OpenFolder(a);
    PlayTuesday(985, 44);  // third of 45: 100 stones
    At(Utc(2026, 12, 30, 8, 5));
    Pass();
    ASSERT_TRUE(board_->HasPendingEternalWaveReward());
    const std::string me = ServicesClient::Instance->PlayerId();

    // B settles the same window before A claims it: both hold it to claim.
    OpenFolder(b, a);
    Start();
    // Without the same player in both folders, the rest would only show two players with a reward
    // each.
    ASSERT_EQ(ServicesClient::Instance->PlayerId(), me);
    Pass();
    ASSERT_TRUE(board_->HasPendingEternalWaveReward());

    // A claims: paid at once, and the services record the player's first claim.
    OpenFolder(a);
    Start();
    ASSERT_TRUE(board_->ClaimPendingEternalWaveReward());
    Run(3);
    // The folder's store started empty and nothing else pays stones here, so the balance is
    // exactly the reward for third place.
    EXPECT_EQ(PetSaves::BondingStones.Get(), 100);
    EXPECT_EQ(ServicesClient::PendingRewardClaimCount(), 0u) << "the claim reached the services";

    // B's next pass reads the claim: nothing to pay there.
    OpenFolder(b);
    engine::LogCapture log;
    Start();
    // B already holds the reward as pending from its earlier pass. This pass must take it back,
    // not just refrain from adding one.
    Pass();
    EXPECT_TRUE(log.Contains("[LB] Eternal Wave reward of window '20261229-TUE' was already claimed at"));
    EXPECT_FALSE(board_->HasPendingEternalWaveReward());
    EXPECT_FALSE(board_->ClaimPendingEternalWaveReward());
    // The window counts as claimed here although this folder paid nothing.
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowClaimed("20261229-TUE"));
    EXPECT_EQ(PetSaves::BondingStones.Get(), 0);

    // A fresh folder of the player settles the window as claimed straight away.
    OpenFolder(c, a);
    Start();
    // C never had a pending entry. It reads the grant and its claim mark together, so the window
    // goes straight to claimed.
    Pass();
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowResolved("20261229-TUE"));
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowClaimed("20261229-TUE"));
    EXPECT_FALSE(board_->ClaimPendingEternalWaveReward());
    EXPECT_EQ(PetSaves::BondingStones.Get(), 0);
    EXPECT_EQ(ServicesClient::PendingRewardClaimCount(), 0u) << "nothing of its own to confirm";
}

TEST_F(EternalResolutionTest, AGrantWhosePayoutIsPendingIsAskedAgainOnEveryPass) {
    PlayTuesday(985, 44);
    // An hour after the end, well past the point where a missing grant means no placement. The
    // window must stay open here, because a grant exists and only its payout is outstanding.
    At(Utc(2026, 12, 30, 9, 0));
    // The services' record, written before their payout went through.
    const std::string me = ServicesClient::Instance->PlayerId();
    auto listed = Await(ServicesClient::Instance->Versions("EW_TUE", 5));
    ASSERT_TRUE(listed.Succeeded());
    ASSERT_EQ(listed.value->size(), 1u);
    const std::string key = "ew_reward_grant_" + listed.value->front().id;
    // Put in place before the first pass, so that the pass finds this record under the player's
    // key for the version.
    ASSERT_TRUE(live_->store().PutProtectedItem(me, key, R"({"rank":3,"totalScores":45,"reward":100,"economyPaid":false})", 0));
    engine::LogCapture log;
    Pass();
    Pass();
    // One line for each of the two passes: the window was asked about again and not written off.
    EXPECT_EQ(log.Count("but Economy payout is still pending."), 2);
    EXPECT_FALSE(LeaderboardEternalRewards::IsEwWindowResolved("20261229-TUE"));
    // The same record with the payout done; the next pass turns it into a pending reward.
    ASSERT_TRUE(live_->store().PutProtectedItem(me, key, R"({"rank":3,"totalScores":45,"reward":100,"economyPaid":true})", 0));
    Pass();
    EXPECT_TRUE(board_->HasPendingEternalWaveReward());
}

TEST_F(EternalResolutionTest, AnUnansweredVersionsRequestStallsNothingBehindItAndIsAskedAgainLater) {
    PlayTuesday(150, 3);
    services::Fault down;
    down.kind = services::Fault::Kind::Refuse;
    down.status = 503;
    // The test relies on the fault staying until ClearFaults, so that it meets every versions
    // request of the pass.
    down.times = 0;
    live_->router().SetFault("GET", "/v1/leaderboards/{boardId}/versions", down);
    At(Utc(2026, 12, 30, 9, 0));
    engine::LogCapture log;
    // Pass also checks that the resolution comes to an end, so a refused request may not leave it
    // in progress.
    Pass();
    EXPECT_TRUE(log.Contains("[LB] Eternal Wave versions fetch failed (EW_TUE)"));
    EXPECT_FALSE(LeaderboardEternalRewards::IsEwWindowResolved("20261229-TUE"));
    EXPECT_FALSE(LeaderboardEternalRewards::IsEwWindowResolved("20261226-SAT")) << "no answer for Saturday either";

    live_->router().ClearFaults();
    // No Pass is called here: the retry has to start by itself. At 09:00 the wait for grants is
    // over, so a list without a grant is enough to settle both windows.
    Run(3);  // the retry, 2 s after the pass, without a refresh
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowResolved("20261229-TUE"));
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowResolved("20261226-SAT"));
}

TEST_F(EternalResolutionTest, WithEveryBoardBlankResolutionAsksNothing) {
    LeaderboardManagerBody* lb = PlayTuesday(150, 3);
    // An id of spaces counts as no board at all.
    for (std::string& id : lb->tuning().eternalWaveLeaderboardIds) id = " ";
    // Six days after Tuesday's window ended, so the wait for a grant cannot be what keeps it open.
    // A window without a board stays unresolved and is not settled as without placement.
    At(Utc(2027, 1, 5, 9, 0));
    Pass();
    EXPECT_FALSE(LeaderboardEternalRewards::IsEwWindowResolved("20261229-TUE"));
}

TEST_F(EternalResolutionTest, AnEndedWindowShowsItsArchivedBoardAndAWindowWithoutOneTheEmptyList) {
    LeaderboardManagerBody* lb = PlayTuesday(985, 44);
    lb->BindPanel(BuildPanel());
    At(Utc(2026, 12, 30, 9, 0));  // Wednesday: Tuesday's window is the last ended one
    lb->ShowEternalWaveLeaderboard();
    Run(2);
    EXPECT_EQ(lb->panel()->speedrunBracketLabel->text(), "Eternal Wave - Tuesday (Archived)");
    EXPECT_EQ(lb->boardPanel().eternalRows().size(), 45u);
    EXPECT_EQ(lb->panel()->speedrunOwnRankContainer->transform().childCount(), 1) << "the own row as it stood";
    // The status text names the version that was read, the player's own score and the counts,
    // which shows that the rows come from the archive and not from a running board.
    EXPECT_NE(lb->submitter().status().eternalFetch.find("ok-archived leaderboard=EW_TUE window=20261229-TUE version=EW_TUE_20261229_1 self=985 results=45 total=45"),
              std::string::npos)
        << lb->submitter().status().eternalFetch;

    engine::LogCapture log;
    // Thursday's window ended an hour earlier and is now the last ended one, so the view moves
    // from Tuesday's board to one that has no version.
    At(Utc(2027, 1, 1, 9, 0));  // Friday: Thursday's board never had a score
    lb->RefreshNow();
    Run(2);
    EXPECT_TRUE(log.Contains("[LB] No archived Eternal Wave version found for 20261231-THU (EW_THU)."));
    EXPECT_NE(lb->submitter().status().eternalFetch.find("missing-archive-version leaderboard=EW_THU window=20261231-THU"), std::string::npos);
    // The 45 rows and the own row of the view before must be cleared, not left standing under
    // another window.
    EXPECT_TRUE(lb->boardPanel().eternalRows().empty());
    EXPECT_EQ(lb->panel()->speedrunOwnRankContainer->transform().childCount(), 0);
}

// Works on the local store alone: a bare leaderboard body over the save fixture, with no services
// started.
class EternalRewardsTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        lb_ = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    }
    LeaderboardManagerBody* lb_ = nullptr;
};

TEST_F(EternalRewardsTest, PlacementsPayByRankAndTheTopTenPercent) {
    // The first three places pay 300, 200 and 100 whatever the total. Behind them the top tenth
    // pays 50, with the limit rounded up: 45 players give 4.5, so rank 5 is paid and 6 is not; 31
    // give 3.1, so rank 4 is paid; 30 give exactly 3, so it is not. Rank 0 is treated as first.
    const struct {
        int rank, total, stones;
    } cases[] = {{1, 45, 300}, {2, 45, 200}, {3, 45, 100}, {4, 45, 50}, {5, 45, 50}, {6, 45, 0}, {3, 3, 100},
                 {4, 30, 0},   {4, 35, 50},  {4, 31, 50},  {4, 3, 0},   {0, 0, 300}};
    for (const auto& c : cases) EXPECT_EQ(LeaderboardEternalRewards::CalculateEternalWaveReward(lb_->Tuning(), c.rank, c.total), c.stones) << c.rank << "/" << c.total;
    const auto tiers = LeaderboardEternalRewards::GetEternalWaveRewardTiers(lb_->Tuning());
    ASSERT_EQ(tiers.size(), 4u);
    EXPECT_EQ(tiers[3].Label, "Top 10%");
    EXPECT_EQ(tiers[3].BondingStones, 50);
}

TEST_F(EternalRewardsTest, PendingWindowsAreOfferedOldestFirstAndEachClaimPaysOnce) {
    // Stored with the later window first, so that the order of offering cannot come from the order
    // of storing.
    LeaderboardEternalRewards::SetEwPendingReward("20261231-THU", "EW_THU", 3, 120, 100);
    LeaderboardEternalRewards::SetEwPendingReward("20261229-TUE", "EW_TUE", 1, 40, 300);
    LeaderboardManager::PendingEternalWaveReward r;
    ASSERT_TRUE(lb_->TryGetPendingEternalWaveReward(r));
    EXPECT_EQ(r.WindowId, "20261229-TUE");
    int raised = 0;
    auto sub = lb_->OnEternalWaveRewardStateChanged().Subscribe([&] { ++raised; });
    ASSERT_TRUE(lb_->ClaimPendingEternalWaveReward());
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowClaimed("20261229-TUE"));
    ASSERT_TRUE(lb_->TryGetPendingEternalWaveReward(r));
    EXPECT_EQ(r.WindowId, "20261231-THU");
    EXPECT_EQ(r.Rank, 3);
    EXPECT_EQ(r.TotalPlayers, 120);
    ASSERT_TRUE(lb_->ClaimPendingEternalWaveReward());
    EXPECT_FALSE(lb_->ClaimPendingEternalWaveReward()) << "each window pays once";
    // The two paid claims each announce a change; the third, which found nothing, stays silent.
    EXPECT_EQ(raised, 2);
    // With the last window claimed, the list's key is removed and not left behind empty.
    EXPECT_FALSE(PPAdapter::HasKey("ew_reward_pending_windows"));
}

TEST_F(EternalRewardsTest, ARewardKeptUnderTheOlderKeysIsStillPaidAndItsOldKeysGo) {
    PPAdapter::SetString("ew.reward.pending.windows", "20261226-SAT");
    // The stored amount is paid as it stands. No total was kept, and working the reward out again
    // from rank 4 of 4 would give nothing, since the top tenth ends at rank 1.
    PPAdapter::SetInt("ew.reward.pending.amount.20261226-SAT", 50);
    PPAdapter::SetInt("ew.reward.pending.rank.20261226-SAT", 4);
    LeaderboardManager::PendingEternalWaveReward r;
    ASSERT_TRUE(lb_->TryGetPendingEternalWaveReward(r));
    EXPECT_EQ(r.RewardAmount, 50);
    EXPECT_EQ(r.TotalPlayers, 4) << "at least the rank";
    ASSERT_TRUE(lb_->ClaimPendingEternalWaveReward());
    // The claim has to clear the older keys as well, or the next look would find the same reward
    // there again.
    EXPECT_FALSE(PPAdapter::HasKey("ew.reward.pending.amount.20261226-SAT"));
    EXPECT_FALSE(PPAdapter::HasKey("ew.reward.pending.windows"));
    EXPECT_TRUE(LeaderboardEternalRewards::IsEwWindowClaimed("20261226-SAT"));
    EXPECT_FALSE(lb_->HasPendingEternalWaveReward());
}

}  // namespace
