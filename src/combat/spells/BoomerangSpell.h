/*
 * Declares a component that steers itself once thrown: Launch unpacks the cast into Initialize, a
 * coroutine moves the object and the trigger callback deals the damage. The public fields are
 * tuning values, two of which each cast overwrites. The private state is reset for each throw
 * because the object is reused, and enemies and trails are held as Ref because they can vanish
 * during a flight.
 */
#pragma once
// The boomerang: from the archer it swerves away, homes in on an enemy, hits it and
// swerves again before choosing its next enemy, until its hits are spent or the field
// is empty; then it flies back to where it was thrown. Each hit deals a third of the
// cast's damage, growing with the eternal momentum bonus.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "spells/SpellEffect.h"
#include "armory/SpellRarity.h"

namespace engine {
class Collider2D;
class SpriteRenderer;
}  // namespace engine
class EnemyMovement;
class TrailPoolHelper;

class BoomerangSpell final : public engine::Cloneable<BoomerangSpell, engine::Component>, public SpellEffect {
public:
    // This and damageAmount are only starting values; Initialize replaces both from the cast.
    int maxBounces = 3;
    engine::BigDouble damageAmount = 10;
    float randomBounceTime = 0.5f;
    float baseSpeed = 5;
    // Divided by the distance when closing in and multiplied by it when swerving away, so a larger
    // value strengthens both effects.
    float speedVariationFactor = 0.5f;
    float returnToArcherTime = 1;
    float trailDestructionDelay = 1;
    // The collider stays off until the target's position is this near, so a contact farther out
    // cannot register.
    float colliderActivationDistance = 1;
    std::string frontLayerName = "BoomerangFront";
    std::string backLayerName = "BoomerangBack";
    engine::Ref<engine::GameObject> boomerangTrailTemplate;
    engine::Vector2 trailALocalOffset{-2.5f, -3.7f};
    std::string trailPoolTagFallback = "BoomerangTrail";
    engine::Ref<engine::GameObject> boomerangTrailTemplate2;
    engine::Vector2 trailBLocalOffset{};
    std::string trailPoolTagFallback2 = "BoomerangTrailB";

    void Initialize(engine::Vector3 archerPos, engine::Transform* firstTarget, const engine::BigDouble& dmg,
                    int scaledMaxBounces, std::string sourceId, std::optional<SpellRarity> rarity, float momentumBonus);
    void Launch(const SpellEffectLaunch& launch) override;

    float GetMomentumDamageMultiplier() const;
    // This and FindNextEnemy both refill the shared buffer, so neither may be called from a loop
    // over it.
    bool AnyEnemiesLeft();
    engine::Transform* FindNextEnemy();
    void DestroySelf();
    void SetLayers(bool toBack);

    int enemiesHit() const { return enemiesHit_; }
    int bouncesDone() const { return bouncesDone_; }
    bool returning() const { return returning_; }
    const std::string& currentLayer() const { return currentLayer_; }
    engine::GameObject* trailA() const { return trailA_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    engine::Routine MainRoutine();
    engine::Routine DoRandomBounceAway();
    engine::Routine DoFlightTowardsEnemy(engine::Ref<engine::GameObject> enemyObject);
    engine::Routine ReturnToArcher();
    void StartSpin();
    void ResetCounters();
    void AcquireTrail(engine::Ref<engine::GameObject>& slot, engine::Ref<TrailPoolHelper>& helper,
                      engine::GameObject* templ, const std::string& fallbackTag, engine::Vector2 offset);
    void ReleaseTrail(engine::Ref<engine::GameObject>& slot, engine::Ref<TrailPoolHelper>& helper, float delay);
    engine::Transform* currentTarget() const;
    static bool Present(engine::GameObject* g);

    engine::Vector3 archerPosition_{};
    engine::Ref<engine::GameObject> currentTarget_;
    // The callback counts hits and the flight counts bounces, so enemiesHit_ is one ahead until
    // the flight's next pass.
    int bouncesDone_ = 0, enemiesHit_ = 0;
    engine::Collider2D* col_ = nullptr;
    engine::SpriteRenderer* sr_ = nullptr;
    // hitRegistered_ belongs to a single flight; the other three hold for the whole throw.
    bool hitRegistered_ = false, forceReturn_ = false, poolReturnQueued_ = false, returning_ = false;
    std::string sourceId_;
    std::optional<SpellRarity> rarity_;
    // Kept between 0 and 1, where 1 doubles the damage of the last permitted hit.
    float momentumDamageBonus_ = 0;
    std::string currentLayer_;
    engine::Ref<engine::GameObject> trailA_, trailB_;
    engine::Ref<TrailPoolHelper> trailHelperA_, trailHelperB_;
    static std::vector<EnemyMovement*>& EnemyBuffer();
};
