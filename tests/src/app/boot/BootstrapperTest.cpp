/*
 * Runs the boot routine one frame at a time and checks what it wires, shows, logs, loads and
 * removes. The BootTest fixture swaps in two tiny scenes and a store backend whose reply is held
 * back, so a test picks the frame in which the boot may go on. The usual path is to load the boot
 * scene, change fields on the component, run one frame so that the store is asked, answer, then
 * run frames until the target scene is active or the boot object is gone. GameBootTest goes
 * through Application::Boot with the real scenes and a fake HTTP client instead.
 */
#include "app/boot/Bootstrapper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/boot/BootUi.h"
#include "app/boot/LoadingScreen.h"
#include "app/net/InternetConnectionGuard.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/PrefStore.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/net/Reachability.h"
#include "engine/platform/StoreUpdates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "support/EngineFixture.h"
#include "services/CloudPrefsBridge.h"
#include "src/app/boot/BootSearches.h"

namespace {

// A store service the test answers by hand.
class ManualStore final : public engine::IStoreUpdateBackend {
public:
    // Hands out the task of the one completion source, so the boot stays suspended at its store
    // step until Answer is called. The counter lets tests prove that the store was asked once, or
    // not at all.
    engine::Task<engine::AppUpdateInfo> Query() override {
        ++queries;
        return tcs.GetTask();
    }
    void Answer(engine::AppUpdateInfo info) { tcs.TrySetResult(info); }
    engine::TaskCompletionSource<engine::AppUpdateInfo> tcs;
    int queries = 0;
};

// Log lines with the real time they were written at.
class TimedLog {
public:
    // The listener captures this, so the object has to stay where it was built for as long as it
    // is registered. The text arrives as a view and is copied, because the line must outlast the
    // callback.
    TimedLog() {
        id_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text), engine::Time::realtimeSinceStartupAsDouble()});
        });
    }
    // Without this, a log line written after the test would be pushed into a destroyed vector.
    ~TimedLog() { engine::Log::RemoveListener(id_); }
    struct Line {
        engine::LogLevel level;
        std::string text;
        double at;
    };
    // Gives the first match, as a pointer into the vector. A later log line can reallocate the
    // vector, so use the result before running more frames. Because the first match wins, a test
    // that loops over cases needs a new TimedLog for each case.
    const Line* Find(std::string_view fragment) const {
        for (auto& l : lines)
            if (l.text.find(fragment) != std::string::npos) return &l;
        return nullptr;
    }
    // A missing line gives -1, which sorts before each real index. EXPECT_LT(a, b) therefore fails
    // when b is missing, while a missing a has to be checked separately, as the cloud save test
    // does with its gate line.
    int IndexOf(std::string_view fragment) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    std::vector<Line> lines;

private:
    int id_;
};

