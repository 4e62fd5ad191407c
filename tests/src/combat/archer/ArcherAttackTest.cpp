/*
 * Checks the archer's rules for choosing a target and releasing arrows, along with split shots,
 * the freezing buff, arrow haste, facing, the range circle and the animation relay. Many tests
 * place enemies with Still, call FindTarget or FireArrow directly and inspect LiveArrows, which
 * leaves timing out of the result. The timing tests call GiveAttackAnimation and run frames
 * instead, so that a clip event reaches the archer through the relay. Bonuses are written to the
 * shared stats before the shot that should use them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "combat/archer/ArcherAnimationEventRelay.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyBody.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"
#include "spells/SpellManagerBody.h"
#include "state/ArcherStats.h"
#include "src/combat/archer/AttackTestField.h"

using engine::Vector3;

namespace {

class ArcherAttack : public vtest::AttackField {
protected:
    // The range's centre with the default offset, computed as the archer does.
    Vector3 Centre() const { return archer->GetRangeOriginPosition() + archer->rangeOffset; }

    TargetManager* MakeTargetManager() {
        return engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
    }

    // The scene's attack animation: one loop a second at speed 1, released half way.
    void GiveAttackAnimation() {
        auto idle = engine::AnimationClip::Create("Idle", 1.0f, true);
        auto shoot = engine::AnimationClip::Create("Attack", 1.0f, true);
        // The event name has to be the one the relay answers to. At half of a one-second loop, the
        // first release comes 0.5 s after the attack starts at speed 1.
        shoot->AddEvent(0.5f, "FireArrow");
        auto controller = engine::AnimatorController::Create("Archer");
        controller->AddBool("isAttacking");
        controller->AddState("Idle", idle);
        controller->AddState("Attack", shoot);
        controller->AddTransition("Idle", "Attack").If("isAttacking");
        controller->AddTransition("Attack", "Idle").IfNot("isAttacking");
        auto* animator = archer->gameObject()->AddComponent<engine::Animator>();
        animator->SetController(controller);
        // Assigned by hand, since the animator is added after the archer already exists.
        archer->animator = animator;
        // Sits on the archer's own object, next to the animator whose events it passes on.
        archer->gameObject()->AddComponent<ArcherAnimationEventRelay>();
    }
};

TEST_F(ArcherAttack, RangeIsAnEllipseWhoseEdgeCountsAsInside) {
    archer->archerRange = 2.5f;
    archer->attackRangeOffset = 0.5f;  // reach exactly 3
    const Vector3 c = Centre();
    struct Case {
        const char* what;
        Vector3 at;
        bool inRange;
    };
    // With a reach of 3 the vertical reach is 3 * 0.7 = 2.1. The points below lie at about 2.098
    // and 2.102, a hair to either side of the edge so that rounding cannot decide. The point 2.9
    // above would be inside a round range of 3 but is outside the ellipse.
    const Case cases[] = {
        {"on the edge to the right", {c.x + 3.0f, c.y, 0}, true},
        {"just past it", {c.x + 3.001f, c.y, 0}, false},
        {"below, squashed by 0.7", {c.x, c.y - 3.0f * 0.7f * 0.999f, 0}, true},
        {"below, past the squashed edge", {c.x, c.y - 3.0f * 0.7f * 1.001f, 0}, false},
        {"above at the round reach", {c.x, c.y + 2.9f, 0}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(archer->IsInRange(k.at), k.inRange);
    }
}

TEST_F(ArcherAttack, ShootsTheMarkWhenItIsInRangeAndElseTheNearestEnemy) {
    TargetManager* marks = MakeTargetManager();
    const Vector3 c = Centre();
    EnemyBody* near = Still({c.x + 1.0f, c.y, 0});
    EnemyBody* far = Still({c.x + 2.5f, c.y, 0});
    EnemyBody* outside = Still({c.x + 5.0f, c.y, 0});

    archer->FindTarget();
    EXPECT_EQ(archer->target.get(), near->gameObject());

    // The mark wins over a nearer enemy as long as it is in range.
    marks->SetTarget(far);
    archer->FindTarget();
    EXPECT_EQ(archer->target.get(), far->gameObject());

    // A mark out of range is passed over for the nearest enemy, but the player's choice is not
    // cleared.
    marks->SetTarget(outside);
    archer->FindTarget();
    EXPECT_EQ(archer->target.get(), near->gameObject());
    EXPECT_EQ(marks->CurrentTarget.get(), outside);  // still marked

    // Only the marked enemy beyond the range is left now, so the target must become empty instead
    // of keeping a despawned enemy or taking the mark.
    near->Despawn();
    far->Despawn();
    archer->FindTarget();
    EXPECT_EQ(archer->target.get(), nullptr);
    EXPECT_FALSE(archer->HasAttackReadyTarget());
}

// Nearest by the range's squashed ellipse, not by plain distance; of two as near,
// the one that came on the field first.
TEST_F(ArcherAttack, TheNearestIsMeasuredOnTheEllipseAndTiesGoToTheEarlierEnemy) {
    // Set explicitly because the distances below depend on it: 1.2 / 0.7 = 1.71.
    archer->yScale = 0.7f;
    const Vector3 c = Centre();
    auto at = [&](Vector3 where) {
        EnemyBody* e = Still(where);
        e->transform().SetPosition(where);  // exactly there: the tie below is bit for bit
        return e;
    };
    EnemyBody* below = at({c.x, c.y - 1.2f, 0});    // 1.2 away, 1.71 on the ellipse
    EnemyBody* first = at({c.x + 1.5f, c.y, 0});    // 1.5 either way
    EnemyBody* second = at({c.x + 1.5f, c.y, 0});   // the same spot, later
    // By plain distance the enemy below would win with 1.2 against 1.5. On the ellipse it is 1.71
    // against 1.5, so it comes last, and each despawn uncovers the next in rank.
    archer->FindTarget();
    EXPECT_EQ(archer->target.get(), first->gameObject());
    first->Despawn();
    archer->FindTarget();
    EXPECT_EQ(archer->target.get(), second->gameObject());
    second->Despawn();
    archer->FindTarget();
    EXPECT_EQ(archer->target.get(), below->gameObject());
}

TEST_F(ArcherAttack, AShotStacksTheMarkedBonusOnlyWhenItsTargetIsTheMark) {
    TargetManager* marks = MakeTargetManager();
    const Vector3 c = Centre();
    EnemyBody* marked = Still({c.x + 1.0f, c.y, 0});
    EnemyBody* other = Still({c.x + 0.5f, c.y, 0});
    ArcherStats::SetMarkedTargetAttackSpeedBonusFromSkillTree(0.1f);

    // The target is set directly, because FindTarget would pick the mark and the mismatch could
    // not be tested.
    archer->target = other->gameObject();
    archer->TryApplyMarkedASOnShot();  // nothing marked
    marks->SetTarget(marked);
    archer->TryApplyMarkedASOnShot();  // the target is not the mark
    EXPECT_FLOAT_EQ(archer->markedASActive, 0);

    archer->target = marked->gameObject();
    archer->TryApplyMarkedASOnShot();
    // One shot with a bonus of 0.1 stacks 0.01, and the timer starts at its full duration.
    EXPECT_NEAR(archer->markedASActive, 0.01f, 1e-6);
    EXPECT_FLOAT_EQ(archer->markedASTimer, archer->markedASDuration);
}

TEST_F(ArcherAttack, AReleasedArrowFliesAtTheTargetWithTheArchersNumbers) {
    archer->baseDamage = 4;
    ArcherStats::SetBowDamageMultiplier(1);
    archer->baseCriticalChance = 0.3f;
    ArcherStats::ApplyBowCardStats(1, 0, 0, 0, 50, 0, 0, 0);  // a final-damage card of +50 %
    ArcherStats::ApplyLegendaryPrefixValue(1, ArcherStats::ArmorPenetrationPrefix, 12);
    // Brings the changed base values and card stats into the archer's totals before the shot reads
    // them.
    archer->SyncStats();
    EnemyBody* e = Still({Centre().x + 2.0f, Centre().y, 0});
    archer->FindTarget();
    archer->FireArrow();

    auto arrows = LiveArrows();
    ASSERT_EQ(arrows.size(), 1u);
    Arrow* a = arrows[0];
    // Base damage 4 times a bow factor of 1 times 1.5 for the final-damage card gives 6.
    EXPECT_EQ(a->damage, engine::BigDouble(6));
    EXPECT_FLOAT_EQ(a->criticalChance, 0.3f);
    EXPECT_FLOAT_EQ(a->criticalDamage, archer->totalCriticalDamage);
    // The prefix value is a percentage and the arrow carries a fraction: 12 becomes 0.12.
    EXPECT_NEAR(a->shatteredGuardArmorPenOnHit, 0.12f, 1e-6);
    EXPECT_EQ(a->priorityTarget.get(), e->gameObject());
    EXPECT_FALSE(a->suppressOnHitEffects);
    EXPECT_FALSE(a->isFreezingArrow);
    Vector3 from = archer->firePoint->transform().position();
    EXPECT_EQ(a->transform().position(), from);
    Vector3 d = e->transform().position() - from;
    engine::Vector2 v = a->GetComponent<engine::Rigidbody2D>()->velocity;
    // The velocity is the unit direction from the fire point to the target times a speed of 10, so
    // distance does not change the speed.
    EXPECT_NEAR(v.x, d.x / d.Magnitude() * 10, 1e-4);
    EXPECT_NEAR(v.y, d.y / d.Magnitude() * 10, 1e-4);
    // An arrow with no rotation points straight up: a target directly above gives 90 - 90 = 0, and
    // one directly to the right gives -90.
    EXPECT_NEAR(a->transform().rotationZ(), std::atan2(d.y, d.x) * 180.0f / 3.14159265f - 90.0f, 1e-3);
    ASSERT_TRUE(a->trailGO);
    EXPECT_EQ(a->trailGO->transform().parent(), &a->transform());
    EXPECT_EQ(archer->arrowsReleased, 1);
}

TEST_F(ArcherAttack, EachArrowCarriesTheDamageOfTheMomentItLeaves) {
    archer->SyncStats();
    // Taken once as the yardstick; the bow and final-damage factors of each row are measured
    // against it.
    const double base = archer->attackDamage.ToDouble();
    EnemyBody* e = Still({Centre().x + 2.0f, Centre().y, 0});
    struct Shot {
        float bow, finalPercent;
        double times;  // the base attack
    };
    // The same numbers twice, the attack alone moving, the factor alone, then back.
    const Shot shots[] = {{1, 0, 1}, {1, 0, 1}, {2, 0, 2}, {2, 50, 3}, {1, 50, 1.5}, {1, 0, 1}};
    // Earlier arrows stay alive through the loop, so the new one is recognised as the only pointer
    // not yet in this set.
    std::set<Arrow*> seen;
    for (const Shot& s : shots) {
        // SyncStats is not called between rows, so the spawn itself has to pick up the changed
        // stats. A bow factor of 2 with +50 % gives 2 * 1.5 = 3 times the base, and the last row
        // returns to 1 to show that no old factor sticks.
        ArcherStats::SetBowDamageMultiplier(s.bow);
        ArcherStats::ApplyBowCardStats(1, 0, 0, 0, s.finalPercent, 0, 0, 0);
        ASSERT_TRUE(archer->TrySpawnArrowAtTarget(e->gameObject(), false, false));
        Arrow* fresh = nullptr;
        for (Arrow* a : LiveArrows())
            if (seen.insert(a).second) fresh = a;
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->damage, engine::BigDouble(base * s.times)) << "bow x" << s.bow << ", final +" << s.finalPercent << "%";
    }
}

TEST_F(ArcherAttack, AReleaseWithTheTargetGoneOrNoPoolsShootsNothing) {
    GiveAttackAnimation();
    EnemyBody* e = Still({Centre().x + 2.0f, Centre().y, 0});
    Frame();  // the loop finds the target and starts the attack
    ASSERT_EQ(archer->target.get(), e->gameObject());
    EXPECT_TRUE(archer->animator->GetBool("isAttacking"));

    e->isInvincible = true;  // no longer targetable before the release
    // Losing the target at release also ends the attack: the target is dropped, the facing
    // unlocked and the flag cleared, with no arrow sent.
    archer->FireArrow();
    EXPECT_TRUE(LiveArrows().empty());
    EXPECT_EQ(archer->target.get(), nullptr);
    EXPECT_FALSE(archer->facingLocked);
    EXPECT_FALSE(archer->animator->GetBool("isAttacking"));

    e->isInvincible = false;
    // The enemy is picked up again so that the second release has a valid target and can fail only
    // for want of pools.
    archer->FindTarget();
    PoolManager* pools = PoolManager::Instance;
    PoolManager::Instance = nullptr;
    archer->FireArrow();
    // Put back before anything is checked, as the rest of the test and the teardown need the
    // manager.
    PoolManager::Instance = pools;
    EXPECT_TRUE(LiveArrows().empty());
    EXPECT_EQ(archer->arrowsReleased, 0);
}

TEST_F(ArcherAttack, TheAttackAnimationReleasesArrowsAtTheFireRate) {
    GiveAttackAnimation();
    archer->baseFireRate = 2;
    EnemyBody* e = Still({Centre().x + 1.0f, Centre().y, 0});
    // Enough health to outlast the whole run, so the target never changes while shots are being
    // counted.
    e->maxHealth = e->currentHealth = 1e9;
    Frames(300);  // 5 s
    // Two shots a second for 5 s make 10, give or take one for where in its loop the clip starts
    // and stops. The one-second clip keeps up by playing at a speed equal to the rate.
    EXPECT_NEAR(archer->arrowsReleased, 10, 1);
    EXPECT_FLOAT_EQ(archer->animator->speed, 2.0f);
    EXPECT_LT(e->currentHealth, engine::BigDouble(1e9));

    e->Despawn();
    Frame();
    EXPECT_FALSE(archer->animator->GetBool("isAttacking"));
    // With no enemy left the cooldown is back at zero, so no wait carries over to the next target.
    EXPECT_EQ(archer->fireCooldown, 0);
}

TEST_F(ArcherAttack, FireRateAndAttackFlagFollowChangesMadeBetweenFrames) {
    GiveAttackAnimation();
    EnemyBody* e = Still({Centre().x + 1.0f, Centre().y, 0});
    e->maxHealth = e->currentHealth = 1e9;
    Frames(3);
    ASSERT_TRUE(archer->animator->GetBool("isAttacking"));
    EXPECT_FLOAT_EQ(archer->totalFireRate, 1.0f);

    // A write to the base rate is no ledger change: the next frame still sees it.
    archer->baseFireRate = 2;
    Frame();
    EXPECT_FLOAT_EQ(archer->totalFireRate, 2.0f);
    EXPECT_FLOAT_EQ(archer->animator->speed, 2.0f);

    // A new controller lists the flag at another place: the flag set is its own.
    auto other = engine::AnimatorController::Create("Archer2");
    // The flag starts out true here, so it reads false below only if the archer clears it in this
    // controller and not at the position it had in the old one.
    other->AddFloat("lean").AddBool("spare").AddBool("isAttacking", true);
    other->AddState("Idle", engine::AnimationClip::Create("Idle2", 1.0f, true));
    archer->animator->SetController(other);
    e->Despawn();
    Frame();
    EXPECT_FALSE(archer->animator->GetBool("isAttacking"));
    EXPECT_FALSE(archer->animator->GetBool("spare"));

    // One without the flag: nothing is set and nothing breaks.
    auto bare = engine::AnimatorController::Create("Bare");
    // Starts true so that a stray write of false to the wrong flag would show.
    bare->AddBool("spare", true);
    bare->AddState("Idle", engine::AnimationClip::Create("Idle3", 1.0f, true));
    archer->animator->SetController(bare);
    Frames(2);
    EXPECT_TRUE(archer->animator->GetBool("spare"));
}

TEST_F(ArcherAttack, SplitArrowsAreCappedAndGoToTheNearestOtherEnemiesInRange) {
    // Both stats are set above their caps on purpose, so the draws below can tell the cap from the
    // raw value.
    eternalStats->SetStatValue("split_arrow_chance", 0.3f);  // acts as 0.25
    eternalStats->SetStatValue("split_volley", 0.5f);        // acts as 0.2
    const Vector3 c = Centre();
    EnemyBody* main = Still({c.x + 0.5f, c.y, 0});
    // Listed from nearest to farthest, whether measured from the range's centre or from the main
    // target; the expected set below relies on that order.
    std::vector<EnemyBody*> others = {Still({c.x + 1.0f, c.y + 0.2f, 0}), Still({c.x + 1.5f, c.y, 0}),
                                          Still({c.x + 2.0f, c.y, 0})};
    Still({c.x + 6.0f, c.y, 0});  // out of range: never a split target

    struct Case {
        const char* what;
        std::initializer_list<float> draws;
        size_t arrows;
    };
    // The first draw decides the split and the second the volley, and a draw equal to the chance
    // still succeeds. A split adds two arrows to the main one, making 3, and a volley adds one
    // more, making 4. Without a split only one value is scripted, as no volley is rolled.
    const Case cases[] = {
        {"no proc above the 0.25 cap", {0.26f}, 1},
        {"a proc at the cap, volley missed above 0.2", {0.25f, 0.21f}, 3},
        {"a proc with a volley", {0.1f, 0.2f}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Script(k.draws);
        archer->target = main->gameObject();
        archer->FireArrow();
        auto arrows = LiveArrows();
        ASSERT_EQ(arrows.size(), k.arrows);
        std::set<engine::GameObject*> splitTargets, expected;
        for (Arrow* a : arrows) {
            // Split arrows are told apart by their suppressed on-hit effects; the main arrow keeps
            // its own and still flies at the main target.
            if (a->suppressOnHitEffects) splitTargets.insert(a->priorityTarget.get());
            else EXPECT_EQ(a->priorityTarget.get(), main->gameObject());
        }
        // Takes one entry fewer than there are arrows, leaving out the main one: 3 arrows expect
        // others[0] and others[1].
        for (size_t i = 0; i + 1 < k.arrows; ++i) expected.insert(others[i]->gameObject());
        EXPECT_EQ(splitTargets, expected);
        // Cleared so that the next case counts only its own arrows.
        for (Arrow* a : arrows) a->Despawn();
    }

    // Fewer others in range give fewer split arrows.
    others[0]->Despawn();
    // One other enemy is left in range. The split succeeds with 0.1 and wants two targets but
    // finds one, so 2 arrows fly in total, and the enemy out of range does not fill the gap.
    others[1]->Despawn();
    Script({0.1f, 0.9f});
    archer->FireArrow();
    EXPECT_EQ(LiveArrows().size(), 2u);
}

TEST_F(ArcherAttack, FreezingBuffExtendsButNeverShortensAndTakesTheNewValues) {
    // A duration of zero starts nothing, and the end time keeps its inactive value of -1.
    archer->ApplyFreezingArrowBuff(0);
    EXPECT_FALSE(archer->IsFreezingArrowBuffActive());
    EXPECT_EQ(archer->freezingArrowBuffEndTime, -1);

    // No frame runs in this test, so the clock stands still and end times can be compared with
    // this value throughout.
    const float now = engine::Time::time();
    archer->ApplyFreezingArrowBuff(5, 2, 0.1f, 0.5f);
    EXPECT_FLOAT_EQ(archer->freezingArrowBuffEndTime, now + 5);
    EXPECT_FLOAT_EQ(archer->activeFreezingArrowSlowDuration, 2);
    EXPECT_FLOAT_EQ(archer->activeFreezingArrowAoeRadius, 0.35f);
    EXPECT_FLOAT_EQ(archer->activeFreezingArrowSlowMultiplier, 0.5f);

    // One second would end before the five already granted, so the end time stays. The other
    // values are replaced all the same, with limits applied: a slow duration of -3 becomes 0, a
    // radius of -1 becomes 0.05 and a multiplier of 1.5 becomes 1.
    archer->ApplyFreezingArrowBuff(1, -3, -1, 1.5f);
    EXPECT_FLOAT_EQ(archer->freezingArrowBuffEndTime, now + 5);
    EXPECT_FLOAT_EQ(archer->activeFreezingArrowSlowDuration, 0);
    EXPECT_FLOAT_EQ(archer->activeFreezingArrowAoeRadius, 0.05f);
    EXPECT_FLOAT_EQ(archer->activeFreezingArrowSlowMultiplier, 1);

    archer->ApplyFreezingArrowBuff(2);  // the spell's level-0 values
    EXPECT_FLOAT_EQ(archer->activeFreezingArrowSlowDuration, 1);
    EXPECT_FLOAT_EQ(archer->activeFreezingArrowSlowMultiplier, 0.8f);
    EXPECT_TRUE(archer->IsFreezingArrowBuffActive());
}

TEST_F(ArcherAttack, IceArrowsComeFromTheirOwnPoolOrAsNormalArrowsCarryingTheIce) {
    EnemyBody* e = Still({Centre().x + 1.0f, Centre().y, 0});
    archer->ApplyFreezingArrowBuff(10, 2, 0, 0.5f);

    archer->target = e->gameObject();
    // No ice prefab is set yet, so the shot uses the normal pool and the arrow itself carries the
    // slow values.
    archer->FireArrow();
    auto normal = LiveArrows("Arrow");
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_TRUE(normal[0]->isFreezingArrow);
    EXPECT_FLOAT_EQ(normal[0]->freezingSlowMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(normal[0]->freezingSlowDuration, 2);
    // Sent back first, so that an empty "Arrow" list below proves the second shot came from the
    // ice pool.
    normal[0]->Despawn();

    archer->freezingArrowPrefab = MakeArrowTemplate("IceArrow");
    archer->FireArrow();
    EXPECT_TRUE(LiveArrows("Arrow").empty());
    ASSERT_EQ(LiveArrows("IceArrow").size(), 1u);
    EXPECT_EQ(poolManager->CountOf("IceArrow"), 3);
}

TEST_F(ArcherAttack, ArrowHasteIsRolledOncePerShotOnlyWhenTheMainArrowLeft) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    Frame();  // the manager starts (which clears every cooldown) before one is set
    auto meteor = std::make_shared<Spell>();
    meteor->spellName = "Meteor";
    auto cooling = std::make_shared<SpellInstance>(meteor, 0, 1, 4);
    spells->inventory.Add(cooling);
    // The chance is a percentage, so 100 makes every roll succeed and the outcome does not depend
    // on the random source.
    archer->arrowHasteProcChance = 100;
    EnemyBody* e = Still({Centre().x + 1.0f, Centre().y, 0});

    archer->target = e->gameObject();
    cooling->currentCooldown = 10;  // set after the frames above: cooldowns run down every frame
    archer->FireArrow();
    // A single proc takes the cooldown from 10 to 8; a second roll on the same shot would have
    // pushed it lower.
    EXPECT_FLOAT_EQ(spells->inventory.Copies()[0]->currentCooldown, 8);

    archer->firePoint.reset();  // the main arrow cannot leave
    // Even with a certain proc the cooldown stays at 8, because a shot whose main arrow did not
    // leave earns no roll.
    archer->FireArrow();
    EXPECT_FLOAT_EQ(spells->inventory.Copies()[0]->currentCooldown, 8);
}

TEST_F(ArcherAttack, FacesTheNearestEnemyWhileIdleAndMirrorsTheFirePoint) {
    // Too far to become a target, yet it still decides which way the idle archer looks.
    Still({archer->transform().position().x - 6.0f, 1, 0});  // left and far out of range
    Frames(10);
    EXPECT_EQ(archer->target.get(), nullptr);
    EXPECT_TRUE(archer->facingLeft);
    EXPECT_FLOAT_EQ(archer->firePoint->transform().localPosition().x, -0.2f);
}

TEST_F(ArcherAttack, RangeCircleIsTheSquashedEllipseAndFollowsTheOrigin) {
    auto* line = engine::GameObject::Create("Range", &archer->transform())->AddComponent<engine::LineRenderer>();
    archer->lineRenderer = line;
    archer->DrawRangeCircle();
    // The circle is 100 steps plus a last point that repeats the first to close the line. Point 25
    // is therefore a quarter turn, the top of the ellipse, where the squashed height applies.
    ASSERT_EQ(line->positionCount(), 101);
    const Vector3 c = Centre();
    const float r = archer->GetEffectiveRange();
    EXPECT_NEAR(line->GetPosition(0).x, c.x + r, 1e-4);
    EXPECT_NEAR(line->GetPosition(25).y, c.y + r * 0.7f, 1e-4);
    EXPECT_EQ(line->GetPosition(100).x, line->GetPosition(0).x);

    // The counter shows that the line is redrawn only when needed: three still frames add nothing,
    // and one move adds exactly one redraw.
    int draws = archer->rangeCircleDraws;
    Frames(3);
    EXPECT_EQ(archer->rangeCircleDraws, draws);
    archer->transform().Translate({0.5f, 0, 0});
    Frame();
    EXPECT_EQ(archer->rangeCircleDraws, draws + 1);
    EXPECT_NEAR(line->GetPosition(0).x, c.x + 0.5f + r, 1e-4);
}

TEST_F(ArcherAttack, TheRelayForwardsReleasesAndWarnsWithoutAnArcher) {
    EnemyBody* e = Still({Centre().x + 1.0f, Centre().y, 0});
    archer->target = e->gameObject();
    auto* relay = archer->gameObject()->AddComponent<ArcherAnimationEventRelay>();
    relay->forwardEvents = false;
    // With forwarding off the event still counts as handled, but no arrow is released.
    EXPECT_TRUE(relay->OnAnimationEvent("FireArrow", ""));
    EXPECT_TRUE(LiveArrows().empty());
    relay->forwardEvents = true;
    relay->OnAnimationEvent("FireArrow", "");
    EXPECT_EQ(LiveArrows().size(), 1u);

    engine::LogCapture log;
    // This relay sits on an object of its own without an archer. It warns and does not fall back
    // on the archer standing elsewhere on the field.
    auto* orphan = engine::GameObject::Create("Orphan")->AddComponent<ArcherAnimationEventRelay>();
    orphan->FireArrow();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ArcherAnimationEventRelay: Archer not found for FireArrow."));
}

}  // namespace
