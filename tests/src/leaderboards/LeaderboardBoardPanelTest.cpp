// The board panel: its texts (scores as world stages, pages, leagues, counts, clocks, the
// eternal window's header), the rows' cuts, and the standard board's pages fetched from the
// services in process: the page that holds the player, the jump to the last page, a services
// answer without a total, the rows, the countdown.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardBoardPanel.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "leaderboards/LeaderboardUI.h"
#include "src/leaderboards/BoardServicesFixture.h"
#include "support/EngineFixture.h"

namespace {

using LB = LeaderboardBoardPanel;

engine::DateTime Utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return *engine::DateTime::FromParts(y, mo, d, h, mi, s, 0, engine::DateTimeKind::Utc);
}

TEST(LeaderboardBoardPanelTexts, ScoresReadAsTheWorldStageAfterThem) {
    // The cases fit a score rounded to a whole number n, halves to the even one: 10.5 to 10, 11.5
    // to 12. From 2 up the standard board shows world n / 10 + 1 and stage n % 10 + 1, so 37 reads
    // 4-8. The eternal board does the same with n - 1, so 37 reads 4-7. Scores of 1 or less, NaN
    // and infinity read 1-1.
    const struct {
        double score;
        const char* standard;
        const char* eternal;
    } cases[] = {
        {1, "1-1", "1-1"},   {2, "1-3", "1-2"},   {9, "1-10", "1-9"},   {10, "2-1", "1-10"}, {11, "2-2", "2-1"},
        {15, "2-6", "2-5"},  {37, "4-8", "4-7"},  {10.5, "2-1", "1-10"}, {11.5, "2-3", "2-2"}, {0, "1-1", "1-1"},
        {-3, "1-1", "1-1"},  {NAN, "1-1", "1-1"}, {INFINITY, "1-1", "1-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LB::FormatStandardWorldScore(c.score), c.standard) << c.score;
        EXPECT_EQ(LB::FormatEternalWaveScore(c.score), c.eternal) << c.score;
    }
}

TEST(LeaderboardBoardPanelTexts, PagesLeaguesCountsAndDurations) {
    // Pages hold 100 rows and count from 0: 100 players end on page (100 - 1) / 100 = 0, and the
    // 101st opens page 1. An empty board still has page 0.
    EXPECT_EQ(LB::GetLastPageIndexFromTotal(100), 0);
    EXPECT_EQ(LB::GetLastPageIndexFromTotal(101), 1);
    EXPECT_EQ(LB::GetLastPageIndexFromTotal(0), 0);
    EXPECT_EQ(LB::GetLastPageIndexFromTotal(234), 2);
    // Upper bounds belong to the better league: 100 is Diamond and 101 Emerald, 300 Emerald and
    // 301 Platinum, 1000 Silver and 1001 Bronze. Rank 0 falls to Diamond.
    const struct {
        int rank;
        RankTier tier;
    } tiers[] = {{0, RankTier::Diamond},    {100, RankTier::Diamond}, {101, RankTier::Emerald}, {300, RankTier::Emerald},
                 {301, RankTier::Platinum}, {700, RankTier::Gold},    {1000, RankTier::Silver}, {1001, RankTier::Bronze}};
    for (const auto& t : tiers) EXPECT_EQ(LB::GetTierForRankFallback(t.rank), t.tier) << t.rank;
    EXPECT_EQ(LB::GetTierSpriteTag(RankTier::Emerald), "<sprite name=\"RankedBanner_4\">");

    // Only a count of 1 takes the singular. An unknown count shows a dash and not 0, and signed
    // out the count is not shown even when known.
    EXPECT_EQ(LB::PlayersCountText(1, true), "1 player competing");
    EXPECT_EQ(LB::PlayersCountText(0, true), "0 players competing");
    EXPECT_EQ(LB::PlayersCountText(std::nullopt, true), "- players competing");
    EXPECT_EQ(LB::PlayersCountText(5, false), "Leaderboard: Sign in required");

    // Hours run on past a day, so 30 stays 30 and does not become a day and 6 hours. A negative
    // time reads as zero.
    EXPECT_EQ(LB::FormatDuration(engine::TimeSpan::FromHours(30)), "30:00:00");
    EXPECT_EQ(LB::FormatDuration(engine::TimeSpan::FromSeconds(27 * 3600 + 5 * 60 + 9)), "27:05:09");
    EXPECT_EQ(LB::FormatDuration(engine::TimeSpan::FromSeconds(-5)), "00:00:00");
    EXPECT_EQ(LB::FormatShortUtc(Utc(2026, 1, 7, 8, 0)), "Jan 7 08:00 UTC");
    EXPECT_EQ(LB::CountdownText(300), "Autorefresh in 05:00");
    EXPECT_EQ(LB::CountdownText(299.4f), "Autorefresh in 04:59");

    // 1 is the top of the list. With 5000 of content in a view of 1000 there are 4000 to scroll,
    // and 0.6 puts the view 0.4 x 4000 = 1600 down. A row near the top, such as 3, stays at 1.
    EXPECT_FLOAT_EQ(LB::ScrollToPlayerPosition(20, 50, 5000, 1000), 0.6f);
    EXPECT_FLOAT_EQ(LB::ScrollToPlayerPosition(3, 50, 5000, 1000), 1.0f);
    EXPECT_FLOAT_EQ(LB::ScrollToPlayerPosition(20, 50, 800, 1000), 1.0f) << "nothing to scroll";
}

TEST(LeaderboardBoardPanelTexts, AnEndedWindowNamesItselfAndTheNextOne) {
    // Tuesday 07:59: Saturday's window ended, Tuesday's opens in a minute.
    const engine::DateTime now = Utc(2026, 12, 29, 7, 59);
    EternalWaveWindow window;
    ASSERT_FALSE(EternalWaveSchedule::TryGetActiveWindow(now, window));
    ASSERT_TRUE(EternalWaveSchedule::TryGetMostRecentlyEndedWindow(now, window));
    EXPECT_EQ(LB::EternalWaveHeaderText(&window, false), "Eternal Wave - Saturday (Archived)");
    const std::string timer = LB::EternalWaveTimerText(&window, false, now);
    // Saturday's window closes on the following Sunday at 08:00, so the date shown is Dec 27. From
    // 07:59 to Tuesday's 08:00 is one minute.
    EXPECT_EQ(timer, "Last ended: Dec 27 08:00 UTC | Next Tuesday in 00:01:00");
    EXPECT_EQ(LB::EternalWaveTimerText(nullptr, false, now), "No Eternal Wave window");
}

// An empty fixture, used for its engine alone: measuring a name needs a live label.
class RowCuts : public vtest::EngineTest {};

TEST_F(RowCuts, NamesAreCutByCharactersAndToTheLabelsWidth) {
    // The two dots count towards the limit, so 6 leaves four letters, and 2 leaves the dots alone.
    // A limit of 0 means no cut.
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("Abcdefghijk", 6), "Abcd..");
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("Abcdefghijk", 2), "..");
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("Abcdefghijk", 0), "Abcdefghijk");
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("Abc", 6), "Abc");
    // Four letters of two bytes each: a limit of 3 leaves one letter and the dots. Counting bytes
    // would have cut the letter in half.
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3), "\xC3\xA9..")
        << "a cut never splits a character";

    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::Label* label = engine::UiFactory::CreateLabel("Name", &canvas->transform(), "keep", 32);
    label->rectTransform()->sizeDelta = {160, 40};
    // Wrap is on and the text is "keep" so that the end of the test can tell whether the cut put
    // both back after measuring.
    label->wordWrap = true;
    const std::string wide = "WWWWWWWWWWWW";
    const std::string cut = LeaderboardRowUI::TruncateToFitWidthSingleLine(*label, wide, "..");
    ASSERT_LT(cut.size(), wide.size());
    EXPECT_EQ(cut.substr(cut.size() - 2), "..");
    // The longest prefix that fits: one more letter would not.
    label->wordWrap = false;
    label->SetText(cut);
    EXPECT_LE(label->preferredWidth(), 160);
    // The cut name ends in two dots, so size - 2 letters were kept and size - 1 is one letter
    // more, which must be too wide.
    label->SetText(wide.substr(0, cut.size() - 1) + "..");
    EXPECT_GT(label->preferredWidth(), 160);
    label->SetText("keep");
    label->wordWrap = true;
    EXPECT_EQ(LeaderboardRowUI::TruncateToFitWidthSingleLine(*label, "W", ".."), "W");
    EXPECT_EQ(label->text(), "keep") << "the label's settings come back";
    EXPECT_TRUE(label->wordWrap);
}


