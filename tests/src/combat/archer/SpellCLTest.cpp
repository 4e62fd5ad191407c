#include "combat/archer/SpellCL.h"

#include <gtest/gtest.h>

#include "src/combat/CombatTestField.h"
#include "combat/enemy/EnemyBody.h"

namespace {

class ChainBolt : public vtest::CombatField {
protected:
    EnemyBody* StillAt(engine::Vector3 at) {
        EnemyBody* e = ReadyWalker(1, at);
        e->canMove = false;
        e->transform().SetPosition(at);
        e->maxHealth = e->currentHealth = 100;
        return e;
    }
    SpellCL* Bolt() {
        auto* t = engine::GameObject::CreateTemplate("Bolt");
        t->AddComponent<PooledId>()->tag = "ChainLightning";
        t->AddComponent<SpellCL>();
        poolManager->EnsurePool("ChainLightning", t, 1, true);
        return poolManager->SpawnFromPool("ChainLightning", {}, 0)->GetComponent<SpellCL>();
    }
};

TEST_F(ChainBolt, JumpsToNearbyEnemiesOnceEachAndGoesBackToItsPool) {
    EnemyBody* start = StillAt({0, 0, 0});
    EnemyBody* second = StillAt({1, 0, 0});
    EnemyBody* third = StillAt({2.5f, 0, 0});
    EnemyBody* tooFar = StillAt({6, 0, 0});
    SpellCL* bolt = Bolt();
    bolt->Arm(start->gameObject(), std::nullopt, 7, "Chain Lightning", std::nullopt);
    Frames(30);
    EXPECT_EQ(bolt->StrikesDealt(), 2);  // three jumps, but only two enemies in reach
    EXPECT_NEAR(start->currentHealth.ToDouble(), 100, 1e-9);
    EXPECT_NEAR(second->currentHealth.ToDouble(), 93, 1e-9);
    EXPECT_NEAR(third->currentHealth.ToDouble(), 93, 1e-9);
    EXPECT_NEAR(tooFar->currentHealth.ToDouble(), 100, 1e-9);
    EXPECT_EQ(meter->TotalFor("Chain Lightning"), engine::BigDouble(14));
    EXPECT_FALSE(bolt->gameObject()->activeSelf());

    SpellCL* once = Bolt();
    once->Arm(start->gameObject(), 1, 7, "Chain Lightning", SpellRarity::Epic);
    Frames(30);
    EXPECT_EQ(once->StrikesDealt(), 1);
}

}  // namespace
