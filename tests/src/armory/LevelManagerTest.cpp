/*
 * Checks how points turn into levels for bows, armor, spells and pets, and how those levels reach
 * the save. Points go in through the Add calls, rows of a level table are paid off one after
 * another, and the outcome is read from the manager's public fields, its labels and events, and
 * the stored keys. The fixture's manager has not loaded anything yet, and it does not save points
 * until a load has run, so tests that expect a save first call CompleteLoad or set
 * levelDataLoaded. PPAdapter reads and writes keys of the slot in use, while Store() shows the raw
 * keys with their slot prefix.
 */
#include "armory/LevelManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/data/DataFile.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "armory/DrawLevelData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

class LevelManagerTest : public savetest::SaveTest {
protected:
    // The base SetUp has to run first, as it prepares the save environment the manager works on.
    // The component is only added here; its Start waits for the first Engine::Step, so a test can
    // fill tables and keys before any load happens.
    void SetUp() override {
        savetest::SaveTest::SetUp();
        levels_ = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    }
    // Each label gets a GameObject of its own, so several can be attached to one manager without
    // sharing text.
    engine::Label* NewLabel() { return engine::GameObject::Create("Label")->AddComponent<engine::Label>(); }
    LevelManager* levels_ = nullptr;
};

// 25 points pay 10 for row 1 and 10 for row 2, which leaves 5 at level 3. The event carries the
// level just reached, hence 2 and 3, and the starting level 1 is not announced.
TEST_F(LevelManagerTest, OneAdditionClimbsSeveralLevelsAndRaisesAnEventPerLevel) {
    levels_->bowLevels = {{1, 10, {BowRarity::Common}}, {2, 10, {BowRarity::Rare}}, {3, 100, {BowRarity::Epic}}};
    std::vector<int> events;
    auto sub = levels_->BowLevelUpEvent.Subscribe([&](int level) { events.push_back(level); });
    levels_->AddBowPoints(25);
    EXPECT_EQ(levels_->currentBowLevel, 3);
    EXPECT_EQ(levels_->currentBowPoints, 5);
    EXPECT_EQ(events, (std::vector<int>{2, 3}));

    // The last level is final: points pile up, no more events.
    auto* label = NewLabel();
    auto* progress = NewLabel();
    levels_->bowLevelText = label;
    levels_->bowProgressText = progress;
    levels_->bowLevelSlider = engine::GameObject::Create("Slider")->AddComponent<engine::Slider>();
    // 5 left over plus 495 makes 500. The last row's 100 is no longer deducted, so the progress
    // text may show more points than the requirement. The labels were attached after the first
    // addition, so this call is what fills them.
    levels_->AddBowPoints(495);
    EXPECT_EQ(levels_->currentBowLevel, 3);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(label->text(), "Bow Level 3");
    EXPECT_EQ(progress->text(), "500 / 100");
    EXPECT_EQ(levels_->GetUnlockedBowRarities(), (std::vector<BowRarity>{BowRarity::Epic})) << "one row only";
    // A level past the end of the table falls back to the last row, so 99 gives the same list as
    // level 3.
    EXPECT_EQ(levels_->GetUnlockedBowRaritiesForLevel(99), (std::vector<BowRarity>{BowRarity::Epic}));
}

