/*
 * Runs a timed loop per equipped context that picks an enemy, flies the hawk to it, strikes, marks
 * it and brings the hawk home. OnEquip starts MarkRoutine, which calls EvaluateTarget after each
 * wait; from there control goes through ApplyMark and TryStartStrike into StrikeRoutine, or
 * straight to FinalizeMarkApplication when no flight can start. All steps share one State, whose
 * StrikeInProgress flag keeps a second strike from starting during a flight. The State's address
 * is also the source key under which its damage multiplier is registered and removed. The rest
 * pose must be taken while the hawk sits on the wall, since flights start from it and return to
 * it.
 */
#include "combat/pets/HawkMarkPassive.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "combat/archer/Archer.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveClasses.h"

namespace {

// Shortest turn from a to b, in degrees.
float DeltaAngle(float a, float b) {
    // fmod keeps the sign of b - a, so the result lies between -360 and 360 and one correction is
    // enough. From 350 to 10 it gives -340, which becomes 20; from 10 to 350 it gives 340, which
    // becomes -20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
// The result is not wrapped back into one turn: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * t; }

// Registers at program start a factory under the class name, which builds a passive from its data
// record.
PetPassiveClasses::Registrar registrar(HawkMarkPassiveSO::Class, [](const MyGame::DataFile& r) -> PetPassiveRef {
    auto p = std::make_shared<HawkMarkPassiveSO>();
    using Table = MyGame::TuningTable<HawkMarkPassiveSO>;
    // Built on the first call and shared by later ones. The units differ: strikeDamagePercent
    // counts 100 as the archer's full damage, while bonusDamageFraction counts 0.1 as 10%. The
    // easing curves are not in the table and keep their defaults.
    static const Table table{
        Table::Field("markIntervalSeconds", &HawkMarkPassiveSO::markIntervalSeconds, 0.0f, 3600.0f),
        Table::Field("strikeDamagePercent", &HawkMarkPassiveSO::strikeDamagePercent, 0.0f, 1.0e6f),
        Table::Field("bonusDamageFraction", &HawkMarkPassiveSO::bonusDamageFraction, 0.0f, 100.0f),
        Table::Field("strikeFlightDurationSeconds", &HawkMarkPassiveSO::strikeFlightDurationSeconds, 0.0f, 60.0f),
        Table::Field("strikeImpactPauseSeconds", &HawkMarkPassiveSO::strikeImpactPauseSeconds, 0.0f, 60.0f),
        Table::Field("strikeReturnDurationSeconds", &HawkMarkPassiveSO::strikeReturnDurationSeconds, 0.0f, 60.0f),
        Table::Field("strikeArcHeight", &HawkMarkPassiveSO::strikeArcHeight, -50.0f, 50.0f),
        Table::Field("strikeTiltDegrees", &HawkMarkPassiveSO::strikeTiltDegrees, -180.0f, 180.0f),
        Table::Field("strikeRotationBlend", &HawkMarkPassiveSO::strikeRotationBlend, 0.0f, 1.0f),
        Table::Field("strikeFlightAnimationSpeed", &HawkMarkPassiveSO::strikeFlightAnimationSpeed, 0.0f, 100.0f),
    };
    MyGame::ApplyTuning(r, table, *p);
    const std::vector<float> offset = r.Numbers<float>("strikeTargetOffset", -50.0f, 50.0f);
    // Fewer than two numbers leave the default offset in place; a missing third number becomes 0.
    if (offset.size() >= 2) p->strikeTargetOffset = {offset[0], offset[1], offset.size() > 2 ? offset[2] : 0.0f};
    return p;
});

}  // namespace

// --- targets --------------------------------------------------------------------------------

bool HawkMarkPassiveSO::IsValidTarget(const EnemyMovement* e) {
    return e && !e->isDead && e->IsTargetable() && e->currentHealth > engine::BigDouble::Zero;
}

bool HawkMarkPassiveSO::IsManualTargetLockedTo(const EnemyMovement* target) {
    const TargetManager* tm = TargetManager::Instance;
    return tm && tm->IsAlive() && tm->HasManualTargetLock() && tm->CurrentTarget.get() == target;
}

// The strict comparison keeps the first of equals: with healths 50, 80 and 80 the second enemy
// wins. Returns null when no listed enemy is valid.
EnemyMovement* HawkMarkPassiveSO::FindStrongestEnemy() {
    static std::vector<EnemyMovement*> buffer;  // reused: an interval's listing allocates nothing
    EnemyRegistry::GetActiveEnemies(&buffer, false);
    EnemyMovement* best = nullptr;
    for (EnemyMovement* e : buffer)
        if (IsValidTarget(e) && (!best || e->currentHealth > best->currentHealth)) best = e;
    // Keeps the capacity but drops the raw pointers, which may no longer be good at the next call.
    // The buffer is shared by all activations.
    buffer.clear();
    return best;
}

// The player's lock wins only while the locked enemy is still a valid target; otherwise the choice
// falls through to the strongest one.
EnemyMovement* HawkMarkPassiveSO::FindPreferredTarget() {
    if (const TargetManager* tm = TargetManager::Instance; tm && tm->IsAlive() && tm->HasManualTargetLock())
        if (EnemyMovement* locked = tm->CurrentTarget.get(); IsValidTarget(locked)) return locked;
    return FindStrongestEnemy();
}

// A locked enemy takes over even with less health. Without a lock the newcomer needs strictly
// more, so 120 against 100 turns the hawk, but 100 against 100 does not, and equals cannot make it
// swing back and forth.
bool HawkMarkPassiveSO::ShouldRetarget(const EnemyMovement* current, const EnemyMovement* desired) {
    if (!current || !desired || current == desired) return false;
    if (IsManualTargetLockedTo(desired)) return true;
    return desired->currentHealth > current->currentHealth;
}

// A curve without keys counts as linear.
float HawkMarkPassiveSO::EvaluateCurve(const engine::AnimationCurve& curve, float t) {
    return curve.length() == 0 ? t : curve.Evaluate(t);
}

// --- activation -----------------------------------------------------------------------------

float HawkMarkPassiveSO::IntervalSeconds(const PetPassiveContext& context) const {
    // The tuning allows an interval of 0, so it is raised to 0.1 seconds here. GetDescription
    // passes the same arguments, which keeps the shown time in step with the real one.
    return GetAdjustedPassiveCooldownSeconds(context, std::max(0.1f, markIntervalSeconds), 0.1f);
}

std::string HawkMarkPassiveSO::GetDescription(const PetPassiveContext& context) const {
    const PetManager* manager = context.Manager();
    const float p = manager ? manager->GetEffectivePetPassiveDamagePercent(context, strikeDamagePercent) : strikeDamagePercent;
    return "Every " + FormatHighlightedPassiveCooldownSeconds(context, std::max(0.1f, markIntervalSeconds), 0.1f) +
           ": strike selected/strongest enemy for <color=#66FF66>" + FormatOneDecimal(std::max(0.0f, p)) +
           "%</color>. Mark: +" + FormatOneDecimal(std::max(0.0f, bonusDamageFraction) * 100.0f) + "% damage taken.";
}

const HawkMarkPassiveSO::State* HawkMarkPassiveSO::Find(const PetPassiveContext& context) const {
    auto it = activeStates.find(PetPassiveRuntimeKey::Of(context));
    return it == activeStates.end() ? nullptr : it->second.get();
}

void HawkMarkPassiveSO::OnEquip(const PetPassiveContext& context) {
    PetManager* manager = context.Manager();
    if (!manager) {
        engine::Log::Warning("[HawkMarkPassiveSO] No PetManager present in context. Cannot activate passive.");
        return;
    }
    const PetPassiveRuntimeKey key = PetPassiveRuntimeKey::Of(context);
    // A second equip of the same key must not start a second loop beside the running one.
    if (activeStates.count(key)) return;
    auto s = std::make_shared<State>();
    s->Owner = this;
    s->Context = context;
    s->Manager = manager;
    // Needs Manager and Context set above, since the figure is looked up through the manager by
    // slot. A missing figure is no failure: each strike looks again.
    if (TryResolveHawkTransform(*s)) SnapshotRestPose(*s);
    activeStates[key] = s;
    s->Routine = manager->StartRoutine(MarkRoutine(s));
}

void HawkMarkPassiveSO::OnUnequip(const PetPassiveContext& context) {
    StateRef s = EndPassiveActivation(activeStates, PetPassiveRuntimeKey::Of(context));
    if (!s) return;
    // The flight is stopped before the pose is reset, or its next step would move the hawk off the
    // wall again.
    StopStrikeRoutine(*s);
    ResetHawkImmediate(*s);
    ClearCurrentTarget(*s, true);
    // Last sweep by source, for multipliers of this activation that the current target and handle
    // no longer lead to.
    PetPassiveRuntime::RemoveSourceFromAll(s.get());
}

engine::Routine HawkMarkPassiveSO::MarkRoutine(StateRef s) {
    while (s->Active) {
        // The interval is worked out anew for each wait, so a changed cooldown counts from the
        // next round. The first strike comes after one full interval, and flight time runs inside
        // the wait because EvaluateTarget only starts the strike.
        co_await engine::WaitForSeconds(IntervalSeconds(s->Context));
        if (!s->Active) co_return;
        EvaluateTarget(s);
    }
}

// --- strikes --------------------------------------------------------------------------------

void HawkMarkPassiveSO::EvaluateTarget(const StateRef& s) {
    PetManager* manager = s->Manager.get();
    // An interval that ends during a flight is skipped, not queued.
    if (!s->Active || !manager || !manager->isActiveAndEnabled() || s->StrikeInProgress) return;
    // The result is ignored on purpose of the fallback: without a figure the mark is still
    // applied, through ApplyMark.
    TryResolveHawkTransform(*s);
    if ((s->CurrentTarget && !IsValidTarget(s->CurrentTarget.get())) || !s->DamageHandle.IsValid())
        ClearCurrentTarget(*s, false);
    EnemyMovement* target = FindPreferredTarget();
    if (!target) {
        ClearCurrentTarget(*s, false);
        return;
    }
    ApplyMark(s, target);
}

void HawkMarkPassiveSO::ApplyMark(const StateRef& s, EnemyMovement* enemy) {
    if (!enemy) return;
    // The old mark is gone while the hawk flies, even when it picks the same enemy again.
    ClearCurrentTarget(*s, false);
    // The enemy is checked again after the old mark is cleared. A false return from TryStartStrike
    // means no flight began, so damage and mark land at once.
    if (IsValidTarget(enemy) && !TryStartStrike(s, enemy)) FinalizeMarkApplication(s, enemy);
}

bool HawkMarkPassiveSO::TryStartStrike(const StateRef& s, EnemyMovement* enemy) {
    PetManager* manager = s->Manager.get();
    if (!manager || !manager->isActiveAndEnabled() || !TryResolveHawkTransform(*s)) return false;
    // The order matters: stop the old flight, put the hawk back, then take the rest pose. A
    // snapshot taken in mid-air would become the new home.
    StopStrikeRoutine(*s);
    ResetHawkImmediate(*s);
    SnapshotRestPose(*s);
    s->StrikeInProgress = true;
    s->MarkedThisStrike = false;
    engine::RoutineHandle h = manager->StartRoutine(StrikeRoutine(s, enemy));
    // If the routine has already ended inside StartRoutine, it has cleared the flag, and storing
    // its handle would leave a finished strike on record.
    if (s->StrikeInProgress) s->StrikeRoutine = h;
    return true;
}

// Holds its own StateRef, so the state outlives the map entry while the flight is suspended. The
// enemy is read again through its Ref after each wait, because it may die or vanish between
// frames.
engine::Routine HawkMarkPassiveSO::StrikeRoutine(StateRef s, engine::Ref<EnemyMovement> enemy) {
    const bool animatorChanged = TryApplyStrikeAnimatorSpeed(*s);
    engine::GameObject* hawk = s->HawkWorldInstance.get();
    if (!hawk) {
        if (animatorChanged) RestoreAnimatorSpeed(*s);
        // Here and at the routine's end, handle and flag are cleared together, so the next
        // interval can start a strike.
        s->StrikeRoutine = {};
        s->StrikeInProgress = false;
        FinalizeMarkApplication(s, enemy.get());
        co_return;
    }
    if (!s->HasRestPose) SnapshotRestPose(*s);
    const engine::Vector3 homePosition = s->RestPosition;
    const float homeRotation = s->RestRotation;
    // The flight stays on the rest pose's depth; neither the enemy's z nor the offset's z is used.
    const float fixedZ = s->RestPosition.z;
    // The floor keeps the division by travel below defined when the tuned duration is 0.
    const float travel = std::max(0.05f, strikeFlightDurationSeconds);
    engine::Vector3 start = hawk->transform().position();
    float elapsed = 0;
    bool aborted = !s->Active;
    while (!aborted) {
        // Outbound, one step a frame; a lost or weaker target turns the hawk where it is.
        while (elapsed < travel) {
            if (!s->Active || !s->HawkWorldInstance) {
                aborted = true;
                break;
            }
            EnemyMovement* desired = FindPreferredTarget();
            EnemyMovement* current = enemy.get();
            if (!IsValidTarget(current) || ShouldRetarget(current, desired)) {
                if (!desired) {
                    aborted = true;
                    break;
                }
                // The new leg starts where the hawk is and gets the full travel time again: a turn
                // after 0.4 of 0.65 seconds still leaves 0.65 to fly.
                enemy = desired;
                start = s->HawkWorldInstance->transform().position();
                elapsed = 0;
                co_await engine::NextFrame{};
                continue;
            }
            elapsed += engine::Time::deltaTime();
            const float t = std::clamp(elapsed / travel, 0.0f, 1.0f);
            const float k = std::clamp(EvaluateCurve(strikeFlightEase, t), 0.0f, 1.0f);
            // The aim is recomputed from the enemy's present position, so the path bends after a
            // moving target while start stays fixed for the leg.
            const engine::Vector3 at = current->transform().position();
            const engine::Vector3 aim{at.x + strikeTargetOffset.x, at.y + strikeTargetOffset.y, fixedZ};
            engine::Vector3 next{start.x + (aim.x - start.x) * k, start.y + (aim.y - start.y) * k,
                                 start.z + (aim.z - start.z) * k};
            // The arc follows plain time, not the eased progress: with height 0.35 it adds 0.35 at
            // t = 0.5 and practically nothing at either end.
            if (strikeArcHeight > 0) next.y += std::sin(t * engine::Mathf::PI) * strikeArcHeight;
            const engine::Vector3 before = s->HawkWorldInstance->transform().position();
            ApplyFlightPose(*s, next, aim - before);
            co_await engine::NextFrame{};
        }
        if (aborted) break;
        // Arrival: the enemy must still be the one to strike.
        EnemyMovement* desired = FindPreferredTarget();
        EnemyMovement* current = enemy.get();
        if (!IsValidTarget(current) || ShouldRetarget(current, desired)) {
            if (!desired) break;
            enemy = desired;
            start = s->HawkWorldInstance ? s->HawkWorldInstance->transform().position() : start;
            elapsed = 0;
            continue;
        }
        const engine::Vector3 at = current->transform().position();
        const engine::Vector3 aim{at.x + strikeTargetOffset.x, at.y + strikeTargetOffset.y, fixedZ};
        if (s->HawkWorldInstance) ApplyFlightPose(*s, aim, aim - s->HawkWorldInstance->transform().position());
        FinalizeMarkApplication(s, current);
        if (strikeImpactPauseSeconds > 0) co_await engine::WaitForSeconds(strikeImpactPauseSeconds);
        break;
    }
    // Restored before the return, so only the outbound flight and the pause run at the strike
    // speed.
    if (animatorChanged) RestoreAnimatorSpeed(*s);
    co_await ReturnHome(s, homePosition, homeRotation);
    s->StrikeRoutine = {};
    s->StrikeInProgress = false;
    SnapshotRestPose(*s);
    // A strike that set no mark, for example because it killed the enemy, leads to a new try at
    // once instead of after the interval. Handle and flag must already be cleared: EvaluateTarget
    // refuses while the flag is set, and TryStartStrike stops whatever routine the handle names,
    // which would be this one.
    if (!s->MarkedThisStrike && s->Active) EvaluateTarget(s);
}

engine::Routine HawkMarkPassiveSO::ReturnHome(StateRef s, engine::Vector3 homePosition, float homeRotation) {
    engine::GameObject* hawk = s->HawkWorldInstance.get();
    if (!hawk) co_return;
    const float duration = std::max(0.05f, strikeReturnDurationSeconds);
    const engine::Vector3 fromPos = hawk->transform().position();
    const float fromRot = hawk->transform().rotationZ();
    // With the rest pose gone there is no known home, so the hawk stays where it is.
    const engine::Vector3 toPos = s->HasRestPose ? homePosition : fromPos;
    const float toRot = s->HasRestPose ? homeRotation : fromRot;
    float elapsed = 0;
    while (true) {
        engine::GameObject* h = s->HawkWorldInstance.get();
        if (!h) co_return;
        // Checked before moving, so the last step sets the exact home pose rather than a near one.
        // An ended activation jumps there without flying the rest.
        if (elapsed >= duration || !s->Active) {
            h->transform().SetPosition(toPos);
            h->transform().SetRotationZ(toRot);
            co_return;
        }
        elapsed += engine::Time::deltaTime();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        const float k = std::clamp(EvaluateCurve(strikeReturnEase, t), 0.0f, 1.0f);
        h->transform().SetPosition(fromPos + (toPos - fromPos) * k);
        h->transform().SetRotationZ(LerpAngle(fromRot, toRot, k));
        co_await engine::NextFrame{};
    }
}

void HawkMarkPassiveSO::FinalizeMarkApplication(const StateRef& s, EnemyMovement* enemy) {
    if (!IsValidTarget(enemy)) return;
    ApplyStrikeDamage(*s, enemy);
    if (TargetManager* tm = TargetManager::Instance; tm && tm->IsAlive()) tm->SetTargetFromPassive(enemy);
    // The strike landed before the mark, so it does not profit from its own mark.
    if (!IsValidTarget(enemy)) return;  // the strike may have ended it
    s->CurrentTarget = enemy;
    // A fraction of 0.1 gives a multiplier of 1.1; a negative one counts as 0, so the mark cannot
    // reduce damage.
    s->DamageHandle = PetPassiveRuntime::RegisterDamageMultiplier(enemy, s.get(), 1.0f + std::max(0.0f, bonusDamageFraction));
    // Set before the handle is checked: a refused registration still counts as done, so
    // StrikeRoutine does not repeat the strike at once.
    s->MarkedThisStrike = true;
    if (!s->DamageHandle.IsValid()) {
        s->CurrentTarget = nullptr;
        return;
    }
    // The subscription lives in the state, so the callback takes a plain pointer; a StateRef would
    // keep the state alive for as long as the subscription stood.
    State* raw = s.get();
    s->TargetDeath = enemy->OnEnemyDeath.Subscribe([raw](engine::GameObject*) { ClearCurrentTarget(*raw, false); });
}

// Without a manager or a living archer no damage is dealt, but the caller still sets the mark. The
// archer's damage is read at the moment of impact, not at take-off.
void HawkMarkPassiveSO::ApplyStrikeDamage(const State& s, EnemyMovement* enemy) const {
    const PetManager* manager = s.Manager.get();
    if (!manager || enemy->isDead) return;
    const Archer* archer = Archer::Instance && Archer::Instance->IsAlive() ? Archer::Instance : nullptr;
    if (!archer) return;
    const engine::BigDouble damage = manager->CalculatePetPassiveDamage(s.Context, strikeDamagePercent,
                                                                         archer->CalculateFinalDamage());
    if (damage > engine::BigDouble::Zero) enemy->TakeDamageNoText(damage, "Hawk Strike");
}

// The handle is the normal way to take the multiplier off. With removeSource set and no valid
// handle, it is removed by enemy and source, which must be the same state address used to register
// it.
void HawkMarkPassiveSO::ClearCurrentTarget(State& s, bool removeSource) {
    s.TargetDeath.Reset();
    if (s.DamageHandle.IsValid())
        s.DamageHandle.Release();
    else if (removeSource && s.CurrentTarget)
        PetPassiveRuntime::RemoveDamageMultiplier(s.CurrentTarget.get(), &s);
    s.CurrentTarget = nullptr;
    s.DamageHandle = PetPassiveRuntimeHandle::Invalid();
}

// --- the hawk on the wall ---------------------------------------------------------------------

void HawkMarkPassiveSO::ApplyFlightPose(State& s, engine::Vector3 position, engine::Vector3 direction) const {
    engine::GameObject* hawk = s.HawkWorldInstance.get();
    if (!hawk) return;
    hawk->transform().SetPosition(position);
    const float dx = direction.x, dy = direction.y;
    // A direction of zero length has no angle, so the hawk takes its resting rotation if one is
    // known.
    if (dx * dx + dy * dy <= 1.17549435e-38f) {
        if (s.HasRestPose) hawk->transform().SetRotationZ(s.RestRotation);
        return;
    }
    // The hawk's up axis turned onto the flight direction, banked into the turn.
    float angle = std::atan2(dy, dx) * engine::Mathf::Rad2Deg - 90.0f;
    // Flying right gives -90 degrees, and a tilt of 15 makes it -105; flying left gives 90 and
    // 105. With a rest rotation of 0 and a blend of 0.85, these end as -89.25 and 89.25.
    if (std::fabs(strikeTiltDegrees) > 1e-6f) angle += dx < 0 ? strikeTiltDegrees : -strikeTiltDegrees;
    const float b = std::clamp(strikeRotationBlend, 0.0f, 1.0f);
    if (b < 1 && s.HasRestPose) angle = LerpAngle(s.RestRotation, angle, b);
    hawk->transform().SetRotationZ(angle);
}

bool HawkMarkPassiveSO::TryApplyStrikeAnimatorSpeed(State& s) const {
    // A speed of 0, the default, means no override. Only a true result obliges the caller to
    // restore the speed.
    if (strikeFlightAnimationSpeed <= 0) return false;
    if (!s.HawkAnimator) ResolveAnimator(s, s.HawkWorldInstance.get());
    engine::Animator* a = s.HawkAnimator.get();
    if (!a) return false;
    if (!s.HasAnimatorRestSpeed) {
        s.AnimatorRestSpeed = a->speed;
        s.HasAnimatorRestSpeed = true;
    }
    a->speed = strikeFlightAnimationSpeed;
    s.AnimatorSpeedOverridden = true;
    return true;
}

bool HawkMarkPassiveSO::TryResolveHawkTransform(State& s) {
    PetManager* manager = s.Manager.get();
    engine::GameObject* object = manager ? manager->GetWorldInstanceForSlot(s.Context.slotIndex) : nullptr;
    if (!object) {
        ClearWorldReferences(s);
        return false;
    }
    // The slot's figure may have been replaced since the last look. The old animator gets its
    // speed back while it is still referenced, and the saved speed is dropped so that
    // ResolveAnimator reads the new figure's own.
    if (object != s.HawkWorldInstance.get()) {
        RestoreAnimatorSpeed(s);
        s.HawkWorldInstance = object;
        s.HawkAnimator = nullptr;
        s.HasAnimatorRestSpeed = false;
        s.AnimatorSpeedOverridden = false;
        ResolveAnimator(s, object);
        SnapshotRestPose(s);
    } else if (!s.HawkAnimator) {
        ResolveAnimator(s, object);
    }
    return true;
}

void HawkMarkPassiveSO::SnapshotRestPose(State& s) {
    engine::GameObject* hawk = s.HawkWorldInstance.get();
    if (!hawk) return;
    s.RestPosition = hawk->transform().position();
    s.RestRotation = hawk->transform().rotationZ();
    s.HasRestPose = true;
}

void HawkMarkPassiveSO::StopStrikeRoutine(State& s) {
    if (PetManager* m = s.Manager.get()) m->StopRoutine(s.StrikeRoutine);
    s.StrikeRoutine = {};
    s.StrikeInProgress = false;
    RestoreAnimatorSpeed(s);
}

void HawkMarkPassiveSO::ResetHawkImmediate(State& s) {
    engine::GameObject* hawk = s.HawkWorldInstance.get();
    if (!hawk || !s.HasRestPose) return;
    hawk->transform().SetPosition(s.RestPosition);
    hawk->transform().SetRotationZ(s.RestRotation);
}

void HawkMarkPassiveSO::RestoreAnimatorSpeed(State& s) {
    // Writes only while an override is in force, so repeated calls do not overwrite a speed set
    // elsewhere.
    if (engine::Animator* a = s.HawkAnimator.get(); a && s.AnimatorSpeedOverridden && s.HasAnimatorRestSpeed)
        a->speed = s.AnimatorRestSpeed;
    s.AnimatorSpeedOverridden = false;
}

void HawkMarkPassiveSO::ResolveAnimator(State& s, engine::GameObject* object) {
    if (!object) return;
    engine::Animator* a = object->GetComponentInChildren<engine::Animator>(true);
    s.HawkAnimator = a;
    // Saved once per figure, so an overridden speed is not later taken for the resting one.
    if (a && !s.HasAnimatorRestSpeed) {
        s.AnimatorRestSpeed = a->speed;
        s.HasAnimatorRestSpeed = true;
    }
}

void HawkMarkPassiveSO::ClearWorldReferences(State& s) {
    // Must come first: it needs the animator reference and the saved speed that the next lines
    // discard.
    RestoreAnimatorSpeed(s);
    s.HawkWorldInstance = nullptr;
    s.HawkAnimator = nullptr;
    s.HasRestPose = false;
    s.HasAnimatorRestSpeed = false;
    s.AnimatorSpeedOverridden = false;
    s.AnimatorRestSpeed = 1;
}