// Small stand-ins for the two scenes: the boot overlay with a Bootstrapper,
// and an empty game scene whose activation time is recorded.
class BootTest : public vtest::EngineTest {
protected:
    // Tests with a case table call SetUp and TearDown again inside their loop, to give each case
    // new scenes, a new store and cleared times. The first pass of such a loop thus runs SetUp a
    // second time with no TearDown between, so both methods must stand being repeated.
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        boottest::FillBootSearches();
        CloudPrefsBridge::FillShellHooks();  // the gate's calls, as the services' boot part fills them
        store = std::make_shared<ManualStore>();
        engine::StoreUpdates::SetBackend(store);
        // Negative means that the game scene has not loaded yet; tests wait for a value of zero or
        // more.
        activatedAt = -1;
        engine::SceneManager::RegisterScene(0, "Boot", [this](engine::Scene&) { BuildBoot(); });
        engine::SceneManager::RegisterScene(1, gameSceneName, [](engine::Scene&) {
            engine::GameObject::Create("GameRoot");
        });
        // Build index 1 is the game scene. The filter keeps the load of the boot scene, index 0,
        // from being recorded as the activation.
        loaded = engine::SceneManager::sceneLoaded().Subscribe([this](engine::Scene* s, engine::LoadSceneMode) {
            if (s->buildIndex() == 1) activatedAt = engine::Time::realtimeSinceStartupAsDouble();
        });
    }
    void TearDown() override {
        // Dropped first, because the callback holds this and the base teardown should no longer
        // reach it.
        loaded.Reset();
        EngineTest::TearDown();
        // Back to the game's own scene builders for the tests that follow.
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }

    // The canvas, bar and label are made before the Bootstrapper component. It looks for them as
    // it wakes, so anything created after it would not be wired.
    void BuildBoot() {
        auto* canvas = MyGame::BootUi::CreateOverlayCanvas("LoadingCanvas", 30000, true);
        auto* root = &canvas->gameObject()->transform();
        MyGame::BootUi::CreateLoadingBar(root, "LoadingBar", {0, 0}, {700, 40});
        MyGame::BootUi::CreateLabel(root, "ProgressLabel", "", 40, true, {0, -80}, {300, 60});
        boot = engine::GameObject::Create("Bootstrapper")->AddComponent<Bootstrapper>();
    }

    // Loads the boot scene; the boot routine starts in the first frame.
    Bootstrapper* LoadBoot() {
        // Returns before a frame has run, which gives tests the chance to set fields such as
        // nextSceneName or fadeOutDuration before the routine reads them. The returned pointer is
        // plain: once frames may have removed the boot, test the boot member instead.
        engine::SceneManager::LoadSceneImmediate(0);
        return boot.get();
    }

    static double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }
    // Tests the condition after each frame, not before the first one. The limit is in seconds of
    // the engine's real-time clock, and false means that it ran out.
    template <class Pred>
    bool RunUntil(Pred pred, double seconds) {
        double end = Now() + seconds;
        while (Now() < end) {
            Frame();
            if (pred()) return true;
        }
        return false;
    }

    // Empty once the boot has removed itself, since the label can then no longer be reached
    // through it.
    std::string LabelText() const { return boot ? boot->progressLabel->text() : std::string(); }

    std::shared_ptr<ManualStore> store;
    // Turns false when the component is destroyed, which is how the tests notice that the boot has
    // finished.
    engine::Ref<Bootstrapper> boot;
    std::string gameSceneName = "TD";
    engine::Subscription loaded;
    double activatedAt = -1;
};

// No frame runs here, so each reference checked must have been set while the scene was being
// loaded.
TEST_F(BootTest, WakingWiresTheBarFillLabelCanvasAndGroupOfTheScene) {
    auto* b = LoadBoot();
    ASSERT_NE(b->loadingSlider.get(), nullptr);
    EXPECT_EQ(b->loadingSlider->gameObject()->name(), "LoadingBar");
    ASSERT_NE(b->loadingFillImage.get(), nullptr);
    EXPECT_EQ(b->loadingFillImage->gameObject()->name(), "Fill");
    ASSERT_NE(b->progressLabel.get(), nullptr);
    EXPECT_EQ(b->progressLabel->gameObject()->name(), "ProgressLabel");
    ASSERT_NE(b->loadingCanvas.get(), nullptr);
    EXPECT_EQ(b->persistentOverlayRoot.get(), b->loadingCanvas->gameObject());
    ASSERT_NE(b->loadingCanvasGroup.get(), nullptr);
    EXPECT_EQ(b->loadingCanvasGroup->alpha, 1.0f);
    EXPECT_TRUE(b->loadingCanvasGroup->blocksRaycasts);
    // The boot object has to outlive its own scene, because it still fades and removes the overlay
    // after the game scene has taken over.
    EXPECT_TRUE(b->gameObject()->scene()->IsPersistent());
}

