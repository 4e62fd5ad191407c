// The flask and its buff panel on the game screen, as a player reaches them.
#include <gtest/gtest.h>

#include "support/LedgerReads.h"

#include <cstdlib>
#include <string>

#include "app/boot/LoadingScreen.h"
#include "app/ui/TooltipSystem.h"
#include "combat/archer/Archer.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTestDriver.h"
#include "flask/FlaskBuff.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "src/combat/QuietGameScene.h"

using engine::UiTestDriver;

namespace {

class FlaskScreen : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // The default store is reset before the scene is built, because the flask reads its saved
        // state as it wakes.
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        // The loading screen is switched off so that it does not lie over the buttons the tests
        // tap.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(2);
        flask = FlaskManagerBody::Running();
        bank = SoulBank::Instance;
        buffs = FlaskBuff::Instance;
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the three pointers without checking them again.
        ASSERT_TRUE(flask && bank && buffs);
    }
    // Pictures are written only when the environment variable names a folder; otherwise the call
    // does nothing. A failed assert here leaves just this helper, not the test that called it.
    void Shot(const std::string& name, int w, int h) {
        if (const char* keep = std::getenv("VELLISK_SHOT_DIR")) {
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/" + name + ".png", w, h, &err)) << err;
        }
    }
    FlaskManagerBody* flask = nullptr;
    SoulBank* bank = nullptr;
    FlaskBuff* buffs = nullptr;
};

TEST_F(FlaskScreen, ATapOnAFillingFlaskShowsHowFullItIs) {
    // The percentage below rests on this capacity: one soul of two is 50%.
    ASSERT_EQ(bank->CapacityPerSlider, 2);
    bank->SetTotal(1);
    ASSERT_TRUE(UiTestDriver::Click(flask->SliderButton()->gameObject()));
    Frame();
    ASSERT_TRUE(TooltipSystem::Instance && TooltipSystem::Instance->IsVisible());
    EXPECT_EQ(TooltipSystem::Instance->tooltipText->text(), "50%");
    EXPECT_FLOAT_EQ(flask->gauge.Bound().soulSlider->value(), 1);
    EXPECT_FALSE(flask->gauge.Bound().globeFullEffect->activeSelf());
    // No second tap and no frame follow, so the tooltip and the full effect must change within the
    // Add call itself.
    bank->Add(1);
    EXPECT_EQ(TooltipSystem::Instance->tooltipText->text(), "100%") << "the shown tooltip follows the souls";
    EXPECT_TRUE(flask->gauge.Bound().globeFullEffect->activeSelf());
    Shot("i36-flask-tap-1080", 1080, 1920);
}

TEST_F(FlaskScreen, ABuffStartsFromItsPanelAndReachesTheArcher) {
    Frames(3);
    // The panel is opened only once the buffs have loaded their state, so the texts below show
    // that state.
    ASSERT_TRUE(buffs->_stateLoaded);
    ASSERT_TRUE(UiTestDriver::Click("FlaskBuffsButton"));
    Frame();
    ASSERT_TRUE(buffs->flaskPanel->activeSelf());
    const FlaskBuff::View& attack = buffs->views[FlaskBuff::AttackDamage];
    ASSERT_TRUE(attack.button);
    EXPECT_EQ(attack.buttonText->text(), "Activate\nFree");
    EXPECT_EQ(attack.levelText->text(), "Lvl 0/50");
    ASSERT_TRUE(UiTestDriver::Click(attack.button->gameObject()));
    Frames(2);
    EXPECT_TRUE(buffs->IsActive(FlaskBuff::AttackDamage));
    EXPECT_EQ(attack.levelText->text(), "Lvl 1/50");
    // One of three charges is used up by the start. Only the first five characters are compared,
    // which leaves the rest of the label free to change.
    EXPECT_EQ(attack.chargesText->text().substr(0, 5), "(2/3)");
    // Only the start of the text is looked for, since the remaining time goes on counting down.
    EXPECT_NE(attack.buttonText->text().find("Buff active: 1"), std::string::npos);
    ASSERT_NE(Archer::Instance, nullptr);
    // Two separate entries reach the ledger under the same stat: 0.01 from the flask at buff level
    // 1, and 0.5 from the running buff. Reading them by source shows that neither is missing or
    // counted twice.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::FlaskAttackBonus, SourceKind::Flask), 0.01f);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::FlaskAttackBonus, SourceKind::FlaskBuff), 0.5f);
    Shot("i36-buff-panel-720", 720, 1280);
}

}  // namespace
