/*
 * Checks the castle's health bar: the health fill, the trailing fill that follows it over time,
 * and the shield fill. The fixture joins three sliders to a CastleHealthBar and gives it to the
 * life manager, so that damage, healing and shields on the castle reach the bar through
 * life->healthBar. Health is fixed at 1000 with no regeneration, which makes each slider value
 * simply health over 1000. Tests compare values right after a change and again after enough frames
 * for the trailing fill to settle.
 */
#include <gtest/gtest.h>

#include "combat/castle/CastleHealthBar.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "src/combat/CombatTestField.h"

using engine::BigDouble;

namespace {

class CastleBar : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        auto* ui = engine::UiFactory::CreateCanvas("UI", 60);
        shield = engine::UiFactory::CreateSlider("Shield", &ui->transform());
        trailing = engine::UiFactory::CreateSlider("Trailing", &ui->transform());
        health = engine::UiFactory::CreateSlider("Health", &ui->transform());
        auto* go = engine::GameObject::Create("Bar");
        // The bar's object stays inactive until its sliders, fill images and life manager are set,
        // so its start-up code does not meet empty fields.
        go->SetActive(false);
        bar = go->AddComponent<CastleHealthBar>();
        bar->healthSlider = health;
        bar->trailingHealthSlider = trailing;
        bar->shieldSlider = shield;
        bar->fillImage = health->fillRect()->gameObject()->GetComponent<engine::Image>();
        bar->trailingFillImage = trailing->fillRect()->gameObject()->GetComponent<engine::Image>();
        bar->lifeManager = life;
        life->healthBar = bar;
        // With regeneration off, health moves only when a test moves it, and exact ratios can be
        // expected after many frames.
        life->baseHealthRegenRate = 0;
        life->RecalculateFinalRegenRate();
        life->baseMaxHealth = 1000;
        life->maxHealth = 0;
        life->RecalculateMaxHealth();
        // Written after the maximum has been recalculated, so the castle starts full whatever the
        // recalculation did to the current value.
        life->currentHealth = 1000;
        go->SetActive(true);
        Frame();
    }
    engine::Slider *shield = nullptr, *trailing = nullptr, *health = nullptr;
    CastleHealthBar* bar = nullptr;
};

TEST_F(CastleBar, FillColourBandsByRatio) {
    // Each limit belongs to the band below it: 0.6 is already the middle colour and 0.3 already
    // the low one.
    const std::pair<float, engine::Color> cases[] = {{0.61f, CastleHealthBar::HighColor},
                                                     {0.6f, CastleHealthBar::MidColor},
                                                     {0.31f, CastleHealthBar::MidColor},
                                                     {0.3f, CastleHealthBar::LowColor},
                                                     {0.0f, CastleHealthBar::LowColor}};
    for (auto [ratio, colour] : cases) EXPECT_EQ(CastleHealthBar::ColorForRatio(ratio), colour) << ratio;
    // Leaves 200 of 1000, a ratio of 0.2, which falls in the low band. The trailing fill keeps its
    // own colour in any band.
    life->DeductLife(800, nullptr);
    EXPECT_EQ(bar->fillImage->color, CastleHealthBar::LowColor);
    EXPECT_EQ(bar->trailingFillImage->color, CastleHealthBar::TrailingColor);
}

TEST_F(CastleBar, ShieldExtendsTheHealthFillAndHidesWithoutAShield) {
    EXPECT_FALSE(shield->gameObject()->activeSelf());
    life->currentHealth = 900;
    life->ApplyShield(200, false);
    EXPECT_TRUE(shield->gameObject()->activeSelf());
    // 900 health and 200 shield make 1100 of 1000, more than the slider can show, so it stands
    // full at 1.
    EXPECT_FLOAT_EQ(shield->value(), 1.0f);
    // A lower sibling index is drawn earlier, so the shield lies behind the health fill and shows
    // where it reaches past it.
    EXPECT_LT(shield->transform().GetSiblingIndex(), health->transform().GetSiblingIndex());
    life->ClearShield(true);
    EXPECT_FALSE(shield->gameObject()->activeSelf());
}

TEST_F(CastleBar, TrailingSliderFollowsAndASnapSetsBoth) {
    life->DeductLife(500, nullptr);
    EXPECT_FLOAT_EQ(health->value(), 0.5f);
    EXPECT_GT(trailing->value(), 0.9f);  // at most one step behind
    Frames(10);
    EXPECT_GT(trailing->value(), 0.5f);
    EXPECT_LT(trailing->value(), 1.0f);
    // Two seconds are enough for the trailing fill to arrive, and it must land on the target
    // itself, not merely close to it.
    Frames(120);
    EXPECT_FLOAT_EQ(trailing->value(), 0.5f);
    // Setting the field does not go through the castle's damage or healing calls, so the bar
    // learns of it from the snap, which moves both sliders with no trailing.
    life->currentHealth = 800;
    bar->SnapToCurrentHealth();
    EXPECT_FLOAT_EQ(health->value(), 0.8f);
    EXPECT_FLOAT_EQ(trailing->value(), 0.8f);
}

