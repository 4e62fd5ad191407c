/*
 * Timed effects either return to their pool or are destroyed, depending on whether they carry a
 * PooledId. Effect builds a template of either kind, and the tests step frames to just before and
 * just after the set time.
 */
#include "combat/feedback/SelfDestruct.h"

#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

class SelfDestructTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
    }
    GameObject* Effect(float seconds, bool pooled) {
        auto* t = GameObject::CreateTemplate("Puff");
        if (pooled) t->AddComponent<PooledId>()->tag = "Puff";
        t->AddComponent<SelfDestruct>()->destroyAfterSeconds = seconds;
        return t;
    }
    PoolManager* pools = nullptr;
};

TEST_F(SelfDestructTest, APooledEffectGoesBackAfterItsTimeAndAtOnceForZero) {
    pools->EnsurePool("Puff", Effect(0.6f, true), 2, true);
    GameObject* puff = pools->SpawnFromPool("Puff", {}, 0);
    Frames(30);  // 0.5 s
    EXPECT_TRUE(puff->activeSelf());
    // That makes 37 frames, about 0.617 s, just past the 0.6 s limit.
    Frames(7);
    EXPECT_FALSE(puff->activeSelf());
    EXPECT_EQ(puff->transform().parent(), &pools->transform());

    // Spawned through the notifying call the timer starts twice: one despawn is left.
    GameObject* notified = pools->SpawnUnderParent("Puff", nullptr, {});
    Frames(37);
    EXPECT_FALSE(notified->activeSelf());

    pools->EnsurePool("Blink", Effect(0, true), 1, true);
    GameObject* blink = pools->SpawnFromPool("Blink", {}, 0);
    EXPECT_FALSE(blink->activeSelf());  // back in the same frame it was enabled
}

TEST_F(SelfDestructTest, AnUnpooledEffectIsDestroyedAndDisablingCancels) {
    // The Ref tests false once its object has been destroyed, so it can be checked after the 13
    // frames, about 0.217 s.
    engine::Ref<GameObject> loose = engine::Instantiate(Effect(0.2f, false));
    Frames(13);
    EXPECT_FALSE(loose);

    engine::Ref<GameObject> paused = engine::Instantiate(Effect(0.2f, false));
    paused->SetActive(false);
    // Half a second passes while inactive, more than the 0.2 s lifetime, so survival shows that
    // disabling stopped the timer.
    Frames(30);
    ASSERT_TRUE(paused);
    paused->SetActive(true);  // a fresh timer
    // Six frames are 0.1 s of the new timer; the eight after them bring it to about 0.233 s.
    Frames(6);
    EXPECT_TRUE(paused);
    Frames(8);
    EXPECT_FALSE(paused);
}

}  // namespace
