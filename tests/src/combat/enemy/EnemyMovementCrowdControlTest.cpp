/*
 * Checks how stuns, snares, slows, the freezing debuff and knockback act on an enemy in the shared
 * combat field. A test spawns an enemy, applies effects through calls whose return value says
 * whether the effect was accepted, advances time with Frame or Seconds, and reads the enemy's
 * public state. Effects differ in how they combine: a stun extends a stun, a new slow replaces the
 * old one, and the freezing debuff multiplies with the slow. Time moves only when frames are run,
 * so calls made between two frames share one timestamp.
 */
#include <gtest/gtest.h>

#include "app/save/SaveSlotManager.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"

using engine::Color;
using engine::Vector2;
using Cc = EnemyBody::CrowdControlType;

namespace {

class CrowdControl : public vtest::CombatField {
protected:
    static constexpr float Step = 0.02f;  // one physics step a frame

    // Adding 0.5 before the cast rounds to the nearest frame; a float quotient that lands just
    // under a whole number would otherwise lose a frame.
    void Seconds(float s) { Frames(static_cast<int>(s / Step + 0.5f), Step); }

    // The colour goes on the template before the spawn, so the enemy starts with it. Its alpha is
    // 0.5 so that a test can tell the stored base colour, which is opaque, from the raw sprite
    // colour.
    EnemyBody* Tinted(engine::Vector3 at = {2, 0, 0}) {
        auto* t = MakeEnemyTemplate("Tinted");
        t->GetComponent<engine::SpriteRenderer>()->color = Color{0.9f, 0.5f, 0.4f, 0.5f};
        EnemyBody* e = SpawnAt(t, 1, at);
        Frame(Step);
        return e;
    }