// The wiring only takes what the boot scene holds: a persistent canvas (the
// connectivity overlay) must never become the boot overlay, or the boot would
// fade and destroy it on its way out.
TEST_F(BootTest, WiringFallsBackWithinTheBootSceneAndLeavesPersistentCanvasesAlone) {
    enum class Layout { Nothing, CanvasWithPercentLabel, BarOnNestedCanvas };
    for (Layout layout : {Layout::Nothing, Layout::CanvasWithPercentLabel, Layout::BarOnNestedCanvas}) {
        SetUp();
        // Exists before the boot scene loads, so a search that did not stop at the scene's border
        // could find this canvas first.
        auto* cover = MyGame::BootUi::CreateOverlayCanvas("PersistentCover", 32760, false);
        engine::DontDestroyOnLoad(cover->gameObject());
        engine::Ref<engine::GameObject> coverObject = cover->gameObject();
        // Registering index 0 again takes the place of the fixture's BuildBoot for this case.
        engine::SceneManager::RegisterScene(0, "Boot", [this, layout](engine::Scene&) {
            if (layout == Layout::CanvasWithPercentLabel) {
                auto* canvas = MyGame::BootUi::CreateOverlayCanvas("Overlay", 30000, true);
                auto* root = &canvas->gameObject()->transform();
                // A decoy: it is active and comes first, so taking the first label found would
                // choose it over the percent label, which is inactive.
                MyGame::BootUi::CreateLabel(root, "Title", "Loading", 40, true, {0, 80}, {300, 60});
                auto* percent = MyGame::BootUi::CreateLabel(root, "LoadPercentText", "", 40, true, {0, -80}, {300, 60});
                percent->gameObject()->SetActive(false);
            } else if (layout == Layout::BarOnNestedCanvas) {
                auto* canvas = MyGame::BootUi::CreateOverlayCanvas("Overlay", 30000, true);
                // Two canvases lie above the bar in this layout. It separates loadingCanvas, the
                // nearest one, from persistentOverlayRoot, the object of the topmost one that also
                // holds the fading group.
                auto* inner = engine::GameObject::Create("Inner", &canvas->gameObject()->transform());
                inner->AddComponent<engine::RectTransform>();
                inner->AddComponent<engine::Canvas>();
                MyGame::BootUi::CreateLoadingBar(&inner->transform(), "LoadingBar", {0, 0}, {700, 40});
            }
            boot = engine::GameObject::Create("Bootstrapper")->AddComponent<Bootstrapper>();
        });
        auto* b = LoadBoot();
        ASSERT_NE(b, nullptr);
        switch (layout) {
            case Layout::Nothing:
                EXPECT_EQ(b->loadingSlider.get(), nullptr);
                EXPECT_EQ(b->progressLabel.get(), nullptr);
                EXPECT_EQ(b->loadingCanvas.get(), nullptr);
                EXPECT_EQ(b->loadingCanvasGroup.get(), nullptr);
                EXPECT_EQ(b->persistentOverlayRoot.get(), nullptr);
                break;
            case Layout::CanvasWithPercentLabel:
                ASSERT_NE(b->loadingCanvas.get(), nullptr);
                EXPECT_EQ(b->loadingCanvas->gameObject()->name(), "Overlay");
                ASSERT_NE(b->progressLabel.get(), nullptr) << "found on the second pass, inactive included";
                EXPECT_EQ(b->progressLabel->gameObject()->name(), "LoadPercentText");
                EXPECT_EQ(b->loadingSlider.get(), nullptr);
                break;
            case Layout::BarOnNestedCanvas:
                ASSERT_NE(b->loadingCanvas.get(), nullptr);
                EXPECT_EQ(b->loadingCanvas->gameObject()->name(), "Inner") << "the nearest canvas above the bar";
                ASSERT_NE(b->persistentOverlayRoot.get(), nullptr);
                EXPECT_EQ(b->persistentOverlayRoot->name(), "Overlay") << "the root canvas is the overlay";
                ASSERT_NE(b->loadingCanvasGroup.get(), nullptr);
                EXPECT_EQ(b->loadingCanvasGroup->gameObject(), b->persistentOverlayRoot.get());
                break;
        }
        // Whatever was missing, the boot runs through and removes itself.
        Frame();
        // The frame before this starts the routine and its store query; the answer then lets it go
        // on. The 300 frames that follow are about 5 s at 60 frames per second, and the loop ends
        // early once the boot is gone.
        store->Answer(engine::AppUpdateInfo::NoUpdate());
        for (int i = 0; i < 300 && boot; ++i) Frame();
        EXPECT_FALSE(boot) << static_cast<int>(layout);
        EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "TD");
        ASSERT_TRUE(coverObject) << "a persistent canvas outside the boot scene is not the boot's";
        // The cover need not have a group. If it has one, its alpha must still be 1, since a fade
        // on it would mean that the boot took the cover for its own overlay.
        if (auto* coverGroup = coverObject->GetComponent<engine::PanelGroup>()) {
            EXPECT_EQ(coverGroup->alpha, 1.0f);
        }
        TearDown();
    }
}

