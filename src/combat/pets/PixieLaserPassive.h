#pragma once
// The pixie: while it runs it seals the rightmost spell slot the player has opened (the
// slot reads "Reserved by pet passive"); every cooldown it grows, flies to a point above
// the castle on the line towards an enemy, sweeps along that line past the enemy with a
// laser beam shining down from it, damages what stands at the beam's end every tick, and
// flies home shrinking back. The beam (line, pulse, jitter, particles, end effect) is
// PixieLaserBeam.cpp.
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

namespace engine {
class Collider2D;
class GameObject;
class LineRenderer;
class ParticleSystem;
class Transform;
}  // namespace engine
class EnemyMovement;
class SpellManager;
class TrailGroupPoolHelper;

class PixieLaserPassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "PixieLaserPassiveSO";
    static constexpr std::string_view BeamPrefabChildName = "PixieLaserBeam";

    // --- the sweeps ---
    float cooldownSeconds = 18;
    float initialDelaySeconds = 0;
    float retryDelaySeconds = 0.25f;
    float approachDuration = 0.42f;
    float returnDuration = 0.36f;
    float approachArcHeight = 0.35f;
    float returnArcHeight = 0.28f;
    engine::Vector3 flightOffset{0, 1.75f, 0};
    float castleStartOffset = 0.4f;
    float overshootDistance = 1.25f;
    float sweepDownwardOffset = 0.35f;
    float pixieScaleMultiplier = 1.69f;
    float laserDurationSeconds = 1.75f;
    float beamTickInterval = 0.1f;
    float beamDamagePercentPerSecond = 250;
    float beamHitWidth = 0.5f;
    float beamMaxLength = 6;
    engine::Vector2 beamDirection{0, -1};
    // Layers searched for enemies, by name (the field names its layers as it builds);
    // empty searches every layer.
    std::vector<std::string> enemyLayer;
    int EnemyLayerMask() const;

    // --- the beam's look ---
    static constexpr std::string_view DefaultTrailPoolTag = "PixieLaserImpactContainer";
    std::shared_ptr<engine::Material> beamMaterial;  // none: the class-wide plain one
    engine::Color beamColor{1, 0.92f, 0.58f, 0.95f};
    float beamVisualWidth = 0.11f;
    engine::AnimationCurve beamWidthCurve = engine::AnimationCurve::Linear(0, 1, 1, 0.92f);
    int beamSortingOrder = 100;
    engine::Color beamPulseColor{0.78f, 0.97f, 1, 0.95f};
    float beamPulseAmplitude = 0.22f;
    float beamPulseSpeed = 12;
    float beamJitterAmount = 0.04f;
    float beamJitterSpeed = 18;
    bool beamTextureScrollEnabled = true;
    float beamTextureScrollSpeed = 2.4f;
    engine::Ref<engine::GameObject> beamImpactEffectPrefab;
    engine::Vector3 beamImpactOffset{0, 0, 0};
    float beamImpactScale = 1;
    std::string beamImpactTrailPoolTag = std::string(DefaultTrailPoolTag);
    int beamImpactTrailPoolPrewarm = 4;
    float beamImpactTrailExtraLifetime = 0.08f;
    float beamImpactFadeOutTimeout = 2;
    bool useBeamParticleOverlay = true;
    engine::Ref<engine::GameObject> beamParticleOverlayPrefab;  // none: a particle system built in code
    std::shared_ptr<engine::Material> beamParticleMaterial;  // none: the class-wide soft dot
    engine::Color beamParticleColor{0.65f, 0.94f, 1, 0.75f};
    float beamParticleEmissionRate = 90;
    float beamParticleLifetime = 0.22f;
    float beamParticleSize = 0.085f;
    float beamParticleSpread = 0.08f;
    float beamParticleVelocity = 0.18f;

    struct State {
        PetPassiveContext Context;
        engine::Ref<PetManager> Manager;
        engine::Ref<SpellManager> SpellManagerRef;
        engine::RoutineHandle Routine;
        bool Active = true;
        std::array<engine::Collider2D*, 64> BeamHitBuffer{};
        std::vector<EnemyMovement*> BeamTargets;
        engine::Ref<engine::GameObject> Pet;
        bool hasHomePosition = false;
        engine::Vector3 homePosition{0, 0, 0};
        bool slotLockRequested = false;
        engine::Ref<engine::GameObject> ScaledPet;
        engine::Vector3 configuredBaseScale{1, 1, 1};
        bool hasConfiguredBaseScale = false;
        int ticks = 0;  // damage ticks dealt, for the field's own checks
        // --- the beam ---
        engine::Ref<engine::GameObject> BeamVisual;
        engine::Ref<engine::LineRenderer> BeamRenderer;
        bool BeamVisualRuntimeOwned = false;
        std::shared_ptr<engine::Material> BeamRendererOriginalMaterial, BeamMaterialInstance;
        engine::Vector2 BeamTextureOffset{0, 0};
        float BeamPulseSeed = 0, BeamJitterSeed = 0;
        engine::Ref<engine::GameObject> BeamParticleObject;
        engine::Ref<engine::ParticleSystem> BeamParticleSystem;
        std::shared_ptr<engine::Material> BeamParticleMaterialInstance;
        float BeamParticleEmitterCarry = 0;
        int BeamParticlesEmitted = 0;
        engine::Ref<engine::GameObject> BeamImpactObject;
        engine::RoutineHandle BeamImpactFadeRoutine;
        bool BeamImpactFading = false;
        // The effect's trail group: a pool template inside the effect, a pooled copy while shown.
        engine::Ref<engine::GameObject> BeamImpactTrailContainerTemplate, BeamImpactTrailContainerInstance;
        engine::Ref<TrailGroupPoolHelper> BeamImpactTrailContainerHelper;
        float BeamImpactTrailLifetime = 0;
        engine::Vector3 BeamImpactTrailLocalPosition{0, 0, 0}, BeamImpactTrailLocalScale{1, 1, 1};
        float BeamImpactTrailLocalRotationZ = 0;
        int BeamImpactTrailGroupsShown = 0;  // for the field's own checks
    };

    std::string_view ClassName() const override { return Class; }
    std::string GetDescription(const PetPassiveContext& context) const override;
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;

    static const State* Find(const PetPassiveContext& context);
    bool TryBuildFlightPath(const EnemyMovement* target, const engine::Transform* castle, float z, engine::Vector3& start,
                            engine::Vector3& end) const;
    engine::Vector3 GetDefaultBeamEnd(engine::Vector3 origin) const;
    void CollectEnemiesAtBeamImpact(State& s, engine::Vector3 point, std::vector<EnemyMovement*>& result) const;
    static EnemyMovement* ResolveStrikeTarget(SpellManager* spells);
    static engine::Vector3 GetEnemyCenter(const EnemyMovement* enemy);
    // --- the beam (PixieLaserBeam.cpp) ---
    void EnsureBeamVisual(State& s) const;
    void EnsureBeamParticles(State& s) const;
    void EnsureBeamImpact(State& s) const;
    void UpdateBeamVisual(State& s, engine::Vector3 start, engine::Vector3 end, float elapsed) const;
    void UpdateBeamImpact(State& s, engine::Vector3 end) const;
    void SetBeamVisible(State& s, bool visible);
    void EmitBeamParticles(State& s, engine::Vector3 start, engine::Vector3 end) const;
    void UpdateBeamTextureScroll(State& s, float deltaTime) const;
    static void DestroyBeam(State& s);
    // Plain stand-ins when the asset names no material; made once, never saved.
    static const std::shared_ptr<engine::Material>& FallbackBeamMaterial();
    // The field's world (the run's, else the shaking one), else none: the scene's top.
    static engine::Transform* ResolveFxWorldParent();
    void ConfigureFallbackBeamParticleSystem(engine::ParticleSystem& ps) const;
    const std::shared_ptr<engine::Material>& FallbackBeamParticleMaterial() const;

