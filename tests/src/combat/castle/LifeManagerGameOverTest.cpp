/*
 * Follows the castle's death through its two outcomes: the game-over panel with its saved "don't
 * show again" choice, or the revive flow while an eternal run is on. The fixture builds the
 * panel's pieces, hands them to the life manager and runs its two panel start-up steps. Tests then
 * kill the castle or open the panel directly, press its buttons by raising their events, and read
 * the panel, the text, the stored key and the spawner's state.
 */
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiFactory.h"
#include "src/combat/CombatTestField.h"
#include "run/EnemySpawner.h"
#include "src/run/SpawnerProbe.h"

namespace {

class CastleGameOver : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        // The key outlives a single test, and start-up reads it, so it has to go before Wire runs.
        MyGame::PPAdapter::DeleteKey(LifeManager::GameOverPanelPrefKey);
        Wire();
    }
    // The panel pieces, then the castle's start-up steps as a fresh scene takes them.
    void Wire() {
        auto* ui = engine::UiFactory::CreateCanvas("UI", 60);
        auto* panel = engine::UiFactory::CreateNode("Panel", &ui->transform());
        group = panel->gameObject()->AddComponent<engine::PanelGroup>();
        life->gameOverPanel = panel->gameObject();
        life->gameOverOkButton = engine::UiFactory::CreateButton("Ok", &panel->transform(), "OK");
        life->gameOverBackgroundCloseButton = engine::UiFactory::CreateButton("Back", &panel->transform(), "");
        toggle = engine::UiFactory::CreateToggle("Toggle", &panel->transform(), false);
        life->dontShowAgainToggle = toggle;
        // The text hangs on the canvas, not under the panel, so it can be seen while the panel is
        // hidden.
        text = engine::UiFactory::CreateLabel("Text", &ui->transform(), "");
        text->gameObject()->SetActive(false);
        life->gameOverText = text;
        // Both steps use the fields assigned above and so come last.
        life->WakeGameOverPanel();
        life->StartGameOverPanel();
    }
    // Ten times the full health makes the blow deadly even with some damage reduction.
    void Fall() { life->DeductLife(life->maxHealth * 10, nullptr); }
    engine::PanelGroup* group = nullptr;
    engine::Toggle* toggle = nullptr;
    engine::Label* text = nullptr;
};

TEST_F(CastleGameOver, PanelFirstThenTheSavedChoiceShowsOnlyTheText) {
    EXPECT_FALSE(life->gameOverPanel->activeSelf());
    Fall();
    EXPECT_EQ(life->currentHealth, life->maxHealth);  // refilled in the same frame
    EXPECT_TRUE(life->isInvulnerable);                // the run loop's two seconds
    EXPECT_TRUE(spawner->IsGameOver());
    EXPECT_TRUE(life->gameOverPanel->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FALSE(text->gameObject()->activeSelf());

    // Flipping the switch alone stores nothing for good; pressing OK writes 1 under the key.
    toggle->SetIsOn(true);
    life->gameOverOkButton->onClick.Raise();
    EXPECT_FALSE(life->gameOverPanel->activeSelf());
    EXPECT_EQ(MyGame::PPAdapter::GetInt(LifeManager::GameOverPanelPrefKey, 0), 1);
    // Forty frames are about 0.67 s, past the half second of recovery. With the next hundred it
    // makes 2.33 s, past the two seconds of invulnerability.
    Frames(40);
    EXPECT_FALSE(spawner->IsGameOver());  // recovered after half a second
    Frames(100);                      // past the game over's invulnerability
    EXPECT_FALSE(life->isInvulnerable);

    // A later death, also after a fresh start, shows only the text for half a second.
    life->suppressGameOverPanelThisRun = false;
    life->StartGameOverPanel();
    EXPECT_TRUE(toggle->isOn());
    Fall();
    EXPECT_FALSE(life->gameOverPanel->activeSelf());
    EXPECT_TRUE(text->gameObject()->activeSelf());
    EXPECT_EQ(text->text(), "Grow stronger!");
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 1}));
    Frames(40);
    EXPECT_FALSE(text->gameObject()->activeSelf());
}

