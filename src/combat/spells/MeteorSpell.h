#pragma once
// One meteor of a shower: it falls in a straight line from the sky onto a random point of
// the field, dragging a trail, and leaves a burning crater where it lands.
#include <optional>
#include <string>

#include "combat/spells/FieldTrail.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/BigDouble.h"
#include "spells/SpellEffect.h"
#include "armory/SpellRarity.h"

class MeteorSpell final : public engine::Cloneable<MeteorSpell, engine::Component>, public SpellEffect {
public:
    engine::Vector2 startPosition{-4, 6};  // the meteor starts up to 2 units left of it
    engine::Vector2 impactMin{-10, 0};
    engine::Vector2 impactMax{10, 2};
    float speed = 4.2f;
    engine::Ref<engine::GameObject> craterDamagePrefab;
    engine::Ref<engine::GameObject> meteorTrailPrefab;
    float trailDestructionDelay = 1;
    engine::BigDouble finalDamage = 0;
    std::string sourceId;
    std::optional<SpellRarity> rarity;
    std::string trailPoolTagFallback = "MeteorTrail";
    float bossDamageMultiplier = 1;

    void Initialize(const engine::BigDouble& dmg, std::string src, std::optional<SpellRarity> rar,
                    engine::Vector2 startPos, engine::Vector2 impactMinimum, engine::Vector2 impactMaximum,
                    float moveSpeed, float bossDamageFactor);
    void Launch(const SpellEffectLaunch& launch) override;

    bool impactOccurred() const { return impactOccurred_; }
    engine::Vector3 targetPoint() const { return targetPoint_; }
    engine::Vector3 direction() const { return direction_; }
    engine::GameObject* trail() const { return trail_.instance(); }
    // The crater of the last impact (none before it, or when none could be had).
    engine::GameObject* lastCrater() const { return lastCrater_.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Impact();
    engine::GameObject* SpawnCrater(engine::Vector3 at);

    engine::Vector3 targetPoint_{}, direction_{};
    bool impactOccurred_ = false;
    spellfx::FieldTrail trail_;
    engine::Ref<engine::GameObject> lastCrater_;
};
