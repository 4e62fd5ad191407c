#pragma once
// The casts' running state: the recharge each copy has going (one a copy, a routine on the
// manager that ends when the copy is full), where a slot's cast request goes, and the event
// the slot views hear when every cooldown starts over. Owned by the spell manager, which
// hands itself in as the host of the routines; included only by the spells' own sources
// (and their tests).
//
//   if (!casts.Recharging(copy.get())) casts.StartRecharge(*this, copy, RechargeRoutine(copy));
//   casts.Finished(copy.get());   // from the routine, as it ends
//   casts.StopAll(*this);
#include <functional>
#include <map>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "spells/SpellInstance.h"

namespace engine {
class Component;
}

class SpellCasts {
public:
    bool Recharging(const SpellInstance* instance) const { return recharges_.count(instance) > 0; }
    int RechargeCount() const { return static_cast<int>(recharges_.size()); }
    // Runs the routine on the host unless the copy has a recharge; the entry goes in first, so
    // a routine with nothing to do can end at once and take it out (Finished).
    void StartRecharge(engine::Component& host, const SpellInstanceRef& instance, engine::Routine routine);
    void Finished(const SpellInstance* instance) { recharges_.erase(instance); }
    void StopAll(engine::Component& host);

    // Where a slot press and auto-cast send their cast; empty: the manager casts it itself.
    void SetSlotCastRoute(std::function<void(int)> route) { slotCastRoute_ = std::move(route); }
    const std::function<void(int)>& SlotCastRoute() const { return slotCastRoute_; }

    // Every cooldown started over (a reset or a loadout switch).
    engine::Event<>& CooldownsReset() { return cooldownsReset_; }

private:
    std::map<const SpellInstance*, std::pair<SpellInstanceRef, engine::RoutineHandle>> recharges_;
    std::function<void(int)> slotCastRoute_;
    engine::Event<> cooldownsReset_;
};
