/*
 * Checks the tween system: single tweens, their callbacks and loops, killing by handle, target or
 * id, sequences, and the punch, shake and path movements. Most tests call Step, which hands one
 * delta straight to Tween::Update, so elapsed time is exactly what the test adds up; those about
 * time scale, frame limits or destroyed objects run whole frames instead. The tweens read and
 * write local variables by reference, so those must live as long as a tween may still be updated.
 * Where a test loops over cases, Tween::Reset drops the earlier tweens before new variables are
 * used.
 */
#include "engine/anim/Tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Tweens.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class TweenTest : public vtest::EngineTest {
protected:
    // Advances only the tween system, scaled and unscaled alike.
    static void Step(float dt) { Tween::Update(dt, dt); }
    // Many small steps rather than one large one, so that ends of loops and callbacks are crossed
    // one at a time.
    static void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) Step(dt);
    }

    std::vector<std::string> log;
    // Returns a callback that appends `what` to the log. It keeps the fixture's address and its
    // own copy of the text, so temporaries may be passed.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

// Linear, so expected values can be worked out in the head. The variable is held by reference and
// is read when the tween starts, not here.
Tween FloatTo(float& v, float end, float duration) {
    return Tween::To([&v] { return v; }, [&v](float x) { v = x; }, end, duration).SetEase(Ease::Linear);
}

// Goes from 2 to 12 in 1 s: 4.5 after a quarter, 7 after half. The last step reaches 1.25 s, yet
// the value stops at exactly 12, and the finishing step counts as an update too.
TEST_F(TweenTest, FloatTweenInterpolatesAndFiresStartUpdateCompleteInOrder) {
    float v = 2;
    int updates = 0;
    auto t = FloatTo(v, 12, 1.0f)
                 .OnStart(Note("start"))
                 .OnUpdate([&] { ++updates; })
                 .OnComplete(Note("complete"));
    EXPECT_EQ(v, 2) << "nothing moves before the first update";
    Step(0.25f);
    EXPECT_NEAR(v, 4.5f, 1e-5f);
    Step(0.25f);
    EXPECT_NEAR(v, 7.0f, 1e-5f);
    EXPECT_TRUE(t.IsActive());
    Step(0.75f);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
    EXPECT_FALSE(t.IsActive());
    Step(1.0f);
    EXPECT_EQ(updates, 3) << "a finished tween is gone";
}

// Each component is eased on its own. InQuad at 0.5 is 0.25, so the position stands at a quarter
// of (4, -8, 2). OutQuad is 0.75, so red rises to 0.75 and alpha falls from 1 to 0.25.
TEST_F(TweenTest, VectorAndColorTweensUseTheChosenEase) {
    Vector3 p{0, 0, 0};
    Color c = Color::Black();
    Tween::To([&] { return p; }, [&](Vector3 x) { p = x; }, Vector3{4, -8, 2}, 1.0f).SetEase(Ease::InQuad);
    Tween::To([&] { return c; }, [&](Color x) { c = x; }, Color::White().WithAlpha(0), 1.0f).SetEase(Ease::OutQuad);
    Step(0.5f);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, -2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.5f, 1e-5f);
    EXPECT_NEAR(c.r, 0.75f, 1e-5f);
    EXPECT_NEAR(c.a, 0.25f, 1e-5f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float v = 0;
    Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    Step(0.5f);
    EXPECT_NEAR(v, 0.75f, 1e-5f);
}

