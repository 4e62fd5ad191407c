#include "combat/enemy/Projectile.h"

#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"

namespace {

class ProjectileField : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        auto* shot = engine::GameObject::CreateTemplate("Shot");
        auto* body = shot->AddComponent<engine::Rigidbody2D>();
        body->bodyType = engine::RigidbodyType2D::Kinematic;
        auto* circle = shot->AddComponent<engine::CircleCollider2D>();
        circle->radius = 0.08f;
        circle->isTrigger = true;
        shot->AddComponent<engine::SpriteRenderer>()->sortingLayerName = "layer1";
        shot->AddComponent<Projectile>();
        // One copy only, so every launch reuses the same shot.
        poolManager->EnsurePool("Projectile", shot, 1, false);

        auto* burst = engine::GameObject::CreateTemplate("Burst");
        auto* ps = burst->AddComponent<engine::ParticleSystem>();
        ps->main.duration = 0.2f;
        ps->main.startLifetime = 0.3f;
        ps->main.loop = false;
        ps->main.playOnAwake = false;
        poolManager->EnsurePool("DestructionEffect", burst, 1, false);
        // No regeneration, so every change of health is a hit.
        life->baseHealthRegenRate = 0;
        life->RecalculateRegenRates();
    }

    Projectile* Launch(engine::Vector3 at) {
        engine::GameObject* go = poolManager->SpawnFromPool("Projectile", at, 0.0f);
        return go ? go->GetComponent<Projectile>() : nullptr;
    }
    // The one pooled burst copy, in use or not.
    static engine::GameObject* Effect() {
        auto* ps = engine::FindObjectOfType<engine::ParticleSystem>(true);
        return ps ? ps->gameObject() : nullptr;
    }
    double Health() const { return life->currentHealth.ToDouble(); }
};

TEST_F(ProjectileField, OnlyAShotSpawnedLowDrawsOnTheLowLayer) {
    struct Case {
        float y;
        const char* layer;
    };
    // The same pooled copy every time: a shot that flew low keeps nothing of it.
    for (const Case& c : {Case{1.0f, "New Layer 3"}, Case{2.0f, "layer1"}, Case{-1.0f, "New Layer 3"},
                          Case{1.99f, "New Layer 3"}, Case{5.0f, "layer1"}}) {
        SCOPED_TRACE(c.y);
        Projectile* shot = Launch({8, c.y, 0});
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->GetComponent<engine::SpriteRenderer>()->sortingLayerName, c.layer);
        shot->gameObject()->SetActive(false);
    }
}

TEST_F(ProjectileField, UnspentShotBurstsAfterItsLifetimeWithoutDamage) {
    life->currentHealth = 50;
    Projectile* shot = Launch({8, 3, 0});
    ASSERT_NE(shot, nullptr);
    shot->damage = 10;
    Frames(294);  // 4.9 s
    engine::GameObject* effect = Effect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(shot->gameObject()->activeSelf());
    EXPECT_FALSE(effect->activeSelf());
    Frames(12);  // past 5 s
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    EXPECT_EQ(Health(), 50);

    EXPECT_TRUE(effect->activeSelf());
    EXPECT_NEAR(effect->transform().position().x, 8, 1e-4);
    EXPECT_NEAR(effect->transform().position().y, 3, 1e-4);
    EXPECT_TRUE(effect->GetComponent<engine::ParticleSystem>()->isPlaying());
    Frames(33);  // the effect's 0.2 s plus its 0.3 s particles
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_EQ(effect->transform().parent(), &poolManager->transform());
}

TEST_F(ProjectileField, LaunchedShotFliesIntoTheWallAndTakesLifeOnce) {
    life->baseMaxHealth = 100000;
    life->maxHealth = 0;
    life->RecalculateMaxHealth();
    life->currentHealth = 50000;
    EnemyBody* e = ReadyWalker(1, {2, 0, 0});
    e->isRanged = true;
    e->PerformRangedAttack();
    e->isSnaredOrStunned = true;  // held in place: this one shot is all it fires
    Projectile* shot = engine::FindObjectOfType<Projectile>();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->owner.get(), e);
    // The wall's face is at x -2.5: about 0.44 s of flight, then 0.142 to 0.21 s before the hit.
    Frames(30);
    EXPECT_TRUE(shot->hasCollided);
    EXPECT_EQ(Health(), 50000);
    Frames(15);
    EXPECT_NEAR(Health(), 50000 - 800, 1e-6);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    EXPECT_FALSE(shot->owner);
    Frames(360);  // the lifetime burst never follows the hit
    EXPECT_NEAR(Health(), 50000 - 800, 1e-6);
}

}  // namespace
