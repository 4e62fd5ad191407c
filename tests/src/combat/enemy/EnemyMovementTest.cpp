/*
 * Checks what an enemy is given at spawn, what its first frame sets up and what must be gone when
 * the same pooled copy is used again. Most tests spawn a copy, step one frame so that its health
 * is set, and then read the body directly. The respawn tests despawn or kill a copy and spawn
 * until that very copy returns, since leftovers can only show on it. Others cover health scaling
 * by kind and world, and how enemies react to device quality changes, target marks and death
 * events.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/enemy/EnemyBody.h"
#include "app/perf/PerformanceRuntime.h"
#include "engine/platform/DeviceInfo.h"
#include "src/combat/CombatTestField.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "eternal/EternalRunModifierService.h"
#include "src/eternal/EternalTestRun.h"

using engine::BigDouble;

namespace {

// Adds nothing to the shared field; the separate name groups these tests as their own suite.
class EnemySetUp : public vtest::CombatField {};

TEST_F(EnemySetUp, WalkerGetsItsHealthOneFrameAfterSpawningAndIsUntargetableUntilThen) {
    EnemyBody* e = SpawnAt(walker, 10);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->gameObject()->activeInHierarchy());
    EXPECT_EQ(e->gameObject()->transform().parent(), &worldRoot->transform());
    EXPECT_FALSE(e->IsTargetable());
    // A hit of 100 is far above the walker's health of about 5, so it would kill if it counted.
    e->TakeDamage(100, "Arrow");  // ignored before the set-up
    EXPECT_FALSE(e->isDead);
    EXPECT_EQ(meter->EventCount(), 0);

    Frame();
    EXPECT_TRUE(e->IsTargetable());
    // World 1 is the base of 5, so world 10 is nine steps of 1.01 above it, about 5.47.
    EXPECT_NEAR(e->currentHealth.ToDouble(), 5 * std::pow(1.01, 9), 1e-9);
    EXPECT_EQ(e->currentHealth, e->maxHealth);
}

TEST_F(EnemySetUp, KindHealthScalesByWorldBands) {
    struct Case {
        const char* kind;
        int world;
        double expected;
    };
    // The expected values take one factor per world: 1.6 for the first eight, 1.25 for the next
    // twelve, then 1.15. Boss world 10 is thus 50 * 1.6^8 * 1.25^2, about 3355, and elite world 21
    // uses 8 + 12 + 1 factors. World 0 has no factor and keeps the base.
    const Case cases[] = {
        {"boss", 1, 80},
        {"boss", 10, 50 * std::pow(1.6, 8) * std::pow(1.25, 2)},
        {"boss", 0, 50},
        {"elite", 21, 20 * std::pow(1.6, 8) * std::pow(1.25, 12) * 1.15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " world " + std::to_string(c.world));
        auto* t = MakeEnemyTemplate(c.kind);
        // The kind is set on the template before the spawn, so it is in place when the set-up
        // frame picks the base health.
        t->GetComponent<EnemyBody>()->isBoss = std::string(c.kind) == "boss";
        t->GetComponent<EnemyBody>()->isElite = std::string(c.kind) == "elite";
        EnemyBody* e = SpawnAt(t, c.world);
        Frame();
        // The per-world factors are single precision, as the tuning was made.
        EXPECT_NEAR(e->currentHealth.ToDouble(), c.expected, c.expected * 1e-6);
        EXPECT_EQ(e->currentHealth, e->GetReferenceMaxHealthForRatio());
    }
}

TEST_F(EnemySetUp, HealthScalingStaysFiniteAtWorldTwentyThousand) {
    BigDouble boss = EnemyBody::ScaleHealthForWorld(50, 20000);
    EXPECT_TRUE(boss.IsFinite());
    EXPECT_GT(boss.Exponent(), 300);  // far past double's range, still a number
    // One world more must still give more health, so a single step is not lost to rounding even at
    // this size.
    EXPECT_GT(boss, EnemyBody::ScaleHealthForWorld(50, 19999));

    EnemyBody* walkerAtTop = ReadyWalker(20000);
    EXPECT_TRUE(walkerAtTop->currentHealth.IsFinite());
    // At 1.01 a world, 5 grows to roughly 1e87 here, so 1e80 is a loose lower bound.
    EXPECT_GT(walkerAtTop->currentHealth, BigDouble(1e80));
    EXPECT_FLOAT_EQ(walkerAtTop->GetCurrentHealthRatio01(), 1.0f);
}

TEST_F(EnemySetUp, RunModifierHealthFactorHasAFloorAndSkipsNormalEnemies) {
    EternalRunModifierDefinition feeble;
    feeble.Id = EternalRunModifierId::GoldRush;
    // Below the floor of 0.01, so the boss gets 80 * 0.01 = 0.8 and not 80 * 0.005 = 0.4. The
    // normal walker keeps its 5.
    feeble.EnemyHealthMultiplier = 0.005f;
    EternalRunModifierService::SetDefinition(feeble);
    eternaltest::BeginModifierRun(EternalRunModifierId::GoldRush);
    auto* t = MakeEnemyTemplate("boss");
    t->GetComponent<EnemyBody>()->isBoss = true;
    EnemyBody* boss = SpawnAt(t, 1);
    EnemyBody* normal = SpawnAt(walker, 1, {2, 1, 0});
    Frame();
    EXPECT_NEAR(boss->currentHealth.ToDouble(), 80 * 0.01, 1e-6);
    EXPECT_NEAR(normal->currentHealth.ToDouble(), 5, 1e-9);
}

TEST_F(EnemySetUp, KindOrderDiffersBetweenSetUpAndRatio) {
    auto* t = MakeEnemyTemplate("thief");
    auto* e0 = t->GetComponent<EnemyBody>();
    // Both kinds are set with different health, so the result tells which one was asked first.
    // World 0 leaves the values unscaled: set-up gives 30, and the ratio divides it by the event's
    // 60, which is 0.5.
    e0->isSpecialEnemy = true;
    e0->isEventEnemy = true;
    e0->specialEnemyHealth = 30;
    e0->eventHealth = 60;
    EnemyBody* e = SpawnAt(t, 0);
    Frame();
    EXPECT_NEAR(e->currentHealth.ToDouble(), 30, 1e-9);       // set-up: special before event
    EXPECT_NEAR(e->GetCurrentHealthRatio01(), 0.5f, 1e-6);    // ratio: event before special
}

TEST_F(EnemySetUp, HealthOverrideIsKeptAndARespawnStartsFromTheWokenValues) {
    struct Case {
        double given, expected;
    };
    // An override of 0.5 is raised to 1, while 250 is kept as given, with no scaling for world 3.
    for (Case c : {Case{0.5, 1}, Case{250, 250}}) {
        EnemyBody* e = SpawnAt(walker, 3);
        // Must come between the spawn and the frame, since that frame is where health is set.
        e->SetHealthOverrideForCurrentSpawn(c.given);
        Frame();
        EXPECT_NEAR(e->currentHealth.ToDouble(), c.expected, 1e-9);
        EXPECT_NEAR(e->maxHealth.ToDouble(), c.expected, 1e-9);
        // Puts the overridden copy back in the pool, so the plain spawn after the loop would show
        // an override that outlived its spawn.
        e->Despawn();
    }
    EnemyBody* again = ReadyWalker(1);
    EXPECT_NEAR(again->currentHealth.ToDouble(), 5, 1e-9);
}

TEST_F(EnemySetUp, EverySpawnClearsThePerSpawnStateButKeepsTheFlaskFlag) {
    EnemyBody* e = ReadyWalker();
    e->isBigEnemy = true;
    e->SetFullFlaskChargeOnDeathReward(true);
    e->SuppressGoldRewardForCurrentSpawn();
    e->AddArmorPenetration(0.3f);
    e->lastDamageSourceId = "Arrow";
    engine::GameObject* object = e->gameObject();
    // Noted before the layer is moved, so the respawn can be compared with the original one.
    const int layer = object->layer();
    object->SetTag("Untagged");  // as a death or an intermission leaves it
    object->SetLayer(layer + 3);
    e->Despawn();
    EXPECT_FALSE(object->activeSelf());
    EXPECT_EQ(object->transform().parent(), &poolManager->transform());

    EnemyBody* again = nullptr;
    // The pool may hand out other copies first, so this spawns up to eight times until the same
    // one returns. The assertion after it stops the test if it never does.
    for (int i = 0; i < 8 && again != e; ++i) again = SpawnAt(walker, 1);
    ASSERT_EQ(again, e);  // the same pooled copy, respawned
    EXPECT_FALSE(again->isBigEnemy);
    EXPECT_FALSE(again->suppressGoldRewardOnDeath);
    EXPECT_FLOAT_EQ(again->armorPenDebuff, 0);
    EXPECT_TRUE(again->lastDamageSourceId.empty());
    EXPECT_TRUE(again->grantFullFlaskChargeOnDeath);
    // No frame has run since the respawn, so health must count as not set yet.
    EXPECT_FALSE(again->healthInitializedThisSpawn);
    EXPECT_EQ(object->tag(), "Enemy");
    EXPECT_EQ(object->layer(), layer);
}

TEST_F(EnemySetUp, ARespawnShowsTheIconRowAgainWithoutTheLastLifesIcons) {
    poolManager->EnsurePool("ArmorPenIndicator", engine::GameObject::CreateTemplate("ArmorPenIcon"), 2, true);
    auto* t = MakeEnemyTemplate("Marked");
    auto* icons = engine::GameObject::CreateTemplate("StatusIcons");
    // Builds enemy, then icon manager, then container, each the child of the one before.
    icons->transform().SetParent(&t->transform(), false);
    auto* row = engine::GameObject::CreateTemplate("Container");
    row->transform().SetParent(&icons->transform(), false);
    icons->AddComponent<StatusIndicatorManager>()->indicatorContainer = row;
    // The enemy finds its icon manager among its children when it wakes.
    EnemyBody* e = SpawnAt(t, 1);
    Frame();
    ASSERT_NE(e->indicatorManager.get(), nullptr);
    e->AddArmorPenetration(0.2f);
    ASSERT_TRUE(e->indicatorManager->HasIndicator("ArmorPen"));
    e->Die();  // hides the row, then straight back to the pool
    ASSERT_FALSE(e->gameObject()->activeSelf());

    EnemyBody* again = nullptr;
    for (int i = 0; i < 8 && again != e; ++i) again = SpawnAt(t, 1);
    ASSERT_EQ(again, e);
    // Read from the respawned copy without stepping a frame, so the spawn itself must have cleaned
    // and shown the row.
    StatusIndicatorManager* m = again->indicatorManager.get();
    EXPECT_FALSE(m->HasIndicator("ArmorPen"));
    EXPECT_FALSE(m->temporarilyHidden);
    EXPECT_TRUE(m->indicatorContainer->activeSelf());
}

TEST_F(EnemySetUp, DisablingAMarkedEnemyDropsTheMark) {
    auto* targets = engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
    targets->requireUnlock = false;
    EnemyBody* e = ReadyWalker();
    targets->SetTarget(e);
    ASSERT_EQ(targets->CurrentTarget.get(), e);
    e->gameObject()->SetActive(false);  // switched off without dying
    EXPECT_EQ(targets->CurrentTarget.get(), nullptr);
}

TEST_F(EnemySetUp, AnEternalBossAnnouncesItselfOnEverySpawn) {
    auto* t = MakeEnemyTemplate("EternalBoss");
    auto* boss = t->GetComponent<EnemyBody>();
    boss->isBoss = true;
    boss->isEternalBoss = true;
    EnemyBody* e = SpawnAt(t, 1);
    // The counter stays with the copy across respawns, so the first reading is the baseline and
    // the next spawn must add exactly one.
    const int heard = e->eternalAppearanceSoundsPlayed;
    EXPECT_GE(heard, 1);
    e->Despawn();
    EnemyBody* again = nullptr;
    for (int i = 0; i < 8 && again != e; ++i) again = SpawnAt(t, 1);
    ASSERT_EQ(again, e);
    EXPECT_EQ(again->eternalAppearanceSoundsPlayed, heard + 1);
    EnemyBody* plain = SpawnAt(walker, 1);
    EXPECT_EQ(plain->eternalAppearanceSoundsPlayed, 0);
}

// A pooled copy keeps its quality listener but must not act on it until it is out again.
TEST_F(EnemySetUp, OnlyEnemiesOnTheFieldFollowAQualityChangeAndAReturnedCopyFollowsAgain) {
    // Device facts are shared by the whole process, so they are kept here and put back at the end.
    const engine::DeviceFacts before = engine::DeviceInfo::Facts();
    // Low-end safety on a weak device shows bars only on elites and bosses.
    const auto useDevice = [](bool weak) {
        engine::DeviceFacts f;
        f.systemMemoryMB = weak ? 2048 : 16384, f.graphicsMemoryMB = weak ? 512 : 8192, f.processorCount = weak ? 4 : 16;
        // The facts go in first, because the refresh works out the tier from them.
        engine::DeviceInfo::SetFacts(f);
        PerformanceRuntime::RefreshDeviceTier();
    };
    useDevice(true);
    EnemyBody* onField = ReadyWalker();
    EnemyBody* pooled = ReadyWalker(1, {3, 0, 0});
    ASSERT_TRUE(onField->healthBar && pooled->healthBar);
    ASSERT_FALSE(pooled->healthBar->gameObject()->activeSelf());
    pooled->Despawn();
    ASSERT_FALSE(pooled->gameObject()->activeSelf());

    // The change arrives while one copy is in the pool: the bar on the field appears, the pooled
    // one must stay hidden.
    useDevice(false);
    EXPECT_TRUE(onField->healthBar->gameObject()->activeSelf());
    EXPECT_FALSE(pooled->healthBar->gameObject()->activeSelf());

    EnemyBody* again = nullptr;
    for (int i = 0; i < 8 && again != pooled; ++i) again = SpawnAt(walker, 1);
    ASSERT_EQ(again, pooled);
    Frame();
    // Starts with weak because the device is strong at this point, which makes each round a real
    // change.
    for (bool weak : {true, false, true}) {
        SCOPED_TRACE(weak ? "weak device" : "strong device");
        useDevice(weak);
        EXPECT_EQ(again->healthBar->gameObject()->activeSelf(), !weak);
        EXPECT_EQ(onField->healthBar->gameObject()->activeSelf(), !weak);
    }
    engine::DeviceInfo::SetFacts(before);
    PerformanceRuntime::RefreshDeviceTier();
}

TEST_F(EnemySetUp, DeathEventReachesAListenerOnceAndListenersGoWithTheSpawn) {
    EnemyBody* e = ReadyWalker();
    int heard = 0;
    auto sub = e->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++heard; });
    // The second call must be swallowed: deathEventSent marks the event as raised until the
    // despawn clears it for the next life.
    e->RaiseEnemyDeathOnce();
    e->RaiseEnemyDeathOnce();
    EXPECT_EQ(heard, 1);
    e->Despawn();
    EXPECT_EQ(e->OnEnemyDeath.ListenerCount(), 0u);
    EXPECT_FALSE(e->deathEventSent);
}

TEST_F(EnemySetUp, BossRegenDebuffPerHitIsClamped) {
    EnemyBody* e = ReadyWalker();
    // The field takes the raw value and the getter limits it to 0 to 80 when read, so 120 reads as
    // 80 and -5 as 0.
    e->bossLifeRegenDebuffPerHitPercent = 120;
    EXPECT_FLOAT_EQ(e->BossLifeRegenDebuffPerHitPercent(), 80);
    e->bossLifeRegenDebuffPerHitPercent = -5;
    EXPECT_FLOAT_EQ(e->BossLifeRegenDebuffPerHitPercent(), 0);
}

}  // namespace
