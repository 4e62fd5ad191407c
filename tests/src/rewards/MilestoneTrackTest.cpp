// The milestone track's goals on their own, with a small host: targets and titles, the
// stored state and loop, the choice of the next goal, activation, counting and claims.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "engine/core/Random.h"
#include "rewards/MilestoneTrack.h"
#include "rewards/MilestoneTuning.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;
using T = MilestoneType;

// The increase defaults to zero, so a goal built with two arguments keeps the same target however
// often it is claimed.
MilestoneDefinition Def(T type, int target, int increase = 0) {
    MilestoneDefinition d;
    d.type = type;
    d.targetValue = target;
    d.targetIncreasePerRepeat = increase;
    return d;
}

// Per-goal keys put the goal's index in the joined list, intro first and then loop, before the
// field. The fifth goal's claim flag is therefore read with Key("4_Claimed"). Tests go through
// these keys to prove that a change reached the store and not just memory.
std::string Key(const std::string& suffix) { return "MilestoneManager_v3_" + suffix; }

// The lists, the gate and what progress reads from, as the test sets them; counts the calls
// an activation makes to other rooms.
class Host final : public MilestoneTrack::Host {
public:
    // Returned by reference, so the lists that Start puts into the field below are what the next
    // Load sees.
    const MilestoneTuning& TrackTuning() const override { return tuning; }
    bool TrackMayStore() const override { return mayStore; }
    bool TrackPetSummoningOpen() const override { return petsOpen; }
    int TrackWorldNumber() const override { return world; }
    // Attack alone has a level here. A goal that read another upgrade would see 0.
    int TrackUpgradeLevel(UpgradeType type) const override { return type == UpgradeType::Attack ? attackLevel : 0; }
    int TrackEquippedSoulCards() const override { return soulCards; }
    void TrackOpenEventPortal() override { ++portalsOpened; }
    void TrackGrantEventPortalEntry() override { ++entriesGranted; }
    void TrackTopUpSoulCharge() override { ++toppedUp; }

    MilestoneTuning tuning;
    // With mayStore false the host plays a save slot the track may not write to. With petsOpen
    // false, pet goals are passed over when a goal is chosen.
    bool mayStore = true, petsOpen = true;
    int world = 1, attackLevel = 0, soulCards = 0;
    // These run up over a whole test and are never reset, so later expectations are totals. A
    // count that stays the same proves that a call was not made.
    int portalsOpened = 0, entriesGranted = 0, toppedUp = 0;
};

class MilestoneTrackTest : public savetest::SaveTest {
protected:
    // The random source is set through a static call and would outlive the fixture, so it is
    // cleared here before the base class tears down the rest.
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        SaveTest::TearDown();
    }
    // Loaded, and the first goal chosen and activated, as the track's start does.
    void Start(std::vector<MilestoneDefinition> intro, std::vector<MilestoneDefinition> loops) {
        host.tuning.introMilestones = std::move(intro);
        host.tuning.milestones = std::move(loops);
        // A fresh track drops everything held in memory, but the store is left as it is. What a
        // test writes before Start is therefore picked up by Load, and a test that calls Start in
        // a loop also meets what its previous case stored.
        track = MilestoneTrack{};
        track.Load(host);
        Next();
    }
    // One full step of the track: choose, make current, activate. The three are separate calls,
    // and choosing alone does not change the current goal. The index is returned so a test can see
    // which goal won, while the result of Activate is dropped.
    int Next() {
        const int next = track.ChooseGoal(host);
        track.MakeCurrent(next);
        track.Activate(host, next);
        return next;
    }
    // The default of 1000 is more than any target used with it, and progress stops at the target,
    // so one call completes the goal. The type is taken from the current goal because a count for
    // another type is refused. Claiming does not move the track on by itself, which is why Next
    // follows.
    void CountAndClaim(int amount = 1000) {
        track.Count(host, track.Current()->type, amount);
        track.ClaimCurrent(host);
        Next();
    }

    Host host;
    MilestoneTrack track;
};

TEST_F(MilestoneTrackTest, TargetsGrowPerClaimAndNeverFallBelowOne) {
    // The target is the base plus the increase for each claim: 10, then 15, then 20.
    const MilestoneDefinition grow = Def(T::KillEnemies, 10, 5);
    MilestoneState s;
    for (int claims : {0, 1, 2}) {
        s.timesClaimed = claims;
        EXPECT_EQ(MilestoneTrack::GetTargetValue(grow, s), 10 + 5 * claims);
    }
    // Three claims at -5 each would give -15. The result is raised to 1, since a goal with a
    // target of zero or less would be complete before it began.
    const MilestoneDefinition floor = Def(T::KillEnemies, 0, -5);
    s.timesClaimed = 3;
    EXPECT_EQ(MilestoneTrack::GetTargetValue(floor, s), 1);
    // The state still holds three claims, so the plain sum is 8,000,000,000, which does not fit an
    // int. The target must stop at the largest int and not wrap round to a negative number.
    MilestoneDefinition huge = Def(T::KillEnemies, 2'000'000'000, 2'000'000'000);
    EXPECT_EQ(MilestoneTrack::GetTargetValue(huge, s), 2147483647);
}