private:
    using StateRef = std::shared_ptr<State>;
    engine::Routine BehaviourLoop(StateRef s);
    engine::Routine SweepWithBeam(StateRef s, engine::Vector3 from, engine::Vector3 to);
    engine::Routine MoveAlongCurve(StateRef s, engine::Vector3 from, engine::Vector3 to, float duration, float arcHeight,
                                   bool scales, engine::Vector3 scaleFrom, engine::Vector3 scaleTo);
    engine::Routine ImpactFadeOut(StateRef s);
    void ApplyBeamDamage(State& s, EnemyMovement* enemy, float tick) const;
    static bool TryResolveSpellManager(State& s);
    static void RequestSlotLock(State& s);
    static void ReleaseSlotLock(State& s);
    static engine::GameObject* GetPet(State& s);
    static void ApplyConfiguredScale(State& s, float multiplier);
    static engine::Vector3 ConfiguredBaseScale(State& s);
    static void RestoreConfiguredScale(State& s);
    void CloseSweep(State& s);
    void SetBeamImpactVisible(State& s, bool visible);
    void ConfigureImpactTrailTemplate(State& s) const;
    void ActivateImpactTrailContainer(State& s) const;
    void ReleaseImpactTrailContainer(State& s) const;
    std::string TrailPoolTag() const;

    // Class-wide: two pixie assets with one key share one activation.
    static std::map<PetPassiveRuntimeKey, StateRef>& ActiveStates();
};
