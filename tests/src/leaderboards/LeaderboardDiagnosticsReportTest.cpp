// The diagnostics report: its line format, and the report when the board service cannot
// be had (it ends with the two readiness lines, and no probe asks anything).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/platform/Clipboard.h"
#include "leaderboards/LeaderboardDiagnosticsReport.h"
#include "src/leaderboards/BoardServicesFixture.h"

namespace {

TEST(DiagnosticsReportLines, AValueStaysOnOneLine) {
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {std::nullopt, "k: null\n"}, {"", "k: \n"}, {"   ", "k: \n"}, {" a\r\nb\n", "k: a  b\n"}, {"True", "k: True\n"}};
    for (const auto& [value, line] : cases) {
        std::string report;
        LeaderboardDiagnosticsReport::AppendDiagnostic(report, "k", value);
        EXPECT_EQ(report, line);
    }
}

TEST(DiagnosticsReportLines, ScoresLengthsAndMetadataSizesReadAsTheServicesCountThem) {
    using R = LeaderboardDiagnosticsReport;
    const std::pair<double, const char*> scores[] = {{750.5, "750.5"}, {12, "12"}, {0.1234, "0.123"}, {-0.0001, "0"}, {1e6, "1000000"}};
    for (const auto& [score, text] : scores) EXPECT_EQ(R::Score(score), text) << score;
    // Code units as UTF-16 counts them: a four-byte character is two.
    EXPECT_EQ(R::Utf16Length("abc"), 3u);
    EXPECT_EQ(R::Utf16Length("\xC2\xB7"), 1u);
    EXPECT_EQ(R::Utf16Length("\xE2\x80\xA6"), 1u);
    EXPECT_EQ(R::Utf16Length("\xF0\x9F\x8F\xB9"), 2u);
    EXPECT_EQ(R::MetadataBytes(""), 0);
    EXPECT_EQ(R::MetadataBytes("{not json"), -1);
    EXPECT_EQ(R::MetadataBytes(R"({ "bw" : 3 })"), 8) << "counted as sent, without the spaces";
}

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
    lb->tuning().showLeaderboardDiagnosticsInRelease = true;
    lb->BindPanel(BuildPanel());
    const int posts = gate_->scorePosts;
    lb->diagnostics().CopyLeaderboardDiagnosticsToClipboard(*lb);
    // The sign-in is tried once more and waited for (at most 15 s).
    for (int i = 0; i < 400 && lb->diagnostics().diagnosticsButtonLabel()->text() == "Copying..."; ++i) Run(0.05);
    ASSERT_EQ(lb->diagnostics().diagnosticsButtonLabel()->text(), "Copied");
    const std::string report = engine::Clipboard::GetText();
    EXPECT_EQ(LinesFrom(report, "leaderboardsServiceReadyBeforeLiveProbe"),
              "leaderboardsServiceReadyBeforeLiveProbe: False\nleaderboardsServiceReadyAfterLiveProbe: False\n")
        << report;
    EXPECT_EQ(report.find("RemoteSelf"), std::string::npos);
    EXPECT_EQ(gate_->scorePosts, posts);
}

}  // namespace
