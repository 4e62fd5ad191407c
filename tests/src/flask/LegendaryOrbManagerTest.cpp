/*
 * Tests how equipped orbs are loaded, changed, applied and saved for each save slot. The manager
 * loads on its first frame, reads the prefix's level from the codex and its value range from the
 * database, and puts the active loadout's values on the spell manager. Equipping, unequipping and
 * switching loadouts must keep three things in step: the loadout lists, the worn totals and the
 * stored JSON. Records and the save slot therefore have to be in place before MakeOrbs, and codex
 * levels before an orb is equipped. Stored values that can't be read are kept as they are until
 * the player replaces them.
 */
#include "flask/LegendaryOrbManager.h"

#include <gtest/gtest.h>

#include "state/SpellStats.h"

#include "../app/save/SaveTestSupport.h"
#include "app/data/DataFile.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "cards/LegendaryCodexManager.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "spells/SpellManagerBody.h"

namespace {

using P = LegendaryPrefix;
using MyGame::PPAdapter;

// Arrow haste grows (5-10), thorned bulwark (16) and boomerang bounces (8, fixed at 1).
constexpr std::string_view kDatabase = R"({"allPrefixes":[
 {"prefixEnum":7,"displayName":"Haste","statLineTemplate":"+{value}%","minValue":5,"maxValue":10},
 {"prefixEnum":16,"displayName":"Bulwark","statLineTemplate":"+{value}%","minValue":5,"maxValue":10},
 {"prefixEnum":8,"displayName":"Bounce","statLineTemplate":"+{value}","minValue":1,"maxValue":1},
 {"prefixEnum":3,"displayName":"Meteor","statLineTemplate":"+{value}%","minValue":10,"maxValue":30}]})";

// Sets up the normal save slot, a four-prefix database, a codex and a spell manager. The orb
// manager is left to MakeOrbs, so a test can first write the record it should load.
class LegendaryOrbManagerTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        auto db = LegendaryPrefixDatabase::FromData(MyGame::DataFile::FromText("LegendaryPrefixDatabase.json", kDatabase));
        // The small database goes in before any component is made, so orb values come from the
        // ranges above and not from the game's data.
        LegendaryPrefixDatabase::SetInstance(std::move(db));
        codex = engine::GameObject::Create("Codex")->AddComponent<LegendaryCodexManager>();
        spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    }
    void TearDown() override {
        // Keeps the four-prefix database from reaching the next test.
        LegendaryPrefixDatabase::SetInstance(nullptr);
        SaveTest::TearDown();
    }
    // Writes the codex entry directly, with no XP, so the level changes without the codex
    // announcing it.
    void Level(P prefix, int level) { codex->progressData[prefix] = {prefix, level, 0}; }
    // The record is read during the frame, not on creation, so anything written after this call
    // needs a reload to be seen.
    LegendaryOrbManager* MakeOrbs() {
        auto* orbs = engine::GameObject::Create("Orbs")->AddComponent<LegendaryOrbManager>();
        Frame();  // Start loads
        return orbs;
    }
    // Returns the raw stored text, which lets the tests compare the exact JSON, key order
    // included.
    static std::string Saved(SaveSlot slot = SaveSlot::Normal) {
        return PPAdapter::GetString(slot == SaveSlot::Normal ? "LegendaryOrbSaveData_Normal" : "LegendaryOrbSaveData_Eternal",
                                    "");
    }
    LegendaryCodexManager* codex = nullptr;
    SpellManagerBody* spells = nullptr;
};

