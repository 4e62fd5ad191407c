#pragma once
// A small headless field for combat tests: run loop, castle, archer, the reward
// holders, a main canvas and pools for walkers, damage numbers and death effects.
// The field sees the enemy and the run through their faces; a test that reaches
// into an enemy's or the run's state includes EnemyBody.h / EnemySpawnerBody.h.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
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
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "run/EnemySpawner.h"
#include "engine/data/PrefStore.h"
#include "support/EngineFixture.h"

class EnemyBody;

namespace vtest {

class CombatField : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A walker template: pooled, kinematic body, trigger circle, a health bar child.
    static engine::GameObject* MakeEnemyTemplate(const std::string& tag);
    EnemyBody* SpawnAt(engine::GameObject* templ, int world, engine::Vector3 at = {2, 0, 0});
    // A spawned walker whose set-up frame has run.
    EnemyBody* ReadyWalker(int world = 1, engine::Vector3 at = {2, 0, 0});
    void Script(std::initializer_list<float> values);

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
    FlaskManagerBody* flask = nullptr;
    SoulBank* bank = nullptr;
    EternalStatsManager* eternalStats = nullptr;
    DamageMeterManager* meter = nullptr;
};

}  // namespace vtest
