#pragma once
// The board client's settings: what the scene sets and data/leaderboards.json overrides,
// one record assigned whole to the manager (LeaderboardManager::SetTuning). The code
// carries the defaults below; the file's fields are one table (LeaderboardTuning.cpp).
#include <array>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace MyGame {
class DataFile;
}

struct SpeedrunLeaderboardDefinition {
    int bracketWorld = 1;
    std::string leaderboardId;
};

struct LeaderboardTuning {
    // --- submissions, diagnostics and the boards' ids ---
    bool blockLeaderboardSubmissions = false;
    bool allowReleaseLeaderboardSubmissionBlock = false;
    bool enableFallbackWithoutCloudBridge = true;
    bool clearPermanentSubmissionBlockOnReleaseStartup = true;
    bool enableLeaderboardDiagnostics = true;
    bool showLeaderboardDiagnosticsInRelease = false;
    std::string lumeonEnvironmentName = "auto";
    std::string standardLeaderboardId = "BetaLeaderboard";
    std::array<std::string, 7> eternalWaveLeaderboardIds = {"EW_MON", "EW_TUE", "EW_WED", "EW_THU",
                                                            "EW_FRI", "EW_SAT", "EW_SUN"};
    float bossCardMajorityThreshold = 0.5f;
    // Ascending by bracket world.
    std::vector<SpeedrunLeaderboardDefinition> speedrunLeaderboards;
    float autoRefreshSec = 300;

    // --- eternal-wave rewards ---
    int rank1BondingStones = 300, rank2BondingStones = 200, rank3BondingStones = 100, top10PercentBondingStones = 50;
    bool useServerEternalWaveRewardGrants = true;
    bool allowClientEternalWaveRewardFallback = false;

    // --- the board panel ---
    int speedrunMaxEntries = 50;
    int eternalWaveMaxEntries = 50;
    engine::Color evenRowColor{1, 1, 1, 0.04f};
    engine::Color oddRowColor{1, 1, 1, 0.1f};
    engine::Color ownRowBg{0.4f, 0.75f, 0.4f, 0.35f};
    engine::Color ownRowText{0.1f, 0.25f, 0.1f, 1};
    bool showLeagueIndicators = true;
    bool showLeagueInPageLabel = true;
    bool showLeagueTierImages = true;
    bool showBossCardDetailsOnNameClick = true;
    std::string renameButtonIdleLabel = "Rename";
};

// The record as data/leaderboards.json gives it over the defaults: ranged numbers, the seven
// weekday boards, the speedrun brackets sorted by world (kept when the file lists none).
LeaderboardTuning ReadLeaderboardTuning(const MyGame::DataFile& data);