// A world number is shown as a pair with ten stages to each world: 12 is the second stage of the
// second world, so "2-2". A target of one gives the singular wording, and a type with no wording
// of its own falls back to "Milestone".
TEST_F(MilestoneTrackTest, TitlesAndTheWorldStage) {
    const struct {
        MilestoneDefinition d;
        const char* title;
    } cases[] = {
        {Def(T::ReachWorld, 12), "Beat World 2-2"},     {Def(T::SpawnBow, 1), "Summon a Bow"},
        {Def(T::SpawnBow, 3), "Summon 3 Bows"},         {Def(T::ReleaseSouls, 1), "Release a Soul"},
        {Def(T::KillBoss, 1), "Try Boss Fight"},        {Def(T::KillBoss, 2), "Try Boss Fight 2x"},
        {Def(T::ReachAttackLevel, 3), "Reach Attack Lvl 3"},
        {Def(static_cast<T>(42), 1), "Milestone"},
    };
    // These goals have no increase, so an empty state is enough and the title shows the base
    // target.
    for (const auto& c : cases) EXPECT_EQ(MilestoneTrack::BuildDefaultTitle(c.d, {}), c.title);
    // A number below the first world reads as world 1. The case after it guards the border: 20 is
    // the tenth stage of world 2, not the start of world 3.
    EXPECT_EQ(MilestoneTrack::FormatWorldStage(0), "1-1");
    EXPECT_EQ(MilestoneTrack::FormatWorldStage(20), "2-10");
}

