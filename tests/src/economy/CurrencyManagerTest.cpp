/*
 * Exercises the quest book: counting events into quests, claiming rewards, the daily reset at
 * 08:00 UTC and saving. Repeatable quests collect up to five stacks and are paid for all of them
 * in one claim; daily quests are paid once and start over at the boundary only if they were
 * claimed. The boundary is judged by trusted time, which the tests supply with SyncAt and move on
 * with Pass. Restart followed by MakeBook stands for a new start of the game on the same save.
 */
#include "economy/CurrencyManager.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyQuests.h"
#include "rewards/wheel/DailySpinWheel.h"
#include "run/EnemySpawnerBody.h"
#include "src/economy/EconomyTestSupport.h"
#include "src/run/SpawnerProbe.h"

using MyGame::PPAdapter;

namespace {

class QuestBook : public economytest::EconomyTest {
protected:
    CurrencyManager* book = nullptr;
    void SetUp() override {
        EconomyTest::SetUp();
        book = MakeBook();
    }
    EnemySpawnerBody* run = nullptr;
    // A run that never starts its loop, at a world.
    void AtWorld(int w) {
        // The run is built once and reused, so later calls only change the world. Auto-start has
        // to be switched off while the object is still inactive, before activation could begin the
        // loop.
        if (!run) {
            auto* go = engine::GameObject::Create("Run");
            go->SetActive(false);
            run = go->AddComponent<EnemySpawnerBody>();
            spawnerprobe::TuningOf(run).autoStartGameOnSceneStart = false;
            go->SetActive(true);
        }
        run->runPosition.SetWorld(w);
    }
    // Reaches the goal of each daily quest that counts events: 50 kills and one call of each hook.
    // The quest for completing them all gets no call of its own and must follow from these.
    void CompleteEveryCountingDaily() {
        Repeat(50, &CurrencyManager::EnemyDefeated);
        using Hook = void (CurrencyManager::*)();
        for (Hook hook : {&CurrencyManager::BowSpawned, &CurrencyManager::CapeSpawned, &CurrencyManager::SpellSpawned,
                          &CurrencyManager::SigilSpawned, &CurrencyManager::CardExtracted})
            (book->*hook)();
    }
};

TEST_F(QuestBook, KillQuestNeedsMoreKillsInLaterWorldsAndAfterEachCompletion) {
    // The need is 20 in worlds 1 and 3 and 25 in world 5, where three completions add three more:
    // 28. World 0 is treated like the first.
    struct Case {
        int world, completions, required;
    } cases[] = {{1, 0, 20}, {3, 0, 20}, {5, 0, 25}, {5, 3, 28}, {0, 0, 20}};
    for (auto c : cases) {
        AtWorld(c.world);
        book->killEnemiesQuest->completionCount = c.completions;
        EXPECT_EQ(book->killEnemiesQuest->RequiredKills(), c.required) << c.world << "/" << c.completions;
    }
    engine::DestroyImmediate(run->gameObject());
    // Cleared along with the object, so the next AtWorld builds a new run instead of using a
    // destroyed one.
    run = nullptr;
    EXPECT_EQ(CurrencyManager::CurrentWorldNumber(), 1) << "no run: world 1";

    // Kills complete a stack, start the counter over and raise the requirement by one.
    AtWorld(5);
    book->killEnemiesQuest->completionCount = 0;
    // Exactly the 25 that world 5 asks for with no completions, so the counter ends at 0 and the
    // name already shows the next goal.
    Repeat(25, &CurrencyManager::EnemyDefeated);
    EXPECT_EQ(book->killEnemiesQuest->completedStacks, 1);
    EXPECT_EQ(book->killEnemiesQuest->currentKills, 0);
    EXPECT_TRUE(book->killEnemiesQuest->hasReward);
    EXPECT_EQ(book->killEnemiesQuest->questName, "Kill 26 Enemies");
}

TEST_F(QuestBook, FullStacksStopCountingUntilTheClaimPaysThemAll) {
    auto& goblins = *book->findGoblinsQuest;
    // Five goblins fill a stack and five stacks fill the quest, so 25 is exactly full.
    Repeat(25, &CurrencyManager::GoblinFound);
    EXPECT_EQ(goblins.completedStacks, 5);
    EXPECT_TRUE(goblins.isCompleted);
    // A sixth completion is not counted: the counter does not move while the stacks are full.
    Repeat(7, &CurrencyManager::GoblinFound);
    EXPECT_EQ(goblins.currentGoblins, 0);
    EXPECT_EQ(goblins.completedStacks, 5);

    // Five stacks at 5 shards each. The claim empties the stacks, which is what lets the quest
    // count again.
    EXPECT_EQ(book->ClaimQuestReward(&goblins), 25);
    EXPECT_EQ(book->soulShards, 25);
    EXPECT_FALSE(goblins.isCompleted);
    EXPECT_FALSE(goblins.hasReward);
    book->GoblinFound();
    EXPECT_EQ(goblins.currentGoblins, 1) << "counting again";
}

TEST_F(QuestBook, ClaimingThreeKillStacksPaysNineAndKeepsTheCounter) {
    int notices = 0;
    auto sub = book->OnQuestProgressChanged.Subscribe([&] { ++notices; });
    // Without a run the world is 1, and there each stack takes 20 kills even after completions: 60
    // for three stacks, 7 left over. The increase per completion shown in world 5 does not apply
    // here.
    Repeat(3 * 20 + 7, &CurrencyManager::EnemyDefeated);
    auto& kills = *book->killEnemiesQuest;
    ASSERT_EQ(kills.completedStacks, 3);
    EXPECT_EQ(kills.currentKills, 7);
    // Three shards a stack. The 7 kills towards the next stack are not part of the claim and must
    // survive it.
    EXPECT_EQ(book->ClaimQuestReward(&kills), 9);
    EXPECT_EQ(book->soulShards, 9);
    EXPECT_EQ(kills.completedStacks, 0);
    EXPECT_EQ(kills.currentKills, 7);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(PPAdapter::GetInt("RQ_Kills_CS", -1), 0) << "the claim saves the quest";

    notices = 0;
    EXPECT_EQ(book->ClaimQuestReward(&kills), 0) << "nothing waits";
    // Exactly one notice for an empty claim, so a listener can refresh even when nothing was paid.
    EXPECT_EQ(notices, 1) << "still notified";
    EXPECT_EQ(book->ClaimQuestReward(nullptr), 0);
}

TEST_F(QuestBook, DailyBoundaryIsTheLatestEightOClockBeforeTheCheck) {
    SyncAt("Mon, 28 Dec 2026 07:30:00 GMT");
    struct Case {
        double afterSeconds;  // since the previous check
        const char* boundary;
    } cases[] = {
        {0, "2026-12-27T08:00:00.0000000Z"},             // 07:30 on the 28th
        {30 * 60, "2026-12-28T08:00:00.0000000Z"},       // 08:00:00 exactly
        {16 * 3600 - 1, "2026-12-28T08:00:00.0000000Z"},  // 23:59:59
        {8 * 3600 + 1, "2026-12-29T08:00:00.0000000Z"},   // 08:00:00 next day
    };
    // The steps add up: 07:30, then 08:00, 23:59:59 and 08:00 on the next day. Before 08:00 the
    // day still belongs to the previous date's boundary, and 08:00:00 itself already belongs to
    // the new one.
    for (auto c : cases) {
        Pass(c.afterSeconds);
        book->CheckDailyQuestResets();
        EXPECT_EQ(PPAdapter::GetString(CurrencyManager::LastDailyResetKey, ""), c.boundary) << c.boundary;
    }
}

TEST_F(QuestBook, WithoutTrustedTimeNoDailyResetHappens) {
    book->BowSpawned();
    book->ClaimQuestReward(book->dailySpawnBowsQuest.get());
    // No SyncAt has been made, so the book has no time it may judge the boundary by. It leaves the
    // claim alone and writes no stamp, which keeps the reset open for later.
    book->CheckDailyQuestResets();
    EXPECT_TRUE(book->dailySpawnBowsQuest->isClaimed);
    EXPECT_FALSE(PPAdapter::HasKey(CurrencyManager::LastDailyResetKey));
    EXPECT_TRUE(book->warnedMissingSecureDailyResetTime);
}

TEST_F(QuestBook, AnUnclaimedDailyOutlivesTheBoundaryAClaimedOneStartsOver) {
    SyncAt("Mon, 28 Dec 2026 07:00:00 GMT");
    book->CheckDailyQuestResets();  // the day of the 27th, 08:00, is applied
    Pass(59 * 60);                  // 07:59
    Repeat(50, &CurrencyManager::EnemyDefeated);
    book->BowSpawned();
    // The bow quest is claimed and the full kill quest is not; this difference decides what the
    // boundary does to each.
    EXPECT_EQ(book->ClaimQuestReward(book->dailySpawnBowsQuest.get()), 10);
    book->CheckDailyQuestResets();
    EXPECT_TRUE(book->dailyKillEnemiesQuest->hasReward) << "same day: nothing resets";

    // One minute on from 07:59 reaches the new day exactly.
    Pass(60);  // 08:00
    book->CheckDailyQuestResets();
    auto& kills = *book->dailyKillEnemiesQuest;
    EXPECT_TRUE(kills.isCompleted);
    EXPECT_TRUE(kills.hasReward);
    // The progress is kept along with the reward, so the player loses nothing by claiming late.
    EXPECT_EQ(kills.current, 50);
    auto& bows = *book->dailySpawnBowsQuest;
    EXPECT_FALSE(bows.isClaimed);
    EXPECT_FALSE(bows.hasReward);
    EXPECT_EQ(bows.current, 0);
    EXPECT_EQ(book->ClaimQuestReward(&kills), 10) << "still claimable after the boundary";
    EXPECT_EQ(book->ClaimQuestReward(&kills), 0) << "a daily is paid once";
}

TEST_F(QuestBook, ADamagedResetStampResetsOnceAtTheFirstCheck) {
    // A stamp that cannot be read counts as a day not yet reset, unlike a missing one, which the
    // next test covers. The first check replaces it with a valid stamp, so the second check within
    // the same day changes nothing.
    PPAdapter::SetString(CurrencyManager::LastDailyResetKey, "yesterday-ish");
    book->BowSpawned();
    book->ClaimQuestReward(book->dailySpawnBowsQuest.get());
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    book->CheckDailyQuestResets();
    EXPECT_FALSE(book->dailySpawnBowsQuest->isClaimed);
    book->BowSpawned();
    book->ClaimQuestReward(book->dailySpawnBowsQuest.get());
    book->CheckDailyQuestResets();
    EXPECT_TRUE(book->dailySpawnBowsQuest->isClaimed) << "once";
}

// A fresh save claims a daily before trusted time is known; the first boundary check, once it
// is, must not hand the same day's reward out again. The next day's boundary still resets it.
TEST_F(QuestBook, AClaimBeforeTheFirstCheckOfAFreshSaveIsPaidOnceThatDay) {
    // Only the device clock is set, so the claim below is made before any trusted time is known.
    device_ = timetest::Utc(2026, 12, 28, 9, 0, 0);
    Frame();  // the book starts and waits for the network clock
    book->BowSpawned();
    ASSERT_EQ(book->ClaimQuestReward(book->dailySpawnBowsQuest.get()), 10);
    ASSERT_FALSE(PPAdapter::HasKey(CurrencyManager::LastDailyResetKey));

    SyncAt("Mon, 28 Dec 2026 09:00:05 GMT");
    // No explicit check is called: the book has to notice the arrival of trusted time in its own
    // frames.
    Frames(2);
    ASSERT_TRUE(PPAdapter::HasKey(CurrencyManager::LastDailyResetKey)) << "the first check ran";
    auto& bows = *book->dailySpawnBowsQuest;
    EXPECT_TRUE(bows.isClaimed);
    // Another bow after the check must not earn the day's reward again.
    book->BowSpawned();
    EXPECT_EQ(book->ClaimQuestReward(&bows), 0);

    // The claim has to hold from the save alone, as the new book shares no memory with the old
    // one.
    Restart();
    book = MakeBook();
    SyncAt("Mon, 28 Dec 2026 12:00:00 GMT");
    Frames(2);
    EXPECT_TRUE(book->dailySpawnBowsQuest->isClaimed) << "the same day after a restart";
    EXPECT_EQ(book->ClaimQuestReward(book->dailySpawnBowsQuest.get()), 0);

    // 12:00 plus 20 hours is exactly the next boundary.
    Pass(20 * 3600);  // 29 Dec, 08:00
    book->CheckDailyQuestResets();
    EXPECT_FALSE(book->dailySpawnBowsQuest->isClaimed);
    book->BowSpawned();
    EXPECT_EQ(book->ClaimQuestReward(book->dailySpawnBowsQuest.get()), 10);
}

TEST_F(QuestBook, TheCompleteAllQuestPaysTicketsAndIsWithdrawnWhenADailyStartsOver) {
    CompleteEveryCountingDaily();
    auto& all = *book->dailyCompleteAllQuest;
    EXPECT_TRUE(all.isCompleted);
    EXPECT_TRUE(all.hasReward);
    // The summary takes the currency from the quest, and the same call names tickets for one and
    // shards for the other.
    EXPECT_EQ(CurrencyManager::BuildRewardSummary(&all, 1), "1 Daily Spin Ticket");
    EXPECT_EQ(CurrencyManager::BuildRewardSummary(book->dailySpawnBowsQuest.get(), 10), "10 Soul Shards");

    // Claimed bows reset at the boundary while the ticket is unclaimed: the ticket goes.
    book->ClaimQuestReward(book->dailySpawnBowsQuest.get());
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    book->CheckDailyQuestResets();
    EXPECT_FALSE(all.isCompleted);
    EXPECT_FALSE(all.hasReward);

    // The other dailies were never claimed and so are still complete. One bow completes the set
    // again and brings the ticket back.
    book->BowSpawned();
    ASSERT_TRUE(all.hasReward);
    // Returns the number of tickets, which goes to the wheel's balance and also unlocks its panel;
    // the shards stay at the 10 from the bow quest.
    EXPECT_EQ(book->ClaimQuestReward(&all), 1);
    EXPECT_EQ(PPAdapter::GetInt(DailySpinWheel::TicketBalanceKey, 0), 1);
    EXPECT_EQ(PPAdapter::GetInt(DailySpinWheel::OpenPanelUnlockedKey, 0), 1);
    EXPECT_EQ(book->soulShards, 10) << "tickets are not shards";
}

TEST_F(QuestBook, InTheEternalSlotKillsCountNoQuestWhileSoulShardsAreShared) {
    book->AddSoulShards(7);
    int milestoneKills = 0;
    CurrencyManager::MilestoneEnemyKilled = [&](int n) { milestoneKills += n; };
    // Switching slots must leave the shards as they are, while the quests belong to the normal
    // slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    EXPECT_EQ(book->soulShards, 7);
    Repeat(30, &CurrencyManager::EnemyDefeated);
    EXPECT_EQ(book->killEnemiesQuest->currentKills, 0);
    EXPECT_EQ(book->dailyKillEnemiesQuest->current, 0);
    EXPECT_EQ(milestoneKills, 0);
    // Adding shards saves the book, so this is the moment at which quest keys would slip into the
    // eternal slot.
    book->AddSoulShards(3);
    EXPECT_FALSE(PPAdapter::HasKey("RQ_Kills_C")) << "no quest keys in the eternal slot";

    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    EXPECT_EQ(book->soulShards, 10);
    book->EnemyDefeated();
    // One, not 31: the kills from the eternal slot were dropped, not held back for later.
    EXPECT_EQ(book->killEnemiesQuest->currentKills, 1);
    EXPECT_EQ(milestoneKills, 1);
}

TEST_F(QuestBook, ClosedQuestGateCountsNothing) {
    bool open = false;
    // Captures the flag by reference, so setting it further down opens the gate without installing
    // a new function.
    CurrencyManager::QuestPanelUnlocked = [&] { return open; };
    book->EnemyDefeated();
    book->spawnBowsQuest->CheckProgress();
    EXPECT_EQ(book->killEnemiesQuest->currentKills, 0);
    EXPECT_EQ(book->spawnBowsQuest->currentSpawns, 0);
    open = true;
    book->spawnBowsQuest->CheckProgress();
    EXPECT_EQ(book->spawnBowsQuest->currentSpawns, 1);
}

TEST_F(QuestBook, DeductingMoreSoulShardsThanHeldLeavesNone) {
    book->AddSoulShards(4);
    // Starts at a value no balance can have, so the 0 below proves that the event was raised.
    int announced = -1;
    auto sub = CurrencyManager::OnSoulShardsChanged().Subscribe([&](int n) { announced = n; });
    book->DeductSoulShards(10);
    EXPECT_EQ(book->soulShards, 0);
    EXPECT_EQ(announced, 0);
    // Reads the store itself instead of going through PPAdapter, to show under which key and in
    // which form the number lies there.
    EXPECT_EQ(Store().GetInt("SoulShards", -1), 0) << "global key, stored raw";
}

TEST_F(QuestBook, QuestStateRoundTripsARestart) {
    // 47 kills: two stacks of 20 with 7 over, and 47 of the 50 for the daily quest.
    Repeat(2 * 20 + 7, &CurrencyManager::EnemyDefeated);
    Repeat(3, &CurrencyManager::GoblinFound);
    book->BowSpawned();
    book->ClaimQuestReward(book->dailySpawnBowsQuest.get());  // saves that quest
    // Without this the kills and goblins would not be in the save, since the claim above writes
    // only the bow quest. It also makes the total 11.
    book->AddSoulShards(1);                                    // saves the whole book
    Restart();
    CurrencyManager* again = MakeBook();
    auto& kills = *again->killEnemiesQuest;
    EXPECT_EQ(kills.currentKills, 7);
    EXPECT_EQ(kills.completedStacks, 2);
    EXPECT_EQ(kills.completionCount, 2);
    EXPECT_TRUE(kills.hasReward);
    EXPECT_EQ(again->findGoblinsQuest->currentGoblins, 3);
    // Both claim and progress come back, so a restart cannot make the day's reward available
    // again.
    EXPECT_TRUE(again->dailySpawnBowsQuest->isClaimed);
    EXPECT_EQ(again->dailySpawnBowsQuest->current, 1);
    EXPECT_EQ(again->dailyKillEnemiesQuest->current, 47);
    EXPECT_EQ(again->soulShards, 11);
    EXPECT_EQ(PPAdapter::GetInt("RQ_Kills_CC", 0), 2);
    EXPECT_EQ(PPAdapter::GetInt("DQ_Bows_ICl", 0), 1);
}

TEST_F(QuestBook, StoredStacksOutsideTheirRangeAreClampedAndBadDatesReadAsNone) {
    // 9 is above the limit of five stacks and -2 below zero; they must load as 5 and 0. The
    // completed and reward flags have to agree with the corrected count, not with the stored one.
    PPAdapter::SetInt("RQ_Pets_CS", 9);
    PPAdapter::SetInt("RQ_Bows_CS", -2);
    PPAdapter::SetString("DQ_Kills_LD", "not a date");
    Restart();
    CurrencyManager* again = MakeBook();
    EXPECT_EQ(again->spawnPetsQuest->completedStacks, 5);
    EXPECT_TRUE(again->spawnPetsQuest->isCompleted);
    EXPECT_EQ(again->spawnBowsQuest->completedStacks, 0);
    EXPECT_FALSE(again->spawnBowsQuest->hasReward);
    EXPECT_EQ(again->dailyKillEnemiesQuest->lastCompletionOrResetDate, engine::DateTime::MinValue);
    // Pays for the five stacks that are left after clamping, 5 shards each, and not for the stored
    // nine.
    EXPECT_EQ(again->ClaimQuestReward(again->spawnPetsQuest.get()), 25);
}

TEST_F(QuestBook, SpinTicketsWithoutAWheelGoToTheStore) {
    PPAdapter::SetInt(DailySpinWheel::TicketBalanceKey, -3);
    // The negative balance counts as 0 before the two are added, so the result is 2 and not -1.
    DailySpinWheel::AddTicketsStatic(2);
    EXPECT_EQ(PPAdapter::GetInt(DailySpinWheel::TicketBalanceKey, 0), 2);
    // Adding none changes nothing: 2 + 0 + 3 = 5.
    DailySpinWheel::AddTicketsStatic(0);
    DailySpinWheel::AddTicketsStatic(3);
    EXPECT_EQ(PPAdapter::GetInt(DailySpinWheel::TicketBalanceKey, 0), 5);
    // Tickets alone do not unlock the wheel's panel; that takes the separate call below.
    EXPECT_FALSE(PPAdapter::HasKey(DailySpinWheel::OpenPanelUnlockedKey));
    DailySpinWheel::UnlockOpenPanelFromQuestStatic();
    EXPECT_EQ(PPAdapter::GetInt(DailySpinWheel::OpenPanelUnlockedKey, 0), 1);
}

}  // namespace
