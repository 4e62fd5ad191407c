#pragma once
// Button actions of the reset panel: the full progress reset of the current save slot,
// and the leaderboard test flag. The developer progress actions are disabled in the game.
#include <string_view>
#include <system_error>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class GameResetter : public engine::Behaviour<GameResetter> {
public:
    static constexpr bool DebugProgressActionsAllowed = false;

    bool blockLeaderboardSubmitOnTestBoost = true;

    // Raised by ResetGameProgress once the slot is empty, before the scene reloads;
    // the rooms that keep progress outside the slot keys listen: the levels, and the
    // leaderboard block (subscribed by the "LeaderboardManager" scene part through
    // SubscribeLeaderboardToResetPanel, src/leaderboards). Never cleared by a start-up reset.
    static engine::Event<>& OnProgressReset();
    // The leaderboard test flag changed; the leaderboard applies it (the same scene part).
    static engine::Event<bool>& OnTestBoostBlockChanged();

    // Empties the current slot (global keys stay), clears the permanent leaderboard block,
    // deletes the legacy files, resets the draw levels and loads the active scene again.
    void ResetGameProgress();
    // Errors that only skip a legacy file (busy, device errors); the rest stop the reset.
    static bool IsInputOutputError(const std::error_code& error);
    void RefreshSpellSlotVisibility();
    void UI_SetBlockLeaderboardSubmitOnTestBoost(bool enabled);
    void UI_EnableBlockLeaderboardSubmitOnTestBoost() { UI_SetBlockLeaderboardSubmitOnTestBoost(true); }
    void UI_DisableBlockLeaderboardSubmitOnTestBoost() { UI_SetBlockLeaderboardSubmitOnTestBoost(false); }

    static bool CanRunDebugProgressAction(std::string_view actionName);
    // Developer progress actions: they do nothing in the game.
    void UI_SetWaveAfterJumpTo1() {}
    void JumpWorldsBy(int) {}
    void GoToWorld1() {}
    void UnlockPetPanelForSummoning() {}
    void SpawnHordeEvilLootboxes() {}
    void BoostGameProgressForTesting() {}
};
