#pragma once
// The eternal-wave windows' rewards: placements of ended windows become bonding-stone rewards
// that wait under global keys until the player claims them. A pass walks back over the most
// recent ended windows and settles each one from the grant the services wrote for the
// window's board version (or, behind its switch, from the player's rank on the device); a
// grant the services already hold as claimed ("claimedAt") pays nothing here. Owned by the
// board client, its Host; included only by the leaderboards' own sources.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardManager.h"
#include "services/ServicesRecords.h"

class ServicesClient;

class LeaderboardEternalRewards {
public:
    static constexpr int EternalWaveResolveLookbackWindows = 24;
    static constexpr engine::TimeSpan EternalWaveServerGrantGracePeriod{15 * 60 * engine::TimeSpan::TicksPerSecond};
    static constexpr std::string_view EwProtectedGrantPrefix = "ew_reward_grant_";
    static constexpr std::string_view EwEconomyCurrencyId = "BONDING_STONES";
    static constexpr int EternalWaveVersionsLimit = 24;

    class Host {
    public:
        virtual const LeaderboardTuning& RewardTuning() const = 0;
        // Started, signed in and the one client: a pass may ask the services.
        virtual bool RewardsMayAsk() const = 0;
        virtual engine::Routine EnsureRewardServicesReady(std::shared_ptr<bool> ready) = 0;
        virtual ServicesClient* RewardsApi() const = 0;
        // The weekday board of a window; empty for none.
        virtual std::string RewardBoardFor(const EternalWaveWindow& window) const = 0;
        virtual void StartRewardsRoutine(engine::Routine routine) = 0;
        // A window's reward was ranked, claimed or dropped.
        virtual void RewardsChanged() = 0;

    protected:
        ~Host() = default;
    };

    using PendingEternalWaveReward = LeaderboardManager::PendingEternalWaveReward;
    struct EternalWaveRewardTier {
        std::string Label;
        int BondingStones = 0;
    };
    struct EternalWaveServerRewardGrant {
        bool Completed = false;  // false: ask again later
        bool HasGrant = false;
        int Rank = 1;
        int TotalPlayers = 1;
        int RewardAmount = 0;
        // The services' "claimedAt": the player's first claim of the grant, from any install.
        std::string ClaimedAt;
        static EternalWaveServerRewardGrant RetryLater() { return {}; }
        static EternalWaveServerRewardGrant NoGrant() { return {true, false, 1, 1, 0, {}}; }
        static EternalWaveServerRewardGrant Found(int rank, int total, int amount) {
            rank = std::max(1, rank);
            return {true, true, rank, std::max(total, rank), std::max(0, amount), {}};
        }
    };
    struct EternalWaveResolvedEntry {
        bool Completed = false;
        bool HasEntry = false;
        int Rank = 1;
        int TotalPlayers = 1;
        static EternalWaveResolvedEntry RetryLater() { return {}; }
        static EternalWaveResolvedEntry NoEntry() { return {true, false, 1, 1}; }
        static EternalWaveResolvedEntry Found(int rank, int total) {
            rank = std::max(1, rank);
            return {true, true, rank, std::max(total, rank)};
        }
    };

    // ---- what a placement pays ----
    static int CalculateEternalWaveReward(const LeaderboardTuning& tuning, int rank, int totalPlayers);
    static std::vector<EternalWaveRewardTier> GetEternalWaveRewardTiers(const LeaderboardTuning& tuning);

    // ---- the pending rewards as stored ----
    static bool TryGetPendingEternalWaveReward(PendingEternalWaveReward& reward);
    // Pays one pending window's bonding stones in one commit; false when none waits.
    static bool ClaimPendingEternalWaveReward();
    // versionId: the board version whose grant it is (empty for a reward ranked on the device);
    // its claim is confirmed to the services.
    static void SetEwPendingReward(const std::string& windowId, const std::string& board, int rank, int total, int amount,
                                   const std::string& versionId = {});
    static void ClearEwPendingWindow(const std::string& windowId);
    static bool IsEwWindowResolved(const std::string& windowId);
    static bool IsEwWindowClaimed(const std::string& windowId);
    static void MarkEwWindowResolved(const std::string& windowId);
    static void MarkEwWindowClaimed(const std::string& windowId);
    // A window whose grant the services already hold as claimed (another install paid it):
    // resolved and claimed, nothing pending, in one commit.
    static void SettleEwWindowClaimedElsewhere(const std::string& windowId);
    static std::string GetEwPendingVersionId(const std::string& windowId);
    static bool IsEwWindowPendingUnclaimed(const std::string& windowId);
    static std::vector<std::string> LoadEwPendingWindowIds();
    static void SaveEwPendingWindowIds(std::vector<std::string> ids);

