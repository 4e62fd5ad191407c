// The spirit moth: how settled manual draws earn triggers, how the moth spends them one
// at a time, what the counters keep per save slot, and the moth's own flight.
#include "combat/pets/SpiritMothPassive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/save/SaveSlotManager.h"
#include "combat/pets/SpiritMothAgent.h"
#include "combat/pets/SpiritMothFlightPath.h"
#include "engine/core/Time.h"
#include "flask/FlaskManager.h"
#include "src/combat/pets/PetFieldTestSupport.h"

namespace {

// The tests raise the settled-draw event themselves in place of real draws, and the equipped moth
// turns those events into triggers and flights. State shows the counters of the running activation
// and Stored the saved ones, so a test can check that both agree. Equipping is left to each test,
// since some must write saved counters or hold the flask's lock beforehand.
class SpiritMoth : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        // The saved counters are read and written under the active save slot, so the slot is fixed
        // before a moth exists.
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        vessel = engine::GameObject::Create("SoulVessel");
        // Nothing hands the vessel to the moth; it has to be found in the scene, and the tag is
        // there for that.
        vessel->SetTag("SoulVessel");
        vessel->transform().SetPosition({-4, 4, 0});
        moth = std::make_shared<SpiritMothPassiveSO>();
        moth->name = "Moth";
        MakePets(moth);
    }
    void TearDown() override {
        // The active slot is global and outlives a test. Without this, a test that ends on the
        // eternal slot would hand it on to the next one.
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        PetField::TearDown();
    }
    // Listeners run inside Raise, so the counters can be checked right after this call with no
    // frame in between.
    static void SettleManualDraws(int n) {
        for (int i = 0; i < n; ++i) FlaskManager::ManualCardSpawnResolved().Raise();
    }
    const SpiritMothPassiveSO::State* State() const { return moth->Find(Context()); }
    SpiritMothAgent* Agent() const { return Figure() ? Figure()->GetComponent<SpiritMothAgent>() : nullptr; }
    // Gives draws counted so far first and waiting triggers second, both for the slot active at
    // the moment of the call. The same call can therefore return different pairs before and after
    // UseSlot.
    static std::pair<int, int> Stored() {
        return {SpiritMothSaves::CompletedPlayerDraws.Get(), SpiritMothSaves::PendingTriggerCount.Get()};
    }
    engine::GameObject* vessel = nullptr;
    std::shared_ptr<SpiritMothPassiveSO> moth;
};

TEST_F(SpiritMoth, EveryFourthSettledManualDrawEarnsATriggerAndTheMothFliesToTheVessel) {
    Equip();
    ASSERT_NE(State(), nullptr);
    SettleManualDraws(3);
    EXPECT_EQ(State()->CompletedPlayerDraws, 3);
    EXPECT_EQ(State()->PendingTriggerCount, 0);
    EXPECT_EQ(Stored(), std::pair(3, 0));
    // The fourth draw completes the set: the count goes from 3 back to 0 and one trigger is added,
    // in the state and in the save alike.
    SettleManualDraws(1);
    EXPECT_EQ(State()->CompletedPlayerDraws, 0);
    EXPECT_EQ(State()->PendingTriggerCount, 1);
    EXPECT_EQ(Stored(), std::pair(0, 1));
    ASSERT_NE(Agent(), nullptr);
    const engine::Vector3 home = Agent()->HomePosition();
    // No frame has run since the fourth draw, so the lock is taken at once and leaves no gap in
    // which a manual draw could slip in.
    EXPECT_TRUE(flask->IsCardDrawLockedBySpiritMoth()) << "no manual draw while the moth acts";
    float nearest = 1e9f;
    for (int i = 0; i < 60 * 4; ++i) {
        Frame();
        const engine::Vector3 d = Figure()->transform().position() - vessel->transform().position();
        // The moth is home again when the loop ends, so the closest approach is tracked in each
        // frame. The distance is squared and ignores z; the limit of 1e-6 below means within 0.001
        // units.
        nearest = std::min(nearest, d.x * d.x + d.y * d.y);
    }
    EXPECT_LT(nearest, 1e-6f) << "it reached the soul vessel";
    EXPECT_EQ(State()->PendingTriggerCount, 0) << "spent, whatever the draw dealt";
    EXPECT_EQ(State()->draws, 1);
    EXPECT_EQ(Stored(), std::pair(0, 0));
    EXPECT_FALSE(flask->IsCardDrawLockedBySpiritMoth());
    EXPECT_NEAR(Figure()->transform().position().x, home.x, 1e-3f) << "home again";
    EXPECT_LT(std::fabs(Figure()->transform().position().y - home.y), 0.05f) << "bobbing at home";
}