using boardtest::BoardServicesTest;

// The services' pages with their "total" taken out, as a service that does not count.
class NoTotalClient : public engine::IHttpClient {
public:
    // The in-process answer is taken first, and only replies to requests with "/scores?" in their
    // address lose the total. Others pass unchanged, and the task is complete when it is returned.
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest request) override {
        engine::HttpResponse res = inner_.Answer(request);
        if (request.url.find("/scores?") != std::string::npos)
            res.body = std::regex_replace(res.body, std::regex(R"("total":[0-9]+,?)"), "");
        return engine::Task<engine::HttpResponse>::FromResult(std::move(res));
    }

private:
    engine::InProcessNetwork inner_;
};

class LeaderboardBoardPanelPages : public BoardServicesTest {
protected:
    // Boots and then binds a stock panel. Tests that must alter the panel beforehand call Boot and
    // BindPanel themselves, since binding reads the panel.
    LeaderboardManagerBody* BootWithPanel() {
        LeaderboardManagerBody* lb = Boot();
        lb->BindPanel(BuildPanel());
        return lb;
    }
    // Made-up players on a board, scoring 1000, 999, ...
    void Crowd(const std::string& board, int count) {
        std::vector<services::FakeEntry> fakes;
        // Scores fall by one from 1000, so player i stands at rank i + 1 until someone else joins.
        // The numbers are padded to six digits, which keeps the ids in order as text.
        for (int i = 0; i < count; ++i)
            fakes.push_back({fmt::format("{}-{:06}", board, i), fmt::format("Crowd_{}", i), 1000.0 - i});
        ASSERT_TRUE(live_->store().AddFakeEntries(board, fakes, 1798531200000));
    }
    static std::string PlayersLabel(LeaderboardManagerBody* lb) { return lb->panel()->serverLabel->text(); }
};

