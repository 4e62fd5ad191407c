// What the pets store, how it reads back, the stone balances and the pity keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "economy/EconomySaveKeys.h"
#include "engine/core/Log.h"
#include "pets/PetSaveKeys.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using MyGame::PPAdapter;
using pettest::PetsTest;

// StoreCopy writes straight to the store, so it must run before MakeManager: the manager reads the
// stored inventory while it is being made.
class PetSaving : public PetsTest {
protected:
    // A stored inventory of one copy of `name` with bond 12 and two awakened slots.
    static void StoreCopy(const std::string& name, int stars = 1) {
        // The text is spliced from raw strings and the name goes in unescaped, so a quote or
        // backslash in it would break the JSON. The same name is also put in slot 0, which lets a
        // load be checked for both the copy and its equipping.
        PetSaves::Inventory.Set(R"({"petInstances":[{"petName":")" + name +
                                R"(","progress":2,"level":1,"maxProgress":4,"isNewlyAcquired":false,"starLevel":)" +
                                std::to_string(stars) +
                                R"(,"bondLevel":12,"awakenedUnlockedSlotCount":2,"statSlots":[],"threeStarPassives":[],"fiveStarPassives":[]}],
                                "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":")" +
                                name + R"("}]})");
    }
    // An empty slot reads as an empty string, so tests compare names without handling null. The
    // index is not checked, so it must name an existing slot.
    static std::string EquippedIn(PetManagerBody* m, int slot) {
        const PetRef& pet = m->Slots()[static_cast<size_t>(slot)].equippedPet;
        return pet ? pet->petName : "";
    }
};

TEST_F(PetSaving, TheInventoryKeepsItsFieldOrderAndWritesEnumsAsNumbers) {
    PetManagerBody* m = MakeManager();
    m->AddOwnedPet(Pet("Moss Turtle"));
    ASSERT_TRUE(m->TryEquipPet(0, Pet("Moss Turtle")));
    // Plain nlohmann::json sorts its keys by name; ordered_json keeps them as written, and the
    // order checks below depend on that.
    const nlohmann::ordered_json root = nlohmann::ordered_json::parse(PetSaves::Inventory.Get());
    std::vector<std::string> keys;
    for (auto it = root.begin(); it != root.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"petInstances", "slotStates"}));
    const auto& copy = root["petInstances"][0];
    keys.clear();
    for (auto it = copy.begin(); it != copy.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"petName", "progress", "level", "maxProgress", "isNewlyAcquired", "starLevel",
                                              "bondLevel", "awakenedUnlockedSlotCount", "statSlots", "threeStarPassives",
                                              "fiveStarPassives"}));
    // A newly added copy already has a first stat slot in its saved form, so index 0 exists here
    // without any awakening.
    const auto& slot = copy["statSlots"][0];
    keys.clear();
    for (auto it = slot.begin(); it != slot.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"isUnlocked", "isLocked", "hasValue", "statType", "value", "displayValue",
                                              "rating", "templateIndex"}));
    // The number is what old saves hold, so giving the enumerator another value would turn a
    // stored stat into a different one.
    EXPECT_EQ(slot["statType"], 7);  // FlatHP
    EXPECT_EQ(root["slotStates"][0]["equippedPetName"], "Moss Turtle");

    // Equipping also writes a key for the save slot in use, beside the states inside the
    // inventory. Only named fields are read from here on, so the sorted json type is enough.
    const nlohmann::json states = nlohmann::json::parse(PetSaves::SlotStatesNormal.Get());
    // All four slots are written, including those that are locked or empty.
    ASSERT_EQ(states["slotStates"].size(), 4u);
    EXPECT_EQ(states["slotStates"][0]["slotIndex"], 0);
    EXPECT_EQ(states["slotStates"][0]["isUnlocked"], true);
    EXPECT_EQ(states["slotStates"][0]["equippedPetName"], "Moss Turtle");
    EXPECT_FALSE(PetSaves::SlotStatesEternal.Has());
}