TEST_F(LegendaryOrbManagerTest, OrbValueGrowsWithTheCodexUnlessFixed) {
    LegendaryOrbManager* orbs = MakeOrbs();
    Level(P::ArrowHaste, 4);
    Level(P::BoomerangBounces, 6);
    // One step per level above the first: 5 + (4 - 1) = 8. Bounces have equal minimum and maximum,
    // so level 6 still gives 1.
    EXPECT_FLOAT_EQ(orbs->CalculateOrbValue(P::ArrowHaste), 8);
    EXPECT_FLOAT_EQ(orbs->CalculateOrbValue(P::BoomerangBounces), 1);
    EXPECT_FLOAT_EQ(orbs->CalculateOrbValue(P::TornadoLift), 0);  // no data
}

TEST_F(LegendaryOrbManagerTest, EquipRulesSwapsAndTheSavedText) {
    Level(P::ArrowHaste, 1);
    Level(P::ThornedBulwark, 1);
    LegendaryOrbManager* orbs = MakeOrbs();
    // Refused without change: locked, none, out of range, already there.
    EXPECT_FALSE(orbs->TryEquipOrb(P::MeteorOverload, 0));
    EXPECT_FALSE(orbs->TryEquipOrb(P::None, 0));
    EXPECT_FALSE(orbs->TryEquipOrb(P::ArrowHaste, 3));
    ASSERT_TRUE(orbs->TryEquipOrb(P::ArrowHaste, 0));
    EXPECT_FALSE(orbs->TryEquipOrb(P::ArrowHaste, 0));
    EXPECT_TRUE(orbs->TryEquipOrb(P::ThornedBulwark, 2));
    // Read after two equips: Bulwark at level 1 is worth its minimum, 5.
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().thornedBulwarkBonusPercent, 5);

    // Slot 0's prefix into slot 2: a swap, each worn prefix counted once.
    EXPECT_TRUE(orbs->TryEquipOrb(P::ArrowHaste, 2));
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(0), P::ThornedBulwark);
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(2), P::ArrowHaste);
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().thornedBulwarkBonusPercent, 5);
    // Choosing is stricter than equipping: a prefix worn in another slot can't be chosen here,
    // although TryEquipOrb would move it.
    EXPECT_FALSE(orbs->CanChoosePrefixForSlot(P::ArrowHaste, 1));
    EXPECT_TRUE(orbs->CanChoosePrefixForSlot(P::ArrowHaste, 2));

    // The numbers are the prefixes' enum values, 16 for Bulwark and 7 for Haste, with 0 for an
    // empty slot. The last equippedOrbsList belongs to the older format and is written empty.
    EXPECT_EQ(Saved(), R"({"schemaVersion":2,"activeLoadoutIndex":0,"allLoadouts":[{"equippedOrbsList":[16,0,7]},)"
                       R"({"equippedOrbsList":[0,0,0]},{"equippedOrbsList":[0,0,0]}],"equippedOrbsList":[]})");
    orbs->UnequipOrb(0);
    EXPECT_FALSE(spells->WornPrefixTotals().thornedBulwarkEquipped);
    // Slot 5 does not exist, so it has nothing to choose. Slot 0 has just been emptied and Bulwark
    // is free again.
    EXPECT_FALSE(orbs->HasSelectablePrefixForSlot(5));
    EXPECT_TRUE(orbs->HasSelectablePrefixForSlot(0));
}

