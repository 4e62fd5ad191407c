// Casting: a slot's cast request becomes a cast that spends a charge, sets the short
// cast lock and starts the recharge; spells that need a target, a hurt castle or a
// near enemy wait for it; reactive spells are armed and fire when the castle is hit.
#include <algorithm>

#include "app/perf/PerformanceRuntime.h"
#include "engine/core/GameObject.h"
#include "eternal/EternalRunModifierService.h"
#include "spells/SpellManagerBody.h"
#include "state/SpellField.h"

void SpellManagerBody::RequestSlotCast(int slot) {
    // When a route is set it replaces the direct cast, and the slot index goes to it unchecked;
    // CastEquippedSpell does its own range check.
    if (casts.SlotCastRoute()) casts.SlotCastRoute()(slot);
    else CastEquippedSpell(slot);
}

void SpellManagerBody::CastEquippedSpell(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= ExpectedSlots || !SlotIsUnlocked(slotIndex)) return;
    // A copy of the reference, so the instance stays alive even if the slot changes during the
    // cast.
    const SpellInstanceRef instance = loadouts.Equipped()[static_cast<size_t>(slotIndex)];
    if (!instance || !instance->spell) return;
    CastSpellByInstance(instance);
}

// The first condition that applies decides, in the order reactive, archer target, missing health,
// enemy range. A running cast lock or an empty charge count drops the request instead of queueing
// it.
void SpellManagerBody::CastSpellByInstance(const SpellInstanceRef& instance) {
    if (!instance || !instance->spell || instance->castLockTimer > 0 || instance->currentCharges < 1) return;
    const Spell& s = *instance->spell;
    if (s.isReactiveDefense) {
        instance->isPendingCast = true;  // armed; a castle hit fires it
        return;
    }
    if (s.waitForArcherTarget) {
        if (HasReadyArcherTarget()) StartCasting(instance);
        else if (!instance->isPendingCast) {
            // The flag comes before the routine because the routine loops only while it is set. It
            // also keeps repeated requests from starting a second wait for the same instance.
            instance->isPendingCast = true;
            StartRoutine(WaitForArcherTargetAndCast(instance));
        }
        return;
    }
    if (s.waitForMissingHealth) {
        const SpellField* field = SpellField::Current();
        // A missing field or castle is treated like full health, so the spell waits instead of
        // casting.
        if (!field || !field->HasCastle() || field->IsCastleAtFullHealth()) {
            if (!instance->isPendingCast) {
                instance->isPendingCast = true;
                StartRoutine(WaitForMissingHealthAndCast(instance));
            }
        } else {
            StartCasting(instance);
        }
        return;
    }
    if (!s.ignoreEnemyRange && !AreEnemiesInRange()) {
        if (!instance->isPendingCast) {
            instance->isPendingCast = true;
            StartRoutine(WaitForEnemiesAndLockout(instance));
        }
        return;
    }
    StartCasting(instance);
}

namespace {
// Short Circuit: every cast costs the castle 5 % of its current health, past every defence.
void TellRunModifiersOfCast() { EternalRunModifierService::OnSpellCast(); }
}  // namespace

// Does not check charges or the lock itself; callers must have made sure that a charge is there,
// or the count would go negative.
void SpellManagerBody::StartCasting(const SpellInstanceRef& instance) {
    instance->castLockTimer = instance->castLockDuration;
    --instance->currentCharges;
    PerformSpellCast(instance);
    TellRunModifiersOfCast();
    // Compared after the charge was spent: 2 of 2 is now 1 of 2 and starts a recharge. If one is
    // already running for this instance, no second is started.
    if (!casts.Recharging(instance.get()) && instance->currentCharges < instance->maxCharges)
        StartRecharge(instance);
}

bool SpellManagerBody::HasReadyArcherTarget() const {
    SpellField* f = SpellField::Current();
    return f && f->HasArcher() && f->HasAttackReadyTarget();
}

bool SpellManagerBody::AreEnemiesInRange() const {
    SpellField* f = SpellField::Current();
    if (!f || !f->HasArcher()) return false;
    const engine::Transform* archer = f->ArcherTransform();
    // An archer without a transform is taken to stand at the origin. Only x and y count for the
    // box.
    const engine::Vector3 p = archer ? archer->position() : engine::Vector3{};
    return f->AreEnemiesInBox({p.x, p.y}, Tuning().checkAreaSize);
}

float SpellManagerBody::WaitInterval() const {
    // The longer interval wins, so the performance profile can make the checks rarer but not more
    // frequent than the tuning says.
    return std::max(Tuning().checkInterval, PerformanceRuntime::ActiveProfile().physicsQueryIntervalSeconds);
}

