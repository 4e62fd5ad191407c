#pragma once
// One card of a card volley: it flies from the archer to its enemy in a fixed time,
// fanned out into its lane and back, hits on arrival (a non-boss is stunned a moment)
// and returns to its pool. A card whose enemy fell hits whatever stands where it aimed.
#include <optional>
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/BigDouble.h"
#include "spells/SpellEffect.h"
#include "armory/SpellRarity.h"

class EnemyMovement;

class CardProjectile final : public engine::Cloneable<CardProjectile, engine::Component>, public SpellEffect {
public:
    static constexpr float CardBarrageStunDuration = 0.2f;
    float travelTime = 0.45f;
    float laneSpacing = 0.35f;
    engine::AnimationCurve normalCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve outlierCurve{{{0, 0, 0, 0}, {0.35f, 1.4f, 0, 0}, {1, 1, 0, 0}}};
    float outlierChance = 0.25f;
    float sineMultiplier = 1;
    float wobbleAmplitude = 0.05f;
    float wobbleFrequency = 8;

    void Init(engine::Transform* target, const engine::BigDouble& damage, int index, int count, std::string source,
              std::optional<SpellRarity> rarity);
    void Launch(const SpellEffectLaunch& launch) override;

    float laneOffset() const { return laneOffset_; }
    bool flying() const { return flying_; }

    void OnEnable() override;
    void Update() override;

private:
    engine::Vector3 AimPointOf(engine::Transform* t) const;

    std::string sourceId_;
    std::optional<SpellRarity> rarity_;
    engine::Vector3 startPos_{}, targetPos_{}, prevPos_{};
    engine::Vector2 perp_{};
    float laneOffset_ = 0;
    float elapsed_ = 0;
    engine::BigDouble damage_ = 0;
    const engine::AnimationCurve* chosenCurve_ = nullptr;
    engine::Ref<engine::GameObject> targetEnemy_;
    bool flying_ = false;
};