TEST_F(TweenTest, ZeroLengthTweenAppliesOnTheNextUpdateNotInsideTheCall) {
    float v = 1;
    bool done = false;
    auto t = FloatTo(v, 5, 0).OnComplete([&] { done = true; });
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(done);
    EXPECT_TRUE(t.IsActive());
    // Even a step of no time is enough to finish it, as it is the update and not elapsed time that
    // it waits for.
    Step(0);
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, TweenMadeDuringTheUpdateWaitsForTheNextOne) {
    float a = 0, b = 0;
    // The inner tween has no length and would finish at once if the running update still reached
    // it, so `b` staying 0 shows that it was left for later.
    FloatTo(a, 1, 0.1f).OnComplete([&] { FloatTo(b, 1, 0); });
    Step(0.2f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    Step(0.0f);
    EXPECT_EQ(b, 1);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
    float v = 0;
    FloatTo(v, 10, 1.0f).SetDelay(0.5f).OnStart(Note("start"));
    Step(0.4f);
    EXPECT_TRUE(log.empty());
    v = 6;  // changed while the tween waits
    // Completes the 0.5 s delay, and only now is the start value read: 6, not 0. Half the duration
    // later the value is 6 + 0.5 * 4 = 8.
    Step(0.1f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_NEAR(v, 6, 1e-5f);
    Step(0.5f);
    EXPECT_NEAR(v, 8, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndCompleteOnceAfterTheLast) {
    struct Case {
        LoopType type;
        int loops;
        float at;
        float expected;
    };
    // Each row gives type, loops, elapsed time and expected value for a tween from 0 to 10. Yoyo
    // at 1.25 is a quarter into the way back, so 7.5. An even number of yoyo loops ends at the
    // start value, an odd one at the end value. With -1 the tween never ends.
    const Case cases[] = {
        {LoopType::Restart, 3, 1.25f, 2.5f},  {LoopType::Restart, 3, 2.5f, 5.0f}, {LoopType::Restart, 3, 9.0f, 10.0f},
        {LoopType::Yoyo, 3, 1.25f, 7.5f},     {LoopType::Yoyo, 2, 1.75f, 2.5f},   {LoopType::Yoyo, 2, 9.0f, 0.0f},
        {LoopType::Yoyo, 3, 9.0f, 10.0f},     {LoopType::Yoyo, -1, 5.5f, 5.0f},   {LoopType::Restart, -1, 40.25f, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.type == LoopType::Yoyo ? "yoyo" : "restart") << " x" << c.loops
                                        << " at " << c.at);
        // The endless cases are still active when their round is over and refer to that round's
        // variables, so they must go before the next step.
        Tween::Reset();
        float v = 0;
        int completes = 0;
        auto t = FloatTo(v, 10, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completes; });
        // Small steps up to the time, so loop boundaries are crossed one by one.
        int n = static_cast<int>(c.at / 0.05f + 0.5f);
        Steps(n, 0.05f);
        EXPECT_NEAR(v, c.expected, 1e-3f);
        // OnComplete belongs to the whole tween, not to a single loop, and an endless one never
        // gets there.
        EXPECT_EQ(completes, c.loops > 0 && c.at >= c.loops ? 1 : 0);
        EXPECT_EQ(t.IsActive(), c.loops < 0 || c.at < c.loops);
    }
}

// A headless step may skip a tween only if it is marked as shown only, is endless and has no
// callback. The four tweens here cover that case and one exception for each condition.
TEST_F(TweenTest, HeadlessStepsLeaveShownOnlyLoopsAloneButRunWhatEndsOrCalls) {
    float bob = 0, finite = 0, calling = 0, plain = 0;
    int calls = 0;
    FloatTo(bob, 10, 1.0f).SetLoops(-1, LoopType::Yoyo).SetShownOnly();
    FloatTo(finite, 10, 1.0f).SetShownOnly();
    FloatTo(calling, 10, 1.0f).SetLoops(-1).SetShownOnly().OnUpdate([&] { ++calls; });
    FloatTo(plain, 10, 1.0f).SetLoops(-1, LoopType::Yoyo);
    Engine::SetHeadlessStep(true);
    Step(0.25f);
    EXPECT_EQ(bob, 0) << "an endless decoration holds still headless";
    EXPECT_NEAR(finite, 2.5f, 1e-5f) << "one with an end runs";
    EXPECT_NEAR(calling, 2.5f, 1e-5f) << "one with a call runs";
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(plain, 2.5f, 1e-5f);
    Engine::SetHeadlessStep(false);
    Step(0.25f);
    EXPECT_NEAR(bob, 2.5f, 1e-5f) << "drawn steps move it from its start";
    EXPECT_NEAR(plain, 5.0f, 1e-5f);
}

// Uses whole frames because Step passes the same delta as scaled and unscaled time and could not
// tell the two tweens apart.
TEST_F(TweenTest, UnscaledTweenRunsAtTimeScaleZeroWhileScaledOneWaits) {
    float scaled = 0, unscaled = 0;
    FloatTo(scaled, 1, 0.5f);
    FloatTo(unscaled, 1, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    Time::SetTimeScale(1);
    Frames(40);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TweenTest, KillStopsSilentlyAndKillWithCompleteJumpsToTheEnd) {
    float a = 0, b = 0;
    bool aDone = false, bDone = false;
    auto ta = FloatTo(a, 10, 1.0f).OnComplete([&] { aDone = true; });
    auto tb = FloatTo(b, 10, 1.0f).SetDelay(5).OnComplete([&] { bDone = true; });
    Step(0.5f);
    ta.Kill();
    // This tween is still in its 5 s delay. Completing it skips the rest of the wait, writes the
    // end value and makes the call.
    tb.Kill(true);
    EXPECT_NEAR(a, 5, 1e-5f);
    EXPECT_FALSE(aDone);
    EXPECT_EQ(b, 10) << "completing a tween still in its delay reads its start and ends it";
    EXPECT_TRUE(bDone);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    Step(1);
    EXPECT_NEAR(a, 5, 1e-5f);
}

TEST_F(TweenTest, KillByTargetOrIdFindsOnlyTheirTweensAndCanCompleteThem) {
    GameObject* go = GameObject::Create("panel");
    GameObject* other = GameObject::Create("other");
    float a = 0, b = 0, c = 0, d = 0;
    int completes = 0;
    FloatTo(a, 1, 1).SetTarget(go).OnComplete([&] { ++completes; });
    FloatTo(b, 1, 1).SetTarget(go).SetLoops(-1).OnComplete([&] { ++completes; });
    FloatTo(c, 1, 1).SetTarget(other).SetId("fade");
    FloatTo(d, 1, 1).SetId("fade");
    EXPECT_TRUE(Tween::IsTweening(go));
    // The result is the number of tweens killed. With true, each one first jumps to its end and
    // calls OnComplete, the endless one as well.
    EXPECT_EQ(Tween::Kill(go, true), 2);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1) << "an endless tween completes at the end of its cycle";
    EXPECT_FALSE(Tween::IsTweening(go));
    EXPECT_TRUE(Tween::IsTweening(other));
    EXPECT_EQ(Tween::KillById("fade"), 2);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    Step(1);
    // Both were killed before their first step, so their variables were never written.
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 0);
}

