/*
 * Feeds short JSON texts to the tuning reader and compares the resulting struct with the expected
 * values. Input goes through one helper that wraps the text as a data file, so the tests need no
 * file on disk. They cover a well-filled file read over the defaults, fields out of range or of
 * the wrong type, and the filtering and sorting of the bracket list.
 */
#include <gtest/gtest.h>

#include "app/data/DataFile.h"
#include "leaderboards/LeaderboardTuning.h"

namespace {

// The text is parsed in memory; the result is returned by value, so a test can read several inputs
// without one affecting the next.
LeaderboardTuning Read(const char* json) {
    return ReadLeaderboardTuning(MyGame::DataFile::FromText("leaderboards.json", json));
}

}  // namespace

TEST(LeaderboardTuning, ShippedFileReadsOverTheDefaults) {
    const LeaderboardTuning t = Read(R"({
        "standardLeaderboardId": "Main",
        "eternalWaveLeaderboardIds": {"monday": "M", "sunday": "S"},
        "bossCardMajorityThreshold": 0.75, "autoRefreshSec": 60,
        "showLeaderboardDiagnosticsInRelease": true,
        "speedrunLeaderboards": [{"bracketWorld": 5, "leaderboardId": "W5"}, {"bracketWorld": 1, "leaderboardId": "W1"},
                                 {"bracketWorld": 3, "leaderboardId": ""}]
    })");
    EXPECT_EQ(t.standardLeaderboardId, "Main");
    // Boards are stored by weekday with Monday at index 0 and Sunday at 6, whatever keys the JSON
    // gives.
    EXPECT_EQ(t.eternalWaveLeaderboardIds[0], "M");
    EXPECT_EQ(t.eternalWaveLeaderboardIds[1], "EW_TUE") << "a day the file leaves out keeps its board";
    EXPECT_EQ(t.eternalWaveLeaderboardIds[6], "S");
    EXPECT_FLOAT_EQ(t.bossCardMajorityThreshold, 0.75f);
    EXPECT_FLOAT_EQ(t.autoRefreshSec, 60);
    EXPECT_TRUE(t.showLeaderboardDiagnosticsInRelease);
    // Sorted by world; a bracket without a board is dropped.
    ASSERT_EQ(t.speedrunLeaderboards.size(), 2u);
    // Worlds 5, 1 and 3 go in. The entry for 3 has an empty board id and is dropped, and the other
    // two come out as 1, 5. The size is asserted first because indexing a shorter vector would be
    // undefined.
    EXPECT_EQ(t.speedrunLeaderboards[0].leaderboardId, "W1");
    EXPECT_EQ(t.speedrunLeaderboards[1].leaderboardId, "W5");
}

TEST(LeaderboardTuning, BadFieldsClampOrKeepTheirDefaults) {
    struct Case {
        const char* json;
        float threshold, refresh;
        const char* standard;
    };
    // Numbers out of range move to the nearest limit: the threshold stays within 0 to 1 and the
    // refresh within 5 to 86400 seconds, which is one day. A value of the wrong type, such as
    // "half" or the number 7 for a text, leaves the default in place.
    const Case cases[] = {
        {R"({})", 0.5f, 300, "BetaLeaderboard"},
        {R"({"bossCardMajorityThreshold": 3, "autoRefreshSec": 1})", 1.0f, 5, "BetaLeaderboard"},
        {R"({"bossCardMajorityThreshold": -1, "autoRefreshSec": 1e9})", 0.0f, 86400, "BetaLeaderboard"},
        {R"({"bossCardMajorityThreshold": "half", "standardLeaderboardId": 7})", 0.5f, 300, "BetaLeaderboard"},
    };
    for (const Case& c : cases) {
        const LeaderboardTuning t = Read(c.json);
        EXPECT_FLOAT_EQ(t.bossCardMajorityThreshold, c.threshold) << c.json;
        EXPECT_FLOAT_EQ(t.autoRefreshSec, c.refresh) << c.json;
        EXPECT_EQ(t.standardLeaderboardId, c.standard) << c.json;
    }
}

TEST(LeaderboardTuning, BracketsWithoutBoardsListNone) {
    // A missing key, an empty array and an entry without a board id all end in the same empty
    // list.
    for (const char* json : {R"({})", R"({"speedrunLeaderboards": []})",
                             R"({"speedrunLeaderboards": [{"bracketWorld": 4}]})"}) {
        const LeaderboardTuning t = Read(json);
        EXPECT_TRUE(t.speedrunLeaderboards.empty()) << json;
    }
    // A world below 1 does not drop the bracket; -3 is raised to 1 and the board stays.
    const LeaderboardTuning clamped = Read(R"({"speedrunLeaderboards": [{"bracketWorld": -3, "leaderboardId": "X"}]})");
    ASSERT_EQ(clamped.speedrunLeaderboards.size(), 1u);
    EXPECT_EQ(clamped.speedrunLeaderboards[0].bracketWorld, 1);
}
