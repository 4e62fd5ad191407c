/*
 * Drives PoolUtils against a real PoolManager component and checks which path each spawn or return
 * takes: the pool, a plain copy, or a destroy. The fixture makes one manager and two templates,
 * one carrying a PooledId and one without. Tests adjust that PooledId before the first spawn,
 * because the pool takes its size and expandability when it is created and later requests do not
 * resize it. Removing the manager or raising its shutdown flag opens the paths without a pool, and
 * SpawnProfiler counts confirm the route in some tests.
 */
#include "app/pools/PoolUtils.h"

#include <gtest/gtest.h>

#include "app/pools/PoolBootstrapper.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "app/pools/SpawnProfiler.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Ref;

namespace {

class PoolUtilsTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        MakeManager();
        pooled = GameObject::CreateTemplate("Shot");
        auto* id = pooled->AddComponent<PooledId>();
        id->tag = "shot";
        id->prewarm = 4;
        plain = GameObject::CreateTemplate("Plain");
    }
    // Kept apart from SetUp so a test can destroy the manager and build another. Both fields are
    // overwritten here; between the destroy and this call they point at dead objects.
    void MakeManager() {
        managerObject = GameObject::Create("Pools");
        manager = managerObject->AddComponent<PoolManager>();
    }

    GameObject* managerObject = nullptr;
    PoolManager* manager = nullptr;
    GameObject* pooled = nullptr;
    GameObject* plain = nullptr;
};

TEST_F(PoolUtilsTest, TemplateWithoutPooledIdFallsBackToAPlainCopyUnlessForbidden) {
    // The last argument forbids the plain copy, so a template without a PooledId yields null
    // instead of an object.
    EXPECT_EQ(PoolUtils::Spawn(plain, {}, 0, nullptr, 0, std::nullopt, false), nullptr);
    GameObject* copy = PoolUtils::Spawn(plain, {2, 3, 0}, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().parent(), nullptr);
    EXPECT_FLOAT_EQ(copy->transform().position().y, 3);
    EXPECT_EQ(PoolUtils::Spawn(nullptr, {}, 0), nullptr);
}

TEST_F(PoolUtilsTest, SpawnCreatesThePoolWithTheLargerPrewarmOnlyOnce) {
    GameObject* parent = GameObject::Create("Field");
    // The caller asks for 8 and the PooledId for 4; the larger wins, so the pool starts with 8
    // copies, counting the one handed out.
    GameObject* a = PoolUtils::Spawn(pooled, {5, 0, 0}, 0, &parent->transform(), 8);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    EXPECT_FLOAT_EQ(a->transform().position().x, 5);
    EXPECT_EQ(manager->CountOf("shot"), 8);
    // The pool exists by now, so the larger request of 30 changes nothing and the count stays 8.
    PoolUtils::Spawn(pooled, {}, 0, nullptr, 30);
    EXPECT_EQ(manager->CountOf("shot"), 8);
    EXPECT_TRUE(PoolUtils::IsEnsured("shot"));
}

TEST_F(PoolUtilsTest, ReloadedSceneGetsItsPoolBackOnTheFirstSpawn) {
    PoolUtils::Spawn(pooled, {}, 0);
    engine::DestroyImmediate(managerObject);
    MakeManager();
    // The tag was ensured under the old manager, but the new one starts without pools. The next
    // spawn has to notice that and build the pool again, with the 4 copies of the PooledId since
    // no prewarm is passed.
    EXPECT_FALSE(manager->HasPool("shot"));
    ASSERT_NE(PoolUtils::Spawn(pooled, {}, 0), nullptr);
    EXPECT_EQ(manager->CountOf("shot"), 4);
}

TEST_F(PoolUtilsTest, ExplicitExpandableOverridesThePooledId) {
    pooled->GetComponent<PooledId>()->prewarm = 1;
    // The sixth argument fixes the pool at its single copy. The next call finds none free, may not
    // grow the pool and may not fall back, so it returns null.
    ASSERT_NE(PoolUtils::Spawn(pooled, {}, 0, nullptr, 0, false, false), nullptr);
    EXPECT_EQ(PoolUtils::Spawn(pooled, {}, 0, nullptr, 0, false, false), nullptr);
    EXPECT_FALSE(manager->pools.at(0).expandable);
}

