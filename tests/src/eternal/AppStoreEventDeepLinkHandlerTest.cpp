/*
 * Checks how an incoming link is recognised, held and turned into an open event panel. A URL is
 * first reduced to a route; a matching one becomes the pending URL, and the handler then waits
 * over several frames for a PrestigeManager whose panel it can open. Success clears the pending
 * URL, while a timeout keeps it for the next scene load. The fixture must run the startup phase
 * and choose a save slot before Bootstrap creates the handler.
 */
#include "eternal/AppStoreEventDeepLinkHandler.h"

#include <gtest/gtest.h>

#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/data/TempDir.h"
#include "engine/platform/DeepLinks.h"
#include "eternal/PrestigeManager.h"
#include "support/EngineFixture.h"

namespace {

using H = AppStoreEventDeepLinkHandler;

TEST(DeepLinkRoutes, TheGamesSchemeWithAnEternalWaveRouteDispatchesInAnyCase) {
    struct Case {
        const char* url;
        bool dispatches;
    } cases[] = {
        {"velliskidle://event/eternal-wave", true},
        {"VELLISKIDLE://Event//Eternal-Wave/", true},
        {"velliskidle://eternalwave", true},
        {"velliskidle://events/eternal-wave?from=mail", true},
        {"velliskidle://eternal-wave/", true},
        {"VellIskIdle:event/eternal-wave", true},
        {"velliskidle://event/other", false},
        {"https://event/eternal-wave", false},
        {"velliskidle://", false},
        {"event/eternal-wave", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(H::IsEternalWaveDeepLink(c.url), c.dispatches) << c.url;
    // The route joins host and path, lowers the case and drops doubled and trailing slashes, so
    // "Event//Eternal-Wave/" ends as "event/eternal-wave".
    std::string route;
    ASSERT_TRUE(H::BuildRoute("velliskidle://Event//Eternal-Wave/", route));
    EXPECT_EQ(route, "event/eternal-wave");
}

class DeepLinkDispatch : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        // An empty scene lets a test trigger a scene load without bringing in a PrestigeManager.
        engine::SceneManager::RegisterScene(0, "Empty", [](engine::Scene&) {});
        H::Bootstrap();
        ASSERT_NE(H::instance, nullptr);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // The game scene's manager with its event panel, closed.
    engine::GameObject* MakeManager() {
        auto* manager = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
        panel = engine::GameObject::Create("PrestigePanel");
        panel->SetActive(false);
        manager->prestigePanel = panel;
        return panel;
    }
    engine::GameObject* panel = nullptr;
};

TEST_F(DeepLinkDispatch, TheNewerOfTwoWaitingLinksOpensThePanelOnce) {
    engine::DeepLinks::Deliver("velliskidle://eternalwave");
    engine::DeepLinks::Deliver("velliskidle://event/other");  // ignored
    engine::DeepLinks::Deliver("VELLISKIDLE://Event//Eternal-Wave/");
    // The pending URL keeps the text as it was delivered, not the normalised route, and the
    // ignored link in between has not replaced anything.
    EXPECT_EQ(H::instance->PendingUrl(), "VELLISKIDLE://Event//Eternal-Wave/");
    Frames(10);
    EXPECT_TRUE(H::instance->IsDispatching());
    MakeManager();
    Frames(2);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(H::instance->PendingUrl().empty());
    EXPECT_FALSE(H::instance->IsDispatching());
    // Closing the panel by hand makes a repeated dispatch visible: if the link were still pending,
    // the next frames would open it again.
    panel->SetActive(false);
    Frames(5);
    EXPECT_FALSE(panel->activeSelf()) << "one dispatch";
}

TEST_F(DeepLinkDispatch, WithoutAManagerItGivesUpAfter180FramesAndTheNextSceneLoadTriesAgain) {
    engine::LogCapture log;
    H::instance->QueueDeepLink("velliskidle://event/eternal-wave");
    // The wait is bracketed: nothing is logged after 180 frames, and two more are enough for the
    // warning.
    Frames(180);
    EXPECT_FALSE(log.Contains("[DeepLink]"));
    Frames(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "[DeepLink] Could not dispatch Eternal Wave link after 180 frames: "
                             "velliskidle://event/eternal-wave"));
    EXPECT_FALSE(H::instance->IsDispatching());
    // Giving up ends the dispatch but keeps the URL, which is what lets the scene load below start
    // a new attempt.
    EXPECT_EQ(H::instance->PendingUrl(), "velliskidle://event/eternal-wave");
    engine::SceneManager::LoadSceneImmediate("Empty");
    ASSERT_NE(H::instance, nullptr) << "kept across loads";
    EXPECT_TRUE(H::instance->IsDispatching());
    MakeManager();
    Frames(2);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(DeepLinkDispatch, ALinkHandedOverByASecondLaunchArrivesWithinASecond) {
    engine::testing::TempDir dir;
    // The hand-off goes through a file in the data folder, so the folder is pointed at a temporary
    // directory before watching starts.
    engine::DataFolder::Set(dir.Path());
    engine::DeepLinks::WatchHandOffs(true);
    ASSERT_TRUE(engine::DeepLinks::HandOff("velliskidle://event/eternal-wave"));
    // A URL with a space in it is refused at the sending side, and the link handed over before it
    // still arrives.
    EXPECT_FALSE(engine::DeepLinks::HandOff("velliskidle://bad link"));
    MakeManager();
    Frames(70);  // a little over a second
    EXPECT_TRUE(panel->activeSelf());
    // The file is gone once the link has been taken, so the same link is not picked up twice.
    EXPECT_FALSE(engine::DataFolder::Exists(engine::DeepLinks::kHandOffFileName));
    engine::DataFolder::Reset();
}

}  // namespace
