/*
 * Drives a real InternetConnectionGuard frame by frame against a fake HTTP client and a
 * reachability flag held by the fixture. A test scripts the server answers with Answer, creates
 * the guard with Boot and steps frames with Run or RunUntil, while it watches probes, block state,
 * time scale and overlay. Two paths lead to a block: failed probes after a grace time, and lost
 * reachability at the next check. The guard instance, settings, client and reachability source are
 * static state, so SetUp puts them in place before Boot.
 */
#include "app/net/InternetConnectionGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/time/FastForward.h"
#include "app/ui/CloudSaveConflictVisuals.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/audio/Audio.h"
#include "engine/core/Startup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/core/Time.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/net/NetSettings.h"
#include "engine/net/Reachability.h"
#include "support/EngineFixture.h"

namespace {

constexpr const char* kServices = "http://127.0.0.1:28765/";
constexpr const char* kProbe = "http://127.0.0.1:28765/generate_204";

class GuardTest : public vtest::EngineTest {
protected:
    // The statics are reset before anything else is set, so that Boot makes a new guard for this
    // test. The fakes must be in place by then, because the guard's first probe already uses them.
    void SetUp() override {
        EngineTest::SetUp();
        InternetConnectionGuard::ResetStatics();
        engine::NetSettings settings;
        settings.servicesUrl = kServices;
        // The time address equals the services address, and ProbeUrls is still expected to list it
        // just once.
        settings.timeUrl = kServices;
        settings.probeUrl = kProbe;
        engine::NetSettings::SetCurrent(settings);
        http = std::make_shared<engine::FakeHttpClient>();
        engine::Http::SetClient(http);
        // The source reads the member at each call, so a test can cut or restore the network in
        // the middle of a run. It holds the fixture's pointer, which is valid only as long as the
        // fixture lives.
        engine::Reachability::SetSource([this] { return reachable; });
    }

    InternetConnectionGuard* Boot() {
        InternetConnectionGuard::Bootstrap();
        return InternetConnectionGuard::Instance();
    }

    // Real time, because a block sets the time scale to 0 and a deadline in game time would then
    // never come.
    static double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

    // Steps frames until the condition holds or the time runs out; the time it held.
    template <class Pred>
    double RunUntil(Pred pred, double seconds) {
        double end = Now() + seconds;
        while (Now() < end) {
            Frame();
            // The condition is looked at only after a frame has run, so the returned time can lie
            // up to one frame after the change. A timeout returns -1, which is why callers check
            // for a result above 0.
            if (pred()) return Now();
        }
        return -1;
    }
    void Run(double seconds) {
        double end = Now() + seconds;
        while (Now() < end) Frame();
    }

    // Scripts both endpoints at once. Tests call it again in the middle of a run to change what
    // later probes receive.
    void Answer(long servicesStatus, long probeStatus) {
        http->Respond(kServices, engine::HttpResponse::FromStatus(servicesStatus));
        http->Respond(kProbe, engine::HttpResponse::FromStatus(probeStatus));
    }

    std::shared_ptr<engine::FakeHttpClient> http;
    // SetUp does not reset this flag, so a test that calls SetUp by hand keeps the value it last
    // set.
    bool reachable = true;
};

TEST_F(GuardTest, BootstrapMakesOnePersistentGuardProbingServicesThenProbeUrl) {
    auto* guard = Boot();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->gameObject()->name(), "InternetConnectionGuard");
    EXPECT_TRUE(guard->gameObject()->scene()->IsPersistent());
    EXPECT_EQ(guard->ProbeUrls(), (std::vector<std::string>{kServices, kProbe}));

    // Neither a repeated Bootstrap nor a component added by hand may replace the first guard. The
    // extra one gets a frame to remove itself before the count.
    InternetConnectionGuard::Bootstrap();
    auto* extra = engine::GameObject::Create("Second");
    extra->AddComponent<InternetConnectionGuard>();
    Frame();
    EXPECT_EQ(InternetConnectionGuard::Instance(), guard);
    EXPECT_EQ(engine::FindObjectsOfType<InternetConnectionGuard>(true).size(), 1u);
}

