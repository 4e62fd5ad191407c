#pragma once
// Flies a wisp pet around the castle: a curve from its resting place onto an ellipse, a
// number of laps, a straight flight back. While it flies, every enemy its trigger circle
// touches is slowed or set burning (with an optional direct hit), at most once per refresh
// per enemy, and only while the wisp is low enough (local y at most -0.3). Added and
// configured on the wisp's figure by the orbit passive, which decides when orbits start.
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "pets/passives/PetPassiveContext.h"

namespace engine {
class CircleCollider2D;
class Collider2D;
class Transform;
}  // namespace engine
class EnemyMovement;

class WispAgent : public engine::Behaviour<WispAgent> {
public:
    static constexpr float HitCeilingLocalY = -0.3f;
    enum class HitEffectType : int32_t { Slow = 0, Burn = 1 };

    struct AgentConfig {
        float secondsPerLap = 2;
        int laps = 3;
        engine::Vector2 ellipseRadii{1.2f, 0.7f};
        float rotationDegrees = 0;
        engine::Vector2 centerOffset{0, 0};
        bool useHomeAngle = true;
        float approachDuration = 0.15f;
        float returnDuration = 0.35f;
        float colliderRadius = 0.2f;
        int enemyLayer = 0;  // a mask; 0: every layer
        float slowDuration = 2;
        float slowMultiplier = 0.5f;
        engine::Color slowTint{0.6f, 0.8f, 1, 1};
        HitEffectType hitEffectType = HitEffectType::Slow;
        float effectRefreshSeconds = 0.2f;
        int burnStacksPerApplication = 1;
        float directDamagePercent = 0;
        std::string directDamageSourceId = "Wisp";
        PetPassiveContext passiveContext;
        engine::Ref<PetManager> manager;
        bool usePhaseLock = false;
        float phaseOffsetDegrees = 0;
        bool phaseLockUsesHomeAngle = false;
    };

    void Configure(const AgentConfig& newConfig, engine::Transform* castle);
    void SetHomePosition(engine::Vector3 home) { homePosition_ = home; }
    void ResetImmediate();
    engine::Routine RunOrbit();
    bool IsOrbiting() const { return isOrbiting_; }
    bool CanApplyEffect() const { return canApplyEffect_; }
    const AgentConfig& Config() const { return config_; }
    // The last lap's angle (radians), for the field's own checks.
    float LastAngle() const { return lastAngle_; }

    engine::Vector3 ResolveCenter() const;
    float ComputeHomeAngle(engine::Vector3 centre) const;
    engine::Vector3 EvaluateEllipse(engine::Vector3 centre, float angle) const;
    engine::Vector3 EvaluateEllipseTangent(float angle) const;
    bool TryApplyHitEffect(engine::Collider2D* other);
    bool ApplyHitEffect(EnemyMovement* enemy);

    void OnTriggerEnter2D(engine::Collider2D* other) override { TryApplyHitEffect(other); }
    void OnTriggerStay2D(engine::Collider2D* other) override { TryApplyHitEffect(other); }
    void OnDisable() override;

private:
    engine::Routine MoveTo(engine::Vector3 target, float duration);
    engine::Routine MoveToOrbitEntry(engine::Vector3 centre, float angle, float duration);
    void EnsureCollider();

    AgentConfig config_;
    engine::Ref<engine::GameObject> castle_;
    engine::Vector3 homePosition_{0, 0, 0};
    engine::Ref<engine::CircleCollider2D> trigger_;
    bool canApplyEffect_ = false;
    bool isOrbiting_ = false;
    float lastAngle_ = 0;
    std::unordered_map<const EnemyMovement*, double> lastEffectTimes_;
};
