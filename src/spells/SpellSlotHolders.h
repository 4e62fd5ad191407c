#pragma once
// The active slots pet passives hold: each holder takes the rightmost slot the base
// unlocks open that no earlier holder took, and keeps it until it lets go or its life (a
// component) ends. Owned by the spell manager, which empties the held slots in every
// loadout when they change; included only by the spells' own sources (and their tests).
//
//   if (holders.Add(holder, life)) holders.Refresh(true, world, saveSlot, [&] { ... Reassign ... });
//   if (holders.IsHeld(slot)) ...   // nothing casts from or equips into it
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class Component;
}

class SpellSlotHolders {
public:
    // False when the life given has already ended (nothing changes).
    bool Add(const void* holder, engine::Component* life);
    // True when the holder was listed or held a slot; a holder whose life ended is
    // dropped by the next Reassign instead.
    bool Remove(const void* holder);
    bool HoldsSlot(const void* holder) const { return assignments_.count(holder) > 0; }
    // An empty sprite takes the holder's picture away.
    void SetIcon(const void* holder, std::string sprite);
    // The picture of the holder of that slot; empty when no holder named one.
    std::string IconOf(int slot) const;

    // Runs `reevaluate` when forced, or when the world or the save slot moved since the
    // last time, unless one runs already (what it calls may ask again).
    void Refresh(bool force, int world, int saveSlot, const std::function<void()>& reevaluate);
    // Refresh would run nothing (asked every frame by each slot: the check comes first).
    bool IsCurrent(int world, int saveSlot) const {
        return refreshing_ || (world == cachedWorld_ && saveSlot == cachedSaveSlot_);
    }
    // Drops the holders whose life ended and hands the holders, in arrival order, the
    // base-open slots from the right; the held slots, sorted, when they changed.
    std::optional<std::vector<int>> Reassign(int slotCount, const std::function<bool(int)>& baseOpen);
    // Held outright or handed to a holder.
    bool IsHeld(int slot) const;
    // Slots held outright, whatever the hand-out gives.
    void Reserve(std::vector<int> slots) { reserved_ = std::move(slots); }
    bool IsReserved(int slot) const;

private:
    bool IsValid(const void* holder) const;

    std::vector<const void*> sources_;
    std::map<const void*, int> assignments_;
    std::map<const void*, std::string> icons_;
    // A holder that is a component drops out once it is destroyed.
    std::map<const void*, engine::Ref<engine::Component>> lives_;
    std::vector<int> held_;
    std::vector<int> reserved_;
    int cachedWorld_ = std::numeric_limits<int>::min();
    int cachedSaveSlot_ = -1;
    bool refreshing_ = false;
};