// A tween counts for a target only while it is active, not nested in a sequence, and has that
// target as its latest. Each of the first four tweens loses the link to `a` in a different way,
// while the first one stays findable through `b`.
TEST_F(TweenTest, KillByTargetSeesRetargetingNestingHandleKillsCompletionAndReset) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    float v = 0, w = 0, x = 0, y = 0;
    FloatTo(v, 1, 1).SetTarget(a).SetTarget(b);  // retargeted before it ran
    auto nestedOne = FloatTo(w, 1, 1).SetTarget(a);
    Sequence::Create().Append(nestedOne);
    FloatTo(x, 1, 1).SetTarget(a).Kill();
    auto done = FloatTo(y, 1, 0.1f).SetTarget(a);
    EXPECT_TRUE(Tween::IsTweening(a));
    Step(0.2f);
    EXPECT_FALSE(done.IsActive());
    EXPECT_FALSE(Tween::IsTweening(a)) << "retargeted, nested, killed and completed tweens are not a's";
    EXPECT_EQ(Tween::Kill(a), 0);
    EXPECT_TRUE(Tween::IsTweening(b));
    EXPECT_EQ(Tween::Kill(b), 1);
    EXPECT_EQ(Tween::Kill(b), 0);

    FloatTo(v, 1, 1).SetTarget(a);
    // Must empty the lookup by target along with the tweens, and leave it usable for the tween
    // made next.
    Tween::Reset();
    EXPECT_FALSE(Tween::IsTweening(a));
    FloatTo(v, 1, 1).SetTarget(a);
    EXPECT_EQ(Tween::Kill(a), 1) << "a tween made after a reset is found";
}