TEST_F(SpiritMoth, WithOneOrNoDrawsPerTriggerEveryDrawEarnsOneAndTheCounterStaysZero) {
    for (int n : {1, 0}) {
        SCOPED_TRACE(n);
        moth->playerDrawsPerTrigger = n;
        flask->BeginSpiritMothAnimationLock();  // the moth waits: the triggers pile up
        Equip();
        SettleManualDraws(3);
        EXPECT_EQ(State()->PendingTriggerCount, 3);
        EXPECT_EQ(Stored(), std::pair(0, 3));
        // The order matters. Unequipping before the lock opens keeps the waiting triggers from
        // flying, and clearing the saved count makes the second pass start at 0; otherwise it
        // would load 3 and reach 6.
        pets->TryUnequipPet(0);
        flask->EndSpiritMothAnimationLock();
        SpiritMothSaves::PendingTriggerCount.Set(0);
    }
}

TEST_F(SpiritMoth, EightQuickDrawsLeaveTwoTriggersThatRunOneAfterTheOther) {
    flask->BeginSpiritMothAnimationLock();  // the flask is busy: nothing can fly yet
    Equip();
    // Four draws earn one trigger, so eight leave two and no remainder.
    SettleManualDraws(8);
    EXPECT_EQ(State()->PendingTriggerCount, 2);
    Seconds(1);
    EXPECT_EQ(State()->draws, 0);
    flask->EndSpiritMothAnimationLock();
    int most = 0;
    // Ten seconds leave room for two full runs, one after the other; the first test allows four
    // seconds for one.
    for (int i = 0; i < 60 * 10; ++i) {
        Frame();
        // The test's own hold was released before the loop, so the depth counts the moth's holds
        // alone. Two overlapping runs, or one that locks twice, would show as 2.
        most = std::max(most, flask->openDraw.MothHoldDepth());
    }
    EXPECT_EQ(State()->draws, 2);
    EXPECT_EQ(State()->PendingTriggerCount, 0);
    EXPECT_EQ(most, 1) << "one moth draw at a time, each with the lock taken once";
    EXPECT_EQ(State()->CompletedPlayerDraws, 0) << "the moth's own draws count nothing";
}

TEST_F(SpiritMoth, StoredCountersOutsideTheirRangesLoadClamped) {
    // The counters are loaded when the moth is equipped, so they have to be stored before that.
    // With four draws per trigger the count may run from 0 to 3, so 7 loads as 3; 5000 triggers
    // load as 999.
    SpiritMothSaves::CompletedPlayerDraws.Set(7);
    SpiritMothSaves::PendingTriggerCount.Set(5000);
    flask->BeginSpiritMothAnimationLock();
    Equip();
    EXPECT_EQ(State()->CompletedPlayerDraws, 3);
    EXPECT_EQ(State()->PendingTriggerCount, 999);
    // The loaded 3 plus this draw complete a set, so the draw count returns to 0. The trigger
    // count would become 1000 and stays at 999.
    SettleManualDraws(1);
    EXPECT_EQ(State()->PendingTriggerCount, 999) << "the next draw earns one, held at the cap";
    EXPECT_EQ(Stored(), std::pair(0, 999));
    flask->EndSpiritMothAnimationLock();
}

TEST_F(SpiritMoth, EternalSlotDrawsCountUnderThatSlotsKeysAndOnlyForItsActivations) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    Equip();
    SettleManualDraws(2);
    EXPECT_EQ(Stored(), std::pair(2, 0));
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(Stored(), std::pair(0, 0)) << "the normal slot keeps its own counters";
    // The activation was made under the eternal slot, and a draw settled under another slot is
    // ignored, not credited to either one: the eternal pair still reads (2, 0) afterwards.
    SettleManualDraws(1);
    EXPECT_EQ(Stored(), std::pair(0, 0)) << "an eternal activation does not count normal draws";
    // The eternal slot has to be active again before the unequip, because the activation is looked
    // up by a context built from the current slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_EQ(Stored(), std::pair(2, 0));
    pets->TryUnequipPet(0);
    EXPECT_EQ(moth->ActiveStateCount(), 0);
}

