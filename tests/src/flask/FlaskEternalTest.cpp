// The eternal slot's flask: its refill clock on the bank, the opening refill, the eternal
// card world and the plan through the flask (the refill and the plan on their own:
// FlaskEternalRefillTest, FlaskEternalPlanTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app/save/PPAdapter.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveSession.h"
#include "flask/FlaskSaveKeys.h"
#include "src/flask/FlaskTestSupport.h"
#include "state/RunSaves.h"
#include "src/eternal/EternalTestRun.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;

// Runs the eternal refill and the draw plan through a whole flask with a real soul bank. SetUp
// selects the eternal slot and then makes the bank, and each test makes its flask afterwards,
// because setting up a flask already reads the stored keys and may fill the bank. Tests that need
// a certain stored state therefore write it before they call Flask. The reachability source, the
// random source and the save slot are global, and TearDown puts them back.
class FlaskEternal : public flasktest::FlaskTest {
protected:
    void SetUp() override {
        FlaskTest::SetUp();
        // Offline: a stored session stands whatever the date (the schedule is tested with the session).
        engine::Reachability::SetSource([] { return false; });
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
        bank = MakeBank();
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        engine::Reachability::ResetSource();
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        FlaskTest::TearDown();
    }
    // Four charges of 5 souls, a countdown overlay on the flask.
    FlaskManagerBody* Flask() {
        auto levels = flasktest::DefaultLevels();
        // Sets the charge size to 5 souls, so the four base charges hold 20. The totals expected
        // in these tests rest on those two numbers.
        levels[0].sliderMaxValue = 5;
        return MakeFlask(levels, 5, [](FlaskManagerBody& f) {
            f.refill.BindOverlay(engine::UiFactory::CreateImage("Overlay", nullptr)->gameObject(),
                                 engine::UiFactory::CreateLabel("Countdown", nullptr, ""));
        });
    }
    SoulBank* bank = nullptr;
    // Taken once, when the fixture is built. Due times are set relative to it and it is passed to
    // the ticks, so those results are exact however long the test takes.
    const DateTime now = TrustedTime::UtcNow();
};

TEST_F(FlaskEternal, TheRefillPaysMissedStepsAtOnceAndKeepsItsPhase) {
    FlaskManagerBody* flask = Flask();
    ASSERT_EQ(bank->CapacityPerSlider, 5);
    ASSERT_EQ(bank->MaxSlots, 4);

    bank->SetTotal(5);
    // The interval is 20 minutes, so two steps are due, 30 and 10 minutes back. They bring 5 souls
    // to 15 and leave the next step at 10 minutes from now, in line with the old ones.
    const DateTime due = now - TimeSpan::FromMinutes(30);
    flask->refill.SetDue(due);
    flask->TickEternalHourlyRefill(now);
    EXPECT_EQ(bank->Total, 15) << "two steps: the one due and the one missed";
    ASSERT_TRUE(flask->refill.Due());
    EXPECT_EQ(*flask->refill.Due(), due + TimeSpan::FromMinutes(40));
    EXPECT_EQ(FlaskSaveKeys::EternalRefillEndTicks.Get(), flask->refill.Due()->TicksText());

    bank->SetTotal(7);
    flask->refill.SetDue(now - TimeSpan::FromMinutes(50));
    flask->TickEternalHourlyRefill(now);
    EXPECT_EQ(bank->Total, 20) << "three steps, only 13 souls fit";
    EXPECT_FALSE(flask->refill.Due());
    EXPECT_FALSE(FlaskSaveKeys::EternalRefillEndTicks.Has());

    // A full flask runs no timer; the first draw from it starts one.
    flask->TickEternalHourlyRefill(now);
    EXPECT_FALSE(flask->refill.Due());
    // The spend takes one charge out of the full bank. The sync after it sees the missing charge
    // and starts the timer.
    ASSERT_TRUE(bank->TrySpendForSpawn());
    flask->SyncEternalRefillTimerWithChargeState();
    ASSERT_TRUE(flask->refill.Due());
    // The sync is given no time and reads the clock itself, a little later than the fixture's
    // moment. The tolerance of 0.1 minutes allows 6 seconds for that.
    EXPECT_NEAR((*flask->refill.Due() - now).TotalMinutes(), 20, 0.1);
}

