/*
 * Checks that a particle effect taken from a pool returns by itself once it has played out,
 * destroys itself when the pool is shutting down, and drops its particles when disabled. The
 * component sits on the template's root and the particle system on a child. The pool holds one
 * copy and cannot grow, so a second round succeeds only if the first copy came back.
 */
#include "app/pools/PooledVfxAutoReturn.h"

#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/render/ParticleSystem.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;

namespace {

class PooledVfxAutoReturnTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        pools = GameObject::Create("Pools");
        manager = pools->AddComponent<PoolManager>();
        prefab = GameObject::CreateTemplate("Burst");
        GameObject* child = GameObject::Create("Sparks", &prefab->transform());
        auto* ps = child->AddComponent<ParticleSystem>();
        ps->main.loop = true;  // the component turns it off
        ps->main.duration = 0.1f;
        ps->main.startLifetime = 0.2f;
        // With no steady emission, the burst of five at time 0 is the only source, and its
        // particles live 0.2 s.
        ps->emission.rateOverTime = 0;
        ps->emission.bursts = {{0.0f, 5}};
        prefab->AddComponent<PooledVfxAutoReturn>();
        manager->EnsurePool("burst", prefab, 1, false);
    }

    GameObject* pools = nullptr;
    PoolManager* manager = nullptr;
    GameObject* prefab = nullptr;
};

TEST_F(PooledVfxAutoReturnTest, StoppedEffectGoesBackToItsPoolAndCanPlayAgain) {
    for (int round = 0; round < 2; ++round) {
        GameObject* fx = manager->SpawnFromPool("burst", {}, 0);
        ASSERT_NE(fx, nullptr) << round;
        auto* vfx = fx->GetComponent<PooledVfxAutoReturn>();
        ASSERT_TRUE(vfx->ps);
        EXPECT_FALSE(vfx->ps->main.loop);
        // At 0.06 s the burst is still alive; the 30 frames that follow reach 0.66 s, well after
        // the last particle.
        Frames(3, 0.02f);
        EXPECT_TRUE(fx->activeSelf());
        EXPECT_GT(vfx->ps->particleCount(), 0);
        Frames(30, 0.02f);
        EXPECT_FALSE(fx->activeSelf()) << round;
        EXPECT_EQ(manager->FreeCountOf("burst"), 1);
    }
}

TEST_F(PooledVfxAutoReturnTest, WithoutALivePoolTheStoppedEffectDestroysItself) {
    Ref<GameObject> fx = manager->SpawnFromPool("burst", {}, 0);
    // The flag goes up while the effect is playing, so its end finds no usable pool.
    PoolManager::IsShuttingDown = true;
    Frames(40, 0.02f);
    EXPECT_FALSE(fx);
}

TEST_F(PooledVfxAutoReturnTest, DisablingDropsLivingParticles) {
    GameObject* fx = manager->SpawnFromPool("burst", {}, 0);
    Frames(2, 0.02f);
    auto* ps = fx->GetComponent<PooledVfxAutoReturn>()->ps.get();
    ASSERT_GT(ps->particleCount(), 0);
    // The return comes at 0.04 s, before the particles could die of age, so a count of zero shows
    // that disabling cleared them.
    manager->ReturnToPool(fx);
    EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
