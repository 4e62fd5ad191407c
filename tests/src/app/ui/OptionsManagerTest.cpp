/*
 * Runs the options manager against a small hand-built panel and checks each setting both where it
 * takes effect and where it is saved. Wake builds the objects, wires them and activates the
 * manager, which then reads the saved settings and applies them. Values a test wants found at
 * start must therefore be stored before Wake, and a later start is played by Restart followed by
 * another Wake. Some settings also live in statics that outlast a Restart, so a test of saved
 * values has to reset those too.
 */
#include "app/ui/OptionsManager.h"

#include <gtest/gtest.h>

#include <string>

#include "app/save/PPAdapter.h"
#include "engine/core/Application.h"
#include "engine/core/Camera.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Notifications.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "services/NotificationManager.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

// The options panel as the game scene lays it out, in miniature: two switches built, two
// copied when the manager wakes, the quality button with its meter, a camera and a volume.
class Options : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // Fixed facts keep the result independent of the machine the tests run on; both the first
        // start and the Auto setting expect High.
        engine::DeviceInfo::SetFacts(engine::DeviceFacts{16, 16384, 8192, "1.0"});  // a High-tier device
    }
    void TearDown() override {
        // Drops the fixed facts again so they don't reach tests outside this fixture.
        engine::DeviceInfo::SetFacts(std::nullopt);
        SaveTest::TearDown();
    }
    OptionsManager* Wake() {
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camera = camGo->AddComponent<engine::Camera>();
        volume = camGo->AddComponent<engine::PostProcessVolume>();
        // A weight other than 1 shows whether the manager keeps the scene's own value when
        // post-processing is on or writes a full one.
        volume->weight = 0.8f;
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas", 0, {0, 0});
        auto* list = engine::UiFactory::CreateNode("ToggleList", &canvas->transform());
        damage = engine::UiFactory::CreateToggle("DamageTextToggle", &list->transform());
        // This switch is the source of the copies, so it needs a label child for them to carry
        // their own text.
        engine::UiFactory::CreateLabel("Label", &damage->transform(), "Damage Numbers");
        notify = engine::UiFactory::CreateToggle("OfflineNotificationToggle", &list->transform());
        quality = engine::UiFactory::CreateButton("QualityButton", &canvas->transform(), "");
        auto* meter = engine::UiFactory::CreateNode("QualityMeterContainer", &quality->transform());
        // The blocks are not handed to the manager; it has to find them under the meter by itself,
        // and each needs a panel group because lighting is read from the group.
        for (int i = 0; i < 4; ++i) {
            auto* block = engine::UiFactory::CreateNode("Block" + std::to_string(i), &meter->transform());
            block->gameObject()->AddComponent<engine::PanelGroup>();
        }
        auto* go = engine::GameObject::Create("OptionsManager");
        // Inactive until the fields are set, because the manager reads them when it wakes.
        go->SetActive(false);
        options = go->AddComponent<OptionsManager>();
        options->damageTextToggle = damage;
        options->offlineNotificationToggle = notify;
        options->qualityButton = quality;
        options->qualityButtonText = quality->GetComponentInChildren<engine::Label>(true);
        go->SetActive(true);
        return options;
    }
    std::string Label() const { return options->qualityButtonText->text(); }
    int Lit() const {
        int n = 0;
        // The comparison yields 0 or 1, so the sum counts blocks that are both fully opaque and
        // blocking raycasts; a half-faded block counts as unlit.
        for (const auto& b : options->qualityMeterBlocks) n += b->alpha == 1 && b->blocksRaycasts;
        return n;
    }
    // Both the camera's flag and the volume's weight must agree, so switching off either one reads
    // as off.
    bool PostProcessingOn() const { return camera->renderPostProcessing && volume->weight > 0; }

    engine::Camera* camera = nullptr;
    engine::PostProcessVolume* volume = nullptr;
    engine::Toggle *damage = nullptr, *notify = nullptr;
    engine::Button* quality = nullptr;
    OptionsManager* options = nullptr;
};

