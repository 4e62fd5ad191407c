// The cloud bridge with its switch off against the game's own services in process:
// connecting and applying under the boot freeze, which save wins, loads that must
// never replace the device save, guarded uploads in batches, deletes, conflicts and
// the release's cloud reset. The wall clock is the test's.
#include "src/services/CloudBridgeFixture.h"

namespace {

using nlohmann::json;
using MyGame::PPAdapter;
using Snapshot = CloudPrefsBridgeBody::Snapshot;
using CloudPrefsBridgeSyncTest = cloudtest::CloudBridgeFixture;

constexpr int64_t kMinute = engine::TimeSpan::TicksPerMinute;

TEST_F(CloudPrefsBridgeSyncTest, InTheGameTheBootSignsInPlayReachesTheCloudEvery10sAndASecondFolderLoadsItAtStart) {
    bool activated = false;
    engine::Ref<Bootstrapper> boot;
    const auto bootGame = [&] {
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::Reachability::SetSource([] { return true; });
        activated = false;
        engine::SceneManager::RegisterScene(0, "Boot", [&](engine::Scene&) {
            auto* canvas = MyGame::BootUi::CreateOverlayCanvas("LoadingCanvas", 30000, true);
            MyGame::BootUi::CreateLoadingBar(&canvas->transform(), "LoadingBar", {0, 60}, {720, 44});
            boot = engine::GameObject::Create("Bootstrapper")->AddComponent<Bootstrapper>();
            boot->checkForStoreUpdateOnBoot = false;
        });
        engine::SceneManager::RegisterScene(1, "TD", [&](engine::Scene&) {
            activated = true;
            engine::GameObject::Create("GameRoot");
        });
        engine::SceneManager::LoadSceneImmediate(0);
        Frames(3);
        ASSERT_TRUE(boot);
        EXPECT_EQ(boot->cloudGateStatusLabel->text(), "Use Cloud Save?");
        ASSERT_TRUE(boot->cloudGateCloudButton->Press());  // "Yes": the browser sign-in opens
        Wait(0.5);
        Advance(engine::TimeSpan::TicksPerSecond);  // the page is finished
        Wait(3);
        EXPECT_TRUE(activated) << "the game scene wakes once the cloud save is in place";
    };

    bootGame();
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::Running();
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(bridge->IsCloudSaveReady());
    PPAdapter::SetInt("save_gold", 77);
    Wait(10.5);
    EXPECT_EQ(Cloud()["save_gold"], "77") << "the auto-flush loop carried it";

    // Another data folder on the same account.
    Restart();
    Hooks();
    Route();
    engine::PrefStore::SetDefault(nullptr);
    const auto second = DataDir() / "second";
    std::filesystem::create_directories(second);
    engine::DataFolder::Set(second.string());
    bootGame();
    EXPECT_EQ(PPAdapter::GetInt("save_gold", 0), 77) << "loaded at start";
    engine::Reachability::SetSource(nullptr);
}

}  // namespace
