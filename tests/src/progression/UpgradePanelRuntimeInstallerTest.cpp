#include "progression/UpgradePanelRuntimeInstaller.h"

#include <gtest/gtest.h>

#include "engine/ui/Label.h"
#include "src/combat/CombatTestField.h"

namespace {

class UpgradePanelRows : public vtest::CombatField {};

TEST_F(UpgradePanelRows, RowsAreBuiltInOrderAndWiredToArcherAndCastle) {
    auto labels = UpgradePanelRuntimeInstaller::Install(&canvas->transform());
    ASSERT_EQ(labels.size(), 7u);
    engine::Transform* panel = canvas->transform().Find("UpgradePanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->childCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(panel->GetChild(i)->gameObject()->name(), UpgradePanelRuntimeInstaller::Rows[i].ObjectName);

    EXPECT_EQ(archer->damageText.get(), labels[UpgradeType::Attack]);
    EXPECT_EQ(archer->rangeText.get(), labels[UpgradeType::ArcherRange]);
    EXPECT_EQ(life->maxHealthText.get(), labels[UpgradeType::Health]);
    EXPECT_EQ(labels[UpgradeType::HealthRegen]->text(), "0.75 HP/s");
    EXPECT_EQ(labels[UpgradeType::CriticalDamage]->text(), "x1.200");
}

TEST_F(UpgradePanelRows, MissingTypesAndOwnersAreSkipped) {
    auto* label = engine::GameObject::Create("L")->AddComponent<engine::Label>();
    engine::DestroyImmediate(life->gameObject());
    UpgradePanelRuntimeInstaller::WireStatTexts({{UpgradeType::AttackSpeed, label}});
    EXPECT_EQ(archer->attackSpeedText.get(), label);
    EXPECT_FALSE(archer->damageText);
    EXPECT_EQ(label->text(), "1.00");
}

}  // namespace
