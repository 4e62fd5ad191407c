// The speedrun brackets of the board panel: their order, the chosen bracket, the dropdown
// and the texts of the header and clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardSpeedrunBrackets.h"
#include "leaderboards/LeaderboardUI.h"
#include "support/EngineFixture.h"

namespace {

using Brackets = LeaderboardSpeedrunBrackets;

// The two text tests above the engine ones use plain TEST because they call static functions; the
// tests that create game objects need this fixture.
class SpeedrunBrackets : public vtest::EngineTest {};

TEST(SpeedrunBracketTexts, AWorldFallsInTheLastBracketStartingAtOrBelowIt) {
    const std::vector<SpeedrunLeaderboardDefinition> brackets = {{1, "W1"}, {3, "W3"}, {10, "W10"}};
    struct Case {
        int world, index;
    };
    // The chosen entry is the last one whose world is not above the asked world. World 9 passes 1
    // and 3 but not 10, so it gives index 1; world 10 matches exactly and gives 2.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{9, 1}, Case{10, 2}, Case{500, 2}})
        EXPECT_EQ(Brackets::GetSpeedrunBracketIndexForWorld(brackets, c.world), c.index) << c.world;
    // An empty list gives -1 rather than 0, so a caller can tell that there is no entry to index.
    EXPECT_EQ(Brackets::GetSpeedrunBracketIndexForWorld({}, 5), -1) << "no brackets";
    // Above the first bracket's world only: a world below it still reads the first.
    EXPECT_EQ(Brackets::GetSpeedrunBracketIndexForWorld({{5, "W5"}}, 2), 0);
}

TEST(SpeedrunBracketTexts, TheBestTimeIsTheWeekMinusTheScoreClampedToIt) {
    struct Case {
        double score;
        const char* text;
    };
    // The score is the time left of a week: 7 * 24 * 3600 * 1000 = 604800000 ms. A run of 3723000
    // ms is 1 h, 2 min and 3 s. In the last row 604799000.4 rounds to 604799000, which leaves
    // exactly 1000 ms; without that rounding, 999.6 ms would be cut down to zero seconds.
    const Case cases[] = {
        {604800000.0 - 3723000.0, "Best 01:02:03"},
        {604800000.0, "Best 00:00:00"},
        {7e8, "Best 00:00:00"},  // above the week: no negative time
        {-5, "Best 168:00:00"},  // below zero: the whole week
        {604800000.0 - 999.6, "Best 00:00:01"},  // the score rounds to whole ms first
    };
    for (const Case& c : cases) EXPECT_EQ(Brackets::SpeedrunBestText(c.score), c.text) << c.score;
}

TEST_F(SpeedrunBrackets, SpeedrunBracketsAreSortedAndChosenFromThePreferredWorld) {
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    // The list is out of order on purpose, so the test can see that initialising sorts it in
    // place.
    lb->tuning().speedrunLeaderboards = {{10, "S10"}, {0, "S0"}, {5, "S5"}};
    struct Case {
        int preferred, index;
    };
    // Once sorted, the worlds are 0, 5 and 10. Preferred world 9 therefore lands on index 1, 99 on
    // index 2, and -3 falls back to the first.
    for (const Case c : {Case{0, 0}, Case{-3, 0}, Case{4, 0}, Case{5, 1}, Case{9, 1}, Case{99, 2}}) {
        SCOPED_TRACE(c.preferred);
        // The preference is static state and has to be set before the initialisation that reads
        // it.
        PrestigeSpeedrunTracker::SetPreferredBracket(c.preferred);
        lb->brackets().InitializeSpeedrunConfig(*lb, nullptr);
        EXPECT_EQ(lb->tuning().speedrunLeaderboards[0].leaderboardId, "S0") << "sorted by their first world";
        EXPECT_EQ(lb->brackets().currentSpeedrunIndex(), c.index);
    }
    // Index 7 is past the three brackets, so it ends on the last one, 2.
    lb->brackets().ApplySpeedrunBracket(*lb, 7, false, false);
    EXPECT_EQ(lb->brackets().currentSpeedrunIndex(), 2) << "clamped";
    // Index 2 is still selected here; initialising with an emptied list must reset it instead of
    // leaving it pointing past the end.
    lb->tuning().speedrunLeaderboards.clear();
    lb->brackets().InitializeSpeedrunConfig(*lb, nullptr);
    EXPECT_EQ(lb->brackets().currentSpeedrunIndex(), -1);
    EXPECT_EQ(LeaderboardSpeedrunBrackets::FormatSpeedrunTimerForLabel(-5), "00:00:00");
    // Hours do not wrap at a day: 30 h plus 61 s reads 30:01:01.
    EXPECT_EQ(LeaderboardSpeedrunBrackets::FormatSpeedrunTimerForLabel(30LL * 3600 * 1000 + 61 * 1000), "30:01:01");
}

TEST_F(SpeedrunBrackets, TheBracketDropdownNamesEachBracketByItsFirstWorld) {
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    engine::Canvas* canvas = engine::UiFactory::CreateCanvas("Canvas");
    auto* ui = engine::GameObject::Create("Board", &canvas->transform())->AddComponent<LeaderboardUI>();
    ui->speedrunBracketDropdown = engine::UiFactory::CreateDropdown("Bracket", &canvas->transform());
    lb->BindPanel(ui);
    EXPECT_EQ(ui->speedrunBracketDropdown->value(), -1) << "no brackets, no options";
    EXPECT_EQ(lb->brackets().currentSpeedrunIndex(), -1);
    // The brackets are set on the panel after its first binding, so the second call must pick them
    // up. They are out of order and one starts at world 0, which the label shows as World 1.
    ui->speedrunLeaderboards = {{3, "S3"}, {0, "S0"}};
    lb->BindPanel(ui);
    EXPECT_EQ(ui->speedrunBracketDropdown->options(), (std::vector<std::string>{"World 1", "World 3"}));
}

}  // namespace
