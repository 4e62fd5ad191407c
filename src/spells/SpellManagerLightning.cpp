// Lightning strikes: the player's Lightning, strikes pets call down at a target of their
// choice, and the chain that forks from an impact while the fork is held.
#include <algorithm>

#include "app/pools/PoolUtils.h"
#include "engine/core/GameObject.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellManagerBody.h"
#include "state/SpellField.h"

// Turns a lightning request into a launched effect. A cast from outside enters at
// TryCastExternalLightningAtTarget, which settles the level, may test the target against the
// field, and wraps the spell in a throwaway instance for SpawnLightningStrike. There damage,
// target and relay values are packed into one launch record, and the strike is registered before
// its launch and withdrawn if the launch is refused. The range and target helpers let a caller ask
// beforehand what a strike would hit. The chain takes its damage ready-made from the caller.
bool SpellManagerBody::SpawnLightningStrike(const SpellInstanceRef& source, engine::Transform* forcedTarget,
                                        bool requireExactTarget, float externalDamageMultiplier,
                                        std::optional<engine::Vector3> relayPoint, float relayPauseSeconds,
                                        bool retargetOnImpactLoss) {
    if (!source || !source->spell || !source->spell->spellTemplate) return false;
    engine::GameObject* g = SpawnEffect(source->spell->spellTemplate.get(), {0, 1.8f, 0});
    if (!g) return false;
    SpellEffectLaunch l = MakeLaunch(source);
    // The multiplier is floored at 0: 1.5 gives half as much damage again, while -0.5 gives zero
    // rather than negative damage.
    l.damage = CalculateFinalSpellDamage(*source) * engine::BigDouble(std::max(externalDamageMultiplier, 0.0f));
    l.target = forcedTarget;
    l.strictTarget = requireExactTarget;
    l.cooldownCutOnKill = SpellExtensions::GetLightningCooldownReductionOnKill(source->level);
    l.relayPoint = relayPoint;
    l.relayPauseSeconds = std::max(0.0f, relayPauseSeconds);
    l.retargetOnImpactLoss = retargetOnImpactLoss;
    // Listed before the launch: a strike that ends at once takes itself off again.
    Register(FieldKind::LightningStrike, g);
    if (!LaunchEffect(g, l)) {
        // A refused launch undoes both earlier steps, leaving the list first so that it does not
        // keep a despawned object.
        Unregister(FieldKind::LightningStrike, g);
        PoolUtils::DespawnOrDestroy(g);
        return false;
    }
    return true;
}

float SpellManagerBody::GetLightningSearchRange(float fallback) const {
    // The strike's own range, so a pet asks about exactly the enemies a strike can reach.
    const SpellRef lightning = GetSpellByName("Lightning");
    std::optional<float> range;
    if (lightning && lightning->spellTemplate && hooks_.lightningSearchRange)
        range = hooks_.lightningSearchRange(lightning->spellTemplate.get());
    // The fallback counts when the spell, its template or the hook is absent. The floor applies to
    // either source, so an answer of 0 becomes 0.1.
    return std::max(0.1f, range.value_or(fallback));
}

engine::Transform* SpellManagerBody::ResolveLightningTarget(engine::Transform* forced) const {
    SpellField* f = SpellField::Current();
    if (!f || !f->ArcherTransform()) return nullptr;
    // The strike's own rule, so a cast is asked for exactly when the strike would hit.
    return f->ResolveLightningTarget(GetLightningSearchRange(3), forced, false);
}

SpellInstanceRef SpellManagerBody::CreateTransientSpellInstance(const SpellRef& spell, int level) const {
    if (!spell) return nullptr;
    // Built apart from the inventory, so a cast from it leaves the owned copy's charges and
    // cooldown alone. A level of 0 or less becomes 1.
    auto s = std::make_shared<SpellInstance>(spell, 0, std::max(level, 1), 4);
    s->currentCooldown = 0;
    s->isPendingCast = false;
    s->castLockTimer = 0;
    s->maxCharges = s->currentCharges = GetBaseMaxChargesForSpellInstance(s.get());
    return s;
}

namespace {
int PetLightningLevel(const SpellManager& m, int fallback) {
    // The owned level wins even over a higher fallback: owned 3 with fallback 10 gives 3. An owned
    // copy at level 0 does not count.
    if (const SpellInstanceRef owned = m.FindInstanceByName("Lightning"); owned && owned->level >= 1) return owned->level;
    return std::max(fallback, 1);
}
}  // namespace

bool SpellManagerBody::TryCastExternalLightningAtTarget(engine::Transform* forcedTarget, int fallbackLevel,
                                                    bool requireExactTarget, float externalDamageMultiplier,
                                                    std::optional<engine::Vector3> relayPoint, float relayPauseSeconds,
                                                    bool retargetOnImpactLoss) {
    const SpellRef lightning = GetSpellByName("Lightning");
    if (!lightning) return false;
    const int level = PetLightningLevel(*this, fallbackLevel);
    // Tested before anything is spawned. With no forced target there is nothing to compare, so the
    // test is skipped.
    if (requireExactTarget && forcedTarget && ResolveLightningTarget(forcedTarget) != forcedTarget) return false;
    return SpawnLightningStrike(CreateTransientSpellInstance(lightning, level), forcedTarget, requireExactTarget,
                                externalDamageMultiplier, relayPoint, relayPauseSeconds, retargetOnImpactLoss);
}

float SpellManagerBody::GetExternalLightningBaseDamagePercent(int fallbackLevel) const {
    const SpellRef lightning = GetSpellByName("Lightning");
    if (!lightning) return 0;
    const int level = PetLightningLevel(*this, fallbackLevel);
    // Level 1 carries no bonus. With a base of 100 and a bonus of 20, level 4 gives 100 + 3 * 20 =
    // 160.
    return std::max(0.0f, lightning->baseDamagePercent + lightning->levelDamageBonusPercent * static_cast<float>(level - 1));
}

void SpellManagerBody::TriggerChainLightningFrom(engine::Transform* start, const engine::BigDouble& baseDamage,
                                             const SpellInstance* source) {
    if (!bonuses.Prefixes().lightningForkOnHit || !start || !fieldObjects.ChainLinkTemplate()) return;
    engine::GameObject* g = SpawnEffect(fieldObjects.ChainLinkTemplate(), start->position());
    if (!g) return;
    SpellEffectLaunch l;
    l.damage = baseDamage;
    // Without a named source spell the damage is still credited to "Lightning"; the rarity is set
    // just when a source spell exists.
    l.sourceId = source && source->spell && !source->spell->spellName.empty() ? source->spell->spellName : "Lightning";
    if (source && source->spell) l.rarity = source->spell->rarity;
    l.origin = start->position();
    l.target = start;
    l.total = GetBaseChainLightningAmount() + GetTotalChainLightningExtraChains();
    LaunchEffect(g, l);
}