TEST_F(TweenTest, KillByTargetAmongManyTargetsKillsEachOnesTweensInTheOrderMade) {
    // Enough targets to grow the lookup several times and to make its entries collide.
    constexpr int kTargets = 700;
    std::vector<GameObject*> targets;
    for (int i = 0; i < kTargets; ++i) targets.push_back(GameObject::Create("t"));
    // Sized once, before any tween is made: each tween keeps a reference to its element, which a
    // growing vector would leave dangling.
    std::vector<float> values(2 * kTargets);
    std::vector<int> completed;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kTargets; i += 1 + (i % 3 == 0)) {  // some targets have none
            // Numbers tweens by round, so target i owns i and 700 + i. Targets 1, 4, 7 and so on
            // are skipped by the loop and own none.
            const int n = round * kTargets + i;
            FloatTo(values[static_cast<size_t>(n)], 1, 1).SetTarget(targets[static_cast<size_t>(i)]).OnComplete([&completed, n] {
                completed.push_back(n);
            });
        }
    // Every second target first, then the rest, so removals leave holes all over the table.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = pass; i < kTargets; i += 2) {
            SCOPED_TRACE(i);
            completed.clear();
            const bool has = Tween::IsTweening(targets[static_cast<size_t>(i)]);
            const int killed = Tween::Kill(targets[static_cast<size_t>(i)], true);
            EXPECT_EQ(has, killed > 0);
            // A second kill must find nothing, even where removed neighbours have left gaps in the
            // table.
            EXPECT_EQ(Tween::Kill(targets[static_cast<size_t>(i)]), 0);
            if (killed == 0) continue;
            EXPECT_EQ(killed, 2);
            // The completions must come in the order the tweens were made: for target 2 that is 2,
            // then 702.
            EXPECT_EQ(completed, (std::vector<int>{i, kTargets + i}));
        }
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

// No target is set by hand: tweens made through a transform are tied to its object and end with
// it, without a completion call.
TEST_F(TweenTest, TweenOfADestroyedTargetDiesWithoutTouchingItOrCallingBack) {
    GameObject* go = GameObject::Create("coin");
    bool completed = false;
    auto t = Tweens::MoveX(go->transform(), 5, 1.0f).OnComplete([&] { completed = true; });
    auto keep = Tweens::Scale(go->transform(), 2.0f, 1.0f);
    // Lets both tweens start, so that they are in the middle of their run when the object goes.
    Frames(6);
    Destroy(go);
    Frame();  // the destroy happens at the end of this frame
    Frames(100);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(keep.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
    t.Kill(true);  // harmless on a dead tween
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, CallbackKillingTweensDuringTheUpdateIsSafe) {
    float a = 0, b = 0, c = 0;
    // Declared ahead of the callback that captures it by reference, and filled in only after that
    // callback exists.
    Tween tb;
    FloatTo(a, 1, 0.1f).OnComplete([&] {
        tb.Kill();
        Tween::KillAll();
    });
    tb = FloatTo(b, 1, 1.0f);
    FloatTo(c, 1, 1.0f).OnUpdate([&] { Tween::Reset(); });
    Step(0.2f);
    Step(0.2f);
    EXPECT_EQ(a, 1);
    // The first tween completes in the first step and kills this one before its turn in the same
    // update, so it never moved.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksCanBeReplacedOrClearedAndOneMayReplaceItselfWhileItRuns) {
    GameObject* go = GameObject::Create("flyer");
    float v = 0;
    int updates = 0, replaced = 0;
    std::vector<std::string> seen;
    // Larger than std::function's own buffer, and one that cannot be copied at all.
    Ref<GameObject> a = go, b = go;
    // A callback that owns a unique_ptr can be moved but not copied, so it has to be passed and
    // stored without a copy.
    auto owned = std::make_unique<std::string>("moved");
    auto t = FloatTo(v, 1, 1.0f)
                 .OnStart([a, b, &seen] { seen.push_back(a.get() == b.get() ? "start" : "?"); })
                 .OnComplete([p = std::move(owned), &seen] { seen.push_back(*p); });
    // Replaces itself on its first call: the running one finishes on its own share.
    t.OnUpdate([&, a] {
        ++updates;
        // Destroys the stored callback while its code is still running. The captured `a` is read
        // on the next line, so the captures have to survive until the call returns.
        t.OnUpdate([&] { ++replaced; });
        seen.push_back(a ? "first update" : "?");
    });
    Step(0.25f);
    Step(0.25f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(replaced, 1);
    // An empty std::function and nullptr clear a callback.
    t.OnUpdate(std::function<void()>{}).OnStart(nullptr);
    // The tween completes in this step without an update call, as that callback was cleared, so
    // `replaced` stays at 1.
    Step(0.75f);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "first update", "moved"}));

    // A path through braced points ends on the last one.
    Tweens::Path(go->transform(), {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0.5f).SetEase(Ease::Linear);
    Step(1.0f);
    EXPECT_EQ(go->transform().position(), (Vector3{2, 0, 0}));
}

