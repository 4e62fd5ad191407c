/*
 * Tests how spell loadouts place, swap, switch, clear and save their spells, and how a boss fight
 * moves the player to a marked loadout and back. The fixture owns one copy of every catalogue
 * spell and hands the loadouts a lookup by name, which they use to turn stored names into those
 * copies. Loading comes first in each test, and the saved state is checked through the preference
 * store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "spells/SpellLoadouts.h"
#include "src/spells/SpellsTestSupport.h"

using MyGame::PPAdapter;

namespace {

class SpellLoadoutsTest : public spelltest::SpellsTest {
protected:
    SpellLoadouts loadouts;
    // One shared instance per spell, so the tests can compare pointers: the copy found in a slot
    // must be the very one owned here.
    std::vector<SpellInstanceRef> copies;
    void SetUp() override {
        SpellsTest::SetUp();
        for (const SpellRef& s : catalogue) copies.push_back(std::make_shared<SpellInstance>(s));
    }
    SpellInstanceRef Copy(const char* name) {
        for (const auto& c : copies)
            if (c->Name() == name) return c;
        return nullptr;
    }
    // Returns null for an unknown name, which is how a stored spell that cannot be rebuilt is
    // simulated.
    SpellInstanceRef Owned(std::string_view name) {
        for (const auto& c : copies)
            if (c->Name() == name) return c;
        return nullptr;
    }
    void Load() {
        loadouts.Load([this](std::string_view name) { return Owned(name); });
    }
};

TEST_F(SpellLoadoutsTest, APlacedCopyHeldElsewhereSwapsPlacesAndTheActiveSlotsFollowTheCurrentLoadout) {
    Load();
    ASSERT_EQ(loadouts.Stored().size(), 3u);
    loadouts.Place(Copy("Grenade"), 0);
    loadouts.Place(Copy("Meteor"), 2);
    loadouts.Place(Copy("Grenade"), 2);  // Meteor goes where Grenade was
    EXPECT_EQ(loadouts.Equipped()[0], Copy("Meteor"));
    EXPECT_EQ(loadouts.Equipped()[2], Copy("Grenade"));
    EXPECT_EQ(loadouts.SlotOf(Copy("Grenade")->spell.get()), 2);
    // Lightning was never placed, so its slot is -1.
    EXPECT_EQ(loadouts.SlotOfAsset(Copy("Lightning")->spell.get()), -1);
    // Slots 0 and 2 are taken and the predicate rejects 1, which leaves 3.
    EXPECT_EQ(loadouts.FirstEmpty([](int slot) { return slot != 1; }), 3);

    ASSERT_TRUE(loadouts.Switch(1));
    EXPECT_EQ(loadouts.Equipped()[0], nullptr);
    EXPECT_FALSE(loadouts.Switch(1)) << "already current";
    EXPECT_FALSE(loadouts.Switch(3));
    EXPECT_FALSE(loadouts.Switch(-1));
    // Meteor also sits in slot 0 of the first loadout. The swap rule works within one loadout, so
    // the first keeps its copy.
    loadouts.Place(Copy("Meteor"), 5);
    ASSERT_TRUE(loadouts.Switch(0));
    EXPECT_EQ(loadouts.Equipped()[2], Copy("Grenade"));

    EXPECT_EQ(loadouts.Remove(2), Copy("Grenade"));
    EXPECT_EQ(loadouts.Stored()[0][2], nullptr);
    // True means that something was removed: Meteor from slot 0 of the first loadout and from slot
    // 5 of the second. The same call again finds nothing and returns false.
    EXPECT_TRUE(loadouts.ClearSlots({0, 5}));
    EXPECT_EQ(loadouts.Stored()[1][5], nullptr) << "every loadout";
    EXPECT_FALSE(loadouts.ClearSlots({0, 5}));
    EXPECT_FALSE(loadouts.ClearSlots({}));
}

TEST_F(SpellLoadoutsTest, ABossFightSwitchesToTheMarkedLoadoutAndBackToTheOneItLeft) {
    Load();
    loadouts.LoadBossMark();
    EXPECT_EQ(loadouts.Boss(), -1);
    EXPECT_EQ(loadouts.OnBossSpawned(), std::nullopt) << "no loadout marked";
    ASSERT_TRUE(loadouts.SetBoss(2));
    EXPECT_EQ(PPAdapter::GetInt("SpellBossLoadoutIndex", -9), 2);
    EXPECT_FALSE(loadouts.SetBoss(3));
    EXPECT_EQ(loadouts.Boss(), 2);

    ASSERT_TRUE(loadouts.Switch(1));
    // The call only names the loadout to use and remembers the current one, 1; the switch itself
    // is left to the caller, as the next line shows.
    EXPECT_EQ(loadouts.OnBossSpawned(), 2);
    ASSERT_TRUE(loadouts.Switch(2));
    EXPECT_TRUE(loadouts.IsCurrentMarkedForBoss());
    EXPECT_EQ(loadouts.OnBossFightEnded(), 1);
    ASSERT_TRUE(loadouts.Switch(1));
    // The remembered loadout is given out once, so a second end of the fight asks for no switch.
    EXPECT_EQ(loadouts.OnBossFightEnded(), std::nullopt) << "once";

    ASSERT_TRUE(loadouts.Switch(2));
    EXPECT_EQ(loadouts.OnBossSpawned(), std::nullopt) << "already on the boss loadout";
    EXPECT_EQ(loadouts.OnBossFightEnded(), std::nullopt);

    // Writes an index past the last loadout straight into the store, going round the check in the
    // setter; loading must read it as no mark.
    PPAdapter::SetInt("SpellBossLoadoutIndex", 7);
    loadouts.LoadBossMark();
    EXPECT_EQ(loadouts.Boss(), -1);
}

TEST_F(SpellLoadoutsTest, APlaceThatDoesNotRebuildStaysStoredUntilThePlayerFillsIt) {
    nlohmann::ordered_json stored;
    stored["allLoadouts"] = nlohmann::ordered_json::array();
    // Three kinds of entry: a spell that is owned, a name the lookup does not find, and a number
    // where an object is expected. The second loadout is not an object at all.
    stored["allLoadouts"].push_back({{"equippedSpellsInLoadout", {{{"spellName", "Grenade"}}, {{"spellName", "Nova"}}, 17}}});
    stored["allLoadouts"].push_back("not a loadout");
    stored["lastActiveLoadoutIndex"] = 9;
    PPAdapter::SetString("allSpellLoadouts", stored.dump());
    Load();
    EXPECT_EQ(loadouts.Current(), 0) << "an index out of range reads as the first";
    EXPECT_EQ(loadouts.Stored()[0][0], Copy("Grenade"));
    EXPECT_EQ(loadouts.Stored()[0][1], nullptr);
    EXPECT_EQ(loadouts.Equipped()[0], Copy("Grenade"));

    loadouts.Save();
    auto saved = nlohmann::ordered_json::parse(PPAdapter::GetString("allSpellLoadouts"));
    // Saving without any change writes the unresolved entries back as they were, though their
    // slots read as empty in memory.
    EXPECT_EQ(saved["allLoadouts"][0]["equippedSpellsInLoadout"][1]["spellName"], "Nova");
    EXPECT_EQ(saved["allLoadouts"][0]["equippedSpellsInLoadout"][2], 17);
    EXPECT_EQ(saved["allLoadouts"][1], "not a loadout");

    // Filling slot 1 replaces only the kept "Nova" entry.
    loadouts.Place(Copy("Meteor"), 1);
    loadouts.Save();
    saved = nlohmann::ordered_json::parse(PPAdapter::GetString("allSpellLoadouts"));
    EXPECT_EQ(saved["allLoadouts"][0]["equippedSpellsInLoadout"][1]["spellName"], "Meteor");
    EXPECT_EQ(saved["allLoadouts"][0]["equippedSpellsInLoadout"][2], 17) << "the other place keeps its entry";
}

}  // namespace
