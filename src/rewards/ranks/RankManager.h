#pragma once
// The player's rank (tier Bronze..Diamond, stage I..III) from the standard board's last known
// placement, else from the world; one-time rank targets and a daily strip that pay soul
// shards. The rank itself is never stored: every call evaluates it.
//
// Stages: from the world, III is the top of a tier; from a placement, I is (the best places).
// Targets are world stages; a claim turns a placement's stage round before comparing.
#include <array>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "leaderboards/RankTier.h"

class RankManager : public SingletonBehaviour<RankManager> {
public:
    using RankTier = ::RankTier;
    enum class RankStage { I = 1, II = 2, III = 3 };

    struct RankTarget {
        RankTier tier = RankTier::Bronze;
        RankStage stage = RankStage::I;
        int targetWorld = 1;
        int rewardAmount = 0;
    };
    struct LeaderboardTierDefinition {
        RankTier tier = RankTier::Bronze;
        int maxRankInclusive = 0;  // 0 or less: no upper bound
        float rewardMultiplier = 1;
    };
    struct DailyTierMultiplier {
        RankTier tier = RankTier::Bronze;
        float rewardMultiplier = 1;
    };
    struct TierRuntimeData {
        int MinRankInclusive = 1;
        int MaxRankInclusive = INT_MAX;
        float RewardMultiplier = 1;
    };

    static constexpr int DefaultDailyCycleLength = 7;
    static constexpr int TierCount = 6;

    std::vector<RankTarget> rankTargets;
    std::vector<LeaderboardTierDefinition> leaderboardTierDefinitions = {
        {RankTier::Diamond, 100, 5}, {RankTier::Emerald, 300, 4}, {RankTier::Platinum, 500, 3},
        {RankTier::Gold, 700, 2},    {RankTier::Silver, 1000, 1.5f}, {RankTier::Bronze, 0, 1}};
    float stageIThreshold = 0.67f;
    float stageIIThreshold = 0.34f;
    int baseMilestoneReward = 10;
    std::vector<int> baseDailyRewards = {10, 15, 20, 25, 30, 40, 50};
    std::vector<DailyTierMultiplier> dailyTierMultipliers = {
        {RankTier::Bronze, 1},      {RankTier::Silver, 1.1f},  {RankTier::Gold, 1.25f},
        {RankTier::Platinum, 1.5f}, {RankTier::Emerald, 1.75f}, {RankTier::Diamond, 2}};
    std::map<RankTier, TierRuntimeData> tierRuntimeCache;
    std::map<RankTier, std::pair<int, int>> tierBounds = {
        {RankTier::Bronze, {1, 9}},     {RankTier::Silver, {10, 39}},   {RankTier::Gold, {40, 99}},
        {RankTier::Platinum, {100, 149}}, {RankTier::Emerald, {150, 249}}, {RankTier::Diamond, {250, INT_MAX}}};
    bool warnedMissingSecureTime = false;

    static const char* TierName(RankTier tier);
    static const char* StageName(RankStage stage);

    int WorldFor(RankTier tier, RankStage stage) const;
    void RecalculateRankTargets();
    void RefreshTierConfigCache();
    float GetRewardMultiplier(RankTier tier) const;
    static LeaderboardTierDefinition GetDefaultTierDefinition(RankTier tier);
    static int GetTierOrderValue(const LeaderboardTierDefinition& definition);
    void ClampStageThresholds();

    bool TryGetLeaderboardRank(int& rank, int& totalPlayers) const;
    bool TryGetLeaderboardTierForRank(int rank, RankTier& tier);
    bool TryGetLeaderboardSnapshot(RankTier& tier, RankStage& stage, int& rank, int& totalPlayers);
    RankStage EvaluateStageWithinTier(int rank, const TierRuntimeData& data, int totalPlayers) const;
    RankTier GetTierFromWorldFallback(int world) const;
    RankStage GetStageFromWorldFallback(int world) const;
    bool TryGetCurrentTierStage(int world, RankTier& tier, RankStage& stage);
    RankTier GetRankTier(int world);
    RankStage GetRankStage(int world);
    void GetPlayerProgressSnapshot(int fallbackWorld, RankTier& tier, RankStage& stage) { TryGetCurrentTierStage(fallbackWorld, tier, stage); }
    std::string GetRankDisplayName(int world);
    static std::string GetRankDisplayName(RankTier tier, RankStage stage);

    static std::string BuildMilestoneKey(const RankTarget& target);
    static std::string BuildLegacyMilestoneKey(const RankTarget& target);
    bool IsRewardClaimed(const RankTarget& target) const;
    bool CanClaimReward(const RankTarget& target, int currentWorld);
    static bool HasReachedTarget(RankTier playerTier, RankStage playerStage, RankTier targetTier, RankStage targetStage);
    void ClaimReward(const RankTarget& target);

    // --- the daily strip (keys shared by both slots; the day turns at the UTC date) ---
    int GetDailyCycleLength() const;
    static int NormalizeDayIndex(int day, int length);
    int GetCurrentDailyCycleDay() const;
    int GetBaseDailyReward(int day) const;
    float GetDailyMultiplierForTier(RankTier tier) const;
    int GetDailyRewardAmount(RankTier tier, int day) const;
    bool HasClaimedToday();
    bool CanClaimDailyRewardForDay(int day);
    void ClaimDailyReward(RankTier playerTier, int day);
    engine::Routine SyncDailyRewardTime();
    // The day check itself, without the frame's wait.
    void SyncDailyRewardTimeNow();

    void ResetForPrestige();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool SecureToday(std::string& today);
    void SortTargets();
};