TEST_F(BootTest, ProgressLabelRoundsHalvesToEvenAndTheBarClamps) {
    auto* b = LoadBoot();
    struct Case {
        float progress;
        const char* label;
        float fill;
    };
    // Eighths are exact in binary, so 0.125, 0.375, 0.625 and 0.875 give true ties: 12.5 goes down
    // to 12, 37.5 up to 38, 62.5 down to 62 and 87.5 up to 88. Rounding halves up would show 13%
    // and 63%. Values outside 0 to 1 are clamped for label and bar alike, so -0.4 shows 0% and 1.7
    // shows 100%.
    const Case cases[] = {
        {0.125f, "12%", 0.125f}, {0.375f, "38%", 0.375f}, {0.625f, "62%", 0.625f}, {0.875f, "88%", 0.875f},
        {0.0f, "0%", 0.0f},      {1.0f, "100%", 1.0f},    {-0.4f, "0%", 0.0f},     {1.7f, "100%", 1.0f},
        {0.334f, "33%", 0.334f},
    };
    for (const auto& c : cases) {
        // Called directly with no frame between, so the boot routine cannot overwrite the value
        // before it is checked.
        b->SetProgress(c.progress);
        EXPECT_EQ(b->progressLabel->text(), c.label) << c.progress;
        EXPECT_FLOAT_EQ(b->loadingSlider->value(), c.fill) << c.progress;
        EXPECT_FLOAT_EQ(b->loadingFillImage->fillAmount, c.fill) << c.progress;
    }

    // A plain fill image is stretched along x instead.
    b->loadingFillImage->type = engine::Image::Type::Simple;
    // The y scale starts at 0.5 instead of 1 to show that SetProgress changes x and keeps the
    // other axis as it was.
    b->loadingFillImage->gameObject()->transform().SetLocalScale({1, 0.5f, 1});
    b->SetProgress(0.25f);
    auto scale = b->loadingFillImage->gameObject()->transform().localScale();
    EXPECT_FLOAT_EQ(scale.x, 0.25f);
    EXPECT_FLOAT_EQ(scale.y, 0.5f);
}

TEST_F(BootTest, ActivationWaitsForNinetyPercentAndTheMinimumTimeSinceTheLoadBegan) {
    struct Case {
        int loadFrames;
        double earliest, latest;  // activation after the load began, seconds
    };
    // Four frames of slack, about 0.067 s, cover the steps between the time being up and the scene
    // being active. The first case must land between 0.9 and 0.967 s. In the second, 90 frames at
    // 60 per second take 1.5 s, already past the minimum; adding the two waits would give 2.4 s
    // and fail.
    const Case cases[] = {
        {2, 0.9, 0.9 + 4.0 / 60},     // a quick load still waits out the 0.9 s
        {90, 1.5, 1.5 + 4.0 / 60},    // 1.5 s to reach 90 %: that time counts, no extra wait
    };
    for (const auto& c : cases) {
        SetUp();
        engine::SceneManager::SetSimulatedLoadFrames(c.loadFrames);
        TimedLog log;
        LoadBoot();
        Frame();
        store->Answer(engine::AppUpdateInfo::NoUpdate());
        ASSERT_TRUE(RunUntil([&] { return activatedAt >= 0; }, 5.0));
        // Time is counted from this log line and not from LoadBoot, because the wait for the store
        // comes before the load and must not count towards the minimum.
        const auto* began = log.Find("[Bootstrapper] Loading target scene 'TD'.");
        ASSERT_NE(began, nullptr);
        EXPECT_GE(activatedAt - began->at, c.earliest) << c.loadFrames;
        EXPECT_LE(activatedAt - began->at, c.latest) << c.loadFrames;
        TearDown();
    }
}

TEST_F(BootTest, BarFillsToFullBeforeActivationAndStaysFullThroughTheFade) {
    TimedLog log;
    auto* b = LoadBoot();
    b->progressLerpSpeed = 0.5f;  // slow: the bar is short of full when the time is up
    Frame();
    store->Answer(engine::AppUpdateInfo::NoUpdate());
    std::vector<std::string> labels;
    // Held separately so the loop can read the bar without going through the boot component.
    engine::Ref<engine::Slider> slider = b->loadingSlider.get();
    float last = 0;
    bool sawActivating = false;
    while (boot) {
        Frame();
        // The frame just run may have removed the boot together with its overlay, so leave before
        // the slider is read.
        if (!boot) break;
        float v = slider->value();
        EXPECT_GE(v, last);
        last = v;
        // Stores a label when it differs from the one before, so the list holds the steps that
        // were shown and not one entry per frame.
        if (labels.empty() || labels.back() != LabelText()) labels.push_back(LabelText());
        // The line stays in the log once written, so from that frame until the boot is gone each
        // pass demands a full bar.
        if (log.Find("[Bootstrapper] Activating target scene.")) {
            sawActivating = true;
            EXPECT_EQ(LabelText(), "100%");
            EXPECT_EQ(v, 1.0f);
        }
        // Ends the loop if the boot hangs. It compares the clock itself and not a time span, so it
        // relies on the clock starting near zero for the test.
        ASSERT_LT(Now(), 5.0);
    }
    EXPECT_TRUE(sawActivating);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels.back(), "100%");
    // Reads the label shown just before the final one; stoi stops at the percent sign. A value
    // under 50 followed by 100% proves that the bar was set to full in one step, not by its slow
    // approach.
    EXPECT_LT(std::stoi(labels[labels.size() - 2]), 50) << "jumped to full from the slow bar";
    for (auto& l : labels) EXPECT_THAT(l, ::testing::MatchesRegex("[0-9]+%"));
    EXPECT_LT(log.IndexOf("Loading target scene"), log.IndexOf("Pre-activation gates complete."));
    EXPECT_LT(log.IndexOf("Pre-activation gates complete."), log.IndexOf("Activating target scene."));
    EXPECT_LT(log.IndexOf("Activating target scene."), log.IndexOf("Target scene activated."));
}

