/*
 * Checks how owned spells, loadouts and the boss mark are loaded, saved and kept apart between
 * save slots. Tests write a record or change a manager, then restart it to see what the store
 * gives back. The manager holds one copy per catalogue spell, owned or not, and loadout places
 * point at those same copies. Stored entries that cannot be rebuilt are carried along and written
 * back, so a save never loses them unless the player fills their place. The closing tests cover
 * grid order, the prestige reset, charge counts and the shipped catalogue.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/data/DataFile.h"
#include "engine/core/Log.h"
#include "progression/SkillTreeManager.h"
#include "spells/SpellCatalog.h"
#include "spells/SpellSaveKeys.h"
#include "src/spells/SpellsTestSupport.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

using MyGame::PPAdapter;

namespace {

class SpellInventory : public spelltest::SpellsTest {};

TEST_F(SpellInventory, AFirstStartHoldsOneUnownedCopyPerSpellAndSavesNothing) {
    SpellManagerBody* m = MakeManager();
    ASSERT_EQ(m->inventory.Copies().size(), catalogue.size());
    for (const SpellInstanceRef& s : m->inventory.Copies()) {
        EXPECT_EQ(s->level, 0) << s->Name();
        EXPECT_EQ(s->progress, 0);
        EXPECT_EQ(s->maxProgress, 4);
    }
    // Loading alone must write nothing: a slot that holds no record should still read as fresh
    // after a mere start.
    EXPECT_FALSE(PPAdapter::HasKey("playerSpellInventory"));
    EXPECT_FALSE(PPAdapter::HasKey("allSpellLoadouts"));
}

TEST_F(SpellInventory, InventoryLoadoutsAndTheBossMarkSurviveARestart) {
    SpellManagerBody* m = MakeManager();
    RunSaves::WorldNumber.Set(30);  // three slots open
    // The first add makes the spell owned at level 1 with progress 1. The second adds progress
    // without raising the level, which gives the level 1 and progress 2 read back after the
    // restart.
    m->AddSpellToInventory(catalogue[0]);
    m->AddSpellToInventory(catalogue[0]);
    m->AddSpellToInventory(catalogue[3]);
    m->SaveSpellInventory();
    m->EquipSpell(Of(m, "Boomerang"), 0);
    // Boomerang goes into loadout 0 and Lightning into loadout 2, so the restart has to bring back
    // an inactive loadout as well as the active one.
    m->SwitchLoadout(2);
    m->EquipSpell(Of(m, "Lightning"), 2);
    m->SetBossLoadoutIndex(1);
    const std::string text = PPAdapter::GetString("playerSpellInventory");
    EXPECT_NE(text.find("\n    \"spellInstances\": [\n"), std::string::npos) << "indented:\n" << text;

    m = Restart();
    EXPECT_EQ(Of(m, "Boomerang")->level, 1);
    EXPECT_EQ(Of(m, "Boomerang")->progress, 2);
    EXPECT_EQ(Of(m, "Lightning")->level, 1);
    EXPECT_EQ(m->CurrentLoadoutIndex(), 2);
    EXPECT_EQ(m->BossLoadoutIndex(), 1);
    // Compares pointers, not names. A loadout that rebuilt its own copy would have the right name,
    // but its level and charges would drift away from the inventory's.
    EXPECT_EQ(m->loadouts.Stored()[0][0], Of(m, "Boomerang")) << "the loadout holds the inventory's own copy";
    EXPECT_EQ(m->EquippedSlots()[2], Of(m, "Lightning"));
    EXPECT_EQ(m->EquippedSlots()[0], nullptr);
}

TEST_F(SpellInventory, SavedIndicesOutsideTheirRangeReadAsTheirDefaults) {
    // The record lists no loadouts at all and names an active index of 7. Loading fills up to
    // three empty loadouts and falls back to index 0; the boss mark of 5 falls back to none, which
    // is -1.
    PPAdapter::SetString("allSpellLoadouts", R"({"allLoadouts":[],"lastActiveLoadoutIndex":7})");
    PPAdapter::SetInt("SpellBossLoadoutIndex", 5);
    SpellManagerBody* m = MakeManager();
    EXPECT_EQ(m->CurrentLoadoutIndex(), 0);
    EXPECT_EQ(m->BossLoadoutIndex(), -1);
    EXPECT_EQ(m->loadouts.Stored().size(), 3u);
}

TEST_F(SpellInventory, RecordsNamingNoSpellAreSkippedAndAnUnreadableRecordCountsAsMissing) {
    // The first entry differs from the catalogue name by one capital letter, so its level 3
    // reaches no copy. The second has progress but no level and a pending cast; the pending cast
    // is not carried over a restart.
    PPAdapter::SetString("playerSpellInventory",
                         R"({"spellInstances":[{"spellName":"boomerang","level":3,"progress":1,"maxProgress":6},)"
                         R"({"spellName":"Grenade","level":0,"progress":2,"maxProgress":4,"isPendingCast":true}]})");
    SpellManagerBody* m = MakeManager();
    EXPECT_EQ(Of(m, "Boomerang")->level, 0) << "names match by exact case";
    EXPECT_EQ(Of(m, "Grenade")->level, 1) << "progress without a level shows as level 1 after the grid rebuild";
    EXPECT_FALSE(Of(m, "Grenade")->isPendingCast);
    EXPECT_EQ(m->inventory.Copies().size(), catalogue.size());

    PPAdapter::SetString("playerSpellInventory", "{not json");
    // Text that does not parse gives the same result as no record: a full set of unowned copies,
    // with Grenade's earlier progress gone.
    m = Restart();
    EXPECT_EQ(m->inventory.Copies().size(), catalogue.size());
    EXPECT_EQ(Of(m, "Grenade")->level, 0);
}

// One saved spell that does not rebuild (a bad field, a spell the catalogue lost) once made
// every spell read as unowned, and the next save wrote that over the store.
TEST_F(SpellInventory, AnEntryThatDoesNotRebuildIsKeptAsStoredAndCostsNoOtherSpell) {
    // Two different ways to fail: a spell the catalogue knows with a level that is not a number,
    // and a well-formed entry for a spell it does not have.
    const auto odd = nlohmann::ordered_json::parse(
        R"([{"spellName":"Meteor","level":"three"},{"spellName":"Retired Nova","level":9,"progress":1,"maxProgress":6}])");
    nlohmann::ordered_json stored = {{"spellInstances", {{{"spellName", "Grenade"}, {"level", 4}, {"progress", 1}, {"maxProgress", 9}}}}};
    for (const auto& e : odd) stored["spellInstances"].push_back(e);
    PPAdapter::SetString("playerSpellInventory", stored.dump());
    engine::LogCapture log;
    SpellManagerBody* m = MakeManager();
    EXPECT_EQ(Of(m, "Grenade")->level, 4);
    EXPECT_EQ(Of(m, "Meteor")->level, 0) << "the unreadable copy stays out of play";
    // One log entry for each record set aside, not one for the whole store.
    EXPECT_EQ(log.Count("kept unchanged in \"playerSpellInventory\""), 2);

    // Changes a readable spell so that the save has news to write. The kept entries must come
    // through a real rewrite and a second load, not just an untouched store.
    Of(m, "Grenade")->level = 5;
    m->SaveSpellInventory();
    m = Restart();
    EXPECT_EQ(Of(m, "Grenade")->level, 5);
    const auto saved = nlohmann::ordered_json::parse(PPAdapter::GetString("playerSpellInventory"))["spellInstances"];
    // The save writes one record per catalogue spell and then the kept entries in their old order.
    // Meteor therefore appears twice: as the unowned copy in play and as the unreadable record at
    // the end.
    ASSERT_EQ(saved.size(), catalogue.size() + odd.size());
    EXPECT_EQ(saved[saved.size() - 2], odd[0]);
    EXPECT_EQ(saved[saved.size() - 1], odd[1]);
}

// Loading a slot without its own record once kept the other slot's levels (and the next
// save wrote them into the new slot).
// A loadout slot naming a spell the catalogue lost, or one that did not read, once came back
// empty and the next save wrote it empty; one bad field emptied every loadout.
TEST_F(SpellInventory, ALoadoutPlaceThatDoesNotRebuildStaysStoredUntilThePlayerFillsIt) {
    // The extra cooldown field is there for the comparison at the end: the whole entry has to come
    // back, not just the name.
    const auto nova = nlohmann::ordered_json::parse(R"({"spellName":"Retired Nova","currentCooldown":1.5})");
    const auto odd = nlohmann::ordered_json::parse(R"({"spellName":5})");
    nlohmann::ordered_json stored = {{"lastActiveLoadoutIndex", 0}};
    stored["allLoadouts"] = nlohmann::ordered_json::array();
    stored["allLoadouts"].push_back({{"equippedSpellsInLoadout", {{{"spellName", "Boomerang"}}, nova, odd}}});
    // A loadout that is not even an object is kept as a whole, apart from the single places inside
    // a readable one.
    stored["allLoadouts"].push_back("junk");
    PPAdapter::SetString("allSpellLoadouts", stored.dump());
    engine::LogCapture log;
    SpellManagerBody* m = MakeManager();
    RunSaves::WorldNumber.Set(30);  // three slots open
    EXPECT_EQ(m->loadouts.Stored()[0][0], Of(m, "Boomerang"));
    EXPECT_EQ(m->loadouts.Stored()[0][1], nullptr);
    EXPECT_EQ(m->loadouts.Stored()[0][2], nullptr);
    // Three things were set aside: the two bad places of loadout 0 and the whole of loadout 1.
    EXPECT_EQ(log.Count("kept unchanged"), 3);

    m->AddSpellToInventory(catalogue[3]);
    // Equipping into place 2 ends the claim of the entry stored there. Place 1 is not touched, so
    // its entry is still written back by the save.
    m->EquipSpell(Of(m, "Lightning"), 2);  // the player fills the bad place
    m->SaveAllLoadouts();
    m = Restart();
    EXPECT_EQ(m->loadouts.Stored()[0][2], Of(m, "Lightning"));
    const auto saved = nlohmann::ordered_json::parse(PPAdapter::GetString("allSpellLoadouts"))["allLoadouts"];
    EXPECT_EQ(saved[0]["equippedSpellsInLoadout"][1], nova);
    EXPECT_EQ(saved[0]["equippedSpellsInLoadout"][2]["spellName"], "Lightning");
    EXPECT_EQ(saved[1], "junk");
}

TEST_F(SpellInventory, ASlotWithoutARecordStartsFromUnownedCopies) {
    SpellManagerBody* m = MakeManager();
    m->AddSpellToInventory(catalogue[0]);
    m->SaveSpellInventory();
    // The second argument tells listeners about the switch, and the manager reloads at once. The
    // eternal slot has no record, so every copy must be reset to unowned instead of keeping the
    // normal slot's levels.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    EXPECT_EQ(m->inventory.LoadedSlot(), SaveSlot::Eternal);
    EXPECT_EQ(Of(m, "Boomerang")->level, 0);
    // Writes the unowned copies under the eternal slot. If this reached the normal slot's record,
    // Boomerang would read 0 after switching back.
    m->SaveSpellInventory();
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    EXPECT_EQ(Of(m, "Boomerang")->level, 1) << "the normal slot kept its own";
}

TEST_F(SpellInventory, AWriteAfterASlotSwitchTheManagerMissedReloadsFirst) {
    SpellManagerBody* m = MakeManager();
    m->AddSpellToInventory(catalogue[0]);
    m->SaveSpellInventory();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);  // nobody is told
    // The manager still holds the normal slot's copies here. This change has to notice that the
    // slot differs and load the eternal one first; otherwise Boomerang's level would be saved into
    // a slot that never had it.
    m->AddSpellToInventory(catalogue[1]);
    m->SaveSpellInventory();
    EXPECT_EQ(m->inventory.LoadedSlot(), SaveSlot::Eternal);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // The switch back is silent too, so the restart is what reads the normal slot's record again.
    m = Restart();
    EXPECT_EQ(Of(m, "Boomerang")->level, 1);
    EXPECT_EQ(Of(m, "Grenade")->level, 0) << "the eternal slot's draw stayed out of the normal slot";
}

TEST_F(SpellInventory, GridOrderIsRarityThenCatalogueOrderAndNewFlagsAreShownOnce) {
    // The catalogue starts with the rarest spell and puts Grenade before Boomerang. Sorting by
    // rarity sends Meteor to the end, and the two Commons must keep their catalogue order, not an
    // alphabetical one.
    catalogue = MakeCatalogue({{"Meteor", SpellRarity::Legendary}, {"Grenade", SpellRarity::Common},
                               {"Boomerang", SpellRarity::Common}, {"Lightning", SpellRarity::Epic}});
    SpellManagerBody* m = MakeManager();
    std::vector<std::string> order;
    for (auto& s : m->inventory.Copies()) order.push_back(s->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Grenade", "Boomerang", "Lightning", "Meteor"}));

    m->AddSpellToInventory(m->GetSpellByName("Meteor"));
    EXPECT_TRUE(Of(m, "Meteor")->isNewlyAcquired);
    MakeGrid(m);
    // Showing the list uses up the flag: it is cleared on the copy and saved straight away, so a
    // restart does not mark the spell as new again.
    m->PopulateSpellList();
    ASSERT_EQ(m->screen.Cards().size(), 4u);
    EXPECT_FALSE(Of(m, "Meteor")->isNewlyAcquired);
    EXPECT_NE(PPAdapter::GetString("playerSpellInventory").find("\"isNewlyAcquired\": false"), std::string::npos);
}

TEST_F(SpellInventory, ThePrestigeResetLeavesEverySpellUnownedAndFireTrapWithTwoCharges) {
    SpellManagerBody* m = MakeManager();
    m->AddSpellToInventory(catalogue[2]);
    m->EquipSpell(Of(m, "Fire Trap"), 0);
    // A counter well above zero, so that the reset of the pity is visible below.
    m->pity.Set(SpellRarity::Legendary, 7);
    m->ResetForPrestige();
    for (auto& s : m->inventory.Copies()) {
        EXPECT_EQ(s->level, 0);
        EXPECT_EQ(s->maxProgress, 4);
        // Unowned does not mean the same charges for all: Fire Trap starts with 2 at level 0 and
        // the others with 1. A reset that set them all to 1 would take a charge from it.
        EXPECT_EQ(s->maxCharges, s->Name() == "Fire Trap" ? 2 : 1) << s->Name();
    }
    EXPECT_EQ(m->EquippedSlots()[0], nullptr);
    EXPECT_EQ(m->pity.Counter(SpellRarity::Legendary), 0);
}

TEST_F(SpellInventory, ChargesFollowTheLevelAndTheSkillTree) {
    auto* tree = engine::GameObject::Create("Tree")->AddComponent<SkillTreeManager>();
    // Worked through for Fire Trap: 2 of its own plus 2 from the tree make 4 at level 0, and one
    // more by level 6 makes 5. Froststrike shows the exact step, with 1 charge at level 5 and 2 at
    // level 6. Grenade stays at 1 even at level 20, so the extra charge belongs to certain spells.
    tree->fireTrapAdditionalCharges = 2;
    struct Case {
        const char* name;
        int level, charges;
    } cases[] = {{"Fire Trap", 0, 4}, {"Fire Trap", 6, 5}, {"Froststrike", 5, 1}, {"Froststrike", 6, 2},
                 {"Bola Shot", 9, 2}, {"Grenade", 20, 1}};
    for (auto c : cases) {
        auto spell = std::make_shared<Spell>();
        spell->spellName = c.name;
        SpellInstance s(spell, 0, c.level, 4);
        EXPECT_EQ(s.maxCharges, c.charges) << c.name << " " << c.level;
        // A new copy starts full, with as many charges as its maximum.
        EXPECT_EQ(s.currentCharges, c.charges);
    }
}

TEST(SpellCatalogue, TheShippedCatalogueHoldsTheSixteenKindsAndThePotion) {
    // This test has no fixture to set up or clean up the application, so it resets it before
    // pointing it at the real data and again at the end, to leave no content path for the tests
    // that follow.
    engine::Application::ResetForTests();
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    SpellCatalog::Catalogue c = SpellCatalog::Read(MyGame::DataFile("spells.json"));
    std::vector<std::string> names;
    for (auto& s : c.spells) names.push_back(s->spellName);
    const std::vector<std::string> expected = {
        "Boomerang", "Grenade", "Thorns", "Attack Speed Buff", "Potion", "Piercing Arrow", "Freezing Arrow Buff",
        "Bola Shot", "Fire Trap", "Lightning", "Froststrike", "Tornado", "Song of Sirens", "Meteor", "Card Barrage",
        "Invulnerability", "Black Hole"};
    // Compares the order as well as the names. The grid falls back to catalogue order within a
    // rarity, so moving a spell in the data file can move its card.
    EXPECT_EQ(names, expected);
    int healing = 0;
    for (auto& s : c.spells) {
        // Adds the flag as 0 or 1, so the total of 1 below means that exactly one spell heals.
        healing += s->isHealingSpell;
        EXPECT_FALSE(s->icon.empty());
        EXPECT_TRUE(s->spellTemplate) << s->spellName;
    }
    EXPECT_EQ(healing, 1);
    EXPECT_GE(c.spawnConfigurations.size(), 2u);
    // One required world per slot, in rising order. At world 30, for example, 1, 2 and 21 have
    // been reached, which opens three slots.
    EXPECT_EQ(c.slotRequiredWorlds, (std::vector<int>{1, 2, 21, 61, 141, 221}));
    engine::Application::ResetForTests();
}

}  // namespace
