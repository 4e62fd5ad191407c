#pragma once
// A small headless field for combat tests: run loop, castle, archer, the reward
// holders, a main canvas and pools for walkers, damage numbers and death effects.
#include <gtest/gtest.h>

#include <memory>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "combat/feedback/DamageMeterManager.h"
#include "combat/feedback/DamageText.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "eternal/EternalStatsManager.h"
#include "flask/FlaskManager.h"
#include "run/EnemySpawner.h"
#include "support/EngineFixture.h"

namespace vtest {

class CombatField : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);

        walker = MakeEnemyTemplate("Walker");

        auto* poolObject = engine::GameObject::Create("Pools");
        poolObject->SetActive(false);  // configure before the manager wakes
        poolManager = poolObject->AddComponent<PoolManager>();
        damageText = engine::GameObject::CreateTemplate("DamageText");
        damageText->AddComponent<DamageText>();
        poolManager->pools = {{"Walker", walker, 4, true},
                              {"DamageText", damageText, 8, false},
                              {"DeathParticle", engine::GameObject::CreateTemplate("DeathParticle"), 4, true},
                              {"NormalDeathParticle", engine::GameObject::CreateTemplate("NormalDeathParticle"), 2, true}};
        poolObject->SetActive(true);

        auto* runObject = engine::GameObject::Create("Spawner");
        runObject->SetActive(false);
        spawner = runObject->AddComponent<EnemySpawner>();
        // The tests drive the field themselves: no waves, no reload of the saved run.
        spawner->autoStartGameOnSceneStart = false;
        spawner->waitForCloudPrefsSnapshotOnStartup = false;
        spawner->prewarmEnemyPoolsOnStartup = false;
        runObject->SetActive(true);
        worldRoot = engine::GameObject::Create("World");
        spawner->world = worldRoot;

        castleObject = engine::GameObject::Create("Castle");
        castleObject->SetTag("castle");
        castleObject->transform().SetPosition({-3, 0, 0});
        auto* wall = castleObject->AddComponent<engine::BoxCollider2D>();
        wall->size = {1, 6};
        wall->isTrigger = true;
        life = castleObject->AddComponent<LifeManager>();

        auto* archerObject = engine::GameObject::Create("Archer");
        archerObject->transform().SetPosition({-3, 1, 0});
        archer = archerObject->AddComponent<Archer>();

        gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
        currency = engine::GameObject::Create("Currency")->AddComponent<CurrencyManager>();
        flask = engine::GameObject::Create("Flask")->AddComponent<FlaskManager>();
        eternalStats = engine::GameObject::Create("EternalStats")->AddComponent<EternalStatsManager>();
        meter = engine::GameObject::Create("Meter")->AddComponent<DamageMeterManager>();
        canvas = engine::GameObject::Create("Canvas");
        canvas->SetTag("MainCanvas");
        Frame();
    }

    void TearDown() override {
        engine::Random::SetSource(nullptr);
        EngineTest::TearDown();
    }

    // A walker template: pooled, kinematic body, trigger circle, a health bar child.
    static engine::GameObject* MakeEnemyTemplate(const std::string& tag) {
        auto* t = engine::GameObject::CreateTemplate(tag);
        auto* id = t->AddComponent<PooledId>();
        id->tag = tag;
        auto* body = t->AddComponent<engine::Rigidbody2D>();
        body->bodyType = engine::RigidbodyType2D::Kinematic;
        auto* circle = t->AddComponent<engine::CircleCollider2D>();
        circle->radius = 0.2f;
        circle->isTrigger = true;
        t->SetTag("Enemy");
        // The enemy keeps its look on these two: facing and sorting on the renderer, flags on the animator.
        t->AddComponent<engine::SpriteRenderer>()->sortingLayerName = "layer1";
        auto controller = engine::AnimatorController::Create(tag);
        controller->AddBool("isDead").AddBool("canAttack");
        controller->AddState("Walk", engine::AnimationClip::Create(tag + "_Walk", 0.6f, true));
        t->AddComponent<engine::Animator>()->SetController(controller);
        auto* enemy = t->AddComponent<EnemyBody>();
        enemy->meleeExtraEngageRangeMax = 0;
        auto* bar = engine::GameObject::CreateTemplate("HealthBar");
        bar->transform().SetParent(&t->transform(), false);
        enemy->healthBar = bar->AddComponent<FloatingHealthBar>();
        return t;
    }

    EnemyBody* SpawnAt(engine::GameObject* templ, int world, engine::Vector3 at = {2, 0, 0}) {
        spawner->worldNumber = world;
        return EnemyBody::Of(spawner->SpawnEnemy(templ, at, true));
    }

    // A spawned walker whose set-up frame has run.
    EnemyBody* ReadyWalker(int world = 1, engine::Vector3 at = {2, 0, 0}) {
        EnemyBody* e = SpawnAt(walker, world, at);
        Frame();
        return e;
    }

    void Script(std::initializer_list<float> values) {
        auto r = std::make_shared<engine::ScriptedRandom>();
        r->Values(values);
        engine::Random::SetSource(r);
    }

    engine::GameObject* walker = nullptr;
    engine::GameObject* damageText = nullptr;
    engine::GameObject* worldRoot = nullptr;
    engine::GameObject* castleObject = nullptr;
    engine::GameObject* canvas = nullptr;
    PoolManager* poolManager = nullptr;
    EnemySpawner* spawner = nullptr;
    LifeManager* life = nullptr;
    Archer* archer = nullptr;
    GoldManager* gold = nullptr;
    CurrencyManager* currency = nullptr;
    FlaskManager* flask = nullptr;
    EternalStatsManager* eternalStats = nullptr;
    DamageMeterManager* meter = nullptr;
};

}  // namespace vtest
