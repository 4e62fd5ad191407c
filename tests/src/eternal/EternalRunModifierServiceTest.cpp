// The run modifier: its catalogue, the guards that keep it to a live eternal session, the
// saved choice, and the seeded offers and rerolls (their numbers are saved-data contract).
#include "eternal/EternalRunModifierService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/EternalSeeds.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "eternal/EternalWaveSession.h"
#include "src/eternal/EternalTestClock.h"
#include "src/eternal/EternalTestRun.h"
#include "state/EternalRunRequests.h"
#include "state/RunSaves.h"
#include "state/StatLedger.h"

namespace {

using Id = EternalRunModifierId;
using Service = EternalRunModifierService;
using namespace EternalSaves;

// Starts each test in a live eternal session, with the clock inside an event window. The slot is
// chosen and the clock set before StartNewSession, because the service answers neutrally outside
// the eternal slot or after the window has closed.
class Modifiers : public eternaltest::ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
        At(Utc(2025, 1, 7, 9));  // Tuesday's window
        EternalWaveSession::StartNewSession();
    }
    // A new run with a given seed: fresh offers from it.
    static void RunWithSeed(int32_t seed) {
        EternalSpawnMemoryState memory;
        memory.RunSeed = seed;
        // The seed has to be stored before InitializeForNewSession, which draws the new offers
        // from it. The other way round, the offers would come from the previous seed.
        EternalSpawnMemoryService::SetState(memory, true);
        Service::InitializeForNewSession();
    }
    static std::vector<int32_t> Offers() { return Service::GetState().CurrentOfferIds; }
};

TEST(ModifierSeeds, TheOfferAndRerollSeedsAreThePolynomialHashes) {
    EXPECT_EQ(EternalSeeds::OfferSeed(1, 0), 748010305);
    EXPECT_EQ(EternalSeeds::RerollSeed(1, 1, 1), 499378435);
    // For roll 0 the seed grows by 961 (31 × 31) per unit: 961 × 12345 + 748009344 = 759872889.
    EXPECT_EQ(EternalSeeds::OfferSeed(12345, 0), 759872889);
    // The value works out as ((17 × 31 + 1) × 31 + 0) × 31 + 747502897 = 748010305, the same as
    // OfferSeed(1, 0) above. Changing a factor or the order of the parts would change the offers
    // of runs already saved.
    EXPECT_EQ(EternalSeeds::CombineSeed(1, 0, 747502897), 748010305);
    // 961 × 1650616448 + 748009344 wraps to the smallest int, which is replaced by the largest.
    EXPECT_EQ(EternalSeeds::OfferSeed(1650616448, 0), 2147483647);
}

TEST_F(Modifiers, SeedOneOffersItsCardsAndARerollReplaysExactly) {
    RunWithSeed(1);
    EXPECT_EQ(Offers(), (std::vector<int32_t>{12, 4, 11}));
    EXPECT_EQ(ModifierStateSchema.Get(), 1);
    ASSERT_TRUE(Service::TryUseFreeRerollForOfferSlot(1));
    // Slot 1 goes from 4 to 0 while its neighbours keep their cards. 0 is a real offer here, so it
    // must not be read as an empty slot.
    EXPECT_EQ(Offers(), (std::vector<int32_t>{12, 0, 11}));
    // The saved text is compared whole, so the order of the keys and the lack of spaces count too.
    // SelectedModifier is 0 while SelectionPending is true, which means that nothing has been
    // chosen yet; the two fields have to be read together.
    EXPECT_EQ(ModifierStateJson.Get(),
              "{\"SchemaVersion\":1,\"SelectedModifier\":0,\"SelectionPending\":true,\"FreeRerollUsed\":true,"
              "\"OfferRollIndex\":1,\"CurrentOfferIds\":[12,0,11],\"RerolledOfferSlots\":[false,true,false]}");
    EXPECT_FALSE(Service::TryUseFreeRerollForOfferSlot(1)) << "one free reroll per slot";

    RunWithSeed(12345);
    EXPECT_EQ(Offers(), (std::vector<int32_t>{0, 14, 8}));
    ASSERT_TRUE(Service::TryUseFreeRerollForOfferSlot(1));
    EXPECT_EQ(Offers()[1], static_cast<int32_t>(Id::GoldRush));
}

