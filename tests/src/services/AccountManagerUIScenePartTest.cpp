// The account section as the game scene builds it in the options.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/data/PrefStore.h"
#include "engine/net/Reachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTestDriver.h"
#include "services/AccountManagerUI.h"
#include "services/CloudPrefsBridge.h"
#include "src/combat/QuietGameScene.h"

namespace {

using engine::UiTestDriver;

class AccountScene : public vtest::QuietGameScene {
protected:
    // The base SetUp is deliberately not called here. It runs inside Load, so a test must call
    // Load before it looks for any scene object; until then only the screen size and the default
    // store are set.
    void SetUp() override {
        engine::Screen::SetSize(720, 1280);
        engine::PrefStore::SetDefault(nullptr);
    }
    void Load() {
        CloudPrefsBridge::FillShellHooks();  // the boot scene, which these tests skip, fills them
        // The shell hooks have to be filled before this call, because it brings up the scene whose
        // account panel reads them.
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        // Reports the device as offline, so the press on the sign-in button ends at the "needs
        // internet" line without opening a real sign-in. TearDown puts the normal source back.
        engine::Reachability::SetSource([] { return false; });
        Frames(2);
    }
    void TearDown() override {
        QuietGameScene::TearDown();
        engine::Reachability::ResetSource();
        engine::PrefStore::SetDefault(nullptr);
    }
};

TEST_F(AccountScene, PausedTheOptionsShowNoAccountSection) {
    Load();
    auto* panel = engine::FindObjectOfType<AccountManagerUI>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(UiTestDriver::Click("OptionsButton"));
    Frames(2);
    ASSERT_NE(panel->Section(), nullptr);
    EXPECT_EQ(panel->Section()->name(), "AccountSection");
    EXPECT_FALSE(panel->Section()->activeSelf());
    // A hidden section could still react if its button were wired, so the listener count is
    // checked as well as the visibility.
    EXPECT_EQ(panel->signInOutButton->onClick.ListenerCount(), 0u);
}

TEST_F(AccountScene, SwitchedOnTheSectionSitsUnderTheSwitches) {
    Load();
    // Switched on for the rest of the run; the panel wakes again as a fresh scene's would.
    CloudPrefsBridge::SetCloudSavePausedForTests(false);
    auto* panel = engine::FindObjectOfType<AccountManagerUI>();
    ASSERT_NE(panel, nullptr);
    panel->gameObject()->SetActive(false);
    panel->gameObject()->SetActive(true);
    ASSERT_TRUE(UiTestDriver::Click("OptionsButton"));
    Frames(3);
    EXPECT_TRUE(panel->Section()->activeInHierarchy());
    EXPECT_EQ(panel->statusText->text(), "Cloud Save off");
    EXPECT_EQ(panel->signInOutLabel->text(), "Sign In");
    EXPECT_FALSE(panel->linkButton->gameObject()->activeSelf());
    ASSERT_TRUE(UiTestDriver::Click("CloudSignInButton"));
    Frames(2);
    EXPECT_EQ(panel->statusText->text(), "Cloud Save needs internet.");
    // The picture is taken only when the variable names a folder; an ordinary run skips this block
    // and writes no file.
    if (const char* keep = std::getenv("VELLISK_SHOT_DIR")) {
        std::string err;
        EXPECT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/options-account-720.png", 720, 1280, &err))
            << err;
    }
}

}  // namespace
