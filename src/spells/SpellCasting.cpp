// Casting: a slot's cast request becomes a cast that spends a charge, sets the short
// cast lock and starts the recharge; spells that need a target, a hurt castle or a
// near enemy wait for it; reactive spells are armed and fire when the castle is hit; the
// recharges and the cooldowns' resets and cuts.
#include <algorithm>

#include "app/perf/PerformanceRuntime.h"
#include "engine/core/GameObject.h"
#include "eternal/EternalRunModifierService.h"
#include "spells/SpellCasting.h"
#include "spells/SpellCasts.h"
#include "spells/SpellTuning.h"
#include "state/SpellField.h"

// A route, when one is set, takes over the whole request and gets the slot number unchecked. The
// checks in CastEquipped apply just when there is no route.
void SpellCasting::RequestSlotCast(Host& host, int slot) {
    if (host.Casts().SlotCastRoute()) host.Casts().SlotCastRoute()(slot);
    else CastEquipped(host, slot);
}

void SpellCasting::CastEquipped(Host& host, int slotIndex) {
    // The range is tested first, so IsSlotOpen and the array access below see a valid index.
    if (slotIndex < 0 || slotIndex >= SpellManager::ExpectedSlots || !host.IsSlotOpen(slotIndex)) return;
    // A handle of its own rather than a reference into the slots, so a change of loadout during
    // the cast doesn't swap the copy being cast.
    const SpellInstanceRef instance = host.EquippedSlots()[static_cast<size_t>(slotIndex)];
    if (!instance || !instance->spell) return;
    CastCopy(host, instance);
}

// The first flag that matches decides and returns. A spell that waits for the archer's target or
// for missing health is therefore not also held to the enemy range check.
void SpellCasting::CastCopy(Host& host, const SpellInstanceRef& instance) {
    if (!instance || !instance->spell || instance->castLockTimer > 0 || instance->currentCharges < 1) return;
    const Spell& s = *instance->spell;
    if (s.isReactiveDefense) {
        // No charge is spent and no lock is set here. The charge goes when
        // TryActivateReactiveDefense fires the spell.
        instance->isPendingCast = true;  // armed; a castle hit fires it
        return;
    }
    if (s.waitForArcherTarget) {
        if (HasReadyArcherTarget()) StartCasting(host, instance);
        else if (!instance->isPendingCast) {
            // Set before the routine starts. It keeps a second tap from starting a second waiter,
            // and clearing it from elsewhere calls the waiting cast off.
            instance->isPendingCast = true;
            host.RunRoutine(WaitForArcherTargetAndCast(host, instance));
        }
        return;
    }
    if (s.waitForMissingHealth) {
        const SpellField* field = SpellField::Current();
        // A missing field or castle counts like full health: the cast waits instead of being spent
        // for nothing.
        if (!field || !field->HasCastle() || field->IsCastleAtFullHealth()) {
            if (!instance->isPendingCast) {
                instance->isPendingCast = true;
                host.RunRoutine(WaitForMissingHealthAndCast(host, instance));
            }
        } else {
            StartCasting(host, instance);
        }
        return;
    }
    if (!s.ignoreEnemyRange && !AreEnemiesInRange(host)) {
        if (!instance->isPendingCast) {
            instance->isPendingCast = true;
            host.RunRoutine(WaitForEnemiesAndLockout(host, instance));
        }
        return;
    }
    StartCasting(host, instance);
}

namespace {
// Short Circuit: every cast costs the castle 5 % of its current health, past every defence.
void TellRunModifiersOfCast() { EternalRunModifierService::OnSpellCast(); }
}  // namespace

// Callers must have made sure of at least one charge, because the decrement isn't guarded. The
// lock and the charge are settled before the effect runs, so code reached from the cast already
// sees them spent.
void SpellCasting::StartCasting(Host& host, const SpellInstanceRef& instance) {
    instance->castLockTimer = instance->castLockDuration;
    --instance->currentCharges;
    host.PerformSpellCast(instance);
    TellRunModifiersOfCast();
    // One recharge routine serves a copy until it is full. A second charge spent while it runs
    // needs no new routine, since the running loop refills that one too.
    if (!host.Casts().Recharging(instance.get()) && instance->currentCharges < instance->maxCharges)
        StartRecharge(host, instance);
}

