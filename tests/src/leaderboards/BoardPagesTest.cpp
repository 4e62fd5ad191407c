// The standard board's pages fetched from the services in process: the page that holds the
// player, the jump to the last page, and a services answer without a total.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "leaderboards/LeaderboardUI.h"
#include "src/leaderboards/BoardServicesFixture.h"

namespace {

using boardtest::BoardServicesTest;

// The services' pages with their "total" taken out, as a service that does not count.
class NoTotalClient : public engine::IHttpClient {
public:
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest request) override {
        engine::HttpResponse res = inner_.Answer(request);
        if (request.url.find("/scores?") != std::string::npos)
            res.body = std::regex_replace(res.body, std::regex(R"("total":[0-9]+,?)"), "");
        return engine::Task<engine::HttpResponse>::FromResult(std::move(res));
    }

private:
    engine::InProcessNetwork inner_;
};

class BoardPages : public BoardServicesTest {
protected:
    static LeaderboardUI* BuildPanel() {
        engine::Canvas* canvas = engine::UiFactory::CreateCanvas("Canvas");
        auto* holder = engine::GameObject::Create("RankPanel", &canvas->transform());
        auto* standard = engine::GameObject::Create("LeaderboardPanel", &holder->transform());
        auto* eternal = engine::GameObject::Create("EternalBoardPanel", &holder->transform());
        return leaderboardpanel::Build(holder, standard, eternal);
    }
    LeaderboardManager* BootWithPanel() {
        LeaderboardManager* lb = Boot();
        lb->BindPanel(BuildPanel());
        return lb;
    }
    // Made-up players on a board, scoring 1000, 999, ...
    void Crowd(const std::string& board, int count) {
        std::vector<services::FakeEntry> fakes;
        for (int i = 0; i < count; ++i)
            fakes.push_back({fmt::format("{}-{:06}", board, i), fmt::format("Crowd_{}", i), 1000.0 - i});
        ASSERT_TRUE(live_->store().AddFakeEntries(board, fakes, 1798531200000));
    }
    static std::string PlayersLabel(LeaderboardManager* lb) { return lb->panel()->serverLabel->text(); }
};

TEST_F(BoardPages, TheFirstFetchShowsThePageHoldingThePlayerAndScrollsToTheirRow) {
    Crowd("BetaLeaderboard", 350);
    LeaderboardManager* lb = BootWithPanel();
    // Ahead of 100 players only: 0-based rank 250.
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 750.5)).Succeeded());
    lb->ShowProgressionLeaderboard();
    Run(2);
    EXPECT_EQ(lb->currentStandardPageIndex(), 2);
    EXPECT_NE(lb->status().standardPageFetch.find(" ok leaderboard=BetaLeaderboard page=2 offset=200 results=100 total=351"),
              std::string::npos)
        << lb->status().standardPageFetch;
    EXPECT_NE(lb->status().standardSelfFetch.find(" ok leaderboard=BetaLeaderboard score=750.5 rank=251"), std::string::npos)
        << lb->status().standardSelfFetch;
    EXPECT_EQ(lb->spawnedRows().size(), 100u);
    EXPECT_EQ(lb->latestStandardRank, 251);
    EXPECT_EQ(PlayersLabel(lb), "351 players competing");
    EXPECT_LT(lb->panel()->scrollView->normalizedPosition().y, 1.0f) << "scrolled down to the own row";
}

TEST_F(BoardPages, APendingJumpToTheLastPageGoesThereOnceTheTotalIsKnown) {
    LeaderboardManager* lb = BootWithPanel();
    const struct {
        const char* board;
        int players;
        int lastPage;
    } cases[] = {{"Board234", 234, 2}, {"Board200", 200, 1}, {"Board100", 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        Crowd(c.board, c.players - 1);  // and the player, whose world the catch-up sends
        lb->standardLeaderboardId = c.board;
        lb->NavigateToFirstPage();
        Run(1);
        lb->lastKnownStandardTotalPlayers.reset();  // as before any page came
        lb->NavigateToLastPage();
        Run(2);
        EXPECT_EQ(lb->currentStandardPageIndex(), c.lastPage);
        EXPECT_NE(lb->status().standardPageFetch.find(fmt::format(" page={} offset={} ", c.lastPage, c.lastPage * 100)),
                  std::string::npos)
            << lb->status().standardPageFetch;
        EXPECT_EQ(lb->lastKnownStandardTotalPlayers, c.players);
    }
}

TEST_F(BoardPages, WithoutATotalTheCountReadsADashAndTheLastPageIsRefused) {
    Crowd("BetaLeaderboard", 30);
    LeaderboardManager* lb = BootWithPanel();
    engine::Http::SetClient(std::make_shared<NoTotalClient>());
    lb->lastKnownStandardTotalPlayers.reset();
    lb->ShowProgressionLeaderboard();
    Run(2);
    EXPECT_EQ(PlayersLabel(lb), "- players competing");
    EXPECT_NE(lb->status().standardPageFetch.find(" results=31 total=?"), std::string::npos) << lb->status().standardPageFetch;
    EXPECT_EQ(lb->spawnedRows().size(), 31u) << "the page itself is drawn";
    EXPECT_FALSE(lb->lastKnownStandardTotalPlayers);

    engine::LogCapture log;
    lb->NavigateToLastPage();
    Run(2);
    EXPECT_TRUE(log.Contains(
        "[LB] Cannot jump to the last page because the leaderboard API does not report the total player count."));
    EXPECT_EQ(lb->currentStandardPageIndex(), 0);
}

TEST_F(BoardPages, ThePanelsSpeedrunBoardsComeOutSortedByBracketWorld) {
    LeaderboardManager* lb = Boot();
    LeaderboardUI* ui = BuildPanel();
    ui->speedrunLeaderboards = {{3, "SR_W3"}, {1, "SR_W1"}, {5, "SR_W5"}, {2, "SR_W2"}};
    lb->BindPanel(ui);
    std::vector<int> brackets;
    for (const auto& d : lb->speedrunLeaderboards) brackets.push_back(d.bracketWorld);
    EXPECT_EQ(brackets, (std::vector<int>{1, 2, 3, 5}));
}

TEST(BoardPageReading, NumbersOfAnotherTypeReadAsAbsentAndNeverThrow) {
    const struct {
        const char* body;
        bool read;
        int64_t offset;
        std::optional<int64_t> total;
    } cases[] = {
        {R"({"offset":200,"limit":100,"total":234,"results":[]})", true, 200, 234},
        {R"({"offset":"200","limit":100,"total":234,"results":[]})", true, 0, 234},
        {R"({"offset":0,"results":[]})", true, 0, std::nullopt},
        {R"({"total":1.5,"results":[]})", true, 0, std::nullopt},
        {R"({"total":-4,"results":[]})", true, 0, 0},
        {R"({"total":18446744073709551615,"results":[]})", true, 0, INT64_MAX},
        {R"({"total":5})", false, 0, std::nullopt},
        {R"({"total":5,"results":{}})", false, 0, std::nullopt},
        {"[]", false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::optional<BoardPage> page;
        ASSERT_NO_THROW(page = ReadBoardPage(c.body));
        ASSERT_EQ(page.has_value(), c.read);
        if (!page) continue;
        EXPECT_EQ(page->offset, c.offset);
        EXPECT_EQ(page->total, c.total);
    }
}

}  // namespace