TEST_F(LegendaryOrbManagerTest, TheExampleRecordRoundTripsThroughARestart) {
    // The active loadout is the second one and holds Bulwark, which the first does not. The total
    // of 5 below shows that the saved index decides what is worn.
    const std::string example = R"({"schemaVersion":2,"activeLoadoutIndex":1,"allLoadouts":[{"equippedOrbsList":[7,0,0]},)"
                                R"({"equippedOrbsList":[7,16,0]},{"equippedOrbsList":[0,0,0]}],"equippedOrbsList":[]})";
    PPAdapter::SetString("LegendaryOrbSaveData_Normal", example);
    Level(P::ArrowHaste, 1);
    Level(P::ThornedBulwark, 1);
    LegendaryOrbManager* orbs = MakeOrbs();
    EXPECT_EQ(orbs->currentOrbLoadoutIndex, 1);
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(1), P::ThornedBulwark);
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().thornedBulwarkBonusPercent, 5);
    // Saving an unchanged load must give back the same text, character for character.
    orbs->SaveOrbs();
    EXPECT_EQ(Saved(), example);

    // Equipped, saved, the game closed and started again on the same store.
    ASSERT_TRUE(orbs->TryEquipOrb(P::ArrowHaste, 2));
    // The equip wrote to the open store; this call makes it last through the restart.
    PPAdapter::Save();
    Restart();
    // A restart needs the fixture's steps again in the same order, and the codex levels, which
    // were set by hand, have to be set again too.
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    auto db = LegendaryPrefixDatabase::FromData(MyGame::DataFile::FromText("LegendaryPrefixDatabase.json", kDatabase));
    LegendaryPrefixDatabase::SetInstance(std::move(db));
    codex = engine::GameObject::Create("Codex")->AddComponent<LegendaryCodexManager>();
    Level(P::ArrowHaste, 1);
    Level(P::ThornedBulwark, 1);
    LegendaryOrbManager* again = MakeOrbs();
    EXPECT_EQ(again->currentOrbLoadoutIndex, 1);
    EXPECT_EQ(again->GetEquippedOrbInSlot(0), P::None);
    EXPECT_EQ(again->GetEquippedOrbInSlot(1), P::ThornedBulwark);
    EXPECT_EQ(again->GetEquippedOrbInSlot(2), P::ArrowHaste);
}

