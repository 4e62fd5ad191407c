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
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "leaderboards/LeaderboardUI.h"
#include "src/leaderboards/BoardServicesFixture.h"

namespace {

using boardtest::BoardServicesTest;

// The services' pages with their "total" taken out, as a service that does not count.
class NoTotalClient : public engine::IHttpClient {
public:
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest request) override {
        engine::HttpResponse res = inner_.Answer(request);
        // Only score pages asked for with a query are altered; other answers pass through as they
        // are. The pattern takes the comma after the number too, so the fields that follow still
        // parse.
        if (request.url.find("/scores?") != std::string::npos)
            res.body = std::regex_replace(res.body, std::regex(R"("total":[0-9]+,?)"), "");
        // The answer is computed on the spot and handed back as a finished task, so no network
        // delay is involved.
        return engine::Task<engine::HttpResponse>::FromResult(std::move(res));
    }

private:
    engine::InProcessNetwork inner_;
};

class BoardPages : public BoardServicesTest {
protected:
    LeaderboardManagerBody* BootWithPanel() {
        LeaderboardManagerBody* lb = Boot();
        lb->BindPanel(BuildPanel());
        return lb;
    }
    // Made-up players on a board, scoring 1000, 999, ...
    void Crowd(const std::string& board, int count) {
        // Player i scores 1000 - i, so with nobody else on the board i is also the 0-based rank.
        // The zero-padded index keeps the ids distinct, and the board's name in front keeps them
        // apart between boards.
        std::vector<services::FakeEntry> fakes;
        for (int i = 0; i < count; ++i)
            fakes.push_back({fmt::format("{}-{:06}", board, i), fmt::format("Crowd_{}", i), 1000.0 - i});
        ASSERT_TRUE(live_->store().AddFakeEntries(board, fakes, 1798531200000));
    }
    static std::string PlayersLabel(LeaderboardManagerBody* lb) { return lb->panel()->serverLabel->text(); }
};

// The crowd scores 1000 down to 651. 750.5 falls between 751 and 750, so no tie arises and exactly
// 250 players are ahead.
TEST_F(BoardPages, TheFirstFetchShowsThePageHoldingThePlayerAndScrollsToTheirRow) {
    Crowd("BetaLeaderboard", 350);
    LeaderboardManagerBody* lb = BootWithPanel();
    // Ahead of 100 players only: 0-based rank 250.
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 750.5)).Succeeded());
    lb->ShowProgressionLeaderboard();
    Run(2);
    // With 100 rows to a page, 0-based rank 250 lies on page 250 / 100 = 2, which starts at offset
    // 200. The status text gives the rank counted from one, hence 251.
    EXPECT_EQ(lb->currentStandardPageIndex(), 2);
    EXPECT_NE(lb->submitter().status().standardPageFetch.find(" ok leaderboard=BetaLeaderboard page=2 offset=200 results=100 total=351"),
              std::string::npos)
        << lb->submitter().status().standardPageFetch;
    EXPECT_NE(lb->submitter().status().standardSelfFetch.find(" ok leaderboard=BetaLeaderboard score=750.5 rank=251"), std::string::npos)
        << lb->submitter().status().standardSelfFetch;
    EXPECT_EQ(lb->spawnedRows().size(), 100u);
    EXPECT_EQ(lb->latestStandardRank, 251);
    EXPECT_EQ(PlayersLabel(lb), "351 players competing");
    // A vertical position of 1 is the top of the list, so anything lower means the view has
    // scrolled.
    EXPECT_LT(lb->panel()->scrollView->normalizedPosition().y, 1.0f) << "scrolled down to the own row";
}

// The last page is (players - 1) / 100: 233 / 100 gives 2, 199 / 100 gives 1 and 99 / 100 gives 0.
// The exact multiples matter, since a plain 200 / 100 would land on an empty page 2.
TEST_F(BoardPages, APendingJumpToTheLastPageGoesThereOnceTheTotalIsKnown) {
    LeaderboardManagerBody* lb = BootWithPanel();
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
        // With the total forgotten, the jump cannot work out its page at once; it has to wait
        // until a fetch brings the count.
        lb->lastKnownStandardTotalPlayers.reset();  // as before any page came
        lb->NavigateToLastPage();
        Run(2);
        EXPECT_EQ(lb->currentStandardPageIndex(), c.lastPage);
        EXPECT_NE(lb->submitter().status().standardPageFetch.find(fmt::format(" page={} offset={} ", c.lastPage, c.lastPage * 100)),
                  std::string::npos)
            << lb->submitter().status().standardPageFetch;
        EXPECT_EQ(lb->lastKnownStandardTotalPlayers, c.players);
    }
}

