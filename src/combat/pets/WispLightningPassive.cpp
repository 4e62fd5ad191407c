/*
 * Sends a pet's wisp at an enemy again and again, casts lightning there through SpellManager and
 * brings the wisp home. The registrar builds the passive from tuning data; OnEquip makes a State
 * for the activation, asks for the spell slot lock and starts BehaviourLoop on the pet manager.
 * The loop, the curve flight and the scale puff share that State and keep checking Active between
 * waits, because OnUnequip can come in the middle. OnUnequip undoes what a cut round leaves
 * behind: idle suppression, scale, slot lock and position.
 */
#include "combat/pets/WispLightningPassive.h"

#include <algorithm>
#include <cmath>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/data/TextTrim.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/pets/PixieLaserPassive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveClasses.h"
#include "spells/SpellManager.h"

namespace {

using PetPassiveClasses::ReadVector3;

engine::Ref<engine::GameObject> cachedCastle;

engine::Transform* ResolveCastleTransform() {
    if (!cachedCastle) cachedCastle = engine::GameObject::FindWithTag("castle");
    return cachedCastle ? &cachedCastle->transform() : nullptr;
}

PetPassiveClasses::Registrar registrar(WispLightningPassiveSO::Class, [](const MyGame::DataFile& r) -> PetPassiveRef {
    using H = WispLightningPassiveSO::HoverMode;
    auto p = std::make_shared<WispLightningPassiveSO>();
    using Table = MyGame::TuningTable<WispLightningPassiveSO>;
    // Built on the first call and reused for later assets. The range of retryDelaySeconds starts
    // at 0.01 rather than 0: in a round that finds no target, BehaviourLoop has no other pause.
    static const Table table{
        Table::Field("cooldownSeconds", &WispLightningPassiveSO::cooldownSeconds, 0.0f, 3600.0f),
        Table::Field("initialDelaySeconds", &WispLightningPassiveSO::initialDelaySeconds, 0.0f, 3600.0f),
        Table::Field("retryDelaySeconds", &WispLightningPassiveSO::retryDelaySeconds, 0.01f, 60.0f),
        Table::Field("outboundDuration", &WispLightningPassiveSO::outboundDuration, 0.0f, 60.0f),
        Table::Field("returnDuration", &WispLightningPassiveSO::returnDuration, 0.0f, 60.0f),
        Table::Field("outboundArcHeight", &WispLightningPassiveSO::outboundArcHeight, -50.0f, 50.0f),
        Table::Field("returnArcHeight", &WispLightningPassiveSO::returnArcHeight, -50.0f, 50.0f),
        Table::Field("retargetDuration", &WispLightningPassiveSO::retargetDuration, 0.0f, 60.0f),
        Table::Field("preStrikeDelay", &WispLightningPassiveSO::preStrikeDelay, 0.0f, 60.0f),
        Table::Field("postStrikeDelay", &WispLightningPassiveSO::postStrikeDelay, 0.0f, 60.0f),
        Table::Field("hybridSwitchDistance", &WispLightningPassiveSO::hybridSwitchDistance, 0.0f, 100.0f),
        Table::Field("betweenCastleEnemyLerp", &WispLightningPassiveSO::betweenCastleEnemyLerp, 0.0f, 1.0f),
        Table::Enum("hoverMode", &WispLightningPassiveSO::hoverMode,
                    {{"AboveEnemy", H::AboveEnemy},
                     {"BetweenCastleAndEnemy", H::BetweenCastleAndEnemy},
                     {"HybridDynamic", H::HybridDynamic}}),
        Table::Read("aboveEnemyOffset", &WispLightningPassiveSO::aboveEnemyOffset, ReadVector3),
        Table::Read("betweenCastleEnemyOffset", &WispLightningPassiveSO::betweenCastleEnemyOffset, ReadVector3),
        Table::Field("fallbackLightningLevel", &WispLightningPassiveSO::fallbackLightningLevel, 1, 1000),
        Table::Field("relayPauseSeconds", &WispLightningPassiveSO::relayPauseSeconds, 0.0f, 10.0f),
        Table::Field("retargetOnImpactLoss", &WispLightningPassiveSO::retargetOnImpactLoss),
        Table::Field("relayInflateScaleMultiplier", &WispLightningPassiveSO::relayInflateScaleMultiplier, 1.0f, 10.0f),
        Table::Field("relayInflateDuration", &WispLightningPassiveSO::relayInflateDuration, 0.0f, 10.0f),
        Table::Field("relayExhaleDuration", &WispLightningPassiveSO::relayExhaleDuration, 0.0f, 10.0f),
    };
    MyGame::ApplyTuning(r, table, *p);
    return p;
});

}  // namespace

