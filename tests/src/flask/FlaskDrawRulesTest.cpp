// The flask draw's rules without a game scene: rates and their legend, the rarity roll
// through the flask (the roll and its pity on their own: FlaskRarityRollTest), the level rise, gold durations, the loadout tabs and the tablet test.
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

class FlaskDrawRules : public flasktest::FlaskTest {
protected:
    void SetUp() override {
        FlaskTest::SetUp();
        Bound(MakeBank(), 20, 1);
        random = std::make_shared<engine::ScriptedRandom>();
        engine::Random::SetSource(random);
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        FlaskTest::TearDown();
    }
    // One level with the given chances and unlocked rarities, legend label attached.
    FlaskManagerBody* OneLevel(RaritySpawnChances chances, std::vector<Rarity> unlocked, bool boost = false) {
        auto levels = DefaultLevels();
        levels.resize(1);
        levels[0].chances = chances;
        levels[0].unlockedRarities = std::move(unlocked);
        return MakeFlask(levels, 0, [boost](FlaskManagerBody& f) {
            f.increaseLegendaryChanceForLongChargeDurations = boost;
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
    EXPECT_NE(text.find("<color=#A336ED>7.95%</color>"), std::string::npos) << text;
    EXPECT_NE(text.find("<color=#FFA300>2.05%</color>"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(boosted->levelConfigs[0].chances.legendaryChance, 2) << "the configured rates stay as they are";

    // A level of an hour or more reaches the floor; the amount runs past an empty Epic into Rare.
    boosted->levelConfigs[0].minutesPerCharge = 90;
    boosted->levelConfigs[0].chances = Chances(50, 25, 15, 1, 2);
    RaritySpawnChances c = boosted->GetRarityChancesForLevel(0);
    EXPECT_FLOAT_EQ(c.legendaryChance, 8);
    EXPECT_FLOAT_EQ(c.epicChance, 0);
    EXPECT_FLOAT_EQ(c.rareChance, 10);
    boosted->legendaryChanceMaxBonusAtMinutes = 0.2f;  // below 1 divides by 1
    boosted->levelConfigs[0].minutesPerCharge = 0.5f;
    EXPECT_FLOAT_EQ(boosted->GetRarityChancesForLevel(0).legendaryChance, 5);
    boosted->levelConfigs[0].chances = Chances(50, 25, 15, 8, 12);
    EXPECT_FLOAT_EQ(boosted->GetRarityChancesForLevel(0).legendaryChance, 12) << "never lowered";
}

TEST_F(FlaskDrawRules, RateTextsAndGoldDurations) {
    EXPECT_EQ(FlaskDrawPanel::FormatDrawRateChance(-3), "0.00%");
    EXPECT_EQ(FlaskDrawPanel::FormatDrawRateChance(12.5f), "12.50%");
    const std::pair<int, const char*> durations[] = {{0, "0min"}, {30, "30min"}, {60, "1h"},   {90, "1h 30min"},
                                                     {240, "4h"}, {480, "8h"},   {-5, "0min"}, {59, "59min"}};
    for (auto [minutes, text] : durations) EXPECT_EQ(FlaskManagerBody::FormatGoldDuration(minutes), text) << minutes;
}

TEST_F(FlaskDrawRules, TheLevelRisesAfterItsDrawsAndTheLastLevelStaysLast) {
    auto levels = DefaultLevels();
    levels.resize(3);
    for (auto& l : levels) l.spawnsToNextLevel = 2;
    levels[1].extraCharges = 1;
    FlaskManagerBody* flask = MakeFlask(levels, 1);
    flask->level.Set(flask->level.Current(), 1);
    flask->CheckForLevelUp();
    EXPECT_EQ(flask->level.Current(), 1);
    flask->level.Set(flask->level.Current(), 2);
    flask->CheckForLevelUp();
    EXPECT_EQ(flask->level.Current(), 2);
    EXPECT_EQ(flask->level.DrawsThisLevel(), 0);
    EXPECT_EQ(SoulBank::Instance->MaxSlots, 2) << "the new level's charges";
    flask->level.Set(flask->level.Current(), 5);
    flask->CheckForLevelUp();
    EXPECT_EQ(flask->level.Current(), 3) << "one level per check";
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
    flask->level.Set(flask->level.Current(), 2);
    flask->CheckForLevelUp();
    flask->level.Set(flask->level.Current(), 1);
    FlaskSaveKeys::SpawnCounterThisLevel.Set(1);
    flask->ApplyLegendaryPityBonusIfNeeded(false, 10);
    MyGame::PPAdapter::Save();

    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    Bound(MakeBank(), 20, 1);
    FlaskManagerBody* again = MakeFlask(levels);
    EXPECT_EQ(again->level.Current(), 2);
    EXPECT_EQ(again->level.DrawsThisLevel(), 1);
    EXPECT_FLOAT_EQ(again->rarityRoll.PityBonusPercent(), 10);
}

TEST_F(FlaskDrawRules, TabsMarkTheSelectedAndTheBossLoadout) {
    std::vector<engine::Toggle*> tabs;
    FlaskManagerBody* flask = MakeFlask(DefaultLevels(), 0, [&tabs](FlaskManagerBody& f) {
        auto* bar = engine::UiFactory::CreateNode("Tabs", nullptr);
        FlaskDrawPanel::Views v;
        v.loadoutTabBar = bar->gameObject();
        for (const char* label : {"A", "B", ""}) {
            engine::Toggle* t = engine::UiFactory::CreateToggle(std::string("Tab") + label, &bar->transform());
            engine::UiFactory::CreateLabel("Label", &t->transform(), label);
            v.loadoutTabToggles.emplace_back(t);
            tabs.push_back(t);
        }
        f.drawPanel.Bind(std::move(v));
    });
    auto* armory = engine::GameObject::Create("Armory")->AddComponent<SoulArmoryManagerBody>();
    armory->Loadouts().SetCurrent(0);
    armory->Loadouts().SetBoss(1);
    flask->drawPanel.InitLoadoutTabToggles(*flask);
    auto label = [&](int i) { return tabs[i]->GetComponentInChildren<engine::Label>(true); };
    auto background = [&](int i) { return dynamic_cast<engine::Image*>(tabs[i]->targetGraphic()); };
    EXPECT_TRUE(tabs[0]->isOn());
    EXPECT_EQ(label(0)->text(), "A");
    EXPECT_EQ(label(0)->color, flask->toggleOnTextColor);
    EXPECT_EQ(background(0)->color, flask->toggleOnColor);
    EXPECT_FALSE(tabs[1]->isOn());
    EXPECT_EQ(label(1)->text(), "Boss Tab");
    EXPECT_EQ(label(1)->color, (engine::Color{1, 0.65f, 0.2f, 1}));
    EXPECT_EQ(label(2)->text(), "3") << "an empty label shows its place";
    EXPECT_EQ(label(2)->color, flask->toggleOffTextColor);
    EXPECT_EQ(background(2)->color, flask->toggleOffColor);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    flask->drawPanel.RefreshLoadoutTabUI(*flask);
    EXPECT_FALSE(flask->drawPanel.Bound().loadoutTabBar->activeSelf());
    for (auto* t : tabs) {
        EXPECT_FALSE(t->gameObject()->activeSelf());
        EXPECT_FALSE(t->interactable);
    }
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

TEST_F(FlaskDrawRules, TabletLayoutNeedsALargeShortSideAndASquarishScreen) {
    const struct {
        int w, h;
        bool tablet;
    } cases[] = {{2048, 1536, true}, {1536, 2048, true}, {2400, 1080, false}, {1080, 1920, false},
                 {800, 640, false},  {0, 0, false}};
    for (auto c : cases)
        EXPECT_EQ(FlaskDrawPanel::ShouldUseTabletCardSelectionLayout(true, c.w, c.h, 700, 0.6f), c.tablet)
            << c.w << "x" << c.h;
    EXPECT_FALSE(FlaskDrawPanel::ShouldUseTabletCardSelectionLayout(false, 2048, 1536, 700, 0.6f));
}

}  // namespace

namespace {

// The two view toggles, their panels, the level browser and the reroll button.
class FlaskDrawControls : public flasktest::FlaskTest {
protected:
    void SetUp() override {
        FlaskTest::SetUp();
        Bound(MakeBank(), 20, 1);
    }
    FlaskManagerBody* Make(int level) {
        MyGame::PPAdapter::SetInt("PlayerLevel", level);
        auto levels = flasktest::DefaultLevels();
        levels.resize(3);
        return MakeFlask(levels, 0, [](FlaskManagerBody& f) {
            auto* canvas = engine::UiFactory::CreateCanvas("Draw", 0);
            FlaskDrawPanel::Views v;
            auto* cards = engine::UiFactory::CreateNode("Cards", &canvas->transform());
            cards->anchoredPosition = {0, 100};
            v.normalcardContainer = cards;
            v.equippedPreviewToggle = engine::UiFactory::CreateToggle("Equipped", &canvas->transform());
            v.xpPanelToggle = engine::UiFactory::CreateToggle("Level", &canvas->transform());
            v.equippedPreviewPanel = engine::UiFactory::CreateNode("Preview", &canvas->transform())->gameObject();
            v.equippedPreviewContainer = engine::UiFactory::CreateNode("PreviewCards", &canvas->transform());
            v.xpPanelContainer = engine::UiFactory::CreateNode("LevelPanel", &canvas->transform())->gameObject();
            f.cardPanelLiftYWhenEquippedToggleOpen = 120;
            f.cardPanelLiftYWhenSpawnChancesToggleOpen = 40;
            v.legendText = engine::UiFactory::CreateLabel("Legend", &canvas->transform(), "");
            v.rerollButton = engine::UiFactory::CreateButton("Reroll", &canvas->transform(), "Reroll");
            v.rerollContainer = v.rerollButton->gameObject();
            f.drawPanel.Bind(std::move(v));
        });
    }
};

TEST_F(FlaskDrawControls, AtMostOneViewIsOpenAndTheCardsLiftForIt) {
    FlaskManagerBody* flask = Make(2);
    ASSERT_TRUE(flask->drawPanel.Bound().xpPanelToggle->gameObject()->activeSelf()) << "shown from level 2";
    flask->drawPanel.Bound().xpPanelToggle->SetIsOn(true);
    EXPECT_TRUE(flask->drawPanel.Bound().xpPanelContainer->activeSelf());
    EXPECT_FLOAT_EQ(flask->drawPanel.Bound().normalcardContainer->anchoredPosition.y, 140);
    flask->drawPanel.Bound().equippedPreviewToggle->SetIsOn(true);
    EXPECT_TRUE(flask->drawPanel.EquippedPreviewVisible());
    EXPECT_TRUE(flask->drawPanel.Bound().equippedPreviewPanel->activeSelf());
    EXPECT_FALSE(flask->drawPanel.Bound().xpPanelToggle->isOn()) << "opening the preview closes the level panel";
    EXPECT_FALSE(flask->drawPanel.Bound().xpPanelContainer->activeSelf());
    EXPECT_FLOAT_EQ(flask->drawPanel.Bound().normalcardContainer->anchoredPosition.y, 220);
    flask->drawPanel.ResetViewToggles(*flask, true);
    EXPECT_FLOAT_EQ(flask->drawPanel.Bound().normalcardContainer->anchoredPosition.y, 100);
    EXPECT_FALSE(flask->drawPanel.Bound().equippedPreviewPanel->activeSelf());
}

TEST_F(FlaskDrawControls, ANewPlayersLevelOneFlaskShowsNeitherToggle) {
    FlaskManagerBody* flask = Make(1);
    EXPECT_FALSE(flask->drawPanel.Bound().xpPanelToggle->gameObject()->activeSelf());
    EXPECT_FALSE(flask->drawPanel.Bound().equippedPreviewToggle->gameObject()->activeSelf());
    FlaskSaveKeys::HasAscendedOnce.Set(true);
    flask->drawPanel.UpdateToggleVisibility(*flask, FlaskManagerBody::HasAscendedOnce());
    EXPECT_TRUE(flask->drawPanel.Bound().xpPanelToggle->gameObject()->activeSelf()) << "an ascended player sees them at level 1";
}

TEST_F(FlaskDrawControls, TheLevelBrowserStopsAtBothEnds) {
    FlaskManagerBody* flask = Make(1);
    flask->drawPanel.ShowLevel(1);
    flask->drawPanel.DecreaseLevel(*flask);
    EXPECT_EQ(flask->drawPanel.DisplayedLevel(), 1);
    flask->drawPanel.IncreaseLevel(*flask);
    flask->drawPanel.IncreaseLevel(*flask);
    EXPECT_EQ(flask->drawPanel.DisplayedLevel(), 3);
    EXPECT_NE(flask->drawPanel.Bound().legendText->text().find("Level 3"), std::string::npos);
    flask->drawPanel.IncreaseLevel(*flask);
    EXPECT_EQ(flask->drawPanel.DisplayedLevel(), 3);
}

TEST_F(FlaskDrawControls, RerollTakesInputWithEssenceAndNoDrawRunning) {
    FlaskManagerBody* flask = Make(1);
    flask->drawPanel.UpdateRerollButtonState(*flask, 0);
    EXPECT_FALSE(flask->drawPanel.Bound().rerollButton->interactable);
    EXPECT_TRUE(flask->drawPanel.Bound().rerollContainer->activeSelf());
    flask->drawPanel.UpdateRerollButtonState(*flask, 1);
    EXPECT_TRUE(flask->drawPanel.Bound().rerollButton->interactable);
    flask->openDraw.SetDealing(true);
    flask->drawPanel.UpdateRerollButtonState(*flask, 1);
    EXPECT_FALSE(flask->drawPanel.Bound().rerollButton->interactable) << "not while a draw runs";
    flask->openDraw.SetDealing(false);
    flask->BeginSpiritMothAnimationLock();
    flask->drawPanel.UpdateRerollButtonState(*flask, 5);
    EXPECT_FALSE(flask->drawPanel.Bound().rerollButton->interactable) << "not under the moth's lock";
}

}  // namespace