// The stored bond 12 and two awakened slots are dropped to 0 because the marker is absent. The
// load then sets the marker and writes the zeros back, so a later load takes the stored values as
// they are.
TEST_F(PetSaving, BondAndAwakeningBeforeTheMigrationMarkerLoadAsZeroOnce) {
    StoreCopy("Ember Kit");
    PetManagerBody* m = MakeManager();
    ASSERT_EQ(m->OwnedPets().size(), 1u);
    EXPECT_EQ(m->OwnedPets()[0]->bondLevel, 0);
    EXPECT_EQ(m->OwnedPets()[0]->awakenedUnlockedSlotCount, 0);
    EXPECT_EQ(PetSaves::ProgressionV2Migrated.Get(), 1);
    // The search text has a space after the colon, so it also depends on the inventory being
    // written indented; a compact dump would not match.
    EXPECT_NE(PetSaves::Inventory.Get().find("\"bondLevel\": 0"), std::string::npos);

    // The marker outlives the reboot. StoreCopy then overwrites the zeroed inventory, so bond 12
    // and two slots are there to be read again.
    Reboot();
    StoreCopy("Ember Kit");  // the marker is set now
    PetManagerBody* n = MakeManager();
    EXPECT_EQ(n->OwnedPets()[0]->bondLevel, 12);
    EXPECT_EQ(n->OwnedPets()[0]->awakenedUnlockedSlotCount, 2);
    EXPECT_EQ(EquippedIn(n, 0), "Ember Kit");
}

TEST_F(PetSaving, ACopyNamedInAnotherLetterCaseIsNotOwnedButStaysStored) {
    // With the marker set beforehand the migration plays no part, and the result rests on name
    // matching alone.
    PetSaves::ProgressionV2Migrated.Set(1);
    StoreCopy("ember kit");
    PetManagerBody* m = MakeManager();
    EXPECT_TRUE(m->OwnedPets().empty());
    // The add forces the inventory to be written again, so finding the old name afterwards shows
    // that the save carried the unmatched copy along rather than that nothing was written.
    m->AddOwnedPet(Pet("Rune Owl"));
    EXPECT_NE(PetSaves::Inventory.Get().find("ember kit"), std::string::npos);
    EXPECT_EQ(m->OwnedPets().size(), 1u);
}

// The absent keys matter as much as the empty list: a load that finds nothing must not leave an
// empty inventory or slot states behind.
TEST_F(PetSaving, WithoutAnyKeyNothingIsOwnedAndOnlyTheMarkerIsWritten) {
    PetManagerBody* m = MakeManager();
    EXPECT_TRUE(m->OwnedPets().empty());
    EXPECT_EQ(PetSaves::ProgressionV2Migrated.Get(), 1);
    EXPECT_FALSE(PetSaves::Inventory.Has());
    EXPECT_FALSE(PetSaves::SlotStatesNormal.Has());
}

TEST_F(PetSaving, AnOlderNameListGivesOneCopyPerKnownName) {
    // Comma, semicolon, bar and line break all separate names. The pieces are Ember Kit, rune owl,
    // Nobody, Sun Drake, ember kit and two empty ones: Nobody is unknown, the second ember kit
    // repeats the first, and the empty ones are passed over, which leaves three. Unlike a stored
    // copy, a name here matches in any letter case.
    PPAdapter::SetString("petInventoryNames", "Ember Kit,rune owl;Nobody|Sun Drake\nember kit\n\n");
    PetManagerBody* m = MakeManager();
    ASSERT_EQ(m->OwnedPets().size(), 3u);
    EXPECT_EQ(CopiesOf(m, "Ember Kit"), 1);
    EXPECT_EQ(CopiesOf(m, "Rune Owl"), 1);
    EXPECT_EQ(CopiesOf(m, "Sun Drake"), 1);
    EXPECT_EQ(m->OwnedPets()[0]->progress, 1);
    EXPECT_EQ(m->OwnedPets()[0]->maxProgress, 4);
    EXPECT_TRUE(PetSaves::Inventory.Has());
    EXPECT_TRUE(PPAdapter::HasKey("petInventoryNames"));  // the old list stays
}

