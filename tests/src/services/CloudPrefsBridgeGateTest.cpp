// The boot's cloud-save gate with the bridge's own calls and the game's services in
// process, on a wall clock the frames advance: a new player says yes, signs in through
// the (automatic) browser page and plays on with Cloud Save on; a second data folder with
// more progress meets both saves and keeps its own.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/boot/BootUi.h"
#include "app/boot/Bootstrapper.h"
#include "app/save/PP.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/data/WallClock.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"
#include "engine/net/Reachability.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "server/ServerLog.h"
#include "services/AccountManagerUI.h"
#include "services/CloudPrefsBridge.h"
#include "services/ServicesClient.h"
#include "src/app/boot/BootSearches.h"
#include "src/app/save/SaveTestSupport.h"
#include "tools/InProcessServices.h"

namespace {

// Runs the Bootstrapper against services that answer in process. A test boots with BootAndSayYes,
// then lets RunUntil draw frames until the gate's widgets, or the flag set by scene 1 in place of
// the game, reach the awaited state. After a Restart, Hooks has to be called again before anything
// boots.
class CloudPrefsBridgeGateTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // Set before Hooks, whose clock source hands out this member from then on.
        now_ = engine::DateTime::FromTicks(639000000000000000, engine::DateTimeKind::Utc).value();
        services::ServerLog::SetSink([](std::string_view) {});
        Hooks();
        std::string error;
        live_ = vellisk::ServeServicesInProcess((DataDir() / "services").string(), 4, error, false);
        ASSERT_TRUE(live_) << error;
    }
    void TearDown() override {
        engine::Reachability::ResetSource();
        engine::UrlOpener::SetLauncher(nullptr);
        // The handler goes before the services do, because it leads into their router and a late
        // request would otherwise reach a destroyed object.
        engine::InProcessNetwork::SetServicesHandler(nullptr);
        live_.reset();
        // The silent sink stays until the services are gone, so whatever they log while shutting
        // down is swallowed too.
        services::ServerLog::SetSink(nullptr);
        engine::WallClock::ResetSource();
        SaveTest::TearDown();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    // What an engine reset clears: the switch, the clock, the settings, the launcher, the scenes.
    void Hooks() {
        // Comes first, since the reset would wipe whatever had been installed before it.
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        CloudPrefsBridge::FillShellHooks();  // as the services' boot scene part does
        boottest::FillBootSearches();
        CloudPrefsBridge::SetCloudSavePausedForTests(false);
        engine::WallClock::SetSource([this] { return now_; });
        engine::SettingsFile::SetCurrent(
            nlohmann::json{{"services_browser_sign_in", "auto"}, {"services_browser_sign_in_delay_ms", 1000}});
        // Counts the request instead of opening a browser, and reports success so that the sign-in
        // carries on. The count is not reset here, so it runs on over a restart within one test.
        engine::UrlOpener::SetLauncher([this](const std::string&) {
            ++opened;
            return true;
        });
        engine::Reachability::SetSource([] { return true; });
        // Cleared for each boot. A flag left from the first one would let the wait for the second
        // end at once.
        activated = false;
        engine::SceneManager::RegisterScene(0, "Boot", [this](engine::Scene&) {
            auto* canvas = MyGame::BootUi::CreateOverlayCanvas("LoadingCanvas", 30000, true);
            MyGame::BootUi::CreateLoadingBar(&canvas->transform(), "LoadingBar", {0, 60}, {720, 44});
            // Each load of the boot scene points this at its new Bootstrapper, so the helpers
            // below follow the current boot.
            boot = engine::GameObject::Create("Bootstrapper")->AddComponent<Bootstrapper>();
            boot->checkForStoreUpdateOnBoot = false;
        });
        engine::SceneManager::RegisterScene(1, "TD", [this](engine::Scene&) { activated = true; });
    }
    // Frames of 20 ms, the services' clock keeping pace.
    template <class Pred>
    bool RunUntil(Pred pred, double seconds) {
        const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (engine::Time::realtimeSinceStartupAsDouble() < end) {
            // The clock moves before the frame, so the frame already sees the new time. Both step
            // by 20 ms: 50 frames take the services one second on, which is the delay set for the
            // browser sign-in.
            now_ = engine::DateTime::FromTicks(now_.Ticks() + engine::TimeSpan::TicksPerMillisecond * 20,
                                               engine::DateTimeKind::Utc)
                       .value();
            Frame(0.02f);
            // Tested only after a frame, so even a condition that already holds costs one. A
            // condition that is never true turns the call into a plain wait.
            if (pred()) return true;
        }
        return false;
    }
    // Gives empty text while there is no Bootstrapper, so it can be polled or printed before a
    // boot.
    std::string Status() const { return boot ? boot->cloudGateStatusLabel->text() : std::string(); }
    // Boots, answers "Yes" and waits for the sign-in to come back.
    void BootAndSayYes(int world) {
        engine::SceneManager::LoadSceneImmediate(0);
        ASSERT_TRUE(RunUntil([&] { return Status() == "Use Cloud Save?"; }, 2.0));
        // Written while the question is still open, so the progress is in the device save before
        // the answer sets off the sign-in and the comparison with the cloud.
        PP::SetInt("save_WorldNumber", world);
        ASSERT_TRUE(boot->cloudGateCloudButton->Press());
        ASSERT_TRUE(RunUntil([&] { return Status() == "Opening Lumeon account sign in..."; }, 1.0));
    }
    // Asks the services rather than the local prefs, so it shows what really was uploaded. The
    // result is empty when the load fails or the key is absent.
    std::string CloudWorld() {
        auto task = ServicesClient::Instance->LoadCloudItems();
        // The answer arrives through frames, so they have to keep running while the task is open.
        RunUntil([&] { return task.IsCompleted(); }, 5);
        const auto result = task.Result();
        if (result.Succeeded())
            for (const CloudItem& item : *result.value)
                if (item.key == "save_WorldNumber") return item.value;
        return {};
    }

    engine::DateTime now_;
    std::unique_ptr<services::Services> live_;
    engine::Ref<Bootstrapper> boot;
    bool activated = false;
    int opened = 0;
};

