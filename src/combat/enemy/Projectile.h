#pragma once
// A ranged enemy's shot at the castle, taken from the pool "Projectile". It
// takes its life a short moment after touching the wall, or bursts unspent when
// its lifetime runs out; either way it goes back to the pool, so it deducts once.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"

namespace engine {
class Renderer2D;
}

class EnemyMovement;
class LifeManager;

class Projectile : public engine::Behaviour<Projectile> {
public:
    static constexpr float MinHitDelay = 0.142f;
    static constexpr float MaxHitDelay = 0.21f;
    static constexpr const char* LowLayerName = "New Layer 3";

    engine::BigDouble damage = 0;
    float lifeTime = 5;
    engine::Ref<LifeManager> lifeManager;
    bool hasCollided = false;
    engine::Ref<engine::Renderer2D> projectileRenderer;
    engine::Ref<EnemyMovement> owner;

    void Init(const engine::BigDouble& dmg, EnemyMovement* shooter);
    void SetDamage(int damageAmount) { damage = engine::BigDouble(damageAmount); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    engine::Routine LifetimeRoutine(float seconds);
    // The layer the shot was made with; a reused shot that flew low must not keep the low layer.
    std::string templateLayer_;
    engine::Routine HitRoutine(float delay);
    void PlayDestructionEffect();
    void Finish();
};
