#include <gtest/gtest.h>

#include "state/SpellStats.h"

#include "cards/LegendaryPrefix.h"

#include <cmath>
#include <functional>
#include <vector>

#include "app/data/DataFile.h"
#include "app/save/SaveSlotManager.h"
#include "combat/enemy/EnemyCatalog.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "spells/SpellManagerBody.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

class EnemyMotion : public vtest::CombatField {};

TEST_F(EnemyMotion, WalkerWalksToTheCastleColliderAndEngages) {
    EnemyBody* e = ReadyWalker(1, {3, 0, 0});
    const float startX = e->transform().position().x;
    Frames(10);
    EXPECT_LT(e->transform().position().x, startX);  // towards the castle on its left
    EXPECT_LT(e->Velocity().x, 0.0f);
    EXPECT_FALSE(e->facingRight);
    // Early waves walk 1.5 times as fast, times the spawn factor of the run loop.
    EXPECT_NEAR(e->speed, 2.0f * 1.5f * e->spawnMoveSpeedMultiplier, 1e-5);

    for (int i = 0; i < 600 && !e->canAttack; ++i) Frame();
    ASSERT_TRUE(e->canAttack);
    EXPECT_TRUE(e->AnimatorCanAttack());
    EXPECT_FLOAT_EQ(e->Velocity().x, 0.0f);
    // It stopped at the wall: the castle box reaches to x = -2.5, the walker's radius is 0.2.
    EXPECT_NEAR(e->transform().position().x, -2.3f, 0.15f);
    const float stoppedAt = e->transform().position().x;
    Frames(30);
    EXPECT_FLOAT_EQ(e->transform().position().x, stoppedAt);
}

TEST_F(EnemyMotion, SpeedFactorsAndTheirFloors) {
    EnemyBody* e = ReadyWalker();
    spawnerprobe::SetWaveInWorld(spawner, 5);
    e->SetSpawnMoveSpeedMultiplier(0.005f);
    EXPECT_FLOAT_EQ(e->spawnMoveSpeedMultiplier, 0.01f);
    e->SetSpawnMoveSpeedMultiplier(1.0f);
    EXPECT_FLOAT_EQ(e->speed, 2.0f);
    e->SetCrowdPressureSpeedMultipliers(0.005f, 2.0f);
    EXPECT_FLOAT_EQ(e->crowdPressureMoveSpeedMultiplier, 0.01f);
    EXPECT_FLOAT_EQ(e->visualSpawnMoveSpeedMultiplier, 2.0f);
    spawnerprobe::SetWaveInWorld(spawner, 4);
    spawnerprobe::SetWorldNumber(spawner, 10);
    e->RecalculateSpeed();
    EXPECT_FLOAT_EQ(e->speed, 3.0f);  // wave 4 of worlds up to 10 still gets the early buff
    spawnerprobe::SetWorldNumber(spawner, 11);
    e->RecalculateSpeed();
    EXPECT_FLOAT_EQ(e->speed, 2.0f);

    auto* t = MakeEnemyTemplate("Boss");
    t->GetComponent<EnemyBody>()->isBoss = true;
    EnemyBody* boss = SpawnAt(t, 1);
    Frame();
    boss->SetSpawnMoveSpeedMultiplier(3);
    boss->SetCrowdPressureSpeedMultipliers(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(boss->speed, 3.0f);  // bosses ignore spawn and crowd factors
    EXPECT_FLOAT_EQ(boss->crowdPressureMoveSpeedMultiplier, 1.0f);
}

TEST_F(EnemyMotion, AttackTimerFollowsTheSpellSlow) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::GlacialAura), 50);  // worn
    spells->SyncStats();
    auto* t = MakeEnemyTemplate("Archer");
    t->GetComponent<EnemyBody>()->isRanged = true;
    EnemyBody* ranged = SpawnAt(t, 1, {-2, -0.7f, 0});  // inside the archer's range
    Frame();
    for (int i = 0; i < 60 && !ranged->canAttack; ++i) Frame();
    ASSERT_TRUE(ranged->canAttack);
    const int first = ranged->rangedAttacksLaunched;
    EXPECT_EQ(first, 1);
    Frames(60 * 2 + 5);
    EXPECT_EQ(ranged->rangedAttacksLaunched, 2);
    EXPECT_FLOAT_EQ(ranged->meleeExtraEngageRange, 0.0f);  // ranged enemies never get extra reach
}

