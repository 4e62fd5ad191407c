#pragma once
// The leaderboard client, so far only its submission block: a permanent block (set once a
// test boost was used on this install, kept in the save store and in a marker file) and
// the scene's test flag, which blocks only with its explicit release override.
#include <array>
#include <optional>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "leaderboards/RankTier.h"

class LeaderboardManager : public SingletonBehaviour<LeaderboardManager> {
public:

    static constexpr MyGame::SaveKey<int> PermanentSubmissionBlockKey{"lb.permanentSubmissionBlock", 0};
    static constexpr MyGame::SaveKey<std::string_view> PermanentSubmissionBlockSourceKey{
        "lb.permanentSubmissionBlockSource", "unknown"};
    static constexpr std::string_view PermanentSubmissionBlockFileName = "leaderboard_submit_blocked.flag";
    // The raw names under which the block has been kept: unscoped, normal slot, eternal slot.
    static constexpr std::array<std::string_view, 6> PermanentSubmissionBlockPreferenceKeys = {
        PermanentSubmissionBlockKey,            PermanentSubmissionBlockSourceKey,
        "save_lb_permanentSubmissionBlock",     "save_lb_permanentSubmissionBlockSource",
        "save_eternal_lb_permanentSubmissionBlock", "save_eternal_lb_permanentSubmissionBlockSource"};

    // Which board the rank screen's board panel shows.
    enum class BoardView { Progression, EternalWave };

    // The standard board's last fetched placement of the player and its known player count.
    std::optional<int> latestStandardRank;
    std::optional<int> lastKnownStandardTotalPlayers;
    // Raised when the league tier of the standard page on display changes.
    engine::Event<std::optional<RankTier>> StandardPageTierChanged;
    // The league tier of the standard page on display; false (Bronze) when none.
    bool TryGetCurrentStandardPageTier(RankTier& tier) const {
        tier = currentStandardPageTier_.value_or(RankTier::Bronze);
        return currentStandardPageTier_.has_value();
    }
    void SetCurrentStandardPageTier(std::optional<RankTier> tier) {
        if (tier == currentStandardPageTier_) return;
        currentStandardPageTier_ = tier;
        StandardPageTierChanged.Raise(tier);
    }

    bool blockLeaderboardSubmissions = false;
    bool allowReleaseLeaderboardSubmissionBlock = false;

    // Removes the permanent block: its keys in every form and the marker file.
    static void ClearPermanentSubmissionBlockForTesting(std::string_view source);
    // The stored block, restored from the marker file when only the file is left.
    static bool HasPermanentSubmissionBlock();

    // Blocking needs allowReleaseLeaderboardSubmissionBlock; without it the flag is cleared.
    void SetSubmissionBlockedForTesting(bool blocked);
    // Asked before every score submission.
    bool ShouldBlockScoreSubmission();

    // The board panel switches view (the boards themselves are still to come).
    void ShowProgressionLeaderboard() { boardView_ = BoardView::Progression; }
    void ShowEternalWaveLeaderboard() { boardView_ = BoardView::EternalWave; }
    BoardView boardView() const { return boardView_; }

    void Awake() override;
    void OnDestroy() override;

private:
    BoardView boardView_ = BoardView::Progression;
    std::optional<RankTier> currentStandardPageTier_;
    bool releaseSubmissionBlockWarningLogged_ = false;
    bool permanentSubmissionBlockWarningLogged_ = false;
};