TEST_F(Modifiers, OffersAreDistinctAndARerollNeverRepeatsACard) {
    // Runs 67 seeds from -50 to 148, so negative seeds are covered as well.
    for (int32_t seed = -50; seed < 150; seed += 3) {
        SCOPED_TRACE(seed);
        RunWithSeed(seed);
        std::vector<int32_t> before = Offers();
        EXPECT_EQ(std::set<int32_t>(before.begin(), before.end()).size(), 3u);
        for (int slot : {2, 0, 1}) {
            ASSERT_TRUE(Service::TryUseFreeRerollForOfferSlot(slot));
            std::vector<int32_t> after = Offers();
            EXPECT_NE(after[slot], before[slot]);
            // Three distinct ids together with a changed slot mean that the new card equals
            // neither the one it replaced nor the two still on offer.
            EXPECT_EQ(std::set<int32_t>(after.begin(), after.end()).size(), 3u);
            before = after;
        }
        EXPECT_EQ(Service::GetFreeRerollsRemaining(), 0);
        EXPECT_FALSE(Service::TryUseFreeReroll());
        // The index counts successful rerolls across the slots, so it stands at 3 here; the
        // refused TryUseFreeReroll just above has not moved it.
        EXPECT_EQ(Service::GetState().OfferRollIndex, 3);
    }
}

// The roll index is shared by the slots and feeds the reroll seed. With {2, 0} slot 2 is drawn at
// index 1 and slot 0 at index 2; with {0, 2} the indices swap, and so the results differ. The
// inequality is checked for seed 77 alone.
TEST_F(Modifiers, TheOrderOfRerollsChangesTheirResultsAndReplaysTheSame) {
    auto replay = [](std::initializer_list<int> slots) {
        RunWithSeed(77);
        for (int s : slots) Service::TryUseFreeRerollForOfferSlot(s);
        return Offers();
    };
    EXPECT_EQ(replay({2, 0}), replay({2, 0}));
    EXPECT_NE(replay({2, 0}), replay({0, 2}));
}

TEST_F(Modifiers, AChoiceIsRecordedOnceRaisesItsEventAndIsSeenInTheSameFrame) {
    RunWithSeed(1);
    std::vector<Id> raised;
    // The lambda holds a reference to raised. Locals are destroyed in reverse order, so raised,
    // declared first, outlives sub.
    auto sub = Service::ModifierSelected().Subscribe([&](Id id) { raised.push_back(id); });
    EXPECT_EQ(Service::GetSelectedModifierId(), Id::None) << "nothing acts while the choice is open";
    ASSERT_TRUE(Service::TrySelectModifier(Id::HeavyArmor)) << "any catalogue key, offered or not";
    EXPECT_EQ(Service::GetSelectedModifierId(), Id::HeavyArmor);
    EXPECT_FLOAT_EQ(Service::GetEnemyHealthMultiplier(false), 1.25f);
    EXPECT_FALSE(Service::TrySelectModifier(Id::GoldRush));
    // The refused second choice raises nothing, so a listener hears one event per run.
    EXPECT_EQ(raised, std::vector<Id>{Id::HeavyArmor});
    // No reroll was used in this run; making the choice is what brings the remaining count to 0.
    EXPECT_EQ(Service::GetFreeRerollsRemaining(), 0);
    EXPECT_EQ(Service::GetFreeRerollsRemainingForOfferSlot(0), 0);
    EXPECT_FALSE(Service::TryUseFreeReroll());
    EXPECT_TRUE(Service::HasFinalizedSelection());

    // A new run opens the choice again, which is why TrySelectModifier is accepted after the
    // refusal above.
    RunWithSeed(2);
    ASSERT_TRUE(Service::TrySelectModifier(static_cast<Id>(42)));
    EXPECT_EQ(raised.back(), Id::None) << "an unknown id ends the choice as None";
    EXPECT_EQ(Service::GetState().SelectedModifier, Id::None);
}

