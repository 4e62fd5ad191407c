#pragma once
// The game's board client, as the other rooms see it: it signs in for the boards, decides
// whether scores may go at all, sends every won boss wave with the build used in that
// fight, catches the boards up with the player's progress when a score was lost, ranks
// the eternal-wave windows and pays their rewards. One instance, kept across loads. Its
// settings are one record (LeaderboardTuning), assigned whole from data/leaderboards.json.
//
// The component itself is LeaderboardManagerBody (leaderboards/LeaderboardManagerBody.h):
// the submissions, the build metadata, the board panel and all run-time state are private
// to the leaderboards' own sources; readers get calls, events included. Add a call here
// only when another room needs it.
#include <functional>
#include <optional>
#include <string>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "leaderboards/LeaderboardTuning.h"
#include "leaderboards/RankTier.h"

class LeaderboardBuildViewer;
class LeaderboardUI;

class LeaderboardManager : public engine::Component, public SingletonSlot<LeaderboardManager> {
public:
    // A client on a new object of its own (the "TD" scene part makes the one, kept across loads).
    static LeaderboardManager* Create();

    // --- scores ---
    // After every won boss wave, with the world just beaten; never waits for the services.
    virtual void SubmitScore(int linearWorldNumber, bool refreshAfter) = 0;

    // --- the standard board as last read ---
    // Own standard rank (1-based) and the board's total, both optional.
    engine::Event<std::optional<int>, std::optional<int>>& ProgressionLeaderboardUpdated() { return progressionUpdated_; }
    virtual std::optional<int> latestStandardRank() const = 0;
    virtual std::optional<int> lastKnownStandardTotalPlayers() const = 0;
    // Raised when the league tier of the standard page on display changes.
    engine::Event<std::optional<RankTier>>& StandardPageTierChanged() { return standardPageTierChanged_; }
    // The tier of the standard page on display; Bronze and false without one.
    virtual bool TryGetCurrentStandardPageTier(RankTier& tier) const = 0;

    // --- eternal-wave rewards ---
    struct PendingEternalWaveReward {
        std::string WindowId;
        int Rank = 1;
        int TotalPlayers = 1;
        int RewardAmount = 0;
        std::string LeaderboardId;
    };
    // Raised when a window's reward is ranked, claimed or dropped.
    engine::Event<>& OnEternalWaveRewardStateChanged() { return eternalWaveRewardStateChanged_; }
    virtual bool TryGetPendingEternalWaveReward(PendingEternalWaveReward& reward) = 0;
    bool HasPendingEternalWaveReward() {
        PendingEternalWaveReward r;
        return TryGetPendingEternalWaveReward(r);
    }
    // Pays one pending window's bonding stones; false when none waits.
    virtual bool ClaimPendingEternalWaveReward() = 0;

    // --- the board panel, wired by the rank screen's scene part ---
    // The rank screen's placement ranges (set by its scene part); the built-in table without.
    virtual void SetTierForRank(std::function<bool(int rank, RankTier& tier)> ranges) = 0;
    // Binds the panel of the scene just built (its holder is injected by the scene part).
    virtual void BindPanel(LeaderboardUI* ui) = 0;
    // The viewer of a row's build (kept with the manager).
    virtual LeaderboardBuildViewer* buildViewer() = 0;

    // --- the settings as a whole ---
    const LeaderboardTuning& Tuning() const { return tuning_; }
    void SetTuning(const LeaderboardTuning& tuning) { tuning_ = tuning; }

protected:
    LeaderboardManager() = default;
    LeaderboardManager(const LeaderboardManager&) = default;
    // The client's own steps change a few at run time (the block's test flag, the scene's brackets).
    LeaderboardTuning& MutableTuning() { return tuning_; }

private:
    LeaderboardTuning tuning_;
    engine::Event<std::optional<int>, std::optional<int>> progressionUpdated_;
    engine::Event<std::optional<RankTier>> standardPageTierChanged_;
    engine::Event<> eternalWaveRewardStateChanged_;
};