// Spaces around a piece and a leading sign are accepted. Reading stops at the first bad piece and
// returns false, but the numbers before it stay in the output: "1,,2" leaves just 1. A caller must
// look at the result before it uses the order. The last two cases sit on either side of the
// largest int.
TEST_F(MilestoneTrackTest, AStoredLoopOrderIsReadOnlyWhenEveryPieceIsAWholeNumber) {
    const struct {
        const char* text;
        bool ok;
        std::vector<int> order;
    } cases[] = {
        {"3, 1,2", true, {3, 1, 2}}, {" +4 ,-2", true, {4, -2}}, {"", false, {}},        {"  ", false, {}},
        {"1,,2", false, {1}},        {"1,", false, {1}},         {"1,a", false, {1}},    {"-", false, {}},
        {"2147483647", true, {2147483647}},                      {"2147483648", false, {}},
    };
    for (const auto& c : cases) {
        // The 9 is there to be thrown away. If the parser added to its output without clearing it
        // first, every case would fail.
        std::vector<int> order = {9};
        EXPECT_EQ(MilestoneTrack::TryParseLoopOrder(c.text, order), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(order, c.order) << '"' << c.text << '"';
    }
}

// A stored order fits when it names each goal of the loop exactly once. With three goals, "2,0,1"
// passes, while a missing, repeated or out-of-range index rejects the whole text, and no part of
// it is kept.
TEST_F(MilestoneTrackTest, ALoadKeepsAFittingStoredOrderAndRebuildsOneThatNoLongerFits) {
    const std::vector<MilestoneDefinition> loops = {Def(T::KillEnemies, 1), Def(T::SpawnBow, 1), Def(T::SpawnArmor, 1)};
    const struct {
        const char* stored;
        std::vector<int> read;
    } cases[] = {
        {"2,0,1", {2, 0, 1}},
        {"2,0", {0, 1, 2}},      // one missing: the first loop's list order again
        {"2,0,0", {0, 1, 2}},    // twice the same
        {"2,0,7", {0, 1, 2}},    // past the list
        {"2;0;1", {0, 1, 2}},    // unreadable
    };
    for (const auto& c : cases) {
        // The loop number is stored as 1 because the expected replacement, plain list order, is
        // the order of the first loop.
        PPAdapter::SetInt(Key("LoopNumber"), 1);
        PPAdapter::SetString(Key("LoopOrder"), c.stored);
        Start({}, loops);
        EXPECT_EQ(track.LoopOrder(), c.read) << c.stored;
        // Builds the comma-separated text the order should have in the store. After a rebuild the
        // repaired order must be written back: "2;0;1" is replaced by "0,1,2", so the next load
        // does not meet the bad text again.
        std::string stored;
        for (size_t i = 0; i < c.read.size(); ++i) stored += (i ? "," : "") + std::to_string(c.read[i]);
        EXPECT_EQ(PPAdapter::GetString(Key("LoopOrder")), stored) << c.stored;
    }
}

// A claim count above zero with no stored loop number is taken as a sign that a loop has already
// been played. Load settles on loop 2 and stores it at once.
TEST_F(MilestoneTrackTest, AClaimHistoryWithoutALoopNumberStartsLoopTwo) {
    PPAdapter::SetInt(Key("0_TimesClaimed"), 1);
    Start({}, {Def(T::KillEnemies, 1), Def(T::SpawnBow, 1)});
    EXPECT_EQ(track.LoopNumber(), 2);
    EXPECT_EQ(PPAdapter::GetInt(Key("LoopNumber"), -1), 2);
}

// The three intro goals have indices 0 to 2 and the loop goals 3 and 4. With pets shut, the claims
// run 0, 2, 3, 4, and then the next loop starts.
TEST_F(MilestoneTrackTest, TheIntroComesFirstInOrderThenTheLoopWhichStartsAgainOnceDone) {
    Start({Def(T::KillEnemies, 1), Def(T::SpawnPet, 1), Def(T::SpawnBow, 1)}, {Def(T::KillBoss, 1), Def(T::SpawnSpell, 2, 3)});
    // Set after Start, which has already chosen goal 0, so the closed gate is first felt at the
    // claim below.
    host.petsOpen = false;
    EXPECT_EQ(track.CurrentIndex(), 0);
    CountAndClaim();
    EXPECT_EQ(track.CurrentIndex(), 2) << "the pet draw waits while pet summoning is shut";
    // After this claim only the pet goal is unclaimed, and it is not open. A blocked goal does not
    // hold the intro back: the next choice marks the intro completed, stores that and moves into
    // the loop.
    CountAndClaim();
    EXPECT_TRUE(track.IntroCompleted()) << "nothing open is left in the intro";
    EXPECT_EQ(PPAdapter::GetInt(Key("IntroCompleted"), 0), 1);
    EXPECT_EQ(track.CurrentIndex(), 3) << "the loop in list order";
    CountAndClaim();
    EXPECT_EQ(track.CurrentIndex(), 4);
    // Claiming the last open goal of the loop makes the next choice start loop 2. The claim flags
    // are cleared for the new loop but the claim counts stay, and the targets grow by them: 2 + 3
    // * 1 = 5.
    CountAndClaim();
    EXPECT_EQ(track.LoopNumber(), 2);
    EXPECT_EQ(PPAdapter::GetInt(Key("LoopNumber"), -1), 2);
    EXPECT_FALSE(track.States()[4].isClaimed) << "a repeated milestone is open again";
    EXPECT_EQ(MilestoneTrack::GetTargetValue(track.Milestones()[4], track.States()[4]), 5) << "and grows";
    EXPECT_EQ(PPAdapter::GetInt(Key("4_Claimed"), -1), 0);
    EXPECT_EQ(PPAdapter::GetInt(Key("4_TimesClaimed"), -1), 1);
    // Pet goal 1 was never claimed and is now open, yet it must not come back. The completed flag
    // decides, not the state of each intro goal.
    host.petsOpen = true;
    EXPECT_EQ(track.ChooseGoal(host), track.CurrentIndex()) << "the intro once completed stays behind";
}

TEST_F(MilestoneTrackTest, ReachWorldWithAnIntervalPlaysEveryThirdLoop) {
    MilestoneDefinition world = Def(T::ReachWorld, 1);
    // Counted from the first loop, the goal is due when the loop number less one divides by three:
    // loops 1, 4 and 7 out of the eight tried.
    world.reachWorldLoopInterval = 3;
    Start({}, {Def(T::KillEnemies, 1), world});
    std::vector<int> loops;
    for (int loop = 1; loop <= 8; ++loop) {
        // Moves the loop number alone, so the rule can be asked about any loop without playing
        // through the ones before it. There is no intro here, so index 1 is the world goal.
        track.SetLoopNumberForTests(loop);
        if (track.IsLoopCandidate(1)) loops.push_back(loop);
    }
    EXPECT_EQ(loops, (std::vector<int>{1, 4, 7}));
}

// The goal that ended one loop must not open the next, or the player would get it twice in a row.
// With two goals, the only other place for it is the second.
TEST_F(MilestoneTrackTest, TheLastOfALoopComesSecondNext) {
    Start({}, {Def(T::KillEnemies, 1), Def(T::SpawnBow, 1)});
    EXPECT_EQ(track.LoopOrder(), (std::vector<int>{0, 1}));
    // Several rounds are played because a single one could give the right order by luck.
    for (int round = 0; round < 10; ++round) {
        // The last goal is made current before the loop advances, as it would be at the end of a
        // loop really played.
        track.MakeCurrent(track.LoopOrder().back());
        const int last = track.LoopOrder().back();
        track.AdvanceToNextLoop(host);
        ASSERT_EQ(track.LoopOrder().size(), 2u);
        EXPECT_EQ(track.LoopOrder()[1], last) << "round " << round;
    }
}

// The result of Count has two levels. An empty one means the count was refused: wrong type, zero
// amount, a slot that may not be written, or a goal already claimed. A filled one means the goal
// took the call, and its flags tell whether progress moved and whether this call completed it.
TEST_F(MilestoneTrackTest, CountingTakesOnlyTheCurrentGoalsTypeUpToItsTarget) {
    Start({}, {Def(T::KillEnemies, 5)});
    EXPECT_FALSE(track.Count(host, T::SpawnBow, 3)) << "another goal's count is lost";
    EXPECT_FALSE(track.Count(host, T::KillEnemies, 0));
    auto counted = track.Count(host, T::KillEnemies, 3);
    ASSERT_TRUE(counted);
    EXPECT_TRUE(counted->moved);
    EXPECT_FALSE(counted->completedNow);
    // 3 + 10 passes the target of 5, so progress stops at 5, in memory and in the store.
    // Completion is reported by this call alone.
    counted = track.Count(host, T::KillEnemies, 10);
    ASSERT_TRUE(counted);
    EXPECT_TRUE(counted->completedNow);
    EXPECT_EQ(track.CurrentState()->currentProgress, 5);
    EXPECT_EQ(PPAdapter::GetInt(Key("0_Progress"), -1), 5);
    EXPECT_EQ(PPAdapter::GetInt(Key("0_Completed"), -1), 1);
    counted = track.Count(host, T::KillEnemies, 1);
    ASSERT_TRUE(counted);
    EXPECT_FALSE(counted->moved);
    EXPECT_FALSE(counted->completedNow) << "complete once";

    host.mayStore = false;
    EXPECT_FALSE(track.Count(host, T::KillEnemies, 1)) << "nothing counts outside the normal slot";
    host.mayStore = true;
    track.ClaimCurrent(host);
    EXPECT_FALSE(track.Count(host, T::KillEnemies, 1)) << "claimed, not yet activated again";
}

// A world or level goal shows the live value cut to its target, so world 40 against a target of 15
// reads 15. A card goal takes the larger of the worn cards and the counted equips. In the intro a
// boss goal is filled to its target once the world is past ten, but in the loop the same goal
// stays at 0.
TEST_F(MilestoneTrackTest, ProgressIsReadFromTheWorldTheStatsAndTheWornCards) {
    const struct {
        const char* name;
        bool intro;
        MilestoneDefinition d;
        // The first three go into the host. The last is progress the goal already holds before it
        // is evaluated.
        int world, attack, cards, stored;
        int progress;
        bool completed;
    } cases[] = {
        {"reach world, below", false, Def(T::ReachWorld, 15), 12, 0, 0, 0, 12, false},
        {"reach world, past", false, Def(T::ReachWorld, 15), 40, 0, 0, 0, 15, true},
        {"attack level", false, Def(T::ReachAttackLevel, 3), 1, 2, 0, 0, 2, false},
        {"attack level, past", false, Def(T::ReachAttackLevel, 3), 1, 9, 0, 0, 3, true},
        {"worn cards over counted equips", false, Def(T::EquipSoulCard, 3), 1, 0, 2, 1, 2, false},
        {"counted equips over worn cards", false, Def(T::EquipSoulCard, 3), 1, 0, 0, 1, 1, false},
        {"the intro's boss fight past world ten", true, Def(T::KillBoss, 2), 11, 0, 0, 0, 2, true},
        {"a loop's boss fight past world ten", false, Def(T::KillBoss, 2), 11, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        host.world = c.world;
        host.attackLevel = c.attack;
        host.soulCards = c.cards;
        if (c.intro) Start({c.d}, {});
        else Start({}, {c.d});
        track.MakeCurrent(0);  // a worn-card goal is never chosen, but an older save may hold it
        // Set by hand after Start because the previous case left its own progress under the same
        // key.
        track.StateForTests(0).currentProgress = c.stored;
        bool wasCompleted = true;
        ASSERT_TRUE(track.Evaluate(host, wasCompleted)) << c.name;
        EXPECT_EQ(track.CurrentState()->currentProgress, c.progress) << c.name;
        EXPECT_EQ(track.CurrentState()->isCompleted, c.completed) << c.name;
        EXPECT_EQ(PPAdapter::GetInt(Key("0_Progress"), -1), c.progress) << c.name;
    }
    // An index of -1 leaves the track without a current goal, and Evaluate then reports failure
    // and has nothing to update.
    track.MakeCurrent(-1);
    bool wasCompleted = false;
    EXPECT_FALSE(track.Evaluate(host, wasCompleted)) << "no goal current";
}

// A goal remembers the claim count it was last activated for. While that equals its present claim
// count, activating again leaves the progress alone. Once they differ, progress starts from 0 and
// the new count is noted. Calls to other rooms are made on repeated activations too, so Activate
// may run many times for one goal.
TEST_F(MilestoneTrackTest, AnActivationStartsTheCountOncePerClaimAndCallsTheRoomsItsGoalNeeds) {
    MilestoneDefinition portal = Def(T::CompleteEventPortal, 1);
    Start({Def(T::ReleaseSouls, 1)}, {portal, Def(T::KillEnemies, 4)});
    EXPECT_EQ(host.toppedUp, 1) << "the intro's soul release tops up the charge";
    EXPECT_EQ(track.States()[0].activatedForTimesClaimed, 0);
    EXPECT_EQ(PPAdapter::GetInt(Key("0_ActivatedForTimesClaimed"), -1), 0);
    CountAndClaim();
    EXPECT_EQ(track.CurrentIndex(), 1);
    EXPECT_EQ(host.portalsOpened, 1);
    EXPECT_EQ(host.entriesGranted, 0) << "the free entry comes on a pass that finds it activated";
    // The goal is already activated for this claim count, so this second pass opens the portal
    // again and now grants the entry.
    track.Activate(host, 1);
    EXPECT_EQ(host.portalsOpened, 2);
    EXPECT_EQ(host.entriesGranted, 1);
    // In loop 2 the portal is still opened, for the third time, but no entry is given. The loop
    // number is then put back for the steps below.
    track.SetLoopNumberForTests(2);
    track.Activate(host, 1);
    EXPECT_EQ(host.entriesGranted, 1) << "the free entry is the first loop's only";
    track.SetLoopNumberForTests(1);

    // A goal claimed before and current again counts afresh, once.
    CountAndClaim();
    ASSERT_EQ(track.CurrentIndex(), 2);
    track.Count(host, T::KillEnemies, 3);
    track.Activate(host, 2);
    EXPECT_EQ(track.CurrentState()->currentProgress, 3) << "activated already for this claim";
    // One claim against an activation noted for zero claims: the mismatch makes the next call
    // clear the progress of 3.
    track.StateForTests(2).timesClaimed = 1;
    track.Activate(host, 2);
    EXPECT_EQ(track.CurrentState()->currentProgress, 0);
    EXPECT_EQ(track.CurrentState()->activatedForTimesClaimed, 1);

    host.mayStore = false;
    EXPECT_FALSE(track.Activate(host, 1)) << "nothing is activated outside the normal slot";
    // Start-up, the second pass and the loop 2 pass make three. The refused call must not have
    // reached the portal.
    EXPECT_EQ(host.portalsOpened, 3);
    host.mayStore = true;
    // The three goals end at index 2. An index past them is refused and nothing is read at it.
    EXPECT_FALSE(track.Activate(host, 9));
}

// The track still plays on in memory when it may not store: the goal is chosen and loop 2 begins.
// The store must stay free of its keys, or another slot's progress would leak into the save.
TEST_F(MilestoneTrackTest, OutsideTheNormalSlotAChosenGoalAndANewLoopStoreNothing) {
    host.mayStore = false;
    Start({}, {Def(T::KillEnemies, 1)});
    // Claimed by hand, since counting is refused while the host may not store. With its only goal
    // claimed, the loop has nothing left and starts over.
    track.StateForTests(0).isClaimed = true;
    track.StateForTests(0).timesClaimed = 1;
    EXPECT_EQ(Next(), 0) << "the loop starts again";
    EXPECT_EQ(track.LoopNumber(), 2);
    EXPECT_FALSE(PPAdapter::HasKey(Key("LoopNumber")));
    EXPECT_FALSE(PPAdapter::HasKey(Key("LoopOrder")));
    EXPECT_FALSE(PPAdapter::HasKey(Key("0_Claimed")));
}

}  // namespace