TEST_F(FlaskEternal, ANewRunStartsFullAndTheRunModifierAddsEmptyCharges) {
    // Has to be stored before the flask is made, since the flask uses up the key during its
    // set-up.
    FlaskSaveKeys::EternalInitialChargeRefillPending.Set(1);
    FlaskManagerBody* flask = Flask();
    EXPECT_EQ(bank->Total, 20) << "the opening refill";
    EXPECT_FALSE(FlaskSaveKeys::EternalInitialChargeRefillPending.Has()) << "consumed once";
    EXPECT_EQ(FlaskSaveKeys::EternalInitialFlaskInitSeen.Get(), 1);

    ASSERT_TRUE(eternaltest::BeginModifierRun(EternalRunModifierId::DoubleSoulCharges));
    // The modifier raises the charges from 4 to 6, so the bank can hold 30. The 20 souls in it
    // stay as they are.
    flask->ApplyChargesForCurrentLevel(true, true);
    EXPECT_EQ(bank->MaxSlots, 6);
    flask->GrantEternalFullRefill();
    EXPECT_EQ(bank->Total, 20) << "a full refill fills the four base charges";
    // Five charges are 25 souls, but only 10 still fit above 20, so the grant stops at 30. Unlike
    // the full refill, it does reach the two added charges.
    flask->GrantEternalCharges(5);
    EXPECT_EQ(bank->Total, 30);
}

// A first set-up without the opening refill fills the flask only for a run that is live and
// still before its practice phase; it marks itself seen either way.
TEST_F(FlaskEternal, AFirstSetUpFillsOnlyALiveRunBeforeItsPracticePhase) {
    // The first case meets both conditions and each of the others breaks one of them, so a wrong
    // total points to the condition that was not respected.
    struct Case {
        bool session;
        int introPending;
        int expectedTotal;
    } cases[] = {
        {true, 1, 20},
        {false, 1, 0},  // no session stored
        {true, 0, 0},   // the practice phase was used up: a resumed run keeps its charges
    };
    for (const Case& c : cases) {
        // Adds the case's two inputs to a failure message, run together: true1 is the first case.
        SCOPED_TRACE(::testing::Message() << c.session << c.introPending);
        // Puts the flask back to never seen and removes the opening refill. The previous case has
        // marked it seen, and a pending refill would fill the bank whatever the session says.
        FlaskSaveKeys::EternalInitialFlaskInitSeen.Set(0);
        FlaskSaveKeys::EternalInitialChargeRefillPending.Delete();
        if (c.session) EternalWaveSession::SessionStartUtc.Set(now.TicksText());
        else EternalWaveSession::SessionStartUtc.Delete();
        RunSaves::EternalWaveDummyIntroPending.Set(c.introPending);
        // All cases share one bank, so the 20 souls of the first case would otherwise still be
        // there in the second.
        bank->SetTotal(0);
        FlaskManagerBody* flask = Flask();
        EXPECT_EQ(bank->Total, c.expectedTotal);
        EXPECT_EQ(FlaskSaveKeys::EternalInitialFlaskInitSeen.Get(), 1);
        // The old flask goes and a frame passes before the next case makes its own, so two flasks
        // don't work on the same bank.
        engine::Destroy(flask->gameObject());
        Frame();
    }
}

