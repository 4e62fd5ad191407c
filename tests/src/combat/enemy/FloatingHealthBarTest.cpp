#include <gtest/gtest.h>

#include "combat/enemy/ArmorPenIndicator.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "src/combat/CombatTestField.h"

using engine::BigDouble;

namespace {

class EnemyBars : public vtest::CombatField {};

TEST_F(EnemyBars, ShieldSegmentRunsFromTheHealthFillUpToOne) {
    auto* bar = engine::GameObject::Create("Bar")->AddComponent<FloatingHealthBar>();
    struct Case {
        double current, shield;
        float fill, shieldEnd;
        bool visible;
    };
    const Case cases[] = {{50, 30, 0.5f, 0.8f, true}, {50, 70, 0.5f, 1.0f, true}, {50, 0, 0.5f, 0.0f, false}};
    for (const auto& c : cases) {
        bar->UpdateHealthBar(c.current, 100, c.shield, false);
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.fill);
        EXPECT_FLOAT_EQ(bar->shieldValue(), c.shieldEnd);
        EXPECT_EQ(bar->shieldVisible(), c.visible);
    }
    bar->UpdateHealthBar(80, 100, true);  // a heal never flashes
    EXPECT_FALSE(bar->IsFlashing());
    bar->UpdateHealthBar(10, 0, true);  // no maximum: empty
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
}

TEST_F(EnemyBars, TrailingFillCoversItsShareOfTheGapEachFrame) {
    auto* bar = engine::GameObject::Create("Bar")->AddComponent<FloatingHealthBar>();
    bar->UpdateHealthBar(60, 100, false);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.6f);
    const float before = bar->trailingValue();
    EXPECT_GT(before, 0.9f);
    Frame(0.1f);  // each frame covers clamp(frame time x 3, 0, 1) of what is left: 30 % here
    EXPECT_NEAR(bar->trailingValue(), 0.6f + (before - 0.6f) * 0.7f, 1e-4);
    Frames(20, 0.5f);  // a long frame closes the gap at once
    EXPECT_FLOAT_EQ(bar->trailingValue(), 0.6f);
}

TEST_F(EnemyBars, IconsComeFromTheirPoolAndHideWithBigEnemiesAndDeath) {
    auto* icon = engine::GameObject::CreateTemplate("ArmorPenIcon");
    icon->AddComponent<ArmorPenIndicator>();
    poolManager->EnsurePool("ArmorPenIndicator", icon, 2, true);
    EnemyMovement* e = ReadyWalker();
    auto* row = engine::GameObject::Create("Row");
    auto* container = engine::GameObject::Create("Container", &row->transform());
    row->transform().SetParent(&e->transform(), false);
    auto* icons = row->AddComponent<StatusIndicatorManager>();
    icons->indicatorContainer = container;
    icons->ownerEnemy = e;
    e->indicatorManager = icons;

    e->AddArmorPenetration(0.125f);
    e->AddArmorPenetration(0.25f);
    EXPECT_EQ(icons->IndicatorCount(), 1u);
    Frame();
    auto* shown = engine::FindObjectOfType<ArmorPenIndicator>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->valueText, "38");  // 37.5 rounds to the even 38

    e->isBigEnemy = true;
    e->RefreshStatusIndicatorVisibility();
    EXPECT_FALSE(container->activeSelf());
    StatusIndicatorManager::SetShowIndicatorsOnBigEnemies(true);
    EXPECT_TRUE(container->activeSelf());
    icons->SetTemporarilyHidden(true);
    EXPECT_FALSE(container->activeSelf());

    e->RemoveArmorPenetration(1);
    EXPECT_EQ(icons->IndicatorCount(), 0u);
}

}  // namespace
