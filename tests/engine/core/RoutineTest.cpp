#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct Host : Behaviour<Host> {
    std::vector<std::string> log;
    bool flag = false;
    TaskCompletionSource<int> source;

    Routine Seconds(float s) {
        log.push_back("begin");
        co_await WaitForSeconds(s);
        log.push_back("after " + std::to_string(Time::frameCount()));
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real " + std::to_string(Time::frameCount()));
    }
    Routine ZeroWait() {
        co_await WaitForSeconds(0);
        log.push_back("zero " + std::to_string(Time::frameCount()));
    }
    Routine Child(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("child " + std::to_string(i));
            co_await NextFrame{};
        }
    }
    Routine Parent() {
        log.push_back("parent start");
        co_await Child(2);
        log.push_back("parent end " + std::to_string(Time::frameCount()));
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("until");
    }
    Routine AwaitTask() {
        int v = co_await source.GetTask();
        log.push_back("task " + std::to_string(v));
    }
    Routine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
};

// Waits for the end of frames, itself and through a child that does.
struct EndOfFrameHost : Behaviour<EndOfFrameHost> {
    std::vector<std::string>* log = nullptr;
    bool startInUpdate = false;
    void Update() override {
        if (!startInUpdate) return;
        startInUpdate = false;
        StartRoutine(Twice());
    }
    void LateUpdate() override { log->push_back("late " + std::to_string(Time::frameCount())); }
    Routine Twice() {
        co_await WaitForEndOfFrame{};
        log->push_back("end " + std::to_string(Time::frameCount()));
        co_await WaitForEndOfFrame{};
        log->push_back("end again " + std::to_string(Time::frameCount()));
    }
    Routine Inner() {
        co_await WaitForEndOfFrame{};
        log->push_back("inner " + std::to_string(Time::frameCount()));
    }
    Routine Outer() {
        co_await Inner();
        // Resumed at once by the inner one's finish, in the end-of-frame walk.
        co_await WaitForEndOfFrame{};
        log->push_back("outer " + std::to_string(Time::frameCount()));
    }
};

// One host's routine stops others from inside its step.
struct Stopper : Behaviour<Stopper> {
    RoutineHandle victim;
    Host* otherHost = nullptr;
    Routine StopVictimNextFrame() {
        co_await NextFrame{};
        StopRoutine(victim);
        if (otherHost) otherHost->StopAllRoutines();
    }
    Routine Tick(std::vector<std::string>* log, std::string name) {
        for (;;) {
            co_await NextFrame{};
            log->push_back(name + " " + std::to_string(Time::frameCount()));
        }
    }
};

// Starts a delayed call while it is being destroyed.
struct LastWords : Behaviour<LastWords> {
    int* fired = nullptr;
    void OnDestroy() override {
        Invoke("late", 0.0f, [f = fired] { ++*f; });
    }
};

// Routines that sleep on game time beside ones that run every frame.
struct Sleepers : Behaviour<Sleepers> {
    std::vector<std::string>* log = nullptr;
    Routine Sleep(std::string name, float first, float second) {
        co_await WaitForSeconds(first);
        log->push_back(name + " " + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(second);
        log->push_back(name + " again " + std::to_string(Time::frameCount()));
    }
    Routine Every(std::string name, int frames) {
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame{};
            log->push_back(name + " " + std::to_string(Time::frameCount()));
        }
    }
};

using Routines_ = vtest::EngineTest;

