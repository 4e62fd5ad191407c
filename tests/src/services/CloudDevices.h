#pragma once
// Whole games on data folders of one player, each started, played and quit in turn against
// vellisk-services served in this process on a loopback port the OS picked. The test is the
// player's browser: it fills in the services' sign-in page with the code the game shows.
// Time is the test's: the devices' wall clock and the services' clock move with the frames
// and go on from one start to the next.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/boot/Bootstrapper.h"
#include "app/save/CloudSaveKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/DateTime.h"
#include "engine/data/WallClock.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/Http.h"
#include "engine/net/NetSettings.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "server/ServerLog.h"
#include "server/ServicesServer.h"
#include "services/CloudPrefsBridgeBody.h"
#include "services/ServicesClient.h"
#include "support/HeadlessRun.h"

namespace vtest {

class CloudDevices : public ::testing::Test {
protected:
    using Snapshot = CloudPrefsBridgeBody::Snapshot;

    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("vellisk-cloud-devices-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        services::ServerLog::SetSink([](std::string_view) {});
        wall_ = *engine::DateTime::FromParts(2026, 1, 6, 9, 0, 0, 0, engine::DateTimeKind::Utc);
        serverMs_ = UnixMs(wall_);
        services::ServicesConfig config;
        config.port = 0;
        config.dataDir = (root_ / "services").string();
        config.clock = [this] {
            return std::chrono::system_clock::time_point(std::chrono::milliseconds(serverMs_.load()));
        };
        server_ = std::make_unique<services::ServicesServer>(config);
        ASSERT_TRUE(server_->Start()) << server_->LastError();
    }
    void TearDown() override {
        if (running_) Quit();
        server_->Stop();
        server_.reset();
        services::ServerLog::SetSink(nullptr);
        std::filesystem::remove_all(root_);
    }

    std::string Folder(const std::string& name) const { return (root_ / name).string(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server_->Port()) + "/"; }

    // One start of the game on the folder, up to the game scene with cloud save connected.
    // On a folder's first start the player answers the boot's "Use Cloud Save?" with "Yes"
    // and signs in; a later start asks nothing.
    void Start(const std::string& name) {
        ASSERT_FALSE(running_);
        const std::string dir = Folder(name);
        const bool first = !std::filesystem::exists(dir);
        std::filesystem::create_directories(dir);
        vtest::PrepareHeadlessRun(dir, static_cast<uint32_t>(++starts_));
        engine::LaunchOptions::Current().servicesUrl = BaseUrl();
        engine::SettingsFile::SetCurrent(nlohmann::json::object());
        engine::NetSettings::Reload();
        engine::Http::SetClient(std::make_shared<engine::CurlHttpClient>());  // over the socket
        CloudPrefsBridgeBody::SetCloudSavePausedForTests(false);
        const engine::DateTime start = wall_;
        engine::WallClock::SetSource(
            [start] { return start + engine::TimeSpan::FromSeconds(engine::Time::realtimeSinceStartupAsDouble()); });
        engine::UrlOpener::SetLauncher([this](const std::string& url) {
            page_ = url;
            return true;
        });
        running_ = true;
        if (std::getenv("VELLISK_CLOUD_DEVICES_LOG")) engine::Log::SetEchoToStderr(true);
        engine::Application::Boot();
        engine::Engine::SetHeadlessStep(true);
        bool asked = false;
        for (int i = 0; i < 60 * 60 && !InGame(); ++i) {
            Step(1.0 / 60);
            if (GateText() == "Use Cloud Save?") {
                asked = true;
                if (first) PressGate("Yes");
            }
        }
        ASSERT_TRUE(InGame()) << "the game scene opens; gate: " << GateText();
        EXPECT_EQ(asked, first) << "only a folder's first start asks about cloud save";
        CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::Running();
        ASSERT_NE(bridge, nullptr);
        for (int i = 0; i < 60 * 30 && !bridge->IsCloudSaveReady() && !bridge->HasPendingCloudSaveConflict(); ++i)
            Step(1.0 / 60);
    }

