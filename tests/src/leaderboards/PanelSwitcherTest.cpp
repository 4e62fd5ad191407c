/*
 * Drives the panel switcher through a small screen with three toggles and three panels, using real
 * clicks, and checks which panel is visible, how the toggles are coloured and which board the
 * manager shows. Set-up leaves the screen inactive and the switcher unwired. A test then fills the
 * fields and activates the screen, since opening it is what selects the starting panel.
 */
#include "leaderboards/PanelSwitcher.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiTestDriver.h"
#include "leaderboards/LeaderboardManagerBody.h"

namespace {

using Board = LeaderboardManagerBody::LeaderboardView;

class RankScreen : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        boards = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
        auto* canvas = PixelCanvas();
        screen = Node("RankScreen", &canvas->transform(), {600, 500});
        // The screen is inactive before the switcher is added, so the component does not start
        // while its fields are still null.
        screen->gameObject()->SetActive(false);
        const char* names[3] = {"Daily", "Board", "Eternal"};
        for (int i = 0; i < 3; ++i) {
            toggles[i] = engine::UiFactory::CreateToggle(names[i], &screen->transform());
            // The toggles sit at x = -150, 0 and 150, so that a click on one does not hit its
            // neighbour.
            engine::RectTransform::Of(toggles[i]->gameObject())->anchoredPosition = {-150.0f + 150 * i, 200};
            panels[i] = Node(std::string(names[i]) + "Panel", &screen->transform(), {500, 300})->gameObject();
        }
        switcher = screen->gameObject()->AddComponent<PanelSwitcher>();
    }
    void WireAndOpen() {
        switcher->dailyToggle = toggles[0];
        switcher->leaderboardToggle = toggles[1];
        switcher->extraToggle = toggles[2];
        switcher->dailyRewardPanel = panels[0];
        switcher->leaderboardPanel = panels[1];
        switcher->extraPanel = panels[2];
        screen->gameObject()->SetActive(true);
        Frame();
    }
    // Gives the index of the visible panel, but -1 when none or more than one is active, so
    // comparing with an index also proves that the other two are hidden.
    int Shown() const {
        int shown = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (panels[i]->activeSelf()) shown = i, ++count;
        return count == 1 ? shown : -1;
    }
    // The cast is unchecked and relies on the toggle's target graphic being an Image.
    engine::Color ColourOf(int i) const { return static_cast<engine::Image*>(toggles[i]->targetGraphic())->color; }

    LeaderboardManagerBody* boards = nullptr;
    engine::RectTransform* screen = nullptr;
    engine::Toggle* toggles[3] = {};
    engine::GameObject* panels[3] = {};
    PanelSwitcher* switcher = nullptr;
};

TEST_F(RankScreen, OpensOnDailyRewardsAndTheStandardBoardAndTheExtraEntryShowsTheEternalBoard) {
    // The starting state is deliberately the opposite of the expected one, with the extra toggle
    // on and the eternal board shown, so the checks fail if opening does not reset both.
    toggles[2]->SetIsOnWithoutNotify(true);
    boards->ShowEternalWaveLeaderboard();
    WireAndOpen();
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_FALSE(toggles[2]->isOn());
    EXPECT_EQ(boards->boardView(), Board::Standard);
    EXPECT_EQ(ColourOf(0), switcher->activeColor);
    EXPECT_EQ(ColourOf(2), switcher->inactiveColor);

    EXPECT_TRUE(engine::UiTestDriver::Click(toggles[2]->gameObject()));
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(boards->boardView(), Board::EternalWave);
    EXPECT_EQ(ColourOf(2), switcher->activeColor);
    EXPECT_EQ(ColourOf(0), switcher->inactiveColor);

    // Leaving the extra entry must also take the manager back to the standard board, not just swap
    // the panels.
    EXPECT_TRUE(engine::UiTestDriver::Click(toggles[1]->gameObject()));
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(boards->boardView(), Board::Standard);

    screen->gameObject()->SetActive(false);  // reopening goes back to the daily rewards
    screen->gameObject()->SetActive(true);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(RankScreen, WithoutAnyControlTheDailyPanelStaysAndTheWarningIsLoggedOnce) {
    // The capture starts before the screen is activated, or a warning logged on opening would be
    // missed.
    engine::LogCapture log;
    switcher->dailyRewardPanel = panels[0];
    switcher->leaderboardPanel = panels[1];
    switcher->extraPanel = panels[2];
    screen->gameObject()->SetActive(true);
    // Several frames pass so that a warning repeated per frame would raise the count above 1.
    Frames(3);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(log.Count("[PanelSwitcher] Keine Buttons oder Toggles gesetzt \xE2\x80\x93 es bleibt immer "
                        "DailyRewardPanel sichtbar."),
              1);
}

}  // namespace
