/*
 * Drives the engine one frame at a time and checks what a frame does: how many fixed steps it
 * takes, how the clocks move, when queued scene loads and destroys take effect, and who hears a
 * broadcast. Frame and Frames set the elapsed time, so the counts can be worked out by hand. Tests
 * that need started components run a frame first, as Start waits for one. Scenes are registered
 * with a build callback before they are loaded by name, and what the callback creates shows that
 * the swap has happened.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct FixedCounter : Behaviour<FixedCounter> {
    int fixed = 0;
    int updates = 0;
    float seenFixedDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        // Read inside a fixed step, deltaTime gives the length of that step, which is expected to
        // be 0.02 whatever the time scale.
        seenFixedDelta = Time::deltaTime();
    }
    void Update() override { ++updates; }
};

using EngineLoop = vtest::EngineTest;

TEST_F(EngineLoop, FixedStepsFollowTheTimeScale) {
    struct Case {
        float scale;
        int expected;
    } cases[] = {{0.0f, 0}, {1.0f, 50}, {2.0f, 100}, {0.5f, 25}};
    for (auto c : cases) {
        Application::ResetForTests();
        auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
        Frame(0);  // Start
        Time::SetTimeScale(c.scale);
        Frames(60);  // one real second at 60 fps
        // At scale 2, one real second is 2 scaled seconds, and 2 / 0.02 = 100 steps; the tolerance
        // of one allows for rounding in the summed frame times.
        EXPECT_NEAR(counter->fixed, c.expected, 1) << "time scale " << c.scale;
        EXPECT_EQ(counter->updates, 61) << "the Start frame updates too";
        if (c.expected > 0) {
            EXPECT_FLOAT_EQ(counter->seenFixedDelta, 0.02f);
        }
    }
}

TEST_F(EngineLoop, FixedStepsAreCappedPerFrame) {
    auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
    Frame(0);
    // Raised well above the one-second frame below, so the step cap is what limits the count and
    // not the clamp on delta time.
    Time::SetMaximumDeltaTime(10);
    Frame(1.0f);  // would be 50 steps
    EXPECT_EQ(counter->fixed, 8);
    // One more step's worth of time gives one more step: 8 + 1 = 9. Had the other 42 of the 50
    // steps been kept, this frame would have caught up with more of them.
    Frame(0.02f);
    EXPECT_EQ(counter->fixed, 9) << "the backlog past the cap is dropped";
}

TEST_F(EngineLoop, ClocksAdvanceScaledAndUnscaled) {
    Time::SetTimeScale(0);
    Frames(10, 0.1f);
    EXPECT_FLOAT_EQ(Time::time(), 0.0f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-5);
    EXPECT_EQ(Time::frameCount(), 10);
    Time::SetTimeScale(2);
    Frame(0.1f);
    EXPECT_NEAR(Time::time(), 0.2f, 1e-5);
    EXPECT_NEAR(Time::deltaTime(), 0.2f, 1e-5);
}

TEST_F(EngineLoop, StartupPhasesRunInOrder) {
    std::vector<std::string> order;
    // Registered from the last phase to the first, so the order recorded below can only come from
    // the phases.
    Startup::Register(StartupPhase::AfterSceneLoad, "test.after", [&] { order.push_back("after"); });
    Startup::Register(StartupPhase::BeforeSceneLoad, "test.before", [&] { order.push_back("before"); });
    Startup::Register(StartupPhase::SubsystemRegistration, "test.reg", [&] { order.push_back("registration"); });
    SceneManager::RegisterScene(50, "PhaseProbe", [&](Scene&) { order.push_back("scene"); });
    Application::Boot("PhaseProbe");
    // Hooks of other tests' registrations may also run; ours keep the phase order.
    std::vector<std::string> ours;
    for (auto& s : order) ours.push_back(s);
    ASSERT_EQ(ours, (std::vector<std::string>{"registration", "before", "scene", "after"}));
    // Registered hooks are not run twice within a phase run.
    order.clear();
    Startup::Run(StartupPhase::BeforeSceneLoad);
    EXPECT_EQ(order, (std::vector<std::string>{"before"}));
    // The hooks hold a reference to the local order, so they are taken out before it goes.
    for (const char* n : {"test.after", "test.before", "test.reg"}) Startup::Remove(n);
}

TEST_F(EngineLoop, AsyncLoadHoldsActivationAtNinetyPercent) {
    int built = 0;
    SceneManager::RegisterScene(60, "Held", [&](Scene&) {
        ++built;
        GameObject::Create("InHeld");
    });
    auto* old = GameObject::Create("OldSceneObject");
    Ref<GameObject> oldRef(old);
    auto* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);

    auto op = SceneManager::LoadSceneAsync("Held");
    ASSERT_TRUE(op);
    // With activation withheld the load stops at 0.9: neither the new scene's builder nor the
    // unloading of the old one has run.
    op->allowSceneActivation = false;
    Frames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(oldRef);

    bool completed = false;
    auto sub = op->completed.Subscribe([&] { completed = true; });
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(oldRef) << "single mode unloads the old scene";
    EXPECT_NE(GameObject::Find("Keeper"), nullptr) << "persistent objects survive";
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Held");
    ASSERT_NE(GameObject::Find("InHeld"), nullptr);
    EXPECT_EQ(GameObject::Find("InHeld")->scene(), SceneManager::GetActiveScene());
    // A search of the active scene skips the persistent one.
    struct Marker : Behaviour<Marker> {};
    keeper->AddComponent<Marker>();
    EXPECT_EQ(FindObjectOfType<Marker>(false, SceneManager::GetActiveScene()), nullptr);
    EXPECT_NE(FindObjectOfType<Marker>(), nullptr);
}

TEST_F(EngineLoop, UnknownScenesAreRefusedWithALog) {
    LogCapture logs;
    EXPECT_FALSE(SceneManager::CanLoad("Nope"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
    EXPECT_FALSE(SceneManager::LoadScene("Nope"));
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "Nope"));
}

TEST_F(EngineLoop, LoadSceneSwapsAtTheEndOfTheFrameAndRaisesEvents) {
    SceneManager::RegisterScene(61, "A", [](Scene&) { GameObject::Create("a"); });
    SceneManager::RegisterScene(62, "B", [](Scene&) { GameObject::Create("b"); });
    std::vector<std::string> events;
    auto s1 = SceneManager::sceneLoaded().Subscribe([&](Scene* s, LoadSceneMode) { events.push_back("loaded " + s->name()); });
    auto s2 = SceneManager::sceneUnloaded().Subscribe([&](Scene* s) { events.push_back("unloaded " + s->name()); });
    SceneManager::LoadSceneImmediate("A");
    EXPECT_TRUE(SceneManager::LoadScene("B"));
    // LoadScene only queues the swap, unlike LoadSceneImmediate above, which had finished when it
    // returned.
    EXPECT_NE(GameObject::Find("a"), nullptr) << "not before the frame ends";
    Frame();
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_NE(GameObject::Find("b"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded A", "unloaded A", "loaded B"}));
    EXPECT_TRUE(SceneManager::ReloadActiveScene());
    Frame();
    EXPECT_EQ(events.back(), "loaded B");
}

}  // namespace

TEST_F(EngineLoop, AnObjectQueuedForDestroyAndFreedByASceneSwapInTheSameFrameIsLeftAlone) {
    SceneManager::RegisterScene(61, "Swapped", [](Scene&) { GameObject::Create("InSwapped"); });
    auto* doomed = GameObject::Create("Doomed");
    auto* part = doomed->AddComponent<FixedCounter>();
    Ref<GameObject> doomedRef(doomed);
    // Both the component and its owner are queued, so after the swap the queue still has two
    // entries for things already gone.
    Destroy(part);
    Destroy(doomed);
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("Swapped"));
    EXPECT_FALSE(doomedRef);  // the swap freed it before the queue ran
    Frame();                  // the queue must not reach into the freed object
    EXPECT_NE(GameObject::Find("InSwapped"), nullptr);
}

namespace {

// Hears focus changes and, when told, switches others about in the middle of one.
struct FocusListener : Behaviour<FocusListener> {
    static std::vector<std::string>& Heard() {
        static std::vector<std::string> heard;
        return heard;
    }
    int order = 0;
    std::function<void()> onFocus;
    int ExecutionOrder() const override { return order; }
    void OnApplicationFocus(bool) override {
        Heard().push_back(gameObject()->name());
        // Taken out of the member before it is called, so the action runs for one broadcast only
        // and cannot set itself off again.
        if (auto act = std::exchange(onFocus, nullptr)) act();
    }
};

}  // namespace

TEST_F(EngineLoop, BroadcastsGoInCallOrderToTheComponentsEnabledWhenTheyBegan) {
    FocusListener::Heard().clear();
    const auto make = [](const char* name, int order) {
        auto* l = GameObject::Create(name)->AddComponent<FocusListener>();
        l->order = order;
        l->SetEnabled(false);  // the order is read when it is enabled
        l->SetEnabled(true);
        return l;
    };
    auto* late = make("late", 10);
    auto* first = make("first", -5);
    // b is made before a with the same order 0, so a tie settled by enabling puts b first, where
    // one settled by name would not.
    auto* b = make("b", 0);
    auto* a = make("a", 0);
    auto* cycled = make("cycled", 5);
    auto* doomed = make("doomed", 7);
    auto* off = make("off", 8);
    Frame();  // all started
    // Its order of -10 would put it first, but no frame has started it yet, so the first broadcast
    // passes it by.
    auto* unstarted = make("unstarted", -10);
    (void)unstarted;
    // The first of them switches the others about before they hear it.
    first->onFocus = [&] {
        off->SetEnabled(false);
        cycled->SetEnabled(false);
        cycled->SetEnabled(true);
        DestroyImmediate(doomed->gameObject());
        make("newcomer", 1);
    };
    // Of those left out, off is disabled, cycled was enabled anew after the broadcast began,
    // doomed is gone and newcomer came too late.
    Application::SetFocused(false);
    EXPECT_EQ(FocusListener::Heard(), (std::vector<std::string>{"first", "b", "a", "late"}));

    // The next broadcast finds them as they are now.
    FocusListener::Heard().clear();
    (void)late;
    (void)a;
    (void)b;
    // Starts unstarted and newcomer, so both now count: orders -10, -5, 0, 0, 1, 5, 10, with off
    // still disabled.
    Frame();
    Application::SetFocused(true);
    EXPECT_EQ(FocusListener::Heard(),
              (std::vector<std::string>{"unstarted", "first", "b", "a", "newcomer", "cycled", "late"}));
}