TEST_F(LegendaryOrbManagerTest, OlderRecordsAndOddIndexes) {
    // One stored record, the key it is stored under, and what must come out: the first loadout,
    // the active index, and whether the record is rewritten in the current format under the slot's
    // own key.
    struct Case {
        const char* key;
        const char* record;
        std::vector<P> slots0;
        int index;
        bool writesOwnKey;
    };
    // No codex levels are set here, so loading takes stored prefixes as they are; the unlock check
    // belongs to equipping. In the fourth case 99 names no prefix and reads as empty, and index 2
    // falls back to 0 because just one loadout is stored.
    const Case cases[] = {
        // The single older list becomes every loadout and is written under the slot's key.
        {"LegendaryOrbSaveData_Normal", R"({"equippedOrbsList":[7,16,0]})", {P::ArrowHaste, P::ThornedBulwark, P::None}, 0, true},
        // A list of the wrong length loads nothing and writes nothing.
        {"LegendaryOrbSaveData_Normal", R"({"equippedOrbsList":[7,16]})", {P::None, P::None, P::None}, 0, false},
        // The older key, read for the normal slot when its own is missing.
        {"LegendaryOrbSaveData", R"({"allLoadouts":[{"equippedOrbsList":[7,0,0]}]})", {P::ArrowHaste, P::None, P::None}, 0, true},
        // One loadout with index 2: the index is checked before padding.
        {"LegendaryOrbSaveData_Normal", R"({"activeLoadoutIndex":2,"allLoadouts":[{"equippedOrbsList":[0,99,7]}]})",
         {P::None, P::None, P::ArrowHaste}, 0, false},
        // Unreadable: missing.
        {"LegendaryOrbSaveData_Normal", "{not json", {P::None, P::None, P::None}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Running the fixture down and up starts each record afresh. The third case depends on it:
        // the slot's own key, written by the cases before, must be gone for the older key to be
        // read.
        TearDown();
        SetUp();
        PPAdapter::SetString(c.key, c.record);
        LegendaryOrbManager* orbs = MakeOrbs();
        // Every record ends up as three loadouts, even an unreadable one or one that stores a
        // single loadout.
        ASSERT_EQ(orbs->orbLoadouts.size(), 3u);
        EXPECT_EQ(orbs->orbLoadouts[0], c.slots0);
        EXPECT_EQ(orbs->currentOrbLoadoutIndex, c.index);
        if (std::string(c.record).find("allLoadouts") == std::string::npos) {
            EXPECT_EQ(orbs->orbLoadouts[2], c.slots0);  // the older list fills every loadout
        }
        // None of the test records carries a schemaVersion, so finding version 2 means the manager
        // wrote the key itself.
        EXPECT_EQ(Saved().find("\"schemaVersion\":2") != std::string::npos, c.writesOwnKey) << Saved();
    }
}

// An orb this build does not know, or a loadout that did not read, once came back empty (or
// emptied every loadout) and the next save wrote the empty places over it.
TEST_F(LegendaryOrbManagerTest, AStoredPlaceThatNamesNoOrbStaysStoredUntilThePlayerFillsIt) {
    PPAdapter::SetString("LegendaryOrbSaveData_Normal",
                         R"({"schemaVersion":2,"activeLoadoutIndex":0,"allLoadouts":[{"equippedOrbsList":[7,99,0]},)"
                         R"("junk",{"equippedOrbsList":[0,"x",0]}]})");
    Level(P::ArrowHaste, 1);
    Level(P::ThornedBulwark, 1);
    // Capturing must begin before MakeOrbs, since the messages are logged during the load.
    engine::LogCapture log;
    LegendaryOrbManager* orbs = MakeOrbs();
    EXPECT_EQ(orbs->orbLoadouts[0], (std::vector<P>{P::ArrowHaste, P::None, P::None}));
    // One message for each stored value that could not be read: the 99, the "junk" loadout and the
    // "x".
    EXPECT_EQ(log.Count("kept unchanged"), 3);
    ASSERT_TRUE(orbs->TryEquipOrb(P::ThornedBulwark, 2));
    // Filling slot 2 rewrites that place alone. The 99 beside it, the whole second loadout and the
    // "x" in the third go back as they were read.
    EXPECT_EQ(Saved(), R"({"schemaVersion":2,"activeLoadoutIndex":0,"allLoadouts":[{"equippedOrbsList":[7,99,16]},)"
                       R"("junk",{"equippedOrbsList":[0,"x",0]}],"equippedOrbsList":[]})");
    // Bulwark moves from slot 2 into the place of the 99. The unknown value is overwritten, not
    // swapped across, so slot 2 is saved as 0.
    ASSERT_TRUE(orbs->TryEquipOrb(P::ThornedBulwark, 1));  // the player fills the unknown place
    EXPECT_EQ(orbs->orbLoadouts[0], (std::vector<P>{P::ArrowHaste, P::ThornedBulwark, P::None}));
    EXPECT_NE(Saved().find(R"([{"equippedOrbsList":[7,16,0]},"junk",)"), std::string::npos) << Saved();
}

TEST_F(LegendaryOrbManagerTest, TheEternalSlotNeverReadsTheOlderKey) {
    PPAdapter::SetString("LegendaryOrbSaveData", R"({"allLoadouts":[{"equippedOrbsList":[7,0,0]}]})");
    // The slot must be chosen before the manager loads, because the load reads the active save
    // slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    LegendaryOrbManager* orbs = MakeOrbs();
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(0), P::None);
    EXPECT_EQ(orbs->loadedSaveSlot, SaveSlot::Eternal);
}

TEST_F(LegendaryOrbManagerTest, ARemovalTakesOffWhatWentInAfterACodexLevelGain) {
    Level(P::ThornedBulwark, 1);
    LegendaryOrbManager* orbs = MakeOrbs();
    ASSERT_TRUE(orbs->TryEquipOrb(P::ThornedBulwark, 0));
    // Wearer 2 must be an id the orb manager does not use; otherwise its 9 would replace the orb's
    // 5 and not add to it.
    SpellStats::SetSpellPrefixValue(2, static_cast<int>(P::ThornedBulwark), 9);  // another wearer
    Level(P::ThornedBulwark, 3);                                              // worth 7 from the next equip on
    // The orb went in at 5, making 14 with the other wearer. Taking off its present worth of 7
    // would leave 7; taking off what went in leaves 9. Equipped again it brings 7, hence 16.
    orbs->UnequipOrb(0);
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().thornedBulwarkBonusPercent, 9);
    ASSERT_TRUE(orbs->TryEquipOrb(P::ThornedBulwark, 0));
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().thornedBulwarkBonusPercent, 16);
}