// Returns null when the pet has no activation. The State is owned by shared pointers, so do not
// keep this raw pointer past an unequip.
const WispLightningPassiveSO::State* WispLightningPassiveSO::Find(const PetPassiveContext& context) const {
    auto it = activeStates.find(PetPassiveRuntimeKey::Of(context));
    return it == activeStates.end() ? nullptr : it->second.get();
}

float WispLightningPassiveSO::ResolveLightningBaseDamagePercent() const {
    const SpellManager* spells = SpellManager::Instance && SpellManager::Instance->IsAlive() ? SpellManager::Instance : nullptr;
    return spells ? spells->GetExternalLightningBaseDamagePercent(fallbackLightningLevel) : 0.0f;
}

std::string WispLightningPassiveSO::GetDescription(const PetPassiveContext& context) const {
    const std::string sentence = FormatPassiveCooldownSentence(context, std::max(0.0f, cooldownSeconds), 0.05f);
    const float base = ResolveLightningBaseDamagePercent();
    if (base <= 0) {
        if (MyGame::text::IsBlank(shortDescription)) return sentence;
        return std::string(MyGame::text::Trim(shortDescription)) + " " + sentence;
    }
    const PetManager* m = context.Manager();
    const float p = m ? m->GetEffectivePetPassiveDamagePercent(context, base) : base;
    return "Homes in on a foe and strikes with Lightning for <color=#66FF66>" + FormatOneDecimal(std::max(0.0f, p)) +
           "%</color>. Seals one spell slot. " + sentence;
}

// --- targets -----------------------------------------------------------------------------------

EnemyMovement* WispLightningPassiveSO::ResolveStrikeTarget(SpellManager* spells, EnemyMovement* preferred) {
    // The preferred enemy is only a wish passed on: SpellManager picks, and its pick counts only
    // if it carries a living EnemyMovement. On null, BehaviourLoop waits and tries again.
    if (!spells) return nullptr;
    engine::Transform* t = spells->ResolveLightningTarget(preferred ? &preferred->transform() : nullptr);
    EnemyMovement* e = t ? t->gameObject()->GetComponent<EnemyMovement>() : nullptr;
    return e && !e->isDead ? e : nullptr;
}

// Reduces the setting to one of the two concrete modes; without a castle that is AboveEnemy.
WispLightningPassiveSO::HoverMode WispLightningPassiveSO::ResolveHoverMode(const engine::Transform* castle,
                                                                         engine::Vector3 c) const {
    switch (hoverMode) {
        case HoverMode::AboveEnemy: return HoverMode::AboveEnemy;
        case HoverMode::BetweenCastleAndEnemy: return castle ? HoverMode::BetweenCastleAndEnemy : HoverMode::AboveEnemy;
        case HoverMode::HybridDynamic: break;
    }
    if (!castle) return HoverMode::AboveEnemy;
    const engine::Vector3 k = castle->position();
    const float dx = c.x - k.x, dy = c.y - k.y;
    // Distance in the plane decides, and the limit itself counts as far. An enemy 3 across and 4
    // up from the castle is 5 away: a switch distance of 4 or 5 puts the wisp between them, 6 puts
    // it above the enemy.
    return std::sqrt(dx * dx + dy * dy) >= std::max(0.0f, hybridSwitchDistance) ? HoverMode::BetweenCastleAndEnemy
                                                                                  : HoverMode::AboveEnemy;
}

// The z passed in is kept, so the wisp stays at its own depth. In the between mode the lerp runs
// from castle to enemy: castle x 0, enemy x 10 and a lerp of 0.3 give x 3 before the offset.
engine::Vector3 WispLightningPassiveSO::ResolveTargetPoint(const EnemyMovement* target, float z) const {
    if (!target) return {0, 0, 0};
    const engine::Vector3 c = PixieLaserPassiveSO::GetEnemyCenter(target);
    const engine::Transform* castle = ResolveCastleTransform();
    if (ResolveHoverMode(castle, c) == HoverMode::BetweenCastleAndEnemy && castle) {
        const engine::Vector3 k = castle->position();
        const float t = std::clamp(betweenCastleEnemyLerp, 0.0f, 1.0f);
        return {k.x + (c.x - k.x) * t + betweenCastleEnemyOffset.x, k.y + (c.y - k.y) * t + betweenCastleEnemyOffset.y, z};
    }
    return {c.x + aboveEnemyOffset.x, c.y + aboveEnemyOffset.y, z};
}

