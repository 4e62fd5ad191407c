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
    for (std::string_view key : LeaderboardManagerBody::PermanentSubmissionBlockPreferenceKeys) Store().SetString(key, "1");
    PPAdapter::SetInt("lb.permanentSubmissionBlock", 1);
    PPAdapter::SetString("lb.permanentSubmissionBlockSource", "test_boost");
    WriteFile("leaderboard_submit_blocked.flag", "2026-01-01T00:00:00.0000000Z\ntest_boost\n");

    engine::LogCapture log;
    LeaderboardManagerBody::ClearPermanentSubmissionBlockForTesting("unit");
    for (std::string_view key : LeaderboardManagerBody::PermanentSubmissionBlockPreferenceKeys)
        EXPECT_FALSE(Store().HasKey(key)) << key;
    EXPECT_FALSE(FileExists("leaderboard_submit_blocked.flag"));
    EXPECT_FALSE(Store().HasPendingChanges());
    EXPECT_FALSE(LeaderboardManagerBody::HasPermanentSubmissionBlock());
    EXPECT_TRUE(log.Contains("[LB] Deleted permanent leaderboard block marker (unit)."));
    EXPECT_TRUE(log.Contains("[LB] Permanent leaderboard submission block cleared (unit)."));

    log.Clear();
    LeaderboardManagerBody::ClearPermanentSubmissionBlockForTesting("again");
    EXPECT_FALSE(log.Contains("Deleted permanent")) << "no marker, nothing to report deleting";
    EXPECT_TRUE(log.Contains("[LB] Permanent leaderboard submission block cleared (again)."));
}

TEST_F(LeaderboardManagerTest, AMarkerFileAloneRestoresTheBlock) {
    WriteFile("leaderboard_submit_blocked.flag", "x\n");
    EXPECT_TRUE(LeaderboardManagerBody::HasPermanentSubmissionBlock());
    EXPECT_EQ(PPAdapter::GetInt("lb.permanentSubmissionBlock"), 1);
    EXPECT_EQ(PPAdapter::GetString("lb.permanentSubmissionBlockSource"), "marker_file");
}

TEST_F(LeaderboardManagerTest, SubmissionsAreHeldBackByAPermanentBlockOrAnOverriddenTestFlag) {
    struct Case {
        bool permanent, flag, override;
        bool blocked;
    };
    const Case cases[] = {
        {false, false, false, false}, {false, true, false, false}, {false, true, true, true},
        {true, false, false, true},   {false, false, true, false},
    };
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.permanent << c.flag << c.override);
        LeaderboardManagerBody::ClearPermanentSubmissionBlockForTesting("case");
        if (c.permanent) PPAdapter::SetInt("lb.permanentSubmissionBlock", 1);
        lb->blockLeaderboardSubmissions = c.flag;
        lb->allowReleaseLeaderboardSubmissionBlock = c.override;
        EXPECT_EQ(lb->ShouldBlockScoreSubmission(), c.blocked);
    }
}

}  // namespace