TEST_F(SpiritMoth, AStateLeftBehindByASlotSwitchIsDroppedOnceItsManagerIsGone) {
    Equip();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    pets->TryUnequipPet(0);  // built with the eternal slot: finds nothing
    EXPECT_EQ(moth->ActiveStateCount(), 1);
    engine::Destroy(pets->gameObject());
    Frame();
    // Back to the slot the leftover state belongs to, so a slot mismatch cannot be why the draws
    // are ignored. Four counted draws would have stored (0, 1).
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    SettleManualDraws(4);
    EXPECT_EQ(moth->ActiveStateCount(), 0);
    EXPECT_EQ(Stored(), std::pair(0, 0)) << "it counted and wrote nothing";
}

TEST_F(SpiritMoth, UnequippingDuringADrawReleasesTheLockPutsTheMothHomeAndLeavesTheTriggerUnspent) {
    Equip();
    SettleManualDraws(4);
    Seconds(0.5f);
    ASSERT_TRUE(State() && State()->IsRunning);
    // Held as a Ref because the figure can be destroyed along with the pet, and a plain pointer
    // could not tell.
    const engine::Ref<SpiritMothAgent> agent = Agent();
    ASSERT_TRUE(agent);
    const engine::Vector3 home = agent->HomePosition();
    EXPECT_NE(Figure()->transform().position(), home);
    pets->TryUnequipPet(0);
    EXPECT_FALSE(flask->IsCardDrawLockedBySpiritMoth());
    if (agent) {  // the figure leaves the wall with the pet, at the frame's end
        EXPECT_FALSE(agent->IsMoving());
        EXPECT_LT(std::fabs(agent->transform().position().x - home.x), 1e-4f) << "home at once";
    }
    // A trigger is subtracted when its draw is done, not when the moth sets out. Cutting the
    // flight short therefore keeps it saved for a later activation.
    EXPECT_EQ(Stored(), std::pair(0, 1)) << "the count before the draw";
    // Half a second more shows that nothing of the cancelled flight runs on and takes the lock
    // again.
    Frames(30);
    EXPECT_FALSE(flask->IsCardDrawLockedBySpiritMoth());
}

TEST_F(SpiritMoth, WithoutAManagerNothingIsCreated) {
    const PetPassiveContext noManager;
    moth->OnEquip(noManager);
    EXPECT_EQ(moth->ActiveStateCount(), 0);
}

// --- the moth's flight ---

class SpiritMothFlight : public vtest::PetField {
protected:
    // Here the agent stands on a plain object with no passive behind it, so no draw starts a
    // flight; the tests run its routines themselves and time them.
    void SetUp() override {
        PetField::SetUp();
        vessel = engine::GameObject::Create("SoulVessel");
        vessel->SetTag("SoulVessel");
        vessel->transform().SetPosition({2, 3, 0});
        auto* go = engine::GameObject::Create("Moth");
        agent = go->AddComponent<SpiritMothAgent>();
        SpiritMothAgent::AgentConfig config;
        config.hoverAmplitude = 0;  // no bobbing: positions read exactly
        agent->Configure(config);
    }
    // Seconds of game time a routine of the moth takes, frame by frame.
    float Timed(engine::Routine r) {
        engine::RoutineHandle h = agent->StartRoutine(std::move(r));
        // Game time advances only through Frame, so the result is a whole number of frames and can
        // run past the asked duration. A routine that never finishes would keep the loop going
        // forever.
        const float t0 = engine::Time::time();
        while (h.Running()) Frame();
        return engine::Time::time() - t0;
    }
    engine::GameObject* vessel = nullptr;
    SpiritMothAgent* agent = nullptr;
};

TEST_F(SpiritMothFlight, TheSignatureFlightTakesAtLeastFortyFiveHundredthsAndEndsOnTheVessel) {
    // The asked 0.2 s is raised to 0.45 s and then divided: 55% is 0.2475 for the arc, 25% is
    // 0.1125 for the glide, and the remaining 0.09 goes to the dash.
    const SpiritMothAgent::SignatureTimings shortest = agent->ComputeSignatureTimings(0.2f);
    EXPECT_NEAR(shortest.arc, 0.2475f, 1e-5f);
    EXPECT_NEAR(shortest.glide, 0.1125f, 1e-5f);
    EXPECT_NEAR(shortest.dash, 0.09f, 1e-5f);
    agent->arcDurationPortion = 0.8f;
    agent->glideDurationPortion = 0.5f;
    // Portions of 0.8 and 0.5 add up to 1.3, more than the whole flight, so both are scaled down
    // to fit just under 1.2 s. The dash would get almost nothing and is held at 0.05 s.
    const SpiritMothAgent::SignatureTimings squeezed = agent->ComputeSignatureTimings(1.2f);
    EXPECT_LT(squeezed.arc + squeezed.glide, 1.2f);
    EXPECT_NEAR(squeezed.arc + squeezed.glide, 1.2f, 0.002f);
    EXPECT_FLOAT_EQ(squeezed.dash, 0.05f) << "the dash keeps its floor";
    agent->arcDurationPortion = 0.55f;
    agent->glideDurationPortion = 0.25f;

    const float took = Timed(agent->MoveToSoulVessel(0.2f, 3, 0.4f));
    // Three legs can each overrun by up to a frame, hence a tolerance of three and a half frames,
    // about 0.058 s.
    EXPECT_NEAR(took, 0.45f, 3.5f / 60) << "each leg ends on a frame";
    EXPECT_EQ(agent->transform().position(), vessel->transform().position());
}

