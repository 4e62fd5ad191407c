#pragma once
// What the eternal wave's manager asks of the rooms above it, filled in by their scene
// parts or start-up hooks: the managers' parts of a slot move, the soul armory's
// multiplier, the boards' reward of an ended window and the pets' slots. PrestigeManager
// inherits them, so they keep their names on it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace engine {
class Transform;
}  // namespace engine

struct PrestigeManagerHooks {
    // The managers' parts of a slot move, filled in by the eternal scene part; an empty
    // step is a manager the scene does not have.
    struct SlotMoveSteps {
        std::function<void()> persistFlaskBuffs;
        std::function<void()> saveCardLoadouts;
        // Saves the pets and keeps the current slot's equipment-slot layout.
        std::function<void()> capturePetSlots;
        // Whether the eternal slot's own stored layout has an unlocked or filled slot.
        std::function<bool()> eternalPetSlotsMeaningful;
        // Stores a layout for the now current slot: the eternal slot's own, else the captured one.
        std::function<void(bool keepEternalOwn)> storePetSlots;
        std::function<void()> stampOfflineTime;
        std::function<void()> stashNormalSoulTotal;
        std::function<void()> restoreNormalSoulTotal;
        std::function<void()> addLegendariesToCodex;
        // The run managers' resets, in order, then the soul bank, then the late ones.
        std::vector<std::pair<std::string, std::function<void()>>> managerResets;
        std::function<void()> resetSouls;
        std::vector<std::pair<std::string, std::function<void()>>> lateResets;
    };
    static inline SlotMoveSteps slotMoveSteps;
    // The names of the resets the last new-session preparation ran, in order.
    static inline std::vector<std::string> lastResetLog;

    // The soul armory's future-eternal-souls multiplier (the cards fill it in).
    static inline std::function<float()> futureEternalSoulsMultiplier;

    // The boards' reward of an ended window as the panel's box reads it: the boards are a
    // higher room, so the event panel's scene part fills this in from the leaderboard manager.
    struct EternalWaveRewardSource {
        struct Pending {
            int Rank = 1, TotalPlayers = 1, RewardAmount = 0;
        };
        // The live source (to notice a new one), or null.
        std::function<const void*()> current;
        std::function<bool(Pending& reward)> tryGetPending;
        std::function<bool()> claim;
        std::function<engine::Subscription(std::function<void()> onChanged)> subscribe;
    };
    static inline EternalWaveRewardSource eternalWaveRewardSource;
    // The boards may put their own reward view in the box's slot ("EternalWaveRewardViewSlot"):
    // answering true, the box keeps no labels of its own and stays shown (the view has a word
    // for every state).
    static inline std::function<bool(engine::Transform* slot)> fillEternalWaveRewardSlot;
    // Opens one pet equipment slot (true when it was shut) and saves the pets once after a
    // batch; filled in by the pets' "Pets" scene part (src/pets/PetsScenePart.cpp) as the
    // game scene is built, before it applies the slots the best eternal world earned.
    static inline std::function<bool(int slotIndex)> unlockPetSlot;
    static inline std::function<void()> savePetSlots;
};