TEST_F(Modifiers, OutsideALiveEternalSessionEveryQueryIsNeutral) {
    RunWithSeed(1);
    ASSERT_TRUE(Service::TrySelectModifier(Id::GlassCannon));
    // Changing the slot hides the choice without erasing it; switching back below finds
    // GlassCannon again.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_FALSE(Service::IsModifierActiveForCurrentRun());
    EXPECT_EQ(Service::GetSelectedModifierId(), Id::None);
    EXPECT_EQ(Service::GetSelectedDefinition().DisplayName, "Play without modifiers");
    EXPECT_FLOAT_EQ(Service::GetEnemyDamageMultiplier(), 1.0f);
    EXPECT_FALSE(Service::TrySelectModifier(Id::GoldRush));

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_EQ(Service::GetSelectedModifierId(), Id::GlassCannon) << "the slot's own choice, read again";
    At(Utc(2025, 1, 8, 9));  // the window closed
    // The clock has moved past the window, but answers worked out earlier may still be cached.
    // Both the session's cache and the service's own are dropped so that the next query looks at
    // the time again.
    EternalWaveSession::InvalidateActiveSessionCache();
    Service::InvalidateFrameCaches();
    EXPECT_EQ(Service::GetSelectedModifierId(), Id::None);
    EXPECT_FLOAT_EQ(Service::GetEnemyDamageMultiplier(), 1.0f);
}

TEST_F(Modifiers, TheCatalogueHasItsSeventeenEntriesAndUnknownIdsLookUpAsNone) {
    const auto& list = Service::DefinitionsOrdered();
    ASSERT_EQ(list.size(), 17u);
    EXPECT_EQ(list.front().Id, Id::None);
    EXPECT_EQ(list.back().Id, Id::InfernalArrows);
    // Looking up an id without an entry gives the None definition, so callers get a neutral
    // definition even for a negative or outdated id.
    for (int32_t id : {2, 6, 7, 42, -1}) EXPECT_EQ(Service::GetDefinition(static_cast<Id>(id)).Id, Id::None) << id;
    const auto& rush = Service::GetDefinition(Id::GoldRush);
    EXPECT_EQ(rush.DisplayName, "Gold Rush");
    EXPECT_FLOAT_EQ(rush.GoldRewardMultiplier, 1.4f);
    EXPECT_TRUE(rush.IsHardTempoModifier);
    EXPECT_FALSE(Service::GetDefinition(Id::HeavyArmor).IsHardTempoModifier);
    for (const auto& d : list) {
        // The flag is true for each entry, not just for None, so it cannot be used to tell None
        // from the others; compare Id for that.
        EXPECT_TRUE(d.IsPlayWithoutModifiers);
        EXPECT_FALSE(d.ForceTwinThreatPair);
        EXPECT_FLOAT_EQ(d.TrashCountMultiplier, 1.0f);
    }
}

