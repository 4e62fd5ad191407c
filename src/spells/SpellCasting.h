#pragma once
// The cast runner: a slot's cast request becomes a cast that spends a charge, sets the short
// cast lock and starts the recharge; spells that need a target, a hurt castle or a near enemy
// wait for it; reactive spells are armed and fire when the castle is hit; cooldowns run down,
// start over or are cut. No state of its own (the recharges running are SpellCasts'): the
// spell manager is its Host, handed on each call, and runs its routines. Included only by the
// spells' own sources (and their tests).
//
//   SpellCasting::RequestSlotCast(host, slot);      // the scene's route, else cast here
//   SpellCasting::TryActivateReactiveDefense(host); // a castle hit
#include <vector>

#include "engine/core/Routine.h"
#include "spells/SpellInstance.h"
#include "spells/SpellManager.h"

namespace engine {
class Component;
}
class SpellCasts;
struct SpellTuning;

class SpellCasting {
public:
    static constexpr float InfernalArrowsCooldownReductionPerBurnStack = 0.05f;
    static constexpr float InfernalArrowsMaxCooldownReductionPerSecond = 1.5f;

    class Host {
    public:
        virtual const SpellTuning& CastTuning() const = 0;
        virtual SpellCasts& Casts() = 0;
        virtual const std::vector<SpellInstanceRef>& Inventory() const = 0;
        virtual const SpellManager::Slots& EquippedSlots() const = 0;
        // Open: the base unlock holds and no pet passive holds the slot.
        virtual bool IsSlotOpen(int slot) const = 0;
        virtual float GetFinalCooldown(const SpellInstance& instance) const = 0;
        // The copy's effect on the field, now.
        virtual void PerformSpellCast(const SpellInstanceRef& instance) = 0;
        // The waits run as the host's routines; the recharges on the component it names.
        virtual engine::RoutineHandle RunRoutine(engine::Routine routine) = 0;
        virtual engine::Component& RoutineRunner() = 0;

    protected:
        ~Host() = default;
    };

    static void RequestSlotCast(Host& host, int slot);
    static void CastEquipped(Host& host, int slotIndex);
    static void CastCopy(Host& host, const SpellInstanceRef& instance);
    static void StartCasting(Host& host, const SpellInstanceRef& instance);
    static bool HasReadyArcherTarget();
    static bool AreEnemiesInRange(const Host& host);
    static bool TryActivateReactiveDefense(Host& host);

    // Every copy full of charges, off cooldown and disarmed; the slot views hear of it.
    static void ResetAllCooldowns(Host& host);
    // A switched loadout: every copy empty, cooling down from the start, recharging.
    static void RestartCooldownsAfterLoadoutSwitch(Host& host);
    static void ReduceAllCooldowns(Host& host, float seconds);
    // The burning enemies' stacks, at most 30.
    static int BurnStacksForInfernalArrows();
    static void ApplyInfernalArrowsCooldownReduction(Host& host, float frameSeconds);

    // One recharge a copy, ending when the copy is full.
    static void StartRecharge(Host& host, const SpellInstanceRef& instance);
    static void StopAllRecharges(Host& host);

private:
    static float WaitInterval(const Host& host);
    static engine::Routine WaitForArcherTargetAndCast(Host& host, SpellInstanceRef instance);
    static engine::Routine WaitForMissingHealthAndCast(Host& host, SpellInstanceRef instance);
    static engine::Routine WaitForEnemiesAndLockout(Host& host, SpellInstanceRef instance);
    static engine::Routine Recharge(Host& host, SpellInstanceRef instance);
};
