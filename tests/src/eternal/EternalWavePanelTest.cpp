// The eternal wave's intro panel: shown during the boost until "don't show again", pausing the
// game while open and giving back the speed the player chose.
#include "eternal/EternalWavePanel.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/time/TimeScaleArbiter.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "eternal/EternalSaves.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

class IntroPanel : public savetest::SaveTest {
protected:
    // The time scale is static state and outlives a test, so it is reset both before and after.
    // The panel's parts are attached after the component is added, and the first ShowIfNeeded
    // comes later still.
    void SetUp() override {
        SaveTest::SetUp();
        TimeScaleArbiter::Reset();
        engine::GameObject* root = engine::GameObject::Create("Intro");
        root->AddComponent<engine::RectTransform>();
        auto* group = root->AddComponent<engine::PanelGroup>();
        panel = root->AddComponent<EternalWavePanel>();
        panel->group = group;
        panel->title = engine::UiFactory::CreateLabel("Title", &root->transform(), "");
        panel->body = engine::UiFactory::CreateLabel("Body", &root->transform(), "");
        panel->okButton = engine::UiFactory::CreateButton("Ok", &root->transform(), "Let's Begin");
        panel->dontShowAgainToggle = engine::UiFactory::CreateToggle("DontShowAgain", &root->transform(), false);
    }
    void TearDown() override {
        TimeScaleArbiter::Reset();
        SaveTest::TearDown();
    }
    EternalWavePanel* panel = nullptr;
};

TEST_F(IntroPanel, ShowsDuringTheBoostPausesAndClosingWithTheToggleKeepsItClosed) {
    EXPECT_FALSE(panel->gameObject()->activeSelf()) << "hidden when made";
    // A speed other than the default of 1 makes restoring the player's speed distinguishable from
    // a plain reset.
    TimeScaleArbiter::SetGameSpeed(2);
    panel->ShowIfNeeded(false, nullptr);
    EXPECT_FALSE(panel->gameObject()->activeSelf()) << "not outside the boost";

    panel->ShowIfNeeded(true, nullptr);
    ASSERT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(panel->title->text(), "ETERNAL WAVE");
    EXPECT_FLOAT_EQ(TimeScaleArbiter::Applied(), 0) << "paused while open";
    // The press closes the panel and lifts the pause within the call; no frame has to pass.
    panel->okButton->Press();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(TimeScaleArbiter::Applied(), 2) << "the chosen speed again, not 1";
    EXPECT_EQ(EternalSaves::HideEternalWaveHint.Get(), 0) << "the toggle was off";

    panel->ShowIfNeeded(true, nullptr);
    // Set without a notification, so the panel cannot learn of it from a change event. It has to
    // read the toggle when the button is pressed.
    panel->dontShowAgainToggle->SetIsOnWithoutNotify(true);
    panel->okButton->Press();
    EXPECT_EQ(EternalSaves::HideEternalWaveHint.Get(), 1);
    Restart();
    // Read by its literal key after the restart, which pins the stored name as well as the value.
    // Renaming the key would lose the choice players have already saved.
    EXPECT_EQ(MyGame::PPAdapter::GetInt("HideEternalWaveHint"), 1) << "kept by the store";
}

TEST_F(IntroPanel, AfterDontShowAgainItStaysClosed) {
    // The flag is written straight to the save, so this covers a player who made the choice in an
    // earlier run.
    EternalSaves::HideEternalWaveHint.Set(1);
    panel->ShowIfNeeded(true, nullptr);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    // A panel that stays closed must not pause either: the speed is still the default of 1.
    EXPECT_FLOAT_EQ(TimeScaleArbiter::Applied(), 1);
}

}  // namespace
