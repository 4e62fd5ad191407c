/*
 * The damage meter is exercised inside the game scene, through taps on its own controls rather
 * than direct calls to open or reset it. The meter comes from DamageMeterManager::Instance with
 * its references already set by the scene. The single test walks through one sequence, locked,
 * unlocked, opened, reset and closed, and each step relies on the state left by the one before.
 */
#include <gtest/gtest.h>

#include "combat/feedback/DamageBar.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "src/combat/QuietGameScene.h"

namespace {

using engine::UiTestDriver;

class DamageMeterScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        QuietGameScene::SetUp();
        // The quiet scene never runs its loading screen off; it would take every tap.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
    }
};

TEST_F(DamageMeterScene, UnlockedMeterOpensFromItsButtonDrawsBarsAndResets) {
    DamageMeterManager* meter = DamageMeterManager::Instance;
    ASSERT_NE(meter, nullptr);
    ASSERT_TRUE(meter->panelToToggle && meter->visibilityToggle && meter->secondButton && meter->resetButton);
    // Locked on a fresh save: neither control shows.
    EXPECT_FALSE(meter->IsUnlocked());
    EXPECT_FALSE(meter->secondButton->gameObject()->activeInHierarchy());
    EXPECT_FALSE(meter->visibilityToggle->gameObject()->activeInHierarchy());

    meter->UnlockDamageMeter();
    // Unlocking shows the button but does not open the panel; that takes a tap.
    EXPECT_TRUE(meter->secondButton->gameObject()->activeInHierarchy());
    EXPECT_FALSE(meter->panelToToggle->activeSelf());

    meter->ReportDamage({"Arrow", 300, std::nullopt});
    meter->ReportDamage({"Burn", 100, std::nullopt});
    Frame();
    EXPECT_TRUE(meter->ActiveBars().empty());  // nothing drawn while hidden

    // The tap must open the panel and switch the toggle on with it, so the two controls agree on
    // whether the meter is showing.
    ASSERT_TRUE(UiTestDriver::Click(meter->secondButton->gameObject()));
    EXPECT_TRUE(meter->panelToToggle->activeSelf());
    EXPECT_TRUE(meter->visibilityToggle->isOn());
    Frames(20);
    const auto& bars = meter->ActiveBars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0]->nameLabel->text(), "Arrow");
    EXPECT_EQ(bars[1]->nameLabel->text(), "Burn");
    EXPECT_EQ(bars[0]->transform().parent(), &meter->barsParent->transform());
    // Arrow has 300 of 400 and Burn 100, so their targets stand for 75% and 25%.
    EXPECT_GT(bars[0]->TargetWidth(), bars[1]->TargetWidth());

    ASSERT_TRUE(UiTestDriver::Click(meter->resetButton->gameObject()));
    EXPECT_EQ(meter->TotalFor("Arrow"), engine::BigDouble::Zero);
    EXPECT_FALSE(bars[0]->gameObject()->activeSelf());

    // The same button closes the panel again and takes the toggle back to off.
    ASSERT_TRUE(UiTestDriver::Click(meter->secondButton->gameObject()));
    EXPECT_FALSE(meter->panelToToggle->activeSelf());
    EXPECT_FALSE(meter->visibilityToggle->isOn());
}

}  // namespace