TEST_F(BootTest, SettlesFadesAndRemovesItselfAndTheOverlay) {
    struct Case {
        int settleFrames;
        float hold, fade;
        double minGone, maxGone;  // from activation to removal, seconds
    };
    const double f = 1.0 / 60;
    // The first case adds 2 frames, 0.05 s of hold and 0.22 s of fade: about 0.303 s at the
    // earliest and 0.37 s at the latest. A negative settle count acts as zero, so the second case
    // must be gone within two frames. The third isolates the fade, from 0.5 to 0.55 s.
    const Case cases[] = {
        {2, 0.05f, 0.22f, 2 * f + 0.05 + 0.22, 2 * f + 0.05 + 0.22 + 4 * f},
        {-3, 0.0f, 0.0f, 0.0, 2 * f},  // no settle frames, no hold, no fade: gone at once
        {0, 0.0f, 0.5f, 0.5, 0.5 + 3 * f},
    };
    for (const auto& c : cases) {
        SetUp();
        engine::Time::SetTimeScale(0);  // a stopped game never slows the boot
        auto* b = LoadBoot();
        // All three are set before the first frame, so the routine finds the case's values when it
        // reaches its last steps.
        b->settleFramesBeforeFade = c.settleFrames;
        b->holdAtFullProgressSeconds = c.hold;
        b->fadeOutDuration = c.fade;
        // Taken while the boot is alive, because the overlay is checked after the boot that leads
        // to it has gone.
        engine::Ref<engine::GameObject> overlay = b->persistentOverlayRoot.get();
        engine::Ref<engine::PanelGroup> group = b->loadingCanvasGroup.get();
        Frame();
        store->Answer(engine::AppUpdateInfo::NoUpdate());
        ASSERT_TRUE(RunUntil([&] { return activatedAt >= 0; }, 5.0));
        // The fade must not begin before the game scene is active, or the player would see through
        // the overlay to an unfinished load.
        EXPECT_EQ(group->alpha, 1.0f);
        float lastAlpha = 1;
        double goneAt = -1;
        while (Now() - activatedAt < 2.0) {
            Frame();
            // Checked before the group is read, since the group disappears with the overlay in the
            // same removal.
            if (!boot) {
                goneAt = Now();
                break;
            }
            EXPECT_LE(group->alpha, lastAlpha);
            lastAlpha = group->alpha;
        }
        ASSERT_GT(goneAt, 0) << c.settleFrames;
        // The small tolerance absorbs rounding, as the hold and fade are floats while the bounds
        // are summed in doubles.
        EXPECT_GE(goneAt - activatedAt, c.minGone - 1e-6) << c.settleFrames;
        EXPECT_LE(goneAt - activatedAt, c.maxGone + 1e-6) << c.settleFrames;
        EXPECT_FALSE(overlay) << "the overlay goes with the boot";
        EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "TD");
        TearDown();
    }
}

TEST_F(BootTest, PicksTheTargetSceneFromTheNameOrTheBuildList) {
    struct Case {
        const char* nextSceneName;
        const char* sceneAtIndexOne;
        const char* target;
    };
    // A name that cannot be loaded falls back just as a blank one does. The "Arena" row shows that
    // the fallback is the scene found in the build list and not a fixed "TD". With an empty name
    // at index 1 there is no other scene to take, and the result is an empty string.
    const Case cases[] = {
        {"TD", "TD", "TD"},
        {"", "TD", "TD"},          // blank: the first other scene of the build list
        {"   ", "TD", "TD"},
        {"Missing", "TD", "TD"},
        {"Missing", "Arena", "Arena"},
        {"Missing", "", ""},       // nothing else loadable
    };
    for (const auto& c : cases) {
        SetUp();
        engine::SceneManager::RegisterScene(1, c.sceneAtIndexOne, [](engine::Scene&) {});
        auto* b = LoadBoot();
        b->nextSceneName = c.nextSceneName;
        // Asked directly without running a frame, so neither the store query nor a load takes
        // part.
        EXPECT_EQ(b->ResolveTargetSceneName(), c.target) << "'" << c.nextSceneName << "'";
        TearDown();
    }
}