TEST_F(TweenTest, SettingsChangedAfterTheStartAreIgnoredWithAWarning) {
    LogCapture logs;
    float v = 0;
    auto t = FloatTo(v, 10, 1.0f);
    Step(0.5f);
    t.SetDelay(3).SetEase(Ease::InQuad);
    Step(0.25f);
    // At 0.75 s the linear tween from 0 to 10 stands at 7.5. The new delay would have held it at
    // 5, and InQuad would have given 5.625.
    EXPECT_NEAR(v, 7.5f, 1e-5f);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "ignored"));
}

// --- sequences ------------------------------------------------------------------

struct SequenceRun {
    std::vector<std::string> log;
    // Written by the tweens of the timeline through references, so this object has to outlive the
    // sequence built on it.
    float a = 0, b = 0, c = 0;
};

// A timeline touching every way of placing things:
//   A   0..1   a -> 1            (Append)
//   B   0..2   b -> 5            (Join)
//   cb  2                        (AppendCallback)
//   C   2..4.5 a -> 3, delay 0.5, yoyo x2 (back to 1)
//   D   1.5..1.7 c -> 1          (Insert)
//   cb  0.5                      (InsertCallback)
//   gap 4.5..5                   (AppendInterval)
//   cb  5
Sequence BuildTimeline(SequenceRun& r) {
    auto note = [&r](std::string s) { return [&r, s] { r.log.push_back(s); }; };
    auto seq = Sequence::Create();
    // Append places a tween after everything so far: C begins at 2, where B ends, not at 1, where
    // A does. C takes 0.5 s of delay plus two loops of 1 s, so it ends at 4.5. Its start value is
    // read at 2.5, when A has long brought `a` to 1.
    seq.Append(FloatTo(r.a, 1, 1).OnStart(note("A start")).OnComplete(note("A done")))
        .Join(FloatTo(r.b, 5, 2).OnStart(note("B start")).OnComplete(note("B done")))
        .AppendCallback(note("cb@2"))
        .Append(FloatTo(r.a, 3, 1)
                    .SetDelay(0.5f)
                    .SetLoops(2, LoopType::Yoyo)
                    .OnStart(note("C start"))
                    .OnComplete(note("C done")))
        .Insert(1.5f, FloatTo(r.c, 1, 0.2f).OnStart(note("D start")).OnComplete(note("D done")))
        .InsertCallback(0.5f, note("cb@0.5"))
        .AppendInterval(0.5f)
        .AppendCallback(note("cb@5"))
        .OnStart(note("seq start"))
        .OnComplete(note("seq done"));
    return seq;
}

// Sorted by time, not by the order of the calls that built it. Where times are equal, what ends
// comes before what follows: "B done" and "cb@2" both fall on 2 s.
const std::vector<std::string> kTimelineOrder = {"seq start", "A start", "B start", "cb@0.5", "A done",
                                                 "D start",   "D done",  "B done",  "cb@2",   "C start",
                                                 "C done",    "cb@5",    "seq done"};

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalAndCallbacksOnItsTimeline) {
    SequenceRun r;
    auto seq = BuildTimeline(r);
    EXPECT_FLOAT_EQ(seq.Duration(), 5.0f);
    Step(1.0f / 60);
    Steps(59, 1.0f / 60);  // t = 1
    EXPECT_NEAR(r.a, 1, 1e-4f);
    EXPECT_NEAR(r.b, 2.5f, 1e-3f);
    Steps(90, 1.0f / 60);  // t = 2.5: C begins after its delay from a = 1
    EXPECT_NEAR(r.a, 1, 1e-3f);
    Steps(60, 1.0f / 60);  // t = 3.5: C at its far end
    EXPECT_NEAR(r.a, 3, 1e-3f);
    // The steps add up to 330, or 5.5 s, half a second past the end, so rounding can't leave the
    // last callback waiting.
    Steps(120, 1.0f / 60);
    EXPECT_EQ(r.log, kTimelineOrder);
    EXPECT_NEAR(r.a, 1, 1e-4f);
    EXPECT_EQ(r.b, 5);
    EXPECT_EQ(r.c, 1);
    EXPECT_FALSE(seq.IsActive());
}

