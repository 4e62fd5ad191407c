#include "combat/enemy/EnemyRegistry.h"

#include <gtest/gtest.h>

#include <vector>

#include "combat/enemy/EnemyBody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using R = EnemyRegistry;

namespace {

class EnemyRegistryTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    void TearDown() override {
        R::ResetStatics();
        engine::PrefStore::SetDefault(nullptr);
        vtest::EngineTest::TearDown();
    }
};

TEST_F(EnemyRegistryTest, KeepsOrderRejectsDuplicatesAndPrunes) {
    auto make = [](const char* name) {
        auto* e = GameObject::Create(name)->AddComponent<EnemyBody>();
        e->healthInitializedThisSpawn = true;
        return e;
    };
    EnemyBody* a = make("a");
    EnemyBody* b = make("b");
    EnemyBody* c = make("c");
    for (auto* e : {a, b, a, c, b}) R::RegisterEnemy(e);
    R::RegisterEnemy(nullptr);
    std::vector<EnemyMovement*> buffer;
    EXPECT_EQ(R::GetActiveEnemies(&buffer, true), 3);
    EXPECT_EQ(buffer, (std::vector<EnemyMovement*>{a, b, c}));
    EXPECT_EQ(R::GetActiveEnemies(nullptr, true), 0);

    b->isInvincible = true;
    c->isDead = true;
    EXPECT_EQ(R::GetActiveEnemies(&buffer, true), 1);
    EXPECT_EQ(R::GetActiveEnemies(&buffer, false), 2);  // invincible still counts as present

    a->gameObject()->SetActive(false);  // disabled without unregistering
    EXPECT_EQ(R::GetActiveEnemies(&buffer, false), 1);
    EXPECT_EQ(R::RegisteredEnemyCount(), 2);
    a->gameObject()->SetActive(true);
    R::RegisterEnemy(a);  // pruned, so it comes back at the end
    R::GetActiveEnemies(&buffer, false);
    EXPECT_EQ(buffer, (std::vector<EnemyMovement*>{b, a}));

    R::UnregisterEnemy(b);
    R::UnregisterEnemy(b);
    engine::DestroyImmediate(a->gameObject());
    EXPECT_EQ(R::GetActiveEnemies(&buffer, false), 0);
    EXPECT_EQ(R::RegisteredEnemyCount(), 1);  // the dead one stays until it is disabled
}

}  // namespace