TEST_F(BoardPages, WithoutATotalTheCountReadsADashAndTheLastPageIsRefused) {
    Crowd("BetaLeaderboard", 30);
    LeaderboardManagerBody* lb = BootWithPanel();
    // The client is swapped after the boot, so the game starts with normal answers and the fetches
    // from here on lack a total.
    engine::Http::SetClient(std::make_shared<NoTotalClient>());
    // A total left by an earlier fetch would hide the missing one.
    lb->lastKnownStandardTotalPlayers.reset();
    lb->ShowProgressionLeaderboard();
    Run(2);
    EXPECT_EQ(PlayersLabel(lb), "- players competing");
    // The 31 results are the 30 made-up players and the player's own entry.
    EXPECT_NE(lb->submitter().status().standardPageFetch.find(" results=31 total=?"), std::string::npos) << lb->submitter().status().standardPageFetch;
    EXPECT_EQ(lb->spawnedRows().size(), 31u) << "the page itself is drawn";
    EXPECT_FALSE(lb->lastKnownStandardTotalPlayers);

    engine::LogCapture log;
    lb->NavigateToLastPage();
    Run(2);
    EXPECT_TRUE(log.Contains(
        "[LB] Cannot jump to the last page because the leaderboard API does not report the total player count."));
    // The refused jump leaves the view on the page it was showing.
    EXPECT_EQ(lb->currentStandardPageIndex(), 0);
}

TEST_F(BoardPages, ThePanelsSpeedrunBoardsComeOutSortedByBracketWorld) {
    LeaderboardManagerBody* lb = Boot();
    LeaderboardUI* ui = BuildPanel();
    // The list is given out of order and before BindPanel, which is where the board client takes
    // it over and sorts it.
    ui->speedrunLeaderboards = {{3, "SR_W3"}, {1, "SR_W1"}, {5, "SR_W5"}, {2, "SR_W2"}};
    lb->BindPanel(ui);
    std::vector<int> brackets;
    for (const auto& d : lb->speedrunLeaderboards) brackets.push_back(d.bracketWorld);
    EXPECT_EQ(brackets, (std::vector<int>{1, 2, 3, 5}));
}

// A page needs an object with an array under "results"; otherwise nothing is returned. Within a
// page, an offset of the wrong type reads as 0 and a total of the wrong type, such as 1.5, as
// absent. Whole totals out of range are held to the nearest end: -4 becomes 0, and
// 18446744073709551615 becomes INT64_MAX.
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
        // A refused body has no page to look into, so the field checks are skipped.
        if (!page) continue;
        EXPECT_EQ(page->offset, c.offset);
        EXPECT_EQ(page->total, c.total);
    }
}

