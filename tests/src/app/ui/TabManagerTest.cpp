/*
 * Checks how the two-tab switcher and the two-group panel switch react when they are enabled,
 * clicked or left half wired. The fixture builds toggles, labels and panels under a root that it
 * switches off before adding the TabManager, so a test can set fields first and then trigger the
 * enable step by activating the root. One further frame lets Start run, after which clicks reach
 * the manager. Results are read back from colours, active flags and the values heard on the
 * selection event.
 */
#include "app/ui/TabManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiTestDriver.h"

namespace {

using engine::Color;

// Alpha is not compared, so two colours that differ only in opacity pass.
void ExpectColor(Color a, Color b, const char* what) {
    EXPECT_NEAR(a.r, b.r, 1e-4f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-4f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-4f) << what;
}

class Tabs : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = PixelCanvas();
        root = Node("Tabs", &canvas->transform(), {400, 400});
        for (int i = 0; i < 2; ++i) {
            toggles[i] = engine::UiFactory::CreateToggle(i ? "Tab2" : "Tab1", &root->transform());
            engine::RectTransform::Of(toggles[i]->gameObject())->anchoredPosition = {i ? 100.0f : -100.0f, 150};
            labels[i] = engine::UiFactory::CreateLabel("Text", &toggles[i]->transform(), i ? "Boss" : "Daily");
            panels[i] = Node(i ? "Panel2" : "Panel1", &root->transform(), {300, 200})->gameObject();
        }
        // The root must be inactive here: a component added to an active object would be enabled
        // at once, before Wire has given it toggles and panels.
        root->gameObject()->SetActive(false);
        tabs = root->gameObject()->AddComponent<TabManager>();
    }
    void Wire(bool bothPanels = true) {
        tabs->toggleTab1 = toggles[0];
        tabs->toggleTab2 = toggles[1];
        tabs->panelTab1 = panels[0];
        if (bothPanels) tabs->panelTab2 = panels[1];
    }
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* root = nullptr;
    engine::Toggle* toggles[2] = {};
    engine::Label* labels[2] = {};
    engine::GameObject* panels[2] = {};
    TabManager* tabs = nullptr;
};

TEST_F(Tabs, EnablingSelectsTheFirstTabInTheNewPaletteAndAnnouncesIt) {
    Wire();
    tabs->selectedColor = TabManager::LegacySelectedColor;
    tabs->normalColor = TabManager::LegacyNormalColor;
    tabs->selectedTextColor = TabManager::LegacySelectedTextColor;
    tabs->normalTextColor = TabManager::LegacyNormalTextColor;
    // The second toggle starts on, silently, so enabling has to override the toggles' own state
    // for the first tab to end up selected.
    toggles[1]->SetIsOnWithoutNotify(true);
    std::vector<bool> heard;
    // Subscribed before activation because the announcement comes during SetActive. Only the last
    // value is checked, so repeated announcements are accepted.
    auto sub = tabs->OnTabSelectionChanged.Subscribe([&](bool first) { heard.push_back(first); });
    root->gameObject()->SetActive(true);
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back());
    EXPECT_TRUE(tabs->IsFirstTabSelected());
    EXPECT_TRUE(panels[0]->activeSelf());
    EXPECT_FALSE(panels[1]->activeSelf());
    ExpectColor(static_cast<engine::Image*>(toggles[0]->targetGraphic())->color, TabManager::ImprovedSelectedColor,
                "selected tab");
    ExpectColor(static_cast<engine::Image*>(toggles[1]->targetGraphic())->color, TabManager::ImprovedNormalColor,
                "other tab");
    ExpectColor(labels[0]->color, TabManager::ImprovedSelectedTextColor, "selected label");
    ExpectColor(toggles[0]->colors.pressedColor, Color::White(), "toggle tint");

    Frame();  // Start binds the toggles
    heard.clear();
    engine::UiTestDriver::Click(toggles[1]->gameObject());
    // The fixture puts the toggles in no group, so the test turns the first one off itself.
    toggles[0]->SetIsOn(false);
    EXPECT_FALSE(heard.empty());
    EXPECT_FALSE(heard.back());
    EXPECT_TRUE(panels[1]->activeSelf());
    EXPECT_FALSE(panels[0]->activeSelf());
}

TEST_F(Tabs, ACustomColourKeepsTheWholePalette) {
    Wire();
    tabs->selectedColor = TabManager::LegacySelectedColor;
    tabs->normalColor = TabManager::LegacyNormalColor;
    tabs->selectedTextColor = TabManager::LegacySelectedTextColor;
    // One colour outside the legacy set is enough to stop the palette swap, even for
    // selectedColor, which still holds its legacy value.
    tabs->normalTextColor = Color{1, 0, 0, 1};
    root->gameObject()->SetActive(true);
    ExpectColor(tabs->selectedColor, TabManager::LegacySelectedColor, "kept");
}

TEST_F(Tabs, WithoutOneOfItsPanelsNothingChangesAndNothingIsRaised) {
    Wire(false);
    int heard = 0;
    auto sub = tabs->OnTabSelectionChanged.Subscribe([&](bool) { ++heard; });
    // Selecting the first tab would hide panel 2, so its staying active shows that the manager did
    // nothing.
    panels[1]->SetActive(true);
    root->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(panels[1]->activeSelf());
}

TEST_F(Tabs, TogglePanelButtonsShowOneGroupAndHideTheOther) {
    auto* buttons = root->gameObject()->AddComponent<TogglePanelButtons>();
    engine::PanelGroup* groups[2];
    for (int i = 0; i < 2; ++i) groups[i] = panels[i]->AddComponent<engine::PanelGroup>();
    buttons->panel1CanvasGroup = groups[0];
    buttons->panel2CanvasGroup = groups[1];
    root->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(groups[0]->alpha, 0);
    EXPECT_EQ(groups[1]->alpha, 0);
    // Start leaves both groups hidden; the first one appears only on this call.
    buttons->ShowInitialPanel();
    EXPECT_EQ(groups[0]->alpha, 1);
    EXPECT_TRUE(groups[0]->blocksRaycasts);
    EXPECT_FALSE(groups[1]->interactable);
    buttons->TogglePanels(false);
    EXPECT_EQ(groups[0]->alpha, 0);
    EXPECT_EQ(groups[1]->alpha, 1);
}

}  // namespace
