#include <gtest/gtest.h>

#include "combat/castle/BuffBarUI.h"
#include "combat/castle/BuffIconUI.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiFactory.h"
#include "src/combat/CombatTestField.h"

namespace {

class BuffBar : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        auto* icon = engine::GameObject::CreateTemplate("BuffIcon");
        auto* ui = icon->AddComponent<BuffIconUI>();
        auto* badge = engine::GameObject::CreateTemplate("Badge");
        badge->transform().SetParent(&icon->transform(), false);
        auto* label = badge->AddComponent<engine::Label>();
        ui->stackBadge = badge;
        ui->stackText = label;
        ui->durationFill = icon->AddComponent<engine::Image>();

        auto* canvas = engine::UiFactory::CreateCanvas("UI", 61);
        auto* node = engine::UiFactory::CreateNode("Bar", &canvas->transform());
        node->gameObject()->SetActive(false);
        group = node->gameObject()->AddComponent<engine::PanelGroup>();
        bar = node->gameObject()->AddComponent<BuffBarUI>();
        bar->iconPrefab = icon;
        bar->lifeManager = life;
        node->gameObject()->SetActive(true);
    }
    std::string TextOf(BuffId id) const { return bar->IconOf(id)->stackText->text(); }
    BuffBarUI* bar = nullptr;
    engine::PanelGroup* group = nullptr;
};

TEST_F(BuffBar, AttackSpeedTextRoundsHalvesToEven) {
    const std::pair<float, const char*> cases[] = {{0.125f, "+12%"}, {0.375f, "+38%"}, {0.625f, "+62%"}, {0.5f, "+50%"}};
    for (auto [v, text] : cases) EXPECT_EQ(BuffBarUI::AttackSpeedText(v), text) << v;
}

TEST_F(BuffBar, ThornsIconFollowsTheStacksAndTheEmptyBarHides) {
    EXPECT_FLOAT_EQ(group->alpha, 0);
    life->GainThornsStacks(3);
    ASSERT_NE(bar->IconOf(BuffId::Thorns), nullptr);
    EXPECT_EQ(TextOf(BuffId::Thorns), "3");
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->blocksRaycasts);
    life->ResetThorns();
    EXPECT_EQ(bar->IconOf(BuffId::Thorns), nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(BuffBar, DebuffCountIsThePercentRoundedUp) {
    life->SetEternalBossLifeRegenDebuffPercent(12.2f, false);
    EXPECT_EQ(TextOf(BuffId::LifeRegenDebuff), "13");
    life->ResetEternalBossLifeRegenDebuff();
    EXPECT_EQ(bar->IconOf(BuffId::LifeRegenDebuff), nullptr);
}

TEST_F(BuffBar, ASecondCastRestartsTheTimer) {
    bar->ShowAttackSpeed(1.0f, 0.2f);
    Frames(45);  // 0.75 s
    bar->ShowAttackSpeed(1.0f, 0.3f);
    EXPECT_EQ(TextOf(BuffId::AttackSpeed), "+30%");
    Frames(45);
    ASSERT_NE(bar->IconOf(BuffId::AttackSpeed), nullptr);
    EXPECT_NEAR(bar->IconOf(BuffId::AttackSpeed)->durationFill->fillAmount, 0.25f, 0.05f);
    Frames(20);
    EXPECT_EQ(bar->IconOf(BuffId::AttackSpeed), nullptr);
}

TEST_F(BuffBar, TapTogglesTheIconScaleOnlyWithIcons) {
    engine::PointerEventData tap;
    bar->OnPointerClick(tap);
    EXPECT_FALSE(bar->expanded);
    life->GainThornsStacks(1);
    bar->OnPointerClick(tap);
    EXPECT_TRUE(bar->expanded);
    Frames(20);
    EXPECT_NEAR(bar->IconOf(BuffId::Thorns)->transform().localScale().x, 3, 1e-3);
    bar->OnPointerClick(tap);
    Frames(20);
    EXPECT_NEAR(bar->IconOf(BuffId::Thorns)->transform().localScale().x, 1, 1e-3);
}

}  // namespace