// Armor: 4 points minus 3 leaves 1 at level 2. Spells: exactly 5 points meet the requirement of 5,
// so reaching it is enough to climb. The armor label reads "Cape", which is the wording the player
// sees.
TEST_F(LevelManagerTest, EachKindClimbsItsOwnTableAndLabel) {
    levels_->armorLevels = {{1, 3, {ArmorRarity::Common}}, {2, 3, {}}};
    levels_->spellLevels = {{1, 5, {SpellRarity::Common}}, {2, 5, {SpellRarity::Rare}}};
    auto* cape = NewLabel();
    auto* spell = NewLabel();
    levels_->armorLevelText = cape;
    levels_->spellLevelText = spell;
    int spellEvents = 0;
    auto sub = levels_->SpellLevelUpEvent.Subscribe([&](int) { ++spellEvents; });
    levels_->AddArmorPoints(4);
    levels_->AddSpellPoints(5);
    EXPECT_EQ(levels_->currentArmorLevel, 2);
    EXPECT_EQ(levels_->currentArmorPoints, 1);
    EXPECT_EQ(cape->text(), "Cape Level 2");
    EXPECT_EQ(levels_->currentSpellLevel, 2);
    EXPECT_EQ(spell->text(), "Spell Level 2");
    EXPECT_EQ(spellEvents, 1);
    EXPECT_EQ(levels_->GetUnlockedSpellRarities(), (std::vector<SpellRarity>{SpellRarity::Rare}));
    EXPECT_EQ(levels_->currentBowLevel, 1) << "bows untouched";
}

TEST_F(LevelManagerTest, PetPointsAtTheLastLevelBecomeParagonPoints) {
    // AddPetPoints saves only once the data counts as loaded; without this flag the stored paragon
    // points checked below would be missing.
    levels_->levelDataLoaded = true;
    levels_->petLevels = {{1, 10, {PetRarity::Common}}, {2, 10, {PetRarity::Common}}};
    levels_->currentPetLevel = 2;
    auto* label = NewLabel();
    auto* progress = NewLabel();
    levels_->petLevelText = label;
    levels_->petProgressText = progress;
    levels_->petLevelSlider = engine::GameObject::Create("Slider")->AddComponent<engine::Slider>();
    // Level 2 is the last row, so its requirement of 10 plays no part. The first paragon level
    // costs 100, which leaves 30 of the 130, and the next one costs 125. The ordinary pet points
    // stay at 0.
    levels_->AddPetPoints(130);
    EXPECT_EQ(levels_->currentPetParagonLevel, 1);
    EXPECT_EQ(levels_->currentPetParagonPoints, 30);
    EXPECT_EQ(levels_->currentPetPoints, 0);
    EXPECT_EQ(label->text(), "Pet Level MAX (Paragon 1)");
    EXPECT_EQ(progress->text(), "30 / 125");
    EXPECT_EQ(PPAdapter::GetInt("currentPetParagonPoints"), 30);

    // Nothing for zero or less: no change, no save.
    PPAdapter::DeleteKey("currentPetParagonPoints");
    levels_->AddPetPoints(0);
    levels_->AddPetPoints(-4);
    EXPECT_FALSE(PPAdapter::HasKey("currentPetParagonPoints"));
    EXPECT_EQ(levels_->currentPetParagonPoints, 30);
}

// InitializeLevels gives an empty table one default row, and with a single row level 1 is already
// the last. The 250 points therefore go to paragon: 100 for the first level, 125 for the second,
// 25 left.
TEST_F(LevelManagerTest, AnEmptyPetTableSendsEveryPointIntoParagon) {
    levels_->InitializeLevels();
    ASSERT_EQ(levels_->petLevels.size(), 1u);
    EXPECT_EQ(levels_->petLevels[0].requiredPoints, 100);
    levels_->AddPetPoints(250);
    EXPECT_EQ(levels_->currentPetLevel, 1);
    EXPECT_EQ(levels_->currentPetParagonLevel, 2) << "100 then 125";
    EXPECT_EQ(levels_->currentPetParagonPoints, 25);
}

TEST_F(LevelManagerTest, ParagonStoneMultiplierGrowsToItsCap) {
    struct Case {
        int paragon;
        float multiplier;
    };
    // The expected values fit 0.02 per paragon level on top of 1: level 10 gives 1.2 and level 25
    // gives 1.5. That is the cap, so level 80 gives no more.
    for (Case c : {Case{0, 1.0f}, Case{10, 1.2f}, Case{25, 1.5f}, Case{80, 1.5f}}) {
        levels_->currentPetParagonLevel = c.paragon;
        EXPECT_FLOAT_EQ(levels_->GetPetParagonStoneMultiplier(), c.multiplier) << c.paragon;
    }
    // Five steps of 2,000,000,000 come to 10,000,000,000 before the base is added, far beyond a
    // 32-bit int. The result must stop at the largest int instead of wrapping to a negative or
    // small requirement.
    levels_->petParagonPointsGrowth = 2000000000;
    EXPECT_EQ(levels_->ParagonRequirement(5), 2147483647) << "worked out in 64 bits and capped";
}