    // Frames of 1/60 s; the services' clock follows the device's, and a sign-in page the game
    // opened is filled in.
    void Step(double seconds) {
        const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        do {
            // The services answer in real time on their own threads: a frame leaves them a moment.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            engine::Engine::Step(1.0f / 60.0f);
            serverMs_ = UnixMs(engine::WallClock::UtcNow());
            FillSignInPage();
        } while (engine::Time::realtimeSinceStartupAsDouble() + 1e-9 < end);
    }

    // The window closed: the game hears the quit, its last upload may run, the engine ends.
    void Quit() {
        engine::Application::Shutdown();
        wall_ = engine::WallClock::UtcNow() + engine::TimeSpan::FromSeconds(60);
        serverMs_ = UnixMs(wall_);
        vtest::EndHeadlessRun();
        engine::UrlOpener::SetLauncher(nullptr);
        running_ = false;
    }

    static CloudPrefsBridgeBody& Bridge() { return *CloudPrefsBridgeBody::Running(); }
    static Snapshot Device() { return CloudSaveSummaries::BuildLocalPreviewSnapshot(); }

    // What the services hold for the account, read by the running game: the items and
    // whether they match their manifest.
    std::pair<Snapshot, std::string> Cloud() {
        auto task = Bridge().LoadCloudSnapshotResultAsync();
        for (int i = 0; i < 600 && !task.IsCompleted(); ++i) Step(1.0 / 60);
        EXPECT_TRUE(task.IsCompleted());
        if (!task.IsCompleted() || !task.Result().Success) return {{}, "no load"};
        Snapshot items = task.Result().Snapshot;
        return {items, CloudLoadDecisions::FindCloudSnapshotMismatch(items)};
    }

    static bool InGame() {
        const auto* scene = engine::SceneManager::GetActiveScene();
        return scene && scene->name() == "TD";
    }
    static Bootstrapper* Boot() { return engine::FindObjectOfType<Bootstrapper>(true); }
    static std::string GateText() {
        Bootstrapper* b = Boot();
        return b && b->cloudGateStatusLabel ? b->cloudGateStatusLabel->text() : std::string("-");
    }
    // Presses the gate's button with this label when the gate shows it.
    static bool PressGate(std::string_view label) {
        Bootstrapper* b = Boot();
        if (!b || !b->cloudGateRoot || !b->cloudGateRoot->activeInHierarchy()) return false;
        for (engine::Button* button : {b->cloudGatePlayButton.get(), b->cloudGateCloudButton.get(), b->cloudGateThirdButton.get()}) {
            if (!button || !button->gameObject()->activeInHierarchy()) continue;
            auto* text = button->gameObject()->GetComponentInChildren<engine::Label>(true);
            if (text && text->text() == label) return button->Press();
        }
        return false;
    }

    static int64_t UnixMs(engine::DateTime t) {
        return (t.Ticks() - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerMillisecond;
    }

    std::unique_ptr<services::ServicesServer> server_;

private:
    // The browser: the page the game opened, filled in with the code it shows.
    void FillSignInPage() {
        ServicesClient* c = ServicesClient::Instance;
        if (page_.empty() || !c || c->AccountSignInCode().empty()) return;
        const size_t at = page_.find("request=");
        ASSERT_NE(at, std::string::npos) << page_;
        const std::string request = page_.substr(at + 8, page_.find('&', at) - at - 8);
        page_.clear();
        httplib::Client http(services::ServicesServer::kHost, server_->Port());
        httplib::Params form{{"request", request}, {"code", c->AccountSignInCode()}, {"name", "two_folders"},
                             {"password", "a test account's password"}};
        auto answer = http.Post("/accounts/sign-in", form);
        ASSERT_TRUE(answer) << "the sign-in page answers";
        EXPECT_EQ(answer->status, 200) << answer->body;
    }

    std::filesystem::path root_;
    std::atomic<int64_t> serverMs_{0};
    engine::DateTime wall_;
    std::string page_;
    int starts_ = 0;
    bool running_ = false;
};

}  // namespace vtest