TEST_F(BootTest, WithoutATargetSceneTheErrorIsLoggedAndTheOverlayStays) {
    // An empty name at index 1, together with the unknown nextSceneName below, leaves the boot
    // with no scene to go to.
    engine::SceneManager::RegisterScene(1, "", [](engine::Scene&) {});
    engine::LogCapture log;
    auto* b = LoadBoot();
    b->nextSceneName = "Missing";
    Frame();
    store->Answer(engine::AppUpdateInfo::NoUpdate());
    // 120 frames are about 2 s, well past the 0.9 s minimum, so a load that was merely late would
    // have shown up. The overlay has to stay opaque and the boot scene active, as there is nothing
    // to reveal.
    Frames(120);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Bootstrapper] No valid target scene found. Check Build Settings."));
    EXPECT_FALSE(log.Contains("Loading target scene"));
    ASSERT_TRUE(boot);
    EXPECT_TRUE(b->persistentOverlayRoot->activeInHierarchy());
    EXPECT_EQ(b->loadingCanvasGroup->alpha, 1.0f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Boot");
}

TEST_F(BootTest, StoreQueryIsAwaitedAndItsAnswerKept) {
    struct Case {
        engine::AppUpdateInfo info;
        bool succeeded, available;
        engine::LogLevel level;
        const char* line;
    };
    // An update counts as available when the store reports one and allows at least one way to
    // install it. With both flags off the result is false although the query succeeded; with the
    // immediate flag alone it is true.
    engine::AppUpdateInfo noPermission = engine::AppUpdateInfo::Available();
    noPermission.flexibleAllowed = noPermission.immediateAllowed = false;
    engine::AppUpdateInfo immediateOnly = engine::AppUpdateInfo::Available();
    immediateOnly.flexibleAllowed = false;
    immediateOnly.immediateAllowed = true;
    const Case cases[] = {
        {engine::AppUpdateInfo::NoUpdate(), true, false, engine::LogLevel::Info,
         "[Bootstrapper] Store update check completed. Available=False, FlexibleAllowed=False, ImmediateAllowed=False, "
         "Availability=UpdateNotAvailable, Status=Unknown."},
        {immediateOnly, true, true, engine::LogLevel::Info,
         "Available=True, FlexibleAllowed=False, ImmediateAllowed=True, Availability=UpdateAvailable"},
        {noPermission, true, false, engine::LogLevel::Info, "Available=False, FlexibleAllowed=False"},
        {engine::AppUpdateInfo::Failure(engine::AppUpdateError::ApiNotAvailable), false, false,
         engine::LogLevel::Warning, "[Bootstrapper] Store update check failed: ApiNotAvailable"},
    };
    for (const auto& c : cases) {
        SetUp();
        // Created anew for each case, so the "Loading target scene" line of the previous case
        // cannot fail the check made before the answer.
        engine::LogCapture log;
        LoadBoot();
        Frames(300);  // the boot waits without a limit of its own
        // Still one after 300 frames: the boot awaits the first query and does not ask again.
        EXPECT_EQ(store->queries, 1);
        EXPECT_FALSE(Bootstrapper::StoreUpdateCheckCompleted());
        EXPECT_FALSE(log.Contains("Loading target scene"));

        store->Answer(c.info);
        Frames(3);
        EXPECT_TRUE(Bootstrapper::StoreUpdateCheckCompleted());
        EXPECT_EQ(Bootstrapper::StoreUpdateCheckSucceeded(), c.succeeded);
        EXPECT_EQ(Bootstrapper::StoreUpdateAvailable(), c.available);
        // Starts as the opposite of the expected value, so the check below passes only if the call
        // writes its out parameter. That includes the failed query, where it returns false and
        // must still set the flag to false.
        bool available = !c.available;
        EXPECT_EQ(Bootstrapper::TryGetStoreUpdateAvailability(available), c.succeeded);
        EXPECT_EQ(available, c.available);
        EXPECT_TRUE(log.Contains(c.level, c.line)) << c.line;
        EXPECT_TRUE(log.Contains("[Bootstrapper] Loading target scene 'TD'."));
        TearDown();
    }
}

