/*
 * Checks when the boss panel is visible and what its two lines say. The fixture wires a panel and
 * two labels to a HUD beside a spawner; each test then sets the world, the eternal flag or a live
 * boss on the spawner and reads the labels back. Changes reach the labels through a direct call on
 * the HUD or by letting a little over a second of game time pass. Expected numbers come from
 * EnemyMath and NumberFormatter themselves, so the tests pin which inputs are used, not the
 * formulas.
 */
#include "combat/enemy/EnemyMovement.h"
#include "run/BossHUD.h"

#include <gtest/gtest.h>

#include "app/format/NumberFormatter.h"
#include "app/ui/OptionsManager.h"
#include "combat/enemy/EnemyMath.h"
#include "src/run/RunTestField.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"

namespace {

class BossDisplay : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
        panel = engine::GameObject::Create("Panel");
        auto* go = engine::GameObject::Create("BossHUD");
        // The references are filled in while the object is inactive, so switching it on finds the
        // panel and both labels set.
        go->SetActive(false);
        hud = go->AddComponent<BossHUD>();
        hud->panel = panel;
        hud->bossDmgText = engine::GameObject::Create("Dmg")->AddComponent<engine::Label>();
        hud->bossHpText = engine::GameObject::Create("Hp")->AddComponent<engine::Label>();
        go->SetActive(true);
        // The option is static and the visibility test ends with it off, so it is switched on anew
        // here.
        OptionsManager::isBossHudEnabled = true;
    }
    std::string HpLine() const { return hud->bossHpText->text(); }
    std::string DmgLine() const { return hud->bossDmgText->text(); }
    static bool EndsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }

    engine::GameObject* panel = nullptr;
    BossHUD* hud = nullptr;
};

TEST_F(BossDisplay, ShownOnlyWithTheOptionOnInTheEternalRun) {
    struct Case {
        bool option, eternal, shown;
    } cases[] = {{true, false, false}, {true, true, true}, {false, true, false}, {false, false, false}};
    // One HUD goes through the cases in turn, so the panel has to open at the second and close
    // again at the third.
    for (const Case& c : cases) {
        OptionsManager::isBossHudEnabled = c.option;
        spawner->eternalBoost.SetActive(c.eternal);
        Run(1.1f, false);
        EXPECT_EQ(panel->activeSelf(), c.shown) << c.option << c.eternal;
    }
    hud->gameObject()->SetActive(false);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(BossDisplay, PreviewNamesTheWorldAndMarksTheSpecialOnes) {
    spawner->eternalBoost.SetActive(true);
    spawner->runPosition.SetWorld(20);
    hud->Refresh();
    // Only the tail is compared, because the predicted health stands between the heading and the
    // world.
    EXPECT_TRUE(EndsWith(HpLine(), "  W20 (Special)")) << HpLine();
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(HpLine().rfind("Boss HP: ", 0), 0u);
    spawner->runPosition.SetWorld(21);
    hud->Refresh();
    EXPECT_TRUE(EndsWith(HpLine(), "  W21")) << HpLine();
    EXPECT_EQ(DmgLine(), "Boss DMG: " + NumberFormatter::FormatStat(EnemyMath::PredictBossDamage(21), 1));
}

TEST_F(BossDisplay, PreviewTakesTheHealthOfTheTemplateTheWorldWouldFight) {
    bossA->GetComponent<EnemyMovement>()->bossHealth = 100;
    bossB->GetComponent<EnemyMovement>()->bossHealth = 70;
    bossSpecial->GetComponent<EnemyMovement>()->bossHealth = 400;
    struct Case {
        int world;
        double base;
    } cases[] = {{3, 100}, {4, 70}, {10, 400}};
    // World 3 gives (3 - 1) mod 2 = 0, the first standard boss with 100; world 4 gives 1, the
    // second with 70; world 10 is special and takes 400.
    for (const Case& c : cases) {
        engine::BigDouble hp, dmg;
        bool special = false;
        int world = 0;
        spawner->runPosition.SetWorld(c.world);
        EXPECT_TRUE(spawner->TryGetUpcomingBossPreview(hp, dmg, special, world));
        EXPECT_EQ(world, c.world);
        EXPECT_EQ(special, c.world == 10);
        EXPECT_NEAR(hp.ToDouble(), EnemyMath::PredictBossHp(c.world, c.base).ToDouble(), 1e-6) << c.world;
        EXPECT_EQ(dmg, EnemyMath::PredictBossDamage(c.world));
    }
    // Eternal from world 100 with too few distinct eternal bosses: no template, base 50.
    spawner->eternalBoost.SetActive(true);
    spawnerprobe::TuningOf(spawner).prestigeBossPrefabs = {bossA, bossA};
    spawner->runPosition.SetWorld(100);
    engine::BigDouble hp, dmg;
    bool special = false;
    int world = 0;
    spawner->TryGetUpcomingBossPreview(hp, dmg, special, world);
    // The ratio makes the tolerance relative, which suits a health this far into the run.
    EXPECT_NEAR(hp.ToDouble() / EnemyMath::PredictBossHp(100, 50).ToDouble(), 1.0, 1e-9);
}

TEST_F(BossDisplay, ABossOnTheFieldShowsItsOwnValues) {
    spawner->eternalBoost.SetActive(true);
    spawner->runPosition.SetWorld(6);
    spawner->flow.SetBattleBoss(false);
    spawner->runPosition.SetWave(4);
    spawner->StartBossFightFromCurrentState();
    ASSERT_TRUE(RunUntil([&] { return spawner->GetCurrentBoss() != nullptr; }, 2, false));
    EnemyMovement* boss = spawner->GetCurrentBoss();
    Run(1.1f, false);
    EXPECT_EQ(HpLine(), "Boss HP: " + NumberFormatter::FormatStat(boss->bossHealth, 1));
    EXPECT_EQ(DmgLine(), "Boss DMG: " + NumberFormatter::FormatStat(boss->CalculateDamage(), 1));
    enemyprobe::Die(boss);
    Run(1.1f, false);
    // The counter moves on only after the victory pause, so the preview may name the old world or
    // the next.
    EXPECT_TRUE(EndsWith(HpLine(), "W6") || EndsWith(HpLine(), "W7")) << HpLine();
}

TEST_F(BossDisplay, WithoutARunItShowsPlaceholders) {
    // Without a spawner there is no world to predict from, so each line keeps its heading and
    // shows a dash.
    hud->spawner = nullptr;
    hud->ShowPreviewOrPlaceholders();
    EXPECT_EQ(HpLine(), "Boss HP: \u2014");
    EXPECT_EQ(DmgLine(), "Boss DMG: \u2014");
}

}  // namespace
