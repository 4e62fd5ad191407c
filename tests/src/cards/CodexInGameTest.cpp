// The codex as the game builds it: levels saved before the game starts show in the
// upgrade panel's stat rows from the first frame.
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "cards/LegendaryCodexManager.h"
#include "src/progression/UpgradePanelScene.h"

namespace {

class CodexInGame : public vtest::UpgradePanelScene {
protected:
    struct Shown {
        double attack = 0, health = 0;
        std::string attackText, healthText;
    };
    Shown Read() {
        Shown s;
        auto* archer = engine::FindObjectOfType<Archer>();
        auto* life = engine::FindObjectOfType<LifeManager>();
        EXPECT_NE(archer, nullptr);
        EXPECT_NE(life, nullptr);
        if (archer) s.attack = archer->GetDisplayedAttackDamage().ToDouble();
        if (life) s.health = life->GetDisplayedMaxHealth().ToDouble();
        if (auto* row = Row(UpgradeType::Attack)) s.attackText = TextOf(row->valueText);
        if (auto* row = Row(UpgradeType::Health)) s.healthText = TextOf(row->valueText);
        return s;
    }
};

TEST_F(CodexInGame, SavedCodexLevelsRaiseTheShownAttackAndHealth) {
    Load({{"Attack", 40}, {"Health", 40}});
    const Shown plain = Read();
    ASSERT_NE(LegendaryCodexManager::Instance, nullptr);
    EXPECT_EQ(LegendaryCodexManager::Instance->GetTotalCodexLevels(), 0);

    // The same save with four codex levels, from a fresh start.
    TearDown();
    SetUp();
    MyGame::PPAdapter::SetString("LegendaryCodexProgress",
                                 R"({"progressList":[{"prefix":7,"level":3,"currentXp":1},)"
                                 R"({"prefix":16,"level":1,"currentXp":0}]})");
    Load({{"Attack", 40}, {"Health", 40}});
    const Shown seeded = Read();
    EXPECT_EQ(LegendaryCodexManager::Instance->GetTotalCodexLevels(), 4);

    EXPECT_NEAR(seeded.attack, plain.attack * 1.2, plain.attack * 1e-5);  // 5 % a level
    EXPECT_NEAR(seeded.health, plain.health + 100, 1e-6);                 // 25 a level
    EXPECT_NE(seeded.attackText, plain.attackText);
    EXPECT_NE(seeded.healthText, plain.healthText);
}

}  // namespace