TEST_F(Options, AFirstStartShowsDefaultsAtHighQualityAndSavesTheSelection) {
    Wake();
    EXPECT_TRUE(OptionsManager::showDamageText);
    EXPECT_TRUE(damage->isOn());
    EXPECT_FALSE(OptionsManager::IsBossHudEnabled());
    EXPECT_FALSE(notify->isOn());
    EXPECT_EQ(Label(), "Quality: High");
    ASSERT_EQ(options->qualityMeterBlocks.size(), 4u);
    EXPECT_EQ(Lit(), 4);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_TRUE(PostProcessingOn());
    EXPECT_FLOAT_EQ(volume->weight, 0.8f);
    // The selection has Auto at 0 and so runs one ahead of the level: High is selection 3 but
    // level 2.
    EXPECT_EQ(PPAdapter::GetInt("QualitySelectionMode", -1), 3);
    EXPECT_EQ(PPAdapter::GetInt("QualityLevel", -1), 2);
    // The two missing switches were copied from the first, with their own labels and names.
    ASSERT_TRUE(options->postProcessingToggle);
    ASSERT_TRUE(options->bossHudToggle);
    EXPECT_EQ(options->postProcessingToggle->gameObject()->name(), "PostProcessingToggle");
    EXPECT_EQ(options->bossHudToggle->gameObject()->name(), "SkilltreeQuickSkillToggle");
    EXPECT_EQ(options->bossHudToggle->GetComponentInChildren<engine::Label>(true)->text(), "Boss HUD");
    // The damage and notification switches hold places 0 and 1 in the list, so the copy comes
    // right after them.
    EXPECT_EQ(options->postProcessingToggle->transform().GetSiblingIndex(), 2);
    EXPECT_TRUE(options->postProcessingToggle->isOn());
}

TEST_F(Options, TheQualityButtonStepsAutoLowMediumHighWithRateMeterAndPostProcessing) {
    Wake();
    struct Step {
        const char* label;
        int blocks, fps;
        bool postProcessing;
        // The -1 is the fallback for a key that was not written. Going from High to Auto leaves
        // post-processing on and writes nothing, Low writes 0, Medium keeps that 0, and High
        // writes 1.
        int savedPostProcessing;  // saved only when the quality switched it
        int savedSelection, savedLevel;
    } steps[] = {
        {"Quality: Auto (High)", 1, 60, true, -1, 0, 2},
        {"Quality: Low", 2, 30, false, 0, 1, 0},
        {"Quality: Medium", 3, 45, false, 0, 2, 1},
        {"Quality: High", 4, 60, true, 1, 3, 2},
    };
    // The manager starts at High, so the first click wraps round to Auto and four clicks visit
    // each setting once, ending where it began.
    for (const Step& s : steps) {
        options->OnQualityButtonClicked();
        EXPECT_EQ(Label(), s.label);
        EXPECT_EQ(Lit(), s.blocks) << s.label;
        EXPECT_EQ(engine::Application::targetFrameRate(), s.fps) << s.label;
        EXPECT_EQ(PostProcessingOn(), s.postProcessing) << s.label;
        EXPECT_EQ(options->postProcessingToggle->isOn(), s.postProcessing) << s.label;
        EXPECT_EQ(PPAdapter::GetInt("PostProcessingEnabled", -1), s.savedPostProcessing) << s.label;
        EXPECT_EQ(PPAdapter::GetInt("QualitySelectionMode", -1), s.savedSelection) << s.label;
        EXPECT_EQ(PPAdapter::GetInt("QualityLevel", -1), s.savedLevel) << s.label;
    }
}

