// The diagnostics report when the board service cannot be had: the report ends with the
// two readiness lines, and no probe asks anything.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Clipboard.h"
#include "src/leaderboards/BoardServicesFixture.h"

namespace {

using boardtest::BoardServicesTest;

class LeaderboardDiagnostics : public BoardServicesTest {};

// The report's lines from the first one that starts with `key`.
std::string LinesFrom(const std::string& report, const std::string& key) {
    const size_t at = report.find("\n" + key + ": ");
    return at == std::string::npos ? "(absent)" : report.substr(at + 1);
}

TEST_F(LeaderboardDiagnostics, WithoutABoardServiceBothReadinessLinesReadFalseAndNoProbeFollows) {
    gate_->down = true;  // never signed in, and no sign-in to be had
    LeaderboardManagerBody* lb = Boot();
    ASSERT_FALSE(lb->IsOnline());
    lb->showLeaderboardDiagnosticsInRelease = true;
    lb->BindPanel(BuildPanel());
    const int posts = gate_->scorePosts;
    lb->CopyLeaderboardDiagnosticsToClipboard();
    // The sign-in is tried once more and waited for (at most 15 s).
    for (int i = 0; i < 400 && lb->diagnosticsButtonLabel()->text() == "Copying..."; ++i) Run(0.05);
    ASSERT_EQ(lb->diagnosticsButtonLabel()->text(), "Copied");
    const std::string report = engine::Clipboard::GetText();
    EXPECT_EQ(LinesFrom(report, "leaderboardsServiceReadyBeforeLiveProbe"),
              "leaderboardsServiceReadyBeforeLiveProbe: False\nleaderboardsServiceReadyAfterLiveProbe: False\n")
        << report;
    EXPECT_EQ(report.find("RemoteSelf"), std::string::npos);
    EXPECT_EQ(gate_->scorePosts, posts);
}

}  // namespace