TEST_F(PetSaving, EachSaveSlotKeepsItsOwnEquipment) {
    PetSaves::ProgressionV2Migrated.Set(1);
    StoreCopy("Ember Kit");
    // The eternal slot without its own key copies the normal slot's states.
    PetSaves::SlotStatesNormal.Set(R"({"slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Ember Kit"},
                                                     {"slotIndex":2,"isUnlocked":true,"equippedPetName":""},
                                                     {"slotIndex":7,"isUnlocked":true,"equippedPetName":"Ember Kit"}]})");
    // The save slot is chosen before the manager exists, so its first load already runs for the
    // eternal slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    PetManagerBody* m = MakeManager();
    EXPECT_EQ(EquippedIn(m, 0), "Ember Kit");
    // Slot 2 was stored open with no pet, and its open state is carried over all the same. The
    // stored entry for slot 7 has no slot to go to and must not disturb the others.
    EXPECT_TRUE(m->Slots()[2].isUnlocked);

    // The normal slot without its own key, but with an eternal one, equips nothing.
    Reboot();
    // The inventory text again names Ember Kit in slot 0, so an empty slot below shows that these
    // inner states are passed over while either save slot has a key. Reboot must leave the normal
    // slot in use, or the eternal key would equip the pet.
    StoreCopy("Ember Kit");
    PetSaves::SlotStatesNormal.Delete();
    PetSaves::SlotStatesEternal.Set(R"({"slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Ember Kit"}]})");
    PetManagerBody* n = MakeManager();
    EXPECT_EQ(EquippedIn(n, 0), "");
    // What remains is the starting state: the first slot open and slot 2 locked.
    EXPECT_TRUE(n->Slots()[0].isUnlocked);
    EXPECT_FALSE(n->Slots()[2].isUnlocked);

    // With neither key, the states inside the inventory are used.
    Reboot();
    StoreCopy("Ember Kit");
    PetSaves::SlotStatesNormal.Delete();
    PetSaves::SlotStatesEternal.Delete();
    PetManagerBody* o = MakeManager();
    EXPECT_EQ(EquippedIn(o, 0), "Ember Kit");
}

TEST_F(PetSaving, ASlotChangeReloadsCopiesButKeepsBalancesAndPity) {
    PetManagerBody* m = MakeManager();
    // The counters are loaded when the manager starts, so this frame has to pass before they are
    // changed; a later load would replace the 30 stones and the pity of 17.
    Frame();
    m->AddOwnedPet(Pet("Ember Kit"));
    ASSERT_TRUE(m->TryEquipPet(0, Pet("Ember Kit")));
    m->AddBondingStones(30);
    m->pity.Set(PetRarity::Legendary, 17);
    // Another process changed the stored balance; the live manager keeps its own.
    PetSaves::BondingStones.Set(2);
    // This switch happens under a live manager, which reloads its copies and slots. Reading the
    // balance again would give 2 instead of 30.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    EXPECT_EQ(m->BondingStones(), 30);
    EXPECT_EQ(m->pity.Counter(PetRarity::Legendary), 17);
    // The inventory is shared by both save slots, and reloading replaces the list instead of
    // adding to it, so the count stays at one.
    EXPECT_EQ(m->OwnedPets().size(), 1u);
    EXPECT_EQ(EquippedIn(m, 0), "Ember Kit");  // copied from the normal slot
}

TEST_F(PetSaving, TheKeysSurviveARestart) {
    PetManagerBody* m = MakeManager();
    Frame();  // started: its counters are loaded
    m->AddOwnedPet(Pet("Moss Turtle"));
    m->AddOwnedPet(Pet("Rune Owl"));
    // The slot is opened directly on the inventory, without meeting a requirement, and its open
    // state has to come back after the restart too.
    m->inventory.SetUnlocked(1, true);
    ASSERT_TRUE(m->TryEquipPet(1, Pet("Rune Owl")));
    m->AddBondingStones(40);
    m->AddAwakeningStones(11);
    m->pity.Set(PetRarity::Legendary, 9);
    m->pity.SetAwakeningMythic(5);
    // The step from bond 0 costs 25 stones, so 40 become 15 and the copy reaches bond 1; both
    // numbers are checked after the restart.
    ASSERT_TRUE(m->TryUpgradePet(m->GetOwnedPetInstance(Pet("Rune Owl"))));
    PetManagerBody* n = Restart();  // the old one saves its counters when it goes
    // The new manager also needs a frame before its balances and pity can be read.
    Frame();
    EXPECT_EQ(n->OwnedPets().size(), 2u);
    EXPECT_EQ(EquippedIn(n, 1), "Rune Owl");
    EXPECT_TRUE(n->Slots()[1].isUnlocked);
    EXPECT_EQ(n->BondingStones(), 15);
    EXPECT_EQ(n->AwakeningStones(), 11);
    EXPECT_EQ(n->pity.Counter(PetRarity::Legendary), 9);
    EXPECT_EQ(n->pity.AwakeningMythic(), 5);
    EXPECT_EQ(n->GetOwnedPetInstance(Pet("Rune Owl"))->bondLevel, 1);
}

