#include "rewards/ranks/RankManager.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/GameObject.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

using Tier = RankManager::RankTier;
using Stage = RankManager::RankStage;
using MyGame::PPAdapter;
namespace keys = EconomySaveKeys;

class Ranks : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        book = MakeBook();
        ranks = engine::GameObject::Create("RankManager")->AddComponent<RankManager>();
        board = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    }
    // Sets a placement directly on the board panel. Without a player count the total is unknown,
    // which matters for the lowest tier, as it has no fixed end.
    void Place(int rank, std::optional<int> players = std::nullopt) {
        board->boardPanel().SetStandardPlacementForTesting(rank, players);
    }
    CurrencyManager* book = nullptr;
    RankManager* ranks = nullptr;
    LeaderboardManagerBody* board = nullptr;
};

// Diamond covers places 1 to 100: 33, 33 and then 34, with the remainder in the last third. Bronze
// starts at 1001 and runs to the number of players, so with 5000 it has 4000 places, and place
// 4000 is the 3000th of them, in the last third.
TEST_F(Ranks, PlacementsSplitEachTierIntoThirdsWithTheBestPlacesAsStageOne) {
    struct Case {
        int rank;
        std::optional<int> players;
        Tier tier;
        Stage stage;
    } cases[] = {
        {1, {}, Tier::Diamond, Stage::I},      {33, {}, Tier::Diamond, Stage::I},    {34, {}, Tier::Diamond, Stage::II},
        {66, {}, Tier::Diamond, Stage::II},    {67, {}, Tier::Diamond, Stage::III},  {100, {}, Tier::Diamond, Stage::III},
        {101, {}, Tier::Emerald, Stage::I},    {700, {}, Tier::Gold, Stage::III},    {1001, 5000, Tier::Bronze, Stage::I},
        {4000, 5000, Tier::Bronze, Stage::III}, {0, {}, Tier::Diamond, Stage::I},  // a placement below 1 reads as 1
    };
    for (const Case& c : cases) {
        Place(c.rank, c.players);
        Tier tier{};
        Stage stage{};
        // World 1 on its own would be Bronze I, so each higher tier here shows that the placement
        // wins over the world.
        EXPECT_TRUE(ranks->TryGetCurrentTierStage(1, tier, stage)) << c.rank;
        EXPECT_EQ(tier, c.tier) << c.rank;
        EXPECT_EQ(stage, c.stage) << c.rank;
    }
}

TEST_F(Ranks, WithoutAPlacementTheWorldGivesTheRank) {
    struct Case {
        int world;
        const char* name;
    } cases[] = {{1, "Bronze I"},   {4, "Bronze II"},  {9, "Bronze III"}, {10, "Silver I"},   {45, "Gold I"},
                 {60, "Gold II"},   {80, "Gold III"},  {99, "Gold III"},  {100, "Platinum I"}, {249, "Emerald III"},
                 {250, "Diamond I"}, {449, "Diamond II"}, {450, "Diamond III"}};
    for (const Case& c : cases) EXPECT_EQ(ranks->GetRankDisplayName(c.world), c.name) << c.world;
    EXPECT_EQ(ranks->WorldFor(Tier::Gold, Stage::II), 60);
    EXPECT_EQ(ranks->WorldFor(Tier::Emerald, Stage::III), 216);
    EXPECT_EQ(ranks->WorldFor(Tier::Diamond, Stage::II), 350);
}

// A placement's stage I is the top of its tier, a world's stage III: both must compare alike.
TEST_F(Ranks, AClaimComparesAPlacementsStageTheWayTheWorldCountsIt) {
    const RankManager::RankTarget diamondI{Tier::Diamond, Stage::I}, diamondIII{Tier::Diamond, Stage::III},
        goldII{Tier::Gold, Stage::II};
    Place(1);  // Diamond I: the best places
    EXPECT_TRUE(ranks->CanClaimReward(diamondIII, 1));
    EXPECT_TRUE(ranks->CanClaimReward(diamondI, 1));
    Place(90);  // Diamond III: the lowest third
    EXPECT_FALSE(ranks->CanClaimReward(diamondIII, 1));
    EXPECT_TRUE(ranks->CanClaimReward(diamondI, 1));
    EXPECT_TRUE(ranks->CanClaimReward(goldII, 1));  // any lower tier

    // Takes the placement away but keeps the player count, so the world decides from here on. Gold
    // II starts at world 60, and 45 falls short.
    board->boardPanel().SetStandardPlacementForTesting(std::nullopt, board->lastKnownStandardTotalPlayers());
    EXPECT_FALSE(ranks->CanClaimReward(goldII, 45));  // Gold I
    EXPECT_TRUE(ranks->CanClaimReward(goldII, 60));
    EXPECT_TRUE(ranks->CanClaimReward(goldII, 80));
    EXPECT_TRUE(ranks->CanClaimReward(goldII, 100));
}

