#pragma once
// One link of a chain lightning: a pooled bolt whose trigger circle strikes the first
// eligible enemy that enters it, marks that enemy as struck, spawns the next link
// there with the remaining jumps and goes back to its pool. A link that finds nobody
// before its short animation ends goes back at once.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "engine/physics/LayerMask.h"
#include "armory/SpellRarity.h"

namespace engine {
class Animator;
class CircleCollider2D;
class Collider2D;
class LineRenderer;
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

class PooledId;

class SpellCL : public engine::Behaviour<SpellCL> {
public:
    // Cached when the copy is made.
    engine::CircleCollider2D* coll = nullptr;
    engine::Animator* ani = nullptr;
    engine::ParticleSystem* parti = nullptr;
    PooledId* pooledId = nullptr;
    engine::LineRenderer* arc = nullptr;  // the drawn arc from start to the struck enemy
    engine::SpriteRenderer* glow = nullptr;  // the live link's flash, faded by the animation

    int EnemyLayer = engine::LayerMask::Everything;
    engine::Ref<engine::GameObject> chainLightningEffect;  // the next link's template (this template)
    engine::Ref<engine::GameObject> beenStruck;            // the struck marker's template
    int amountToChain = 5;
    std::string fallbackPoolTag = "ChainLightning";
    int prewarm = 32;
    float returnDelay = 1.0f;
    std::string struckPoolTag = "EnemyStruck";
    int struckPrewarm = 64;
    float arcFadeSeconds = 0.3f;

    // Run-time state of this link.
    int jumpsRemaining = 0;
    engine::Vector3 startPosition{};
    engine::Vector3 endPosition{};
    engine::Ref<engine::GameObject> endObject;
    int singleSpawns = 1;
    engine::BigDouble damage = 0;
    std::string sourceId;
    std::optional<SpellRarity> rarity;
    bool armed = false;

    // Starts this link at `start` (none: where the bolt is). Without a count the chain
    // takes amountToChain plus the spell manager's extra chains.
    void Arm(engine::Transform* start, std::optional<int> overrideJumps, const engine::BigDouble& dmg, std::string src,
             std::optional<SpellRarity> rar);
    std::string ResolvePoolTag() const;
    void EnsureOwnPool();

    // Where field objects live: the run's world, else the shaking world transform.
    static engine::Transform* ResolveWorldParent();
    static void EnsureParentedToWorld(engine::GameObject* object);

    void OnCloned(const engine::CloneMap& map) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    void SpawnNext(engine::Transform* from);
    void SpawnStruckMarker(engine::Transform* enemy);
    void ReturnSelf(float delay);
    void ReturnNow();
    void ShowStrike();
    engine::Routine ReturnAfter(float seconds);

    engine::RoutineHandle returnCoroutine;
    float arcAge_ = -1;  // < 0: no arc shown
};
