/*
 * Tests the declared save tables three ways: the declarations against each other and the adapter,
 * loading and saving through one small table made here, and the entries a running game leaves in
 * the preference store. The last part turns a stored entry back into the name it was declared
 * under, collects the subsystems whose rows match, and reports every entry that doesn't have
 * exactly one. That lookup is itself tested on a list of fixed names.
 */
#include "app/save/SaveTable.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/PrefStore.h"
#include "engine/data/TempDir.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/combat/QuietGameScene.h"
#include "support/HeadlessRun.h"

namespace {

using MyGame::PPAdapter;
using MyGame::SaveScope;
using MyGame::SaveTables;

TEST(SaveTables, EveryKeyBelongsToOneSubsystemAndTheAdapterAgreesOnItsScope) {
    std::map<std::string, std::string> owner;
    size_t keys = 0;
    for (const auto& table : SaveTables::All()) {
        ASSERT_FALSE(table.subsystem.empty());
        for (const MyGame::SaveRow& row : *table.rows) {
            ++keys;
            auto [it, fresh] = owner.emplace(std::string(row.name), std::string(table.subsystem));
            EXPECT_TRUE(fresh) << "\"" << row.name << "\" is declared by " << it->second << " and "
                               << table.subsystem;
            EXPECT_EQ(PPAdapter::IsGlobalKey(row.name), row.scope == SaveScope::Global)
                << "\"" << row.name << "\" of " << table.subsystem;
            if (!row.formerName.empty()) {
                EXPECT_NE(row.formerName, row.name);
                // A former name that was also a live key could lose its value, because reading the
                // renamed key moves the old entry away.
                EXPECT_TRUE(SaveTables::OwnerOf(row.formerName).empty())
                    << "the former name of \"" << row.name << "\" is a live key";
            }
        }
    }
    EXPECT_GT(keys, 20u) << "the game's subsystems declare their keys";
}

}  // namespace

namespace {

// The member defaults (0, false, 0) differ from the key defaults below (5, true, 1.5), so a field
// that Load skips shows up in the test.
struct Hoard {
    int coins = 0;
    bool open = false;
    float weight = 0;
};

constexpr MyGame::SaveKey<int> kCoins{"HoardCoins", 5, MyGame::SaveScope::Slot, "HoardGold"};
constexpr MyGame::SaveKey<bool> kOpen{"HoardOpen", true};
constexpr MyGame::SaveKey<float> kWeight{"HoardWeight", 1.5f};
constexpr MyGame::SaveKey<std::string_view> kName{"HoardName", "none"};
// kName is listed without a Hoard member, so Load and Save have no field for it and the tests go
// through its own Get and Set.
const MyGame::SaveTable<Hoard> kHoard("(test) hoard",
                                      {MyGame::Field(kCoins, &Hoard::coins), MyGame::Field(kOpen, &Hoard::open),
                                       MyGame::Field(kWeight, &Hoard::weight)},
                                      {kName});

class SaveTableTest : public savetest::SaveTest {};

TEST_F(SaveTableTest, AWalkLoadsDefaultsThenWhatItSaved) {
    Hoard h;
    kHoard.Load(h);
    EXPECT_EQ(h.coins, 5);
    EXPECT_TRUE(h.open);
    EXPECT_FLOAT_EQ(h.weight, 1.5f);
    EXPECT_EQ(kName.Get(), "none");

    // Each new value differs from its key's default, so falling back to defaults after the restart
    // cannot pass for a load.
    h = {12, false, 0.25f};
    kHoard.Save(h);
    kName.Set("gold");
    PPAdapter::Save();
    Restart();
    Hoard back;
    kHoard.Load(back);
    EXPECT_EQ(back.coins, 12);
    EXPECT_FALSE(back.open);
    EXPECT_FLOAT_EQ(back.weight, 0.25f);
    EXPECT_EQ(kName.Get(), "gold");
    EXPECT_EQ(Store().GetString("save_HoardOpen"), "0") << "a flag is stored as 0/1, as before";
}

TEST_F(SaveTableTest, AValueUnderTheFormerNameMovesForwardOnce) {
    PPAdapter::SetInt("HoardGold", 40);
    EXPECT_TRUE(kCoins.Has());
    EXPECT_EQ(kCoins.Get(), 40);
    // By now the read has moved 40 to HoardCoins and removed HoardGold, so both names are checked
    // after Get.
    EXPECT_FALSE(PPAdapter::HasKey("HoardGold"));
    EXPECT_EQ(PPAdapter::GetInt("HoardCoins"), 40);

    PPAdapter::SetInt("HoardGold", 99);  // a stale copy beside the new key is ignored
    EXPECT_EQ(kCoins.Get(), 40);
}

}  // namespace