TEST_F(Routines_, SleepersWakeInTheFrameTheyAreDueInTheOrderTheyStartedAcrossStopsAndSweeps) {
    std::vector<std::string> log;
    auto* a = GameObject::Create("a")->AddComponent<Sleepers>();
    auto* b = GameObject::Create("b")->AddComponent<Sleepers>();
    a->log = b->log = &log;
    Frame(0.1f);  // frame 1, t = 0.1
    a->StartRoutine(a->Sleep("long", 0.45f, 0.05f));  // due at 0.55, then 0.65
    RoutineHandle gone = b->StartRoutine(b->Sleep("gone", 0.15f, 1.0f));
    a->StartRoutine(a->Every("tick", 2));  // ends in frame 3: a sweep
    b->Invoke("call", 0.45f, [&log] { log.push_back("call " + std::to_string(Time::frameCount())); });
    a->StartRoutine(a->Sleep("short", 0.15f, 0.25f));  // due at 0.25, then 0.55
    Frames(2, 0.1f);  // frames 2, 3 (t = 0.3)
    EXPECT_EQ(log, (std::vector<std::string>{"tick 2", "gone 3", "tick 3", "short 3"}));
    log.clear();
    b->StopRoutine(gone);  // ended while asleep
    // Started after a sweep, and moved by the next one.
    b->StartRoutine(b->Sleep("late", 0.25f, 0.0f));  // due at 0.55, then the next frame
    Frames(2, 0.1f);  // frames 4, 5 (t = 0.5): nobody is due
    EXPECT_TRUE(log.empty());
    Frame(0.1f);  // frame 6, t = 0.6: four due together, in start order
    EXPECT_EQ(log, (std::vector<std::string>{"long 6", "call 6", "short again 6", "late 6"}));
    log.clear();
    Frames(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"long again 7", "late again 7"}));
    EXPECT_EQ(Routines::ActiveCount(), 0);
}

// Sleepers on the real clock are passed by like those on game time: at half speed each
// wakes in the frame its own clock reaches it, and a frame's wakers run in start order.
TEST_F(Routines_, RealClockSleepersWakeByTheRealClockInStartOrderBesideGameTimeOnes) {
    std::vector<std::string> log;
    auto* a = GameObject::Create("a")->AddComponent<Sleepers>();
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    a->log = &log;
    Frame(0.1f);  // frame 1
    Time::SetTimeScale(0.5f);
    h->StartRoutine(h->Realtime(0.25f));                          // real +0.25: frame 4
    a->StartRoutine(a->Sleep("game", 0.125f, 0.05f));              // game +0.125: frame 4, again frame 5
    a->Invoke("real call", 0.35f, [&log] { log.push_back("real call " + std::to_string(Time::frameCount())); },
              true);                                               // real +0.35: frame 5
    a->StartRoutine(a->Every("tick", 1));                          // frame 2
    Frames(5, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"tick 2", "game 4", "game again 5", "real call 5"}));
    EXPECT_EQ(h->log, (std::vector<std::string>{"real 4"}));
}

// A routine that resets the scheduler from inside its step ends that walk: the routines
// after it are let go of and never run.
TEST_F(Routines_, AResetFromInsideAStepEndsTheWalk) {
    struct Resetter : Behaviour<Resetter> {
        std::vector<std::string>* log = nullptr;
        Routine ResetNextFrame() {
            co_await NextFrame{};
            log->push_back("reset");
            Routines::Reset();
        }
    };
    std::vector<std::string> log;
    auto* r = GameObject::Create("r")->AddComponent<Resetter>();
    auto* s = GameObject::Create("s")->AddComponent<Sleepers>();
    r->log = s->log = &log;
    Frame();
    s->StartRoutine(s->Every("before", 3));
    r->StartRoutine(r->ResetNextFrame());
    s->StartRoutine(s->Every("after", 3));
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"before 2", "reset"}));
    EXPECT_EQ(Routines::ActiveCount(), 0);
}

