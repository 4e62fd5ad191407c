/*
 * Tests a toggle's state, checkmark and notifications on its own, then the rule a group imposes on
 * several toggles. Clicks go through the test driver, while direct setters cover the silent and
 * no-change paths.
 */
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

class ToggleTest : public vtest::UiTest {};

TEST_F(ToggleTest, ClickFlipsAndNotifiesButSettingWithoutNotifyStaysQuiet) {
    auto* canvas = PixelCanvas();
    auto* t = UiFactory::CreateToggle("Sound", &canvas->transform());
    std::vector<bool> heard;
    auto sub = t->onValueChanged.Subscribe([&](bool v) { heard.push_back(v); });
    UiTestDriver::Click(t->gameObject());
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(t->graphic()->enabled()) << "checkmark shows";
    t->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(t->graphic()->enabled());
    t->SetIsOn(false);  // no change, no call
    // The silent reset left the toggle off, so this click turns it on again: two clicks are heard,
    // both true, and neither setter call adds an entry.
    UiTestDriver::Click(t->gameObject());
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
}

TEST_F(ToggleTest, GroupKeepsOneOnUnlessSwitchOffIsAllowed) {
    auto* canvas = PixelCanvas();
    auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
    Toggle* tabs[3];
    for (int i = 0; i < 3; ++i) {
        tabs[i] = UiFactory::CreateToggle("Tab" + std::to_string(i), &canvas->transform());
        RectTransform::Of(tabs[i]->gameObject())->anchoredPosition = {i * 100.0f, 0};
        tabs[i]->SetGroup(group);
    }
    // The group picks its default toggle during a step, so the check needs one first.
    UiTestDriver::Step();
    EXPECT_TRUE(tabs[0]->isOn()) << "the group switches its first toggle on when none is";
    UiTestDriver::Click(tabs[2]->gameObject());
    EXPECT_FALSE(tabs[0]->isOn());
    EXPECT_TRUE(tabs[2]->isOn());
    // Clicking the toggle that is already on would switch it off, but the group refuses while
    // allowSwitchOff is false.
    UiTestDriver::Click(tabs[2]->gameObject());
    EXPECT_TRUE(tabs[2]->isOn()) << "the last one on stays on";
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{tabs[2]}));

    group->allowSwitchOff = true;
    UiTestDriver::Click(tabs[2]->gameObject());
    EXPECT_FALSE(group->AnyTogglesOn());
    // One toggle must be on first, or switching all off would prove nothing.
    tabs[1]->SetIsOn(true);
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace
