#include <gtest/gtest.h>

#include "combat/castle/CastleHealthBar.h"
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
        go->SetActive(false);
        bar = go->AddComponent<CastleHealthBar>();
        bar->healthSlider = health;
        bar->trailingHealthSlider = trailing;
        bar->shieldSlider = shield;
        bar->fillImage = health->fillRect()->gameObject()->GetComponent<engine::Image>();
        bar->trailingFillImage = trailing->fillRect()->gameObject()->GetComponent<engine::Image>();
        bar->lifeManager = life;
        life->healthBar = bar;
        life->baseHealthRegenRate = 0;
        life->RecalculateFinalRegenRate();
        life->baseMaxHealth = 1000;
        life->maxHealth = 0;
        life->RecalculateMaxHealth();
        life->currentHealth = 1000;
        go->SetActive(true);
        Frame();
    }
    engine::Slider *shield = nullptr, *trailing = nullptr, *health = nullptr;
    CastleHealthBar* bar = nullptr;
};

TEST_F(CastleBar, FillColourBandsByRatio) {
    const std::pair<float, engine::Color> cases[] = {{0.61f, CastleHealthBar::HighColor},
                                                     {0.6f, CastleHealthBar::MidColor},
                                                     {0.31f, CastleHealthBar::MidColor},
                                                     {0.3f, CastleHealthBar::LowColor},
                                                     {0.0f, CastleHealthBar::LowColor}};
    for (auto [ratio, colour] : cases) EXPECT_EQ(CastleHealthBar::ColorForRatio(ratio), colour) << ratio;
    life->DeductLife(800, nullptr);
    EXPECT_EQ(bar->fillImage->color, CastleHealthBar::LowColor);
    EXPECT_EQ(bar->trailingFillImage->color, CastleHealthBar::TrailingColor);
}

TEST_F(CastleBar, ShieldExtendsTheHealthFillAndHidesWithoutAShield) {
    EXPECT_FALSE(shield->gameObject()->activeSelf());
    life->currentHealth = 900;
    life->ApplyShield(200, false);
    EXPECT_TRUE(shield->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(shield->value(), 1.0f);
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
    Frames(120);
    EXPECT_FLOAT_EQ(trailing->value(), 0.5f);
    life->currentHealth = 800;
    bar->SnapToCurrentHealth();
    EXPECT_FLOAT_EQ(health->value(), 0.8f);
    EXPECT_FLOAT_EQ(trailing->value(), 0.8f);
}

}  // namespace