TEST_F(CastleGameOver, OkWithTheSwitchOffDeletesTheKeyAndTheBackgroundSavesNothing) {
    MyGame::PPAdapter::SetInt(LifeManager::GameOverPanelPrefKey, 1);
    life->StartGameOverPanel();
    // With the flag cleared the panel opens in spite of the stored choice.
    life->suppressGameOverPanelThisRun = false;
    life->ShowGameOverPanel();
    toggle->SetIsOn(false);
    life->gameOverBackgroundCloseButton->onClick.Raise();
    EXPECT_FALSE(life->gameOverPanel->activeSelf());
    // The switch was off when the background closed the panel, yet the key is still there: that
    // way out saves nothing.
    EXPECT_TRUE(MyGame::PPAdapter::HasKey(LifeManager::GameOverPanelPrefKey));
    life->ShowGameOverPanel();
    life->gameOverOkButton->onClick.Raise();
    // OK with the switch off removes the key instead of storing 0.
    EXPECT_FALSE(MyGame::PPAdapter::HasKey(LifeManager::GameOverPanelPrefKey));
    EXPECT_FALSE(life->suppressGameOverPanelThisRun);
}

TEST_F(CastleGameOver, DeathInAnEternalRunGoesToTheReviveFlow) {
    const std::pair<const char*, void (*)(EnemySpawner*, bool)> cases[] = {
        {"boost running", &spawnerprobe::SetPrestigeBoost}, {"paused by a revive", &spawnerprobe::SetPrestigeSuspended}};
    for (auto [what, flag] : cases) {
        SCOPED_TRACE(what);
        // Both flags are cleared before one is set, so each case shows that its own flag is enough
        // to lead to the revive.
        spawnerprobe::SetPrestigeBoost(spawner, false);
        spawnerprobe::SetPrestigeSuspended(spawner, false);
        flag(spawner, true);
        // The count runs on from case to case, so the check is on the increase.
        const int panels = spawnerprobe::RevivePanelsShown(spawner);
        // The case before leaves the castle dead, and it must be alive again to die once more.
        life->currentHealth = life->maxHealth;
        Fall();
        EXPECT_EQ(spawnerprobe::RevivePanelsShown(spawner), panels + 1);
        EXPECT_TRUE(life->IsPlayerDead());  // the run loop revives, not the castle
        EXPECT_FALSE(spawner->IsGameOver());
        EXPECT_FALSE(life->gameOverPanel->activeSelf());
        EXPECT_FALSE(text->gameObject()->activeSelf());
    }
}

TEST_F(CastleGameOver, ThePanelsButtonsAndSwitchAnswerOnlyToTheCastle) {
    int stray = 0;
    // These listeners join after the fixture's start-up. Running StartGameOverPanel again must
    // drop them and attach the castle's own, which is why the count stays at 0 through every
    // press.
    auto a = life->gameOverOkButton->onClick.Subscribe([&] { ++stray; });
    auto b = life->gameOverBackgroundCloseButton->onClick.Subscribe([&] { ++stray; });
    auto c = toggle->onValueChanged.Subscribe([&](bool) { ++stray; });
    life->StartGameOverPanel();
    life->ShowGameOverPanel();
    toggle->SetIsOn(true);
    // The flip reaches the castle as a pending choice, and OK makes it count. Closing by the
    // background in between does not lose it, so the panel is suppressed at the end.
    EXPECT_TRUE(life->dontShowAgainPendingChoice);
    life->gameOverBackgroundCloseButton->onClick.Raise();
    life->ShowGameOverPanel();
    life->gameOverOkButton->onClick.Raise();
    EXPECT_EQ(stray, 0);
    EXPECT_TRUE(life->suppressGameOverPanelThisRun);
}

}  // namespace
