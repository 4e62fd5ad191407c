// The flask in the game scene: soul particles from a real fight reach it.
#include <gtest/gtest.h>

#include <map>

#include "app/pools/PoolManager.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "flask/FlaskBuff.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "flask/SoulParticleCollision.h"
#include "flask/SoulVessel.h"
#include "run/EnemySpawner.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// Loads the real game scene and compares the soul particles seen in it with the souls that reach
// the bank. The first test lets a fight run, calls Watch after each frame to count particles
// coming out, and adds up the bank's changes through a subscription. The second spawns a single
// particle in the eternal slot and expects no change. The content path is set and the startup
// phase is run before the scene is loaded.
class FlaskInFight : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
    }
    // Every soul particle object, and whether it was out in the last frame.
    void Watch(std::map<SoulParticleCollision*, bool>& out, int& activations) {
        for (SoulParticleCollision* p : engine::FindObjectsOfType<SoulParticleCollision>(true)) {
            const bool out_now = p->gameObject()->activeInHierarchy();
            // A particle not met before starts as false in the map, so one that is already out
            // when first seen counts as an activation.
            bool& was = out[p];
            // Only the change from off to out counts. Particles come from a pool, so one object
            // can be counted several times in a fight, once for each trip.
            if (out_now && !was) ++activations;
            was = out_now;
        }
    }
};

TEST_F(FlaskInFight, EverySoulParticleOfAFightDeliversOnce) {
    FlaskManagerBody* flask = FlaskManagerBody::Running();
    SoulBank* bank = SoulBank::Instance;
    ASSERT_NE(flask, nullptr);
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(SoulVessel::Current(), nullptr);
    ASSERT_NE(FlaskBuff::Instance, nullptr);
    EXPECT_EQ(bank->CapacityPerSlider, 2) << "world 1, level 1";
    // A slow flask, so the bank never fills during the fight.
    flask->level.Set(13, 0);
    flask->RefreshDynamicSoulCapacityIfNeeded(true);
    ASSERT_GT(bank->CapacityPerSlider, 200);

    // Adds up the differences between totals, so it needs the bank's total from before the fight
    // as its starting point.
    int delivered = 0, last = bank->Total;
    auto sub = bank->OnChanged.Subscribe([&](int total) {
        delivered += total - last;
        last = total;
    });
    std::map<SoulParticleCollision*, bool> seen;
    int activations = 0;
    // 2400 frames. The watch has to run after every one of them, because it finds an activation
    // only by comparing with the frame before.
    for (int i = 0; i < 60 * 40; ++i) {
        Frame();
        Watch(seen, activations);
    }
    // Those still in the air have not delivered yet.
    int inFlight = 0;
    for (auto& [particle, out] : seen)
        if (out && !particle->soulAdded) ++inFlight;
    EnemySpawner* spawner = EnemySpawner::Instance;
    ASSERT_NE(spawner, nullptr);
    const int kills = spawner->KillsThisRun();
    ASSERT_GT(kills, 10);
    EXPECT_GT(activations, 0) << "some kills drop souls";
    EXPECT_LT(activations, kills) << "a fifth of them, not all";
    // Each activation has either paid one soul or is still on its way. A particle paying twice
    // would push the sum over the count, and a lost one would leave it short.
    EXPECT_EQ(delivered + inFlight, activations) << "each particle delivers exactly once";
    EXPECT_EQ(bank->Total, delivered);
}

TEST_F(FlaskInFight, AParticleInTheEternalSlotDeliversNothing) {
    SoulBank* bank = SoulBank::Instance;
    ASSERT_NE(bank, nullptr);
    const int before = bank->Total;
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    SoulVessel* vessel = SoulVessel::Current();
    ASSERT_NE(vessel, nullptr);
    // Spawned right at the vessel, so the particle doesn't need to travel and three frames are
    // enough for a delivery to show.
    engine::GameObject* soul = PoolManager::Instance->SpawnFromPool("DeathParticle", vessel->Position(), 0);
    ASSERT_NE(soul, nullptr);
    Frames(3);
    // The total is checked only after the particle is back in its pool and one more frame has
    // passed, so a soul paid on its return would be noticed too.
    PoolManager::Instance->ReturnToPool(soul);
    Frame();
    EXPECT_EQ(bank->Total, before);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

}  // namespace
