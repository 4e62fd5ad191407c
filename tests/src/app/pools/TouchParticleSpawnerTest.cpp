/*
 * Checks how TouchParticleSpawner sizes its pool and which touch phases make it spawn. Each
 * spawner lives under a canvas and sets up its pool on activation, taking tag and size from the
 * prefab's PooledId if there is one. Free counts in the manager then show how many effects were
 * taken.
 */
#include "app/pools/TouchParticleSpawner.h"

#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

class TouchParticleSpawnerTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        manager = GameObject::Create("Pools")->AddComponent<PoolManager>();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        prefab = GameObject::CreateTemplate("Tap");
    }
    TouchParticleSpawner* MakeSpawner() {
        auto* go = GameObject::Create("Taps", &canvas->transform());
        // Activation reads the prefab, so the object stays inactive until the prefab is set.
        go->SetActive(false);
        go->AddComponent<engine::RectTransform>()->StretchToParent();
        auto* s = go->AddComponent<TouchParticleSpawner>();
        s->particlePrefab = prefab;
        go->SetActive(true);
        return s;
    }

    PoolManager* manager = nullptr;
    GameObject* canvas = nullptr;
    GameObject* prefab = nullptr;
};

TEST_F(TouchParticleSpawnerTest, PoolSizeFollowsThePooledId) {
    MakeSpawner();
    // Without a PooledId the spawner falls back to its own tag and 16 copies.
    EXPECT_EQ(manager->CountOf("TapVFX"), 16);
    auto* id = prefab->AddComponent<PooledId>();
    id->tag = "Sparkle";
    id->prewarm = 0;
    auto* s = MakeSpawner();
    EXPECT_EQ(s->poolTag, "Sparkle");
    // The prewarm of 0 is raised to 1, so the pool has at least one copy to give.
    EXPECT_EQ(manager->CountOf("Sparkle"), 1);
}

TEST_F(TouchParticleSpawnerTest, OnlyATouchThatBeginsSpawns) {
    auto* s = MakeSpawner();
    Frame();
    engine::Input::QueueTouch(1, {100, 100}, engine::TouchPhase::Began);
    Frame();
    // One touch began, so one of the 16 copies is out and 15 are free. The moved and ended phases
    // below must leave that number alone.
    EXPECT_EQ(manager->FreeCountOf("TapVFX"), 15);
    engine::Input::QueueTouch(1, {120, 100}, engine::TouchPhase::Moved);
    Frame();
    engine::Input::QueueTouch(1, {120, 100}, engine::TouchPhase::Ended);
    Frame();
    EXPECT_EQ(manager->FreeCountOf("TapVFX"), 15);
    // The one effect in use sits under the spawner itself.
    EXPECT_EQ(s->transform().childCount(), 1);
    EXPECT_FALSE(engine::Input::simulateMouseWithTouches());
}

}  // namespace
