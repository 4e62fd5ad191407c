/*
 * Checks the two helpers that let a trail fade out after its owner is done with it. A release
 * waits a frame, moves the object out of its parent, stops emission, and after the fade runs a
 * callback or returns the object to its pool. A newer release replaces one still waiting, and
 * destroying the object cancels it. The fixture builds an arrow under a holder, with a trail of
 * its own and a particle child.
 */
#include "app/pools/TrailGroupPoolHelper.h"

#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"
#include "app/pools/TrailPoolHelper.h"
#include "combat/feedback/ScreenShake.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "run/EnemySpawnerBody.h"
#include "run/RunHooks.h"
#include "src/run/SpawnerProbe.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Ref;

namespace {

class TrailHelpersTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        run::FillLowerFloorHooks();  // the run's field root, as its scene part wires it
        holder = GameObject::Create("Archer");
        arrow = GameObject::Create("Arrow", &holder->transform());
        arrow->AddComponent<engine::TrailRenderer>()->time = 0.3f;
        GameObject* spark = GameObject::Create("Spark", &arrow->transform());
        auto* ps = spark->AddComponent<engine::ParticleSystem>();
        ps->main.duration = 0.2f;
        ps->main.startLifetime = engine::MinMaxFloat::Range(0.1f, 0.4f);
        // The particle child is inactive, yet its duration and the upper end of its lifetime range
        // still count towards the fade wait.
        spark->SetActive(false);
        helper = arrow->AddComponent<TrailGroupPoolHelper>();
    }

    GameObject* holder = nullptr;
    GameObject* arrow = nullptr;
    TrailGroupPoolHelper* helper = nullptr;
};

TEST_F(TrailHelpersTest, FadeWaitIsTheLongestTrailOrParticleLife) {
    EXPECT_FLOAT_EQ(helper->MaxFadeWait(), 0.6f);  // 0.2 s duration + 0.4 s lifetime beats the 0.3 s trail
}

TEST_F(TrailHelpersTest, ReleaseDetachesNextFrameStopsEmittingThenClearsAfterTheFade) {
    GameObject* field = GameObject::Create("Field");
    spawnerprobe::SetWorldRoot(GameObject::Create("Run")->AddComponent<EnemySpawnerBody>(), field);
    int released = 0;
    helper->DetachAndRelease(0.1f, [&] { ++released; }, false);
    // Nothing moves within the call itself; the parent changes only in the next frame.
    EXPECT_EQ(arrow->transform().parent(), &holder->transform());
    Frame(0.02f);
    EXPECT_EQ(arrow->transform().parent(), &field->transform());
    EXPECT_FALSE(arrow->GetComponent<engine::TrailRenderer>()->emitting);
    Frames(30, 0.02f);  // 0.6 s: the wait is 0.7 s
    EXPECT_EQ(released, 0);
    // The wait is the extra 0.1 s plus the 0.6 s fade. The frames so far make 0.62 s, and these
    // ten bring it to 0.82 s, so the callback has run exactly once.
    Frames(10, 0.02f);
    EXPECT_EQ(released, 1);
}

TEST_F(TrailHelpersTest, DetachParentFallsBackToTheShakenWorldThenTheSceneTop) {
    // With neither a run nor a shaken world the answer is null, which as a parent means the top of
    // the scene.
    EXPECT_EQ(TrailGroupPoolHelper::DetachParent(), nullptr);
    GameObject* shaken = GameObject::Create("World");
    GameObject::Create("Shake")->AddComponent<ScreenShake>()->worldTransform = shaken;
    EXPECT_EQ(TrailGroupPoolHelper::DetachParent(), &shaken->transform());
    GameObject* field = GameObject::Create("Field");
    auto* run = GameObject::Create("Run")->AddComponent<EnemySpawnerBody>();
    // The run's world root comes first in the order, but a run that has none must not hide the
    // shaken world behind it.
    EXPECT_EQ(TrailGroupPoolHelper::DetachParent(), &shaken->transform());  // a run without a world root
    spawnerprobe::SetWorldRoot(run, field);
    EXPECT_EQ(TrailGroupPoolHelper::DetachParent(), &field->transform());
}

TEST_F(TrailHelpersTest, OnlyTheLatestReleaseRuns) {
    int first = 0, second = 0;
    helper->DetachAndRelease(0, [&] { ++first; }, true);
    // Both calls fall in the same frame, so the first is replaced before it has even detached the
    // arrow.
    helper->DetachAndRelease(0, [&] { ++second; }, true);
    Frames(60, 0.02f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A release still waiting is cancelled by a later one after its detach step too.
    helper->DetachAndRelease(0, [&] { ++first; }, false);
    // Two frames take the release past its detach step and into the fade wait, so the next call
    // has to cancel a different stage than above.
    Frames(2, 0.02f);
    helper->DetachAndRelease(0, [&] { ++second; }, false);
    Frames(60, 0.02f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}

TEST_F(TrailHelpersTest, ReleaseOfADestroyedObjectDoesNothing) {
    int released = 0;
    helper->DetachAndRelease(0, [&] { ++released; }, false);
    engine::Destroy(arrow);
    // 1.2 s is twice the fade wait, so a callback that survived the destroy would have shown up.
    Frames(60, 0.02f);
    EXPECT_EQ(released, 0);
}

TEST_F(TrailHelpersTest, SingleTrailGoesBackToThePoolOrIsDestroyedWithoutOne) {
    GameObject* prefab = GameObject::CreateTemplate("Bolt");
    prefab->AddComponent<engine::TrailRenderer>();
    prefab->AddComponent<TrailPoolHelper>();
    auto* manager = GameObject::Create("Pools")->AddComponent<PoolManager>();
    manager->EnsurePool("bolt", prefab, 2, false);
    GameObject* bolt = manager->SpawnUnderParent("bolt", &holder->transform(), {});
    ASSERT_NE(bolt, nullptr);
    bolt->GetComponent<TrailPoolHelper>()->DetachAndRelease(0.1f);
    Frame(0.02f);
    // No run or shaken world exists in this test, so the bolt lands at the top of the scene.
    EXPECT_EQ(bolt->transform().parent(), nullptr);
    EXPECT_FALSE(bolt->GetComponent<engine::TrailRenderer>()->emitting);
    Frames(10, 0.02f);
    EXPECT_FALSE(bolt->activeSelf());
    // Both copies are free again, so the bolt was returned rather than replaced or destroyed.
    EXPECT_EQ(manager->FreeCountOf("bolt"), 2);

    Ref<GameObject> other = manager->SpawnUnderParent("bolt", &holder->transform(), {});
    EXPECT_TRUE(other->GetComponent<engine::TrailRenderer>()->emitting);  // cleared and restarted on enable
    other->GetComponent<TrailPoolHelper>()->DetachAndRelease(0.1f);
    // The bolt still hangs under the holder, so it outlives the manager. Its pending release then
    // finds no pool and destroys the object instead of leaving it in the scene.
    engine::DestroyImmediate(manager->gameObject());
    Frames(10, 0.02f);
    EXPECT_FALSE(other);
}

}  // namespace