TEST_F(LeaderboardBoardPanelPages, TheFirstFetchShowsThePageHoldingThePlayerAndScrollsToTheirRow) {
    // The 350 score 1000 down to 651. A score of 750.5 lies under the 250 from 1000 to 751 and
    // above the 100 from 750 to 651, so it is 251st of 351, on page 250 / 100 = 2.
    Crowd("BetaLeaderboard", 350);
    LeaderboardManagerBody* lb = BootWithPanel();
    // Ahead of 100 players only: 0-based rank 250.
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 750.5)).Succeeded());
    lb->ShowProgressionLeaderboard();
    Run(2);
    EXPECT_EQ(lb->boardPanel().currentStandardPageIndex(), 2);
    EXPECT_NE(lb->submitter().status().standardPageFetch.find(" ok leaderboard=BetaLeaderboard page=2 offset=200 results=100 total=351"),
              std::string::npos)
        << lb->submitter().status().standardPageFetch;
    EXPECT_NE(lb->submitter().status().standardSelfFetch.find(" ok leaderboard=BetaLeaderboard score=750.5 rank=251"), std::string::npos)
        << lb->submitter().status().standardSelfFetch;
    EXPECT_EQ(lb->boardPanel().spawnedRows().size(), 100u);
    EXPECT_EQ(lb->latestStandardRank(), 251);
    EXPECT_EQ(PlayersLabel(lb), "351 players competing");
    EXPECT_LT(lb->panel()->scrollView->normalizedPosition().y, 1.0f) << "scrolled down to the own row";
}

