#include <gtest/gtest.h>

#include "combat/enemy/CLenemiestruck.h"
#include "combat/enemy/FirstHitMarker.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace {

class HitMarkers : public vtest::EngineTest {};

// Both self-removing markers: gone after their lifetime of game time, not before.
TEST_F(HitMarkers, RemoveThemselvesAfterTheirLifetime) {
    engine::Ref<engine::GameObject> first = engine::GameObject::Create("FirstHit");
    first->AddComponent<FirstHitMarker>();
    engine::Ref<engine::GameObject> chain = engine::GameObject::Create("ChainHit");
    chain->AddComponent<CLenemiestruck>();
    Frames(16, 0.02f);  // 0.32 s
    EXPECT_TRUE(first && chain);
    Frames(3, 0.02f);  // 0.38 s
    EXPECT_FALSE(first);
    EXPECT_TRUE(chain);
    Frames(3, 0.02f);
    EXPECT_FALSE(chain);
}

}  // namespace