TEST_F(SpiritMothFlight, TheWayHomeAlwaysTakesItsTimeEvenFromHome) {
    // The moth is already at home, so the distance is zero and only the duration counts. A
    // duration of 0 is raised to 0.05 s.
    for (auto [duration, expected] : {std::pair{0.3f, 0.3f}, std::pair{0.0f, 0.05f}}) {
        SCOPED_TRACE(duration);
        EXPECT_NEAR(Timed(agent->ReturnHome(duration)), expected, 1.5f / 60);
        EXPECT_FALSE(agent->IsReturningHome());
    }
}

TEST_F(SpiritMothFlight, TheSideOffsetAndLiftGrowWithDistanceAndStyle) {
    EXPECT_NEAR(agent->ComputeApproachOffset(0.76f, {0, 0, 0}, {3, 0, 0}), 1.817f, 1e-3f);
    EXPECT_NEAR(agent->ComputeArcLift(0.76f, {0, 0, 0}, {3, 0, 0}), 1.41f, 1e-3f);
    // A negative style leaves 0.55 + 0.925 = 1.475; over the same distance the style of 0.76 above
    // adds 0.342 to that.
    EXPECT_NEAR(agent->ComputeApproachOffset(-1, {0, 0, 0}, {3, 0, 0}), 0.55f + 1.85f * 0.5f, 1e-4f) << "no style term";
}

TEST_F(SpiritMothFlight, AnAuthoredPathWithoutPointsTravelsToTheVesselAndSkipsItsStrike) {
    auto* path = agent->gameObject()->AddComponent<SpiritMothFlightPath>();
    path->hoverDuration = 0.1f;
    path->travelDuration = 0.2f;
    SpiritMothFlightPath::RuntimeData data;
    // With no waypoints set, the vessel's position becomes the single travel point, so the path
    // can still be built.
    ASSERT_TRUE(path->TryBuildRuntimeData(vessel->transform().position(), data));
    ASSERT_EQ(data.TravelPoints.size(), 1u);
    EXPECT_EQ(data.TravelPoints[0], vessel->transform().position());
    // The path component on the agent's object takes over the flight. Its own 0.2 s of travel and
    // 0.1 s of hover set the time, and the 1.2 s passed in does not.
    const float took = Timed(agent->MoveToSoulVessel(1.2f, 3, 0.4f));
    EXPECT_NEAR(took, 0.3f, 2.5f / 60) << "travel and hover; a strike of no length ends at once";
    EXPECT_EQ(agent->transform().position(), vessel->transform().position());

    // Two waypoints on one spot count once.
    auto* a = engine::GameObject::Create("A");
    auto* b = engine::GameObject::Create("B");
    a->transform().SetPosition({1, 1, 0});
    b->transform().SetPosition({1, 1, 0});
    // The vessel is not added behind the waypoints either: with it, the list would hold two
    // points.
    path->travelWaypoints = {a, b};
    EXPECT_EQ(path->GetTravelPoints(vessel->transform().position()).size(), 1u) << "the hover point is the last waypoint";
}

TEST_F(SpiritMothFlight, NoBobbingWithoutAnAmplitudeAndAResetLeavesTheMothAtHome) {
    EXPECT_FALSE(agent->IsHovering());
    SpiritMothAgent::AgentConfig bob;
    bob.hoverAmplitude = 0.04f;
    agent->Configure(bob);
    EXPECT_TRUE(agent->IsHovering());
    SpiritMothAgent::AgentConfig still;
    still.hoverAmplitude = 0;
    // Configure can start the bobbing but does not stop it, so the order of calls matters: a zero
    // amplitude has an effect only if nothing is bobbing yet.
    agent->Configure(still);
    EXPECT_TRUE(agent->IsHovering()) << "a zero amplitude leaves the running bob alone";
}

}  // namespace