TEST_F(FlaskEternal, OnlyAPositiveStoredTickCountIsASession) {
    // The text 12abc starts with a positive number and still counts as no session, so the whole
    // text has to parse.
    for (const char* text : {"", "0", "-5", "soon", "12abc"}) {
        EternalWaveSession::SessionStartUtc.Set(text);
        EXPECT_FALSE(EternalWaveSession::HasActiveSession()) << text;
    }
    EternalWaveSession::SessionStartUtc.Set("638000000000000000");
    EXPECT_TRUE(EternalWaveSession::HasActiveSession());
    EternalWaveSession::SessionStartUtc.Delete();
}

TEST_F(FlaskEternal, EternalCardsRollAtTheFixedWorld) {
    FlaskManagerBody* flask = Flask();
    // In the eternal slot the world passed in is ignored.
    EXPECT_EQ(flask->GetEternalStatWorldNumber(7), 50);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // The slot is looked up on each call, so the same flask now answers differently: 7 stays 7,
    // and 0 is raised to 1, the lowest world.
    EXPECT_EQ(flask->GetEternalStatWorldNumber(7), 7);
    EXPECT_EQ(flask->GetEternalStatWorldNumber(0), 1);
}

TEST_F(FlaskEternal, FunBatchesTakeOneRarityAndMythicBatchesDistinctEffects) {
    FlaskManagerBody* flask = Flask();
    RaritySpawnChances mythicOnly;
    mythicOnly.mythicChance = 10;
    // Changes the tuning of a flask that is already running. The plan is built from the tuning at
    // the time of the call, so the new chances count at once.
    Retune(*flask, [&](FlaskTuning& t) { t.eternalRarityChances = {mythicOnly}; });
    // Takes no arguments: the flask itself supplies the tuning, the chances, the spell manager and
    // the slot.
    FlaskManagerBody::EternalDrawPlan plan = flask->BuildEternalDrawPlan();
    EXPECT_FALSE(plan.IsLegendarySpellOffer) << "no spell manager, no offer";
    EXPECT_TRUE(plan.IsMythicBatch);
    EXPECT_EQ(plan.BatchRarity, Rarity::Legendary);
    std::set<EternalMythicEffect> effects(plan.MythicEffects.begin(), plan.MythicEffects.end());
    EXPECT_EQ(effects.size(), 3u);
    for (EternalMythicEffect e : plan.MythicEffects) EXPECT_GE(static_cast<int>(e), 10);

    RaritySpawnChances none;
    none.mythicChance = 0;
    Retune(*flask, [&](FlaskTuning& t) { t.eternalRarityChances = {none}; });
    plan = flask->BuildEternalDrawPlan();
    EXPECT_EQ(plan.BatchRarity, Rarity::Common);
    EXPECT_FALSE(plan.IsMythicBatch);

}

TEST_F(FlaskEternal, TheCountersComeBackAfterARestartAndAPrestigeClearsThem) {
    FlaskManagerBody* flask = Flask();
    // Stored after the flask was set up, so only the flask made after the restart can pick it up.
    FlaskSaveKeys::EternalLegendarySpellRollIndex.Set(1);
    FlaskManagerBody::EternalDrawPlan offer;
    offer.IsLegendarySpellOffer = true;
    flask->eternalPlan.CountSpellOffer(offer);
    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    // The slot is selected again before the bank and the flask are made, because the counters are
    // loaded only for the eternal slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    bank = MakeBank();
    FlaskManagerBody* again = Flask();
    EXPECT_EQ(again->eternalPlan.SpellRollIndex(), 1);
    EXPECT_EQ(again->EternalLegendaryCount(), 1);
    // A reset of the whole flask has to reach the plan's counters too, both the stored values and
    // those in memory.
    again->ResetForPrestige();
    EXPECT_FALSE(FlaskSaveKeys::EternalLegendaryCount.Has());
    EXPECT_FALSE(FlaskSaveKeys::EternalLegendarySpellRollIndex.Has());
    EXPECT_EQ(again->EternalLegendaryCount(), 0);
}

}  // namespace