TEST_F(PoolUtilsTest, ProfilerCountsPooledSpawnsAndCreationsOfOneTemplate) {
    SpawnProfiler::SetEnabled(true);
    auto* id = pooled->GetComponent<PooledId>();
    id->prewarm = 5;
    id->expandable = false;  // the sixth and seventh find the pool empty and are made new
    for (int i = 0; i < 7; ++i) ASSERT_NE(PoolUtils::Spawn(pooled, {}, 0), nullptr);
    engine::LogCapture log;
    SpawnProfiler::DumpTopToLog(3);
    // Five spawns come from the pool and two are new copies, so the total is 7 with 2 fallbacks.
    // The second list ranks by new copies alone, hence the separate line with 2.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "  1. Shot -> 7 (fallback Instantiate: 2)"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "  1. Shot -> 2"));
}

TEST_F(PoolUtilsTest, DespawnOrDestroyPicksThePoolOnlyWhenOneIsLive) {
    SpawnProfiler::SetEnabled(true);
    // Ref tests false once its object is destroyed, which lets the test ask about objects that may
    // be gone; a raw pointer could not be checked that way.
    Ref<GameObject> fromPool = PoolUtils::Spawn(pooled, {}, 0);
    Ref<GameObject> fallback = PoolUtils::Spawn(plain, {}, 0);
    PoolUtils::DespawnOrDestroy(fromPool.get());
    PoolUtils::DespawnOrDestroy(fallback.get());
    Frame();
    ASSERT_TRUE(fromPool);
    EXPECT_FALSE(fromPool->activeSelf());
    // A returned copy is switched off and moved under the manager's object, while the plain copy
    // has no pool to go to and is destroyed.
    EXPECT_EQ(fromPool->transform().parent(), &managerObject->transform());
    EXPECT_FALSE(fallback);
    // Spawns count under the template's name, returns under the object's.
    EXPECT_EQ(SpawnProfiler::Get("Shot").spawns, 1);
    EXPECT_EQ(SpawnProfiler::Get("Shot").fallbackCreations, 0);
    EXPECT_EQ(SpawnProfiler::Get(fromPool->name()).despawns, 1);
    EXPECT_EQ(SpawnProfiler::Get("Plain").fallbackCreations, 1);

    Ref<GameObject> again = PoolUtils::Spawn(pooled, {}, 0);
    PoolManager::IsShuttingDown = true;
    // During shutdown TryDespawn refuses even though the manager still exists, and leaves the
    // object alone. DespawnOrDestroy then takes the destroy route for the same pooled copy.
    EXPECT_FALSE(PoolUtils::TryDespawn(again.get()));
    PoolUtils::DespawnOrDestroy(again.get());
    Frame();
    EXPECT_FALSE(again);
}

TEST_F(PoolUtilsTest, DelayedDespawnWaitsOnGameTimeAndSkipsAGoneObject) {
    Ref<GameObject> a = PoolUtils::Spawn(pooled, {}, 0);
    Ref<GameObject> b = PoolUtils::Spawn(pooled, {}, 0);
    // A zero delay returns the copy within the call; no frame has to pass.
    PoolUtils::DespawnOrDestroy(a.get(), 0);
    EXPECT_FALSE(a->activeSelf());

    PoolUtils::DespawnOrDestroy(b.get(), 0.5f);
    // 20 frames of 0.02 s make 0.4 s, short of the 0.5 s delay.
    Frames(20, 0.02f);
    EXPECT_TRUE(b->activeSelf());
    engine::Time::SetTimeScale(0);
    // At time scale 0 these 30 frames add nothing to the wait. The 11 frames after it is restored
    // bring game time to 0.62 s, past the delay.
    Frames(30, 0.02f);
    EXPECT_TRUE(b->activeSelf());
    engine::Time::SetTimeScale(1);
    Frames(11, 0.02f);
    EXPECT_FALSE(b->activeSelf());

    Ref<GameObject> c = PoolUtils::Spawn(plain, {}, 0);
    PoolUtils::DespawnOrDestroy(c.get(), 0.5f);
    engine::Destroy(c.get());
    Frames(40, 0.02f);  // the delayed step finds nothing and does nothing
    EXPECT_FALSE(c);
}

