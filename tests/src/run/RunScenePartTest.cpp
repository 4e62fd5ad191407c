#include <gtest/gtest.h>

#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunSummary.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "run/EnemySpawner.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// The game scene as the game builds it from data/, on an empty store.
class RunScene : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
        spawner = EnemySpawner::Instance;
    }
    EnemySpawner* spawner = nullptr;
};

TEST_F(RunScene, SpawnerComesWiredWithTheDesignersLists) {
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->bossPrefabs.size(), 7u);
    EXPECT_EQ(spawner->specialBossPrefabs.size(), 2u);
    EXPECT_EQ(spawner->midBossPrefabs.size(), 2u);
    EXPECT_EQ(spawner->prestigeBossPrefabs.size(), 3u);
    for (const auto* pool : {&spawner->bossPrefabs, &spawner->specialBossPrefabs, &spawner->midBossPrefabs,
                             &spawner->prestigeBossPrefabs, &spawner->enemyPrefabs, &spawner->bigEnemyPrefabs,
                             &spawner->elitePrefabs})
        for (const auto& t : *pool) {
            ASSERT_TRUE(t) << "every listed kind exists";
            EXPECT_EQ(t->GetComponent<EnemyMovement>()->isBoss,
                      pool == &spawner->bossPrefabs || pool == &spawner->specialBossPrefabs ||
                          pool == &spawner->midBossPrefabs || pool == &spawner->prestigeBossPrefabs);
        }
    EXPECT_TRUE(spawner->TryBuildPrestigeBossPool()) << "the eternal pairs have two distinct bosses";
    EXPECT_EQ(spawner->GetEnemyUnlockWorldNumber(EnemySpawner::EnemyPrefabGroup::Normal, 1), 11);

    ASSERT_TRUE(spawner->spawnPanel);
    ASSERT_TRUE(spawner->lifeManager);
    EXPECT_EQ(spawner->lifeManager->enemySpawner.get(), spawner);
    EXPECT_TRUE(spawner->world);
    EXPECT_TRUE(spawner->spawnBossButton);
    EXPECT_TRUE(spawner->worldStageText);
    EXPECT_TRUE(spawner->bossTimerText);
    ASSERT_NE(GoldManager::Instance, nullptr);
    EXPECT_TRUE(GoldManager::Instance->goldText);
}

TEST_F(RunScene, TheRunStartsByItselfAndPutsWaveOneInTheSpawnArea) {
    ASSERT_NE(spawner, nullptr);
    for (int i = 0; i < 60 * 5 && spawner->CurrentEnemyCount() == 0; ++i) Frame();
    ASSERT_GT(spawner->CurrentEnemyCount(), 0);
    EXPECT_EQ(spawner->worldStageText->plainText(), "World 1 \u2013 1");
    engine::GameObject* first = spawner->currentEnemies.front().get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform().parent(), &spawner->world->transform());
    engine::Bounds area = spawner->spawnPanel->bounds();
    engine::Vector3 p = first->transform().position();
    EXPECT_TRUE(area.Contains({p.x, p.y})) << "it has not walked yet in its first frame";
    std::string line = engine::RunSummary::Line();
    EXPECT_NE(line.find("world=1 wave=1"), std::string::npos) << line;
    EXPECT_NE(line.find("kills="), std::string::npos) << line;
}

TEST_F(RunScene, AFightStoppedFromOutsideLeavesNoTimerOnScreen) {
    ASSERT_NE(spawner, nullptr);
    Frame();
    spawner->waveInWorld = 4;
    spawner->battleBoss = false;
    spawner->StartBossFightFromCurrentState();
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_TRUE(spawner->bossTimerFillImage->gameObject()->activeInHierarchy());
    ASSERT_TRUE(spawner->bossTimerText->gameObject()->activeInHierarchy());
    spawner->StopCurrentBossFight();
    EXPECT_FALSE(spawner->bossTimerFillImage->gameObject()->activeInHierarchy()) << "the bar goes with its background";
    EXPECT_FALSE(spawner->bossTimerText->gameObject()->activeInHierarchy());
    EXPECT_FALSE(spawner->bossTimerBackground->activeInHierarchy());
}

}  // namespace