// Rows with a requirement of zero or less take their value from a built-in curve by position, and
// their rarity lists are made cumulative. Mythic is not a usable pet rarity here, so a row holding
// nothing else counts as empty. Row order matters, since an empty row after the first copies the
// already repaired list before it.
TEST_F(LevelManagerTest, BrokenPetRowsAreRepaired) {
    using P = PetRarity;
    std::vector<PetLevelData> rows(13);
    rows[0].requiredPoints = 0;
    rows[0].unlockedPetRarities = {P::Mythic};        // nothing usable, first row: the level's defaults
    rows[1].requiredPoints = -3;
    rows[1].unlockedPetRarities = {P::Legendary};     // holes filled
    rows[2].requiredPoints = 0;
    rows[2].unlockedPetRarities = {P::Mythic};        // takes the previous row's list
    for (size_t i = 3; i < 12; ++i) rows[i].requiredPoints = 0;
    rows[12].requiredPoints = 0;                      // past the curve: the 12th row's value
    // The rows are copied in, so the results have to be read from the manager's table; the local
    // vector keeps its broken values.
    levels_->petLevels = rows;
    levels_->EnsurePetLevelsIntegrity();
    const auto& r = levels_->petLevels;
    EXPECT_EQ(r[0].requiredPoints, 46);
    EXPECT_EQ(r[1].requiredPoints, 95);
    EXPECT_EQ(r[2].requiredPoints, 179);
    EXPECT_EQ(r[11].requiredPoints, 8280);
    EXPECT_EQ(r[12].requiredPoints, 8280);
    EXPECT_EQ(r[0].unlockedPetRarities, (std::vector<P>{P::Common}));
    const std::vector<P> upToLegendary{P::Common, P::Uncommon, P::Rare, P::Epic, P::Legendary};
    EXPECT_EQ(r[1].unlockedPetRarities, upToLegendary);
    EXPECT_EQ(r[2].unlockedPetRarities, upToLegendary);
    EXPECT_EQ(levels_->GetUnlockedPetRaritiesForLevel(1), (std::vector<P>{P::Common}));
    EXPECT_EQ(levels_->GetUnlockedPetRaritiesForLevel(2), upToLegendary) << "cumulative, never Mythic";
}

TEST_F(LevelManagerTest, ResetLevelsSavesFreshLevelsIntoTheCurrentSlot) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    levels_->currentBowLevel = 7;
    levels_->currentPetParagonLevel = 3;
    levels_->currentSpellPoints = 12;
    // With the eternal slot in use this stores a level higher than the reset one. The guarded save
    // would keep the 9, so finding 1 afterwards shows that a reset writes past the guard.
    PPAdapter::SetInt("currentBowLevel", 9);

    levels_->ResetLevels();
    EXPECT_EQ(levels_->loadedSaveSlot, SaveSlot::Eternal);
    EXPECT_EQ(Store().GetString("save_eternal_currentBowLevel"), "1") << "a reset is never undone by the guard";
    EXPECT_EQ(Store().GetString("save_eternal_currentSpellPoints"), "0");
    EXPECT_EQ(Store().GetString("save_eternal_currentPetParagonLevel"), "0");
    EXPECT_EQ(Store().GetString("save_eternal_currentPetLevel"), "1");
    // The normal slot's key must not appear, and the check after it asks that the reset has been
    // flushed and does not wait for a later save.
    EXPECT_FALSE(Store().HasKey("save_currentBowLevel"));
    EXPECT_FALSE(Store().HasPendingChanges());
}