// Nothing is drawn in the headless step: the fills are left alone, but the shield
// bar still comes and goes, and a drawn frame shows the castle as it is again.
TEST_F(CastleBar, TheHeadlessStepKeepsOnlyTheShieldBarUpToDate) {
    life->DeductLife(500, nullptr);
    Frames(10);
    ASSERT_GT(trailing->value(), 0.5f);
    // Only EXPECT checks stand between switching this on and off, so a failed check still reaches
    // the line that turns it off again.
    engine::Engine::SetHeadlessStep(true);
    life->ApplyShield(200, false);
    EXPECT_TRUE(shield->gameObject()->activeSelf());
    life->DeductLife(100, nullptr);
    Frames(10);
    life->ClearShield(true);
    EXPECT_FALSE(shield->gameObject()->activeSelf());
    engine::Engine::SetHeadlessStep(false);
    // The first hit after drawing resumes has to bring the fill and its colour up to date with all
    // that changed meanwhile.
    life->DeductLife(100, nullptr);
    // The expected ratio is taken from the castle, so the test does not depend on how much of the
    // earlier hit the shield took.
    const float ratio = static_cast<float>((life->currentHealth / life->maxHealth).ToDouble());
    ASSERT_LT(ratio, 0.5f);
    EXPECT_FLOAT_EQ(health->value(), ratio);
    EXPECT_EQ(bar->fillImage->color, CastleHealthBar::ColorForRatio(ratio));
    Frames(200);
    EXPECT_FLOAT_EQ(trailing->value(), ratio);
}

TEST_F(CastleBar, AHealAfterAHitTrailsFromWhereTheTrailingSliderIs) {
    life->DeductLife(500, nullptr);
    Frames(10);
    const float midway = trailing->value();
    // Makes sure the trailing fill is still on its way down from 1 to 0.5 when the heal comes;
    // otherwise there would be no movement to turn round.
    ASSERT_GT(midway, 0.55f);
    life->Heal(400);
    EXPECT_FLOAT_EQ(health->value(), 0.9f);
    // No frame has passed since the heal, so the trailing fill has taken its first step up towards
    // 0.9 within the Heal call.
    EXPECT_GT(trailing->value(), midway);  // no jump back to 1 or down to 0.5
    EXPECT_LT(trailing->value(), 0.9f);
    Frames(120);
    EXPECT_FLOAT_EQ(trailing->value(), 0.9f);
}

TEST_F(CastleBar, EveryShieldUpdateLaysTheShieldSliderOverTheHealthSlider) {
    // A second bar that never started (no fill images): only the castle's updates reach it.
    auto* ui = engine::UiFactory::CreateCanvas("UI2", 62);
    auto* health2 = engine::UiFactory::CreateSlider("Health2", &ui->transform());
    auto* shield2 = engine::UiFactory::CreateSlider("Shield2", &ui->transform());
    auto* healthRect = engine::RectTransform::Of(health2->gameObject());
    // These anchors, position and size are set on the health slider alone, so finding them on the
    // shield slider proves they were copied.
    healthRect->anchorMin = healthRect->anchorMax = {0.5f, 1.0f};
    healthRect->anchoredPosition = {10, -150};
    healthRect->sizeDelta = {420, 34};
    // The shield slider is set up wrongly on purpose: reversed, with a maximum of 5 and open to
    // input. The next shield update must put all three right.
    shield2->direction = engine::Slider::Direction::RightToLeft;
    shield2->maxValue = 5;
    shield2->interactable = true;
    auto* bar2 = engine::GameObject::Create("Bar2")->AddComponent<CastleHealthBar>();
    bar2->healthSlider = health2;
    bar2->trailingHealthSlider = engine::UiFactory::CreateSlider("Trailing2", &ui->transform());
    bar2->shieldSlider = shield2;
    bar2->lifeManager = life;
    // From here on the castle reports to the second bar instead of the fixture's.
    life->healthBar = bar2;
    Frame();
    life->ApplyShield(200, false);
    auto* shieldRect = engine::RectTransform::Of(shield2->gameObject());
    EXPECT_EQ(shield2->direction, engine::Slider::Direction::LeftToRight);
    EXPECT_FLOAT_EQ(shield2->maxValue, 1);
    EXPECT_FALSE(shield2->interactable);
    EXPECT_EQ(shieldRect->anchoredPosition, healthRect->anchoredPosition);
    EXPECT_EQ(shieldRect->sizeDelta, healthRect->sizeDelta);
    EXPECT_EQ(shieldRect->anchorMin, healthRect->anchorMin);
    EXPECT_LT(shield2->transform().GetSiblingIndex(), health2->transform().GetSiblingIndex());  // drawn behind
    EXPECT_FLOAT_EQ(shield2->value(), 1.0f);

    engine::Vector3 healthEdge, shieldEdge;
    ASSERT_TRUE(bar2->TryGetHealthBarRightWorldPoint(healthEdge));
    ASSERT_TRUE(bar2->TryGetShieldBarRightWorldPoint(shieldEdge));
    engine::Vector3 c[4];
    healthRect->GetWorldCorners(c);
    // The point is the middle of the health rect's right side: the x of a right-hand corner and
    // the mean height of the two right-hand corners.
    EXPECT_FLOAT_EQ(healthEdge.x, c[2].x);
    EXPECT_FLOAT_EQ(healthEdge.y, (c[2].y + c[3].y) / 2);
    EXPECT_EQ(shieldEdge, healthEdge);
    bar2->healthSlider = nullptr;
    bar2->shieldSlider = nullptr;
    // The variable still holds the point from the successful call, so reading zero shows that a
    // failed call clears its result.
    EXPECT_FALSE(bar2->TryGetShieldBarRightWorldPoint(shieldEdge));
    EXPECT_EQ(shieldEdge, engine::Vector3{});
}

}  // namespace