// --- activation ----------------------------------------------------------------------------------

engine::GameObject* WispLightningPassiveSO::GetPet(State& s) {
    // Looked up when empty, then kept in the State until the loop clears it after a cooldown. The
    // result can be null, so callers test it.
    if (!s.Pet)
        if (PetManager* m = s.Manager.get()) s.Pet = m->GetWorldInstanceForSlot(s.Context.slotIndex);
    return s.Pet.get();
}

namespace {

bool TryResolveSpellManager(WispLightningPassiveSO::State& s) {
    if (!s.SpellManagerRef)
        s.SpellManagerRef = SpellManager::Instance && SpellManager::Instance->IsAlive() ? SpellManager::Instance : nullptr;
    return s.SpellManagerRef != nullptr;
}

// May be called repeatedly: the flag lets only the first success through. While no SpellManager
// lives the flag stays down, and BehaviourLoop asks again each round.
void RequestSlotLock(WispLightningPassiveSO::State& s) {
    if (s.slotLockRequested || !TryResolveSpellManager(s)) return;
    // The State's address identifies the lock's holder. ReleaseSlotLock must pass the same one, so
    // a State must not be copied or moved while it holds the lock.
    s.SpellManagerRef->AcquireExternalRightmostSlotLock(&s, s.Manager.get());
    // The held slot shows this pet.
    if (s.Context.pet) s.SpellManagerRef->SetExternalSlotLockIcon(&s, s.Context.pet->icon);
    s.slotLockRequested = true;
}

void ReleaseSlotLock(WispLightningPassiveSO::State& s) {
    if (!s.slotLockRequested) return;
    // The loop empties the cached reference between rounds, so it may have to be found again here.
    if (!s.SpellManagerRef) TryResolveSpellManager(s);
    if (SpellManager* spells = s.SpellManagerRef.get()) spells->ReleaseExternalSlotLock(&s);
    s.slotLockRequested = false;
}

}  // namespace

void WispLightningPassiveSO::OnEquip(const PetPassiveContext& context) {
    PetPassiveRuntimeKey key;
    auto s = NewPassiveActivation<State>(context, activeStates, "[WispLightningPassiveSO] Equipped without PetManager context.", key);
    if (!s) return;
    PetManager* manager = s->Manager.get();
    activeStates[key] = s;
    // Asked for here, before the loop's initial delay, so the slot is normally taken from the
    // moment of equipping.
    RequestSlotLock(*s);
    s->Routine = manager->StartRoutine(BehaviourLoop(s));
}

void WispLightningPassiveSO::OnUnequip(const PetPassiveContext& context) {
    StateRef s = EndPassiveActivation(activeStates, PetPassiveRuntimeKey::Of(context));
    if (!s) return;
    if (PetManager* m = s->Manager.get()) m->SetWorldInstanceIdleSuppressed(s->Context.slotIndex, false);
    StopRelayBreath(*s, true);
    ReleaseSlotLock(*s);
    // A cut flight can leave the wisp anywhere along its curve. hasHomePosition guards against
    // moving it to a home that was never recorded.
    if (engine::GameObject* pet = GetPet(*s); pet && s->hasHomePosition) pet->transform().SetPosition(s->homePosition);
}

// Closes the stretch of a round in which idle motion is off. While the pet is still equipped, a
// puff under way is left to finish by itself; only after an unequip is it cut and the scale put
// back.
void WispLightningPassiveSO::CloseSection(State& s) {
    if (PetManager* m = s.Manager.get()) m->SetWorldInstanceIdleSuppressed(s.Context.slotIndex, false);
    if (!s.Active) StopRelayBreath(s, true);
}