TEST_F(CloudPrefsBridgeGateTest, YesSignsInThroughTheBrowserAndASecondFolderAheadKeepsItsOwnSave) {
    BootAndSayYes(8);
    ASSERT_TRUE(RunUntil([&] { return activated; }, 30.0)) << "stuck on: " << Status();
    EXPECT_EQ(opened, 1) << "the sign-in page opened once";
    EXPECT_TRUE(CloudPrefsBridge::IsCloudSaveOptedIn());
    ASSERT_NE(CloudPrefsBridge::Instance, nullptr);
    EXPECT_TRUE(CloudPrefsBridge::Instance->IsCloudSaveReady());
    EXPECT_FALSE(PP::IsReadFrozen() || PP::IsWriteFrozen());
    EXPECT_EQ(CloudWorld(), "8") << "the device save became the first cloud save";

    // Another installation: its own folder and store, further ahead, on the same account.
    Restart();
    Hooks();
    // Hooks does not install the services' handler, so it is put back here. The services object
    // itself lives on through the restart, and with it the account and the cloud save of world 8.
    engine::InProcessNetwork::SetServicesHandler(
        [router = &live_->router()](const engine::HttpRequest& req, std::string_view path, std::string_view query) {
            return vellisk::AnswerInProcess(*router, req, path, query);
        });
    // The old store is dropped before the folder changes, so the second installation does not
    // begin with the first one's prefs.
    engine::PrefStore::SetDefault(nullptr);
    const auto second = DataDir() / "second";
    std::filesystem::create_directories(second);
    engine::DataFolder::Set(second.string());
    // World 10 against the cloud's 8 puts this device ahead, which the hint further down has to
    // say.
    BootAndSayYes(10);
    ASSERT_TRUE(RunUntil([&] { return boot->cloudGateCardsRoot->activeInHierarchy(); }, 30.0)) << Status();
    EXPECT_FALSE(activated) << "the choice comes before the game";
    EXPECT_NE(boot->cloudGateDeviceCard.Badge->text(), "Empty");
    EXPECT_NE(boot->cloudGateCloudCard.Badge->text(), "Empty");
    EXPECT_EQ(Status(), "This device reached higher progress.");

    // Keep the device: the cloud's save is overwritten after the confirm.
    if (boot->cloudGateSelectedSaveChoice != BootstrapGateChoice::UseLocal) {
        // Pressed only if the device is not selected yet, so the test does not depend on which
        // card the gate selects first.
        ASSERT_TRUE(boot->cloudGateDeviceCard.Root->GetComponent<engine::Button>()->Press());
    }
    ASSERT_TRUE(boot->cloudGatePlayButton->Press());
    ASSERT_TRUE(RunUntil([&] { return Status() == "This will overwrite the cloud save.\nContinue?"; }, 1.0));
    // The button that said yes to Cloud Save now confirms the overwrite. What a press means
    // depends on the question on screen, so the status text is awaited before it.
    ASSERT_TRUE(boot->cloudGateCloudButton->Press());
    ASSERT_TRUE(RunUntil([&] { return activated; }, 30.0)) << "stuck on: " << Status();
    EXPECT_EQ(PP::GetInt("save_WorldNumber"), 10);
    EXPECT_EQ(CloudWorld(), "10");
    EXPECT_TRUE(CloudPrefsBridge::Instance->IsCloudSaveReady());
}


