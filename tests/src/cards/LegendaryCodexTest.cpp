/*
 * Checks how the codex earns, spends, sums and stores levels for legendary prefixes. A test makes
 * a manager on a new game object, then either drives its calls or plants records straight into
 * progressData. The storage tests pass text through the preference key LegendaryCodexProgress,
 * which carries progress from one manager to the next, so they write that key before they call
 * MakeCodex. Expected stored text is compared as a whole string, which pins field names, field
 * order and record order together.
 */
#include "cards/LegendaryCodexManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "../app/save/SaveTestSupport.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"

namespace {

class LegendaryCodexTest : public savetest::SaveTest {
protected:
    // Registration runs after the base set-up. A test that calls Restart has to run this phase
    // again before it makes another codex.
    void SetUp() override {
        SaveTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    // The game object owns the component, so the returned pointer is good only until that object
    // is destroyed.
    static LegendaryCodexManager* MakeCodex() {
        return engine::GameObject::Create("LegendaryCodexManager")->AddComponent<LegendaryCodexManager>();
    }
};

TEST_F(LegendaryCodexTest, XpNeededPerLevel) {
    // The cost doubles up to level 4 (1, 2, 4, 8), then grows by 4 a level and stays at 20 from
    // level 7 on. Index 0 holds level 1, hence the level - 1 below.
    const int expected[] = {1, 2, 4, 8, 12, 16, 20, 20, 20};
    for (int level = 1; level <= 9; ++level)
        EXPECT_EQ((LegendaryPrefixProgress{LegendaryPrefix::ArrowHaste, level, 0}.GetXpToNextLevel()),
                  expected[level - 1])
            << "level " << level;
}

TEST_F(LegendaryCodexTest, DiscoverGainAndLevelUp) {
    LegendaryCodexManager* codex = MakeCodex();
    // Keeps each announced value in order, so a repeated or missing announcement shows up in the
    // comparison below.
    std::vector<bool> availability;
    auto sub = codex->OnLevelUpAvailabilityChanged.Subscribe([&](bool v) { availability.push_back(v); });
    int changes = 0;
    auto sub2 = codex->OnPrefixProgressChanged.Subscribe([&](LegendaryPrefix) { ++changes; });

    codex->DiscoverPrefix(LegendaryPrefix::ArrowHaste);
    EXPECT_EQ(codex->GetProgress(LegendaryPrefix::ArrowHaste).level, 1);
    // A discovered prefix starts at level 1 with no XP, and level 1 costs 1.
    EXPECT_FALSE(codex->GetProgress(LegendaryPrefix::ArrowHaste).CanLevelUp());
    codex->DiscoverPrefix(LegendaryPrefix::ArrowHaste);  // known: nothing
    EXPECT_EQ(changes, 1);

    // One XP meets the cost of level 1, which turns availability on. Levelling spends it, and
    // level 2 costs 2, so availability turns off again.
    codex->AddXp(LegendaryPrefix::ArrowHaste, 1);
    EXPECT_TRUE(codex->GetProgress(LegendaryPrefix::ArrowHaste).CanLevelUp());
    EXPECT_TRUE(codex->CanAnyAffixBeLeveledUp());
    codex->AttemptLevelUp(LegendaryPrefix::ArrowHaste);
    EXPECT_EQ(codex->GetProgress(LegendaryPrefix::ArrowHaste).level, 2);
    // The list starts with true, so the discovery above announced nothing: only a change of
    // availability is sent.
    EXPECT_EQ(availability, (std::vector<bool>{true, false}));

    // Undiscovered: the first XP discovers it and is lost.
    codex->AddXp(LegendaryPrefix::GlacialAura, 5);
    EXPECT_EQ(codex->GetProgress(LegendaryPrefix::GlacialAura).level, 1);
    EXPECT_EQ(codex->GetProgress(LegendaryPrefix::GlacialAura).currentXp, 0);

    // The rest carries over; too little XP changes nothing.
    codex->progressData[LegendaryPrefix::ThornGrowth] = {LegendaryPrefix::ThornGrowth, 3, 7};
    // Level 3 costs 4, so 7 XP leaves 3 at level 4. Level 4 costs 8, so the second attempt below
    // is refused and the 3 XP cannot buy a level.
    codex->AttemptLevelUp(LegendaryPrefix::ThornGrowth);
    EXPECT_EQ(codex->GetProgress(LegendaryPrefix::ThornGrowth).level, 4);
    EXPECT_EQ(codex->GetProgress(LegendaryPrefix::ThornGrowth).currentXp, 3);
    codex->AttemptLevelUp(LegendaryPrefix::ThornGrowth);
    EXPECT_EQ(codex->GetProgress(LegendaryPrefix::ThornGrowth).level, 4);

    // None is never recorded.
    codex->DiscoverPrefix(LegendaryPrefix::None);
    codex->AddXp(LegendaryPrefix::None, 3);
    codex->AttemptLevelUp(LegendaryPrefix::None);
    // Looks in the map itself, because a GetProgress lookup can add a record of its own, as the
    // restart test shows.
    EXPECT_EQ(codex->progressData.count(LegendaryPrefix::None), 0u);

    // 2 + 1 + 4 levels.
    EXPECT_EQ(codex->GetTotalCodexLevels(), 7);
    // For these 7 levels the bonuses come to 5 percent damage and 25 HP a level.
    EXPECT_FLOAT_EQ(codex->GetTotalFinalDamageBonusPercent(), 35.0f);
    EXPECT_EQ(codex->GetTotalFlatHpBonus(), engine::BigDouble(175.0));
}

TEST_F(LegendaryCodexTest, ProgressKeepsItsFormThroughARestart) {
    LegendaryCodexManager* codex = MakeCodex();
    // Planted in the order 16, 7 and, through the lookup below, 1. The stored text lists them as
    // 1, 7, 16, so records are written by prefix number and not by the order they were added.
    codex->progressData[LegendaryPrefix::ThornedBulwark] = {LegendaryPrefix::ThornedBulwark, 1, 0};
    codex->progressData[LegendaryPrefix::ArrowHaste] = {LegendaryPrefix::ArrowHaste, 3, 0};
    codex->AddXp(LegendaryPrefix::ArrowHaste, 1);
    codex->GetProgress(LegendaryPrefix::Chainlightning);  // a lookup's record is written too
    codex->SaveProgress();
    const std::string stored = MyGame::PPAdapter::GetString("LegendaryCodexProgress");
    EXPECT_EQ(stored,
              R"({"progressList":[{"prefix":1,"level":0,"currentXp":0},{"prefix":7,"level":3,"currentXp":1},)"
              R"({"prefix":16,"level":1,"currentXp":0}]})");

    // Shared by both slots.
    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    LegendaryCodexManager* again = MakeCodex();
    EXPECT_EQ(again->GetProgress(LegendaryPrefix::ArrowHaste).level, 3);
    EXPECT_EQ(again->GetProgress(LegendaryPrefix::ArrowHaste).currentXp, 1);
    // 3 + 1 levels; the record made by the lookup has level 0 and adds nothing.
    EXPECT_EQ(again->GetTotalCodexLevels(), 4);
}

TEST_F(LegendaryCodexTest, UnreadableOrDoubledRecords) {
    struct Case {
        const char* stored;
        int totalLevels;
    };
    // In the third text currentXp is absent and the records still read; the total is 2, not 9 or
    // 11, because a repeated prefix counts once. In the fourth, prefix number 99 still adds its 2
    // levels.
    const Case cases[] = {
        {"not json", 0},
        {"{}", 0},
        {R"({"progressList":[{"prefix":7,"level":2},{"prefix":7,"level":9}]})", 2},  // the first record
        {R"({"progressList":[{"prefix":99,"level":2,"currentXp":0}]})", 2},        // kept as it is
    };
    for (const Case& c : cases) {
        MyGame::PPAdapter::SetString("LegendaryCodexProgress", c.stored);
        LegendaryCodexManager* codex = MakeCodex();
        EXPECT_EQ(codex->GetTotalCodexLevels(), c.totalLevels) << c.stored;
        // Takes this manager down and lets a frame pass before the next case stores its text, so
        // that the cases do not overlap.
        engine::Destroy(codex->gameObject());
        Frame();
    }
}

// One stored prefix that did not read once emptied the whole codex, and the next save wrote
// the empty codex over every level; a prefix stored twice lost its second record.
TEST_F(LegendaryCodexTest, AStoredEntryThatDoesNotReadOrRepeatsAPrefixIsKeptAsStored) {
    MyGame::PPAdapter::SetString("LegendaryCodexProgress",
                                 R"({"progressList":[{"prefix":7,"level":3,"currentXp":1},{"prefix":2,"level":"high"},)"
                                 R"({"prefix":7,"level":9,"currentXp":0}]})");
    // Has to exist before the codex does, since the messages counted below come from reading the
    // stored text.
    engine::LogCapture log;
    LegendaryCodexManager* codex = MakeCodex();
    // Only the first entry counts: the second has text for its level and the third repeats prefix
    // 7. Those two account for the two log messages.
    EXPECT_EQ(codex->GetTotalCodexLevels(), 3);
    EXPECT_EQ(log.Count("kept unchanged"), 2);
    // Raises currentXp from 1 to 2, so the text compared below must come from a new save and
    // cannot be the old string left in place. The two entries kept as stored also hold their
    // positions.
    codex->AddXp(LegendaryPrefix::ArrowHaste, 1);
    codex->SaveProgress();
    EXPECT_EQ(MyGame::PPAdapter::GetString("LegendaryCodexProgress"),
              R"({"progressList":[{"prefix":7,"level":3,"currentXp":2},{"prefix":2,"level":"high"},)"
              R"({"prefix":7,"level":9,"currentXp":0}]})");
}

}  // namespace