// A crowd that comes and goes: routines end, are stopped and start every frame, and the
// scheduler closes up its list now and then. Every routine still wakes in the frame it is
// due, a frame's wakers run in the order they started, and every one that ended is let go
// of in the frame it ended (found in its new place).
TEST_F(Routines_, ACrowdComingAndGoingWakesOnTimeInStartOrder) {
    std::vector<std::string> log, expected;
    std::vector<Sleepers*> hosts;
    for (int i = 0; i < 3; ++i) {
        hosts.push_back(GameObject::Create("h" + std::to_string(i))->AddComponent<Sleepers>());
        hosts.back()->log = &log;
    }
    Frame(0.1f);
    // What each started routine logs, by frame; the wait is set half a frame short of a
    // whole number of frames.
    struct Plan {
        std::string name;
        std::vector<std::pair<int, std::string>> lines;
        RoutineHandle handle;
    };
    std::vector<Plan> plans;
    const auto start = [&](int n) {
        const int now = Time::frameCount();
        Sleepers* host = hosts[static_cast<size_t>(n % 3)];
        Plan plan{"r" + std::to_string(n), {}, {}};
        if (n % 2 == 0) {
            const int frames = n % 5 + 1;
            for (int f = 1; f <= frames; ++f) plan.lines.push_back({now + f, plan.name + " " + std::to_string(now + f)});
            plan.handle = host->StartRoutine(host->Every(plan.name, frames));
        } else {
            const int first = n % 4 + 1, second = n % 3 + 1;
            plan.lines.push_back({now + first, plan.name + " " + std::to_string(now + first)});
            plan.lines.push_back({now + first + second, plan.name + " again " + std::to_string(now + first + second)});
            plan.handle = host->StartRoutine(host->Sleep(plan.name, first * 0.1f - 0.05f, second * 0.1f - 0.05f));
        }
        plans.push_back(std::move(plan));
    };
    int started = 0;
    for (; started < 40; ++started) start(started);
    for (int frame = 0; frame < 12; ++frame) {
        // Every seventh routine started so far is stopped now, whatever it waits on.
        const int next = Time::frameCount() + 1;
        for (size_t i = static_cast<size_t>(frame) % 7; i < plans.size(); i += 7) {
            Plan& p = plans[i];
            if (!p.handle.Running()) continue;
            hosts[i % 3]->StopRoutine(p.handle);
            std::erase_if(p.lines, [next](const auto& line) { return line.first >= next; });
        }
        for (int k = 0; k < 6; ++k) start(started++);
        Frame(0.1f);
        for (const Plan& p : plans)
            for (const auto& [at, text] : p.lines)
                if (at == Time::frameCount()) expected.push_back(text);
        ASSERT_EQ(log, expected) << "frame " << Time::frameCount();
        // One that ended or was stopped is let go of within the frame.
        for (const Plan& p : plans)
            if (!p.handle.Running()) {
                ASSERT_TRUE(p.handle.state().expired()) << p.name;
            }
    }
    Frames(10, 0.1f);
    EXPECT_EQ(Routines::ActiveCount(), 0);
    for (Sleepers* h : hosts) EXPECT_EQ(Routines::CountFor(h), 0);
}

TEST_F(Routines_, EndOfFrameWaitsResumeAfterLateUpdateOncePerFrame) {
    std::vector<std::string> log;
    auto* h = GameObject::Create("h")->AddComponent<EndOfFrameHost>();
    h->log = &log;
    h->startInUpdate = true;
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"late 1", "end 1", "late 2", "end again 2", "late 3"}));

    // A parent the child's finish resumes inside the walk waits until the next frame's end.
    log.clear();
    h->StartRoutine(h->Outer());
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"late 4", "inner 4", "late 5", "outer 5", "late 6"}));
    EXPECT_EQ(Routines::ActiveCount(), 0);
}

TEST_F(Routines_, ARoutineStoppedByAnotherInTheSameFrameDoesNotRunAgain) {
    std::vector<std::string> log;
    auto* s = GameObject::Create("s")->AddComponent<Stopper>();
    auto* other = GameObject::Create("o")->AddComponent<Host>();
    Frame();
    s->otherHost = other;
    s->StartRoutine(s->StopVictimNextFrame());  // earlier in the walk than the ones it stops
    s->victim = s->StartRoutine(s->Tick(&log, "victim"));
    auto otherHandle = other->StartRoutine(other->Forever());
    auto keeps = s->StartRoutine(s->Tick(&log, "keeps"));
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"keeps 2", "keeps 3"}));
    EXPECT_FALSE(s->victim.Running());
    EXPECT_FALSE(otherHandle.Running());
    EXPECT_TRUE(keeps.Running());
    EXPECT_EQ(Routines::CountFor(s), 1);
    EXPECT_EQ(Routines::CountFor(other), 0);
    EXPECT_EQ(other->log, (std::vector<std::string>{"tick"}));
}