// A single delta of four hours has to give the same log as many small steps. The sequence must
// visit its parts in timeline order, not finish them one by one in the order they were added.
TEST_F(TweenTest, OneHugeDeltaRunsASequenceThroughEveryCallbackOnceInOrder) {
    SequenceRun r;
    BuildTimeline(r);
    Step(4 * 3600.0f);
    EXPECT_EQ(r.log, kTimelineOrder);
    EXPECT_NEAR(r.a, 1, 1e-5f);
    EXPECT_EQ(r.b, 5);
    EXPECT_EQ(r.c, 1);
    Step(1);
    EXPECT_EQ(r.log.size(), kTimelineOrder.size());
}

TEST_F(TweenTest, HugeUnscaledFrameCompletesAnUnscaledSequence) {
    SequenceRun r;
    BuildTimeline(r).SetUpdate(true);
    Frame(3 * 3600.0f);  // game time is capped per frame, real time is not
    EXPECT_EQ(r.log, kTimelineOrder);
}

TEST_F(TweenTest, SequenceLoopsReplayCallbacksOrPlayBackwards) {
    float v = 0;
    int calls = 0, completes = 0;
    auto restart = Sequence::Create();
    restart.Append(FloatTo(v, 4, 1)).AppendCallback([&] { ++calls; }).SetLoops(3).OnComplete([&] { ++completes; });
    // 3.5 s for three loops of 1 s, so the callback at the end of the timeline runs once per loop
    // and completion once in all.
    Steps(35, 0.1f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(v, 4);

    float w = 0, u = 0;
    auto yoyo = Sequence::Create();
    yoyo.Append(FloatTo(w, 2, 1)).Append(FloatTo(u, 3, 1)).SetLoops(2, LoopType::Yoyo);
    Steps(25, 0.1f);  // 2.5: 0.5 s into the backward pass
    // On the way back the tween added last is undone first: `u` is halfway from 3 to 0, while `w`
    // has not begun to return.
    EXPECT_NEAR(u, 1.5f, 1e-3f);
    EXPECT_EQ(w, 2);
    Steps(20, 0.1f);
    EXPECT_NEAR(u, 0, 1e-4f);
    EXPECT_NEAR(w, 0, 1e-4f);
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(TweenTest, SequenceRefusesTweensThatAlreadyRanAndChangesOnceStarted) {
    LogCapture logs;
    float v = 0, w = 0;
    auto ran = FloatTo(v, 1, 1);
    Step(0.1f);
    auto seq = Sequence::Create();
    // Refused because this tween has already been updated on its own, so the sequence keeps its
    // length of 0.
    seq.Append(ran);
    EXPECT_FLOAT_EQ(seq.Duration(), 0.0f);
    seq.Append(FloatTo(w, 1, 1));
    Step(0.1f);
    // Too late, as the step above started the sequence. Its length stays at 1, and this second
    // refusal is logged as well.
    seq.AppendInterval(5);
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    EXPECT_GE(logs.Count("sequence"), 2);
    EXPECT_TRUE(ran.IsActive()) << "the refused tween keeps running on its own";
}

TEST_F(TweenTest, NestedTweenIsDrivenByItsSequenceAndCannotBeKilledAlone) {
    float v = 0;
    auto inner = FloatTo(v, 1, 1);
    auto seq = Sequence::Create();
    seq.AppendInterval(1).Append(inner);
    // Has no effect, as a nested tween obeys its sequence. After 1.5 s the 1 s interval and half
    // of the inner tween have passed, which gives 0.5.
    inner.Kill();
    Steps(30, 0.05f);  // 1.5
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    seq.Kill(true);
    EXPECT_EQ(v, 1);
}

// --- punch, shake, path ------------------------------------------------------------

TEST_F(TweenTest, PunchSwingsOutAndBackAndElasticityLimitsTheBackSwing) {
    struct Case {
        float elasticity;
        bool goesBelowStart;
    };
    for (Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.elasticity);
        // The tween of the round before wrote to a vector that no longer exists.
        Tween::Reset();
        Vector3 s{1, 1, 1};
        float peak = 1, low = 1;
        Tween::Punch([&] { return s; }, [&](Vector3 x) { s = x; }, {0.5f, 0, 0}, 1.0f, 4, c.elasticity)
            .SetEase(Ease::Linear);
        for (int i = 0; i < 100; ++i) {
            Step(0.01f);
            peak = std::max(peak, s.x);
            low = std::min(low, s.x);
        }
        // The punch adds up to 0.5 to a start of 1, so the peak may reach 1.5 but not pass it.
        EXPECT_GT(peak, 1.35f);
        EXPECT_LE(peak, 1.5f);
        EXPECT_EQ(low < 0.999f, c.goesBelowStart);
        EXPECT_NEAR(s.x, 1, 1e-5f);
        EXPECT_EQ(s.y, 1);
    }
}

TEST_F(TweenTest, ShakesStayWithinStrengthRunTogetherAndEndWhereTheyBegan) {
    Vector3 p{2, 3, 0};
    float maxDx = 0, maxDy = 0;
    auto get = [&] { return p; };
    auto set = [&](Vector3 x) { p = x; };
    Tween::Shake(get, set, 0.5f, {0.2f, 0.1f, 0}, 20, 90, false, false).SetEase(Ease::Linear);
    // Overlaps the first shake on the same value. Each has to add its own offset and take it away
    // again; if they wrote absolute positions, one would wipe out the other.
    Tween::Shake(get, set, 0.3f, {0.2f, 0.1f, 0}, 20, 180, true, true).SetEase(Ease::OutExpo);
    Vector3 prev = p;
    int moves = 0;
    for (int i = 0; i < 60; ++i) {
        Step(0.01f);
        maxDx = std::max(maxDx, std::fabs(p.x - 2));
        maxDy = std::max(maxDy, std::fabs(p.y - 3));
        moves += !(p == prev);
        prev = p;
    }
    EXPECT_GT(moves, 20);
    EXPECT_GT(maxDx, 0.05f);
    // Two shakes of strength 0.2 can add up to at most 0.4 on this axis, and two of 0.1 to 0.2 on
    // the other.
    EXPECT_LE(maxDx, 0.4f + 1e-4f);
    EXPECT_LE(maxDy, 0.2f + 1e-4f);
    EXPECT_EQ(p.z, 0);
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.y, 3, 1e-5f);
}

