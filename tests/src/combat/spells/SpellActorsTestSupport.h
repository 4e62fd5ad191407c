#pragma once
#include "state/ArcherStats.h"
// The combat field with still, tough walkers to aim the spells' field objects at.
#include <gtest/gtest.h>

#include <cmath>

#include "app/pools/PoolUtils.h"
#include "combat/enemy/EnemyBody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "src/combat/CombatTestField.h"

namespace spellfxtest {

class SpellActors : public vtest::CombatField {
protected:
    static constexpr double kHealth = 1e6;

    void SetUp() override {
        CombatField::SetUp();
        ArcherStats::AddCardAccuracy(1, 3000);  // no dodges: every hit lands
        EnemyBody::showDamageText = false;
    }

    // A walker that all but stands where it was put, with a big health pool.
    EnemyBody* Still(engine::Vector3 at) {
        EnemyBody* e = ReadyWalker(1, at);
        Hold(e);
        return e;
    }
    EnemyBody* Boss(engine::Vector3 at) {
        if (!bossTemplate) {
            bossTemplate = MakeEnemyTemplate("Boss");
            auto* body = bossTemplate->GetComponent<EnemyBody>();
            body->isBoss = true;
            body->bossInitialInvincibilityDuration = 0;
            body->bossSpeed = 0.02f;  // all but standing, as the walkers
        }
        EnemyBody* e = SpawnAt(bossTemplate, 1, at);
        Frame();
        Hold(e);
        return e;
    }
    void Hold(EnemyBody* e) {
        e->SetSpawnMoveSpeedMultiplier(0.01f);
        e->currentHealth = kHealth;
        e->maxHealth = kHealth;
    }
    // Exactly there: a spawn may nudge a walker.
    static EnemyBody* At(EnemyBody* e, engine::Vector3 p) {
        e->transform().SetPosition(p);
        return e;
    }
    static double Taken(const EnemyBody* e) { return kHealth - e->currentHealth.ToDouble(); }
    static void Run(float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < seconds; t += dt) Frame(dt);
    }
    static engine::GameObject* Spawn(engine::GameObject* templ, engine::Vector3 at) {
        return PoolUtils::Spawn(templ, at, 0);
    }
    static float StunLeft(const EnemyBody* e) {
        return e->isSnaredOrStunned ? e->immobilizeEndTime - engine::Time::time() : 0;
    }

    engine::GameObject* bossTemplate = nullptr;
};

}  // namespace spellfxtest