TEST_F(LeaderboardBoardPanelPages, APendingJumpToTheLastPageGoesThereOnceTheTotalIsKnown) {
    LeaderboardManagerBody* lb = BootWithPanel();
    // The last page follows from the total: (234 - 1) / 100 = 2, (200 - 1) / 100 = 1 and (100 - 1)
    // / 100 = 0. The two exact hundreds guard against opening an empty page after the last full
    // one.
    const struct {
        const char* board;
        int players;
        int lastPage;
    } cases[] = {{"Board234", 234, 2}, {"Board200", 200, 1}, {"Board100", 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        Crowd(c.board, c.players - 1);  // and the player, whose world the catch-up sends
        lb->tuning().standardLeaderboardId = c.board;
        lb->boardPanel().NavigateToFirstPage(*lb);
        Run(1);
        // With the total unset the jump has no page to aim at, so it has to wait until a fetch
        // brings one.
        lb->boardPanel().SetStandardPlacementForTesting(lb->latestStandardRank(), std::nullopt);  // as before any page came
        lb->boardPanel().NavigateToLastPage(*lb);
        Run(2);
        EXPECT_EQ(lb->boardPanel().currentStandardPageIndex(), c.lastPage);
        EXPECT_NE(lb->submitter().status().standardPageFetch.find(fmt::format(" page={} offset={} ", c.lastPage, c.lastPage * 100)),
                  std::string::npos)
            << lb->submitter().status().standardPageFetch;
        EXPECT_EQ(lb->lastKnownStandardTotalPlayers(), c.players);
    }
}

TEST_F(LeaderboardBoardPanelPages, WithoutATotalTheCountReadsADashAndTheLastPageIsRefused) {
    Crowd("BetaLeaderboard", 30);
    LeaderboardManagerBody* lb = BootWithPanel();
    // Swapped in after the boot, and the total is cleared right after, so no count from an earlier
    // answer can fill in for the missing one.
    engine::Http::SetClient(std::make_shared<NoTotalClient>());
    lb->boardPanel().SetStandardPlacementForTesting(lb->latestStandardRank(), std::nullopt);
    lb->ShowProgressionLeaderboard();
    Run(2);
    EXPECT_EQ(PlayersLabel(lb), "- players competing");
    EXPECT_NE(lb->submitter().status().standardPageFetch.find(" results=31 total=?"), std::string::npos) << lb->submitter().status().standardPageFetch;
    EXPECT_EQ(lb->boardPanel().spawnedRows().size(), 31u) << "the page itself is drawn";
    EXPECT_FALSE(lb->lastKnownStandardTotalPlayers());

    // Listens from before the jump, since the refusal is seen only in the log and in the page
    // staying 0.
    engine::LogCapture log;
    lb->boardPanel().NavigateToLastPage(*lb);
    Run(2);
    EXPECT_TRUE(log.Contains(
        "[LB] Cannot jump to the last page because the leaderboard API does not report the total player count."));
    EXPECT_EQ(lb->boardPanel().currentStandardPageIndex(), 0);
}

TEST_F(LeaderboardBoardPanelPages, ThePanelsSpeedrunBoardsComeOutSortedByBracketWorld) {
    LeaderboardManagerBody* lb = Boot();
    LeaderboardUI* ui = BuildPanel();
    // Given out of order, and set before the bind, which carries the list over into the tuning.
    ui->speedrunLeaderboards = {{3, "SR_W3"}, {1, "SR_W1"}, {5, "SR_W5"}, {2, "SR_W2"}};
    lb->BindPanel(ui);
    std::vector<int> brackets;
    for (const auto& d : lb->tuning().speedrunLeaderboards) brackets.push_back(d.bracketWorld);
    EXPECT_EQ(brackets, (std::vector<int>{1, 2, 3, 5}));
}

TEST(LeaderboardBoardPanelPageReading, NumbersOfAnotherTypeReadAsAbsentAndNeverThrow) {
    // A field of the wrong type counts as missing: the text "200" gives offset 0 and 1.5 gives no
    // total. Whole numbers out of range are clamped instead, -4 to 0 and 2^64 - 1 to INT64_MAX.
    // Without an array of results the body is refused, and its offset and total here are not
    // compared.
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

TEST_F(LeaderboardBoardPanelPages, RowsCarryCrownsTheOwnStarInItsLeagueColourAndNamesCutWithTheirEscapesWhole) {
    // A name of wide letters and escaped characters, 12 long: cut to the label's width.
    const std::string wide = "W<WWWWWWWW&W";
    // The gap at 998 is left for the player, who then stands third, with the wide name fourth.
    ASSERT_TRUE(live_->store().AddFakeEntries(
        "BetaLeaderboard", {{"a0", "Ann", 1000}, {"b0", "Bob", 999}, {"c0", wide, 997}, {"d0", "Dee", 990}}, 1798531200000));
    LeaderboardManagerBody* lb = Boot();
    LeaderboardUI* ui = BuildPanel();
    // A narrow name column, so the twelve letters cannot all fit.
    auto* nameBox = ui->rowPrefab->GetComponent<LeaderboardRowUI>()->NameText->rectTransform();
    nameBox->sizeDelta = {260, nameBox->sizeDelta.y};
    lb->BindPanel(ui);
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 998)).Succeeded());  // third
    lb->ShowProgressionLeaderboard();
    Run(2);
    ASSERT_EQ(lb->boardPanel().spawnedRows().size(), 5u);
    // Looks the row up on every call, since a refresh draws the rows anew; i counts from 0, so
    // row(3) is rank 4.
    const auto row = [&](int i) { return lb->boardPanel().spawnedRows()[static_cast<size_t>(i)]->GetComponent<LeaderboardRowUI>(); };
    const engine::Color crowns[] = {{1, 0.84f, 0, 1}, {0.75f, 0.75f, 0.78f, 1}, {0.8f, 0.5f, 0.2f, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(row(i)->CrownImage->gameObject()->activeSelf()) << "rank " << i + 1;
        EXPECT_EQ(row(i)->CrownImage->color, crowns[i]) << "rank " << i + 1;
    }
    EXPECT_FALSE(row(3)->CrownImage->gameObject()->activeSelf());
    EXPECT_FALSE(row(2)->StarImage->gameObject()->activeSelf()) << "the own row in the top three wears the crown, no star";

    const std::string name = row(3)->NameText->plainText();
    ASSERT_EQ(name.substr(0, 6), "  4.  ");
    // Six characters of rank, at least one of the name and the two dots make 9; below, size - 8 is
    // the number of name characters kept.
    ASSERT_GE(name.size(), 9u);
    EXPECT_EQ(name.substr(name.size() - 2), "..") << name;
    // plainText shows the name without its escapes, so the kept part has to match the start of the
    // typed name. An escape cut in half would show up here as stray characters.
    EXPECT_EQ(name.substr(6, name.size() - 8), wide.substr(0, name.size() - 8)) << "every kept character shows as typed";
    EXPECT_LT(name.size() - 8, wide.size());
    EXPECT_EQ(name.substr(6, 2), "W<") << "the escaped character survives the cut";

    // Fifth: the own row's star in its league's colour, with the league's name.
    ASSERT_TRUE(Await(ServicesClient::Instance->AddScore("BetaLeaderboard", 999.5)).Succeeded());
    // 2000, 1999 and 1998 go above the 1000, and the own 999.5 follows as fifth, just ahead of the
    // 999. That takes the own row out of the crowned three, where no star is shown.
    ASSERT_TRUE(live_->store().AddFakeEntries("BetaLeaderboard", {{"e0", "Eve", 2000}, {"f0", "Fay", 1999}, {"g0", "Gus", 1998}},
                                              1798531200000));
    lb->RefreshNow();
    Run(2);
    ASSERT_EQ(lb->boardPanel().spawnedRows().size(), 8u);
    LeaderboardRowUI* own = row(4);
    EXPECT_TRUE(own->StarImage->gameObject()->activeSelf());
    EXPECT_EQ(own->StarImage->color, lb->boardPanel().GetLeagueColorForTier(RankTier::Diamond));
    EXPECT_EQ(own->LeagueText->text(), "Diamond");
    EXPECT_FALSE(row(3)->StarImage->gameObject()->activeSelf());
}

