#pragma once
// Bond steps and awakened stat slots: bonding stones raise a pet's bond level one step at a
// time, awakening stones open stat slots 1 to 3 in order. Both belong to the pet, so every
// copy shows the same values. No state of its own: the pet manager is its Host, handed on
// each call. Included only by the pets' own sources (and their tests).
//
//   int cost; std::string why;
//   if (!PetBond::CanUpgrade(host, copy, cost, why)) ShowTooltip(why);
//   PetBond::TryUpgrade(host, copy);          // paid, saved, restated and reported
#include <string>
#include <vector>

#include "pets/PetRecords.h"
#include "pets/PetStatRules.h"

struct PetTuning;

class PetBond {
public:
    class Host {
    public:
        virtual const PetTuning& Tuning() const = 0;
        virtual int BondingStones() const = 0;
        virtual int AwakeningStones() const = 0;
        virtual bool TrySpendBondingStones(int amount) = 0;
        virtual bool TrySpendAwakeningStones(int amount) = 0;
        // The copy reads its pet's shared stat slots.
        virtual void EnsurePetInstanceStatsInitialized(const PetInstanceRef& instance) = 0;
        // Every copy of the pet takes the source's progress, bond and awakening.
        virtual void SyncSharedProgressForPet(const PetRef& pet, const PetInstance* source) = 0;
        virtual PetStatRules StatRules() = 0;
        virtual int GetHighestStarLevel(const PetRef& pet) const = 0;
        virtual void SaveInventory() = 0;
        // An equipped copy's stat rows and passives again.
        virtual void RefreshEquippedPetStats(const PetInstanceRef& instance) = 0;
        // The copy's stats changed: its event, the HUD marker, then the pets' event.
        virtual void ReportStatsChanged(const PetInstanceRef& instance) = 0;

    protected:
        ~Host() = default;
    };

    // The bonding stones the copy's next bond step costs (0 for none).
    static int RollCost(Host& host, const PetInstanceRef& instance);
    // False with the reason shown to the player ("No pet selected.", "Not enough Bonding Stones.").
    static bool CanUpgrade(Host& host, const PetInstanceRef& instance, int& cost, std::string& failureReason);
    // One bond step, paid, saved and reported; the upgrade sound plays.
    static bool TryUpgrade(Host& host, const PetInstanceRef& instance);
    // Only the next closed slot (1 to 3) opens, for its awakening stones.
    static bool CanUnlockAwakenedSlot(Host& host, const PetInstanceRef& instance, int slotIndex, int& requiredStar,
                                      int& awakeningCost);
    static bool TryUnlockAwakenedSlot(Host& host, const PetInstanceRef& instance, int slotIndex);
    // The pet's highest star over its copies (the copy's own without a pet; 1 for none).
    static int EffectiveStarLevel(const Host& host, const PetInstanceRef& instance);
    // The copy's stat slots (an empty list for none).
    static const std::vector<PetStatSlot>& StatSlots(Host& host, const PetInstanceRef& instance);
};