TEST_F(BootTest, SkippingTheStoreQueryMarksItCompletedWithoutAnswer) {
    auto* b = LoadBoot();
    // Set before the first frame, in which the routine decides whether to ask the store. No answer
    // is given in this test, so reaching the load within two frames shows that nothing is awaited.
    b->checkForStoreUpdateOnBoot = false;
    engine::LogCapture log;
    Frames(2);
    EXPECT_EQ(store->queries, 0);
    EXPECT_TRUE(Bootstrapper::StoreUpdateCheckCompleted());
    EXPECT_FALSE(Bootstrapper::StoreUpdateCheckSucceeded());
    // Starts as true so that the false found afterwards must have been written by the call.
    bool available = true;
    EXPECT_FALSE(Bootstrapper::TryGetStoreUpdateAvailability(available));
    EXPECT_FALSE(available);
    EXPECT_TRUE(log.Contains("[Bootstrapper] Loading target scene 'TD'."));
}

TEST_F(BootTest, PausedCloudSaveRecordsLocalPlayAndTellsTheLoadingScreenToSkip) {
    auto& prefs = engine::PrefStore::Default();
    // Begins as a player with cloud save on and the prompt not dismissed, the state in which both
    // writes by the boot can be seen.
    prefs.SetInt("cloud_save_enabled", 1);
    prefs.DeleteKey("cloud_save_prompt_dismissed");
    TimedLog log;
    LoadBoot();
    Frame();
    store->Answer(engine::AppUpdateInfo::NoUpdate());
    ASSERT_TRUE(RunUntil([&] { return activatedAt >= 0; }, 5.0));

    // The default of -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(prefs.GetInt("cloud_save_enabled", -1), 0);
    EXPECT_EQ(prefs.GetInt("cloud_save_prompt_dismissed", -1), 1);
    EXPECT_FALSE(prefs.HasPendingChanges()) << "written and flushed";
    int gate = log.IndexOf("[Bootstrapper] Cloud Save paused for release; continuing local boot.");
    ASSERT_GE(gate, 0);
    // Places the gate between the start of the load and the end of the gates: it runs while the
    // target scene is loading and is done before activation.
    EXPECT_LT(log.IndexOf("Loading target scene"), gate);
    EXPECT_LT(gate, log.IndexOf("Pre-activation gates complete."));
    EXPECT_TRUE(LoadingScreen::SkipSimulatedBootLoading) << "set before activation; no loading screen consumed it";
}

// The real scenes, booted through the start-up phases.
class GameBootTest : public vtest::EngineTest {
protected:
    // The client and the reachability source are in place before a test calls Application::Boot,
    // because start-up code runs inside that call. The default response serves requests that have
    // no response of their own.
    void SetUp() override {
        EngineTest::SetUp();
        http = std::make_shared<engine::FakeHttpClient>();
        http->SetDefault(engine::HttpResponse::FromStatus(204, {{"Date", "Tue, 06 Jan 2026 09:00:00 GMT"}}));
        engine::Http::SetClient(http);
        engine::Reachability::SetSource([] { return true; });
    }
    std::shared_ptr<engine::FakeHttpClient> http;
};

