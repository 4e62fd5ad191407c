/*
 * Declares a pooled projectile whose public fields fall into two groups: tuning that stays with
 * the template, such as speed and trail offsets, and launch data that Initialize overwrites for
 * each flight. Launch is the way in through the SpellEffect interface, and Initialize can also be
 * called directly. The private members are the state of one flight, reset by OnEnable and closed
 * by OnDisable.
 */
#pragma once
// The piercing arrow: from the archer it flies straight at one enemy and on past it,
// hitting every enemy on its line once (their armour pierced first), with a front and a
// back trail whose drawing layers follow the flight, until its lifetime ends.
#include <optional>
#include <string>
#include <vector>

#include "combat/spells/FieldTrail.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "spells/SpellEffect.h"
#include "armory/SpellRarity.h"

namespace engine {
class Collider2D;
}
class EnemyMovement;

class PiercingArrowController final : public engine::Cloneable<PiercingArrowController, engine::Component>,
                                      public SpellEffect {
public:
    float speed = 10;
    // Seconds of flight. With speed it sets the reach: 10 units a second for 3 seconds is 30
    // units.
    float lifeTime = 3;
    // A starting value only; Initialize replaces it with the damage of the launch.
    engine::BigDouble finalDamage = 100;
    engine::Ref<engine::GameObject> trailFrontPrefab;
    engine::Ref<engine::GameObject> trailBackPrefab;
    float trailDetachDelay = 0.35f;
    std::string frontTrailTagFallback = "PiercingTrailFront";
    std::string backTrailTagFallback = "PiercingTrailBack";
    // The front trail takes this layer when flying right and backLayerName when flying left; the
    // back trail always takes the other one.
    std::string frontLayerName = "ProjectilesFront";
    std::string backLayerName = "ProjectilesBack";
    engine::Vector3 frontLocalOffset{0.175f, -0.052999973f, 0};
    engine::Vector3 backLocalOffset{-0.178f, -0.053f, 0};
    int spellLevel = 0;
    std::string sourceId;
    std::optional<SpellRarity> rarity;

    void Initialize(engine::Vector3 spawnPos, engine::Transform* target, const engine::BigDouble& dmg, int level,
                    std::string spellName, std::optional<SpellRarity> spellRarity);
    void Launch(const SpellEffectLaunch& launch) override;
    // Ends the flight at once; the countdown calls it too.
    void ReturnToPool();

    engine::Vector2 direction() const { return direction_; }
    // Different enemies hit since the arrow was last enabled.
    int hitCount() const { return static_cast<int>(hitEnemies_.size()); }
    bool HasHit(const EnemyMovement* enemy) const;
    engine::GameObject* frontTrail() const { return front_.instance(); }
    engine::GameObject* backTrail() const { return back_.instance(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    engine::Routine LifeCountdown(float seconds);
    void SetTrailLayers(bool flyingRight);
    static void SetLayer(engine::GameObject* trail, const std::string& layer);

    // Zero until Initialize has run, and a zero direction means no movement.
    engine::Vector2 direction_{};
    std::vector<engine::Ref<EnemyMovement>> hitEnemies_;
    // Found in Awake; may be null, so it is checked before use.
    engine::Collider2D* col_ = nullptr;
    engine::RoutineHandle lifeRoutine_;
    // The trail at the head and the one at the tail, attached on launch and released when the
    // flight ends.
    spellfx::FieldTrail front_, back_;
};
