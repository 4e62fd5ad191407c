#pragma once
// The spirit moth on the wall: it bobs at its home point, flies to the soul vessel when
// its passive sends it (an authored path when one sits on the moth, else a lifted arc, a
// slow glide and a sharp dash), shows a draw effect there and flies home on a curve. It
// only moves and dresses the moth; what happens at the vessel is the passive's. All of it
// runs on scaled game time.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "combat/pets/SpiritMothFlightPath.h"
#include "engine/render/Material.h"

namespace engine {
class SpriteRenderer;
}

class SpiritMothAgent : public engine::Behaviour<SpiritMothAgent> {
public:
    struct AgentConfig {
        std::shared_ptr<engine::Material> idleMaterial, glowMaterial;
        engine::Ref<engine::GameObject> drawEffectPrefab;
        std::string targetTag = "SoulVessel";
        int targetLayer = 0;  // mask; 0: no search by layer
        float hoverAmplitude = 0.04f;
        float hoverSpeed = 2;
    };

    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::GameObject> manualSoulVessel;
    engine::Ref<SpiritMothFlightPath> flightPathOverride;
    float arcDurationPortion = 0.55f;
    float glideDurationPortion = 0.25f;
    engine::AnimationCurve dashEase{{{0, 0, 0, 4.5f}, {0.4f, 0.08f, 0, 0}, {1, 1, 2.5f, 0}}};
    engine::Vector2 distanceToSideOffset{0.55f, 2.4f};
    float styleSideOffsetMultiplier = 0.45f;
    float styleSideOffsetClamp = 3;
    engine::Vector2 distanceToArcLift{0.35f, 1.8f};
    float styleArcLiftMultiplier = 0.25f;
    float styleArcLiftClamp = 2;
    float entryHeightFactor = 0.35f;
    float preStrikeHeightFactor = 0.1f;
    float entryZBlend = 0.65f;
    float preStrikeBlend = 0.45f;
    float glideBobAmplitude = 0.06f;
    float returnCurveSideOffset = 0.85f;
    float returnCurveLift = 0.4f;
    float returnCurveBlend = 0.35f;
    float returnCurveDepthOffset = 0.05f;

    bool IsMoving() const { return isMoving_; }
    bool IsReturningHome() const { return isReturningHome_; }
    bool IsInitialized() const { return initialized_; }
    engine::Vector3 HomePosition() const { return spawnPosition_; }
    const AgentConfig& Config() const { return config_; }

    void Configure(const AgentConfig& config);
    void SetManualTarget(engine::GameObject* vessel);
    void SetFlightPath(SpiritMothFlightPath* path);
    // At rest at home at once; a flight routine still running goes on moving the moth.
    void ResetImmediate();
    engine::Routine MoveToSoulVessel(float travelDuration, int swirlLoops, float swirlRadius);
    engine::Routine ReturnHome(float duration);
    void PlayDrawEffect();

    struct SignatureTimings {
        float arc = 0, glide = 0, dash = 0;
    };
    SignatureTimings ComputeSignatureTimings(float totalDuration) const;
    float ComputeApproachOffset(float styleFactor, engine::Vector3 start, engine::Vector3 target) const;
    float ComputeArcLift(float styleFactor, engine::Vector3 start, engine::Vector3 target) const;
    engine::Vector3 ComputeCurvedReturnControl(engine::Vector3 strikePoint) const;
    static engine::Vector3 EvaluateQuadraticBezier(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, float t);
    static float EvaluateCurve(const engine::AnimationCurve& curve, float t);
    // The effect's main duration + its longest start lifetime + 0.25 s; 2 s without particles.
    static float ComputeEffectLifetime(const engine::GameObject* effect);
    engine::Vector3 ResolveTargetPosition();
    bool IsHovering() const { return hoverRoutine_.Running(); }

    void Awake() override;

private:
    engine::Routine HoverRoutine();
    engine::Routine RunSignatureArcFlight(engine::Vector3 target, float totalDuration, float styleFactor);
    engine::Routine RunAuthoredFlight(SpiritMothFlightPath::RuntimeData data);
    engine::Routine MoveAlongTravelPoints(std::vector<engine::Vector3> points, float duration, engine::AnimationCurve ease);
    engine::Routine HoverAtAnchor(engine::Vector3 anchor, float duration);
    engine::Routine DashToTarget(engine::Vector3 start, engine::Vector3 end, float duration, engine::AnimationCurve ease);
    engine::Routine FlyArc(engine::Vector3 start, engine::Vector3 end, float duration, float lift);
    engine::Routine GlideIntoStrike(engine::Vector3 start, engine::Vector3 end, float duration);
    float BuildTravelSegmentCache(engine::Vector3 start, const std::vector<engine::Vector3>& points);
    engine::Vector3 SampleTravelPath(engine::Vector3 start, const std::vector<engine::Vector3>& points, float f,
                                     float total) const;
    void RestartHover();
    void StopHover();
    void ApplyMaterial(const std::shared_ptr<engine::Material>& material);
    SpiritMothFlightPath* ResolveFlightPath();
    engine::GameObject* ResolveTarget();
    void SetPosition(engine::Vector3 p);

    AgentConfig config_;
    engine::Vector3 spawnPosition_{0, 0, 0};
    engine::Ref<engine::GameObject> cachedTarget_;
    engine::RoutineHandle hoverRoutine_;
    bool initialized_ = false, isMoving_ = false, isReturningHome_ = false, warnedAboutTarget_ = false;
    engine::Ref<SpiritMothFlightPath> cachedFlightPath_;
    std::vector<float> travelSegmentLengths_;
};