// The reference is taken by value so that the coroutine owns a share of the instance across its
// waits. Clearing isPendingCast from outside, as ResetAllCooldowns does, ends the loop at its next
// check.
engine::Routine SpellManagerBody::WaitForArcherTargetAndCast(SpellInstanceRef instance) {
    while (instance->isPendingCast) {
        if (HasReadyArcherTarget()) {
            // Cleared before the cast so the next request can start a new wait.
            instance->isPendingCast = false;
            if (instance->currentCharges > 0) StartCasting(instance);
            co_return;
        }
        // The last charge may be spent while this waits; the request is then dropped instead of
        // being kept for the next charge.
        if (instance->currentCharges <= 0) {
            instance->isPendingCast = false;
            co_return;
        }
        co_await engine::WaitForSeconds{WaitInterval()};
    }
}

engine::Routine SpellManagerBody::WaitForMissingHealthAndCast(SpellInstanceRef instance) {
    while (instance->isPendingCast) {
        const SpellField* f = SpellField::Current();
        // The castle is looked up anew on each pass, so one that is gone for a while just prolongs
        // the wait.
        if (f && f->HasCastle() && !f->IsCastleAtFullHealth()) {
            instance->isPendingCast = false;
            if (instance->currentCharges > 0) StartCasting(instance);
            co_return;
        }
        if (instance->currentCharges <= 0) {
            instance->isPendingCast = false;
            co_return;
        }
        co_await engine::WaitForSeconds{WaitInterval()};
    }
}

engine::Routine SpellManagerBody::WaitForEnemiesAndLockout(SpellInstanceRef instance) {
    // Once enemies are in range the routine still waits out the cast lock frame by frame, and the
    // range is not tested again after that.
    while (!AreEnemiesInRange()) {
        if (!instance->isPendingCast) co_return;
        co_await engine::WaitForSeconds{WaitInterval()};
    }
    while (instance->castLockTimer > 0 && instance->isPendingCast) co_await engine::NextFrame{};
    if (instance->isPendingCast && instance->currentCharges > 0) {
        instance->isPendingCast = false;
        StartCasting(instance);
    }
}

// At most one spell fires per call, the first armed one in slot order; true tells the caller that
// one did.
bool SpellManagerBody::TryActivateReactiveDefense() {
    for (const SpellInstanceRef& s : loadouts.Equipped()) {
        // An armed spell without a charge (moved after arming) cannot fire.
        if (!s || !s->spell || !s->spell->isReactiveDefense || !s->isPendingCast || s->currentCharges < 1) continue;
        // Firing disarms the spell, so it needs another cast request before it can react again.
        // Unlike StartCasting, this path sets no cast lock.
        s->isPendingCast = false;
        PerformSpellCast(s);
        TellRunModifiersOfCast();
        --s->currentCharges;
        if (!casts.Recharging(s.get()) && s->currentCharges < s->maxCharges) StartRecharge(s);
        return true;
    }
    return false;
}

void SpellManagerBody::ResetAllCooldowns() {
    // Running recharges are stopped before the charges are filled, so none goes on for a spell
    // that is already full.
    StopAllRecharges();
    for (const SpellInstanceRef& s : inventory.Copies()) {
        if (!s) continue;
        s->currentCooldown = 0;
        // This also disarms reactive spells and ends the waiting routines.
        s->isPendingCast = false;
        s->currentCharges = s->maxCharges;
        s->castLockTimer = 0;
    }
    // Raised last, so listeners find the reset values in place.
    casts.CooldownsReset().Raise();
}

void SpellManagerBody::ReduceAllSpellCooldowns(float seconds) {
    // A negative amount would lengthen the cooldowns.
    if (seconds <= 0) return;
    for (const SpellInstanceRef& s : inventory.Copies())
        if (s && s->currentCooldown > 0) s->currentCooldown = std::max(0.0f, s->currentCooldown - seconds);
}

int SpellManagerBody::GetActiveBurnStackCountForInfernalArrows() const {
    SpellField* f = SpellField::Current();
    return f ? std::clamp(f->SumBurnStacks(30), 0, 30) : 0;
}

void SpellManagerBody::ApplyInfernalArrowsCooldownReduction(float frameSeconds) {
    if (frameSeconds <= 0 || !EternalRunModifierService::IsInfernalArrowsActive()) return;
    const int stacks = GetActiveBurnStackCountForInfernalArrows();
    if (stacks <= 0) return;
    // The rate per second is capped first and then scaled by the frame time, so the total cut over
    // a second does not depend on the frame rate.
    ReduceAllSpellCooldowns(std::min(static_cast<float>(stacks) * InfernalArrowsCooldownReductionPerBurnStack,
                                     InfernalArrowsMaxCooldownReductionPerSecond) *
                            frameSeconds);
}
