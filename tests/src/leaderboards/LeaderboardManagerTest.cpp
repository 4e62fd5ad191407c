/*
 * Checks how the leaderboard manager holds back score submissions and what it records about submit
 * attempts. The permanent block exists in two stored forms, preference keys and a marker file, and
 * the static calls that clear and query it work on both. A manager component combines that stored
 * block with two flags of its own to decide on submissions. Stored state outlives a single call,
 * so tests that try several cases on one component have to clear the block between them.
 */
#include "leaderboards/LeaderboardManagerBody.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

class LeaderboardManagerTest : public savetest::SaveTest {};

TEST_F(LeaderboardManagerTest, ClearingThePermanentBlockRemovesEveryFormOfIt) {
    // Gives each listed key a value, so the HasKey loop after the clear shows real removals and
    // not keys that were absent from the start.
    for (std::string_view key : LeaderboardManagerBody::PermanentSubmissionBlockPreferenceKeys) Store().SetString(key, "1");
    PPAdapter::SetInt("lb.permanentSubmissionBlock", 1);
    PPAdapter::SetString("lb.permanentSubmissionBlockSource", "test_boost");
    WriteFile("leaderboard_submit_blocked.flag", "2026-01-01T00:00:00.0000000Z\ntest_boost\n");

    engine::LogCapture log;
    LeaderboardManagerBody::ClearPermanentSubmissionBlockForTesting("unit");
    for (std::string_view key : LeaderboardManagerBody::PermanentSubmissionBlockPreferenceKeys)
        EXPECT_FALSE(Store().HasKey(key)) << key;
    EXPECT_FALSE(FileExists("leaderboard_submit_blocked.flag"));
    // Clearing has to save the store itself; a removal left pending here would mean the caller
    // still had to save.
    EXPECT_FALSE(Store().HasPendingChanges());
    EXPECT_FALSE(LeaderboardManagerBody::HasPermanentSubmissionBlock());
    EXPECT_TRUE(log.Contains("[LB] Deleted permanent leaderboard block marker (unit)."));
    EXPECT_TRUE(log.Contains("[LB] Permanent leaderboard submission block cleared (unit)."));

    // Drops the first call's messages, otherwise its "Deleted permanent" line would fail the check
    // after the second call.
    log.Clear();
    LeaderboardManagerBody::ClearPermanentSubmissionBlockForTesting("again");
    EXPECT_FALSE(log.Contains("Deleted permanent")) << "no marker, nothing to report deleting";
    EXPECT_TRUE(log.Contains("[LB] Permanent leaderboard submission block cleared (again)."));
}

TEST_F(LeaderboardManagerTest, AMarkerFileAloneRestoresTheBlock) {
    // The content is arbitrary here: the file's presence is enough, and no timestamp or source
    // line is required.
    WriteFile("leaderboard_submit_blocked.flag", "x\n");
    // This query also writes: having found the file, it leaves the preference at 1 with
    // "marker_file" as source, so it must run before the two reads below.
    EXPECT_TRUE(LeaderboardManagerBody::HasPermanentSubmissionBlock());
    EXPECT_EQ(PPAdapter::GetInt("lb.permanentSubmissionBlock"), 1);
    EXPECT_EQ(PPAdapter::GetString("lb.permanentSubmissionBlockSource"), "marker_file");
}

TEST_F(LeaderboardManagerTest, SubmissionsAreHeldBackByAPermanentBlockOrAnOverriddenTestFlag) {
    struct Case {
        bool permanent, flag, override;
        bool blocked;
    };
    // The flag blocks when the override is set with it, the override alone does nothing, and the
    // permanent block needs neither.
    const Case cases[] = {
        {false, false, false, false}, {false, true, false, false}, {false, true, true, true},
        {true, false, false, true},   {false, false, true, false},
    };
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.permanent << c.flag << c.override);
        // Without this the block set by the fourth case would still hold in the fifth, which
        // expects submissions to pass.
        LeaderboardManagerBody::ClearPermanentSubmissionBlockForTesting("case");
        if (c.permanent) PPAdapter::SetInt("lb.permanentSubmissionBlock", 1);
        lb->blockLeaderboardSubmissions = c.flag;
        lb->allowReleaseLeaderboardSubmissionBlock = c.override;
        EXPECT_EQ(lb->ShouldBlockScoreSubmission(), c.blocked);
    }
}

}  // namespace

namespace {

// Each attempt's line lands under its kind, the kind read from the context case aside.
TEST_F(LeaderboardManagerTest, SubmitStatusLinesGoUnderTheContextsKind) {
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    struct Case {
        const char* context;
        // A pointer to member, so each case names the status line its context should fill.
        const std::string LeaderboardManagerBody::StatusLines::*line;
    };
    using S = LeaderboardManagerBody::StatusLines;
    for (const Case& c : {Case{"Eternal Wave submit", &S::eternalSubmit}, Case{"eternal wave catch-up", &S::eternalSubmit},
                          Case{"Speedrun W3", &S::speedrunSubmit}, Case{"SPEEDRUN", &S::speedrunSubmit},
                          Case{"Standard submit", &S::standardSubmit}}) {
        lb->RecordSubmitDiagnostic(c.context, "B", 2.5, true, "  \t");
        const std::string& line = lb->status().*c.line;
        EXPECT_NE(line.find(std::string("context=") + c.context + " leaderboard=B score=2.5"), std::string::npos) << c.context;
        EXPECT_EQ(line.find("detail="), std::string::npos) << "a blank detail is left out";
    }
    // A detail with visible text is written untrimmed, spaces included, and the false argument
    // turns the line into a "failed" one.
    lb->RecordSubmitDiagnostic("Standard submit", "B", 1, false, " queued ");
    EXPECT_NE(lb->status().standardSubmit.find("failed context=Standard submit leaderboard=B score=1 detail= queued "),
              std::string::npos);
}

}  // namespace
