#pragma once
// What the eternal wave answers without a manager at hand: whether it runs, is online
// and is unlocked, its world numbering and texts, and the run's revive count.
// PrestigeManager inherits these, so they keep their names on it.
#include <string>
#include <string_view>

#include "engine/data/DateTime.h"

namespace engine {
class Button;
}  // namespace engine

struct PrestigeRules {
    // The eternal slot's live (or revive-held) run, where bosses pay souls.
    static bool IsEternalWaveSoulFarmingActive();
    static int ConvertDefeatedWorldToReachedWorld(int defeated);
    static int ConvertWorldStageToWorldNumber(int world, int stage);
    // "World 3, Stage 10" for 30; "Not Reached" below 1.
    static std::string FormatWorldStage(int worldNumber);
    static std::string NormalizeStartEventLabel(const std::string& label);
    // "23:04h" from an hour on, else "9:05min"; negative spans count as zero.
    static std::string FormatCompactTimerLabel(engine::TimeSpan remaining);
    // "27:03:09".
    static std::string FormatRemainingTimeHms(engine::TimeSpan remaining);
    static void SetButtonVisibility(engine::Button* button, bool visible);
    static void PersistUiUnlock(std::string_view unlockKey);
    static int GetCurrentWorldNumberForUnlocks();
    static bool IsEternalWaveActive();
    static bool IsInternetAvailable();
    static bool IsEternalWaveOnline(std::string& reason);
    // "1d 03h" from a whole day on, else "22h 05m"; a negative span is zero.
    static std::string FormatRemainingTime(engine::TimeSpan remaining);
    static int GetPrestigeStartWorldNumber() { return 1; }
    // The run's revives, one global count.
    static void GrantPrestigeRevive(int charges);
    static void ResetPrestigeRevives() { GrantPrestigeRevive(0); }
    static int GetPrestigeRevivesLeft();
    static bool HasPrestigeRevive() { return GetPrestigeRevivesLeft() > 0; }
    static bool TryConsumePrestigeRevive();
    // The run loop's game over: no revives left, the speedrun ends, the boost flag goes off.
    static void EndPrestigeBoost();
    // The live holder's world (at least 1), 30 without one.
    static int GetPrestigeButtonUnlockWorldNumberStatic();
    // The stored unlock flag, else the current world against the unlock world; stores nothing.
    static bool IsPrestigeUnlockedStatic();
    // "Unlocked automatically" below world 2, else "Complete Eternal Wave a-b".
    static std::string BuildEternalWaveRequirementLabel(int requiredWorld, bool multiline);
    // What unlevelled soul cards pay on extraction: 1 + the eternal soul power income.
    static double GetSoulPowerMultiplier();
};
