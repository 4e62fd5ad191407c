/*
 * Runs four linear tweens on one canvas panel, stops halfway to compare each value with its
 * midpoint, then destroys the panel and checks that its tweens go with it. Time moves by hand
 * through Tween::Update first and through whole engine frames afterwards.
 */
#include "engine/anim/UiTweens.h"

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class UiTweensTest : public vtest::EngineTest {};

TEST_F(UiTweensTest, WidgetTweensMoveTheirValuesAndDieWithTheirComponent) {
    GameObject* root = GameObject::Create("canvas");
    root->AddComponent<Canvas>();
    GameObject* panel = GameObject::Create("panel", &root->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    auto* group = panel->AddComponent<PanelGroup>();
    auto* image = panel->AddComponent<Image>();
    rt->anchoredPosition = {10, 20};
    rt->sizeDelta = {100, 50};

    Tweens::Fade(*group, 0.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::Tint(*image, Color::Red(), 1.0f).SetEase(Ease::Linear);
    Tweens::AnchorPosY(*rt, 60, 1.0f).SetEase(Ease::Linear);
    Tweens::SizeDelta(*rt, {200, 50}, 1.0f).SetEase(Ease::Linear);
    Tween::Update(0.5f, 0.5f);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-5f);
    EXPECT_NEAR(image->color.g, 0.5f, 1e-5f);
    // Half of the second has passed: y is 20 + (60 - 20) / 2 = 40, while x stays 10.
    EXPECT_EQ(rt->anchoredPosition, Vector2(10, 40));
    EXPECT_EQ(rt->sizeDelta, Vector2(150, 50));
    EXPECT_TRUE(Tween::IsTweening(rt));
    // The fade and tint target other components, so they outlast this kill and are halfway done
    // when the panel is destroyed.
    EXPECT_EQ(Tween::Kill(rt), 2) << "position and size target the rect";

    Tweens::PunchAnchorPos(*rt, {0, 30}, 0.4f, 6, 0.5f);
    Tweens::Fade(*image, 0.0f, 1.0f);
    Destroy(panel);
    Frame();
    Frames(60);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