TEST_F(LegendaryOrbManagerTest, SwitchingToANewLoadoutCopiesTheActiveOne) {
    Level(P::ArrowHaste, 1);
    Level(P::MeteorOverload, 1);
    LegendaryOrbManager* orbs = MakeOrbs();
    ASSERT_TRUE(orbs->TryEquipOrb(P::MeteorOverload, 1));
    orbs->orbLoadouts.resize(1);  // only the first exists yet
    // Loadout 1 is missing, so it is created from the active one. The switch removes the old
    // loadout's 10 and adds the copy's 10; without the removal the total would be 20.
    orbs->SwitchOrbLoadout(1, true);
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(1), P::MeteorOverload);
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().meteorOverloadBonus, 10);  // off and on again: once
    // Emptying the slot in the copy must not touch loadout 0, which still holds the meteor orb
    // after the switch back.
    orbs->UnequipOrb(1);
    orbs->SwitchOrbLoadout(0, true);
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(1), P::MeteorOverload);
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().meteorOverloadBonus, 10);
}

TEST_F(LegendaryOrbManagerTest, TheOneTimeResetUnequipsOncePerSlot) {
    // The stored reset version 1 is below the manager's 2 set further down, so the load has to
    // clear this saved orb.
    PPAdapter::SetString("LegendaryOrbSaveData_Normal", R"({"allLoadouts":[{"equippedOrbsList":[3,0,0]}]})");
    PPAdapter::SetInt("Orbs_Reset_Version_Normal", 1);
    Level(P::MeteorOverload, 1);
    auto* go = engine::GameObject::Create("Orbs");
    // The object stays inactive so that orbsResetVersion is set before the component wakes and
    // loads.
    go->SetActive(false);
    auto* orbs = go->AddComponent<LegendaryOrbManager>();
    orbs->orbsResetVersion = 2;
    go->SetActive(true);
    Frame();
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(0), P::None);
    EXPECT_EQ(spells->WornPrefixTotals().meteorOverloadBonus, 0);
    // Storing the version is what makes the reset happen once: the reloads below find 2 and leave
    // the orbs alone.
    EXPECT_EQ(PPAdapter::GetInt("Orbs_Reset_Version_Normal", 0), 2);
    orbs->ReloadFromActiveSaveSlot(true);  // applied: not again
    ASSERT_TRUE(orbs->TryEquipOrb(P::MeteorOverload, 0));
    // Equipping had already saved the orb, so the reload reads it back. A total of 10, not 20,
    // shows that the worn value was taken off before it was applied again.
    orbs->ReloadFromActiveSaveSlot(true);
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(0), P::MeteorOverload);
    EXPECT_FLOAT_EQ(spells->WornPrefixTotals().meteorOverloadBonus, 10);
}

TEST_F(LegendaryOrbManagerTest, WritesAreRefusedDuringASlotSwitch) {
    Level(P::ArrowHaste, 1);
    LegendaryOrbManager* orbs = MakeOrbs();
    SaveSlotManager::EnterSlotTransition();
    // The prefix is unlocked and the slot is free, so the transition is the one reason for this
    // refusal.
    EXPECT_FALSE(orbs->TryEquipOrb(P::ArrowHaste, 0));
    SaveSlotManager::ExitSlotTransition();
    // A refused equip leaves the loadout untouched, and nothing is held back to be applied once
    // the transition ends.
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(0), P::None);
}

}  // namespace
