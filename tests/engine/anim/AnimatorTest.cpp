/*
 * Runs Animator components over small hand-built controllers and checks the state they reach, the
 * pose they write and the events they send. Make builds the usual object, whose Receiver copies
 * events into vectors reached through two file-level pointers; SetUp and TearDown bracket the time
 * those pointers may be used. Tests that concern frame order, time scale or the pass over several
 * animators go through Frame and Frames, while those that need an exact clip time call Evaluate,
 * which moves one animator by the given amount. Parameter values live in the animator and states
 * and transitions in the controller, so several animators may share one controller.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// One delivered event as a receiver saw it.
struct Fired {
    std::string method;
    std::string argument;
    // Game time of the frame that delivered the event, not the event's time in the clip, so
    // comparisons with clip times need about a frame of tolerance.
    float at;
};

// Not owned. Null means that receivers don't record events; the fixture points it at its own
// vector for the length of a test.
std::vector<Fired>* gFired = nullptr;
// Not owned, and null unless a test sets it. It collects callbacks of different kinds in one list,
// so their order within a frame can be compared.
std::vector<std::string>* gOrder = nullptr;

// Answers every event name but "Nobody", which stands in for a name that no component handles.
class Receiver : public Behaviour<Receiver> {
public:
    bool OnAnimationEvent(std::string_view method, std::string_view argument) override {
        // Returns before recording, so an event with this name leaves no trace in either list and
        // can only be noticed through the animator's log.
        if (method == "Nobody") return false;
        // The views don't own their text, so both are copied into strings that outlive the call.
        if (gFired) gFired->push_back({std::string(method), std::string(argument), Time::time()});
        if (gOrder) gOrder->push_back("event " + std::string(method));
        return true;
    }
    void Update() override {
        if (gOrder) gOrder->push_back("update");
    }
    void LateUpdate() override {
        if (gOrder) gOrder->push_back("late");
    }
};

class AnimatorTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        // The base set-up runs first, and the base tear-down last, so the recording pointers are
        // live only while the engine is set up.
        EngineTest::SetUp();
        gFired = &fired;
    }
    void TearDown() override {
        // Both pointers are cleared before the base tear-down, so a callback that runs during it
        // records nothing. A vector local to the test body is already gone by then, which makes
        // this matter most for gOrder.
        gFired = nullptr;
        gOrder = nullptr;
        EngineTest::TearDown();
    }

    // Builds a new object on every call, with a renderer to pose and a Receiver to answer events.
    // Two calls with the same controller give two animators that share its clips and transitions
    // but keep their own parameters and time. The returned pointer is not owning and ends with its
    // object.
    Animator* Make(std::shared_ptr<AnimatorController> ctrl) {
        GameObject* go = GameObject::Create("unit");
        go->AddComponent<SpriteRenderer>();
        go->AddComponent<Receiver>();
        auto* a = go->AddComponent<Animator>();
        a->SetController(std::move(ctrl));
        return a;
    }

    // Idle <-> Attack on "isAttacking"; any state -> Death on "die".
    static std::shared_ptr<AnimatorController> ArcherController() {
        auto idle = AnimationClip::Create("Idle", 1.0f, true);
        auto attack = AnimationClip::Create("Attack", 0.5f, true);
        attack->AddEvent(0.3f, "ReleaseArrow");
        auto death = AnimationClip::Create("Death", 0.4f, false);
        death->AddEvent(0.2f, "OnDeath");
        auto c = AnimatorController::Create("Archer");
        // The order counts: parameters are numbered as they are added, so "isAttacking" is 0 and
        // "die" is 1, which the test of parameter ids relies on.
        c->AddBool("isAttacking").AddTrigger("die");
        // The first state added is the one an animator starts in, and returns to on a rebind, so
        // "Idle" must stay in front.
        c->AddState("Idle", idle).AddState("Attack", attack).AddState("Death", death);
        c->AddTransition("Idle", "Attack").If("isAttacking");
        c->AddTransition("Attack", "Idle").IfNot("isAttacking");
        // An empty source name means any state.
        c->AddTransition("", "Death").OnTrigger("die");
        return c;
    }

    // Belongs to the fixture, and googletest makes a new fixture for each test, so no events carry
    // over from one test to the next.
    std::vector<Fired> fired;
};

// Plays one non-looping clip at two speeds and compares the game time of each event with its clip
// time divided by the speed. At speed 2 a 0.01 s frame covers 0.02 s of clip, so "Hit" at 0.25 is
// passed in the 13th frame (0.26), at 0.13 s of game time against an ideal 0.125. That is why the
// tolerance is one frame plus a little rounding.
TEST_F(AnimatorTest, EventsFireAtTheirClipTimesAlsoAtDoubleSpeed) {
    for (float speed : {1.0f, 2.0f}) {
        SCOPED_TRACE(speed);
        fired.clear();
        auto clip = AnimationClip::Create("Swing", 1.0f, false);
        clip->AddEvent(0.0f, "Begin").AddEvent(0.25f, "Hit", "left").AddEvent(1.0f, "End");
        auto c = AnimatorController::Create("Swing");
        c->AddState("Swing", clip);
        Animator* a = Make(c);
        a->speed = speed;
        // Read before any frame runs. Time has already moved when events fire, so the event at
        // clip time 0 shows up 0.01 s after this, not at it.
        float start = Time::time();
        Frames(150, 0.01f);
        // An assertion that stops the test, since the lines below index three entries.
        ASSERT_EQ(fired.size(), 3u);
        EXPECT_EQ(fired[0].method, "Begin");
        EXPECT_NEAR(fired[0].at - start, 0.01f, 1e-4f) << "in the first frame";
        EXPECT_EQ(fired[1].method, "Hit");
        EXPECT_EQ(fired[1].argument, "left");
        EXPECT_NEAR(fired[1].at - start, 0.25f / speed, 0.0101f);
        EXPECT_EQ(fired[2].method, "End");
        EXPECT_NEAR(fired[2].at - start, 1.0f / speed, 0.0101f);
        // Destroy takes effect at the end of a frame, so one more frame is run to be rid of this
        // object before the next speed is tried.
        Destroy(a->gameObject());
        Frame();
    }
}

TEST_F(AnimatorTest, LoopingAttackFiresItsEventOncePerLoopWhileAttacking) {
    Animator* a = Make(ArcherController());
    Frames(10, 0.02f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->SetBool("isAttacking", true);
    Frames(100, 0.02f);  // 2 s of attack: loops at 0.3, 0.8, 1.3, 1.8
    EXPECT_EQ(a->currentStateName(), "Attack");
    EXPECT_EQ(fired.size(), 4u);
    for (auto& f : fired) EXPECT_EQ(f.method, "ReleaseArrow");
    // Two neighbouring loops are 0.5 s apart, or 25 frames. The tolerance allows one frame more or
    // less, as rounding may push an event just past a frame's end.
    EXPECT_NEAR(fired[1].at - fired[0].at, 0.5f, 0.021f);
    a->SetBool("isAttacking", false);
    // One second, twice the length of the attack clip, so an animator still attacking would have
    // added to the count checked below.
    Frames(50, 0.02f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_EQ(fired.size(), 4u);
}

// A mirror on the same controller (the archer's shadow) follows the states and poses
// but leaves the events to the original: one arrow per loop, and no "no receiver" warning.
TEST_F(AnimatorTest, AMirrorWithoutEventsFollowsTheStatesButFiresNothing) {
    // Created before the animators, so a warning from the very first frame is captured too.
    LogCapture logs;
    auto controller = ArcherController();
    Animator* original = Make(controller);
    // This object has no Receiver. An event fired from it would find nobody to answer and would be
    // logged, which is what the last check looks for.
    GameObject* shadow = GameObject::Create("ShadowSprite");
    shadow->AddComponent<SpriteRenderer>();
    auto* mirror = shadow->AddComponent<Animator>();
    mirror->SetController(controller);
    mirror->fireEvents = false;
    // Sharing the controller does not share parameter values, so the bool has to be set on both
    // animators.
    original->SetBool("isAttacking", true);
    mirror->SetBool("isAttacking", true);
    Frames(100, 0.02f);
    EXPECT_EQ(mirror->currentStateName(), "Attack");
    EXPECT_NEAR(mirror->normalizedTime(), original->normalizedTime(), 1e-4f);
    EXPECT_EQ(fired.size(), 4u) << "the original's four, none from the mirror";
    EXPECT_EQ(logs.Count("no receiver"), 0);
}

// Advances between two events skip the walk of the clip's events: each event still fires
// on the frame that reaches it (a step landing on it exactly included), and one added to
// the clip while it plays is heard from its next time on.
TEST_F(AnimatorTest, EventsFireOnTheFrameThatReachesThemAlsoOnesAddedWhileTheClipPlays) {
    auto clip = AnimationClip::Create("Loop", 0.5f, true);
    clip->AddEvent(0.125f, "A").AddEvent(0.375f, "B");
    auto c = AnimatorController::Create("Loop");
    c->AddState("Loop", clip);
    Animator* a = Make(c);
    std::vector<std::string> heard;
    // Advances by hand and notes each event with the number of the step that fired it. Step
    // numbers start at 0 in every call, but the animator's time carries on from the last call.
    // Step i ends at (i + 1) * 0.0625 s, so "A" at 0.125 s belongs to step 1 and "B" at 0.375 s to
    // step 5; eight steps make one loop.
    auto run = [&](int steps) {
        heard.clear();
        for (int i = 0; i < steps; ++i) {
            // Emptied before each step, so whatever is found afterwards was fired by this step
            // alone.
            fired.clear();
            a->Evaluate(0.0625f);  // exact in binary: every event time is a step's end
            for (const Fired& f : fired) heard.push_back(f.method + "@" + std::to_string(i));
        }
    };
    run(16);  // 1 s: A at steps 1 and 9, B at 5 and 13
    EXPECT_EQ(heard, (std::vector<std::string>{"A@1", "B@5", "A@9", "B@13"}));
    // At 0.0625 s this is the end of step 0. The animator stands exactly on a loop boundary here,
    // so the new event is due in the very next step.
    clip->AddEvent(0.0625f, "C");  // before the next event the last walk found
    run(8);  // the third loop
    EXPECT_EQ(heard, (std::vector<std::string>{"C@0", "A@1", "B@5"}));
    auto once = AnimationClip::Create("Once", 1.0f, false);
    once->AddEvent(0.5f, "Half");
    // Replacing the controller starts the animator over in the new one's first state, so the steps
    // below count from time 0 again.
    a->SetController([&] {
        auto k = AnimatorController::Create("Once");
        k->AddState("Once", once);
        return k;
    }());
    // 24 steps cover 1.5 s of a 1 s clip. The event at 0.5 s is the end of step 7, and the half
    // second past the end must not bring it back.
    run(24);  // past its end: heard once
    EXPECT_EQ(heard, (std::vector<std::string>{"Half@7"}));
}

// One advance may span several loops. 1.6 s of a 0.5 s clip is three whole loops plus 0.1 s, so
// the fourth event, due at 1.8 s, is still ahead.
TEST_F(AnimatorTest, LargeStepsStillFireOncePerLoopInOrder) {
    Animator* a = Make(ArcherController());
    a->SetBool("isAttacking", true);
    // A zero step takes the transition without using up time, so the attack starts from exactly 0
    // before the large step.
    a->Evaluate(0);  // into Attack
    a->Evaluate(1.6f);
    EXPECT_EQ(fired.size(), 3u) << "0.3, 0.8 and 1.3 passed";
    EXPECT_EQ(a->loopCount(), 3);
}

// A fire rate of 3.5e38 once made the attack's time infinite and its loop count an
// undefined conversion; now the step is bounded and the counts stay defined.
TEST_F(AnimatorTest, HugeSpeedsAndStepsStayDefined) {
    Animator* a = Make(ArcherController());
    a->SetBool("isAttacking", true);
    a->Evaluate(0);
    a->speed = 3.4e38f;
    Frames(3, 0.02f);  // speed x step overflows a float
    EXPECT_EQ(a->currentStateName(), "Attack");
    a->speed = 1;
    // 1e30 s over a 0.5 s clip is 2e30 loops, while an int ends at 2147483647, so the count has to
    // stop at that limit.
    a->Evaluate(1e30f);  // finite, far past an int's worth of loops
    EXPECT_EQ(a->loopCount(), std::numeric_limits<int>::max());
    // One event per loop would mean about 2e30 calls here. The limit covers everything recorded
    // since the test began, the fast frames included.
    EXPECT_LE(fired.size(), 1100u) << "a bounded number of events per step";
}

TEST_F(AnimatorTest, TriggerFromAnyStateIsUsedUpAndTheDeathEventFiresOnce) {
    Animator* a = Make(ArcherController());
    a->SetBool("isAttacking", true);
    // 0.1 s of attack, short of the arrow event at 0.3 s.
    Frames(5, 0.02f);
    a->SetTrigger("die");
    Frames(60, 0.02f);
    EXPECT_EQ(a->currentStateName(), "Death");
    // Reading the trigger through GetFloat shows its stored value: taking the transition has put
    // it back to 0.
    EXPECT_EQ(a->GetFloat("die"), 0.0f);
    int deaths = 0;
    // The comparison adds 1 or 0. 1.2 s pass in a 0.4 s clip, so a clip that wrapped round, or a
    // state entered again, would have fired "OnDeath" more than once.
    for (auto& f : fired) deaths += f.method == "OnDeath";
    EXPECT_EQ(deaths, 1) << "no re-entry into Death from itself";
    EXPECT_GT(a->normalizedTime(), 1.0f) << "a finished clip keeps counting";
}

// Walks one animator through its three states to pin the borders of the conditions: an exit time
// of 1.0 means one full play of the clip, and Greater is strict.
TEST_F(AnimatorTest, ExitTimeAndFloatConditionsGateTransitions) {
    auto hit = AnimationClip::Create("Hit", 0.4f, false);
    auto idle = AnimationClip::Create("Idle", 1.0f, true);
    auto run = AnimationClip::Create("Run", 1.0f, true);
    auto c = AnimatorController::Create("Enemy");
    c->AddFloat("speed", 0);
    c->AddState("Hit", hit).AddState("Idle", idle).AddState("Run", run);
    c->AddTransition("Hit", "Idle").ExitTime(1.0f);
    c->AddTransition("Idle", "Run").Greater("speed", 0.5f);
    c->AddTransition("Run", "Idle").Less("speed", 0.1f);
    Animator* a = Make(c);
    // 19 frames are 0.38 s of the 0.4 s clip, just short of its exit time. Two more reach 0.42 s,
    // which leaves room for rounding at the border itself.
    Frames(19, 0.02f);
    EXPECT_EQ(a->currentStateName(), "Hit");
    Frames(2, 0.02f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->SetFloat("speed", 0.5f);
    Frames(3);
    EXPECT_EQ(a->currentStateName(), "Idle") << "greater, not equal";
    a->SetFloat("speed", 0.6f);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Run");
    // 0.3 lies between the two thresholds: not above 0.5, yet not below 0.1. Neither transition
    // holds there, so the state reached last is kept.
    a->SetFloat("speed", 0.3f);
    Frames(3);
    EXPECT_EQ(a->currentStateName(), "Run");
    a->SetFloat("speed", 0.0f);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Idle");
}

// An animator already running must notice states, parameters, transitions and conditions added to
// its controller later, with no second SetController.
TEST_F(AnimatorTest, AControllerThatGrowsAfterItWasSetIsFollowed) {
    auto ctrl = ArcherController();
    Animator* a = Make(ctrl);
    Frames(2);
    EXPECT_EQ(a->currentStateName(), "Idle");
    // A new state, parameter and transition, and an extra condition on a known one.
    ctrl->AddBool("taunt");
    ctrl->AddState("Taunt", AnimationClip::Create("Taunt", 1.0f, true));
    ctrl->AddTransition("Idle", "Taunt").If("taunt");
    // Set before any frame has run since the parameter was added, so the animator has to pick it
    // up inside this call or lose the value.
    a->SetBool("taunt", true);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Taunt");
    // The reference is used again below, after a frame. No transition is added in between, so the
    // check does not depend on references surviving such growth.
    AnimatorTransition& back = ctrl->AddTransition("Taunt", "Idle").IfNot("taunt");
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Taunt");
    // Conditions on one transition are joined by "and": with "taunt" off the first one holds, but
    // "isAttacking" is still false.
    back.If("isAttacking");
    a->SetBool("taunt", false);
    Frames(2);
    EXPECT_EQ(a->currentStateName(), "Taunt") << "the second condition holds it";
    a->SetBool("isAttacking", true);
    Frames(1);
    // Asks only that "Taunt" was left. "isAttacking" is what opens the way back to "Idle", and it
    // also opens the one from there to "Attack".
    EXPECT_NE(a->currentStateName(), "Taunt");
}

TEST_F(AnimatorTest, TimeScaleZeroOrSpeedZeroFreezesIt) {
    Animator* a = Make(ArcherController());
    a->SetBool("isAttacking", true);
    Frames(3, 0.02f);
    float before = a->normalizedTime();
    Time::SetTimeScale(0);
    Frames(100);
    EXPECT_EQ(a->normalizedTime(), before);
    // Put back to 1 first, so that in the second half the animator's own speed is the only thing
    // holding it.
    Time::SetTimeScale(1);
    a->speed = 0;
    Frames(100);
    EXPECT_EQ(a->normalizedTime(), before);
    EXPECT_TRUE(fired.empty());
    a->speed = 1;
    Frames(1, 0.02f);
    EXPECT_GT(a->normalizedTime(), before);
}

// Play chooses a state and a place in it but leaves the object as it is; the pose is written by
// the next advance, and Evaluate(0) gives one without moving time.
TEST_F(AnimatorTest, PlayFromTheStartAndEvaluateShowsTheFirstFrameAtOnce) {
    auto a0 = SpriteRegistry::Get("circle"), a1 = SpriteRegistry::Get("square");
    auto attack = AnimationClip::Create("Attack", 0.5f, true);
    attack->AddSprite(0.0f, a0).AddSprite(0.25f, a1);
    attack->AddCurve(AnimatedProperty::ScaleY, AnimationCurve::Linear(0, 1, 0.5f, 2));
    auto idle = AnimationClip::Create("Idle", 1.0f, true);
    auto c = AnimatorController::Create("Blob");
    c->AddState("Idle", idle).AddState("Attack", attack);

    GameObject* go = GameObject::Create("blob");
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto* a = go->AddComponent<Animator>();
    EXPECT_FALSE(a->HasController());
    a->SetController(c);
    EXPECT_TRUE(a->HasController());
    Frames(2);
    // The offset is a share of the clip: 0.6 of 0.5 s is 0.3 s. That is past the second sprite key
    // at 0.25 s, and the curve from 1 to 2 stands at 1.6.
    a->Play("Attack", 0.6f);
    a->Evaluate(0);
    EXPECT_EQ(sr->sprite, a1);
    EXPECT_NEAR(go->transform().localScale().y, 1.6f, 1e-4f);
    a->Play("Attack");
    EXPECT_EQ(sr->sprite, a1) << "Play alone waits for the next advance";
    a->Evaluate(0);
    EXPECT_EQ(sr->sprite, a0);
    EXPECT_NEAR(go->transform().localScale().y, 1.0f, 1e-4f);

    LogCapture logs;
    // An unknown name leaves the current state playing and logs a warning that contains the name.
    a->Play("Missing");
    EXPECT_EQ(a->currentStateName(), "Attack");
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Missing"));
}

TEST_F(AnimatorTest, EventArgumentsReachEveryComponentAndUnansweredNamesAreLoggedOnce) {
    LogCapture logs;
    auto clip = AnimationClip::Create("Fly", 0.2f, true);
    clip->AddEvent(0.05f, "SetSortingLayer", "Front").AddEvent(0.1f, "Nobody");
    auto c = AnimatorController::Create("Bird");
    c->AddState("Fly", clip);
    Animator* a = Make(c);
    // Sits on the same object, so each delivered event is recorded twice.
    a->gameObject()->AddComponent<Receiver>();  // a second receiver
    // 1.2 s are six loops of the clip, so "Nobody" comes up six times and still may be logged only
    // once.
    Frames(60, 0.02f);
    ASSERT_GE(fired.size(), 2u);
    EXPECT_EQ(fired[0].method, "SetSortingLayer");
    EXPECT_EQ(fired[0].argument, "Front");
    // Another loop would come 0.2 s later, so equal times show that one event reached two
    // components, not that it fired twice.
    EXPECT_EQ(fired[1].at, fired[0].at) << "both receivers got it";
    EXPECT_EQ(logs.Count("'Nobody'"), 1);
}

// Pins the order inside a single frame, using an event at clip time 0 so that the animator has
// something to say in its first advance.
TEST_F(AnimatorTest, AnimatorsRunAfterTweensAndBeforeLateUpdate) {
    std::vector<std::string> order;
    gOrder = &order;
    auto clip = AnimationClip::Create("Tick", 1.0f, false);
    clip->AddEvent(0.0f, "Tick");
    auto c = AnimatorController::Create("Tick");
    c->AddState("Tick", clip);
    Make(c);
    float v = 0;
    // Five seconds long, so it is still running in the one frame tested.
    Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 5.0f).OnUpdate([&] { order.push_back("tween"); });
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "tween", "event Tick", "late"}));
}

// Both checks after the switch run without a frame in between, so the reset has to be done by the
// time SetActive returns.
TEST_F(AnimatorTest, ReenablingStartsOverInTheDefaultStateWithDefaultParameters) {
    Animator* a = Make(ArcherController());
    a->SetBool("isAttacking", true);
    Frames(5);
    EXPECT_EQ(a->currentStateName(), "Attack");
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_FALSE(a->GetBool("isAttacking"));
    LogCapture logs;
    // Deliberately misspelled: setting a parameter the controller doesn't have logs a warning with
    // the name.
    a->SetBool("isAtacking", true);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "isAtacking"));
}

// A pooled effect restarts its one-shot look by rebinding, without being switched off.
TEST_F(AnimatorTest, RebindStartsTheDefaultStateOverAndNoTransitionIsEverInProgress) {
    Animator* a = Make(ArcherController());
    a->SetBool("isAttacking", true);
    Frames(20);
    ASSERT_EQ(a->currentStateName(), "Attack");
    EXPECT_FALSE(a->IsInTransition());
    a->Rebind();
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0);
    EXPECT_FALSE(a->GetBool("isAttacking"));
    // Also proves that the bool was really reset: had it stayed true, this zero step would have
    // gone to "Attack".
    a->Evaluate(0);
    EXPECT_EQ(a->currentStateName(), "Idle");
    // A state switch is taken whole in one step: never "in transition" between two.
    a->SetBool("isAttacking", true);
    a->Evaluate(0);
    EXPECT_EQ(a->currentStateName(), "Attack");
    EXPECT_FALSE(a->IsInTransition());
}

}  // namespace

namespace {

// The target of the pose is looked for again as components come and go: none at first, then one
// added late, then its successor.
TEST_F(AnimatorTest, ThePoseGoesToTheObjectsFirstSpriteRendererAsItComesAndGoes) {
    auto a0 = SpriteRegistry::Get("circle");
    auto clip = AnimationClip::Create("Glow", 1.0f, true);
    clip->AddSprite(0.0f, a0);
    // The same value at both ends keeps alpha at 0.5 at every clip time, so the checks don't
    // depend on how far the clip has run.
    clip->AddCurve(AnimatedProperty::ColorAlpha, AnimationCurve::Linear(0, 0.5f, 1, 0.5f));
    auto c = AnimatorController::Create("Glow");
    c->AddState("Glow", clip);

    GameObject* go = GameObject::Create("glow");
    auto* a = go->AddComponent<Animator>();
    a->SetController(c);
    Frames(2);  // no renderer yet: nothing to pose
    auto* first = go->AddComponent<SpriteRenderer>();
    Frame();
    EXPECT_EQ(first->sprite, a0);
    EXPECT_NEAR(first->color.a, 0.5f, 1e-5f);

    auto* second = go->AddComponent<SpriteRenderer>();
    // Takes effect inside the call, so `first` must not be used from here on. The second renderer
    // stays blank until the next advance poses it.
    DestroyImmediate(first);
    EXPECT_EQ(second->sprite, nullptr);
    Frame();
    EXPECT_EQ(second->sprite, a0) << "the next one takes over once the first is gone";
    EXPECT_NEAR(second->color.a, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, AOneSpriteClipShowsItsSpriteAtEveryTimeAndPutsItBack) {
    auto a0 = SpriteRegistry::Get("circle"), a1 = SpriteRegistry::Get("square");
    // The only key sits after the clip's start: the first key shows before its time too.
    auto clip = AnimationClip::Create("Walk", 0.6f, true);
    clip->AddSprite(0.4f, a0);
    auto c = AnimatorController::Create("Walker");
    c->AddState("Walk", clip);

    GameObject* go = GameObject::Create("walker");
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto* a = go->AddComponent<Animator>();
    a->SetController(c);
    Frame();
    EXPECT_EQ(sr->sprite, a0);
    for (int i = 0; i < 60; ++i) {
        // The animator has to write its sprite in every frame, even though its own choice hasn't
        // changed; one that wrote only on a change of key would leave this sprite standing.
        sr->sprite = a1;  // someone else drew on it
        Frame();
        ASSERT_EQ(sr->sprite, a0) << "frame " << i;
    }
}

// A walker holding one sprite takes the frame walk's short way: its time must come out
// bit for bit as a whole advance gives it (the twin, held out of the walk at speed 0,
// is advanced by hand), and an edit of its clip or a parameter that moves it must be
// seen on the next frame.
TEST_F(AnimatorTest, AHeldOneSpriteStateKeepsTimeAsAWholeAdvanceAndSeesWhatMovesIt) {
    auto a0 = SpriteRegistry::Get("circle");
    auto walk = AnimationClip::Create("Walk", 0.7f, true);
    walk->AddSprite(0, a0);
    auto hit = AnimationClip::Create("Hit", 0.3f, true);
    auto c = AnimatorController::Create("Walker");
    c->AddBool("hit");
    c->AddState("Walk", walk, 1.3f).AddState("Hit", hit);
    c->AddTransition("Walk", "Hit").If("hit");
    Animator* walker = Make(c);
    Animator* twin = Make(c);
    walker->speed = 0.9f;
    // Speed 0 keeps the twin still during Frame. Evaluate does not apply the animator's speed, so
    // the factor 0.9 is put into the step by hand below.
    twin->speed = 0;
    // Uneven steps, few of them exact in binary, so a different order of multiplying or adding
    // would soon differ in the last bits.
    const float steps[] = {1.0f / 60, 0.013f, 1.0f / 30, 0.0071f, 0.05f};
    for (int i = 0; i < 500; ++i) {
        const float dt = steps[i % 5];
        Frame(dt);
        twin->Evaluate(dt * 0.9f);
        // Compared for equality on purpose; a tolerance would hide the rounding differences this
        // test is after.
        ASSERT_EQ(walker->normalizedTime(), twin->normalizedTime()) << "frame " << i;
        ASSERT_EQ(walker->loopCount(), twin->loopCount());
    }
    EXPECT_GT(walker->loopCount(), 10);

    // 1.2 s follow in a 0.7 s clip, so the walker is sure to pass the event. The twin is no longer
    // advanced and can't be its source.
    walk->AddEvent(0.35f, "Step");
    Frames(60, 0.02f);
    EXPECT_FALSE(fired.empty()) << "an event added to the held clip fires";
    walk->events.clear();

    walk->AddCurve(AnimatedProperty::ScaleX, AnimationCurve::Constant(0, 1, 3));
    Frame();
    EXPECT_EQ(walker->transform().localScale().x, 3) << "a curve added to the held clip poses";

    walker->SetBool("hit", true);
    Frame();
    EXPECT_EQ(walker->currentStateName(), "Hit");
}

// With shownOnly set, headless steps pass by an animator whose clip has no events, while one with
// events keeps its time.
TEST_F(AnimatorTest, AShownOnlyAnimatorHoldsStillHeadlessUnlessItHasEventsToFire) {
    auto wobble = AnimationClip::Create("Wobble", 1.0f, true);
    wobble->AddCurve(AnimatedProperty::ScaleX, AnimationCurve::Linear(0, 1, 1, 2));
    auto quiet = AnimatorController::Create("Wobble");
    quiet->AddState("Wobble", wobble);
    auto beat = AnimationClip::Create("Beat", 0.5f, true);
    beat->AddEvent(0.1f, "Beat");
    auto loud = AnimatorController::Create("Beat");
    loud->AddState("Beat", beat);
    Animator* decoration = Make(quiet);
    decoration->shownOnly = true;
    Animator* drummer = Make(loud);
    drummer->shownOnly = true;
    Engine::SetHeadlessStep(true);
    // 0.5 s in all: the drummer passes its event at 0.1 s once, and the next would be due at 0.6
    // s.
    Frames(10, 0.05f);
    EXPECT_EQ(decoration->normalizedTime(), 0);
    EXPECT_EQ(decoration->transform().localScale().x, 1);
    EXPECT_EQ(fired.size(), 1u) << "events still fire headless";
    Engine::SetHeadlessStep(false);
    // The decoration goes on from time 0 with this frame's 0.25 s alone. The skipped half second
    // is not caught up, hence a scale of 1.25.
    Frame(0.25f);
    EXPECT_NEAR(decoration->normalizedTime(), 0.25f, 1e-5f);
    EXPECT_NEAR(decoration->transform().localScale().x, 1.25f, 1e-4f);
}

TEST_F(AnimatorTest, OfSeveralTransitionsThatHoldTheAnyStateOnesWinThenTheFirstAdded) {
    auto c = AnimatorController::Create("Pick");
    c->AddBool("go").AddTrigger("hit");
    // "A" comes first and is therefore the starting state.
    for (const char* s : {"A", "B", "C", "D"}) c->AddState(s, AnimationClip::Create(s, 1.0f, true));
    c->AddTransition("B", "A").If("go");  // from another state: never taken from A
    c->AddTransition("A", "C").If("go");
    // Holds at the same moment as the transition to "C" added just before it, so only the order of
    // adding decides between them.
    c->AddTransition("A", "B").If("go");
    c->AddTransition("", "D").OnTrigger("hit");
    Animator* a = Make(c);
    Frame();
    EXPECT_EQ(a->currentStateName(), "A");
    a->SetBool("go", true);
    Frame();
    EXPECT_EQ(a->currentStateName(), "C");
    a->SetTrigger("hit");
    Frame();
    EXPECT_EQ(a->currentStateName(), "D");
}

// An id is the parameter's place in its controller, and may be mixed freely with the name. An
// unknown name gives -1, and reading an id outside the range gives false.
TEST_F(AnimatorTest, ParameterIdsReadAndSetWhatTheNamesDo) {
    auto ctrl = ArcherController();
    Animator* a = Make(ctrl);
    const int attacking = a->ParameterId("isAttacking");
    EXPECT_EQ(attacking, 0);
    EXPECT_EQ(a->ParameterId("die"), 1);
    EXPECT_EQ(a->ParameterId("nothing"), -1);
    EXPECT_FALSE(a->GetBool(-1));
    EXPECT_FALSE(a->GetBool(99));

    Frames(3);  // settled: nothing to take while nothing changes
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->SetBool(attacking, true);
    EXPECT_TRUE(a->GetBool("isAttacking"));
    Frame();
    EXPECT_EQ(a->currentStateName(), "Attack");
    a->SetBool("isAttacking", false);
    EXPECT_FALSE(a->GetBool(attacking));
    Frame();
    EXPECT_EQ(a->currentStateName(), "Idle");

    a->SetBool(a->ParameterId("die"), true);  // a trigger is not a bool: refused
    Frame();
    EXPECT_EQ(a->currentStateName(), "Idle");

    // Ids belong to the controller: another one numbers its own.
    auto other = AnimatorController::Create("Other");
    other->AddFloat("speed").AddBool("isAttacking", true);
    other->AddState("Only", AnimationClip::Create("Only", 1.0f, true));
    // Ids fetched from the old controller are out of date from here on and must be looked up
    // again: "isAttacking" moves from 0 to 1. Values start from the new controller's defaults,
    // here true.
    a->SetController(other);
    EXPECT_EQ(a->ParameterId("isAttacking"), 1);
    EXPECT_TRUE(a->GetBool(1));
    EXPECT_FALSE(a->GetBool(attacking)) << "slot 0 is the float now";
}

namespace {

// Its event frees the next animator's object and makes a new animator in the same frame.
class Reaper : public Behaviour<Reaper> {
public:
    // Freed by the event and then set to null, so a later loop of the clip can't free it a second
    // time.
    GameObject* victim = nullptr;
    Animator* born = nullptr;
    std::shared_ptr<AnimatorController> controller;
    bool OnAnimationEvent(std::string_view method, std::string_view) override {
        if (method != "Reap" || !victim) return false;
        // Happens while the animators are being advanced, so the pass must cope with a member
        // vanishing ahead of it.
        DestroyImmediate(victim);
        victim = nullptr;
        born = GameObject::Create("born")->AddComponent<Animator>();
        born->SetController(controller);
        return true;
    }
};

// Its event switches animators further down the pass off, or off and on again.
class Switcher : public Behaviour<Switcher> {
public:
    // Like `bounce`, used by the first event and then cleared, so later events change nothing.
    std::vector<Animator*> off;
    Animator* bounce = nullptr;
    bool OnAnimationEvent(std::string_view method, std::string_view) override {
        if (method != "Switch") return false;
        for (Animator* a : off) a->SetEnabled(false);
        if (bounce) {
            // Off and on again starts the animator over and may move it within the list being
            // walked.
            bounce->SetEnabled(false);
            bounce->SetEnabled(true);
        }
        off.clear();
        bounce = nullptr;
        return true;
    }
};

}  // namespace

// Members that vanish or appear during the pass must neither be touched nor advanced early. The
// victim has a Receiver and a clip event at time 0, so a single advance would have left "Started"
// in the record.
TEST_F(AnimatorTest, AnAnimatorFreedOrMadeByAnEarlierOnesEventIsNotAdvancedThatFrame) {
    auto reap = AnimationClip::Create("Reap", 1.0f, true);
    reap->AddEvent(0.0f, "Reap");
    auto reaping = AnimatorController::Create("Reaping");
    reaping->AddState("Reap", reap);
    auto idle = AnimationClip::Create("Idle", 1.0f, true);
    idle->AddEvent(0.0f, "Started");
    auto idling = AnimatorController::Create("Idling");
    idling->AddState("Idle", idle);

    GameObject* first = GameObject::Create("reaper");
    auto* reaper = first->AddComponent<Reaper>();
    first->AddComponent<Animator>()->SetController(reaping);
    Animator* victim = Make(idling);  // made later: after the reaper in the pass
    reaper->victim = victim->gameObject();
    reaper->controller = idling;
    // The victim's object is freed inside this frame, so the local pointer to it must not be used
    // afterwards.
    Frame(0.1f);
    EXPECT_TRUE(fired.empty()) << "the freed animator fired nothing";
    ASSERT_NE(reaper->born, nullptr);
    EXPECT_FLOAT_EQ(reaper->born->normalizedTime(), 0.0f) << "the new one waits for the next frame";
    Frame(0.1f);
    EXPECT_NEAR(reaper->born->normalizedTime(), 0.1f, 1e-5f);
}

}  // namespace

// Of a crowd, those switched off by an earlier one's event in the same frame are passed by;
// one switched off and on again is still a member and is advanced, from its restart.
TEST_F(AnimatorTest, AnimatorsSwitchedOffByAnEarlierOnesEventAreNotAdvancedThatFrame) {
    auto sw = AnimationClip::Create("Switch", 1.0f, true);
    sw->AddEvent(0.0f, "Switch");
    auto switching = AnimatorController::Create("Switching");
    switching->AddState("Switch", sw);
    auto idling = AnimatorController::Create("Idling");
    idling->AddState("Idle", AnimationClip::Create("Idle", 1.0f, true));

    GameObject* first = GameObject::Create("switcher");
    auto* switcher = first->AddComponent<Switcher>();
    first->AddComponent<Animator>()->SetController(switching);
    std::vector<Animator*> crowd;
    // Made after the switcher, so all six come later in the pass and are still waiting when its
    // event fires.
    for (int i = 0; i < 6; ++i) crowd.push_back(Make(idling));
    // Neither in order nor next to each other, so the pass has to skip members at the end and in
    // the middle.
    switcher->off = {crowd[5], crowd[1], crowd[3]};
    switcher->bounce = crowd[2];
    Frame(0.1f);
    for (int i : {0, 2, 4}) EXPECT_NEAR(crowd[static_cast<size_t>(i)]->normalizedTime(), 0.1f, 1e-5f) << i;
    for (int i : {1, 3, 5}) {
        EXPECT_FALSE(crowd[static_cast<size_t>(i)]->isActiveAndEnabled()) << i;
        EXPECT_FLOAT_EQ(crowd[static_cast<size_t>(i)]->normalizedTime(), 0.0f) << i;
    }
    // The bounced animator shows 0.1 after the first frame and 0.2 now: one advance per frame,
    // neither skipped nor doubled.
    Frame(0.1f);
    EXPECT_NEAR(crowd[2]->normalizedTime(), 0.2f, 1e-5f);
}