TEST_F(Options, AnOlderQualityLevelAloneStartsThereAndBecomesASelection) {
    // With the level stored and no selection, level 1 has to turn into selection 2, since Auto
    // takes selection 0.
    PPAdapter::SetInt("QualityLevel", 1);
    Wake();
    EXPECT_EQ(Label(), "Quality: Medium");
    EXPECT_EQ(engine::Application::targetFrameRate(), 45);
    EXPECT_EQ(Lit(), 3);
    EXPECT_EQ(PPAdapter::GetInt("QualitySelectionMode", -1), 2);
    EXPECT_FALSE(PostProcessingOn());
}

TEST_F(Options, PostProcessingSwitchedOnByHandLastsUntilTheNextStart) {
    // Medium turns post-processing off, so the change by hand goes against the quality setting. It
    // is saved as 1, yet the next start applies Medium again and writes 0 over it.
    PPAdapter::SetInt("QualitySelectionMode", 2);
    Wake();
    options->postProcessingToggle->SetIsOn(true);
    EXPECT_TRUE(PostProcessingOn());
    EXPECT_EQ(PPAdapter::GetInt("PostProcessingEnabled", -1), 1);
    Restart();
    Wake();
    EXPECT_FALSE(options->postProcessingToggle->isOn());
    EXPECT_FALSE(PostProcessingOn());
    EXPECT_EQ(PPAdapter::GetInt("PostProcessingEnabled", -1), 0);
}

TEST_F(Options, SwitchesApplyAndSaveAndComeBackAfterARestart) {
    Wake();
    damage->SetIsOn(false);
    options->bossHudToggle->SetIsOn(true);
    EXPECT_FALSE(OptionsManager::showDamageText);
    EXPECT_TRUE(OptionsManager::IsBossHudEnabled());
    Restart();
    // Without this the old static values would still be there after Restart, and the checks would
    // pass even if nothing had been saved.
    OptionsManager::ResetStatics();  // a new process
    Wake();
    EXPECT_FALSE(OptionsManager::showDamageText);
    EXPECT_FALSE(damage->isOn());
    EXPECT_TRUE(OptionsManager::IsBossHudEnabled());
    EXPECT_TRUE(options->bossHudToggle->isOn());
}

TEST_F(Options, NotificationsAskForThePermissionAndARefusalFlipsTheSwitchBack) {
    // The manager must exist before the switch is used; without one the switch goes straight back
    // off, as the last test shows.
    NotificationManager::EnsureInstance();
    Wake();
    engine::Notifications::SetPermissionAnswer(false);
    notify->SetIsOn(true);
    // The answer to the permission request comes some frames after the switch is moved, so the
    // result can't be read at once.
    Frames(5);
    EXPECT_FALSE(notify->isOn());
    EXPECT_EQ(PPAdapter::GetInt("OfflineNotificationsEnabled", -1), 0);
    EXPECT_TRUE(engine::Notifications::Scheduled().empty());

    Restart();
    NotificationManager::EnsureInstance();
    Wake();
    engine::Notifications::SetPermissionAnswer(true);
    notify->SetIsOn(true);
    Frames(5);
    EXPECT_TRUE(notify->isOn());
    EXPECT_EQ(PPAdapter::GetInt("OfflineNotificationsEnabled", -1), 1);
    EXPECT_EQ(engine::Notifications::Scheduled().size(), 2u);

    // Switching off needs no permission: the save and the cancelling of both notifications are
    // checked with no frame in between.
    notify->SetIsOn(false);
    EXPECT_EQ(PPAdapter::GetInt("OfflineNotificationsEnabled", -1), 0);
    EXPECT_TRUE(engine::Notifications::Scheduled().empty());
}

TEST_F(Options, WithoutANotificationManagerTheSwitchGoesBackOff) {
    Wake();
    // No frame is stepped here, so the switch has to be back off by the time this call returns.
    notify->SetIsOn(true);
    EXPECT_FALSE(notify->isOn());
    EXPECT_EQ(PPAdapter::GetInt("OfflineNotificationsEnabled", -1), 0);
}

}  // namespace
