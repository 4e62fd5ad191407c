#pragma once
// The cloud bridge with its switch off against the game's own services in process, for the
// bridge's tests and its parts': the services serve a data folder of the test's, the wall
// clock is the test's, and helpers write and read the cloud as another device would.
#include "services/CloudPrefsBridgeBody.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/boot/BootUi.h"
#include "app/boot/Bootstrapper.h"
#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/PatchResetBootstrap.h"
#include "app/save/SaveChange.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/net/Reachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Label.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"
#include "engine/platform/UrlOpener.h"
#include "server/ServerLog.h"
#include "services/ServicesClient.h"
#include "src/app/save/SaveTestSupport.h"
#include "tools/InProcessServices.h"


namespace cloudtest {

using nlohmann::json;
using MyGame::PPAdapter;
using Snapshot = CloudPrefsBridgeBody::Snapshot;

constexpr int64_t kMinute = engine::TimeSpan::TicksPerMinute;

class CloudBridgeFixture : public savetest::SaveTest {
public:
    void SetUp() override {
        SaveTest::SetUp();
        now_ = engine::DateTime::FromTicks(639000000000000000, engine::DateTimeKind::Utc).value();
        services::ServerLog::SetSink([](std::string_view) {});
        std::string error;
        Hooks();
        live_ = vellisk::ServeServicesInProcess((DataDir() / "services").string(), 4, error, false);
        ASSERT_TRUE(live_) << error;
        Route();
    }
    void TearDown() override {
        engine::UrlOpener::SetLauncher(nullptr);
        engine::InProcessNetwork::SetServicesHandler(nullptr);
        live_.reset();
        services::ServerLog::SetSink(nullptr);
        engine::WallClock::ResetSource();
        SaveTest::TearDown();
    }
    // What an engine reset clears: the switch, the clock, the settings and the routes.
    void Hooks() {
        CloudPrefsBridge::FillShellHooks();  // as the services' boot scene part does
        CloudPrefsBridgeBody::SetCloudSavePausedForTests(false);
        engine::WallClock::SetSource([this] { return now_; });
        engine::SettingsFile::SetCurrent(json{{"services_browser_sign_in", "auto"}, {"services_browser_sign_in_delay_ms", 500}});
        engine::UrlOpener::SetLauncher([](const std::string&) { return true; });
    }
    // The services through a door the test can watch and tamper with.
    void Route() {
        engine::InProcessNetwork::SetServicesHandler(
            [this](const engine::HttpRequest& req, std::string_view path, std::string_view query) {
                if (path == "/v1/cloud/items" && req.method == engine::HttpMethod::Post) {
                    const json body = json::parse(req.body, nullptr, false);
                    std::vector<std::string> keys;
                    if (body.is_object())
                        for (const auto& item : body["items"]) keys.push_back(item["key"].get<std::string>());
                    batches_.push_back(keys);
                    if (refuseBatch_ == static_cast<int>(batches_.size())) {
                        services::Response conflict = services::Json(
                            409, R"({"error":"the write lock is not the stored one","reason":"write conflict","code":9,"key":")" +
                                     keys.front() + "\"}");
                        return engine::HttpResponse::FromStatus(conflict.status, {}, conflict.body);
                    }
                }
                if (path == "/v1/cloud/items" && req.method == engine::HttpMethod::Get && dropLaterPages_ &&
                    query.find("after=") != std::string_view::npos)
                    return engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "cut");
                engine::HttpResponse res = vellisk::AnswerInProcess(live_->router(), req, path, query);
                if (path == "/v1/cloud/items" && req.method == engine::HttpMethod::Get && query.empty() && tamper_) {
                    json body = json::parse(res.body, nullptr, false);
                    if (body.is_object()) tamper_(body);
                    res.body = body.dump();
                }
                return res;
            });
    }
    void Wait(double seconds) {
        const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (engine::Time::realtimeSinceStartupAsDouble() + 1e-6 < end) Frame(0.02f);
    }
    template <class T>
    T Await(const engine::Task<T>& task, double seconds = 5) {
        const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (!task.IsCompleted() && engine::Time::realtimeSinceStartupAsDouble() < end) Frame(0.02f);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    // A guest linked to the services' one headless account.
    void LinkGuest() {
        ServicesClient* c = ServicesClient::EnsureInstance();
        Wait(0.1);
        ASSERT_TRUE(c->SignedIn());
        Await(c->StartAccountSignIn());
        Advance(engine::TimeSpan::TicksPerSecond);  // the services finish the page on their clock
        Wait(0.5);
        ASSERT_TRUE(c->AccountSignedIn());
        ASSERT_TRUE(Await(c->LinkAccount()).Succeeded());
    }
    // One player serves every case of a table: its cloud starts empty each time.
    void FreshCloud() { Await(ServicesClient::Instance->DeleteAllCloudData()); }
    // Back to the account's player (the linked guest) after a sign-out.
    void SignInToAccount() {
        ServicesClient* c = ServicesClient::Instance;
        Await(c->StartAccountSignIn());
        Advance(engine::TimeSpan::TicksPerSecond);
        Wait(0.5);
        ASSERT_TRUE(Await(c->SignInWithAccount()).Succeeded());
    }
    // Opted in and started: the bridge connects and applies what the cloud holds.
    CloudPrefsBridgeBody* Start() {
        CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
        CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
        Wait(1.0);
        return bridge;
    }
    void Advance(int64_t ticks) { now_ = engine::DateTime::FromTicks(now_.Ticks() + ticks, engine::DateTimeKind::Utc).value(); }
    // A cloud save written by another device: the items, its stamp and a manifest that matches them.
    void PutCloud(Snapshot items, int64_t stampTicks, std::string deviceId = "0123456789abcdef0123456789abcdef") {
        CloudPrefsBridgeBody::Payload payload(items.begin(), items.end());
        payload["settings_cloudsave_last_write_ticks"] = std::to_string(stampTicks);
        CloudPrefsBridgeBody::CloudSaveManifest m;
        m.revision = 7;
        m.deviceId = std::move(deviceId);
        m.updatedTicks = stampTicks;
        m.keyCount = CloudSaveFormat::CountUserPayloadKeys(payload);
        m.contentHash = CloudSaveFormat::BuildPayloadContentHash(payload);
        payload["settings_cloudsave_manifest_v2"] = m.ToJson();
        std::vector<CloudSaveItem> list;
        for (auto& [k, v] : payload) list.push_back({k, v, std::nullopt});
        ASSERT_TRUE(Await(ServicesClient::Instance->SaveCloudItems(list, CloudSaveWriteMode::ForceOverwrite)).Succeeded());
    }
    Snapshot Cloud() {
        auto items = Await(ServicesClient::Instance->LoadCloudItems());
        Snapshot out;
        if (items.Succeeded())
            for (const CloudItem& item : *items.value) out[item.key] = item.value;
        return out;
    }
    static std::optional<CloudPrefsBridgeBody::CloudSaveManifest> ManifestOf(const Snapshot& cloud) {
        auto it = cloud.find("settings_cloudsave_manifest_v2");
        if (it == cloud.end()) return std::nullopt;
        return CloudPrefsBridgeBody::CloudSaveManifest::Parse(it->second);
    }
    // The device's save as the game reads it.
    static Snapshot Device() {
        Snapshot s = PP::ToSnapshot();
        s.erase("settings_cloudsave_last_write_ticks");
        return s;
    }
    void SetDeviceStamp(int64_t ticks) { CloudSaveKeys::LastWriteTicks.Set(std::to_string(ticks)); }

    engine::DateTime now_;
    engine::LogCapture log_;
    std::unique_ptr<services::Services> live_;
    std::vector<std::vector<std::string>> batches_;
    int refuseBatch_ = 0;
    std::function<void(json&)> tamper_;
    bool dropLaterPages_ = false;
};

}  // namespace cloudtest