engine::Routine WispLightningPassiveSO::BehaviourLoop(StateRef s) {
    if (const float w0 = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, initialDelaySeconds), 0.05f); w0 > 0)
        co_await engine::WaitForSeconds(w0);
    while (s->Active) {
        RequestSlotLock(*s);
        EnemyMovement* target = TryResolveSpellManager(*s) ? ResolveStrikeTarget(s->SpellManagerRef.get(), nullptr) : nullptr;
        if (!target) {
            co_await engine::WaitForSeconds(retryDelaySeconds);
            continue;
        }
        // Held as a Ref across the waits, since the enemy may be gone by the time the wisp
        // arrives.
        engine::Ref<EnemyMovement> aimed = target;
        engine::GameObject* wisp = GetPet(*s);
        // Decided once per round: with no figure the lightning is still cast, only without flight,
        // puff or relay point.
        const bool flight = wisp != nullptr;
        engine::Vector3 home{0, 0, 0};
        if (flight) {
            home = wisp->transform().position();
            // Recorded before the wisp moves, so OnUnequip can put it back from any point of the
            // flight.
            s->homePosition = home;
            s->hasHomePosition = true;
            if (PetManager* m = s->Manager.get()) m->SetWorldInstanceIdleSuppressed(s->Context.slotIndex, true);
            // The destination is worked out once; the flight does not follow an enemy that walks
            // on.
            co_await MoveAlongCurve(s, home, ResolveTargetPoint(target, home.z), outboundDuration, outboundArcHeight);
            if (!s->Active) {
                CloseSection(*s);
                co_return;
            }
        }
        if (preStrikeDelay > 0) co_await engine::WaitForSeconds(preStrikeDelay);
        if (!s->Active) {
            CloseSection(*s);
            co_return;
        }
        engine::Ref<EnemyMovement> strike = aimed;
        if (!strike || strike->isDead) {
            // The first target died or vanished on the way. The wisp stays where it hovers and
            // only pauses for retargetDuration before striking the replacement.
            strike = ResolveStrikeTarget(s->SpellManagerRef.get(), aimed.get());
            if (strike && retargetDuration > 0) {
                co_await engine::WaitForSeconds(retargetDuration);
                if (!s->Active) {
                    CloseSection(*s);
                    co_return;
                }
            }
        }
        bool cast = false;
        SpellManager* spells = s->SpellManagerRef.get();
        if (strike && !strike->isDead && spells) {
            engine::GameObject* w = GetPet(*s);
            const bool relay = flight && w;
            float pause = relayPauseSeconds;
            const PetManager* m = s->Manager.get();
            const float multiplier = m ? m->GetPetDamageMultiplier(s->Context) : 1.0f;
            std::optional<engine::Vector3> relayPoint;
            if (relay) {
                relayPoint = w->transform().position();
                StartRelayBreath(s);
                // The pause covers the whole puff: with a relay pause of 0.2 s, an inflate of 0.15
                // s and an exhale of 0.1 s, it becomes 0.25 s.
                pause = std::max(relayPauseSeconds, std::max(0.0f, relayInflateDuration) + std::max(0.0f, relayExhaleDuration));
            }
            s->lastPause = pause;
            cast = spells->TryCastExternalLightningAtTarget(&strike->transform(), std::max(1, fallbackLightningLevel), true,
                                                            multiplier, relayPoint, pause, retargetOnImpactLoss);
            if (cast) ++s->casts;
        }
        if (postStrikeDelay > 0) co_await engine::WaitForSeconds(postStrikeDelay);
        if (flight) {
            engine::GameObject* w = GetPet(*s);
            const engine::Vector3 from = w ? w->transform().position() : home;
            co_await MoveAlongCurve(s, from, home, returnDuration, returnArcHeight);
            if (s->Active)
                if (engine::GameObject* q = GetPet(*s)) q->transform().SetPosition(home);
        }
        // A round without a cast costs the short retry delay, not the cooldown.
        if (!cast) {
            co_await engine::WaitForSeconds(retryDelaySeconds);
            CloseSection(*s);
            continue;
        }
        // Comes before the cooldown, so idle motion is no longer suppressed while the pet waits.
        CloseSection(*s);
        if (!s->Active) co_return;
        const float c = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, cooldownSeconds), 0.05f);
        // With no cooldown one frame still passes, or a round with all durations at zero could
        // repeat without ever giving way.
        if (c > 0)
            co_await engine::WaitForSeconds(c);
        else
            co_await engine::NextFrame{};
        // Dropped so that the next round resolves the current manager and figure and takes a fresh
        // home.
        s->SpellManagerRef = nullptr;
        s->Pet = nullptr;
        s->hasHomePosition = false;
    }
}