TEST_F(Modifiers, ADamagedOrForeignRecordFallsBackWithoutLosingTheSession) {
    // There are two version checks: a schema number saved under its own key, and SchemaVersion
    // inside the JSON. A mismatch in either one discards the stored selection of 4.
    struct Case {
        const char* name;
        int schema;
        const char* json;
        bool savedAtOnce;
    } cases[] = {
        {"not JSON", 1, "{oops", false},
        {"a JSON array", 1, "[1,2]", false},
        {"another schema key", 2, "{\"SchemaVersion\":1,\"SelectedModifier\":4}", false},
        {"another record version", 1, "{\"SchemaVersion\":2,\"SelectedModifier\":4}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModifierStateSchema.Set(c.schema);
        ModifierStateJson.Set(c.json);
        // Reset drops the state held in memory, so the GetState call below has to read the two
        // keys just written.
        Service::Reset();
        const EternalRunModifierState& state = Service::GetState();
        EXPECT_TRUE(state.SelectionPending) << "a live session asks for a choice again";
        EXPECT_EQ(state.SelectedModifier, Id::None);
        EXPECT_EQ(state.RerolledOfferSlots.size(), 3u);
        if (c.savedAtOnce) {
            // Position 1 is right after the opening brace, so the rewritten record must begin with
            // its version. For the cases with savedAtOnce false, nothing is asserted about the
            // stored text.
            EXPECT_EQ(ModifierStateJson.Get().find("\"SchemaVersion\":1"), 1u);
        }
        Service::EnsureOffersGenerated();
        EXPECT_EQ(Service::GetState().CurrentOfferIds.size(), 3u);
    }
    // Not pending outside a session.
    EternalWaveSession::ClearSession();
    ModifierStateSchema.Set(1);
    ModifierStateJson.Set("{oops");
    // The same unreadable record as in the first case now yields no pending choice, so the
    // fallback depends on whether a session is live.
    Service::Reset();
    EXPECT_FALSE(Service::GetState().SelectionPending);
}

TEST_F(Modifiers, MissingArraysAndLostOffersAreRepairedFromTheCounter) {
    RunWithSeed(1);
    // This record lacks RerolledOfferSlots and carries 99, which is no catalogue id.
    ModifierStateJson.Set("{\"SchemaVersion\":1,\"SelectionPending\":true,\"OfferRollIndex\":0,\"CurrentOfferIds\":[12,99,11]}");
    Service::Reset();
    EXPECT_EQ(Service::GetState().RerolledOfferSlots, std::vector<bool>(3, false));
    // The run seed lives in the spawn memory, not in this record. Seed 1 with roll index 0
    // therefore gives 12, 4, 11 again, the same cards as at the start of the run.
    Service::EnsureOffersGenerated();
    EXPECT_EQ(Offers(), (std::vector<int32_t>{12, 4, 11})) << "an unknown id regenerates the seed's offers";
}

TEST_F(Modifiers, TheChoiceSurvivesARestart) {
    RunWithSeed(1);
    Service::TryUseFreeRerollForOfferSlot(2);
    const std::vector<int32_t> offers = Offers();
    RestartProcess();
    // The slot is chosen again after the restart, since the service answers for a run in the
    // eternal slot only.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_TRUE(Service::IsSelectionPending());
    EXPECT_EQ(Offers(), offers);
    // Three slots with one free reroll each, less the one used on slot 2 before the restart, leave
    // 2.
    EXPECT_EQ(Service::GetFreeRerollsRemaining(), 2);
    ASSERT_TRUE(Service::TrySelectModifier(Id::Slayer));
    RestartProcess();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_EQ(Service::GetSelectedModifierId(), Id::Slayer);
}

// What a chosen modifier grants the field is ledger rows, there in the frame of the choice
// and silent outside the eternal slot.
TEST_F(Modifiers, AChoiceStatesItsRowsAtOnceAndTheyActOnlyInALiveEternalSession) {
    struct Case {
        Id id;
        Stat stat;
        float value;
    } cases[] = {
        {Id::Kurzschluss, Stat::SpellCooldownFactor, 0.5f},   {Id::SpellCritOverload, Stat::CritChanceCap, 0.25f},
        {Id::ZeusLightning, Stat::ChainLightningChance, 0.25f}, {Id::FlameOfHades, Stat::BurnChance, 0.25f},
        {Id::DoubleSoulCharges, Stat::SoulBankExtraSlots, 2},  {Id::GoldRush, Stat::GoldRewardFactor, 1.4f},
        {Id::GoldRush, Stat::EnemyMoveSpeedFactor, 1.12f},     {Id::HeavyArmor, Stat::EnemyHealthFactor, 1.25f},
        {Id::BossBounty, Stat::BossHealthFactor, 1.3f},
    };
    const StatLedger& l = StatLedger::Game();
    // Reads just the rows that come from run modifiers, so rows from other kinds of source cannot
    // disturb the comparison.
    auto read = [&](Stat s) { return l.Max(s, SourceKind::RunModifiers); };
    for (const Case& c : cases) {
        // The previous case ended by clearing its session, so each one needs a new session and a
        // new run before it can choose.
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
        EternalWaveSession::StartNewSession();
        RunWithSeed(3);
        // The value without a choice depends on the stat, so it is read here instead of being
        // written into the table.
        const float neutral = read(c.stat);
        ASSERT_TRUE(Service::TrySelectModifier(c.id));
        EXPECT_FLOAT_EQ(read(c.stat), c.value) << static_cast<int>(c.id);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        EXPECT_FLOAT_EQ(read(c.stat), neutral) << "silent in the normal slot, at once";
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
        EXPECT_FLOAT_EQ(read(c.stat), c.value);
        EternalWaveSession::ClearSession();
        Frame();
        EXPECT_FLOAT_EQ(read(c.stat), neutral) << "a session that ended takes its rows by the next frame";
    }
}

TEST_F(Modifiers, ANewDefinitionOfTheChosenModifierRestatesItsRows) {
    RunWithSeed(1);
    ASSERT_TRUE(Service::TrySelectModifier(Id::GlassCannon));
    EXPECT_FLOAT_EQ(Service::GetEnemyDamageMultiplier(), 1.3f);
    EternalRunModifierDefinition harsher = Service::GetDefinition(Id::GlassCannon);
    // 0.001 lies below the lowest permitted factor of 0.01. The ledger row and the service's own
    // query must both show the raised value, or the two would disagree about enemy damage.
    harsher.EnemyDamageMultiplier = 0.001f;  // kept at the floor
    harsher.ForceTwinThreatPair = true;
    // The modifier is already chosen at this point, so replacing its definition has to rewrite the
    // rows that are in force.
    Service::SetDefinition(harsher);
    const StatLedger& l = StatLedger::Game();
    EXPECT_FLOAT_EQ(l.Product(Stat::EnemyDamageFactor, SourceKind::RunModifiers), 0.01f);
    EXPECT_FLOAT_EQ(Service::GetEnemyDamageMultiplier(), 0.01f);
    EXPECT_TRUE(Service::IsTwinThreatActive());
}

// --- what the chosen modifier does, on a scaled clock the test sets ---

// Counts the run's burn doublings.
class BurnRun : public EternalRunRequests {
public:
    // Registers itself as the current receiver for as long as it lives. The destructor sets the
    // receiver to null without restoring an earlier one, so these objects must not be nested.
    BurnRun() { SetCurrent(this); }
    ~BurnRun() override { SetCurrent(nullptr); }
    void PrepareForPrestigeReset() override {}
    void StartPrestigeRunFromWorldOne() override {}
    void ReturnToNormalRun() override {}
    void ShowEternalTimeoutFeedback() override {}
    // Stores the multiplier of each call, so a test can check both how often burn was multiplied
    // and by how much.
    void MultiplyBurnStacksOfActiveEnemies(int multiplier) override { doublings.push_back(multiplier); }
    std::vector<int> doublings;
};

// Replaces the service's game clock with a number that the test sets. Begin starts a run at 0 s,
// and At then moves the time and runs one frame, so a test can land exactly on a boundary or jump
// over several.
class ModifierEffects : public eternaltest::ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        // The lambda captures the fixture, so TearDown has to clear gameClock before the fixture
        // is destroyed.
        Service::gameClock = [this] { return clock; };
    }
    void TearDown() override {
        eternaltest::EndModifierRun();
        Service::gameClock = nullptr;
        ClockTest::TearDown();
    }
    // A live run of the modifier whose world starts at 0 s.
    void Begin(Id id) {
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_TRUE(eternaltest::BeginModifierRun(id));
        clock = 0;
        // The clock goes back to 0 before the reset, so that the world's start is taken at 0. A
        // second Begin in the same test would otherwise start from the time the first part had
        // reached, such as 60 s.
        Service::ResetRuntimeStateForCurrentRun();
    }
    // A new frame at t seconds of the world.
    void At(double t) {
        // The time is set before the frame, so per-frame work such as the burn marks sees the new
        // value.
        clock = t;
        Frame();
    }
    static void Kills(int n, bool boss = false) {
        for (int i = 0; i < n; ++i) Service::OnEnemyKilled(boss);
    }
    double clock = 0;
};