// A copy returned early and handed out again is a new life: the old timer must
// not end it, whether it went through DespawnOrDestroy or a kept PoolLife.
TEST_F(PoolUtilsTest, DelayedReturnOfAnEarlierLifeLeavesTheNextLifeAlone) {
    // A single copy that cannot be joined by others forces the next spawn to reuse the same
    // object, which is the case under test.
    pooled->GetComponent<PooledId>()->prewarm = 1;
    pooled->GetComponent<PooledId>()->expandable = false;
    GameObject* strike = PoolUtils::Spawn(pooled, {}, 0);
    ASSERT_NE(strike, nullptr);
    // PoolLife ties the pointer to the generation current at this moment. It reads as empty once
    // that life ends, and stays empty when the same object is handed out again.
    PoolLife firstLife(strike);
    PoolUtils::DespawnOrDestroy(strike, 1.0f);
    Frames(10, 0.02f);
    EXPECT_EQ(firstLife.get(), strike);
    PoolUtils::DespawnOrDestroy(strike);  // ended early by its own logic
    EXPECT_FALSE(firstLife) << "back in the pool: that life is over";
    ASSERT_EQ(PoolUtils::Spawn(pooled, {}, 0), strike);  // the same copy, next life
    EXPECT_FALSE(firstLife);
    EXPECT_EQ(PoolLife(strike).get(), strike);
    EXPECT_NE(PoolUtils::GenerationOf(strike), firstLife.generation);

    PoolUtils::DespawnOrDestroy(strike, 1.0f);  // the new life's own return
    // The first timer was due at 1.0 s and the second, started at 0.2 s, at 1.2 s. These 45 frames
    // reach 1.1 s, between the two; the next 10 reach 1.3 s.
    Frames(45, 0.02f);  // the first life's timer has fired by now
    EXPECT_TRUE(strike->activeSelf());
    Frames(10, 0.02f);
    EXPECT_FALSE(strike->activeSelf());
}

TEST_F(PoolUtilsTest, FallbackCopyDespawnedIntoALaterPoolIsNeverHandedOut) {
    engine::DestroyImmediate(managerObject);
    Ref<GameObject> stray = PoolUtils::Spawn(pooled, {}, 0);  // no manager: plain copy
    MakeManager();
    pooled->GetComponent<PooledId>()->prewarm = 1;
    pooled->GetComponent<PooledId>()->expandable = false;
    GameObject* first = PoolUtils::Spawn(pooled, {}, 0);
    // The stray carries the tag of a pool that did not make it. It is switched off rather than
    // destroyed, but must not join the free copies.
    PoolUtils::DespawnOrDestroy(stray.get());
    EXPECT_TRUE(stray);
    EXPECT_FALSE(stray->activeSelf());
    PoolUtils::DespawnOrDestroy(first);
    EXPECT_EQ(PoolUtils::Spawn(pooled, {}, 0, nullptr, 0, std::nullopt, false), first);
    // Only the pool's own copy came back as free, and it was just taken. A null here proves that
    // the stray was not queued behind it.
    EXPECT_EQ(PoolUtils::Spawn(pooled, {}, 0, nullptr, 0, std::nullopt, false), nullptr);
}

TEST_F(PoolUtilsTest, SpawnUiFallsBackToACopyUnderTheParent) {
    GameObject* panel = GameObject::Create("Panel");
    GameObject* row = PoolUtils::SpawnUI(plain, &panel->transform(), false);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->transform().parent(), &panel->transform());
    GameObject* pooledRow = PoolUtils::SpawnUI(pooled, &panel->transform(), false, 2);
    ASSERT_NE(pooledRow, nullptr);
    EXPECT_EQ(pooledRow->transform().parent(), &panel->transform());
    // The row asked for 2 copies and the PooledId for 4, so the larger number again sizes the
    // pool.
    EXPECT_EQ(manager->CountOf("shot"), 4);
}

TEST_F(PoolUtilsTest, BootstrapperPrewarmsListedTemplatesExceptNoPrewarmOnes) {
    GameObject* boss = GameObject::CreateTemplate("Boss");  // an eternal boss, as the catalogue marks it
    auto* bossId = boss->AddComponent<PooledId>();
    bossId->tag = "boss";
    bossId->noPrewarm = true;
    GameObject* negative = GameObject::CreateTemplate("Neg");
    auto* negId = negative->AddComponent<PooledId>();
    negId->tag = "neg";
    negId->prewarm = -3;

    GameObject* go = GameObject::Create("Bootstrap");
    // The object stays inactive until the list is filled, because the component does its
    // prewarming when activated and would otherwise see an empty list.
    go->SetActive(false);
    // The null entry and the template without a PooledId must be passed over without stopping the
    // walk; the last entry still gets its pool.
    go->AddComponent<PoolBootstrapper>()->prefabs = {pooled, nullptr, boss, plain, negative};
    go->SetActive(true);
    EXPECT_EQ(manager->CountOf("shot"), 4);
    EXPECT_FALSE(manager->HasPool("boss"));
    EXPECT_TRUE(manager->HasPool("neg"));
    // A prewarm of -3 counts as zero: the pool is registered but holds no copies.
    EXPECT_EQ(manager->CountOf("neg"), 0);
}

}  // namespace