TEST_F(LeaderboardBoardPanelPages, TheBuildButtonSitsJustAfterTheDrawnNameAndNeverPastItsField) {
    LeaderboardManagerBody* lb = BootWithPanel();
    auto* templ = lb->panel()->rowPrefab->GetComponent<LeaderboardRowUI>();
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
        // Changed on the template, because the drawn rows are made from it. A character limit of 0
        // means none.
        templ->AutoTruncateToWidth = c.cutToFit;
        templ->MaxNameCharacters = c.cutToFit ? 12 : 0;
        lb->tuning().showBossCardDetailsOnNameClick = c.buttons;
        lb->boardPanel().DrawStandardPageForBenchmark(*lb, {BoardEntry{"p0", c.name, 0, 12, "", {}}}, 0);
        ASSERT_EQ(lb->boardPanel().spawnedRows().size(), 1u);
        auto* row = lb->boardPanel().spawnedRows()[0]->GetComponent<LeaderboardRowUI>();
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
        // A short name ends where its text ends, a long one at the edge of the narrowed field; the
        // button follows whichever is nearer.
        const float drawn = std::min(row->NameText->preferredWidth(), field - 61);
        // The button is placed by its centre, so half of 56 comes off to get its left edge.
        EXPECT_FLOAT_EQ(button->anchoredPosition.x - 28, left + drawn + 5);
        EXPECT_FLOAT_EQ(button->anchoredPosition.y, name->anchoredPosition.y);
        EXPECT_EQ(button->sizeDelta, (engine::Vector2{56, 56}));
        if (!c.cutToFit) {
            EXPECT_GT(row->NameText->preferredWidth(), field - 61) << "a name past its field";
        }
    }
}

