/*
 * Drives a dropdown with simulated clicks and checks its value, its caption, whether its list is
 * open and which changes it announces. Clicks go through UiTestDriver, so hit testing and draw
 * order are tested along with the widget's own state. Before an option is picked, the dropdown is
 * clicked open and a frame is stepped.
 */
#include "engine/ui/Dropdown.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

class DropdownTest : public vtest::UiTest {};

TEST_F(DropdownTest, AClickOpensTheOptionsAndAChoiceClosesThemAndNotifiesAChange) {
    auto* canvas = PixelCanvas();
    // A neighbour made later covers the place where the list opens.
    Dropdown* d = UiFactory::CreateDropdown("Bracket", &canvas->transform());
    auto* cover = UiFactory::CreateButton("Cover", &canvas->transform(), "");
    RectTransform::Of(cover->gameObject())->anchoredPosition = {0, -120};
    int covered = 0;
    auto coverSub = cover->onClick.Subscribe([&] { ++covered; });
    EXPECT_EQ(d->value(), -1) << "no options yet";
    d->AddOptions({"World 1", "World 3", "World 5"});
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(d->captionText->text(), "World 1");
    // Subscribed after AddOptions, so the move from -1 to 0 cannot appear in heard.
    std::vector<int> heard;
    auto sub = d->onValueChanged.Subscribe([&](int v) { heard.push_back(v); });

    ASSERT_TRUE(UiTestDriver::Click(d->gameObject()));
    UiTestDriver::Step();
    ASSERT_TRUE(d->IsExpanded());
    ASSERT_EQ(d->listRoot->transform().childCount(), 3);
    ASSERT_TRUE(UiTestDriver::Click(d->listRoot->transform().GetChild(2)->gameObject()));
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(d->captionText->text(), "World 5");
    EXPECT_EQ(covered, 0) << "the open list draws and takes taps above its neighbours";

    // The same option again, a quiet set and an index past the end.
    UiTestDriver::Click(d->gameObject());
    UiTestDriver::Step();
    UiTestDriver::Click(d->listRoot->transform().GetChild(2)->gameObject());
    d->SetValueWithoutNotify(0);
    EXPECT_EQ(d->captionText->text(), "World 1");
    // With three options, 9 is clamped to the last index, 2. The quiet set had moved the value to
    // 0, so this is a change and is heard. Picking option 2 while it was already chosen added
    // nothing, which leaves one 2 from the first pick and one from here.
    d->SetValue(9);
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(heard, (std::vector<int>{2, 2}));
}

TEST_F(DropdownTest, ANonInteractableDropdownStaysClosedAndClearingEmptiesIt) {
    auto* canvas = PixelCanvas();
    Dropdown* d = UiFactory::CreateDropdown("Bracket", &canvas->transform());
    d->AddOptions({"A", "B"});
    d->interactable = false;
    UiTestDriver::Click(d->gameObject());
    EXPECT_FALSE(d->IsExpanded());
    d->interactable = true;
    UiTestDriver::Click(d->gameObject());
    EXPECT_TRUE(d->IsExpanded());
    // Cleared while the list is open: the list must close and the value return to -1, as before
    // any options were added.
    d->ClearOptions();
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->value(), -1);
    EXPECT_EQ(d->captionText->text(), "");
    d->gameObject()->SetActive(false);
    d->gameObject()->SetActive(true);
    EXPECT_FALSE(d->IsExpanded());
}

}  // namespace