TEST_F(Routines_, ACallStartedWhileItsHostIsDestroyedNeverRunsAndLeavesNothingBehind) {
    int fired = 0;
    auto* g = GameObject::Create("g");
    g->AddComponent<LastWords>()->fired = &fired;
    Frame();
    Destroy(g);
    Frames(3);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(Routines::ActiveCount(), 0);
    // A fresh host (it may sit where the old one was) owns nothing.
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    EXPECT_EQ(Routines::CountFor(h), 0);
    EXPECT_FALSE(h->IsInvoking("late"));
}

TEST_F(Routines_, StartRunsToTheFirstWaitAndResumesWhenTheClockReachesTheEnd) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    Frame(0.1f);  // frame 1, t = 0.1
    h->StartRoutine(h->Seconds(0.25f));
    EXPECT_EQ(h->log, (std::vector<std::string>{"begin"}));
    Frames(2, 0.1f);  // t = 0.3: not yet at 0.35
    EXPECT_EQ(h->log.size(), 1u);
    Frame(0.1f);  // frame 4, t = 0.4
    EXPECT_EQ(h->log.back(), "after 4");
}

TEST_F(Routines_, ZeroSecondWaitResumesNextFrame) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    Frame();
    h->StartRoutine(h->ZeroWait());
    EXPECT_TRUE(h->log.empty());
    Frame();
    EXPECT_EQ(h->log, (std::vector<std::string>{"zero 2"}));
}

TEST_F(Routines_, GameTimeWaitsFreezeAtTimeScaleZeroButRealTimeWaitsRun) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    Frame();
    Time::SetTimeScale(0);
    h->StartRoutine(h->Seconds(0.5f));
    h->StartRoutine(h->Realtime(0.5f));
    Frames(60);
    EXPECT_EQ(h->log, (std::vector<std::string>{"begin", "real 31"}));
    Time::SetTimeScale(1);
    Frames(31);
    EXPECT_EQ(h->log.back().rfind("after", 0), 0u);
}

TEST_F(Routines_, NestedRoutineCompletesBeforeTheParentContinues) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    Frame();
    h->StartRoutine(h->Parent());
    Frames(3);
    EXPECT_EQ(h->log, (std::vector<std::string>{"parent start", "child 0", "child 1", "parent end 3"}));
}

TEST_F(Routines_, DisablingOrDestroyingTheHostEndsItsRoutines) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    Frame();
    auto handle = h->StartRoutine(h->Forever());
    Frame();
    EXPECT_TRUE(handle.Running());
    h->SetEnabled(false);
    EXPECT_FALSE(handle.Running());
    size_t ticks = h->log.size();
    Frames(3);
    EXPECT_EQ(h->log.size(), ticks);

    h->SetEnabled(true);
    auto second = h->StartRoutine(h->Forever());
    Destroy(h->gameObject());
    Frame();
    EXPECT_FALSE(second.Running());
    EXPECT_EQ(Routines::ActiveCount(), 0);
}

TEST_F(Routines_, CannotStartOnAnInactiveHost) {
    auto* g = GameObject::Create("h");
    auto* h = g->AddComponent<Host>();
    g->SetActive(false);
    LogCapture logs;
    auto handle = h->StartRoutine(h->Forever());
    EXPECT_FALSE(handle.Running());
    EXPECT_TRUE(h->log.empty());
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(Routines_, WaitUntilAndTaskAwaits) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    Frame();
    h->StartRoutine(h->Until());
    h->StartRoutine(h->AwaitTask());
    Frames(3);
    EXPECT_TRUE(h->log.empty());
    h->flag = true;
    h->source.TrySetResult(7);
    Frames(2);
    EXPECT_EQ(h->log, (std::vector<std::string>{"until", "task 7"}));
}

TEST_F(Routines_, StopByHandleAndNamedDelayedCalls) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    Frame();
    auto handle = h->StartRoutine(h->Forever());
    h->StopRoutine(handle);
    Frames(2);
    EXPECT_EQ(h->log, (std::vector<std::string>{"tick"}));

    int fired = 0;
    h->Invoke("a", 0.05f, [&] { ++fired; });
    h->Invoke("b", 0.05f, [&] { fired += 10; });
    EXPECT_TRUE(h->IsInvoking("a"));
    h->CancelInvoke("b");
    Frames(5);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(h->IsInvoking("a"));

    // Names on either side of the length kept inline, each a prefix of the next,
    // are told apart whole, and a name built at run time outlives its string.
    const std::vector<std::string> names = {std::string(30, 'n'), std::string(31, 'n'), std::string(32, 'n'),
                                            std::string(80, 'n')};
    std::vector<std::string> calls;
    for (const std::string& name : names) {
        std::string copy = name;
        h->Invoke(copy, 0.05f, [&calls, name] { calls.push_back(std::to_string(name.size())); });
    }
    for (const std::string& name : names) EXPECT_TRUE(h->IsInvoking(name)) << name.size();
    EXPECT_FALSE(h->IsInvoking(std::string(29, 'n')));
    h->CancelInvoke(names[1]);
    h->CancelInvoke(names[3]);
    EXPECT_FALSE(h->IsInvoking(names[1]));
    EXPECT_TRUE(h->IsInvoking(names[2]));
    Frames(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"30", "32"}));
}

// --- tasks ----------------------------------------------------------------------

Task<int> AddLater(Task<int> a, int b) {
    int v = co_await a;
    co_return v + b;
}

Task<void> Fails() {
    throw std::runtime_error("broken");
    co_return;
}

TEST_F(Routines_, TaskContinuationsNeverRunInsideTheCompletingCall) {
    TaskCompletionSource<int> src;
    auto chained = AddLater(src.GetTask(), 5);
    bool continued = false;
    src.GetTask().OnCompleted([&] { continued = true; });
    src.TrySetResult(10);
    EXPECT_FALSE(continued) << "continuations wait for the main-thread queue";
    EXPECT_FALSE(chained.IsCompleted());
    EXPECT_FALSE(src.TrySetResult(11)) << "completes once";
    Frame();
    EXPECT_TRUE(continued);
    EXPECT_TRUE(chained.IsCompleted());
    EXPECT_EQ(chained.Result(), 15);
}

TEST_F(Routines_, FailedTasksAreLoggedAndFaulted) {
    LogCapture logs;
    auto t = Fails();
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_EQ(t.Error(), "broken");
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "broken"));
    TaskCompletionSource<int> src;
    auto chained = AddLater(src.GetTask(), 1);
    src.TrySetError("offline");
    Frame();
    EXPECT_TRUE(chained.IsFaulted());
    EXPECT_EQ(chained.Error(), "offline");
}

TEST(SingleEntryGate, RefusesASecondEntry) {
    SingleEntryGate gate;
    {
        SingleEntryGate::Lease a(gate);
        SingleEntryGate::Lease b(gate);
        EXPECT_TRUE(a);
        EXPECT_FALSE(b);
    }
    EXPECT_FALSE(gate.Busy());
}

// --- events ------------------------------------------------------------------------

TEST(Event, SubscribeAndUnsubscribeDuringDispatchAreSafe) {
    Event<int> ev;
    std::vector<std::string> calls;
    Subscription late;
    Subscription self;
    Subscription a = ev.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        if (!late.Active()) late = ev.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    self = ev.Subscribe([&](int v) {
        calls.push_back("self" + std::to_string(v));
        self.Reset();
    });
    Subscription c = ev.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    Subscription d = ev.Subscribe([&](int v) {
        calls.push_back("d" + std::to_string(v));
        if (v == 1) ev.Raise(2);  // re-entrant raise
    });
    ev.Raise(1);
    // The nested raise sees the listeners of that moment; "late" joined during the first.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "self1", "c1", "d1", "a2", "c2", "d2", "late2"}));
    calls.clear();
    c.Reset();
    ev.Raise(3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "c3"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "self3"), 0);
}

