#pragma once
// The eternal wave's holder: the world at which it opens, whether it has opened, its
// requirement texts, and the pet equipment slots its milestones open. The mode itself
// grows here; until then this is what the pets ask of it.
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "pets/PetRecords.h"

class PrestigeManager : public SingletonBehaviour<PrestigeManager> {
public:
    static constexpr int DefaultUnlockWorldNumber = 30;

    int prestigeButtonUnlockWorldNumber = DefaultUnlockWorldNumber;
    std::vector<UnlockablePetSlot> unlockablePetSlots;

    void Awake() override { ClaimInstance(); }
    void OnDestroy() override { ReleaseInstance(); }

    // The live holder's world (at least 1), 30 without one.
    static int GetPrestigeButtonUnlockWorldNumberStatic();
    // The stored unlock flag, else the current world against the unlock world; stores nothing.
    static bool IsPrestigeUnlockedStatic();
    // "Unlocked automatically" below world 2, else "Complete Eternal Wave a-b".
    static std::string BuildEternalWaveRequirementLabel(int requiredWorld, bool multiline);
    // What unlevelled soul cards pay on extraction: 1 + the eternal soul power income.
    static double GetSoulPowerMultiplier();
    // Opens every pet slot whose required world is reached; saves the pets when one opened.
    void ApplyPetSlotUnlocks(int reachedWorld);
};
