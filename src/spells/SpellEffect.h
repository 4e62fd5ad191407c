#pragma once
// A field effect started by a cast. The spell manager spawns the spell's template and
// hands each component of it that implements this the cast's numbers; the effects
// themselves live on the combat floor.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "spells/SpellInstance.h"
#include "armory/SpellRarity.h"

// A target that reads as none once its object is gone.
class SpellTarget {
public:
    SpellTarget() = default;
    SpellTarget(engine::Transform* t) : object_(t ? t->gameObject() : nullptr) {}  // NOLINT
    engine::Transform* get() const {
        engine::GameObject* g = object_.get();
        return g ? &g->transform() : nullptr;
    }

private:
    engine::Ref<engine::GameObject> object_;
};

struct SpellEffectLaunch {
    SpellInstanceRef instance;  // may be a transient copy (a pet's strike)
    engine::BigDouble damage;
    std::string sourceId;
    std::optional<SpellRarity> rarity;
    int level = 1;
    engine::Vector3 origin{};
    SpellTarget target;  // none: the effect finds its own or flies on
    bool strictTarget = false;
    float speed = 0;             // 0: the effect's own
    float bossDamageFactor = 1;  // meteors
    engine::Vector2 impactMin{-3.5f, 0}, impactMax{3.5f, 2.4f};  // where a shower's meteors land
    float lifetimeBonus = 0;     // tornado seconds; black hole, fire trap and bola net seconds; froststrike freeze
    int index = 0, total = 1;    // a card's place in its volley
    int bounces = 0;             // a boomerang's further targets
    float armorPenetration = 0;  // piercing arrows, per enemy hit
    float cooldownCutOnKill = 0; // lightning
    // Lightning asked for from outside (a pet): the bolt starts at the relay point after
    // the pause, and may look for another enemy when the first is gone by then.
    std::optional<engine::Vector3> relayPoint;
    float relayPauseSeconds = 0;
    bool retargetOnImpactLoss = false;
    float sizeBonus = 0;         // black hole: a bigger centre
    float soakBonus = 0;         // black hole: damage per enemy drawn in
    float pulseBonus = 0;        // black hole: flat explosion bonus
    float speedMultiplier = 1;   // black hole: pull speed
    float momentumBonus = 0;     // boomerang: growth of each further hit
};

class SpellEffect {
public:
    virtual ~SpellEffect() = default;
    virtual void Launch(const SpellEffectLaunch& launch) = 0;
};
