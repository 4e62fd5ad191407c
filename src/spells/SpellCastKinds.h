#pragma once
// One cast's effect, chosen by the spell's name: a field effect spawned from the spell's
// template (the combat floor's effects take the launch), a buff on the archer, or help for
// the castle. No state of its own (the field's objects are SpellFieldObjects', the bonuses
// SpellBonusTotals'): the spell manager is its Host, handed on each call, and runs its
// routines. Included only by the spells' own sources (and their tests).
//
//   SpellCastKinds::Perform(host, copy);   // the copy's effect on the field, now
//   SpellCastKinds::LaunchEffect(SpellCastKinds::SpawnEffect(templ, at), launch);
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "spells/SpellEffect.h"
#include "spells/SpellInstance.h"
#include "spells/SpellManager.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
struct SpellPrefixTotals;

class SpellCastKinds {
public:
    class Host {
    public:
        virtual engine::BigDouble CalculateFinalSpellDamage(const SpellInstance& instance) const = 0;
        virtual float GetPiercingArrowArmorPen(int level) const = 0;
        virtual int GetTotalMeteorCount() const = 0;
        virtual int GetTotalBoomerangExtraBounces() const = 0;
        virtual float GetBoomerangMomentumBonus() const = 0;
        virtual float GetBlackHoleRadiusBonusFromEternalStats() const = 0;
        virtual float GetBlackHolePulseDamageBonusFromEternalStats() const = 0;
        // The worn prefixes as they stand (not synced first).
        virtual const SpellPrefixTotals& CastPrefixes() const = 0;
        // The thorned shield's sprite the field handed over; empty when none.
        virtual const std::string& ThornedShieldSprite() const = 0;
        virtual void Register(SpellManager::FieldKind kind, engine::GameObject* object) = 0;
        // The copy's own lightning strike, at the target the strike finds.
        virtual void StrikeLightning(const SpellInstanceRef& instance) = 0;
        // The volleys, echoes and despawns run as the host's routines.
        virtual engine::RoutineHandle RunRoutine(engine::Routine routine) = 0;

    protected:
        ~Host() = default;
    };

    // The kinds' own pools when the template names none: tag and size.
    struct NamedPool {
        std::string_view tag;
        int prewarm = 0;       // without the template's PooledId
        int leastPrewarm = 0;  // with it
    };

    static void Perform(Host& host, const SpellInstanceRef& instance);
    static void CastHealing(Host& host, const SpellInstanceRef& instance);
    static void CastBoomerang(Host& host, const SpellInstanceRef& instance);

    // The marked enemy within the radius, else the nearest; none without a field.
    static engine::Transform* PriorityEnemy(float radius);
    static engine::Transform* WorldParent();
    static void ParentToWorld(engine::GameObject* object);
    // The template's copy at the point under the field's world; none without a template.
    static engine::GameObject* SpawnEffect(engine::GameObject* templ, engine::Vector3 position);
    static engine::GameObject* SpawnFromNamedPool(engine::GameObject* templ, const NamedPool& kind,
                                                  engine::Vector3 position);
    // Every effect component of the object gets the launch; false when it has none.
    static bool LaunchEffect(engine::GameObject* object, const SpellEffectLaunch& launch);
    static SpellEffectLaunch MakeLaunch(const Host& host, const SpellInstanceRef& instance);

private:
    static engine::Routine SpawnMeteors(Host& host, SpellInstanceRef instance);
    static engine::Routine CardBarrage(Host& host, SpellInstanceRef instance);
    static engine::Routine FirePiercingArrowEchoes(Host& host, SpellInstanceRef instance);
    static engine::Routine DespawnAfter(engine::Ref<engine::GameObject> object, float seconds);
    static void EndInvulnerabilityLook(engine::GameObject* effect, std::string sprite, float seconds);
};