// The options' account row on the same bridge: signing in turns Cloud Save on and asks for
// a restart, which only "Exit Game" answers.
TEST_F(CloudPrefsBridgeGateTest, TheOptionsSignInTurnsCloudSaveOnAndAsksForARestart) {
    auto* canvas = engine::UiFactory::CreateCanvas("OptionsLayer", 31000, {1080, 1920}, 0.5f);
    auto* section = engine::UiFactory::CreateNode("AccountSection", &canvas->transform());
    auto* button = engine::UiFactory::CreateButton("CloudSignInButton", &section->transform(), "");
    auto* status = engine::UiFactory::CreateLabel("CloudStatusText", &section->transform(), "", 26);
    auto* go = engine::GameObject::Create("AccountManagerUI");
    // The object stays inactive while the component is added and its widgets are assigned, so that
    // the panel does not come alive with empty fields.
    go->SetActive(false);
    auto* panel = go->AddComponent<AccountManagerUI>();
    panel->signInOutButton = button;
    panel->signInOutLabel = button->GetComponentInChildren<engine::Label>(true);
    panel->statusText = status;
    go->SetActive(true);
    // The condition is never true, so this simply runs 0.2 seconds of frames for the panel to fill
    // in its status.
    RunUntil([] { return false; }, 0.2);
    EXPECT_EQ(status->text(), "Cloud Save off");

    ASSERT_TRUE(button->Press());
    ASSERT_TRUE(RunUntil([&] { return panel->restartRequiredAfterCloudSignIn(); }, 30.0)) << status->text();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(panel->signInOutLabel->text(), "Exit Game");
    ASSERT_NE(panel->DialogRoot(), nullptr);
    EXPECT_TRUE(panel->DialogRoot()->activeInHierarchy());
    EXPECT_EQ(panel->DialogText()->text(), "Cloud Save enabled.\nPlease restart the game.");
    // Waits on before reading the status line, so the check is on the text that remains after the
    // sign-in rather than a passing one.
    RunUntil([] { return false; }, 2.1);
    EXPECT_EQ(status->text(), "Cloud Save enabled\nRestart required");
    EXPECT_TRUE(CloudPrefsBridge::IsCloudSaveOptedIn());
    ASSERT_TRUE(panel->DialogLeftButton()->Press());
    // The quit is only recorded as a request, so the test can check it and still end normally.
    EXPECT_TRUE(engine::Application::QuitRequested());
}

}  // namespace