TEST_F(GameBootTest, StartUpHooksRunAroundTheBootSceneAndTheGameSceneTakesOver) {
    auto store = std::make_shared<ManualStore>();
    struct Seen {
        bool guard = false, bootstrapper = false;
        // Starts at -1 so that a hook that did not run cannot pass for one that saw zero queries.
        int queries = -1;
    } seen;
    // The hook captures locals by reference, so it has to be removed before this function returns;
    // that is done right after Boot.
    engine::Startup::Register(engine::StartupPhase::AfterSceneLoad, "BootTest.AfterScene", [&] {
        seen.guard = InternetConnectionGuard::Instance() != nullptr;
        seen.bootstrapper = engine::FindObjectOfType<Bootstrapper>(true) != nullptr;
        seen.queries = store->queries;
    });
    // Set from inside the phase that Boot runs, so the manual store is in place before the boot
    // scene exists. The pointer is captured by value, which keeps the store alive for as long as
    // the hook is registered.
    engine::Startup::Register(engine::StartupPhase::SubsystemRegistration, "BootTest.Store",
                              [store] { engine::StoreUpdates::SetBackend(store); });
    engine::Application::Boot();
    engine::Startup::Remove("BootTest.AfterScene");
    engine::Startup::Remove("BootTest.Store");

    // Before the boot scene: the guard; with the scene: the start-up object;
    // after it: the hooks of the last phase, then the boot routine in the first frame.
    EXPECT_TRUE(seen.guard);
    EXPECT_TRUE(seen.bootstrapper);
    // The boot object exists by now, but its routine waits for the first frame, so the store has
    // not been asked yet.
    EXPECT_EQ(seen.queries, 0);
    auto* guard = InternetConnectionGuard::Instance();
    auto* boot = engine::FindObjectOfType<Bootstrapper>(true);
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(boot, nullptr);
    // The lower instance id stands for the object made first, which pins the guard as older than
    // the boot object.
    EXPECT_LT(guard->gameObject()->GetInstanceID(), boot->gameObject()->GetInstanceID());
    // The plain pointer would dangle once the boot destroys itself; the Ref can still be tested in
    // the loop below.
    engine::Ref<Bootstrapper> bootRef = boot;
    Frame();
    EXPECT_EQ(store->queries, 1);

    store->Answer(engine::AppUpdateInfo::NoUpdate());
    for (int i = 0; i < 180 && bootRef; ++i) Frame();
    EXPECT_FALSE(bootRef) << "the boot removes itself once the game scene runs";
    ASSERT_EQ(engine::SceneManager::GetActiveScene()->name(), "TD");
    EXPECT_NE(engine::GameObject::FindWithTag("MainCanvas"), nullptr);
    // The true argument includes inactive objects. It is needed here because the screen has
    // already hidden itself.
    auto* screen = engine::FindObjectOfType<LoadingScreen>(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->gameObject()->activeSelf()) << "skipped its bar and hid itself";
    EXPECT_FALSE(LoadingScreen::SkipSimulatedBootLoading) << "consumed";
    EXPECT_EQ(guard, InternetConnectionGuard::Instance()) << "the guard outlives the scene change";
    EXPECT_FALSE(guard->IsBlocked());
}

// A new player's boot of the real scenes, with the network answering: nothing in the log
// calls for a designer's or a developer's attention.
TEST_F(GameBootTest, ABootOfTheRealScenesLogsNoWarningOrError) {
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");  // the designer data the game ships
    // The game services answer as a fresh board does: a new player, no own entry yet.
    const std::string services = "http://127.0.0.1:28765/v1/";
    // One entry serves as the reply to the score submission, as the player's own entry and as the
    // single row of the list, so the three replies agree with each other.
    const std::string entry =
        R"({"playerId":"p1","playerName":"","rank":0,"score":1,"updatedTime":"2026-01-06T09:00:00.000Z"})";
    http->Respond(services + "players/anonymous",
                  engine::HttpResponse::FromStatus(200, {}, R"({"playerId":"p1","playerName":"","token":")" +
                                                                std::string(64, 'a') + "\"}"));
    http->Respond(services + "leaderboards/BetaLeaderboard/scores", engine::HttpResponse::FromStatus(200, {}, entry));
    http->Respond(services + "leaderboards/BetaLeaderboard/scores/self", engine::HttpResponse::FromStatus(200, {}, entry));
    http->Respond(services + "leaderboards/BetaLeaderboard/scores?offset=0&limit=100",
                  engine::HttpResponse::FromStatus(200, {}, R"({"offset":0,"limit":100,"total":1,"results":[)" + entry + "]}"));
    for (const char* board : {"EW_TUE", "EW_THU", "EW_SAT"})  // no window archived yet
        http->Respond(services + "leaderboards/" + board + "/versions?limit=24",
                      engine::HttpResponse::FromStatus(200, {}, R"({"results":[]})"));
    auto store = std::make_shared<ManualStore>();
    engine::Startup::Register(engine::StartupPhase::SubsystemRegistration, "BootTest.Store",
                              [store] { engine::StoreUpdates::SetBackend(store); });
    // Starts capturing before Boot, so warnings from the start-up phases count as well.
    engine::LogCapture log;
    engine::Application::Boot();
    engine::Startup::Remove("BootTest.Store");
    Frame();
    store->Answer(engine::AppUpdateInfo::NoUpdate());
    // Waits for the scene change and not for the boot's removal, so the fade falls within the
    // seconds of play that follow.
    for (int i = 0; i < 180 && engine::SceneManager::GetActiveScene()->name() != "TD"; ++i) Frame();
    ASSERT_EQ(engine::SceneManager::GetActiveScene()->name(), "TD");
    Frames(60 * 10);  // the first seconds of play: the fight starts, the screens settle
    // Joins all offending lines, so that one failed run shows each of them and not just the first.
    std::string found;
    for (const auto& line : log.Lines())
        if (line.level != engine::LogLevel::Info) found += line.text + "\n";
    EXPECT_TRUE(found.empty()) << found;
}

}  // namespace