TEST_F(BoardPages, RowsCarryCrownsTheOwnStarInItsLeagueColourAndNamesCutWithTheirEscapesWhole) {
    // A name of wide letters and escaped characters, 12 long: cut to the label's width.
    const std::string wide = "W<WWWWWWWW&W";
    // With the player's 998 added below, the order is Ann 1000, Bob 999, the player, the wide name
    // at 997 and Dee at 990. The wide name is thus the fourth row, index 3.
    ASSERT_TRUE(live_->store().AddFakeEntries(
        "BetaLeaderboard", {{"a0", "Ann", 1000}, {"b0", "Bob", 999}, {"c0", wide, 997}, {"d0", "Dee", 990}}, 1798531200000));
    LeaderboardManagerBody* lb = Boot();
    LeaderboardUI* ui = BuildPanel();
    // A narrow name column, so the twelve letters cannot all fit.
    auto* nameBox = ui->rowPrefab->GetComponent<LeaderboardRowUI>()->NameText->rectTransform();
    // The prefab is narrowed before the panel is bound, so the rows made from it take the new
    // width; the height is kept.
    nameBox->sizeDelta = {260, nameBox->sizeDelta.y};
    lb->BindPanel(ui);
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 998)).Succeeded());  // third
    lb->ShowProgressionLeaderboard();
    Run(2);
    ASSERT_EQ(lb->spawnedRows().size(), 5u);
    const auto row = [&](int i) { return lb->spawnedRows()[static_cast<size_t>(i)]->GetComponent<LeaderboardRowUI>(); };
    const engine::Color crowns[] = {{1, 0.84f, 0, 1}, {0.75f, 0.75f, 0.78f, 1}, {0.8f, 0.5f, 0.2f, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(row(i)->CrownImage->gameObject()->activeSelf()) << "rank " << i + 1;
        EXPECT_EQ(row(i)->CrownImage->color, crowns[i]) << "rank " << i + 1;
    }
    EXPECT_FALSE(row(3)->CrownImage->gameObject()->activeSelf());
    EXPECT_FALSE(row(2)->StarImage->gameObject()->activeSelf()) << "the own row in the top three wears the crown, no star";

    const std::string name = row(3)->NameText->plainText();
    // The rank prefix takes six characters, so the name starts at index 6.
    ASSERT_EQ(name.substr(0, 6), "  4.  ");
    // Six for the prefix and two for the dots leave size - 8 letters of the name. At least 9
    // guarantees one letter and keeps that unsigned subtraction from wrapping round.
    ASSERT_GE(name.size(), 9u);
    EXPECT_EQ(name.substr(name.size() - 2), "..") << name;
    // Traced with a drawn text of 14 characters: 14 - 8 = 6 letters are kept, and they must equal
    // the first six typed, "W<WWWW".
    EXPECT_EQ(name.substr(6, name.size() - 8), wide.substr(0, name.size() - 8)) << "every kept character shows as typed";
    EXPECT_LT(name.size() - 8, wide.size());
    // The name holds a character that needs escaping in the label's text. A cut through the middle
    // of an escape would show up here as a broken piece in place of "<".
    EXPECT_EQ(name.substr(6, 2), "W<") << "the escaped character survives the cut";

    // Fifth: the own row's star in its league's colour, with the league's name.
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 999.5)).Succeeded());
    // Three new leaders at 2000, 1999 and 1998 push Ann to fourth, and 999.5 puts the player just
    // behind her 1000. That makes the own row index 4, outside the crowned top three, where the
    // star can show.
    ASSERT_TRUE(live_->store().AddFakeEntries("BetaLeaderboard", {{"e0", "Eve", 2000}, {"f0", "Fay", 1999}, {"g0", "Gus", 1998}},
                                              1798531200000));
    // The rows on screen date from the earlier fetch, so the new scores appear only after another
    // one.
    lb->RefreshNow();
    Run(2);
    ASSERT_EQ(lb->spawnedRows().size(), 8u);
    LeaderboardRowUI* own = row(4);
    EXPECT_TRUE(own->StarImage->gameObject()->activeSelf());
    EXPECT_EQ(own->StarImage->color, lb->GetLeagueColorForTier(RankTier::Diamond));
    EXPECT_EQ(own->LeagueText->text(), "Diamond");
    // Ann's row is also without a crown, yet it gets no star, because the star belongs to the
    // player's own row.
    EXPECT_FALSE(row(3)->StarImage->gameObject()->activeSelf());
}

