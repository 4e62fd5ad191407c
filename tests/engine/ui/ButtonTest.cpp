/*
 * Drives buttons through simulated clicks and mouse input and checks what comes out: the onClick
 * event, the tint of the target graphic, and the parts a copied button refers to. Queued input and
 * state changes are followed by a UiTestDriver::Step before the tint is read.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

class ButtonTest : public vtest::UiTest {};

TEST_F(ButtonTest, ClicksRaiseOnClickOnlyWhileInteractable) {
    auto* canvas = PixelCanvas();
    auto* b = UiFactory::CreateButton("Buy", &canvas->transform(), "Buy");
    int clicks = 0;
    auto sub = b->onClick.Subscribe([&] { ++clicks; });
    EXPECT_TRUE(UiTestDriver::Click("Canvas/Buy"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(UiTestDriver::Text("Canvas/Buy/Label"), "Buy");

    b->interactable = false;
    EXPECT_TRUE(UiTestDriver::Click(b->gameObject())) << "still hit, just not working";
    EXPECT_EQ(clicks, 1);
    b->interactable = true;
    // The button's own flag is on again here, so only the group on the canvas above can be what
    // blocks the click.
    canvas->gameObject()->AddComponent<PanelGroup>()->interactable = false;
    UiTestDriver::Click(b->gameObject());
    EXPECT_EQ(clicks, 1) << "a group above can switch it off";
    // Pressing from code obeys the group as well, and reports the refusal by returning false.
    EXPECT_FALSE(b->Press());
}

TEST_F(ButtonTest, ColourTintFollowsHoverPressAndDisable) {
    auto* canvas = PixelCanvas();
    auto* b = UiFactory::CreateButton("B", &canvas->transform(), "B");
    // Without a fade the tint reaches its new colour within one step, so the exact comparisons
    // below hold.
    b->colors.fadeDuration = 0;
    b->colors.highlightedColor = Color::Yellow();
    b->colors.pressedColor = Color::Red();
    b->colors.disabledColor = Color::Gray();
    Graphic* target = b->targetGraphic();
    ASSERT_NE(target, nullptr) << "defaults to the image on the button";
    Vector2 c = UiTestDriver::ScreenCenterOf(b->gameObject());
    // A step before the mouse moves gives the resting colour to compare against.
    UiTestDriver::Step();
    EXPECT_EQ(target->tint(), Color::White());
    Input::QueueMouseMove(c);
    UiTestDriver::Step();
    EXPECT_EQ(target->tint(), Color::Yellow());
    Input::QueueMouseButton(0, true, c);
    UiTestDriver::Step();
    EXPECT_EQ(target->tint(), Color::Red());
    // The release and the switch-off fall into the same step with the pointer still over the
    // button: disabled must win over highlighted.
    Input::QueueMouseButton(0, false, c);
    b->interactable = false;
    UiTestDriver::Step();
    EXPECT_EQ(target->tint(), Color::Gray());
    EXPECT_EQ(b->currentState(), Selectable::State::Disabled);

    b->colors.fadeDuration = 0.5f;
    b->interactable = true;
    UiTestDriver::Step(15);  // a quarter of a second of real time: halfway
    // Half of the 0.5 s fade has passed, so red is halfway from 0.5 to 0.96, about 0.73.
    EXPECT_NEAR(target->tint().r, 0.5f + 0.5f * (0.96f - 0.5f), 0.03f) << "fading from grey to the selected colour";
}

TEST_F(ButtonTest, InstantiatedCopiesPointAtTheirOwnParts) {
    auto* tmpl = GameObject::CreateTemplate("Row");
    tmpl->AddComponent<RectTransform>();
    auto* img = tmpl->AddComponent<Image>();
    auto* btn = tmpl->AddComponent<Button>();
    // The target is set by hand to the template's own image, so a plain copy of the pointer would
    // leave the clone tinting the template.
    btn->SetTargetGraphic(img);
    auto* canvas = PixelCanvas();
    GameObject* copy = Instantiate(tmpl, &canvas->transform());
    auto* cb = copy->GetComponent<Button>();
    EXPECT_EQ(cb->targetGraphic(), copy->GetComponent<Image>());
    EXPECT_NE(cb->targetGraphic(), img);
    EXPECT_EQ(cb->onClick.ListenerCount(), 0u);
}

}  // namespace