TEST_F(ModifierEffects, ThePhaseWindowOpensEveryTenSecondsFromTheTenth) {
    Begin(Id::Phasenfenster);
    struct Case {
        double t;
        bool invulnerable;
        float incoming;
    } cases[] = {{9.9, false, 1}, {10, true, 1}, {12, false, 1.6f}, {14, false, 1}, {20, true, 1}, {23.9, false, 1.6f}};
    for (const Case& c : cases) {
        At(c.t);
        EXPECT_EQ(Service::IsPlayerInvulnerableWindowActive(), c.invulnerable) << c.t;
        EXPECT_FLOAT_EQ(Service::GetPlayerIncomingDamageMultiplier(), c.incoming) << c.t;
    }
}

TEST_F(ModifierEffects, QuickStartTradesItsFirstTenSecondsForLaterDamage) {
    Begin(Id::QuickStart);
    // 9.99 and 10.0 bracket the change: the bonus holds below ten seconds and is gone at exactly
    // ten, where the damage cut to 0.8 sets in.
    At(9.99);
    EXPECT_FLOAT_EQ(Service::GetArcherAttackSpeedMultiplier(2), 2);
    EXPECT_FLOAT_EQ(Service::GetOutgoingDamageMultiplier(0.5f, "Arrow"), 1);
    At(10.0);
    EXPECT_FLOAT_EQ(Service::GetArcherAttackSpeedMultiplier(2), 1);
    EXPECT_FLOAT_EQ(Service::GetOutgoingDamageMultiplier(0.5f, "Arrow"), 0.8f);
    // A boss wave won restarts the world's clock.
    Service::OnBossWaveCompleted();
    At(10.5);
    // The world's clock restarted at 10, so 10.5 is half a second into a new world and the early
    // bonus applies again.
    EXPECT_FLOAT_EQ(Service::GetArcherAttackSpeedMultiplier(2), 2);
}

TEST_F(ModifierEffects, SlayerHalvesItsStacksAt25SecondsAndLosesThemAt40) {
    Begin(Id::Slayer);
    At(1);
    Kills(7);
    Kills(3, true);  // bosses add nothing
    EXPECT_EQ(Service::KillStacks(), 7);
    // One percent for each stack: 1 + 7 × 0.01 = 1.07.
    EXPECT_FLOAT_EQ(Service::GetOutgoingDamageMultiplier(std::nullopt, "Arrow"), 1.07f);
    At(24.9);
    EXPECT_EQ(Service::KillStacks(), 7);
    At(25);
    // Halving rounds down: 7 becomes 3. Kills still add stacks until 40 s, so the next two make 5.
    EXPECT_EQ(Service::KillStacks(), 3);
    Kills(2);
    At(30);
    EXPECT_EQ(Service::KillStacks(), 5) << "halved once";
    At(40);
    EXPECT_EQ(Service::KillStacks(), 0);
    Kills(4);
    EXPECT_EQ(Service::KillStacks(), 0) << "no stacks after 40 s";
    EXPECT_FLOAT_EQ(Service::GetOutgoingDamageMultiplier(std::nullopt, "Arrow"), 1);

    // The next world stacks again: a new world number restarts the counters.
    RunSaves::WorldNumber.Set(2);
    At(41);
    Kills(2);
    EXPECT_EQ(Service::KillStacks(), 2);
    // The new world number makes the current time the start of the world, so the elapsed time is 0
    // although the clock reads 41.
    EXPECT_FLOAT_EQ(Service::GetElapsedSecondsInCurrentWorld(), 0);
}

TEST_F(ModifierEffects, RisingCarnageAndBloodMomentumCountNonBossKills) {
    Begin(Id::KillDamageRamp);
    At(1);
    Kills(30);
    Kills(1, true);
    At(60);
    // 30 kills at one percent each give 1.3. The boss kill adds nothing, and 59 seconds later the
    // bonus is unchanged.
    EXPECT_FLOAT_EQ(Service::GetOutgoingDamageMultiplier(std::nullopt, "Arrow"), 1.3f) << "no decay";

    Begin(Id::BloodMomentum);
    At(1);
    Kills(50);
    // The boosted rate is softened above 7 and approaches 12 without reaching it. Here it comes to
    // about 10.70, and dividing by the base rate of 5 gives a multiplier of about 2.14.
    const float softened = 7 + 5 * (1 - std::exp(-1.35f));
    EXPECT_NEAR(Service::GetArcherAttackSpeedMultiplier(5), softened / 5, 1e-5);
    EXPECT_FLOAT_EQ(Service::GetArcherAttackSpeedMultiplier(0.005f), 1) << "no rate to scale";
    Service::OnPlayerHpDamageTaken();
    EXPECT_EQ(Service::MomentumStacks(), 48);
    Kills(1);
    Service::OnPlayerHpDamageTaken();
    Service::OnPlayerHpDamageTaken();
    // A hit costs two stacks: 50 - 2 = 48, then 48 + 1 - 2 - 2 = 45.
    EXPECT_EQ(Service::MomentumStacks(), 45);
    Service::ResetRuntimeStateForCurrentRun();
    EXPECT_EQ(Service::MomentumStacks(), 0);
    Service::OnPlayerHpDamageTaken();
    // A hit without stacks leaves 0 and does not go negative.
    EXPECT_EQ(Service::MomentumStacks(), 0);
}

