#pragma once
// The black hole: a vortex that drags ordinary enemies toward its centre along a
// spiral every physics step and holds them there (soaked), then pulses and explodes
// on everything over its core, bosses too, harder for every enemy it drew in.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/BigDouble.h"
#include "spells/SpellEffect.h"
#include "armory/SpellRarity.h"

namespace engine {
class Collider2D;
class ParticleSystem;
class Light2D;
}  // namespace engine
class EnemyMovement;

class BlackHoleEffect final : public engine::Cloneable<BlackHoleEffect, engine::Component>, public SpellEffect {
public:
    static constexpr float MAX_SPAWN_Y = 1.3f;
    float duration = 5;
    float effectRadius = 4.5f;
    float pullSpeed = 3;
    float swirlSpeed = 6;
    engine::BigDouble explosionDamage = 100;
    float stopOffset1 = 2.42f;
    float stopOffset2 = 1;
    engine::Vector2 pullCenterOffset{};
    engine::Vector2 isoMoveScale{1, 0.6f};
    float lightFadeDuration = 0.6f;
    float lightMaxIntensity = 1;
    // Names of the parts on the template: the core's child and the effects' children.
    std::string coreName = "Core", particle1Name = "Vortex", particle2Name = "Swirl",
                explosionParticlesName = "Burst";

    void Initialise(const engine::BigDouble& totalDamage, std::string source, std::optional<SpellRarity> rarity,
                    float durationBonus, float biggerCenterBonus, float damageSoakBonus, float pulseDamageBonus,
                    float pullSpeedMultiplier);
    void Launch(const SpellEffectLaunch& launch) override;

    void PullAndSwirlEnemies(float step);
    void Explode();

    bool hasExploded() const { return hasExploded_; }
    bool isPulsating() const { return isPulsating_; }
    int suckedCount() const { return static_cast<int>(sucked_.size()); }
    int affectedCount() const { return static_cast<int>(affected_.size()); }
    float damageBonusPerEnemy() const { return damageBonusPerEnemy_; }
    float pulseDamageBonus() const { return pulseDamageBonus_; }
    engine::BigDouble lastExplosionDamage() const { return lastExplosionDamage_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ReleaseAffected();
    void KillCoreTweens();
    engine::Routine ReturnAfter(float seconds);
    static bool Contains(const std::vector<engine::Ref<engine::GameObject>>& list, const engine::GameObject* g);

    engine::Collider2D* pullCollider_ = nullptr;
    engine::Collider2D* innerDamageCollider_ = nullptr;
    engine::ParticleSystem* particle1_ = nullptr;
    engine::ParticleSystem* particle2_ = nullptr;
    engine::ParticleSystem* explosionParticles_ = nullptr;
    engine::Light2D* fxLight_ = nullptr;
    float lifeTimer_ = 0, pullTickTimer_ = 0;
    bool emissionStopped1_ = false, emissionStopped2_ = false, hasExploded_ = false;
    bool isPulsating_ = false, preExplosionSoundPlayed_ = false, lightFadeStarted_ = false;
    std::vector<engine::Ref<engine::GameObject>> sucked_, affected_;
    engine::Vector3 initialScale_{1, 1, 1}, initialRootScale_{1, 1, 1};
    float baseEffectRadius_ = 4.5f, baseDuration_ = 5, basePullSpeed_ = 3;
    float p1Rate_ = 0, p2Rate_ = 0, lightInitialIntensity_ = 1;
    float damageBonusPerEnemy_ = 0, pulseDamageBonus_ = 0;
    std::string sourceId_;
    std::optional<SpellRarity> rarity_;
    engine::BigDouble lastExplosionDamage_ = 0;
    std::array<engine::Collider2D*, 256> pullHits_{}, explosionHits_{};
};