    int ImmuneTexts() const {
        int n = 0;
        for (auto* t : engine::FindObjectsOfType<DamageText>())
            if (t->text() == "(Immune)") ++n;
        return n;
    }
};

TEST_F(CrowdControl, StunsStackOnlyOnStunsAndHoldTheEnemyStill) {
    EnemyBody* e = ReadyWalker();
    const float walkSpeed = e->speed;
    EXPECT_TRUE(e->TryApplyStun(0.5f));
    EXPECT_TRUE(e->isSnaredOrStunned);
    EXPECT_EQ(e->speed, 0);
    EXPECT_EQ(e->AnimatorSpeed(), 0);
    const float stunStart = engine::Time::time();
    EXPECT_FALSE(e->TryApplySnare(1));  // a snare on a stun
    // A stun on a stun is allowed, so this refusal comes from the zero duration alone.
    EXPECT_FALSE(e->TryApplyStun(0));
    EXPECT_TRUE(e->TryApplyStun(1));    // 0.5 s left becomes 1.5 s
    EXPECT_FLOAT_EQ(e->immobilizeEndTime, stunStart + 1.5f);

    engine::Vector3 held = e->transform().position();
    // 1.4 s stops short of the 1.5 s end; the 0.2 s that follow carry the clock to 1.6 s, past it.
    Seconds(1.4f);
    EXPECT_TRUE(e->isSnaredOrStunned);
    EXPECT_EQ(e->transform().position(), held);
    Seconds(0.2f);
    EXPECT_FALSE(e->isSnaredOrStunned);
    EXPECT_FLOAT_EQ(e->speed, walkSpeed);
    // The type reads Snare once nothing holds the enemy, so it means something only while
    // isSnaredOrStunned is true.
    EXPECT_EQ(e->activeImmobilizeType, Cc::Snare);
    Seconds(0.1f);
    EXPECT_LT(e->transform().position().x, held.x);  // walking again

    EnemyBody* snared = ReadyWalker(1, {2, 1, 0});
    // A running snare refuses both kinds, unlike a running stun, which lets a further stun
    // lengthen it.
    EXPECT_TRUE(snared->TryApplySnare(1));
    EXPECT_FALSE(snared->TryApplyStun(1));
    EXPECT_FALSE(snared->TryApplySnare(1));
}

TEST_F(CrowdControl, ASlowHoldsForAQuarterThenEasesBackAndShowsItsTint) {
    EnemyBody* e = Tinted();
    auto* sprite = e->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(e->baseSpriteColor, (Color{0.9f, 0.5f, 0.4f, 1}));  // the sprite's own colour, opaque
    const Color frost{0.5f, 0.7f, 1, 1};
    EXPECT_TRUE(e->TryApplyMovementSlow(4, 0.4f, frost));
    EXPECT_EQ(sprite->color, frost);
    struct Point {
        float at, multiplier;
    };
    float elapsed = 0;
    // Of the 4 s, the first quarter holds 0.4 until 1 s, and the other 3 s climb evenly to 1. At
    // 2.5 s half the climb is done: 0.4 + 0.6 x 0.5 = 0.7. At 3.5 s it is 0.4 + 0.6 x 2.5 / 3 =
    // 0.9.
    for (Point p : {Point{0.5f, 0.4f}, Point{1.0f, 0.4f}, Point{2.5f, 0.7f}, Point{3.5f, 0.9f}}) {
        SCOPED_TRACE(p.at);
        Seconds(p.at - elapsed);
        elapsed = p.at;
        // The climb gains 0.6 / 3 x 0.02 = 0.004 a step, so the tolerance allows the sample to be
        // off by about two steps.
        EXPECT_NEAR(e->movementSlowMultiplier, p.multiplier, 0.011f);
    }
    Seconds(0.6f);
    EXPECT_FALSE(e->isMovementSlowed);
    EXPECT_EQ(e->movementSlowMultiplier, 1);
    EXPECT_EQ(sprite->color, e->baseSpriteColor);
}

TEST_F(CrowdControl, ANewSlowReplacesTheOldAndTheFreezingDebuffMultipliesIt) {
    EnemyBody* e = ReadyWalker();
    e->TryApplyMovementSlow(3, 0.3f, Color::White());
    e->TryApplyMovementSlow(3, 0.8f, Color::White());  // weaker, still replaces
    Frame(Step);
    EXPECT_NEAR(e->movementSlowMultiplier, 0.8f, 1e-6);

    e->TryApplyMovementSlow(20, 0.4f, Color::White());  // held at 0.4 for 5 s
    EXPECT_TRUE(e->TryApplyFreezingArrowDebuff(1, 0.5f));
    Frame(Step);
    // 0.4 from the slow times 0.5 from the debuff gives 0.2.
    EXPECT_NEAR(e->GetMovementSpeedMultiplier(), 0.2f, 1e-6);
    EXPECT_TRUE(e->HasFrozenDeathCrowdControl());
    // Outlasts the 1 s debuff but stays inside the 5 s hold of the slow, so exactly 0.4 must
    // remain.
    Seconds(1.1f);
    EXPECT_FALSE(e->freezingDebuffActive);
    EXPECT_NEAR(e->GetMovementSpeedMultiplier(), 0.4f, 1e-6);
}

TEST_F(CrowdControl, TheFreezingDebuffEndsOnTimeAlsoBetweenPhysicsSteps) {
    EnemyBody* e = ReadyWalker();
    ASSERT_TRUE(e->TryApplyFreezingArrowDebuff(0.05f, 0.5f));
    // Divides the debuff out again, so the check needs no assumption about the enemy's other speed
    // factors.
    const float unfrozen = e->GetMovementSpeedMultiplier() / 0.5f;
    // 30 frames of 0.004 s cover 0.12 s, which puts samples on both sides of the 0.05 s end.
    for (int i = 0; i < 30; ++i) {
        Frame(0.004f);  // a fifth of a physics step: most frames run none
        const bool over = engine::Time::time() >= e->freezingArrowSlowUntil;
        SCOPED_TRACE(engine::Time::time());
        EXPECT_NEAR(e->GetMovementSpeedMultiplier(), over ? unfrozen : unfrozen * 0.5f, 1e-6);
    }
}

TEST_F(CrowdControl, AnEnragedEternalBossRefusesEveryKindButKnockback) {
    auto* t = MakeEnemyTemplate("Boss");
    t->GetComponent<EnemyBody>()->isBoss = true;
    EnemyBody* boss = SpawnAt(t, 1);
    Frame(Step);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    boss->StartBossTimerEnrage();
    ASSERT_TRUE(boss->eternalEnrageActive);

    EXPECT_FALSE(boss->TryApplyStun(1));
    EXPECT_FALSE(boss->TryApplySnare(1));
    EXPECT_FALSE(boss->TryApplyMovementSlow(1, 0.5f, Color::White()));
    EXPECT_FALSE(boss->TryApplyFreezingArrowDebuff(1, 0.5f));
    boss->SetSoakedState(true);
    EXPECT_FALSE(boss->isSoaked);
    EXPECT_TRUE(boss->canMove);  // a refused soak leaves it free
    boss->ApplyKnockback({1, 0}, 2, 0.5f);
    EXPECT_TRUE(boss->isKnockbackActive);

    // Hit every frame for 0.9 s: the text shows at most every 0.4 s.
    for (int i = 0; i < 45; ++i) {
        boss->TryApplyMovementSlow(1, 0.5f, Color::White());
        Frame(Step);
    }
    // The refusals before the loop share the first text, since no frame ran between them; the next
    // ones come about 0.4 s and 0.8 s later, which makes three within 0.9 s.
    EXPECT_EQ(ImmuneTexts(), 3);

    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_TRUE(boss->TryApplyStun(1));  // outside the eternal slot the rule does not hold
}

TEST_F(CrowdControl, KnockbackPushesUntilItsEndAndYieldsToAStun) {
    EnemyBody* e = ReadyWalker();
    // Each of these three calls has one zero, in direction, strength or duration, and each alone
    // is enough to be ignored.
    e->ApplyKnockback({0, 0}, 2, 1);
    e->ApplyKnockback({1, 0}, 0, 1);
    e->ApplyKnockback({1, 0}, 2, 0);
    EXPECT_FALSE(e->isKnockbackActive);

    // The direction has length 3 yet the velocity comes out as 2: only its heading counts, and the
    // strength sets the speed.
    e->ApplyKnockback({3, 0}, 2, 0.3f);
    Frame(Step);
    EXPECT_EQ(e->Velocity(), (Vector2{2, 0}));
    e->TryApplyStun(0.1f);
    Frame(Step);
    EXPECT_EQ(e->Velocity(), (Vector2{0, 0}));
    Seconds(0.4f);
    EXPECT_FALSE(e->isKnockbackActive);
    EXPECT_LT(e->Velocity().x, 0);  // back to walking towards the castle
}

TEST_F(CrowdControl, ASnaredThiefKeepsRunningOnTheSpot) {
    auto* t = MakeEnemyTemplate("Thief");
    t->GetComponent<EnemyBody>()->isSpecialEnemy = true;
    EnemyBody* thief = SpawnAt(t, 1);
    Frame(Step);
    float anim = thief->AnimatorSpeed();
    // Moving away is what exempts the thief's animation from the freeze, so the first half of the
    // test depends on it.
    ASSERT_TRUE(thief->isMovingAway);
    ASSERT_TRUE(thief->TryApplySnare(0.5f));
    EXPECT_EQ(thief->speed, 0);
    EXPECT_EQ(thief->AnimatorSpeed(), anim);

    // The first snare has to run out, because a second one on top of it would be refused.
    Seconds(0.6f);
    ASSERT_FALSE(thief->isSnaredOrStunned);
    thief->isMovingAway = false;  // no longer fleeing: a snare freezes it like any other
    ASSERT_TRUE(thief->TryApplySnare(0.5f));
    EXPECT_EQ(thief->AnimatorSpeed(), 0);
}

TEST_F(CrowdControl, AStunnedAttackerHoldsItsAttackAndResumesAfter) {
    EnemyBody* e = ReadyWalker(1, {-2.2f, 0, 0});  // at the wall
    Seconds(0.1f);
    ASSERT_TRUE(e->canAttack);
    const float animBefore = e->AnimatorSpeed();
    ASSERT_TRUE(e->TryApplyStun(2));
    // Read after the stun has landed, so the comparison covers only the time spent stunned.
    const float due = e->nextAttackTime;
    Seconds(1.5f);
    EXPECT_EQ(e->nextAttackTime, due);  // the attack timer does not run
    Seconds(0.7f);
    EXPECT_FALSE(e->isSnaredOrStunned);
    EXPECT_EQ(e->AnimatorSpeed(), animBefore);
    Seconds(1.1f);
    EXPECT_GT(e->nextAttackTime, due);
}

TEST_F(CrowdControl, ASpawnStartsClearOfEverything) {
    EnemyBody* e = Tinted();
    e->TryApplySnare(5);
    e->TryApplyMovementSlow(5, 0.2f, Color{0, 0, 1, 1});
    e->TryApplyFreezingArrowDebuff(5, 0.3f);
    e->ApplyKnockback({1, 0}, 1, 5);
    e->Despawn();
    // No frame runs between the effects and these checks, so none of the 5 s durations can have
    // expired: the clean state comes from despawning and reactivating.
    e->gameObject()->SetActive(true);  // the next spawn of the same copy
    EXPECT_FALSE(e->isSnaredOrStunned);
    EXPECT_FALSE(e->hasStoredSnareValues);
    EXPECT_FALSE(e->isMovementSlowed);
    EXPECT_FALSE(e->freezingDebuffActive);
    EXPECT_FALSE(e->isKnockbackActive);
    // A time this far back keeps the 0.4 s spacing from holding back the first text of the new
    // life.
    EXPECT_EQ(e->lastCrowdControlImmuneTextTime, -999);
    EXPECT_EQ(e->GetComponent<engine::SpriteRenderer>()->color, (Color{0.9f, 0.5f, 0.4f, 1}));
}

}  // namespace
