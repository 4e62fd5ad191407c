/*
 * Builds the leaderboard settings from a parsed data file laid over the defaults in the struct.
 * One table ties each path in the file to a member, an accessor or a custom reader, and the
 * reading function applies that table to a fresh record. Settings without a row, such as the row
 * colours, keep their defaults here.
 */
#include "leaderboards/LeaderboardTuning.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"

namespace {

using Table = MyGame::TuningTable<LeaderboardTuning>;

// The weekday is a template argument so that each table row gets its own plain function: 0 is
// monday, 6 is sunday.
template <size_t Day>
std::string& EternalBoardOf(LeaderboardTuning& t) {
    return t.eternalWaveLeaderboardIds[Day];
}

// Brackets without a board are dropped; an empty list keeps the built-in one.
void ReadSpeedrunBrackets(const MyGame::DataFile& data, const std::string& path, LeaderboardTuning& t) {
    std::vector<SpeedrunLeaderboardDefinition> brackets;
    for (const MyGame::DataFile& b : data.Records(path)) {
        SpeedrunLeaderboardDefinition d;
        d.bracketWorld = b.Get("bracketWorld", 1, 1, 100000);
        d.leaderboardId = b.Get("leaderboardId", std::string());
        if (!d.leaderboardId.empty()) brackets.push_back(std::move(d));
    }
    // Bracket lookup takes the last bracket starting at or below a world, so order matters: 5, 1,
    // 3 becomes 1, 3, 5, and world 4 then finds index 1. Equal worlds keep their file order.
    std::stable_sort(brackets.begin(), brackets.end(),
                     [](const auto& a, const auto& b) { return a.bracketWorld < b.bracketWorld; });
    if (!brackets.empty()) t.speedrunLeaderboards = std::move(brackets);
}

const Table& LeaderboardTable() {
    // Built on the first call and shared by later ones.
    static const Table table{
        Table::Field("standardLeaderboardId", &LeaderboardTuning::standardLeaderboardId),
        Table::Field("eternalWaveLeaderboardIds.monday", &EternalBoardOf<0>),
        Table::Field("eternalWaveLeaderboardIds.tuesday", &EternalBoardOf<1>),
        Table::Field("eternalWaveLeaderboardIds.wednesday", &EternalBoardOf<2>),
        Table::Field("eternalWaveLeaderboardIds.thursday", &EternalBoardOf<3>),
        Table::Field("eternalWaveLeaderboardIds.friday", &EternalBoardOf<4>),
        Table::Field("eternalWaveLeaderboardIds.saturday", &EternalBoardOf<5>),
        Table::Field("eternalWaveLeaderboardIds.sunday", &EternalBoardOf<6>),
        Table::Field("bossCardMajorityThreshold", &LeaderboardTuning::bossCardMajorityThreshold, 0.0f, 1.0f),
        Table::Field("autoRefreshSec", &LeaderboardTuning::autoRefreshSec, 5.0f, 86400.0f),
        Table::Field("showLeaderboardDiagnosticsInRelease", &LeaderboardTuning::showLeaderboardDiagnosticsInRelease),
        Table::Custom("speedrunLeaderboards", ReadSpeedrunBrackets),
    };
    return table;
}

}  // namespace

LeaderboardTuning ReadLeaderboardTuning(const MyGame::DataFile& data) {
    LeaderboardTuning t;
    MyGame::ApplyTuning(data, LeaderboardTable(), t);
    return t;
}