    // ---- resolving ended windows ----
    // Starts a pass over the ended windows (at most one runs); called on every board refresh.
    void ResolveEternalWaveRewards(Host& host);
    // A pass that met an unanswered request goes again once its back-off is over.
    void RetryIfDue(Host& host, double now);
    bool eternalWaveResolveInProgress() const { return eternalWaveResolveInProgress_; }
    // The grant text read for a window's board and version; logs what it ignores.
    static EternalWaveServerRewardGrant ReadEternalWaveGrantPayload(std::string_view text, std::string_view board,
                                                                    std::string_view versionId);
    static bool DoesVersionBelongToWindow(const BoardVersion& version, const EternalWaveWindow& window);
    static bool DoesMetadataBelongToWindow(std::string_view metadata, const EternalWaveWindow& window);
    static bool DoesEntryBelongToWindow(const BoardEntry& entry, const EternalWaveWindow& window);
    static std::string EscapeForMetadataSearch(std::string_view value);
    static bool HasAnyEternalWaveLeaderboardConfigured(const LeaderboardTuning& tuning);

private:
    // How one window's question came out in a pass.
    enum class WindowResolution { Stored, Wait, Unanswered };
    // A window's archived version: its id, none listed, or no answer from the services.
    struct VersionAnswer {
        std::string id;
        bool answered = false;
    };
    engine::Routine ResolveEternalWaveRewardsRoutine(Host& host);
    engine::Routine TryResolveEternalWaveWindow(Host& host, EternalWaveWindow window, engine::DateTime now,
                                                std::shared_ptr<WindowResolution> out);
    engine::Routine TryFindArchivedEternalWaveVersionId(Host& host, EternalWaveWindow window, std::string board,
                                                        std::shared_ptr<VersionAnswer> out);
    // The board's versions for this pass (asked once): fills passVersions_[board].
    engine::Routine FetchPassVersions(Host& host, std::string board);
    // A pending reward's grant read again: claimed by another install, it pays nothing here.
    engine::Routine RecheckEternalWaveGrantClaim(Host& host, EternalWaveWindow window, std::shared_ptr<bool> claimed);
    engine::Routine TryFindProtectedEternalWaveRewardGrant(Host& host, std::string board, std::string versionId,
                                                           std::shared_ptr<EternalWaveServerRewardGrant> out,
                                                           std::shared_ptr<bool> unanswered);
    engine::Routine TryFindEternalWaveEntry(Host& host, EternalWaveWindow window, std::string board,
                                            std::shared_ptr<EternalWaveResolvedEntry> out);
    engine::Routine TryFindArchivedEternalWaveEntry(Host& host, EternalWaveWindow window, std::string board,
                                                    std::shared_ptr<EternalWaveResolvedEntry> out);
    // max(1, minimum), or the board's (or version's) total when it is larger.
    engine::Routine TryFetchLeaderboardTotal(Host& host, std::string board, std::string versionId, int minimum,
                                             std::shared_ptr<int> out);

    bool eternalWaveResolveInProgress_ = false;
    bool warnedMissingSecureTime_ = false;
    // A pass that met an unanswered request is tried again after this (game time; 0: none).
    double resolveRetryAt_ = 0;
    double resolveRetryDelay_ = 0;
    // A pass asks each board for its versions once: none, listed, or unanswered.
    struct PassVersions {
        bool answered = false;
        std::vector<BoardVersion> list;
    };
    std::map<std::string, PassVersions, std::less<>> passVersions_;
};