// In the normal slot the call leaves both the fields and the store alone. After the switch the
// same call resets level 4 to 1 and records Eternal as the slot the values belong to.
TEST_F(LevelManagerTest, PrestigeResetsOnlyTheEternalSlot) {
    levels_->currentBowLevel = 4;
    levels_->ResetForPrestige();
    EXPECT_EQ(levels_->currentBowLevel, 4);
    EXPECT_FALSE(PPAdapter::HasKey("currentBowLevel"));
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    levels_->ResetForPrestige();
    EXPECT_EQ(levels_->currentBowLevel, 1);
    EXPECT_EQ(levels_->loadedSaveSlot, SaveSlot::Eternal);
    EXPECT_EQ(Store().GetString("save_eternal_currentBowLevel"), "1");
}

TEST_F(LevelManagerTest, NothingIsSavedWhileWritesAreSuppressedOrTheSlotSwitches) {
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    levels_->ResetLevels();
    EXPECT_FALSE(PPAdapter::HasKey("currentBowLevel"));

    // The suppression lasts until a scene load, so raising the event by hand ends it. The second
    // half then depends on the slot transition alone.
    engine::SceneManager::sceneLoaded().Raise(nullptr, engine::LoadSceneMode::Single);
    SaveSlotManager::EnterSlotTransition();
    levels_->ResetLevels();
    SaveSlotManager::ExitSlotTransition();
    EXPECT_FALSE(PPAdapter::HasKey("currentBowLevel"));
}

// Level and points are compared as a pair, level first. Stored 5/10 beats 5/3 in memory, so the
// stored pair is kept and copied back into the manager. 6/0 beats 5/10 although it has fewer
// points. The guard works per kind: armor level 6 is written in the same save that holds the bow
// pair back.
TEST_F(LevelManagerTest, TheGuardedSaveNeverLowersAStoredPair) {
    levels_->AddBowPoints(3);
    EXPECT_FALSE(PPAdapter::HasKey("currentBowPoints")) << "nothing saved before the first load";

    levels_->levelDataLoaded = true;
    PPAdapter::SetInt("currentBowLevel", 5);
    PPAdapter::SetInt("currentBowPoints", 10);
    levels_->currentBowLevel = 5;
    levels_->currentBowPoints = 3;
    levels_->currentArmorLevel = 6;
    auto* label = NewLabel();
    levels_->bowProgressText = label;
    levels_->bowLevelSlider = engine::GameObject::Create("Slider")->AddComponent<engine::Slider>();
    levels_->bowLevels = {{1, 50, {}}};
    levels_->SaveLevelData(false, false);
    EXPECT_EQ(levels_->currentBowPoints, 10);
    EXPECT_EQ(PPAdapter::GetInt("currentBowLevel"), 5);
    EXPECT_EQ(PPAdapter::GetInt("currentBowPoints"), 10);
    EXPECT_EQ(label->text(), "10 / 50") << "the restored pair shows at once";
    EXPECT_EQ(PPAdapter::GetInt("currentArmorLevel"), 6);

    levels_->currentBowLevel = 6;
    levels_->currentBowPoints = 0;
    levels_->SaveLevelData(false, false);
    EXPECT_EQ(PPAdapter::GetInt("currentBowLevel"), 6) << "a higher level with fewer points is written as is";
    EXPECT_EQ(PPAdapter::GetInt("currentBowPoints"), 0);

    // When loadedSaveSlot differs from the slot in use, the whole save is skipped, so one slot's
    // progress cannot end up in the other. Armor therefore stays at 6 in the store.
    levels_->loadedSaveSlot = SaveSlot::Eternal;  // holds the other slot's values
    levels_->currentArmorLevel = 8;
    levels_->SaveLevelData(false, false);
    EXPECT_EQ(PPAdapter::GetInt("currentArmorLevel"), 6);
}

