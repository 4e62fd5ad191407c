// The options as the game scene builds them: applied at start, opened from the HUD.
#include <gtest/gtest.h>

#include "app/audio/DualVolumeControl.h"
#include "app/time/NetworkTimeHelper.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "app/ui/OptionsManager.h"
#include "app/ui/ScrollRectPinchZoom.h"
#include "economy/CurrencyManager.h"
#include "economy/ToggleAnimation.h"
#include "engine/render/WindowHost.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Application.h"
#include "engine/core/Camera.h"
#include "engine/data/PrefStore.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Notifications.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "src/combat/QuietGameScene.h"
#include "src/combat/enemy/EnemyProbe.h"

namespace {

using engine::UiTestDriver;

// SetUp prepares just the screen, the store and the device and leaves the scene's own set-up to
// Load. That gap lets a test store settings or choose the permission answer before the scene
// starts and reads them.
class OptionsScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::Screen::SetSize(720, 1280);
        // The first-start test counts on finding no saved settings, so the default store is reset
        // here and once more in TearDown.
        engine::PrefStore::SetDefault(nullptr);
        engine::DeviceInfo::SetFacts(engine::DeviceFacts{16, 16384, 8192, "1.0"});
    }
    void Load() {
        QuietGameScene::SetUp();
        // The search may find no loading screen, so the result is checked before use; two frames
        // then pass before the test looks at the scene.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(2);
    }
    void TearDown() override {
        // The scene goes first, while the device facts and the store it was running with are still
        // in place.
        QuietGameScene::TearDown();
        engine::DeviceInfo::SetFacts(std::nullopt);
        engine::PrefStore::SetDefault(nullptr);
    }
    static engine::PrefStore& Store() { return engine::PrefStore::Default(); }
    static std::string QualityLabel() {
        auto* options = engine::FindObjectOfType<OptionsManager>();
        // A missing manager or text gives an empty string, so a label check fails with a readable
        // difference instead of following a null pointer.
        return options && options->qualityButtonText ? options->qualityButtonText->text() : "";
    }
};

TEST_F(OptionsScene, AFirstStartAppliesTheDefaultsAndTheButtonOpensThePanel) {
    Load();
    EXPECT_TRUE(enemyprobe::ShowDamageText());
    EXPECT_FALSE(OptionsManager::IsBossHudEnabled());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_TRUE(engine::Camera::main()->renderPostProcessing);
    EXPECT_EQ(Store().GetInt("QualitySelectionMode", -1), 3);
    EXPECT_EQ(Store().GetInt("QualityLevel", -1), 2);

    EXPECT_EQ(UiTestDriver::FindAny("OptionPanel"), nullptr);
    ASSERT_TRUE(UiTestDriver::Click("OptionsButton"));
    ASSERT_NE(UiTestDriver::FindAny("OptionPanel"), nullptr);
    for (const char* name : {"DamageTextToggle", "OfflineNotificationToggle", "PostProcessingToggle",
                             "SkilltreeQuickSkillToggle", "ShotVolumeSlider", "MusicVolumeSlider"})
        EXPECT_NE(UiTestDriver::FindAny(name), nullptr) << name;
    EXPECT_EQ(UiTestDriver::Text("Version"), "v." + engine::Application::version());

    // The scene starts at High, so the first click wraps to Auto, which picks High on this device,
    // and the second reaches Low with 30 frames per second and no post-processing.
    ASSERT_TRUE(UiTestDriver::Click("QualityButton"));
    EXPECT_EQ(QualityLabel(), "Quality: Auto (High)");
    ASSERT_TRUE(UiTestDriver::Click("QualityButton"));
    EXPECT_EQ(QualityLabel(), "Quality: Low");
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_FALSE(engine::Camera::main()->renderPostProcessing);

    // The sliders belong to the sound hub: moving one sets and saves its volume.
    auto* music = UiTestDriver::Get<engine::Slider>("MusicVolumeSlider");
    // A simulated drag lands near the wanted value rather than on it, hence the 0.05 tolerance.
    // The saved number is then compared with the volume really reached, which allows a much
    // tighter one.
    ASSERT_TRUE(UiTestDriver::DragSlider(music, 0.25f));
    EXPECT_NEAR(DualVolumeControl::Instance->MusicVolume(), 0.25f, 0.05f);
    EXPECT_NEAR(Store().GetFloat("Volume2", -1), DualVolumeControl::Instance->MusicVolume(), 1e-4f);

    ASSERT_TRUE(UiTestDriver::Click("OptionsCloseButton"));
    EXPECT_EQ(UiTestDriver::FindAny("OptionPanel"), nullptr);
}

TEST_F(OptionsScene, SavedSwitchesApplyFromTheFirstFrame) {
    // The settings must be in the store before Load, because starting the scene is what applies
    // them. The level is stored without a selection, so 1 becomes selection 2 and 45 frames per
    // second.
    Store().SetInt("ShowDamageText", 0);
    Store().SetInt("BossHudEnabled", 1);
    Store().SetInt("QualityLevel", 1);
    Load();
    EXPECT_FALSE(enemyprobe::ShowDamageText());
    EXPECT_TRUE(OptionsManager::IsBossHudEnabled());
    EXPECT_EQ(engine::Application::targetFrameRate(), 45);
    EXPECT_EQ(Store().GetInt("QualitySelectionMode", -1), 2);
}