TEST(Event, MovedSubscriptionsUnsubscribeOnceFromWhereTheyEnd) {
    Event<> ev;
    int heard = 0;
    Subscription first = ev.Subscribe([&] { ++heard; });
    Subscription moved = std::move(first);
    EXPECT_FALSE(first.Active());
    first.Reset();  // a moved-from subscription unsubscribes nothing
    ev.Raise();
    EXPECT_EQ(heard, 1);

    Subscription other = ev.Subscribe([&] { heard += 10; });
    other = std::move(moved);  // the listener it held goes; the moved one stays
    ev.Raise();
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(ev.ListenerCount(), 1u);
    other.Reset();
    EXPECT_EQ(ev.ListenerCount(), 0u);
    EXPECT_FALSE(other.Active());
}

// A crowd of listeners that come and go (enemies on and off the field): whatever the
// order they leave in, and however many left, the rest hear in the order they came.
TEST(Event, ListenersLeavingInAnyOrderLeaveTheRestHearingInTheOrderTheyCame) {
    Event<> ev;
    std::vector<int> heard;
    std::vector<Subscription> subs;
    for (int i = 0; i < 40; ++i) subs.push_back(ev.Subscribe([&heard, i] { heard.push_back(i); }));
    std::vector<bool> in(40, true);
    const auto leave = [&](int i) {
        subs[static_cast<size_t>(i)].Reset();
        in[static_cast<size_t>(i)] = false;
    };
    // Every third from the back, then a run in the middle, then the first: holes of every kind.
    for (int i = 39; i >= 0; i -= 3) leave(i);
    for (int i = 10; i < 20; ++i) leave(i);
    leave(0);
    leave(0);  // twice: nothing more leaves
    subs.push_back(ev.Subscribe([&heard] { heard.push_back(40); }));
    in.push_back(true);
    ev.Raise();
    std::vector<int> expected;
    for (int i = 0; i <= 40; ++i)
        if (in[static_cast<size_t>(i)]) expected.push_back(i);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(ev.ListenerCount(), expected.size());
}

// A list that empties gives its first room back (one emptied inside a dispatch only once the
// dispatch is over), and it fills again in the order listeners come, grown or not.
TEST(Event, AListThatEmptiesFillsAgainInTheOrderListenersCome) {
    Event<int> ev;
    std::vector<std::string> calls;
    const auto note = [&calls](std::string who) {
        return [&calls, who](int v) { calls.push_back(who + std::to_string(v)); };
    };
    { auto gone = ev.Subscribe(note("gone")); }
    EXPECT_EQ(ev.ListenerCount(), 0u);
    std::vector<Subscription> joined;
    Subscription clearer = ev.Subscribe([&](int v) {
        calls.push_back("clearer" + std::to_string(v));
        ev.Clear();  // the running listener goes too
        // Enough to move the list while the dispatch walks it.
        for (int i = 0; i < 9; ++i) joined.push_back(ev.Subscribe(note("j" + std::to_string(i) + "-")));
    });
    Subscription cleared = ev.Subscribe(note("cleared"));
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"clearer1"}));
    EXPECT_EQ(ev.ListenerCount(), 9u);
    calls.clear();
    clearer.Reset();  // cleared already: nothing more leaves
    cleared.Reset();
    ev.Raise(2);
    EXPECT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls.front(), "j0-2");
    EXPECT_EQ(calls.back(), "j8-2");
    joined.clear();
    EXPECT_EQ(ev.ListenerCount(), 0u);
    calls.clear();
    Subscription first = ev.Subscribe(note("first"));
    Subscription second = ev.Subscribe(note("second"));
    first.Reset();
    Subscription third = ev.Subscribe(note("third"));
    ev.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"second3", "third3"}));
}

TEST(Event, SubscriptionOutlivingItsEventIsHarmless) {
    Subscription s;
    {
        Event<> ev;
        s = ev.Subscribe([] {});
        EXPECT_EQ(ev.ListenerCount(), 1u);
    }
    s.Reset();
    Event<> ev2;
    { auto scoped = ev2.Subscribe([] {}); }
    EXPECT_EQ(ev2.ListenerCount(), 0u) << "RAII unsubscribes";
}

}  // namespace
