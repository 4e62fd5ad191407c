/*
 * Checks a pooled marker that hangs itself on an enemy and goes back to its pool once its delay of
 * game time has run out. The fixture builds the pool on first use and hands out one marker at a
 * time. Each test spawns a marker, arms it with the enemy's transform and then steps fixed frames
 * to look at it on both sides of the delay.
 */
#include <gtest/gtest.h>

#include "combat/enemy/EnemyStruck.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"

namespace {

class StruckMarker : public vtest::CombatField {
protected:
    static constexpr float Step = 0.02f;

    EnemyStruck* SpawnMarker() {
        // The pool is built once per manager, so a second call in the same test draws from the
        // existing pool.
        if (!poolManager->HasPool("EnemyStruck")) {
            auto* t = engine::GameObject::CreateTemplate("EnemyStruck");
            t->AddComponent<PooledId>()->tag = "EnemyStruck";
            t->AddComponent<EnemyStruck>();
            poolManager->EnsurePool("EnemyStruck", t, 2, true);
        }
        engine::GameObject* g = poolManager->SpawnFromPool("EnemyStruck", {5, 5, 0}, 30);
        return g ? g->GetComponent<EnemyStruck>() : nullptr;
    }
};

TEST_F(StruckMarker, ArmHangsItOnTheEnemyAndItGoesBackAfterItsDelay) {
    EnemyMovement* e = ReadyWalker();
    EnemyStruck* marker = SpawnMarker();
    ASSERT_NE(marker, nullptr);
    // An odd scale makes the reset visible: the unit scale expected below can only come from Arm.
    marker->transform().SetLocalScale({3, 3, 1});
    marker->Arm(&e->transform());
    EXPECT_TRUE(marker->transform().IsChildOf(&e->transform()));
    EXPECT_EQ(marker->transform().localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(marker->transform().localEulerAngles(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(marker->transform().localScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_FLOAT_EQ(marker->destroyDelay, 0.4f);

    Frames(15, Step);  // 0.3 s
    EXPECT_TRUE(marker->gameObject()->activeSelf());
    // 25 frames of 0.02 s make 0.5 s, past the 0.4 s delay.
    Frames(10, Step);
    EXPECT_FALSE(marker->gameObject()->activeSelf());
    EXPECT_EQ(poolManager->FreeCountOf("EnemyStruck"), poolManager->CountOf("EnemyStruck"));
}

TEST_F(StruckMarker, ANegativeDelayStoresZeroAndReturnsAtOnce) {
    EnemyMovement* e = ReadyWalker();
    EnemyStruck* marker = SpawnMarker();
    ASSERT_NE(marker, nullptr);
    marker->Arm(&e->transform(), -1.0f);
    EXPECT_FLOAT_EQ(marker->destroyDelay, 0.0f);
    EXPECT_FALSE(marker->gameObject()->activeSelf());

    // The stored delay rides along to the next use; a given one replaces it.
    EnemyStruck* again = SpawnMarker();
    ASSERT_NE(again, nullptr);
    again->Arm(&e->transform(), 0.2f);
    Frames(5, Step);
    EXPECT_TRUE(again->gameObject()->activeSelf());
    // 5 frames end at 0.1 s and 11 at 0.22 s, on either side of 0.2 s.
    Frames(6, Step);
    EXPECT_FALSE(again->gameObject()->activeSelf());
}

}  // namespace