// Every entry the game leaves in the store belongs to exactly one declared table: after a
// half-hour game and after a visit to every screen and panel.
namespace {

// The size check comes first: strncasecmp is given the prefix's length, and a shorter string_view
// need not end in a null character.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A declared slot key as the adapter files it, without its slot: letters, digits and '-'
// kept, anything else '_'.
std::string Cleaned(std::string_view name) {
    std::string out(name);
    // The cast is needed because std::isalnum is undefined for negative char values.
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    return out;
}

// The slot key a stored entry may be, in either slot ("save_X", "save_eternal_X",
// "player_eternal_X" ...): the name as declared and cleaned, or nothing.
std::optional<std::string> SlotKeyOf(std::string_view stored) {
    for (std::string_view p : PP::AllowedPrefixes) {
        if (!stored.starts_with(p)) continue;
        std::string_view rest = stored.substr(p.size());
        // Dropping the slot tag makes both slots give the same name: save_WorldNumber and
        // save_eternal_WorldNumber both end as WorldNumber.
        if (rest.starts_with(PP::EternalSlotTag)) rest.remove_prefix(PP::EternalSlotTag.size());
        // The prefix save_ is only the adapter's filing and goes; another prefix is part of the
        // declared name and stays, so player_eternal_X becomes player_X.
        return p == "save_" ? std::string(rest) : std::string(p) + std::string(rest);
    }
    return std::nullopt;
}

// The tables that own a stored entry: a global or store key under its own name, a slot
// key under the adapter's name for it.
std::set<std::string> OwnersOf(std::string_view stored) {
    const std::optional<std::string> slotKey = SlotKeyOf(stored);
    std::set<std::string> owners;
    for (const auto& table : SaveTables::All())
        for (const MyGame::SaveRow& row : *table.rows) {
            // Rows outside the slot scope are compared with the whole stored name, slot rows only
            // with the name taken out of it. So WorldNumber without a prefix yields no slot key
            // and matches no slot row, and save_ShotVolume doesn't match the global ShotVolume.
            // Families match by prefix and ignore case; single keys must be equal.
            bool match = false;
            if (row.scope != SaveScope::Slot)
                match = row.family ? StartsWithIgnoringCase(stored, row.name) : stored == row.name;
            else if (slotKey)
                match = row.family ? StartsWithIgnoringCase(*slotKey, Cleaned(row.name)) : *slotKey == Cleaned(row.name);
            // Owners form a set, so several matching rows of one subsystem still count as one
            // owner.
            if (match) owners.emplace(table.subsystem);
        }
    return owners;
}

void ExpectEveryStoredKeyHasOneOwner(std::string_view after) {
    const std::vector<std::string> keys = engine::PrefStore::Default().Keys();
    EXPECT_GT(keys.size(), 50u) << after << ": the game saved next to nothing";
    for (const std::string& key : keys) {
        const std::set<std::string> owners = OwnersOf(key);
        // A wrong key adds a failure and the loop goes on, so one run names them all.
        if (owners.size() == 1) continue;
        std::string names;
        for (const std::string& o : owners) names += (names.empty() ? "" : ", ") + o;
        ADD_FAILURE() << after << ": \"" << key << "\" is declared by "
                      << (owners.empty() ? "no table" : names);
    }
}

TEST(SaveKeyOwners, AStoredNameFindsItsTableInEitherSlotAndByFamily) {
    const std::pair<const char*, const char*> cases[] = {
        {"save_WorldNumber", "EnemySpawner"},               // a slot key in the normal slot
        {"save_eternal_WorldNumber", "EnemySpawner"},       // and in the eternal slot
        {"save_UIUnlock_FlaskButton_FirstGameOver", "EternalWave"},  // stored with '.' as '_'
        {"ShotVolume", "DualVolumeControl"},                // a global key under its own name
        {"MilestoneManager_v3_0_Progress", "Milestones"},   // a global family
        {"OfflineV2_LastLogoutTicks_eternal", "OfflineEarnings"},  // a store family
        {"__PP_INDEX__.normal", "SaveAdapter"},
        {"WorldNumber", ""},        // a slot key's bare name is no stored form of it
        {"save_ShotVolume", ""},    // nor a global key's slot form
        {"NoSuchKeyAnywhere", ""},
    };
    for (const auto& [stored, owner] : cases) {
        const std::set<std::string> owners = OwnersOf(stored);
        if (*owner == 0) {
            EXPECT_TRUE(owners.empty()) << stored << " has " << owners.size() << " tables";
        } else {
            EXPECT_EQ(owners, std::set<std::string>{owner}) << stored;
        }
    }
}

TEST(SaveKeyOwners, EveryKeyOfAHalfHourGameHasOneTable) {
    // Declared before the boot, so the folder outlives the run. Half an hour is 1800 s, about
    // 36000 steps of 0.05 s; the 1e-9 keeps rounding in the summed time from adding one more.
    engine::testing::TempDir folder;
    vtest::BootHeadlessRun(folder.Path(), 7);
    // Frames of 1/20 s: the same game in a third of the frames.
    const double end = engine::Time::realtimeSinceStartupAsDouble() + 1800.0;
    while (engine::Time::realtimeSinceStartupAsDouble() + 1e-9 < end) engine::Engine::Step(0.05f);
    MyGame::PPAdapter::Save();
    ExpectEveryStoredKeyHasOneOwner("after half an hour");
    vtest::EndHeadlessRun();
}

class SaveKeyOwnersScene : public vtest::QuietGameScene {};

TEST_F(SaveKeyOwnersScene, EveryKeyTheScreensAndPanelsSaveHasOneTable) {
    using engine::UiTestDriver;
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    ASSERT_NE(bar, nullptr);
    Frames(3);
    const char* const openers[] = {"QuestButton", "RankButton",  "StatsButton", "OptionsButton",
                                   "FlaskBuffsButton", "CodexButton", "WheelButton"};
    auto openEachPanel = [&] {
        for (const char* name : openers) {
            engine::GameObject* button = UiTestDriver::FindAny(name);
            // An opener that the current screen lacks or hides is skipped; another screen may show
            // it.
            if (!button || !button->activeInHierarchy()) continue;
            UiTestDriver::Click(button);
            Frames(20);
            // Clicks every usable button with Close in its name, whichever panel it belongs to.
            // The state is read right before each click, so a button that an earlier click has
            // hidden is passed over.
            for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
                if (b->gameObject()->name().find("Close") != std::string::npos && b->isActiveAndEnabled() &&
                    b->IsInteractable())
                    UiTestDriver::Click(b->gameObject());
            Frames(20);
        }
    };
    size_t screens = 0;
    openEachPanel();
    for (const auto& toggle : bar->mainToggles) {
        if (!toggle) continue;
        UiTestDriver::Click(toggle->gameObject());
        Frames(30);
        openEachPanel();
        ++screens;
    }
    // Guards against a toggle list that is short or full of nulls, with which few screens would
    // have been visited.
    EXPECT_GE(screens, 5u);
    MyGame::PPAdapter::Save();
    ExpectEveryStoredKeyHasOneOwner("after every screen");
}

}  // namespace