TEST_F(ModifierEffects, FlameOfHadesDoublesBurnAtEveryTenSecondMarkAndCatchesUp) {
    // The receiver is created before the run begins, so that it is in place when the first mark is
    // reached.
    BurnRun run;
    Begin(Id::FlameOfHades);
    At(9);
    EXPECT_TRUE(run.doublings.empty());
    At(31);  // one long frame over three marks
    // The frame at 31 s passes the marks at 10, 20 and 30, and each of them sends its own doubling
    // by 2.
    EXPECT_EQ(run.doublings, (std::vector<int>{2, 2, 2}));
    // A damage query in the same frame must not trigger the marks again.
    Service::GetOutgoingDamageMultiplier(std::nullopt, "Arrow");
    At(39.9);
    EXPECT_EQ(run.doublings.size(), 3u) << "once per mark";
    At(40);
    EXPECT_EQ(run.doublings.size(), 4u);
}

TEST_F(ModifierEffects, ExecutionProtocolReadsTheTargetsHealth) {
    Begin(Id::ExecutionProtocol);
    At(1);
    struct Case {
        std::optional<float> ratio;
        // Both limits are strict: above 0.8 the damage doubles and below 0.3 it drops to 0.65,
        // while exactly 0.8 or 0.3 stays at 1. A missing ratio is neutral, unlike 0.0, which
        // counts as low health.
        float m;
    } cases[] = {{1.0f, 2}, {0.81f, 2}, {0.8f, 1}, {0.5f, 1}, {0.3f, 1}, {0.29f, 0.65f}, {0.0f, 0.65f}, {std::nullopt, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Service::GetOutgoingDamageMultiplier(c.ratio, "Fireball"), c.m) << c.ratio.value_or(-1);
}

TEST_F(ModifierEffects, SpellQueriesMoveBehindTheService) {
    struct Case {
        Id id;
        float cooldown;
        bool infernal;
        int soulSlots;
    } cases[] = {{Id::Kurzschluss, 0.5f, false, 0}, {Id::InfernalArrows, 1, true, 0},
                 {Id::DoubleSoulCharges, 1, false, 2}, {Id::GoldRush, 1, false, 0}};
    for (const Case& c : cases) {
        Begin(c.id);
        EXPECT_FLOAT_EQ(Service::GetSpellCooldownMultiplier(), c.cooldown) << static_cast<int>(c.id);
        EXPECT_EQ(Service::IsInfernalArrowsActive(), c.infernal);
        EXPECT_EQ(Service::GetSoulBankMaxSlotsBonus(), c.soulSlots);
        // The soul bank modifier adds slots, and the multiplier stays at 1 even for
        // DoubleSoulCharges.
        EXPECT_EQ(Service::GetSoulBankMaxSlotsMultiplier(), 1);
    }
}

TEST_F(ModifierEffects, OnlyTheSpellsOwnHitsCanCrit) {
    // The hook accepts any name here, so the refusals below must come from the service's own list,
    // which ignores case and also rejects blank names.
    Service::isSpellSource = [](std::string_view) { return true; };
    for (const char* own : {"Arrow", "split arrow", "BURN", "Thorns", "", "  \t"})
        EXPECT_FALSE(Service::IsSpellDamageSource(own)) << '"' << own << '"';
    EXPECT_TRUE(Service::IsSpellDamageSource("Fireball"));
    Service::isSpellSource = nullptr;
    EXPECT_FALSE(Service::IsSpellDamageSource("Fireball")) << "no spell manager, no spell";

    Service::isSpellSource = [](std::string_view id) { return id == "Fireball"; };
    Begin(Id::SpellCritOverload);
    EXPECT_FLOAT_EQ(Service::GetArcherCriticalChanceCap(), 0.25f);
    // The archer's chance of 1 counts as 0.25: a draw of 0.25 crits, one above it does not.
    auto draws = std::make_shared<engine::ScriptedRandom>();
    draws->Values({0.25f, 0.26f, 0.0f});
    engine::Random::SetSource(draws);
    bool crit = false;
    const engine::BigDouble hit(100);
    // A crit multiplies the hit by 4, so 100 becomes 400.
    EXPECT_EQ(Service::ApplySpellCrit("Fireball", hit, 1.0f, crit), hit * 4.0);
    EXPECT_TRUE(crit);
    EXPECT_EQ(Service::ApplySpellCrit("Fireball", hit, 1.0f, crit), hit);
    // crit was true from the call before, so the service has to write the flag on a miss as well.
    EXPECT_FALSE(crit);
    EXPECT_EQ(Service::ApplySpellCrit("Arrow", hit, 1.0f, crit), hit) << "the archer's own hit";
    EXPECT_FALSE(crit);
    EXPECT_EQ(Service::ApplySpellCrit("Fireball", hit, 0.0f, crit), hit) << "no chance";
    // Three values were queued and the two Fireball calls with a chance took two. The 0.0 that
    // remains shows that the last two calls drew nothing.
    EXPECT_EQ(draws->PendingValues(), 1u) << "no draw without a chance or for the archer's hits";
    // The random source is global, so it is put back for the tests that follow.
    engine::Random::SetSource(nullptr);
}

TEST_F(ModifierEffects, InTheNormalSlotEveryQueryIsNeutral) {
    auto* stats = engine::GameObject::Create("EternalStats")->AddComponent<EternalStatsManager>();
    stats->SetStatValue("chain_lightning_damage", 0.05f);
    BurnRun run;
    Service::isSpellSource = [](std::string_view) { return true; };
    for (Id id : {Id::ZeusLightning, Id::FlameOfHades, Id::Slayer, Id::Kurzschluss, Id::Phasenfenster,
                  Id::SpellCritOverload, Id::DoubleSoulCharges, Id::QuickStart, Id::GlassCannon, Id::BossBounty}) {
        SCOPED_TRACE(static_cast<int>(id));
        Begin(id);
        // The kills are counted while the eternal run is live, so there are stacks that could leak
        // into the normal slot.
        Kills(20);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        // 10.5 falls within the phase window's invulnerable part, and 31 lies past three burn
        // marks and the 25-second halving, so an effect still at work in the normal slot would
        // show.
        for (double t : {0.0, 10.5, 31.0}) {
            At(t);
            const ChainLightningConfig chain = Service::GetChainLightningConfig();
            EXPECT_FLOAT_EQ(chain.DamageFraction, 0.20f) << "0.15 and the eternal stat";
            EXPECT_FALSE(chain.NeverEnding);
            EXPECT_FLOAT_EQ(Service::GetOutgoingDamageMultiplier(0.9f, "Arrow"), 1);
            EXPECT_FLOAT_EQ(Service::GetArcherAttackSpeedMultiplier(5), 1);
            EXPECT_FLOAT_EQ(Service::GetArcherCriticalChanceCap(), 1);
            EXPECT_FLOAT_EQ(Service::GetSpellCooldownMultiplier(), 1);
            EXPECT_FALSE(Service::IsInfernalArrowsActive());
            EXPECT_EQ(Service::GetSoulBankMaxSlotsBonus(), 0);
            EXPECT_FALSE(Service::IsPlayerInvulnerableWindowActive());
            EXPECT_FLOAT_EQ(Service::GetPlayerIncomingDamageMultiplier(), 1);
            EXPECT_FLOAT_EQ(Service::GetEnemyHealthMultiplier(true), 1);
            EXPECT_FLOAT_EQ(Service::GetEnemyDamageMultiplier(), 1);
            EXPECT_FLOAT_EQ(Service::GetEternalSoulRewardMultiplier(), 1);
            bool crit = false;
            EXPECT_EQ(Service::ApplySpellCrit("Fireball", engine::BigDouble(10), 1, crit), engine::BigDouble(10));
            EXPECT_FLOAT_EQ(Service::GetElapsedSecondsInCurrentWorld(), 0) << "counters unused";
        }
        // The receiver is shared by the whole loop, so a doubling sent during an earlier modifier
        // would still be seen here.
        EXPECT_TRUE(run.doublings.empty());
        eternaltest::EndModifierRun();
    }
    // Zeus in its own run: 0.10 and the stat (silent in the eternal slot), never ending.
    Begin(Id::ZeusLightning);
    EXPECT_FLOAT_EQ(Service::GetChainLightningConfig().DamageFraction, 0.10f);
    EXPECT_TRUE(Service::GetChainLightningConfig().NeverEnding);
}

}  // namespace
