#pragma once
// The spells' field actors in their least form: each takes a cast's launch and moves,
// hits and leaves by itself. A strike hits one enemy from above.
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "spells/SpellEffect.h"

class EnemyMovement;

class SpellFieldEffect : public engine::Component, public SpellEffect {
public:
    enum class Motion { Strike, Pierce, Fall, Wander };
    Motion motion = Motion::Strike;
    float speed = 9;          // units per second
    float hitRadius = 0.45f;  // around the effect, for enemies' positions
    float areaRadius = 1.0f;  // a meteor's burn
    float lifetime = 3;       // seconds: wander
    float tickSeconds = 0.5f; // a wander's repeated hits
    float searchRange = 6;    // a strike without a target looks this far from the archer
    float strikeDelay = 0.15f;

    void Launch(const SpellEffectLaunch& launch) override;
    bool IsFlying() const { return live_; }
    void Update() override;
    void OnDisable() override;

protected:
    void Finish();
    void Hit(EnemyMovement* enemy, float factor = 1);
    int HitAround(engine::Vector3 at, float radius, bool oncePerEnemy, float bossFactor);

    SpellEffectLaunch launch_;
    bool live_ = false;
    float age_ = 0, nextTick_ = 0;
    engine::Vector3 from_{}, to_{}, dir_{};
    std::set<int> struck_;
};

// Named kinds the spells' templates carry.
class LightningController final : public engine::Cloneable<LightningController, SpellFieldEffect> {
public:
    LightningController() { motion = Motion::Strike; }
};
// Arms the chain bolt on its own object from a launch (the fork of a lightning impact).
class ChainLightningLaunch : public engine::Behaviour<ChainLightningLaunch>, public SpellEffect {
public:
    void Launch(const SpellEffectLaunch& launch) override;
    void OnCloned(const engine::CloneMap&) override {}
};