TEST_F(Ranks, TargetsPayByTierOnceAndAnOldFlagMovesToItsNewKey) {
    // Only tier and stage are given. The recalculation fills in world and reward and sorts the
    // list in place, so an index from before it no longer means the same target: Gold II moves
    // from position 1 to 2.
    ranks->rankTargets = {{Tier::Silver, Stage::I}, {Tier::Gold, Stage::II}, {Tier::Bronze, Stage::I}};
    ranks->RecalculateRankTargets();
    ASSERT_EQ(ranks->rankTargets.size(), 3u);
    EXPECT_EQ(ranks->rankTargets[0].targetWorld, 1);  // sorted by world
    EXPECT_EQ(ranks->rankTargets[1].rewardAmount, 15);
    EXPECT_EQ(ranks->rankTargets[2].rewardAmount, 20);
    EXPECT_EQ(ranks->rankTargets[2].targetWorld, 60);

    const int before = book->soulShards;
    ranks->ClaimReward(ranks->rankTargets[2]);
    EXPECT_EQ(book->soulShards, before + 20);
    EXPECT_EQ(PPAdapter::GetInt("RankTargetClaimed_Gold_2"), 1);
    // World 80 is past the 60 this target needs, so only the stored claim can be the reason for
    // the refusal.
    EXPECT_FALSE(ranks->CanClaimReward(ranks->rankTargets[2], 80));

    // The old key was built from the target's world, here 10. Merely asking whether the reward is
    // claimed moves the flag to the key with tier and stage and removes the old one, so this query
    // also writes.
    PPAdapter::SetInt("RankTargetClaimed_10", 1);  // Silver I, as an older build saved it
    EXPECT_TRUE(ranks->IsRewardClaimed(ranks->rankTargets[1]));
    EXPECT_FALSE(PPAdapter::HasKey("RankTargetClaimed_10"));
    EXPECT_EQ(PPAdapter::GetInt("RankTargetClaimed_Silver_1"), 1);

    // A prestige clears the claims, and the same targets can be earned again.
    ranks->ResetForPrestige();
    EXPECT_FALSE(ranks->IsRewardClaimed(ranks->rankTargets[2]));
}

TEST_F(Ranks, TheStripPaysTodaysDayOnceByTierAndTurnsAtTheUtcDate) {
    EXPECT_EQ(ranks->GetDailyRewardAmount(Tier::Diamond, 6), 100);
    EXPECT_EQ(ranks->GetDailyRewardAmount(Tier::Silver, 0), 11);
    // Days run from 0 to 6. A day outside that range pays 0 and is not wrapped round.
    EXPECT_EQ(ranks->GetDailyRewardAmount(Tier::Gold, 7), 0);  // outside the strip

    // Without trusted time nothing counts as claimable.
    EXPECT_FALSE(ranks->CanClaimDailyRewardForDay(0));
    SyncAt("Tue, 10 Mar 2026 07:58:00 GMT");
    ranks->SyncDailyRewardTimeNow();
    EXPECT_EQ(keys::LastDailySyncDate.Get(), "2026-03-10");
    ASSERT_TRUE(ranks->CanClaimDailyRewardForDay(0));
    EXPECT_FALSE(ranks->CanClaimDailyRewardForDay(1));

    const int before = book->soulShards;
    // Of these three calls only the first pays. The second repeats a claimed day, and the third
    // names the day the strip has already moved on to, which cannot be claimed until the date
    // changes.
    ranks->ClaimDailyReward(Tier::Silver, 0);
    ranks->ClaimDailyReward(Tier::Silver, 0);
    ranks->ClaimDailyReward(Tier::Silver, 1);
    EXPECT_EQ(book->soulShards, before + 11);
    EXPECT_TRUE(ranks->HasClaimedToday());
    EXPECT_EQ(ranks->GetCurrentDailyCycleDay(), 1);

    // 07:58 plus 17 hours is 00:58 on the next UTC day. The claim lapses with the date and not
    // after a full 24 hours.
    Pass(3600 * 17);  // past midnight UTC, though not past 08:00
    EXPECT_FALSE(ranks->HasClaimedToday());  // the stored date is yesterday's
    // The stored claim flag is reset only by this sync. Before it, the question above is answered
    // by comparing dates.
    ranks->SyncDailyRewardTimeNow();
    EXPECT_EQ(keys::DailyRewardClaimedToday.Get(), 0);
    EXPECT_TRUE(ranks->CanClaimDailyRewardForDay(1));
}

TEST_F(Ranks, TheDayAfterTheLastIsDayOneAndAStoredDayOutsideTheStripIsFolded) {
    SyncAt("Tue, 10 Mar 2026 07:58:00 GMT");
    ranks->SyncDailyRewardTimeNow();
    // Folded by the strip's length of seven: 9 becomes 2, and -1 becomes 6, not a negative day.
    // Reading the day repairs the stored value too.
    keys::CurrentDailyDay.Set(9);
    EXPECT_EQ(ranks->GetCurrentDailyCycleDay(), 2);
    EXPECT_EQ(keys::CurrentDailyDay.Get(), 2);  // written back
    keys::CurrentDailyDay.Set(-1);
    EXPECT_EQ(ranks->GetCurrentDailyCycleDay(), 6);

    // Claiming the last day moves the strip from 6 back to 0.
    ranks->ClaimDailyReward(Tier::Diamond, 6);
    EXPECT_EQ(keys::CurrentDailyDay.Get(), 0);
    // An unreadable sync date starts the strip over.
    keys::LastDailySyncDate.Set("yesterday");
    keys::CurrentDailyDay.Set(4);
    ranks->SyncDailyRewardTimeNow();
    EXPECT_EQ(keys::CurrentDailyDay.Get(), 0);
    EXPECT_EQ(keys::DailyRewardClaimedToday.Get(), 0);
}

}  // namespace