bool SpellCasting::HasReadyArcherTarget() {
    SpellField* f = SpellField::Current();
    return f && f->HasArcher() && f->HasAttackReadyTarget();
}

// The box is centred on the archer, so without a field or an archer no enemy counts as near.
bool SpellCasting::AreEnemiesInRange(const Host& host) {
    SpellField* f = SpellField::Current();
    if (!f || !f->HasArcher()) return false;
    const engine::Transform* archer = f->ArcherTransform();
    const engine::Vector3 p = archer ? archer->position() : engine::Vector3{};
    return f->AreEnemiesInBox({p.x, p.y}, host.CastTuning().checkAreaSize);
}

// The longer of the two wins, so a slower performance profile can thin out the checks but not
// speed them up: 0.1 against 0.25 gives 0.25.
float SpellCasting::WaitInterval(const Host& host) {
    return std::max(host.CastTuning().checkInterval, PerformanceRuntime::ActiveProfile().physicsQueryIntervalSeconds);
}

// The pending flag is the routine's off switch: a reset that clears it ends the loop at the next
// check, without a cast.
engine::Routine SpellCasting::WaitForArcherTargetAndCast(Host& host, SpellInstanceRef instance) {
    while (instance->isPendingCast) {
        if (HasReadyArcherTarget()) {
            instance->isPendingCast = false;
            // The charge may have been spent during the wait, so it is tested again before
            // StartCasting takes one.
            if (instance->currentCharges > 0) StartCasting(host, instance);
            co_return;
        }
        if (instance->currentCharges <= 0) {
            instance->isPendingCast = false;
            co_return;
        }
        co_await engine::WaitForSeconds{WaitInterval(host)};
    }
}

// Works like the wait for a target, but a castle below full health releases it.
engine::Routine SpellCasting::WaitForMissingHealthAndCast(Host& host, SpellInstanceRef instance) {
    while (instance->isPendingCast) {
        const SpellField* f = SpellField::Current();
        if (f && f->HasCastle() && !f->IsCastleAtFullHealth()) {
            instance->isPendingCast = false;
            if (instance->currentCharges > 0) StartCasting(host, instance);
            co_return;
        }
        if (instance->currentCharges <= 0) {
            instance->isPendingCast = false;
            co_return;
        }
        co_await engine::WaitForSeconds{WaitInterval(host)};
    }
}

// Waits in two steps, first for an enemy in range and then for the cast lock to run out. Clearing
// the pending flag during either step ends the wait without a cast.
engine::Routine SpellCasting::WaitForEnemiesAndLockout(Host& host, SpellInstanceRef instance) {
    while (!AreEnemiesInRange(host)) {
        if (!instance->isPendingCast) co_return;
        co_await engine::WaitForSeconds{WaitInterval(host)};
    }
    while (instance->castLockTimer > 0 && instance->isPendingCast) co_await engine::NextFrame{};
    if (instance->isPendingCast && instance->currentCharges > 0) {
        instance->isPendingCast = false;
        StartCasting(host, instance);
    }
}

// At most one spell fires per call: the first armed one in slot order. The result tells the caller
// whether a defence answered, and later armed spells stay ready for the next call.
bool SpellCasting::TryActivateReactiveDefense(Host& host) {
    for (const SpellInstanceRef& s : host.EquippedSlots()) {
        // An armed spell without a charge (moved after arming) cannot fire.
        if (!s || !s->spell || !s->spell->isReactiveDefense || !s->isPendingCast || s->currentCharges < 1) continue;
        s->isPendingCast = false;
        host.PerformSpellCast(s);
        TellRunModifiersOfCast();
        --s->currentCharges;
        if (!host.Casts().Recharging(s.get()) && s->currentCharges < s->maxCharges) StartRecharge(host, s);
        return true;
    }
    return false;
}

