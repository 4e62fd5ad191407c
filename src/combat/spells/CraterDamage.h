#pragma once
// A burning crater left on the field (a meteor's impact): every enemy that enters it
// while it is hot takes its damage once per activation, bosses by a factor. It cools
// after its damage window, lingers until its lifetime ends and goes back to its pool.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "armory/SpellRarity.h"

namespace engine {
class Collider2D;
class ParticleSystem;
class Animator;
}  // namespace engine
class EnemyMovement;

class CraterDamage final : public engine::Behaviour<CraterDamage> {
public:
    float defaultColliderActiveTime = 1.5f;
    float defaultTotalLifetime = 2;
    bool autoControlParticles = true;
    bool autoControlAnimator = true;
    engine::BigDouble finalDamage = 0;
    std::string sourceId;
    std::optional<SpellRarity> rarity;
    float bossDamageMultiplier = 1;

    // Damage per enemy; a window or lifetime of 0 or less takes the defaults; the
    // scale multiplies the designed size; the boss factor is at least 1.
    void Activate(const engine::BigDouble& damage, std::string source, std::optional<SpellRarity> spellRarity,
                  float colliderActiveTime, float totalLifetime, float scaleFactor, float bossDamageFactor);
    bool HasDamaged(const EnemyMovement* enemy) const;
    int DamagedCount() const { return static_cast<int>(damagedEnemies_.size()); }
    bool IsHot() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    engine::Routine Life(float window, float lifetime);

    std::vector<int> damagedEnemies_;  // object ids hit by this activation
    engine::Collider2D* craterCollider_ = nullptr;
    std::vector<engine::ParticleSystem*> particles_;
    engine::Animator* anim_ = nullptr;
    engine::Vector3 baseScale_{1, 1, 1};
    engine::RoutineHandle life_;
};
