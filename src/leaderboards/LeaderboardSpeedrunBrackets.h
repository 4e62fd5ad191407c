#pragma once
// The speedrun brackets of the board panel: the definitions sorted by their first world, the
// bracket dropdown ("World 1", "World 3", ...) starting at the player's preferred bracket,
// and the header and clock of the chosen bracket, shown beside the dropdown with the
// player's best on that bracket's board. The eternal view hides the dropdown and shows its
// own header instead. Owned by the board client, which is its Host; included only by the
// leaderboards' own sources.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "leaderboards/LeaderboardTuning.h"

class LeaderboardUI;
class ServicesClient;

class LeaderboardSpeedrunBrackets {
public:
    // What the brackets use of the board client, asked at each call.
    class Host {
    public:
        // The bound panel, or none.
        virtual LeaderboardUI* BracketPanel() const = 0;
        // The designer's brackets (the scene's own replace them when it has some).
        virtual std::vector<SpeedrunLeaderboardDefinition>& BracketDefinitions() = 0;
        virtual bool EternalViewShown() const = 0;
        // The eternal view shows its own header and clock in the brackets' place.
        virtual void ShowEternalHeaderAndTimer() = 0;
        // Switches to the eternal view without a fetch.
        virtual void ShowEternalView() = 0;
        virtual void RefreshShownBoard() = 0;
        // The client to read a bracket's board with, or none when the boards cannot be read now.
        virtual ServicesClient* BracketBoardReader() const = 0;
        virtual void StartBracketRoutine(engine::Routine routine) = 0;

    protected:
        ~Host() = default;
    };

    // The definitions sorted, the dropdown filled, the preferred bracket chosen.
    void InitializeSpeedrunConfig(Host& host, LeaderboardUI* ui);
    // The panel's dropdown tells the brackets of a choice (dropped on rebinding).
    void BindDropdown(Host& host, LeaderboardUI* ui);
    void ApplySpeedrunBracket(Host& host, int index, bool refreshView, bool updateDropdown);
    void ShowSpeedrunBracketByIndex(Host& host, int index);
    void ShowSpeedrunBracketByWorld(Host& host, int world);
    void OnSpeedrunDropdownChanged(Host& host, int index);
    // "World 3 Speedrun", or "Prestige Speedrun" with "--:--:--"; the eternal view's own header there.
    void UpdateSpeedrunHeader(Host& host);
    // Every frame: the chosen bracket's clock (the eternal view's header and timer there).
    void UpdateSpeedrunTimerUI(Host& host);
    // Reads the player's own entry on the chosen bracket's board for the standard view's header
    // ("Best 00:12:34", "No time yet"); an answer for a bracket no longer chosen is dropped.
    void ReadChosenSpeedrunBoard(Host& host);
    // The view changed: the clock is drawn again on the next frame.
    void ForgetShownClock() { shownSpeedrunSecond_ = -2; }
    int currentSpeedrunIndex() const { return currentSpeedrunIndex_; }

    // The index of the last bracket starting at or below the world; 0 below the first, -1 for none.
    static int GetSpeedrunBracketIndexForWorld(const std::vector<SpeedrunLeaderboardDefinition>& brackets, int world);
    // The best time a speedrun score stands for: 604800000 minus the score, in ms.
    static std::string SpeedrunBestText(double score);
    static std::string FormatSpeedrunTimerForLabel(int64_t milliseconds);
    static constexpr int64_t SPEEDRUN_SCORE_BASE_MS = 604800000;

private:
    engine::Routine ReadSpeedrunBoard(Host& host, std::string board, int read);

    int currentSpeedrunIndex_ = -1;
    bool suppressSpeedrunDropdownCallback_ = false;
    int64_t shownSpeedrunSecond_ = -2;
    std::string speedrunBestText_;
    int speedrunBoardReads_ = 0;
    engine::Subscription speedrunDropdownSub_;
};