// Running recharges are stopped before the values change, and the event comes last, so listeners
// see full charges and no cooldowns.
void SpellCasting::ResetAllCooldowns(Host& host) {
    StopAllRecharges(host);
    for (const SpellInstanceRef& s : host.Inventory()) {
        if (!s) continue;
        s->currentCooldown = 0;
        // Also disarms reactive spells and makes waiting casts give up at their next check.
        s->isPendingCast = false;
        s->currentCharges = s->maxCharges;
        s->castLockTimer = 0;
    }
    host.Casts().CooldownsReset().Raise();
}

// Shortens the running timer and grants no charge itself; the recharge routine does that once it
// sees zero. Taking 5 seconds from a cooldown with 3 left gives 0, and the other 2 are not carried
// over.
void SpellCasting::ReduceAllCooldowns(Host& host, float seconds) {
    if (seconds <= 0) return;
    for (const SpellInstanceRef& s : host.Inventory())
        if (s && s->currentCooldown > 0) s->currentCooldown = std::max(0.0f, s->currentCooldown - seconds);
}

int SpellCasting::BurnStacksForInfernalArrows() {
    SpellField* f = SpellField::Current();
    return f ? std::clamp(f->SumBurnStacks(30), 0, 30) : 0;
}

void SpellCasting::ApplyInfernalArrowsCooldownReduction(Host& host, float frameSeconds) {
    if (frameSeconds <= 0 || !EternalRunModifierService::IsInfernalArrowsActive()) return;
    const int stacks = BurnStacksForInfernalArrows();
    if (stacks <= 0) return;
    // The stacks set a rate per second, which is capped before it is multiplied by the frame's
    // length. The cut per second thus stays the same at a high or a low frame rate.
    ReduceAllCooldowns(host, std::min(static_cast<float>(stacks) * InfernalArrowsCooldownReductionPerBurnStack,
                                      InfernalArrowsMaxCooldownReductionPerSecond) *
                                 frameSeconds);
}

// --- recharge ------------------------------------------------------------------------------

void SpellCasting::RestartCooldownsAfterLoadoutSwitch(Host& host) {
    // Has to come first: StartRecharge ignores a copy that still counts as recharging, so the new
    // cooldown would get no fresh routine.
    StopAllRecharges(host);
    for (const SpellInstanceRef& s : host.Inventory()) {
        if (!s || !s->spell) continue;
        s->currentCharges = 0;
        // Set here so that the full cooldown is in place before the routine starts; the routine
        // keeps a positive value instead of computing its own.
        s->currentCooldown = host.GetFinalCooldown(*s);
        s->isPendingCast = false;
        s->castLockTimer = 0;
        StartRecharge(host, s);
    }
    host.Casts().CooldownsReset().Raise();
}

// Does nothing for a copy already recharging, as two routines on one copy would each add a charge
// when the same cooldown ends.
void SpellCasting::StartRecharge(Host& host, const SpellInstanceRef& instance) {
    if (!instance || host.Casts().Recharging(instance.get())) return;
    host.Casts().StartRecharge(host.RoutineRunner(), instance, Recharge(host, instance));
}

void SpellCasting::StopAllRecharges(Host& host) { host.Casts().StopAll(host.RoutineRunner()); }

// Refills one charge per cooldown until the copy is full. With 0 of 2 charges and a cooldown of 4
// seconds, it waits 4, adds one, takes a new cooldown, waits again, adds the second and ends. The
// loop watches the cooldown but doesn't lower it.
engine::Routine SpellCasting::Recharge(Host& host, SpellInstanceRef instance) {
    while (true) {
        if (instance->currentCharges >= instance->maxCharges) {
            // Reports the end so the copy no longer counts as recharging; otherwise StartRecharge
            // would turn away its next recharge.
            host.Casts().Finished(instance.get());
            co_return;
        }
        // A cooldown still running is kept, so a value set beforehand or already shortened isn't
        // overwritten.
        if (instance->currentCooldown <= 0) instance->currentCooldown = host.GetFinalCooldown(*instance);
        while (instance->currentCooldown > 0) co_await engine::NextFrame{};
        ++instance->currentCharges;
    }
}