TEST_F(TweenTest, ShakeWithFadeOutShrinksItsSwings) {
    float v = 0;
    std::vector<float> early, late;
    Tween::Shake([&] { return Vector3{v, 0, 0}; }, [&](Vector3 x) { v = x.x; }, 1.0f, {1, 0, 0}, 30, 0, true)
        .SetEase(Ease::Linear);
    for (int i = 0; i < 100; ++i) {
        Step(0.01f);
        (i < 30 ? early : late).push_back(std::fabs(v));
    }
    float e = *std::max_element(early.begin(), early.end());
    // `late` begins at step 30, so skipping 40 more leaves the steps from 70 on. With a linear
    // fade at most about 0.3 of the strength is left there, hence the limit of 0.35.
    float l = *std::max_element(late.begin() + 40, late.end());
    EXPECT_GT(e, 0.6f);
    EXPECT_LT(l, 0.35f);
}

TEST_F(TweenTest, PathPassesThroughItsPointsAtEvenSpeedAndCompletes) {
    Vector3 p{};
    bool done = false;
    std::vector<Vector3> pts = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    Tween::Path([&](Vector3 x) { p = x; }, pts, 1.0f, 10).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    // Three points 2 apart make a path of length 4, so at even speed a quarter of the time covers
    // 1.
    Step(0.25f);
    EXPECT_NEAR(p.x, 1, 1e-3f);
    Step(0.25f);
    EXPECT_NEAR(p.x, 2, 1e-3f);
    Step(0.5f);
    EXPECT_EQ(p.x, 4);
    EXPECT_TRUE(done);

    // A bent path visits its middle point.
    Tween::Reset();
    std::vector<Vector3> bent = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    float bestDist = 1e9f;
    // The setter keeps no position, just the smallest distance to the middle point seen at any
    // step; the 200 short steps below make sure that one lands close to it.
    Tween::Path([&](Vector3 x) { bestDist = std::min(bestDist, Vector3::Distance(x, bent[1])); }, bent, 1.0f, 10)
        .SetEase(Ease::Linear);
    Steps(200, 0.005f);
    EXPECT_LT(bestDist, 0.02f);
}

}  // namespace