// A standing enemy's animation runs at the spell slow of the moment: a prefix worn or
// taken off while it stands shows on its next step, and so does a manager that takes over.
TEST_F(EnemyMotion, StandingAnimationFollowsTheSpellSlowAsItChanges) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    EnemyBody* e = SpawnAt(MakeEnemyTemplate("Grunt"), 1, {-2.25f, 0, 0});  // at the wall
    Frames(5);
    ASSERT_TRUE(e->canAttack);
    EXPECT_FLOAT_EQ(e->AnimatorSpeed(), e->baseAnimSpeed);
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::GlacialAura), 50);
    Frames(3);  // a fixed step or two
    EXPECT_FLOAT_EQ(e->AnimatorSpeed(), 0.5f * e->baseAnimSpeed);
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::GlacialAura), 20);
    Frames(3);
    EXPECT_FLOAT_EQ(e->AnimatorSpeed(), 0.8f * e->baseAnimSpeed);
    engine::DestroyImmediate(spells->gameObject());
    Frames(3);
    EXPECT_FLOAT_EQ(e->AnimatorSpeed(), e->baseAnimSpeed);  // no manager: no slow
    engine::GameObject::Create("Spells again")->AddComponent<SpellManagerBody>();
    Frames(3);
    EXPECT_FLOAT_EQ(e->AnimatorSpeed(), 0.8f * e->baseAnimSpeed);
}

TEST_F(EnemyMotion, SortingZonesPickTheLayer) {
    EnemyBody* e = ReadyWalker();
    auto* front = engine::GameObject::Create("Front");
    front->SetTag("FrontCollider");
    auto* frontBox = front->AddComponent<engine::BoxCollider2D>();
    auto* back = engine::GameObject::Create("Back");
    back->SetTag("BackCollider");
    auto* backBox = back->AddComponent<engine::BoxCollider2D>();
    e->OnTriggerEnter2D(frontBox);
    e->OnTriggerEnter2D(backBox);
    EXPECT_EQ(e->SortingLayerName(), "LayerFrontCollider");
    e->OnTriggerExit2D(frontBox);
    EXPECT_EQ(e->SortingLayerName(), "LayerBackCollider");
    e->OnTriggerExit2D(backBox);
    e->OnTriggerExit2D(backBox);  // never below zero
    EXPECT_EQ(e->SortingLayerName(), "layer1");
    EXPECT_EQ(e->backColliderCount, 0);
}

TEST_F(EnemyMotion, MeleeHitsAreLimitedPerAttackInterval) {
    EnemyBody* e = ReadyWalker();
    e->attackRate = 1.5f;
    e->meleeHitsPerAttackCycle = 3;  // at most one hit per 0.5 s
    e->OnAnimationEvent("Hit", "");
    e->OnAnimationEvent("Hit", "");
    EXPECT_EQ(e->meleeHitsDealt, 1);
    Frames(31);
    e->OnAnimationEvent("Hit", "");
    EXPECT_EQ(e->meleeHitsDealt, 2);
    EXPECT_FALSE(e->OnAnimationEvent("NoSuchEvent", ""));
}