// A saved copy that does not rebuild, for whatever reason, stays in the store as it was and
// never stops the others from saving; each is named once in the log.
TEST_F(PetSaving, CopiesThatDoNotRebuildAreKeptAsStoredBesideTheLiveOnes) {
    PetSaves::ProgressionV2Migrated.Set(1);
    // Each entry fails in its own way: a field of the wrong type, a pet that is not defined, an
    // empty name, and a value that is not an object.
    const nlohmann::ordered_json odd = nlohmann::ordered_json::parse(R"([
        {"petName":"Rune Owl","progress":"lots"},
        {"petName":"Retired Wyrm","level":7,"starLevel":3},
        {"petName":"","level":2},
        "not a copy"])");
    nlohmann::ordered_json stored = {{"petInstances", nlohmann::ordered_json::array()}, {"slotStates", nlohmann::ordered_json::array()}};
    // Only the name and star are given, so the fields left out must not stop a copy from
    // rebuilding.
    stored["petInstances"].push_back({{"petName", "Ember Kit"}, {"starLevel", 2}});
    for (const auto& e : odd) stored["petInstances"].push_back(e);
    PetSaves::Inventory.Set(stored.dump());
    // The capture has to exist before the manager is made, because the warnings are logged during
    // its load.
    engine::LogCapture log;
    PetManagerBody* m = MakeManager();
    EXPECT_EQ(m->OwnedPets().size(), 1u);
    EXPECT_EQ(m->inventory.Kept().size(), 4u);
    EXPECT_EQ(log.Count("kept unchanged in \"petInventory\""), 4);
    // The number in the message counts stored entries from 1: Ember Kit is 1, so the damaged Rune
    // Owl is 2.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "saved pet 2 \"Rune Owl\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "saved pet 3 \"Retired Wyrm\""));

    m->AddOwnedPet(Pet("Sun Drake"));
    ASSERT_TRUE(m->TryEquipPet(0, Pet("Ember Kit")));
    auto saved = nlohmann::ordered_json::parse(PetSaves::Inventory.Get())["petInstances"];
    // Live copies are written first and the kept entries after them: 2 + 4 = 6, with the kept ones
    // starting at index 2.
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[0]["petName"], "Ember Kit");
    EXPECT_EQ(saved[1]["petName"], "Sun Drake");
    // Equality of ordered_json objects also looks at field order, so the entries must come back
    // with their fields in the same sequence.
    for (size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(saved[2 + i], odd[i]) << i;

    PetManagerBody* n = Restart();
    EXPECT_EQ(n->OwnedPets().size(), 2u);
    EXPECT_EQ(EquippedIn(n, 0), "Ember Kit");
    // The kept Rune Owl entry does not count as owned, so this makes a third live copy. The total
    // is 3 + 4 = 7 and the kept entries now start at index 3.
    n->AddOwnedPet(Pet("Rune Owl"));
    saved = nlohmann::ordered_json::parse(PetSaves::Inventory.Get())["petInstances"];
    ASSERT_EQ(saved.size(), 7u);
    EXPECT_EQ(saved[2]["petName"], "Rune Owl");
    EXPECT_EQ(saved[3], odd[0]) << "still the stored text, not the new copy";
}

TEST_F(PetSaving, TwoCopiesOfAFiveStarPetFoldIntoOneAtLoad) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Ember Kit","level":1,"maxProgress":4,"starLevel":1},
                                                 {"petName":"Ember Kit","level":1,"maxProgress":4,"starLevel":5}],"slotStates":[]})");
    // No change follows the load, so the single entry found in the store afterwards was written by
    // the load itself. The five-star copy decides the result although it is stored second.
    PetManagerBody* m = MakeManager();
    ASSERT_EQ(m->OwnedPets().size(), 1u);
    EXPECT_EQ(m->OwnedPets()[0]->starLevel, 5);
    EXPECT_EQ(nlohmann::json::parse(PetSaves::Inventory.Get())["petInstances"].size(), 1u);
}

}  // namespace