TEST_F(BoardPages, TheBuildButtonSitsJustAfterTheDrawnNameAndNeverPastItsField) {
    LeaderboardManagerBody* lb = BootWithPanel();
    auto* templ = lb->panel()->rowPrefab->GetComponent<LeaderboardRowUI>();
    // The full width is read from the template, before a drawn row gives up room for its button.
    const float field = templ->NameText->rectTransform()->sizeDelta.x;
    const float left = templ->NameText->rectTransform()->anchoredPosition.x;  // pinned at its left edge
    // Uncut: no character limit and no cut to the field, so the name runs past it.
    const struct {
        std::string name;
        bool cutToFit;
        bool buttons;
    } cases[] = {{"Al", true, true}, {"WWWWWWWWWWWW", true, true}, {std::string(30, 'W'), false, true}, {"Al", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (c.cutToFit ? " cut" : " uncut") + (c.buttons ? "" : " without buttons"));
        // The template is changed before drawing, so the row made from it follows this case's
        // settings.
        templ->AutoTruncateToWidth = c.cutToFit;
        templ->MaxNameCharacters = c.cutToFit ? 12 : 0;
        lb->showBossCardDetailsOnNameClick = c.buttons;
        // The page is drawn straight from the given entry, so no fetch takes part in the layout.
        lb->DrawStandardPageForBenchmark({BoardEntry{"p0", c.name, 0, 12, ""}}, 0);
        ASSERT_EQ(lb->spawnedRows().size(), 1u);
        auto* row = lb->spawnedRows()[0]->GetComponent<LeaderboardRowUI>();
        engine::RectTransform* name = row->NameText->rectTransform();
        engine::RectTransform* button = row->BuildButton->GetComponent<engine::RectTransform>();
        if (!c.buttons) {
            EXPECT_FALSE(row->BuildButton->gameObject()->activeSelf());
            EXPECT_FLOAT_EQ(name->sizeDelta.x, field) << "no room is taken without the button";
            continue;
        }
        ASSERT_TRUE(row->BuildButton->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(name->sizeDelta.x, field - 61) << "the button's 56 and the gap of 5";
        EXPECT_FLOAT_EQ(name->anchoredPosition.x, left) << "the name keeps its left edge";
        // A name wider than its field counts as ending at the field's edge, so the button never
        // moves further right than that.
        const float drawn = std::min(row->NameText->preferredWidth(), field - 61);
        // The button's anchored position is its centre, so taking off 28, half of 56, gives its
        // left edge. With left 0 and a field of 300, a name 40 wide puts that edge at 45. An
        // overlong name is held to 239, so the button spans 244 to 300 and ends where the field
        // does.
        EXPECT_FLOAT_EQ(button->anchoredPosition.x - 28, left + drawn + 5);
        EXPECT_FLOAT_EQ(button->anchoredPosition.y, name->anchoredPosition.y);
        EXPECT_EQ(button->sizeDelta, (engine::Vector2{56, 56}));
        if (!c.cutToFit) EXPECT_GT(row->NameText->preferredWidth(), field - 61) << "a name past its field";
    }
}

TEST_F(BoardPages, RightAfterAFetchTheCountdownReadsFiveMinutesAndASecondLaterOneLess) {
    LeaderboardManagerBody* lb = BootWithPanel();
    lb->ShowProgressionLeaderboard();
    Run(3);
    engine::Label* countdown = lb->panel()->refreshTextButton.get();
    // Three seconds on, the text must have left 05:00. Otherwise the loop below would stop at once
    // and prove nothing about the refresh.
    ASSERT_NE(countdown->text(), "Autorefresh in 05:00");
    lb->RefreshNow();
    // Waits up to 100 frames of 0.05 s, 5 seconds in all, for the fetch to finish and restart the
    // countdown.
    for (int i = 0; i < 100 && countdown->text() != "Autorefresh in 05:00"; ++i) Frame(0.05f);
    ASSERT_EQ(countdown->text(), "Autorefresh in 05:00");
    std::string next;
    // The condition stores each reading before comparing it, so next ends as the first text that
    // differs. Frames of 0.05 s are far shorter than a second, so a jump straight to 04:58 would
    // be caught.
    for (int i = 0; i < 40 && (next = countdown->text()) == "Autorefresh in 05:00"; ++i) Frame(0.05f);
    EXPECT_EQ(next, "Autorefresh in 04:59") << "no second is skipped";
}

TEST_F(BoardPages, ACountLeftInsideTheStandardViewMovesAboveBothViewsWhereItWas) {
    LeaderboardManagerBody* lb = Boot();
    LeaderboardUI* ui = BuildPanel();
    engine::Transform& standard = ui->standardContainer->transform();
    engine::Transform* above = standard.parent();
    // Passing true keeps the label's world position while its parent changes. The position is
    // recorded after this step, as the place BindPanel has to preserve.
    ui->serverLabel->transform().SetParent(&standard, true);
    const auto where = ui->serverLabel->transform().position();
    lb->BindPanel(ui);
    EXPECT_EQ(ui->serverLabel->transform().parent(), above);
    EXPECT_EQ(ui->serverLabel->transform().position(), where);
    // Switching views is the real test of the move: a label still inside the standard container
    // would depend on that container being shown.
    lb->ShowEternalWaveLeaderboard();
    EXPECT_TRUE(ui->serverLabel->gameObject()->activeInHierarchy()) << "shown in the eternal view too";
}

}  // namespace