TEST_F(EnemyMotion, SpawnSoundIsThrottledPerKind) {
    auto* t = MakeEnemyTemplate("Loud");
    t->GetComponent<EnemyBody>()->useSpawnSoundCooldown = true;
    auto* source = t->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = engine::AudioClip::Create("growl", std::vector<float>(44100, 0.1f));
    poolManager->EnsurePool("Loud", t, 3, true);  // filling a pool enables its copies once
    Frames(60);
    EnemyBody* a = SpawnAt(t, 1);
    Frames(18);  // 0.3 s
    EnemyBody* b = SpawnAt(t, 1, {2, 1, 0});
    EXPECT_TRUE(a->spawnSoundPlayed);
    EXPECT_TRUE(a->GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_FALSE(b->spawnSoundPlayed);
    EXPECT_FALSE(b->GetComponent<engine::AudioSource>()->isPlaying());
    Frames(18);  // 0.6 s after the first
    EnemyBody* c = SpawnAt(t, 1, {2, -1, 0});
    EXPECT_TRUE(c->spawnSoundPlayed);

    // Without an enabled sound source there is nothing to throttle.
    auto* mute = MakeEnemyTemplate("Mute");
    mute->GetComponent<EnemyBody>()->useSpawnSoundCooldown = true;
    mute->AddComponent<engine::AudioSource>()->SetEnabled(false);
    poolManager->EnsurePool("Mute", mute, 1, true);
    Frames(60);
    EXPECT_FALSE(SpawnAt(mute, 1)->spawnSoundPlayed);
}

// A body that found no sound source keeps that answer only while its components stay
// as they were: a source added to a pooled copy is heard from its next spawn, and its
// collider still goes off on each death and on again on each spawn.
TEST_F(EnemyMotion, ASoundSourceAddedToAPooledCopyIsHeardFromItsNextSpawn) {
    auto* t = MakeEnemyTemplate("Quiet");
    t->GetComponent<EnemyBody>()->useSpawnSoundCooldown = true;
    poolManager->EnsurePool("Quiet", t, 1, true);
    Frames(60);
    EnemyBody* e = SpawnAt(t, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->spawnSoundPlayed);
    auto* collider = e->GetComponent<engine::Collider2D>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->enabled());
    e->Die();
    EXPECT_FALSE(collider->enabled()) << "a dead body is not hit";
    Frames(60);
    auto* source = e->gameObject()->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = engine::AudioClip::Create("hum", std::vector<float>(44100, 0.1f));
    EnemyBody* again = SpawnAt(t, 1);
    ASSERT_EQ(again, e) << "the pool's one copy";
    EXPECT_TRUE(again->spawnSoundPlayed);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(collider->enabled()) << "hittable again";
}

TEST_F(EnemyMotion, RangedEnemyStopsInsideTheArcherRangeAndKeepsFiringAfterAKnockback) {
    auto* t = MakeEnemyTemplate("Shooter");
    t->GetComponent<EnemyBody>()->isRanged = true;
    EnemyBody* e = SpawnAt(t, 1, {3, 0.3f, 0});
    Frame();
    for (int i = 0; i < 600 && !e->canAttack; ++i) Frame();
    ASSERT_TRUE(e->canAttack);
    // Measured from the range centre with the height squashed by yScale.
    engine::Vector3 d = e->transform().position() - (archer->transform().position() + archer->rangeOffset);
    d.y /= archer->yScale;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_GE(distance, 0.75f * archer->archerRange - 0.05f);
    EXPECT_LE(distance, 0.99f * archer->archerRange);
    EXPECT_GT(e->transform().position().x, -2.0f);  // well short of the castle wall
    EXPECT_FALSE(e->isMovingToAttackPosition);

    e->ApplyKnockback({1, 0}, 10, 0.3f);  // carried out of the range
    Frames(20);
    ASSERT_FALSE(e->isKnockbackActive);
    d = e->transform().position() - (archer->transform().position() + archer->rangeOffset);
    d.y /= archer->yScale;
    EXPECT_GT(std::sqrt(d.x * d.x + d.y * d.y), archer->archerRange);
    const int fired = e->rangedAttacksLaunched;
    const float x = e->transform().position().x;
    Frames(120);
    EXPECT_TRUE(e->canAttack);
    EXPECT_GT(e->rangedAttacksLaunched, fired);
    EXPECT_FLOAT_EQ(e->transform().position().x, x);
}

