#pragma once
// Lightning strikes: the player's Lightning, strikes pets call down at a target of their
// choice, and the chain that forks from an impact while the fork is worn. No state of its
// own (the strikes on the field are SpellFieldObjects', the chain's template too): the spell
// manager is its Host, handed on each call. Included only by the spells' own sources (and
// their tests).
//
//   SpellLightning::SpawnStrike(host, copy, nullptr, false, 1);   // the copy's own strike
//   SpellLightning::TryCastExternal(host, enemy, 3, true, 0.5f);  // a pet's, at its enemy
#include <optional>
#include <string_view>

#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "spells/Spell.h"
#include "spells/SpellEffect.h"
#include "spells/SpellInstance.h"
#include "spells/SpellManager.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
struct SpellPrefixTotals;

class SpellLightning {
public:
    class Host {
    public:
        virtual SpellRef GetSpellByName(std::string_view name) const = 0;
        virtual SpellInstanceRef FindInstanceByName(std::string_view name) const = 0;
        virtual engine::BigDouble CalculateFinalSpellDamage(const SpellInstance& instance) const = 0;
        // A cast's launch: the copy, its damage and rarity, from the archer.
        virtual SpellEffectLaunch MakeLaunch(const SpellInstanceRef& instance) const = 0;
        virtual int GetBaseMaxChargesForSpellInstance(const SpellInstance* instance) const = 0;
        virtual int GetBaseChainLightningAmount() const = 0;
        virtual int GetTotalChainLightningExtraChains() const = 0;
        // The worn prefixes as they stand (not synced first).
        virtual const SpellPrefixTotals& CastPrefixes() const = 0;
        // The field's chain link template; none before the field handed one over.
        virtual engine::GameObject* ChainLinkTemplate() const = 0;
        virtual void Register(SpellManager::FieldKind kind, engine::GameObject* object) = 0;
        virtual void Unregister(SpellManager::FieldKind kind, engine::GameObject* object) = 0;

    protected:
        ~Host() = default;
    };

    // A relay point starts the bolt there after the pause; retargeting lets it pick another
    // enemy when the first is gone by then (pets ask for both). False when nothing launched.
    static bool SpawnStrike(Host& host, const SpellInstanceRef& source, engine::Transform* forcedTarget,
                            bool requireExactTarget, float externalDamageMultiplier,
                            std::optional<engine::Vector3> relayPoint = std::nullopt, float relayPauseSeconds = 0,
                            bool retargetOnImpactLoss = false);
    // The strike's own range (the scene's hook), at least 0.1; the fallback without one.
    static float SearchRange(const Host& host, float fallback);
    static engine::Transform* ResolveTarget(const Host& host, engine::Transform* forced);
    static bool TryCastExternal(Host& host, engine::Transform* forcedTarget, int fallbackLevel, bool requireExactTarget,
                                float externalDamageMultiplier, std::optional<engine::Vector3> relayPoint = std::nullopt,
                                float relayPauseSeconds = 0, bool retargetOnImpactLoss = false);
    static float ExternalBaseDamagePercent(const Host& host, int fallbackLevel);
    static void TriggerChainFrom(Host& host, engine::Transform* start, const engine::BigDouble& baseDamage,
                                 const SpellInstance* source);
    // A copy no inventory holds (a pet's strike), at least level 1, full of charges.
    static SpellInstanceRef TransientCopy(const Host& host, const SpellRef& spell, int level);
};
