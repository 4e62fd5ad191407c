// The flask draw's rules without a game scene: rates and their legend, the rarity roll
// through the flask (the roll and its pity on their own: FlaskRarityRollTest), the level rise
// and gold durations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskSaveKeys.h"
#include "src/flask/FlaskTestSupport.h"

namespace {

using flasktest::DefaultLevels;

// Checks the numbers behind a draw: the rates a level shows, how charge time shifts them, how
// durations are written and how draws raise the level. Most tests change the flask's tuning or its
// draw count, call one method, and read the legend text, the rates or the level. OneLevel makes a
// flask with a single level, so a wrong level number has just one place to land. The random
// source, the bank and the saved values are global; the fixture installs a scripted source after
// the base setup and removes it before the base teardown.
class FlaskDrawRules : public flasktest::FlaskTest {
protected:
    void SetUp() override {
        FlaskTest::SetUp();
        Bound(MakeBank(), 20, 1);
        random = std::make_shared<engine::ScriptedRandom>();
        engine::Random::SetSource(random);
    }
    void TearDown() override {
        // The source is global, so the script is taken out before the next test can draw from it.
        engine::Random::SetSource(nullptr);
        FlaskTest::TearDown();
    }
    // One level with the given chances and unlocked rarities, legend label attached.
    FlaskManagerBody* OneLevel(RaritySpawnChances chances, std::vector<Rarity> unlocked, bool boost = false) {
        auto levels = DefaultLevels();
        // With one level in the list, both ends of the level range fall on level 1.
        levels.resize(1);
        levels[0].chances = chances;
        levels[0].unlockedRarities = std::move(unlocked);
        return MakeFlask(levels, 0, [boost](FlaskManagerBody& f) {
            // The boost is set in both directions, so the tests do not depend on the tuning's
            // default.
            Retune(f, [&](FlaskTuning& t) { t.increaseLegendaryChanceForLongChargeDurations = boost; });
            FlaskDrawPanel::Views v;
            v.legendText = engine::UiFactory::CreateLabel("Legend", nullptr, "");
            f.drawPanel.Bind(std::move(v));
        });
    }
    Rarity RollAt(FlaskManagerBody* flask, float value01) {
        random->Values({value01});
        return flask->GetRandomRarityWithPityAndLevel();
    }
    static RaritySpawnChances Chances(float c, float u, float r, float e, float l) {
        RaritySpawnChances x;
        x.commonChance = c;
        x.uncommonChance = u;
        x.rareChance = r;
        x.epicChance = e;
        x.legendaryChance = l;
        return x;
    }
    std::shared_ptr<engine::ScriptedRandom> random;
};

const std::vector<Rarity> kAll{Rarity::Common, Rarity::Uncommon, Rarity::Rare, Rarity::Epic, Rarity::Legendary};

TEST_F(FlaskDrawRules, TheLegendShowsTheLevelsRatesInRarityColours) {
    FlaskManagerBody* plain = OneLevel(Chances(50, 25, 15, 8, 2), kAll, false);
    plain->drawPanel.UpdateLegendUI(*plain, 1);
    EXPECT_EQ(plain->drawPanel.Bound().legendText->text(),
              "<size=200%>Level 1</size>\n\n<size=90%>Card Draw Rates</size>\n"
              "<color=#808080>50.00%</color>   <color=#00FF00>25.00%</color>   <color=#99CCFF>15.00%</color>   "
              "<color=#A336ED>8.00%</color>   <color=#FFA300>2.00%</color>");
    // UpdateLegendUI counts levels from one and holds the number inside the list: 0 is raised to
    // 1, and 7 is lowered to the single level there is.
    plain->drawPanel.UpdateLegendUI(*plain, 0);
    EXPECT_NE(plain->drawPanel.Bound().legendText->text().find("Level 1<"), std::string::npos) << "level 0 shows level 1";
    plain->drawPanel.UpdateLegendUI(*plain, 7);
    EXPECT_NE(plain->drawPanel.Bound().legendText->text().find("Level 1<"), std::string::npos) << "past the list shows the last";
}

TEST_F(FlaskDrawRules, ALongChargeRaisesTheLegendaryRateAtTheLowerRatesCost) {
    // Level 1's charge takes half a minute by default: t = 0.5 / 60 of the way to 8 %.
    FlaskManagerBody* boosted = OneLevel(Chances(50, 25, 15, 8, 2), kAll, true);
    boosted->drawPanel.UpdateLegendUI(*boosted, 1);
    const std::string& text = boosted->drawPanel.Bound().legendText->text();
    // The way from 2 to 8 is 6, and 6 * 0.5 / 60 is 0.05. Legendary gains it, 2.05, and Epic pays
    // it first, 8 - 0.05 = 7.95.
    EXPECT_NE(text.find("<color=#A336ED>7.95%</color>"), std::string::npos) << text;
    EXPECT_NE(text.find("<color=#FFA300>2.05%</color>"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(boosted->Tuning().levelConfigs[0].chances.legendaryChance, 2) << "the configured rates stay as they are";

    // A level of an hour or more reaches the floor; the amount runs past an empty Epic into Rare.
    Retune(*boosted, [&](FlaskTuning& t) {
        // 90 minutes is held at the full way, so Legendary gains 6 and ends at 8. Epic can pay
        // only its 1, and Rare pays the other 5: 15 - 5 = 10.
        t.levelConfigs[0].minutesPerCharge = 90;
        t.levelConfigs[0].chances = Chances(50, 25, 15, 1, 2);
    });
    // Index 0 is level 1 here, while UpdateLegendUI takes the level's number.
    RaritySpawnChances c = boosted->GetRarityChancesForLevel(0);
    EXPECT_FLOAT_EQ(c.legendaryChance, 8);
    EXPECT_FLOAT_EQ(c.epicChance, 0);
    EXPECT_FLOAT_EQ(c.rareChance, 10);
    Retune(*boosted, [&](FlaskTuning& t) {
        // Divided by 1, half a minute is half the way: 2 + 0.5 * 6 = 5. Dividing by 0.2 would
        // overshoot the full way and give 8.
        t.legendaryChanceMaxBonusAtMinutes = 0.2f;  // below 1 divides by 1
        t.levelConfigs[0].minutesPerCharge = 0.5f;
    });
    EXPECT_FLOAT_EQ(boosted->GetRarityChancesForLevel(0).legendaryChance, 5);
    // Going half the way from 12 down to 8 would give 10, so a rate already above the target must
    // be left alone.
    Retune(*boosted, [&](FlaskTuning& t) { t.levelConfigs[0].chances = Chances(50, 25, 15, 8, 12); });
    EXPECT_FLOAT_EQ(boosted->GetRarityChancesForLevel(0).legendaryChance, 12) << "never lowered";
}

TEST_F(FlaskDrawRules, RateTextsAndGoldDurations) {
    EXPECT_EQ(FlaskDrawPanel::FormatDrawRateChance(-3), "0.00%");
    EXPECT_EQ(FlaskDrawPanel::FormatDrawRateChance(12.5f), "12.50%");
    // Whole hours drop the minutes part, under an hour the hours part is dropped, and a negative
    // duration reads as zero.
    const std::pair<int, const char*> durations[] = {{0, "0min"}, {30, "30min"}, {60, "1h"},   {90, "1h 30min"},
                                                     {240, "4h"}, {480, "8h"},   {-5, "0min"}, {59, "59min"}};
    for (auto [minutes, text] : durations) EXPECT_EQ(FlaskOpenDraw::FormatGoldDuration(minutes), text) << minutes;
}

TEST_F(FlaskDrawRules, TheLevelRisesAfterItsDrawsAndTheLastLevelStaysLast) {
    auto levels = DefaultLevels();
    levels.resize(3);
    for (auto& l : levels) l.spawnsToNextLevel = 2;
    // Level 2 gets one extra charge, so the bank's slot count can show that the rise took the new
    // level's settings over.
    levels[1].extraCharges = 1;
    FlaskManagerBody* flask = MakeFlask(levels, 1);
    // Set takes a level and a draw count; passing the current level back changes the count alone.
    // One draw of the two needed leaves the level as it is.
    flask->level.Set(flask->level.Current(), 1);
    flask->CheckForLevelUp();
    EXPECT_EQ(flask->level.Current(), 1);
    flask->level.Set(flask->level.Current(), 2);
    flask->CheckForLevelUp();
    EXPECT_EQ(flask->level.Current(), 2);
    EXPECT_EQ(flask->level.DrawsThisLevel(), 0);
    EXPECT_EQ(SoulBank::Instance->MaxSlots, 2) << "the new level's charges";
    // Five draws would pay for two rises at two each, yet a check makes one rise at most and
    // starts the count from zero. Here level 3 is also the last.
    flask->level.Set(flask->level.Current(), 5);
    flask->CheckForLevelUp();
    EXPECT_EQ(flask->level.Current(), 3) << "one level per check";
    // On the last level a full count still goes back to zero, in the flask and in the save, while
    // the level stays at 3.
    flask->level.Set(flask->level.Current(), 2);
    flask->CheckForLevelUp();
    EXPECT_EQ(flask->level.Current(), 3);
    EXPECT_EQ(flask->level.DrawsThisLevel(), 0);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("SpawnCounterThisLevel", -1), 0);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("PlayerLevel", -1), 3);
}

TEST_F(FlaskDrawRules, LevelPityAndCounterComeBackAfterARestart) {
    auto levels = DefaultLevels();
    for (auto& l : levels) {
        l.spawnsToNextLevel = 2;
        l.chances = Chances(90, 0, 0, 0, 10);
    }
    FlaskManagerBody* flask = MakeFlask(levels);
    // Two draws meet the requirement, so the check raises the flask to level 2, the level expected
    // after the restart.
    flask->level.Set(flask->level.Current(), 2);
    flask->CheckForLevelUp();
    flask->level.Set(flask->level.Current(), 1);
    // The count goes into the save as well as into the running flask, since the second flask has
    // just the save to read.
    FlaskSaveKeys::SpawnCounterThisLevel.Set(1);
    // This brings the pity bonus to 10 percent, the figure the second flask must start with.
    flask->ApplyLegendaryPityBonusIfNeeded(false, 10);
    MyGame::PPAdapter::Save();

    Restart();
    // The second start follows the order of a real one: the registration phase first, then a bank,
    // then the flask that reads its state back and fills that bank's slots.
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    Bound(MakeBank(), 20, 1);
    FlaskManagerBody* again = MakeFlask(levels);
    EXPECT_EQ(again->level.Current(), 2);
    EXPECT_EQ(again->level.DrawsThisLevel(), 1);
    EXPECT_FLOAT_EQ(again->rarityRoll.PityBonusPercent(), 10);
}

}  // namespace