TEST_F(EnemyMotion, ExtraMeleeReachStrikesWithoutTouching) {
    // The castle wall's right edge is at x = -2.5; a walker's radius is 0.2.
    struct Case {
        bool ranged;
        float gap;
        bool within;
    };
    const Case cases[] = {{false, 0.05f, true}, {false, 0.069f, true}, {false, 0.09f, false}, {true, 0.05f, false}};
    auto* shooterTemplate = MakeEnemyTemplate("Shooter");
    shooterTemplate->GetComponent<EnemyBody>()->isRanged = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        EnemyBody* e = SpawnAt(c.ranged ? shooterTemplate : walker, 1, {2, 2, 0});
        Frame();
        e->canMove = false;
        e->meleeExtraEngageRange = 0.07f;
        e->transform().SetPosition({-2.5f + 0.2f + c.gap, 0, 0});
        Frame();
        EXPECT_EQ(e->IsWithinMeleeDistance(), c.within);
        e->Despawn();
    }
}

// The answer is kept while neither shape moved: every move or setting change of
// either side (or of a parent) must be seen at the next ask.
TEST_F(EnemyMotion, MeleeReachFollowsEveryChangeOfEitherShape) {
    EnemyBody* e = SpawnAt(walker, 1, {2, 2, 0});
    Frame();
    e->canMove = false;
    auto* own = e->GetComponent<engine::CircleCollider2D>();
    auto* wall = castleObject->GetComponent<engine::BoxCollider2D>();
    ASSERT_TRUE(own && wall);
    ASSERT_EQ(e->transform().parent(), &worldRoot->transform());
    engine::GameObject* farCastle = engine::GameObject::Create("FarCastle");
    farCastle->transform().SetPosition({-10, 0, 0});
    farCastle->AddComponent<engine::BoxCollider2D>()->size = {1, 6};
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    castleObject->transform().SetParent(&holder->transform(), true);
    struct Case {
        const char* name;
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"enemy moved", [&] { e->transform().SetPosition({-1, 0, 0}); }, [&] { e->transform().SetPosition({-2.25f, 0, 0}); }},
        {"enemy's parent moved", [&] { worldRoot->transform().SetPosition({1, 0, 0}); },
         [&] { worldRoot->transform().SetPosition({0, 0, 0}); }},
        {"enemy shrunk", [&] { e->transform().SetLocalScale({0.2f, 0.2f, 1}); }, [&] { e->transform().SetLocalScale({1, 1, 1}); }},
        {"radius", [&] { own->radius = 0.05f; }, [&] { own->radius = 0.2f; }},
        {"enemy offset", [&] { own->offset = {0.5f, 0}; }, [&] { own->offset = {}; }},
        {"reach", [&] { e->meleeExtraEngageRange = 0; }, [&] { e->meleeExtraEngageRange = 0.07f; }},
        {"wall moved", [&] { castleObject->transform().SetPosition({-4, 0, 0}); },
         [&] { castleObject->transform().SetPosition({-3, 0, 0}); }},
        {"wall's parent moved", [&] { holder->transform().SetPosition({-1, 0, 0}); },
         [&] { holder->transform().SetPosition({0, 0, 0}); }},
        {"wall size", [&] { wall->size.x /= 4; }, [&] { wall->size.x *= 4; }},
        {"wall offset", [&] { wall->offset = {-1, 0}; }, [&] { wall->offset = {}; }},
        {"another castle", [&] { e->castleTransform = farCastle; }, [&] { e->castleTransform = castleObject; }},
        {"the wall's collider replaced",
         [&] {
             engine::DestroyImmediate(wall);
             wall = castleObject->AddComponent<engine::BoxCollider2D>();
             wall->size = {0.5f, 6};
         },
         [&] { wall->size = {1, 6}; }},
    };
    e->meleeExtraEngageRange = 0.07f;
    e->transform().SetPosition({-2.25f, 0, 0});  // 0.05 from the wall
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(e->IsWithinMeleeDistance());
        c.change();
        EXPECT_FALSE(own->IsWithin(*e->castleTransform->GetComponent<engine::Collider2D>(), e->meleeExtraEngageRange));
        EXPECT_FALSE(e->IsWithinMeleeDistance());
        c.undo();
        EXPECT_TRUE(e->IsWithinMeleeDistance());
    }
}

