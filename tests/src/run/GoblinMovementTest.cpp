/*
 * Checks a goblin's run across its lane and what a kill pays. Place scripts one random draw, asks
 * the spawner for a goblin and hands back the one that can be targeted. The tests then step
 * simulated time and compare its position, the gold balance and the quest count with what they
 * were before.
 */
#include "run/GoblinMovement.h"

#include <gtest/gtest.h>

#include "app/pools/PooledId.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyQuests.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::GameObject;

class Goblin : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
        auto* goldObject = GameObject::Create("Gold");
        // The object stays inactive until goldText is set, so the manager is not switched on
        // without its label.
        goldObject->SetActive(false);
        gold = goldObject->AddComponent<GoldManager>();
        gold->goldText = GameObject::Create("GoldText")->AddComponent<engine::Label>();
        goldObject->SetActive(true);
        book = GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
        auto* t = GameObject::CreateTemplate("Goblin");
        t->AddComponent<PooledId>()->tag = "Goblin";
        t->AddComponent<GoblinMovement>()->speed = 2;
        spawnerprobe::TuningOf(spawner).goblinPrefab = t;
    }
    GoblinMovement* Place(float draw) {
        Script({draw});
        spawner->SpawnGoblin();
        // Goblins that can't be targeted are passed over, so one left from an earlier Place is not
        // returned. Null means that none came.
        for (auto* g : engine::FindObjectsOfType<GoblinMovement>())
            if (g->IsTargetable()) return g;
        return nullptr;
    }

    GoldManager* gold = nullptr;
    CurrencyManager* book = nullptr;
};

TEST_F(Goblin, CrossesItsLaneFacingTheWayItRuns) {
    GoblinMovement* g = Place(0.9f);  // above 0.5: the left end
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->transform().position().x, -GoblinMovement::XEdge);
    EXPECT_FLOAT_EQ(g->transform().position().y, GoblinMovement::LaneY);
    EXPECT_GT(g->transform().localScale().x, 0);
    engine::Ref<GoblinMovement> keep(g);
    // At speed 2 the goblin covers 8.6 units in 4.3 s and 9.2 in 4.6 s, so the two checks bracket
    // its arrival at the far end.
    Run(4.3f, false);
    ASSERT_TRUE(keep && keep->isActiveAndEnabled());
    EXPECT_GT(keep->transform().position().x, 4.0f);
    Run(0.3f, false);
    EXPECT_FALSE(keep && keep->isActiveAndEnabled()) << "gone at the far end, unpaid";

    GoblinMovement* back = Place(0.2f);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->transform().position().x, GoblinMovement::XEdge);
    EXPECT_LT(back->transform().localScale().x, 0);
    EXPECT_FLOAT_EQ(back->targetPosition.x, -GoblinMovement::XEdge);
}

TEST_F(Goblin, ADoubleTapPaysFiveMinutesOfGoldOnce) {
    spawner->runPosition.SetWorld(1);
    const double before = gold->currentGold.ToDouble();
    GoblinMovement* g = Place(0.9f);
    ASSERT_NE(g, nullptr);
    g->KillGoblin();
    g->KillGoblin();
    EXPECT_FALSE(g->IsTargetable());
    Run(1.1f, false);
    EXPECT_NEAR(gold->currentGold.ToDouble() - before, 318.99, 0.01);
    EXPECT_EQ(book->findGoblinsQuest->currentGoblins, 1);
    // The longer wait gives a second payment, from the second tap, time to land. The gain has to
    // stay at the same sum.
    Run(1.5f, false);
    EXPECT_NEAR(gold->currentGold.ToDouble() - before, 318.99, 0.01);
}

TEST_F(Goblin, InTheEternalSlotItPaysNoGold) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    const double before = gold->currentGold.ToDouble();
    GoblinMovement* g = Place(0.9f);
    ASSERT_NE(g, nullptr);
    g->KillGoblin();
    Run(1.2f, false);
    EXPECT_DOUBLE_EQ(gold->currentGold.ToDouble(), before);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

}  // namespace
