#pragma once
// The eternal wave's holder: the world at which it opens, whether it has opened, its
// requirement texts, and the pet equipment slots its milestones open. The mode itself
// grows here; until then this is what the pets ask of it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "eternal/UnlockablePetSlot.h"

// A screen feature behind an eternal-wave world: its buttons open once the best world
// reached is at least requiredMaxWorld.
struct UnlockableFeature {
    std::string description;
    engine::Ref<engine::Button> featureButton;
    std::vector<engine::Ref<engine::Button>> additionalButtons;
    int requiredMaxWorld = 0;
    std::string milestoneIcon;
};

class PrestigeManager : public SingletonBehaviour<PrestigeManager> {
public:
    static constexpr int DefaultUnlockWorldNumber = 30;

    int prestigeButtonUnlockWorldNumber = DefaultUnlockWorldNumber;
    std::vector<UnlockablePetSlot> unlockablePetSlots;
    std::vector<UnlockableFeature> unlockableFeatures;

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
    // The best eternal world reached: the stored best defeated world + 1, at least 1.
    int MaxPrestigeReachedWorld() const;
    // Every feature's buttons pressable exactly when its world is reached.
    void ApplyFeatureUnlocks();
    // Opens every pet slot whose required world is reached; saves the pets when one opened.
    void ApplyPetSlotUnlocks(int reachedWorld);
    // Opens one pet equipment slot (true when it was shut) and saves the pets once after a
    // batch; the pets fill these in.
    static inline std::function<bool(int slotIndex)> unlockPetSlot;
    static inline std::function<void()> savePetSlots;

private:
    // Screens ask every frame; the stored value is read again only after the store moved
    // (a write, a slot switch, a cloud restore, a reset).
    mutable bool hasMaxWorld_ = false;
    mutable uint64_t maxWorldStamp_ = 0;
    mutable int maxWorld_ = 1;
};
