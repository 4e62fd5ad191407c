// The loadout tab row on its own: which tabs show, how each reads, and which choices it reports.
#include "spells/LoadoutTabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

// The five colours all differ, so a colour check also tells which role painted the tab.
const engine::Color kActive{1, 0, 0, 1}, kInactive{0, 0, 1, 1}, kBoss{1, 0.5f, 0, 1}, kActiveText{1, 1, 1, 1},
    kInactiveText{0.5f, 0.5f, 0.5f, 1};

// Four tabs in a group; the third tab's label starts empty.
class LoadoutTabRow : public vtest::EngineTest {
protected:
    // Builds a canvas, the row under it and four toggles with one label each, then hands the
    // group, the colours and the toggles to the LoadoutTabs under test.
    void SetUp() override {
        EngineTest::SetUp();
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        row = engine::UiFactory::CreateNode("Tabs", &canvas->transform())->gameObject();
        tabs.toggleGroup = row->AddComponent<engine::ToggleGroup>();
        tabs.activeColor = kActive;
        tabs.inactiveColor = kInactive;
        tabs.bossTabTextColor = kBoss;
        tabs.activeTextColor = kActiveText;
        tabs.inactiveTextColor = kInactiveText;
        for (int i = 0; i < 4; ++i) {
            engine::Toggle* t = engine::UiFactory::CreateToggle("Tab" + std::to_string(i), &row->transform());
            t->SetGroup(tabs.toggleGroup.get());
            // Labels read L1, L2, an empty one and L4. The empty one makes PaintTabs fall back to
            // the tab's number.
            engine::UiFactory::CreateLabel("Label", &t->transform(), i == 2 ? "" : "L" + std::to_string(i + 1));
            tabs.loadoutToggles.emplace_back(t);
        }
    }
    engine::Toggle* Tab(int i) const { return tabs.loadoutToggles[static_cast<size_t>(i)].get(); }
    // The lookup has to reach labels under hidden tabs too: the paint test reads "L4" from tab 3
    // while that tab is hidden.
    engine::Label* LabelOf(int i) const { return Tab(i)->GetComponentInChildren<engine::Label>(true); }
    engine::GameObject* row = nullptr;
    LoadoutTabs tabs;
};

TEST_F(LoadoutTabRow, PaintShowsTheFirstTabsLitBossAndOwnLabels) {
    // Three tabs shown, the boss at index 1, and a predicate that names the lit tab.
    tabs.PaintTabs(3, 1, [](int index, const engine::Toggle&) { return index == 0; });
    struct Row {
        bool shown;
        std::string text;
        engine::Color textColor;
    };
    // Tab 1 trades its own label for the boss text, tab 2 has no label and shows its index plus
    // one, and tab 3 is hidden but keeps its text.
    const std::vector<Row> want{{true, "L1", kActiveText}, {true, "Boss Tab", kBoss}, {true, "3", kInactiveText},
                                {false, "L4", kInactiveText}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Row& w = want[static_cast<size_t>(i)];
        EXPECT_EQ(Tab(i)->gameObject()->activeSelf(), w.shown);
        EXPECT_EQ(LabelOf(i)->text(), w.text);
        if (w.shown) {
            EXPECT_EQ(LabelOf(i)->color, w.textColor);
        }
    }
    auto* bg = dynamic_cast<engine::Image*>(Tab(0)->targetGraphic());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->color, kActive);

    // A boss index past the shown tabs labels nothing, and the old boss tab reads its own label again.
    tabs.PaintTabs(2, 3, [](int index, const engine::Toggle&) { return index == 1; });
    EXPECT_EQ(LabelOf(1)->text(), "L2");
    EXPECT_EQ(LabelOf(1)->color, kActiveText);
    // The first paint showed this tab, so painting with a smaller count must also hide tabs again.
    EXPECT_FALSE(Tab(2)->gameObject()->activeSelf());
}

TEST_F(LoadoutTabRow, BoundTabsReportOnlyASwitchOn) {
    std::vector<int> chosen;
    ASSERT_TRUE(tabs.BindTabs("Row", [&](int index) { chosen.push_back(index); }));
    Tab(2)->SetIsOn(true);
    // Switching off runs no callback, which is why the list below holds 2 and 0 and no second 2.
    Tab(2)->SetIsOn(false);
    Tab(0)->SetIsOn(true);
    EXPECT_EQ(chosen, (std::vector<int>{2, 0}));

    // Tab 0 is still on at this point, so a report sent while hiding would show up as a third
    // entry.
    tabs.HideAllLoadoutToggles();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Tab(i)->isOn() || Tab(i)->gameObject()->activeSelf()) << i;
    EXPECT_EQ(chosen.size(), 2u) << "hiding switches tabs off without a report";
}

}  // namespace
