#pragma once
// What the pets store of the inventory and how it is read back: the owned copies (with the
// saved entries that did not rebuild, written back as they were), the equipment states per
// save slot, the older name lists moved forward, and the marker of the progression's second
// form. Only the save slot the copies came from is written. No state of its own (the copies
// are PetInventory's): the pet manager is its Host, handed on each call. Included only by
// the pets' own sources (and their tests).
//
//   PetInventorySaves::Load(host);    // the current slot's copies and equipment
//   PetInventorySaves::Save(host);    // nothing while the slots move or writes are held
#include <vector>

#include "pets/PetRecords.h"
#include "pets/PetSaveRecords.h"

class PetInventory;
class PetSharedStatSlots;
struct PetTuning;

class PetInventorySaves {
public:
    class Host {
    public:
        virtual const PetTuning& Tuning() const = 0;
        virtual PetInventory& Inventory() = 0;
        virtual PetSharedStatSlots& StatSlotLists() = 0;
        // The slot lists at the designer's size, slot 0 open.
        virtual void InitializeSlots() = 0;
        virtual void DeactivateSlotRuntime(int slotIndex) = 0;
        virtual void SyncSharedProgressForPet(const PetRef& pet, const PetInstance* source) = 0;
        virtual void ApplySharedStarUnlocks(const PetRef& pet) = 0;
        virtual void ApplyStarUnlocks(const PetInstanceRef& instance) = 0;
        virtual PetInstanceRef GetProgressAnchorForPet(const PetRef& pet) const = 0;
        virtual int CollapseDuplicateInstancesForPet(const PetRef& pet, const PetInstanceRef& preferredKeeper, bool notify,
                                                     bool syncEquippedSlots) = 0;
        virtual bool IsPetOwned(const PetRef& pet) const = 0;
        virtual void InitializePetStats(const PetInstanceRef& instance, const std::vector<PetStatSlotData>* sourceData) = 0;
        virtual void SaveInventory() = 0;
        virtual std::vector<PetSlotStateData> CaptureSlotStateSnapshot() = 0;

    protected:
        ~Host() = default;
    };

    // False while the save slots move, writes are held, or another slot is current.
    static bool CanWrite(Host& host);
    static void Save(Host& host);
    static std::vector<PetSlotStateData> CaptureSlotStates(Host& host);
    static void Load(Host& host);
    // A copy's stat slots: its pet's shared list, or its own from the saved values.
    static void InitializePetStats(Host& host, const PetInstanceRef& instance,
                                   const std::vector<PetStatSlotData>* sourceData);
    static bool IsProgressionV2Migrated();
    static void MarkProgressionV2Migrated();

private:
    static void SyncSharedProgressForAllPets(Host& host);
    static void SyncSharedStatsForAllPets(Host& host);
    static int CollapseAllDuplicateInstancesAtThreshold(Host& host, bool notify, bool syncEquippedSlots);
    static void TryLoadLegacyInventory(Host& host);
    static void RestoreSlotStates(Host& host, const std::vector<PetSlotStateData>* slotStates);
};