// Flies a cubic Bezier curve whose handles lie a quarter of the way in from each end, both raised
// by arcHeight. At the middle the two carry a weight of 0.75 together, so an arcHeight of 2 lifts
// the wisp 1.5 above the straight line; a negative one dips below it.
engine::Routine WispLightningPassiveSO::MoveAlongCurve(StateRef s, engine::Vector3 from, engine::Vector3 to, float duration,
                                                       float arcHeight) {
    if (!GetPet(*s)) co_return;
    if (duration <= 0) {
        GetPet(*s)->transform().SetPosition(to);
        co_return;
    }
    const engine::Vector3 span = to - from;
    const engine::Vector3 up{0, arcHeight, 0};
    const engine::Vector3 c1 = from + span * 0.25f + up, c2 = to - span * 0.25f + up;
    float elapsed = 0;
    while (elapsed < duration) {
        engine::GameObject* pet = GetPet(*s);
        // Leaves without the final jump to the end point: after an unequip, OnUnequip settles the
        // wisp's position and the curve must not move it again.
        if (!s->Active || !pet) co_return;
        elapsed += engine::Time::deltaTime();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        const float u = 1 - t;
        pet->transform().SetPosition(from * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + to * (t * t * t));
        if (elapsed < duration) co_await engine::NextFrame{};
    }
    if (engine::GameObject* p = GetPet(*s)) p->transform().SetPosition(to);
}

// --- the puff ------------------------------------------------------------------------------------

void WispLightningPassiveSO::StartRelayBreath(const StateRef& s) {
    PetManager* m = s->Manager.get();
    engine::GameObject* wisp = GetPet(*s);
    if (!m || !wisp) return;
    // Restores any earlier puff first; otherwise the base scale read next could be a half-inflated
    // one, and the wisp would grow from puff to puff.
    StopRelayBreath(*s, true);
    s->RelayBreathBaseScale = wisp->transform().localScale();
    s->HasRelayBreathBaseScale = true;
    s->RelayBreathRoutine = m->StartRoutine(RelayBreath(s, s->RelayBreathBaseScale));
}

void WispLightningPassiveSO::StopRelayBreath(State& s, bool restoreScale) {
    if (PetManager* m = s.Manager.get()) m->StopRoutine(s.RelayBreathRoutine);
    // With no puff recorded the flag is down and the scale is left alone, rather than set to a
    // stale value.
    if (restoreScale && s.HasRelayBreathBaseScale)
        if (engine::GameObject* wisp = s.Pet.get()) wisp->transform().SetLocalScale(s.RelayBreathBaseScale);
    s.RelayBreathRoutine = {};
    s.HasRelayBreathBaseScale = false;
}

// Swells quickly, then settles: half of the inflate time already reaches 87.5% of the growth,
// while half of the exhale time gives back only 25%. With a multiplier of 1.2 that is 1.175 and
// then 1.15 times the base.
engine::Routine WispLightningPassiveSO::RelayBreath(StateRef s, engine::Vector3 base) {
    const float inflate = std::max(0.0f, relayInflateDuration), exhale = std::max(0.0f, relayExhaleDuration);
    const engine::Vector3 peak = base * std::max(1.0f, relayInflateScaleMultiplier);
    bool cut = false;
    if (inflate <= 0) {
        if (s->Pet) s->Pet->transform().SetLocalScale(peak);
    } else {
        for (float e = 0; e < inflate && !cut;) {
            if (!s->Active || !s->Pet) {
                cut = true;
                break;
            }
            e += engine::Time::deltaTime();
            const float t = std::clamp(e / inflate, 0.0f, 1.0f);
            s->Pet->transform().SetLocalScale(base + (peak - base) * (1 - (1 - t) * (1 - t) * (1 - t)));
            co_await engine::NextFrame{};
        }
        if (!cut && s->Pet) s->Pet->transform().SetLocalScale(peak);
    }
    if (!cut && exhale > 0) {
        for (float e = 0; e < exhale;) {
            if (!s->Active || !s->Pet) break;
            e += engine::Time::deltaTime();
            const float t = std::clamp(e / exhale, 0.0f, 1.0f);
            s->Pet->transform().SetLocalScale(peak + (base - peak) * (t * t));
            co_await engine::NextFrame{};
        }
    }
    // Reached after a cut as well, so an interrupted puff does not leave the wisp swollen.
    // Clearing the record keeps a later StopRelayBreath from touching the scale.
    if (s->Pet && s->HasRelayBreathBaseScale) s->Pet->transform().SetLocalScale(s->RelayBreathBaseScale);
    s->RelayBreathRoutine = {};
    s->HasRelayBreathBaseScale = false;
}