TEST_F(LevelManagerTest, AHigherBarePairOfTheOldLayoutMovesIntoTheNormalSlot) {
    struct Case {
        int bareLevel;
        int loadedLevel;
        bool bareKept;
    };
    // With 4 in the slot, a bare 6 wins, is written to the slot and its bare key is removed. A
    // bare 2 loses and is left where it is.
    for (Case c : {Case{6, 6, false}, Case{2, 4, true}}) {
        PPAdapter::SetInt("currentBowLevel", 4);
        Store().SetString("currentBowLevel", std::to_string(c.bareLevel));  // text, as old saves hold it
        Store().SetInt("currentBowPoints", 1);
        levels_->LoadLevelData();
        EXPECT_EQ(levels_->currentBowLevel, c.loadedLevel);
        EXPECT_EQ(PPAdapter::GetInt("currentBowLevel"), c.loadedLevel);
        EXPECT_EQ(Store().HasKey("currentBowLevel"), c.bareKept);
        // The losing case keeps its bare keys, so they are removed by hand and no case can affect
        // another.
        Store().DeleteKey("currentBowLevel");
        Store().DeleteKey("currentBowPoints");
    }
}

// Normal gets 12 points, which is level 2 with 2 left, and eternal gets 3 points at level 1.
// CompleteLoad after each switch is needed, because it replaces the values in memory with those of
// the new slot and lets saves go there.
TEST_F(LevelManagerTest, LevelsRoundTripARestartApartPerSlot) {
    levels_->CompleteLoad();
    levels_->bowLevels = {{1, 10, {}}, {2, 10, {}}, {3, 10, {}}};
    levels_->AddBowPoints(12);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    levels_->CompleteLoad();
    levels_->AddBowPoints(3);

    Restart();
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    auto* again = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    again->CompleteLoad();
    EXPECT_EQ(again->currentBowLevel, 2);
    EXPECT_EQ(again->currentBowPoints, 2);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    again->CompleteLoad();
    EXPECT_EQ(again->currentBowLevel, 1);
    EXPECT_EQ(again->currentBowPoints, 3);
}

TEST_F(LevelManagerTest, TheReadyTaskCompletesAfterTheFirstLoadAndNeverInline) {
    // The task is requested before Start has run, so it is still waiting when the callback is
    // attached. The callback is given a further step to run in, since completing the task does not
    // call it on the spot.
    engine::Task<bool> ready = levels_->WhenLevelDataReady();
    bool resumed = false;
    ready.OnCompleted([&] { resumed = true; });
    engine::Engine::Step(1.0f / 60);  // Start: no cloud bridge, the load completes at once
    EXPECT_TRUE(levels_->IsLevelDataLoaded());
    EXPECT_TRUE(ready.IsCompleted());
    engine::Engine::Step(1.0f / 60);
    EXPECT_TRUE(resumed);
    EXPECT_FALSE(levels_->bowLevels.empty()) << "tables got their default row";
}

// No fixture is needed, as Apply only fills fields of a plain LevelManager. An unknown name such
// as "Shiny" is dropped while its neighbours keep their order, and a table absent from the text
// stays empty.
TEST(DrawLevelData, ReadsRowsAndLeavesOutUnknownRarities) {
    auto data = MyGame::DataFile::FromText("drawLevels.json", R"({
        "bowLevels": [{"level": 1, "requiredPoints": 10, "unlockedBowRarities": ["Common", "Shiny", "Rare"]}],
        "spellLevels": [{"level": 1, "requiredPoints": 5, "unlockedSpellRarities": ["Mythic"]}],
        "petParagonBasePoints": 0})");
    LevelManager levels;
    DrawLevelData::Apply(levels, data);
    ASSERT_EQ(levels.bowLevels.size(), 1u);
    EXPECT_EQ(levels.bowLevels[0].requiredPoints, 10);
    EXPECT_EQ(levels.bowLevels[0].unlockedBowRarities, (std::vector<BowRarity>{BowRarity::Common, BowRarity::Rare}));
    EXPECT_EQ(levels.spellLevels[0].unlockedSpellRarities, (std::vector<SpellRarity>{SpellRarity::Mythic}));
    EXPECT_TRUE(levels.armorLevels.empty());
    EXPECT_EQ(levels.petParagonBasePoints, 1) << "clamped into its range";
}

}  // namespace
