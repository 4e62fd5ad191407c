// Two data folders of one player take turns with the whole game over loopback services:
// whatever a folder earned and quit with, the next start of any folder holds (or asks with
// the save choice), and a fresh folder signed in to the account restores it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/save/PPAdapter.h"
#include "economy/GoldManager.h"
#include "engine/data/BigDouble.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "progression/UpgradeManager.h"
#include "server/Router.h"
#include "src/services/CloudDevices.h"

namespace {

using MyGame::PPAdapter;

// What a player would miss: balances (gold is a big-number text), a counter, a level and
// the placement rewards claimed.
struct Earned {
    double gold = 0;
    int stones = 0;
    int world = 0;
    int attackLevel = 0;
    std::set<std::string> claimed;
};

std::ostream& operator<<(std::ostream& out, const Earned& e) {
    out << "gold " << e.gold << ", stones " << e.stones << ", world " << e.world << ", attack " << e.attackLevel
        << ", claims";
    for (const std::string& c : e.claimed) out << ' ' << c;
    return out;
}

Earned Now() {
    Earned e;
    e.gold = engine::BigDouble::ParseOrZero(PPAdapter::GetString("CurrentGold", "0")).ToDouble();
    e.stones = PPAdapter::GetInt("petBondingStones", 0);
    e.world = PPAdapter::GetInt("WorldNumber", 1);
    if (UpgradeManager::Instance) e.attackLevel = UpgradeManager::Instance->GetUpgradeLevel(UpgradeType::Attack);
    for (const auto& [key, value] : CloudSaveSummaries::BuildLocalPreviewSnapshot())
        if (key.find("ew_reward_claimed_") != std::string::npos && value == "1") e.claimed.insert(key);
    return e;
}

// `now` holds at least all of `before`.
void ExpectNothingLowered(const Earned& before, const Earned& now) {
    EXPECT_GE(now.gold, before.gold);
    EXPECT_GE(now.stones, before.stones);
    EXPECT_GE(now.world, before.world);
    EXPECT_GE(now.attackLevel, before.attackLevel);
    for (const std::string& c : before.claimed) EXPECT_TRUE(now.claimed.count(c)) << c;
}

class CloudSaveFolders : public vtest::CloudDevices {
protected:
    // A turn's play: the run goes on, a gold upgrade is bought, and, last, a placement reward
    // is claimed right before the quit (well inside the upload period).
    void Play(int turn) {
        Step(12);
        GoldManager::Instance->AddImmediateGold(engine::BigDouble(1.5e6 * turn));
        ASSERT_TRUE(UpgradeManager::Instance->UpgradeAttribute(UpgradeType::Attack, true, 1));
        Step(4);
        const std::string window = "202601" + std::to_string(10 + turn) + "-TUE";
        LeaderboardEternalRewards::SetEwPendingReward(window, "EW_TUE", 1, 50, 10 + turn, "V" + std::to_string(turn));
        LeaderboardEternalRewards::MarkEwWindowResolved(window);
        LeaderboardManagerBody::Running()->ClaimPendingEternalWaveReward();
        Step(0.5);
    }
};

TEST_F(CloudSaveFolders, FoldersTakingTurnsNeverLowerWhatTheOtherEarnedAndAFreshFolderRestoresIt) {
    Earned last;  // what the folder that quit last held
    const char* turns[] = {"A", "B", "A", "B", "A", "B"};
    for (int turn = 1; turn <= 6; ++turn) {
        const std::string folder = turns[turn - 1];
        SCOPED_TRACE("turn " + std::to_string(turn) + " on " + folder);
        Start(folder);
        if (HasFailure()) return;
        EXPECT_FALSE(Bridge().HasPendingCloudSaveConflict()) << "the other folder's save builds on this one's";
        EXPECT_TRUE(Bridge().IsCloudSaveReady());
        const Earned found = Now();
        ExpectNothingLowered(last, found);
        EXPECT_EQ(found.claimed, last.claimed);
        Play(turn);
        last = Now();
        EXPECT_EQ(last.claimed.size(), static_cast<size_t>(turn)) << last;
        Quit();
    }

    // A fresh folder signs in to the account and restores the save.
    Start("C");
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(Bridge().HasPendingCloudSaveConflict());
    const Earned restored = Now();
    ExpectNothingLowered(last, restored);
    EXPECT_EQ(restored.claimed, last.claimed);
    EXPECT_EQ(restored.stones, last.stones);
    const auto [items, mismatch] = Cloud();
    EXPECT_EQ(mismatch, "") << "items and manifest match";
    Quit();
}

// The quit's upload loses every batch after its first (the connection drops, the retry too).
// The cloud keeps the save before it whole; the next run of the folder finds its own upload
// unfinished and sends it again, and a fresh folder restores everything, the last claim too.
TEST_F(CloudSaveFolders, AnUploadCutAfterItsFirstBatchIsFinishedByTheNextRunAndAFreshFolderRestoresIt) {
    Start("A");
    ASSERT_FALSE(HasFailure());
    Play(1);
    Quit();
    Start("A");
    ASSERT_FALSE(HasFailure());
    Play(2);
    const Earned earned = Now();
    services::Fault cut;
    cut.kind = services::Fault::Kind::DropBeforeHandler;
    cut.times = 0;
    cut.after = 1;
    server_->router()->SetFault("POST", "/v1/cloud/items", cut);
    Quit();
    server_->router()->ClearFaults();

    Start("A");
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(Bridge().HasPendingCloudSaveConflict());
    Step(3);
    const auto [items, mismatch] = Cloud();
    EXPECT_EQ(mismatch, "") << "items and manifest match";
    EXPECT_TRUE(CloudLoadDecisions::FindLoweredDeviceProgress(Device(), items).empty()) << "the cloud holds the device's save";
    Quit();

    Start("C");
    ASSERT_FALSE(HasFailure());
    const Earned restored = Now();
    ExpectNothingLowered(earned, restored);
    EXPECT_EQ(restored.claimed, earned.claimed);
    EXPECT_EQ(restored.stones, earned.stones);
    Quit();
}

}  // namespace