// The other shell pieces in the game's screens: the raven on the shop frame, the zoom on the
// mastery screen, the archer's dialogue over everything. With VELLISK_SHOT_DIR set the frames
// are kept.
// A fresh save's first start: the permission prompt answers after the options have woken, and
// the switch follows the option it stores; it keeps following later changes of the option.
TEST_F(OptionsScene, TheNotificationSwitchFollowsItsStoredOptionWhenThePromptAnswers) {
    // Chosen before Load because the prompt comes up during the scene's start; the frames after
    // loading give the answer time to arrive and be stored.
    engine::Notifications::SetPermissionAnswer(true);
    Load();
    Frames(5);
    auto* options = engine::FindObjectOfType<OptionsManager>();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->offlineNotificationToggle.get(), nullptr);
    // Checked on its own first, so a failure tells a prompt that stored nothing from a switch that
    // didn't follow the stored value.
    ASSERT_TRUE(OptionsManager::OfflineNotificationsKey.Get()) << "the prompt stored the answer";
    EXPECT_TRUE(options->offlineNotificationToggle->isOn());

    // The option is written directly and the switch isn't touched, so the switch can change just
    // by noticing the new value, which it has to do within one frame.
    OptionsManager::OfflineNotificationsKey.Set(false);  // e.g. a cloud copy arriving
    Frame();
    EXPECT_FALSE(options->offlineNotificationToggle->isOn());
    // Following is no choice of the player's: nothing is asked or cancelled by it.
    EXPECT_FALSE(OptionsManager::OfflineNotificationsKey.Get());
    // Turning the option on again shows that the switch follows in both directions and more than
    // once.
    OptionsManager::OfflineNotificationsKey.Set(true);
    Frame();
    EXPECT_TRUE(options->offlineNotificationToggle->isOn());
}

TEST_F(OptionsScene, TheRavenTheZoomAndTheDialogueAreInTheGamesScreens) {
    Load();
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    // Does nothing when no folder is given, so an ordinary run writes no pictures. The screen
    // width is part of the name, which keeps the two sizes below apart: "i26-dialogue-720.png" and
    // "i26-dialogue-1080.png".
    auto shot = [keep](const std::string& name) {
        if (!keep) return;
        std::string err;
        const auto size = engine::Screen::size();
        EXPECT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/i26-" + name + "-" +
                                                       std::to_string(static_cast<int>(size.x)) + ".png",
                                                   static_cast<int>(size.x), static_cast<int>(size.y), &err))
            << err;
    };
    // The boot scene's clock, as after its time request.
    // (the game scene makes one itself when none came from the boot scene).
    NetworkTimeHelper* clock = NetworkTimeHelper::Instance;
    // A clock made here has its request at start switched off before a frame runs, so the test
    // doesn't depend on a network.
    if (!clock) {
        clock = engine::GameObject::Create("NetworkTimeHelper")->AddComponent<NetworkTimeHelper>();
        clock->fetchTimeAtStart = false;
    }
    // Set by hand for either clock, which puts it in the synced state without waiting for a time
    // answer.
    clock->HasNetworkSync = true;

    ASSERT_TRUE(UiTestDriver::Click("MainToggle6"));
    Frames(30);
    auto* raven = engine::FindObjectOfType<ToggleAnimation>();
    ASSERT_NE(raven, nullptr);
    EXPECT_TRUE(raven->isVisible());
    shot("shop");
    // Read just before the click, so the check for 5 more shards holds whatever amount the save
    // starts with.
    const int shards = CurrencyManager::Instance->soulShards;
    ASSERT_TRUE(UiTestDriver::Click(raven->gameObject()));
    EXPECT_EQ(CurrencyManager::Instance->soulShards, shards + 5);
    EXPECT_FALSE(raven->isVisible());

    ASSERT_TRUE(UiTestDriver::Click("MainToggle4"));
    Frames(30);
    auto* zoom = engine::FindObjectOfType<ScrollRectPinchZoom>();
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(UiTestDriver::Click("ZoomInButton"));
    EXPECT_GT(zoom->CurrentScale(), 1.0f);
    Frames(5);
    shot("mastery-zoomed");

    // Declared outside the loop because the callback captures it by reference; with one closed
    // dialogue for each of the two screen sizes it must end at 2.
    int read = 0;
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        // The size changes while the scene keeps running, so the second pass shows the dialogue
        // and the options in a layout that had to adapt.
        engine::Screen::SetSize(w, h);
        ASSERT_TRUE(CharacterDialoguePanel::ShowArcherLine(std::string(CharacterDialoguePanel::ArcherSummonSoulsLine),
                                                           [&] { ++read; }));
        Frames(20);
        shot("dialogue");
        // Pressing the dimmer dismisses the dialogue. It lies over the other screens, so it has to
        // be gone, after the 20 frames that follow, before the options button can be clicked.
        ASSERT_TRUE(UiTestDriver::Click("Dimmer"));
        Frames(20);
        ASSERT_TRUE(UiTestDriver::Click("OptionsButton"));
        Frames(5);
        shot("options");
        ASSERT_TRUE(UiTestDriver::Click("OptionsCloseButton"));
    }
    EXPECT_EQ(read, 2);
}

}  // namespace