TEST_F(EnemyMotion, EliteRageFollowsItsHealth) {
    auto* t = MakeEnemyTemplate("Elite");
    t->GetComponent<EnemyBody>()->isElite = true;
    EnemyBody* e = SpawnAt(t, 1, {-2.25f, 0, 0});  // at the wall
    Frame();
    const float base = e->baseAttackRate;
    Frames(5);
    ASSERT_TRUE(e->canAttack);
    EXPECT_FLOAT_EQ(e->attackRate, base / 2);  // unhurt: twice as often
    EXPECT_FLOAT_EQ(e->AnimatorSpeed(), 2 * e->baseAnimSpeed);

    e->currentHealth = e->eliteHealth * 0.5;
    Frames(30);  // the shrink pulse takes 0.3 s
    EXPECT_FLOAT_EQ(e->attackRate, base / 1.5f);
    EXPECT_FLOAT_EQ(e->AnimatorSpeed(), 1.5f * e->baseAnimSpeed);
    EXPECT_NEAR(e->transform().localScale().x, 0.75f, 1e-4);
    EXPECT_NEAR(e->transform().localScale().y, 0.75f, 1e-4);
}

TEST_F(EnemyMotion, WalkingLeavesTheEnragedEternalBossAnimatorAlone) {
    auto* t = MakeEnemyTemplate("Boss");
    t->GetComponent<EnemyBody>()->isBoss = true;
    EnemyBody* boss = SpawnAt(t, 1);
    Frame();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    boss->StartBossTimerEnrage();
    ASSERT_TRUE(boss->eternalEnrageActive);
    const float enraged = boss->AnimatorSpeed();
    EXPECT_GT(enraged, boss->baseAnimSpeed);
    Frames(10);
    EXPECT_LT(boss->Velocity().x, 0.0f);  // still walking
    EXPECT_FLOAT_EQ(boss->AnimatorSpeed(), enraged);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

TEST_F(EnemyMotion, DrawOrderFollowsTheSpriteBottom) {
    EnemyCatalog::Build(MyGame::DataFile::FromText("enemies.json", R"({"kinds":[{"id":"grunt","poolTag":"Grunt"}]})"));
    engine::GameObject* templ = EnemyCatalog::GetTemplate("grunt");
    ASSERT_NE(templ, nullptr);
    poolManager->EnsurePool("Grunt", templ, 2, true);
    EnemyBody* high = SpawnAt(templ, 1, {2, 1.5f, 0});
    EnemyBody* low = SpawnAt(templ, 1, {2, -1.5f, 0});
    Frame();
    for (EnemyBody* e : {high, low}) {
        const float bottom = e->GetComponent<engine::SpriteRenderer>()->bounds().yMin();
        EXPECT_LT(bottom, e->transform().position().y);
        EXPECT_EQ(e->SortingOrder(), -static_cast<int>(bottom * 100.0f));
    }
    EXPECT_GT(low->SortingOrder(), high->SortingOrder());  // lower enemies draw in front

    // The renderer itself holds the order, set in the frame the enemy moved, with this frame's size.
    engine::SpriteRenderer* look = low->GetComponent<engine::SpriteRenderer>();
    low->transform().SetLocalScale(low->transform().localScale() * 2.0f);
    low->transform().SetPosition({2, -0.5f, 0});
    Frame();
    EXPECT_EQ(look->sortingOrder, -static_cast<int>(look->bounds().yMin() * 100.0f));
    EXPECT_EQ(look->sortingOrder, low->SortingOrder());
}

// Facing is the sprite's flip; the scale only loses a minus sign (one a rage pulse or a
// spawn left), whatever its size, and a walker keeps facing the castle as it walks.
TEST_F(EnemyMotion, FacingFlipsTheSpriteAndKeepsTheScalePositive) {
    EnemyBody* e = ReadyWalker(1, {3, 0, 0});
    auto* sprite = e->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    struct Case {
        float scaleX;
        bool right;
    };
    for (const Case c : {Case{0.5f, true}, Case{0.5f, false}, Case{-0.5f, true}, Case{-0.5f, false}, Case{-0.0f, true}}) {
        e->transform().SetLocalScale({c.scaleX, 0.75f, 1});
        e->SetFacing(c.right);
        EXPECT_EQ(e->facingRight, c.right);
        EXPECT_EQ(sprite->flipX, e->spriteFacesRightWhenFlipXFalse ? !c.right : c.right);
        const engine::Vector3 s = e->transform().localScale();
        EXPECT_FALSE(std::signbit(s.x)) << c.scaleX;
        EXPECT_EQ(s.x, std::fabs(c.scaleX));
        EXPECT_EQ(s.y, 0.75f);
    }
    e->transform().SetLocalScale({-0.5f, 0.5f, 1});
    Frames(3);
    EXPECT_FALSE(e->facingRight);
    EXPECT_EQ(e->transform().localScale().x, 0.5f);
}

// The body's two flags go to the animator's bools of those names, also after the
// controller is swapped for one that lists them elsewhere; a controller whose
// parameter of that name is no bool, or that lacks it, is left as it is.
TEST_F(EnemyMotion, DeadAndAttackFlagsFollowTheControllerInUse) {
    EnemyBody* e = ReadyWalker(1, {3, 0, 0});
    auto* animator = e->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    e->SetAnimatorIsDead(true);
    e->SetAnimatorCanAttack(true);
    EXPECT_TRUE(e->AnimatorIsDead());
    EXPECT_TRUE(animator->GetBool("canAttack"));

    auto swapped = engine::AnimatorController::Create("Swapped");
    swapped->AddBool("canAttack").AddBool("isDead").AddFloat("speedBlend");
    swapped->AddState("Walk", engine::AnimationClip::Create("Swapped_Walk", 0.6f, true));
    animator->SetController(swapped);
    e->SetAnimatorCanAttack(true);
    e->SetAnimatorIsDead(false);
    EXPECT_TRUE(animator->GetBool("canAttack"));
    EXPECT_FALSE(animator->GetBool("isDead"));
    EXPECT_FALSE(e->AnimatorIsDead());
    EXPECT_FLOAT_EQ(animator->GetFloat("speedBlend"), 0.0f);

    auto odd = engine::AnimatorController::Create("Odd");
    odd->AddFloat("isDead", 0.25f);
    odd->AddState("Walk", engine::AnimationClip::Create("Odd_Walk", 0.6f, true));
    animator->SetController(odd);
    e->SetAnimatorIsDead(true);
    e->SetAnimatorCanAttack(true);
    EXPECT_FLOAT_EQ(animator->GetFloat("isDead"), 0.25f);
    EXPECT_FALSE(animator->GetBool("canAttack"));
}

TEST_F(EnemyMotion, TheAnimatorIsTheOnlyRecordOfTheAnimationState) {
    EnemyBody* e = ReadyWalker(1, {3, 0, 0});
    auto* animator = e->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    e->SetAnimatorSpeed(0.5f);
    e->SetAnimatorCanAttack(true);
    EXPECT_FLOAT_EQ(animator->speed, 0.5f);  // at once, not at the end of the frame
    EXPECT_TRUE(animator->GetBool("canAttack"));

    // An enemy without an animator is not dead: it keeps walking.
    engine::DestroyImmediate(animator);
    e->SetAnimatorIsDead(true);
    EXPECT_FALSE(e->AnimatorIsDead());
    EXPECT_FLOAT_EQ(e->AnimatorSpeed(), 1.0f);
    const float x = e->transform().position().x;
    Frames(5);
    EXPECT_LT(e->transform().position().x, x);
}

}  // namespace
