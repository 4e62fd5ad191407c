/*
 * Checks a tab that folds and raises a panel and remembers the state in the save. Build makes a
 * new scene around the toggle, which reads the stored state as it starts; ToggleCollector then
 * stores the new state at once and animates the panel. Restarting between two builds shows what
 * survives, and the registration phase has to run again before the next build.
 */
#include "app/ui/CollectablesToggle.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/ShellSaveKeys.h"
#include "engine/core/Startup.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiFixture.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

class CollectorTab : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    // A fresh scene's collector, as the game builds it.
    CollectablesToggle* Build() {
        engine::Screen::SetSize(800, 600);
        auto* canvas = engine::UiFactory::CreateCanvas("Hud", 0, {0, 0});
        panel = engine::UiFactory::CreateNode("Collector", &canvas->transform());
        fold = engine::UiFactory::CreateButton("Fold", &panel->transform(), "v");
        auto* go = engine::GameObject::Create("Toggle");
        auto* t = go->AddComponent<CollectablesToggle>();
        t->collectorRect = panel;
        t->toggleButton = fold;
        // The references are assigned after AddComponent, so this frame comes last and lets the
        // component start with them set. Callers read the panel's position straight after Build.
        vtest::EngineTest::Frame();
        return t;
    }
    bool FoldShown() const { return fold->gameObject()->activeSelf(); }
    float FoldAlpha() const { return fold->GetComponent<engine::PanelGroup>()->alpha; }

    engine::RectTransform* panel = nullptr;
    engine::Button* fold = nullptr;
};

TEST_F(CollectorTab, StartsFoldedThenRaisingSlidesStoresAndFadesTheFoldButtonIn) {
    CollectablesToggle* t = Build();
    EXPECT_FALSE(t->isToggled());
    EXPECT_FALSE(FoldShown());
    EXPECT_EQ(panel->anchoredPosition, (engine::Vector2{0, 0}));
    t->ToggleCollector();
    // Already stored before the slide has moved, so closing the game halfway keeps the choice. The
    // default of -1 tells a missing entry from a stored 0, which means raised.
    EXPECT_EQ(PPAdapter::GetInt("CollectorFolded", -1), 0);
    // 29 frames are 0.48 s, just short of the slide's end, and two more make 0.52 s. The 13 after
    // that add 0.22 s, enough for the fade.
    Frames(29, 1.0f / 60);
    EXPECT_FALSE(FoldShown());  // not before the 0.5 s slide ends
    Frames(2, 1.0f / 60);
    EXPECT_TRUE(FoldShown());
    EXPECT_NEAR(panel->anchoredPosition.y, 68, 0.01f);
    Frames(13, 1.0f / 60);  // 0.2 s fade
    EXPECT_FLOAT_EQ(FoldAlpha(), 1);
    t->OnToggleButtonClicked();
    EXPECT_FALSE(FoldShown());
    EXPECT_EQ(PPAdapter::GetInt("CollectorFolded", -1), 1);
}

TEST_F(CollectorTab, ARaisedTabSurvivesARestartAndTheEternalSlotStartsFolded) {
    Build()->ToggleCollector();
    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    CollectablesToggle* again = Build();
    EXPECT_TRUE(again->isToggled());
    // The restored tab is in its final place with the button fully visible after a single frame,
    // so loading skips the slide and the fade.
    EXPECT_NEAR(panel->anchoredPosition.y, 68, 0.01f);
    EXPECT_TRUE(FoldShown());
    EXPECT_FLOAT_EQ(FoldAlpha(), 1);

    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    // The slot is switched before Build because the toggle takes its state from the current slot
    // when it starts. The raised state stored earlier must not show here, as the key is kept per
    // slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    CollectablesToggle* eternal = Build();
    EXPECT_FALSE(eternal->isToggled());
    EXPECT_EQ(ShellSaveKeys::CollectorFolded.scope, MyGame::SaveScope::Slot);
}

}  // namespace
