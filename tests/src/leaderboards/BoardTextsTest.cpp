/*
 * Pins the text and number formatting of the leaderboard screens by comparing static helpers of
 * LeaderboardManagerBody and LeaderboardRowUI with literal expected results. The BoardTexts cases
 * pass plain values, with the current time as an argument, so they need neither a running board
 * nor a wall clock. The row tests run on the engine fixture because fitting a name to a width
 * measures a real label.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "support/EngineFixture.h"

namespace {

using LB = LeaderboardManagerBody;

// The parts must form a real date, because the result of FromParts is dereferenced without a
// check.
engine::DateTime Utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return *engine::DateTime::FromParts(y, mo, d, h, mi, s, 0, engine::DateTimeKind::Utc);
}

// Ten stages make a world. A standard score of 10 reads as the 11th stage, "2-1", while an eternal
// score of 10 reads as the 10th, "1-10"; a standard 1 still gives "1-1". Halves go to the even
// neighbour, so 10.5 reads like 10 and 11.5 like 12. Zero, negative and non-finite scores fall
// back to "1-1".
TEST(BoardTexts, ScoresReadAsTheWorldStageAfterThem) {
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

TEST(BoardTexts, PagesLeaguesCountsAndDurations) {
    // Page indexes start at zero with 100 entries a page, so entry 101 opens page 1, and an empty
    // board still has page 0.
    EXPECT_EQ(LB::GetLastPageIndexFromTotal(100), 0);
    EXPECT_EQ(LB::GetLastPageIndexFromTotal(101), 1);
    EXPECT_EQ(LB::GetLastPageIndexFromTotal(0), 0);
    EXPECT_EQ(LB::GetLastPageIndexFromTotal(234), 2);
    const struct {
        int rank;
        RankTier tier;
    } tiers[] = {{0, RankTier::Diamond},    {100, RankTier::Diamond}, {101, RankTier::Emerald}, {300, RankTier::Emerald},
                 {301, RankTier::Platinum}, {700, RankTier::Gold},    {1000, RankTier::Silver}, {1001, RankTier::Bronze}};
    for (const auto& t : tiers) EXPECT_EQ(LB::GetTierForRankFallback(t.rank), t.tier) << t.rank;
    EXPECT_EQ(LB::GetTierSpriteTag(RankTier::Emerald), "<sprite name=\"RankedBanner_4\">");

    // An unknown count shows a dash, unlike a known zero, and being signed out hides even a known
    // count.
    EXPECT_EQ(LB::PlayersCountText(1, true), "1 player competing");
    EXPECT_EQ(LB::PlayersCountText(0, true), "0 players competing");
    EXPECT_EQ(LB::PlayersCountText(std::nullopt, true), "- players competing");
    EXPECT_EQ(LB::PlayersCountText(5, false), "Leaderboard: Sign in required");

    // Hours run past 24 instead of turning into days, and negative spans clamp to zero.
    EXPECT_EQ(LB::FormatDuration(engine::TimeSpan::FromHours(30)), "30:00:00");
    EXPECT_EQ(LB::FormatDuration(engine::TimeSpan::FromSeconds(27 * 3600 + 5 * 60 + 9)), "27:05:09");
    EXPECT_EQ(LB::FormatDuration(engine::TimeSpan::FromSeconds(-5)), "00:00:00");
    EXPECT_EQ(LB::FormatShortUtc(Utc(2026, 1, 7, 8, 0)), "Jan 7 08:00 UTC");
    EXPECT_EQ(LB::CountdownText(300), "Autorefresh in 05:00");
    EXPECT_EQ(LB::CountdownText(299.4f), "Autorefresh in 04:59");

    // Content of 5000 in a view of 1000 leaves 4000 to scroll, and 1 is the top. At 0.6, 1600 lies
    // above the view, which puts row 20 near its middle; row 3 is too close to the top to be
    // centred, so the result clamps to 1.
    EXPECT_FLOAT_EQ(LB::ScrollToPlayerPosition(20, 50, 5000, 1000), 0.6f);
    EXPECT_FLOAT_EQ(LB::ScrollToPlayerPosition(3, 50, 5000, 1000), 1.0f);
    EXPECT_FLOAT_EQ(LB::ScrollToPlayerPosition(20, 50, 800, 1000), 1.0f) << "nothing to scroll";
}

TEST(BoardTexts, AnEndedWindowNamesItselfAndTheNextOne) {
    // Tuesday 07:59: Saturday's window ended, Tuesday's opens in a minute.
    const engine::DateTime now = Utc(2026, 12, 29, 7, 59);
    EternalWaveWindow window;
    ASSERT_FALSE(EternalWaveSchedule::TryGetActiveWindow(now, window));
    // The window is named after the day it opens: Saturday's ends on Sunday, Dec 27, at 08:00.
    ASSERT_TRUE(EternalWaveSchedule::TryGetMostRecentlyEndedWindow(now, window));
    EXPECT_EQ(LB::EternalWaveHeaderText(&window, false), "Eternal Wave - Saturday (Archived)");
    const std::string timer = LB::EternalWaveTimerText(&window, false, now);
    EXPECT_EQ(timer, "Last ended: Dec 27 08:00 UTC | Next Tuesday in 00:01:00");
    EXPECT_EQ(LB::EternalWaveTimerText(nullptr, false, now), "No Eternal Wave window");
}

class RowCuts : public vtest::EngineTest {};

TEST_F(RowCuts, NamesAreCutByCharactersAndToTheLabelsWidth) {
    // The limit includes the two dots, so 6 keeps four letters; 0 means no limit.
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("Abcdefghijk", 6), "Abcd..");
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("Abcdefghijk", 2), "..");
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("Abcdefghijk", 0), "Abcdefghijk");
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("Abc", 6), "Abc");
    // Four two-byte characters with a limit of 3 keep one whole character plus the dots.
    EXPECT_EQ(LeaderboardRowUI::TruncateWithDoubleDot("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3), "\xC3\xA9..")
        << "a cut never splits a character";

    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::Label* label = engine::UiFactory::CreateLabel("Name", &canvas->transform(), "keep", 32);
    label->rectTransform()->sizeDelta = {160, 40};
    // Wrapping is on and the text is "keep" so that the last checks can tell whether measuring
    // restored both.
    label->wordWrap = true;
    const std::string wide = "WWWWWWWWWWWW";
    const std::string cut = LeaderboardRowUI::TruncateToFitWidthSingleLine(*label, wide, "..");
    ASSERT_LT(cut.size(), wide.size());
    EXPECT_EQ(cut.substr(cut.size() - 2), "..");
    // The longest prefix that fits: one more letter would not.
    label->wordWrap = false;
    label->SetText(cut);
    EXPECT_LE(label->preferredWidth(), 160);
    // The cut holds n letters and two dots, so size minus one is n + 1 letters, the next longer
    // candidate.
    label->SetText(wide.substr(0, cut.size() - 1) + "..");
    EXPECT_GT(label->preferredWidth(), 160);
    label->SetText("keep");
    label->wordWrap = true;
    EXPECT_EQ(LeaderboardRowUI::TruncateToFitWidthSingleLine(*label, "W", ".."), "W");
    EXPECT_EQ(label->text(), "keep") << "the label's settings come back";
    EXPECT_TRUE(label->wordWrap);
}

}  // namespace
