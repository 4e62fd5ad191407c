#pragma once
// A small headless run: spawner, castle, gold holder, pools, a spawn area and
// standing enemy templates, on an empty in-memory save store.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/save/PPAdapter.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "run/EnemySpawnerBody.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/run/SpawnerProbe.h"

class EnemyBody;

namespace runtest {

class RunField : public savetest::SaveTest {
protected:
    static constexpr float kDt = 0.05f;

    void SetUp() override {
        savetest::SaveTest::SetUp();
        BuildField();
    }

    // A new process on the same store: the statics start over and the field is rebuilt.
    void RestartGame() {
        Restart();
        BuildField();
    }

    void BuildField() {
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        killsByWave.clear();
        bigKills = 0;
        normalA = MakeTemplate("WalkerA");
        normalB = MakeTemplate("WalkerB");
        big = MakeTemplate("Brute");
        bossA = MakeTemplate("BossA", true);
        bossB = MakeTemplate("BossB", true);
        bossSpecial = MakeTemplate("BossSpecial", true);

        auto* pools = engine::GameObject::Create("Pools");
        pools->AddComponent<PoolManager>();

        castle = engine::GameObject::Create("Castle");
        castle->SetTag("castle");
        castle->transform().SetPosition({-3, 0, 0});
        life = castle->AddComponent<LifeManager>();

        worldRoot = engine::GameObject::Create("World");
        auto* area = engine::GameObject::Create("SpawnPanel");
        area->transform().SetPosition({3, 0, 0});
        panel = area->AddComponent<engine::BoxCollider2D>();
        panel->size = {2, 3};
        panel->SetEnabled(false);
    }

    void TearDown() override {
        engine::Random::SetSource(nullptr);
        savetest::SaveTest::TearDown();
    }

    // A pooled enemy that stands still (no body), so only the test kills it.
    static engine::GameObject* MakeTemplate(const std::string& name, bool boss = false);

    // Builds the spawner inactive so the test can set it up before it wakes.
    EnemySpawnerBody* MakeSpawner(bool activate = true, bool autoStart = false) {
        spawnerObject = engine::GameObject::Create("Spawner");
        spawnerObject->SetActive(false);
        spawner = spawnerObject->AddComponent<EnemySpawnerBody>();
        spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = autoStart;
        spawnerprobe::SceneRefsOf(spawner).fieldRoot = worldRoot;
        spawnerprobe::SceneRefsOf(spawner).spawnPanel = panel;
        spawnerprobe::SceneRefsOf(spawner).lifeManager = life;
        life->enemySpawner = spawner;  // the castle finds the run when it wakes; ours came later
        spawnerprobe::TuningOf(spawner).enemyPrefabs = {normalA, normalB};
        spawnerprobe::TuningOf(spawner).bigEnemyPrefabs = {big};
        spawnerprobe::TuningOf(spawner).bossPrefabs = {bossA, bossB};
        spawnerprobe::TuningOf(spawner).specialBossPrefabs = {bossSpecial};
        if (activate) Activate();
        return spawner;
    }

    // Wakes the spawner and lets its warm-up (pool filling over a few frames) finish.
    void Activate() {
        spawnerObject->SetActive(true);
        for (int i = 0; i < 40 && !spawner->warmup.Complete(); ++i) Frame(kDt);
    }

    // A boss button with a label child, hooked to the spawner.
    engine::Button* AddBossButton() {
        auto* go = engine::GameObject::Create("BossButton");
        auto* button = go->AddComponent<engine::Button>();
        auto* label = engine::GameObject::Create("Label", &go->transform());
        buttonLabel = label->AddComponent<engine::Label>();
        spawnerprobe::SceneRefsOf(spawner).spawnBossButton = button;
        return button;
    }

    std::vector<EnemyBody*> Live() const;

    // Kills every enemy that can be hit now, counting each under the current wave.
    int KillTargetable(bool bossesToo = true);

    // Advances the game; with killing on, every enemy dies as soon as it can be hit.
    void Run(float seconds, bool kill = true, bool bossesToo = true) {
        for (float t = 0; t < seconds; t += kDt) {
            Frame(kDt);
            if (kill) KillTargetable(bossesToo);
        }
    }

    // Runs until the predicate holds or the time is up; true when it held.
    template <class Pred>
    bool RunUntil(Pred pred, float maxSeconds, bool kill = true, bool bossesToo = true) {
        for (float t = 0; t < maxSeconds; t += kDt) {
            if (pred()) return true;
            Frame(kDt);
            if (kill) KillTargetable(bossesToo);
        }
        return pred();
    }

    void Script(std::initializer_list<float> values, std::initializer_list<int> ints = {}) {
        auto r = std::make_shared<engine::ScriptedRandom>();
        r->Values(values);
        r->Ints(ints);
        engine::Random::SetSource(r);
    }

    engine::GameObject* normalA = nullptr;
    engine::GameObject* normalB = nullptr;
    engine::GameObject* big = nullptr;
    engine::GameObject* bossA = nullptr;
    engine::GameObject* bossB = nullptr;
    engine::GameObject* bossSpecial = nullptr;
    engine::GameObject* castle = nullptr;
    engine::GameObject* worldRoot = nullptr;
    engine::GameObject* spawnerObject = nullptr;
    engine::BoxCollider2D* panel = nullptr;
    LifeManager* life = nullptr;
    EnemySpawnerBody* spawner = nullptr;
    engine::Label* buttonLabel = nullptr;
    std::map<int, int> killsByWave;
    int bigKills = 0;
};

}  // namespace runtest