TEST_F(LeaderboardBoardPanelPages, RightAfterAFetchTheCountdownReadsFiveMinutesAndASecondLaterOneLess) {
    LeaderboardManagerBody* lb = BootWithPanel();
    lb->ShowProgressionLeaderboard();
    Run(3);
    engine::Label* countdown = lb->panel()->refreshTextButton.get();
    // The clock has to have left 05:00 first; otherwise the wait below would end at once without
    // the refresh having done anything.
    ASSERT_NE(countdown->text(), "Autorefresh in 05:00");
    lb->RefreshNow();
    for (int i = 0; i < 100 && countdown->text() != "Autorefresh in 05:00"; ++i) Frame(0.05f);
    ASSERT_EQ(countdown->text(), "Autorefresh in 05:00");
    std::string next;
    // Takes the first text that differs, looking every 0.05 s for up to 2 s, so a jump from 05:00
    // to 04:58 would be caught.
    for (int i = 0; i < 40 && (next = countdown->text()) == "Autorefresh in 05:00"; ++i) Frame(0.05f);
    EXPECT_EQ(next, "Autorefresh in 04:59") << "no second is skipped";
}

TEST_F(LeaderboardBoardPanelPages, ACountLeftInsideTheStandardViewMovesAboveBothViewsWhereItWas) {
    LeaderboardManagerBody* lb = Boot();
    LeaderboardUI* ui = BuildPanel();
    engine::Transform& standard = ui->standardContainer->transform();
    engine::Transform* above = standard.parent();
    // Passing true keeps the label's world position while its parent changes, so the bind's own
    // move can be checked against the same spot.
    ui->serverLabel->transform().SetParent(&standard, true);
    const auto where = ui->serverLabel->transform().position();
    lb->BindPanel(ui);
    EXPECT_EQ(ui->serverLabel->transform().parent(), above);
    EXPECT_EQ(ui->serverLabel->transform().position(), where);
    lb->ShowEternalWaveLeaderboard();
    // activeInHierarchy is false as soon as one ancestor is off, so a count left under a hidden
    // standard container would fail here.
    EXPECT_TRUE(ui->serverLabel->gameObject()->activeInHierarchy()) << "shown in the eternal view too";
}

}  // namespace
