// Lightning strikes: the player's Lightning, strikes pets call down at a target of their
// choice, and the chain that forks from an impact while the fork is held.
#include <algorithm>

#include "app/pools/PoolUtils.h"
#include "engine/core/GameObject.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellCastKinds.h"
#include "spells/SpellLightning.h"
#include "spells/SpellPrefixTotals.h"
#include "state/SpellField.h"

using FieldKind = SpellManager::FieldKind;

// Spawns the effect, fills its launch from the source copy and starts it. The source is only read
// here: no charge is spent and no cooldown set, so that is left to the caller.
bool SpellLightning::SpawnStrike(Host& host, const SpellInstanceRef& source, engine::Transform* forcedTarget,
                                 bool requireExactTarget, float externalDamageMultiplier,
                                 std::optional<engine::Vector3> relayPoint, float relayPauseSeconds,
                                 bool retargetOnImpactLoss) {
    if (!source || !source->spell || !source->spell->spellTemplate) return false;
    engine::GameObject* g = SpellCastKinds::SpawnEffect(source->spell->spellTemplate.get(), {0, 1.8f, 0});
    if (!g) return false;
    SpellEffectLaunch l = host.MakeLaunch(source);
    // A negative multiplier counts as 0 and can't turn damage into healing; 0.5 gives half of the
    // copy's final damage.
    l.damage = host.CalculateFinalSpellDamage(*source) * engine::BigDouble(std::max(externalDamageMultiplier, 0.0f));
    l.target = forcedTarget;
    l.strictTarget = requireExactTarget;
    l.cooldownCutOnKill = SpellExtensions::GetLightningCooldownReductionOnKill(source->level);
    l.relayPoint = relayPoint;
    l.relayPauseSeconds = std::max(0.0f, relayPauseSeconds);
    l.retargetOnImpactLoss = retargetOnImpactLoss;
    // Listed before the launch: a strike that ends at once takes itself off again.
    host.Register(FieldKind::LightningStrike, g);
    // A refused launch is undone in full: off the list first, then back to the pool, so the field
    // never tracks an object that may be reused elsewhere.
    if (!SpellCastKinds::LaunchEffect(g, l)) {
        host.Unregister(FieldKind::LightningStrike, g);
        PoolUtils::DespawnOrDestroy(g);
        return false;
    }
    return true;
}

// The fallback applies when the spell, its template or the hook is absent, or when the hook gives
// no range. The floor covers both sources: a fallback of 0 comes out as 0.1.
float SpellLightning::SearchRange(const Host& host, float fallback) {
    // The strike's own range, so a pet asks about exactly the enemies a strike can reach.
    const SpellRef lightning = host.GetSpellByName("Lightning");
    std::optional<float> range;
    const SpellManager::Hooks& hooks = SpellManager::GetHooks();
    if (lightning && lightning->spellTemplate && hooks.lightningSearchRange)
        range = hooks.lightningSearchRange(lightning->spellTemplate.get());
    return std::max(0.1f, range.value_or(fallback));
}

// Null means nothing to strike; without a field or an archer on it there is no search at all.
engine::Transform* SpellLightning::ResolveTarget(const Host& host, engine::Transform* forced) {
    SpellField* f = SpellField::Current();
    if (!f || !f->ArcherTransform()) return nullptr;
    // The strike's own rule, so a cast is asked for exactly when the strike would hit.
    return f->ResolveLightningTarget(SearchRange(host, 3), forced, false);
}

// Levels below 1 are raised to 1. The copy lives only as long as someone holds the returned
// reference.
SpellInstanceRef SpellLightning::TransientCopy(const Host& host, const SpellRef& spell, int level) {
    if (!spell) return nullptr;
    auto s = std::make_shared<SpellInstance>(spell, 0, std::max(level, 1), 4);
    // Setting a timer to zero doesn't move SpellTimer::Starts(), so making such a copy doesn't
    // wake the inventory's countdown.
    s->currentCooldown = 0;
    s->isPendingCast = false;
    s->castLockTimer = 0;
    // Replaces the constructor's charge count with the host's own figure for this copy.
    s->maxCharges = s->currentCharges = host.GetBaseMaxChargesForSpellInstance(s.get());
    return s;
}

namespace {
// The player's own level wins over the fallback once the spell is owned. Owned at 7 with fallback
// 3 gives 7; a copy still at level 0 gives 3; a fallback of 0 gives 1.
int PetLightningLevel(const SpellLightning::Host& host, int fallback) {
    if (const SpellInstanceRef owned = host.FindInstanceByName("Lightning"); owned && owned->level >= 1) return owned->level;
    return std::max(fallback, 1);
}
}  // namespace

bool SpellLightning::TryCastExternal(Host& host, engine::Transform* forcedTarget, int fallbackLevel,
                                     bool requireExactTarget, float externalDamageMultiplier,
                                     std::optional<engine::Vector3> relayPoint, float relayPauseSeconds,
                                     bool retargetOnImpactLoss) {
    const SpellRef lightning = host.GetSpellByName("Lightning");
    if (!lightning) return false;
    const int level = PetLightningLevel(host, fallbackLevel);
    // An exact request is turned down before anything spawns unless the field's rule picks that
    // very target. With no forced target the check is skipped, even when exactness is asked for.
    if (requireExactTarget && forcedTarget && ResolveTarget(host, forcedTarget) != forcedTarget) return false;
    // The strike runs on a separate copy, so the charges and cooldown of the player's own
    // Lightning stay untouched.
    return SpawnStrike(host, TransientCopy(host, lightning, level), forcedTarget, requireExactTarget,
                       externalDamageMultiplier, relayPoint, relayPauseSeconds, retargetOnImpactLoss);
}

// Uses the same level choice as TryCastExternal, so the figure fits the strike it would launch.
// The bonus counts from level 2: a base of 2 with 0.5 per level gives 2 + 0.5 * 3 = 3.5 at level
// 4. Without the spell it is 0.
float SpellLightning::ExternalBaseDamagePercent(const Host& host, int fallbackLevel) {
    const SpellRef lightning = host.GetSpellByName("Lightning");
    if (!lightning) return 0;
    const int level = PetLightningLevel(host, fallbackLevel);
    return std::max(0.0f, lightning->baseDamagePercent + lightning->levelDamageBonusPercent * static_cast<float>(level - 1));
}

// The damage is passed on as given, with no multiplier applied here. Does nothing unless the fork
// is held, there is a start and the field has handed over a link template.
void SpellLightning::TriggerChainFrom(Host& host, engine::Transform* start, const engine::BigDouble& baseDamage,
                                      const SpellInstance* source) {
    if (!host.CastPrefixes().lightningForkOnHit || !start || !host.ChainLinkTemplate()) return;
    engine::GameObject* g = SpellCastKinds::SpawnEffect(host.ChainLinkTemplate(), start->position());
    if (!g) return;
    SpellEffectLaunch l;
    l.damage = baseDamage;
    // A null or nameless source is credited to "Lightning"; without a source spell the rarity
    // keeps the launch's default.
    l.sourceId = source && source->spell && !source->spell->spellName.empty() ? source->spell->spellName : "Lightning";
    if (source && source->spell) l.rarity = source->spell->rarity;
    l.origin = start->position();
    l.target = start;
    // Base jumps plus the extra ones: 5 and 2 make a total of 7.
    l.total = host.GetBaseChainLightningAmount() + host.GetTotalChainLightningExtraChains();
    SpellCastKinds::LaunchEffect(g, l);
}
