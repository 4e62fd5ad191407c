#pragma once
// The pets' saved JSON records: an owned copy with its stat slots and passives, the
// equipment slot states, and the wrappers the store keeps. Field names and order are
// the save format; every enumeration is saved as its number.
#include <string>
#include <vector>

#include "engine/data/JsonRecord.h"
#include "pets/PetRecords.h"

struct PetStatSlotData {
    bool isUnlocked = false;
    bool isLocked = false;
    bool hasValue = false;
    StatType statType = StatType::None;
    float value = 0;
    std::string displayValue;
    std::string rating;
    int templateIndex = -1;

    static PetStatSlotData FromSlot(const PetStatSlot* slot);
    void ApplyTo(PetStatSlot* slot) const;
};
VELLISK_RECORD(PetStatSlotData, isUnlocked, isLocked, hasValue, statType, value, displayValue, rating, templateIndex)

struct PetPassiveInstanceData {
    std::string passiveName;
    int stacks = 1;
    PetPassiveTier tier = PetPassiveTier::None;
    bool IsValid() const;
};
VELLISK_RECORD(PetPassiveInstanceData, passiveName, stacks, tier)

struct PetInstanceData {
    std::string petName;
    int progress = 0;
    int level = 0;
    int maxProgress = 0;
    bool isNewlyAcquired = false;
    int starLevel = 1;
    int bondLevel = 0;
    int awakenedUnlockedSlotCount = 0;
    std::vector<PetStatSlotData> statSlots;
    std::vector<PetPassiveInstanceData> threeStarPassives;
    std::vector<PetPassiveInstanceData> fiveStarPassives;
};
VELLISK_RECORD(PetInstanceData, petName, progress, level, maxProgress, isNewlyAcquired, starLevel, bondLevel,
               awakenedUnlockedSlotCount, statSlots, threeStarPassives, fiveStarPassives)

struct PetSlotStateData {
    int slotIndex = 0;
    bool isUnlocked = false;
    std::string equippedPetName;
};
VELLISK_RECORD(PetSlotStateData, slotIndex, isUnlocked, equippedPetName)

struct PetInventoryWrapper {
    std::vector<PetInstanceData> petInstances;
    std::vector<PetSlotStateData> slotStates;
};
VELLISK_RECORD(PetInventoryWrapper, petInstances, slotStates)

struct PetSlotStateWrapper {
    std::vector<PetSlotStateData> slotStates;
};
VELLISK_RECORD(PetSlotStateWrapper, slotStates)
