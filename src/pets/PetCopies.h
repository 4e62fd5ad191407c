#pragma once
// Owned copies: summons add copies, three copies of one star fuse into one more star, a pet
// at five stars keeps a single copy, and four equipment slots hold pets. All copies of a pet
// share progress, bond, awakening and one stat slot list. No state of its own: the pet
// manager is its Host, handed on each call. Included only by the pets' own sources (and
// their tests).
//
//   PetInstanceRef kept;
//   if (PetCopies::TryFuse(host, {a, b, c}, kept)) Show(kept);   // removed, starred, saved, reported
//   PetCopies::TryEquip(host, 0, kept);                         // the old pet leaves the slot first
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "pets/PetInventory.h"
#include "pets/PetRecords.h"
#include "pets/PetSaveRecords.h"
#include "pets/PetStatRules.h"

class LevelManager;
class PetDraws;
class PetDrawShow;
class PetManager;
class PetSharedStatSlots;
class PetStatPush;
struct PetTuning;

class PetCopies {
public:
    // The level manager's pet points for each summoned copy.
    static constexpr int ProgressPointsPerSummon = 1;

    class Host {
    public:
        virtual const PetTuning& Tuning() const = 0;
        virtual PetInventory& Inventory() = 0;
        virtual const PetInventory& Inventory() const = 0;
        virtual PetSharedStatSlots& StatSlotLists() = 0;
        virtual PetStatPush& Push() = 0;
        virtual PetStatRules StatRules() = 0;
        // None when the scene handed no level manager.
        virtual LevelManager* Levels() = 0;
        // The face whose events report the copies' changes.
        virtual PetManager& Face() = 0;
        virtual void CreditSummons(int count) = 0;
        virtual void UpdatePetButtonContainerUnlockState() = 0;
        virtual void UpdatePetButtonPingSignal() = 0;
        // The HUD marker, then the pets' event.
        virtual void NotifyPetsChanged() = 0;
        virtual void SaveInventory() = 0;
        virtual void InitializePetStats(const PetInstanceRef& instance, const std::vector<PetStatSlotData>* sourceData) = 0;
        virtual void AddAwakeningStones(int amount) = 0;
        virtual void RefreshEquippedPetStats(const PetInstanceRef& instance) = 0;
        virtual void EnsureSlotRuntimeCapacity() = 0;
        virtual void DeactivateSlotRuntime(int slotIndex) = 0;
        // The slot's figure on the wall and its passives.
        virtual void ShowFigure(int slotIndex, const PetRef& pet) = 0;
        virtual void SyncPassives(int slotIndex, const PetRef& pet, const PetInstanceRef& instance) = 0;
        // The auto-fuse show runs as the host's routine, in the draw's routine slot.
        virtual PetDraws& Draws() = 0;
        virtual PetDrawShow& Show() = 0;
        virtual bool CanRunRoutines() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual engine::Routine AutoFuseRewardsShow(std::vector<PetInstanceRef> upgraded) = 0;

    protected:
        ~Host() = default;
    };

    // Every copy of the pet takes the source's progress and the best bond and awakening over them.
    static void SyncSharedProgress(Host& host, const PetRef& pet, const PetInstance* source);

    // A summon's copy: onto the pet's anchor when stacking, else a copy of its own.
    static PetInstanceRef AddInternal(Host& host, const PetRef& pet, bool& isNew, bool& becameUpgradable,
                                      bool stackDuplicates);
    static void AddOwned(Host& host, const PetRef& pet);
    // A copy gone: the slots that showed it show the best left, or empty.
    static void RemoveInstance(Host& host, const PetInstanceRef& instance);
    static void RemoveOwned(Host& host, const PetRef& pet);

    // Three copies of one pet and one star; the first keeps the star. False when not three such.
    static bool TryFuse(Host& host, const std::vector<PetInstanceRef>& instances, PetInstanceRef& upgradedInstance);
    // Fuses while any group of three is left, in one save; the show plays for the upgraded copies.
    static int AutoFuseAll(Host& host, PetInstanceRef& lastUpgradedInstance);
    static bool HasAutoFuseCandidates(const Host& host);
    static void PlayAutoFuseRewardReveal(Host& host, const std::vector<PetInstanceRef>& upgradedInstances);
    // A five-star pet keeps one copy, the better of the best and the preferred one.
    static int CollapseDuplicates(Host& host, const PetRef& pet, const PetInstanceRef& preferredKeeper, bool notify,
                                  bool syncEquippedSlots);

    static PetInventory::SlotRuntime* RuntimeState(Host& host, int slotIndex);
    static PetInstanceRef EquippedInstance(Host& host, int slotIndex);
    static bool TryGetEquippedSlotIndex(Host& host, const PetInstanceRef& instance, int& slotIndex);
    static bool TryEquip(Host& host, int slotIndex, const PetInstanceRef& instance);
    static bool TryUnequip(Host& host, int slotIndex);
    static void HandleUnequip(Host& host, int slotIndex);
    static void SyncSlotRuntimeState(Host& host, int slotIndex, const PetInstanceRef& instance);
    static bool UnlockSlot(Host& host, int slotIndex);
    // The eternal-wave requirement when the prestige track names the slot, else the designer's text.
    static std::string RequirementText(const Host& host, int slotIndex);
    static bool TryGetPrestigeRequirementText(int slotIndex, std::string& requirementText);

    static void EnsureStatsInitialized(Host& host, const PetInstanceRef& instance);
    static void ApplyStarUnlocks(Host& host, const PetInstanceRef& instance);
    static void ApplySharedStarUnlocks(Host& host, const PetRef& pet);
    static void NotifyInventoryChanged(Host& host, const std::vector<PetInstanceRef>* newlyAdded);
    // Every copy with full progress goes up a level, then one save.
    static void UpgradeAll(Host& host);
};
