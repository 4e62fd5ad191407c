// The draw screen's own rules on a flask without a game scene: the loadout tabs, the tablet
// test, the two views and the card row's lift, the level browser and the reroll button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskSaveKeys.h"
#include "src/flask/FlaskTestSupport.h"

namespace {

using flasktest::DefaultLevels;

// Binds hand-made widgets to a flask's draw panel and checks what the panel does to them: text,
// colour, active state and position. The first fixture covers the loadout tabs and the tablet
// rule, which needs no widgets; the second builds a fuller set of views, with the saved level as
// its input. Widgets go in through the callback given to MakeFlask, and the tests then call a
// panel method or flip a toggle and look at the result. The save slot and the saved values are
// global, so the test that changes the slot sets it back.
class FlaskDrawPanelTest : public flasktest::FlaskTest {
protected:
    void SetUp() override {
        FlaskTest::SetUp();
        Bound(MakeBank(), 20, 1);
    }
};

TEST_F(FlaskDrawPanelTest, TabsMarkTheSelectedAndTheBossLoadout) {
    std::vector<engine::Toggle*> tabs;
    FlaskManagerBody* flask = MakeFlask(DefaultLevels(), 0, [&tabs](FlaskManagerBody& f) {
        auto* bar = engine::UiFactory::CreateNode("Tabs", nullptr);
        FlaskDrawPanel::Views v;
        v.loadoutTabBar = bar->gameObject();
        // The empty third label makes the panel fall back to the tab's place, index 2 plus one.
        for (const char* label : {"A", "B", ""}) {
            engine::Toggle* t = engine::UiFactory::CreateToggle(std::string("Tab") + label, &bar->transform());
            engine::UiFactory::CreateLabel("Label", &t->transform(), label);
            v.loadoutTabToggles.emplace_back(t);
            tabs.push_back(t);
        }
        f.drawPanel.Bind(std::move(v));
    });
    auto* armory = engine::GameObject::Create("Armory")->AddComponent<SoulArmoryManagerBody>();
    // Selected and boss are different tabs here, so each marking can be checked without the other.
    // Both are set before InitLoadoutTabToggles, which draws the tabs from them.
    armory->Loadouts().SetCurrent(0);
    armory->Loadouts().SetBoss(1);
    flask->drawPanel.InitLoadoutTabToggles(*flask);
    auto label = [&](int i) { return tabs[i]->GetComponentInChildren<engine::Label>(true); };
    auto background = [&](int i) { return dynamic_cast<engine::Image*>(tabs[i]->targetGraphic()); };
    EXPECT_TRUE(tabs[0]->isOn());
    EXPECT_EQ(label(0)->text(), "A");
    EXPECT_EQ(label(0)->color, flask->Tuning().toggleOnTextColor);
    EXPECT_EQ(background(0)->color, flask->Tuning().toggleOnColor);
    EXPECT_FALSE(tabs[1]->isOn());
    // The boss tab's own label "B" is replaced, and its text takes the boss colour although the
    // toggle is off.
    EXPECT_EQ(label(1)->text(), "Boss Tab");
    EXPECT_EQ(label(1)->color, (engine::Color{1, 0.65f, 0.2f, 1}));
    EXPECT_EQ(label(2)->text(), "3") << "an empty label shows its place";
    EXPECT_EQ(label(2)->color, flask->Tuning().toggleOffTextColor);
    EXPECT_EQ(background(2)->color, flask->Tuning().toggleOffColor);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // The slot is read when the tabs are refreshed, so the switch needs this call before the bar
    // and its toggles go away. The toggles are turned off one by one as well as through their
    // parent.
    flask->drawPanel.RefreshLoadoutTabUI(*flask);
    EXPECT_FALSE(flask->drawPanel.Bound().loadoutTabBar->activeSelf());
    for (auto* t : tabs) {
        EXPECT_FALSE(t->gameObject()->activeSelf());
        EXPECT_FALSE(t->interactable);
    }
    // The slot outlives this test, and a later one would otherwise start in the eternal slot
    // without tabs.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

TEST_F(FlaskDrawPanelTest, TabletLayoutNeedsALargeShortSideAndASquarishScreen) {
    // Two limits must both hold: a short side of at least 700 and a short-to-long ratio of at
    // least 0.6. 2048x1536 gives 0.75 and passes either way round; 2400x1080 gives 0.45 and
    // 1080x1920 about 0.56, both too narrow; 800x640 gives 0.8 but its short side is 640. A size
    // of zero is refused too.
    const struct {
        int w, h;
        bool tablet;
    } cases[] = {{2048, 1536, true}, {1536, 2048, true}, {2400, 1080, false}, {1080, 1920, false},
                 {800, 640, false},  {0, 0, false}};
    for (auto c : cases)
        EXPECT_EQ(FlaskDrawPanel::ShouldUseTabletCardSelectionLayout(true, c.w, c.h, 700, 0.6f), c.tablet)
            << c.w << "x" << c.h;
    // The first argument switches the layout off even for a size accepted above.
    EXPECT_FALSE(FlaskDrawPanel::ShouldUseTabletCardSelectionLayout(false, 2048, 1536, 700, 0.6f));
}

// The two view toggles, their panels, the level browser and the reroll button.
class FlaskDrawControls : public flasktest::FlaskTest {
protected:
    void SetUp() override {
        FlaskTest::SetUp();
        Bound(MakeBank(), 20, 1);
    }
    FlaskManagerBody* Make(int level) {
        // The level is saved before the flask is made, because the flask takes its level from the
        // save as it starts and sets the toggles' visibility by it.
        MyGame::PPAdapter::SetInt("PlayerLevel", level);
        auto levels = flasktest::DefaultLevels();
        // Three levels give the level browser an upper end that two steps from level 1 reach.
        levels.resize(3);
        return MakeFlask(levels, 0, [](FlaskManagerBody& f) {
            auto* canvas = engine::UiFactory::CreateCanvas("Draw", 0);
            FlaskDrawPanel::Views v;
            auto* cards = engine::UiFactory::CreateNode("Cards", &canvas->transform());
            // This is the resting height that both lifts are added to, and the one a reset must
            // bring back.
            cards->anchoredPosition = {0, 100};
            v.normalcardContainer = cards;
            v.equippedPreviewToggle = engine::UiFactory::CreateToggle("Equipped", &canvas->transform());
            v.xpPanelToggle = engine::UiFactory::CreateToggle("Level", &canvas->transform());
            v.equippedPreviewPanel = engine::UiFactory::CreateNode("Preview", &canvas->transform())->gameObject();
            v.equippedPreviewContainer = engine::UiFactory::CreateNode("PreviewCards", &canvas->transform());
            v.xpPanelContainer = engine::UiFactory::CreateNode("LevelPanel", &canvas->transform())->gameObject();
            // The two lifts differ, so the row's height tells which view it was raised for.
            Retune(f, [&](FlaskTuning& t) {
                t.cardPanelLiftYWhenEquippedToggleOpen = 120;
                t.cardPanelLiftYWhenSpawnChancesToggleOpen = 40;
            });
            v.legendText = engine::UiFactory::CreateLabel("Legend", &canvas->transform(), "");
            v.rerollButton = engine::UiFactory::CreateButton("Reroll", &canvas->transform(), "Reroll");
            // The container is the button's own object here, so its active state and the button's
            // interactable flag are two separate answers about one object.
            v.rerollContainer = v.rerollButton->gameObject();
            f.drawPanel.Bind(std::move(v));
        });
    }
};

TEST_F(FlaskDrawControls, AtMostOneViewIsOpenAndTheCardsLiftForIt) {
    FlaskManagerBody* flask = Make(2);
    ASSERT_TRUE(flask->drawPanel.Bound().xpPanelToggle->gameObject()->activeSelf()) << "shown from level 2";
    // Flipping the toggle is enough: the panel listens to it, so no panel method is called before
    // the checks.
    flask->drawPanel.Bound().xpPanelToggle->SetIsOn(true);
    EXPECT_TRUE(flask->drawPanel.Bound().xpPanelContainer->activeSelf());
    // The rest of 100 plus the level panel's lift of 40.
    EXPECT_FLOAT_EQ(flask->drawPanel.Bound().normalcardContainer->anchoredPosition.y, 140);
    flask->drawPanel.Bound().equippedPreviewToggle->SetIsOn(true);
    EXPECT_TRUE(flask->drawPanel.EquippedPreviewVisible());
    EXPECT_TRUE(flask->drawPanel.Bound().equippedPreviewPanel->activeSelf());
    EXPECT_FALSE(flask->drawPanel.Bound().xpPanelToggle->isOn()) << "opening the preview closes the level panel";
    EXPECT_FALSE(flask->drawPanel.Bound().xpPanelContainer->activeSelf());
    // The lift is measured from the rest, 100 + 120 = 220, and not added to the 140 left by the
    // level panel, which would give 260.
    EXPECT_FLOAT_EQ(flask->drawPanel.Bound().normalcardContainer->anchoredPosition.y, 220);
    flask->drawPanel.ResetViewToggles(*flask, true);
    EXPECT_FLOAT_EQ(flask->drawPanel.Bound().normalcardContainer->anchoredPosition.y, 100);
    EXPECT_FALSE(flask->drawPanel.Bound().equippedPreviewPanel->activeSelf());
}

TEST_F(FlaskDrawControls, ANewPlayersLevelOneFlaskShowsNeitherToggle) {
    FlaskManagerBody* flask = Make(1);
    EXPECT_FALSE(flask->drawPanel.Bound().xpPanelToggle->gameObject()->activeSelf());
    EXPECT_FALSE(flask->drawPanel.Bound().equippedPreviewToggle->gameObject()->activeSelf());
    // The flag goes in first, since HasAscendedOnce is read on the next line and handed to the
    // panel as an argument.
    FlaskSaveKeys::HasAscendedOnce.Set(true);
    flask->drawPanel.UpdateToggleVisibility(*flask, FlaskManagerBody::HasAscendedOnce());
    EXPECT_TRUE(flask->drawPanel.Bound().xpPanelToggle->gameObject()->activeSelf()) << "an ascended player sees them at level 1";
}

TEST_F(FlaskDrawControls, TheLevelBrowserStopsAtBothEnds) {
    FlaskManagerBody* flask = Make(1);
    flask->drawPanel.ShowLevel(1);
    flask->drawPanel.DecreaseLevel(*flask);
    EXPECT_EQ(flask->drawPanel.DisplayedLevel(), 1);
    // From level 1, two steps up reach 3, the length of the level list, and the third step below
    // changes nothing. The legend text follows the displayed level.
    flask->drawPanel.IncreaseLevel(*flask);
    flask->drawPanel.IncreaseLevel(*flask);
    EXPECT_EQ(flask->drawPanel.DisplayedLevel(), 3);
    EXPECT_NE(flask->drawPanel.Bound().legendText->text().find("Level 3"), std::string::npos);
    flask->drawPanel.IncreaseLevel(*flask);
    EXPECT_EQ(flask->drawPanel.DisplayedLevel(), 3);
}

TEST_F(FlaskDrawControls, RerollTakesInputWithEssenceAndNoDrawRunning) {
    FlaskManagerBody* flask = Make(1);
    // The second argument is the number of essences. With none the button refuses input but stays
    // on screen.
    flask->drawPanel.UpdateRerollButtonState(*flask, 0);
    EXPECT_FALSE(flask->drawPanel.Bound().rerollButton->interactable);
    EXPECT_TRUE(flask->drawPanel.Bound().rerollContainer->activeSelf());
    flask->drawPanel.UpdateRerollButtonState(*flask, 1);
    EXPECT_TRUE(flask->drawPanel.Bound().rerollButton->interactable);
    flask->openDraw.SetDealing(true);
    flask->drawPanel.UpdateRerollButtonState(*flask, 1);
    EXPECT_FALSE(flask->drawPanel.Bound().rerollButton->interactable) << "not while a draw runs";
    // The deal flag is cleared before the lock begins, so the last refusal can come from the lock
    // alone, even with five essences. The state is worked out again by an explicit call after each
    // change.
    flask->openDraw.SetDealing(false);
    flask->BeginSpiritMothAnimationLock();
    flask->drawPanel.UpdateRerollButtonState(*flask, 5);
    EXPECT_FALSE(flask->drawPanel.Bound().rerollButton->interactable) << "not under the moth's lock";
}

}  // namespace