TEST_F(GuardTest, ClassifiesProbeAnswers) {
    struct Case {
        engine::HttpResponse response;
        bool usable;
    };
    // Status 200 to 499 counts as a usable network: even a 403 or 404 proves that a server was
    // reached. Server errors, 199 and transport failures do not count.
    const Case cases[] = {
        {engine::HttpResponse::FromStatus(204), true},
        {engine::HttpResponse::FromStatus(200), true},
        {engine::HttpResponse::FromStatus(403), true},
        {engine::HttpResponse::FromStatus(404), true},
        {engine::HttpResponse::FromStatus(499), true},
        {engine::HttpResponse::FromStatus(500), false},
        {engine::HttpResponse::FromStatus(503), false},
        {engine::HttpResponse::FromStatus(199), false},
        {engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "refused"), false},
        {engine::HttpResponse::Failure(engine::HttpResult::DataError, "garbled"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InternetConnectionGuard::IsUsableNetworkResponse(&c.response), c.usable)
            << "status " << c.response.status << " " << engine::ToString(c.response.result);
    // A missing response counts as unusable and must not be dereferenced.
    EXPECT_FALSE(InternetConnectionGuard::IsUsableNetworkResponse(nullptr));
}

TEST_F(GuardTest, ProbeTriesTheSecondEndpointOnlyWhenTheFirstFails) {
    struct Case {
        long services, probe;
        bool online;
        int requests;
    };
    const Case cases[] = {
        {204, 204, true, 1},
        {403, 500, true, 1},  // the endpoint answered
        {500, 204, true, 2},
        {500, 403, true, 2},
        {500, 503, false, 2},
    };
    for (const auto& c : cases) {
        // Each row gets its own engine state, guard and fake client. The new client starts with an
        // empty request log, so the counts below belong to this row alone.
        SetUp();
        Answer(c.services, c.probe);
        auto* guard = Boot();
        // Waits for the whole probe, second endpoint included, since the result and the request
        // count are final only then.
        RunUntil([&] { return !guard->IsProbeRunning(); }, 1.0);
        EXPECT_EQ(guard->LastProbeOnline(), c.online) << c.services << "/" << c.probe;
        EXPECT_EQ(static_cast<int>(http->Requests().size()), c.requests) << c.services << "/" << c.probe;
        for (const auto& r : http->Requests()) {
            EXPECT_EQ(r.method, engine::HttpMethod::Head);
            EXPECT_EQ(r.timeoutSeconds, 3);
        }
        TearDown();
    }
}

TEST_F(GuardTest, FailedProbesBlockOnlyAfterTheGraceTimeThenProbeEveryCheck) {
    Answer(500, 500);
    auto* guard = Boot();
    // The moment the first failure becomes visible, used as the start of the grace time below.
    double failureSeen = RunUntil([&] { return !guard->IsProbeRunning(); }, 1.0);
    ASSERT_GT(failureSeen, 0);
    EXPECT_FALSE(guard->IsBlocked());

    double blockedAt = RunUntil([&] { return guard->IsBlocked(); }, 3.0);
    ASSERT_GT(blockedAt, 0);
    // The failure is noticed only at the end of a frame, so the measured start can be slightly
    // late and the wait slightly short; 0.02 s covers one frame at 60 per second.
    EXPECT_GE(blockedAt - failureSeen, InternetConnectionGuard::OfflineGraceSeconds - 0.02);
    EXPECT_LE(blockedAt - failureSeen, InternetConnectionGuard::OfflineGraceSeconds + 0.1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);

    // Blocked: probes come every 1.5 s (after the pending 4 s interval of the first).
    Run(4.0);
    // Cleared after the older 4 s interval has run out, so that only the blocked rhythm is
    // counted: 3.0 s / 1.5 s = 2 probes.
    http->ClearRequests();
    Run(3.0);
    EXPECT_EQ(http->CountFor(kServices), 2);

    Answer(204, 204);
    // Two seconds cover one 1.5 s probe interval plus the answer. Unblocking has no grace time of
    // its own.
    double unblockedAt = RunUntil([&] { return !guard->IsBlocked(); }, 2.0);
    EXPECT_GT(unblockedAt, 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(GuardTest, LostReachabilityBlocksAtTheNextCheckWithoutGrace) {
    Answer(204, 204);
    auto* guard = Boot();
    // Lets the first probe succeed, so that the block below can only come from the lost network.
    Run(2.0);
    ASSERT_FALSE(guard->IsBlocked());

    reachable = false;
    // Cleared at the moment of the loss, so the check for no requests covers the whole time
    // without a network.
    http->ClearRequests();
    double lostAt = Now();
    double blockedAt = RunUntil([&] { return guard->IsBlocked(); }, 2.0);
    ASSERT_GT(blockedAt, 0);
    EXPECT_LE(blockedAt - lostAt, InternetConnectionGuard::CheckIntervalSeconds + 0.02);
    Run(3.0);
    EXPECT_TRUE(http->Requests().empty()) << "no probes without a network";

    // Back online: the first check probes at once and the first good answer unblocks.
    reachable = true;
    double backAt = Now();
    double unblockedAt = RunUntil([&] { return !guard->IsBlocked(); }, 2.0);
    ASSERT_GT(unblockedAt, 0);
    EXPECT_LE(unblockedAt - backAt, InternetConnectionGuard::CheckIntervalSeconds + 0.1);
    // One probe is enough: its good answer unblocks without a second confirmation.
    EXPECT_EQ(http->CountFor(kServices), 1);
}

TEST_F(GuardTest, BlockingKeepsTimeStoppedAndRestoresTheEarlierScale) {
    Answer(204, 204);
    auto* guard = Boot();
    Run(0.5);
    // A scale of 2 is used because a guard that simply wrote 1 on unblocking would pass with the
    // default scale.
    auto* fast = engine::GameObject::Create("FastForward")->AddComponent<FastForward>();
    fast->Toggle();  // the player's x2
    ASSERT_EQ(engine::Time::timeScale(), 2.0f);

    reachable = false;
    ASSERT_GT(RunUntil([&] { return guard->IsBlocked(); }, 2.0), 0);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);

    // Something else restarts time under the overlay: the next frame stops it again.
    engine::Time::SetTimeScale(1.0f);
    Frame();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Game time may move only by a sliver during one real second, which shows that the scale
    // stayed at 0 between frames too.
    double gameTime = engine::Time::timeAsDouble();
    Run(1.0);
    EXPECT_LT(engine::Time::timeAsDouble() - gameTime, 0.02);

    // A second block remembers nothing new.
    guard->SetBlocked(true);
    reachable = true;
    ASSERT_GT(RunUntil([&] { return !guard->IsBlocked(); }, 2.0), 0);
    // Had the second SetBlocked(true) saved the current scale, it would have stored 0 and time
    // would stand still after the block.
    EXPECT_EQ(engine::Time::timeScale(), 2.0f);
}

TEST_F(GuardTest, BlockingPausesAudioAndGivesBackTheEarlierPauseState) {
    // The true case matters most: unblocking must not start audio that was already paused for
    // another reason.
    for (bool pausedBefore : {false, true}) {
        SetUp();
        auto* guard = Boot();
        // The pause is set before the block, since the guard has to note the earlier state when it
        // blocks.
        engine::AudioListener::SetPause(pausedBefore);
        guard->SetBlocked(true);
        EXPECT_TRUE(engine::AudioListener::pause());
        guard->SetBlocked(false);
        EXPECT_EQ(engine::AudioListener::pause(), pausedBefore);
        TearDown();
    }
}

TEST_F(GuardTest, OverlayIsAHiddenDimmedCoverAboveEveryOtherLayer) {
    auto* guard = Boot();
    auto* root = guard->OverlayRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "InternetConnectionOverlay");
    EXPECT_EQ(root->transform().parent(), &guard->transform());
    // The overlay is built ahead of time and stays inactive until a block.
    EXPECT_FALSE(root->activeSelf());

    auto* canvas = root->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 32760);
    auto* scaler = root->GetComponent<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->uiScaleMode, engine::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution, (engine::Vector2{1080, 1920}));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
    auto* dim = root->GetComponent<engine::Image>();
    ASSERT_NE(dim, nullptr);
    // The dimmed image must accept raycasts, because it is what stops pointers from reaching the
    // game below.
    EXPECT_TRUE(dim->raycastTarget);
    EXPECT_FLOAT_EQ(dim->color.a, 0.74f);

    auto* spinner = guard->SpinnerRect();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->gameObject()->name(), "ReconnectSpinner");
    EXPECT_EQ(spinner->anchoredPosition, (engine::Vector2{0, 52}));
    EXPECT_EQ(spinner->sizeDelta, (engine::Vector2{82, 82}));
    // The ring of the cloud screens, drawn and registered so the window can show it.
    auto* ring = spinner->gameObject()->GetComponent<engine::Image>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->spriteName, CloudSaveConflictVisuals::BusySpinnerSpriteName);
    // A name alone draws nothing, so the sprite must also be found in the registry.
    EXPECT_NE(engine::SpriteRegistry::Get(ring->spriteName), nullptr);

    auto* text = guard->ReconnectText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Reconnecting...");
    EXPECT_TRUE(text->autoSize);
    EXPECT_FLOAT_EQ(text->fontSizeMax, 42);
    // The smallest font size is 55 percent of the largest: 42 x 0.55 = 23.1.
    EXPECT_FLOAT_EQ(text->fontSizeMin, 42 * 0.55f);
    EXPECT_FALSE(text->raycastTarget);
    auto* hint = root->transform().FindDeep("HintText");
    ASSERT_NE(hint, nullptr);
    auto* hintLabel = hint->gameObject()->GetComponent<engine::Label>();
    EXPECT_EQ(hintLabel->text(), "Internet connection required");
    EXPECT_FLOAT_EQ(hintLabel->fontSizeMin, 14);  // 24 x 0.55 is below the floor

    // SetBlocked is called directly, so the overlay is tested without any probe or timing.
    guard->SetBlocked(true);
    EXPECT_TRUE(root->activeSelf());
    guard->SetBlocked(false);
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(GuardTest, TheOverlayCatchesPointersMeantForTheGameUnderneath) {
    auto* guard = Boot();
    auto* hud = engine::GameObject::Create("Hud");
    hud->AddComponent<engine::RectTransform>();
    hud->AddComponent<engine::Canvas>();
    // The button sits on a canvas of its own, apart from the guard's, so only the sorting between
    // canvases decides who gets the pointer.
    auto* buttonObject = engine::GameObject::Create("Play", &hud->transform());
    buttonObject->AddComponent<engine::RectTransform>()->sizeDelta = {200, 100};
    buttonObject->AddComponent<engine::Image>();
    auto* button = buttonObject->AddComponent<engine::Button>();
    int clicks = 0;
    auto sub = button->onClick.Subscribe([&] { ++clicks; });
    Frame();

    guard->SetBlocked(true);
    engine::UiTestDriver::Click(buttonObject);
    EXPECT_EQ(clicks, 0);
    guard->SetBlocked(false);
    engine::UiTestDriver::Click(buttonObject);
    // The click that lands after unblocking proves that the earlier zero came from the overlay and
    // not from a button that could not be hit.
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuardTest, DotsAndSpinnerRunOnRealTimeWhileGameTimeStands) {
    auto* guard = Boot();
    reachable = false;
    ASSERT_GT(RunUntil([&] { return guard->IsBlocked(); }, 2.0), 0);
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    auto* text = guard->ReconnectText();
    Frame();  // the block came in the routine phase; the label steps in the next update

    std::vector<std::string> shown;
    std::vector<double> at;
    double begin = Now();
    while (Now() - begin < 2.0) {
        // Notes a text only when it changes, together with its time, so the list holds the steps
        // and not the frames.
        if (shown.empty() || shown.back() != text->text()) {
            shown.push_back(text->text());
            at.push_back(Now());
        }
        Frame();
    }
    const std::vector<std::string> expected = {"Reconnecting.", "Reconnecting..", "Reconnecting...", "Reconnecting",
                                               "Reconnecting."};
    // Asserted before the loops, which index up to the expected size. Two seconds at 0.38 s per
    // step leave room for all five texts.
    ASSERT_GE(shown.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << i;
    // A change is seen only at a frame boundary, so each gap may be off by one frame at 60 per
    // second.
    for (size_t i = 1; i < expected.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 0.38, 1.0 / 60 + 1e-6) << i;

    // Half a second of frames turns the spinner 130 degrees clockwise.
    auto& spin = guard->SpinnerRect()->gameObject()->transform();
    float before = spin.localRotationZ();
    Frames(30);
    // Brings the difference into the clockwise range whatever the angle's wrap. From -100 a turn
    // of -130 may read as 130: the difference is 230, and minus 360 that is -130.
    float turned = std::fmod(spin.localRotationZ() - before, 360.0f);
    if (turned > 0) turned -= 360.0f;
    EXPECT_NEAR(turned, -130.0f, 0.5f);
}

}  // namespace
