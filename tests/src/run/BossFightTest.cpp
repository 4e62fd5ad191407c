// The fight under way: its end is told once per begun fight however often it is stopped, and
// a boss that went back to its pool is not held.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "run/BossFight.h"
#include "support/EngineFixture.h"

namespace {

class BossFightTest : public vtest::EngineTest {
protected:
    BossFight fight;
};

TEST_F(BossFightTest, TheEndIsToldOncePerBegunFight) {
    EXPECT_FALSE(fight.TakeEndNotice()) << "no fight begun yet";
    fight.Begin();
    EXPECT_TRUE(fight.TakeEndNotice());
    EXPECT_FALSE(fight.TakeEndNotice()) << "stopped again after it ended";
    fight.Begin();
    EXPECT_TRUE(fight.TakeEndNotice()) << "the next fight";
}

TEST_F(BossFightTest, ABossDestroyedOrForgottenIsNoLongerHeld) {
    auto* boss = engine::GameObject::Create("Boss");
    fight.SetBoss(boss);
    EXPECT_TRUE(fight.HasBoss());
    EXPECT_EQ(fight.Boss(), boss);
    fight.ForgetBoss();
    EXPECT_FALSE(fight.HasBoss());
    fight.SetBoss(boss);
    engine::DestroyImmediate(boss);
    EXPECT_FALSE(fight.HasBoss()) << "a destroyed boss is not a live fight";
    EXPECT_EQ(fight.Boss(), nullptr);
    EXPECT_FALSE(fight.Running());
}

}  // namespace
