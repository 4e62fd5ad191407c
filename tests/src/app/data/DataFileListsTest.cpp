// Every designer list the game takes entries from, given as an object, a text, a number or
// [], in a whole headless run: each keeps the code's default and its file's warning names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/data/DataFile.h"
#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "armory/ItemCatalogData.h"
#include "armory/LevelManager.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "combat/enemy/EnemyCatalog.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LaunchOptions.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/TempDir.h"
#include "flask/FlaskManager.h"
#include "pets/PetCatalog.h"
#include "progression/SkillTreeCatalog.h"
#include "progression/UpgradePanelList.h"
#include "rewards/MilestoneManager.h"
#include "rewards/ranks/RankManager.h"
#include "rewards/wheel/DailySpinWheel.h"
#include "run/EnemySpawner.h"
#include "spells/SpellCatalog.h"
#include "support/EngineFixture.h"
#include "support/HeadlessRun.h"

namespace {

using MyGame::DataFile;

// The result may be null and the count functions below use it unchecked, so they may run only once
// the game has booted and its managers exist.
template <class T>
T* Find() {
    return engine::FindObjectOfType<T>(true);
}

// One row per designer list; the same row drives the spoiling of the file, the expected warning
// and the expected size.
struct ListKey {
    const char* file;
    const char* key;      // dotted path inside the file
    size_t expected;      // entries the game runs with: the code's default
    // Null where the list is read over the code's own entries, so that its size says nothing; then
    // only the warning is checked and expected is ignored.
    std::function<size_t()> count;
};

// Builds the table without touching the content folder: the default sizes come from in-memory
// text, and the count functions open their files only when called. That lets the table exist
// before the spoiled files are written. The pets and spells helpers are locals, so the rows that
// use them capture by value; a reference would dangle once this returns.
std::vector<ListKey> Keys() {
    auto pets = [] { return PetCatalog::Read(DataFile(std::string(PetCatalog::FileName))); };
    auto spells = [] { return SpellCatalog::Read(DataFile("spells.json")); };
    // An empty document names no list, so what Read returns is purely the code's default. Taking
    // the size from there keeps the row right when someone adds a default pet; rows with a literal
    // number must be changed by hand.
    const size_t petDefaults = PetCatalog::Read(DataFile::FromText("pets.json", "{}")).pets.size();
    const size_t templateDefaults = PetCatalog::Read(DataFile::FromText("pets.json", "{}")).statTemplates.size();
    const size_t petRowDefaults = PetCatalog::Read(DataFile::FromText("pets.json", "{}")).spawnConfigurations.size();
    const size_t spellDefaults = SpellCatalog::Read(DataFile::FromText("spells.json", "{}")).spells.size();
    // Lists whose code default is empty run without entries (expected 0); the field's own
    // walker and the collections' starting items are the defaults that keep the game going.
    return {
        {"enemies.json", "kinds", 1, [] { return EnemyCatalog::Kinds().size(); }},
        {"bosses.json", "kinds", 1, [] { return EnemyCatalog::Kinds().size(); }},
        {"spawn.json", "enemyPrefabs", 1, [] { return Find<EnemySpawner>()->Tuning().enemyPrefabs.size(); }},
        {"spawn.json", "bigEnemyPrefabs", 0, [] { return Find<EnemySpawner>()->Tuning().bigEnemyPrefabs.size(); }},
        {"spawn.json", "elitePrefabs", 0, [] { return Find<EnemySpawner>()->Tuning().elitePrefabs.size(); }},
        {"bosses.json", "bossPrefabs", 0, [] { return Find<EnemySpawner>()->Tuning().bossPrefabs.size(); }},
        {"bosses.json", "specialBossPrefabs", 0, [] { return Find<EnemySpawner>()->Tuning().specialBossPrefabs.size(); }},
        {"bosses.json", "midBossPrefabs", 0, [] { return Find<EnemySpawner>()->Tuning().midBossPrefabs.size(); }},
        {"bosses.json", "prestigeBossPrefabs", 0, [] { return Find<EnemySpawner>()->Tuning().prestigeBossPrefabs.size(); }},
        {"bows.json", "items", 1, [] { return Find<BowManager>()->allItems.size(); }},
        {"bows.json", "spawnConfigurations", 1, [] { return Find<BowManager>()->spawnConfigurations.size(); }},
        {"bows.json", "drawButtons", 2, [] { return ItemCatalogData::Apply(*Find<BowManager>(), DataFile("bows.json")).size(); }},
        {"armors.json", "items", 1, [] { return Find<ArmorManager>()->allItems.size(); }},
        {"armors.json", "spawnConfigurations", 1, [] { return Find<ArmorManager>()->spawnConfigurations.size(); }},
        {"armors.json", "drawButtons", 2, [] { return ItemCatalogData::Apply(*Find<ArmorManager>(), DataFile("armors.json")).size(); }},
        {"drawLevels.json", "bowLevels", 1, [] { return Find<LevelManager>()->bowLevels.size(); }},
        {"drawLevels.json", "armorLevels", 1, [] { return Find<LevelManager>()->armorLevels.size(); }},
        {"drawLevels.json", "spellLevels", 1, [] { return Find<LevelManager>()->spellLevels.size(); }},
        {"drawLevels.json", "petLevels", 1, [] { return Find<LevelManager>()->petLevels.size(); }},
        {"pets.json", "pets", petDefaults, [=] { return pets().pets.size(); }},
        {"pets.json", "statTemplates", templateDefaults, [=] { return pets().statTemplates.size(); }},
        {"pets.json", "slotRequirements", 4, [=] { return pets().slotRequirements.size(); }},
        {"pets.json", "spawnConfigurations", petRowDefaults, [=] { return pets().spawnConfigurations.size(); }},
        {"pets.json", "bondingStoneAmountByRarity", 5, [=] { return pets().bondingStoneAmountByRarity.size(); }},
        {"pets.json", "drawButtons", 2, [=] { return pets().drawButtons.size(); }},
        {"pets.json", "eternalSlotUnlocks", 3, [=] { return pets().slotUnlocks.size(); }},
        {"spells.json", "spells", spellDefaults, [=] { return spells().spells.size(); }},
        {"spells.json", "spawnConfigurations", 1, [=] { return spells().spawnConfigurations.size(); }},
        {"spells.json", "drawButtons", 2, [=] { return spells().drawButtons.size(); }},
        {"spells.json", "slotRequiredWorlds", 6, [=] { return spells().slotRequiredWorlds.size(); }},
        {"flask.json", "pacing.defaultMinutesPerChargeByLevel", 13, [] { return Find<FlaskManager>()->Tuning().defaultMinutesPerChargeByLevel.size(); }},
        {"flask.json", "levels", 0, [] { return Find<FlaskManager>()->Tuning().levelConfigs.size(); }},
        {"flask.json", "eternal.legendarySpellRollChances", 4, [] { return Find<FlaskManager>()->Tuning().eternalLegendarySpellRollChances.size(); }},
        {"flask.json", "orbs.slotUnlockWorlds", 0, nullptr},
        {"LegendaryPrefixDatabase.json", "allPrefixes", 0, [] { return LegendaryPrefixDatabase::Instance()->allPrefixes.size(); }},
        {"ranks.json", "baseDailyRewards", 7, [] { return Find<RankManager>()->baseDailyRewards.size(); }},
        {"ranks.json", "targets", 0, [] { return Find<RankManager>()->rankTargets.size(); }},
        {"wheel.json", "slots", 1, [] { return Find<DailySpinWheel>()->RewardSlots().size(); }},
        {"milestones.json", "introMilestones", 0, [] { return Find<MilestoneManager>()->Tuning().introMilestones.size(); }},
        {"milestones.json", "milestones", 0, [] { return Find<MilestoneManager>()->Tuning().milestones.size(); }},
        {"upgrades.json", "rows", 7, [] { return Find<UpgradePanelList>()->rows.size(); }},
        {"skillTreePassiveSkills.json", "nodes", 0, [] { return SkillTreeCatalog::All().size(); }},
        {"events.json", "portals", 0, nullptr},  // read over the code's portals by id
        {"shell.json", "bar.titles", 0, nullptr},  // read over the code's titles by position
    };
}

// The shipped data with every listed key set to `value`.
void WriteContent(const std::string& folder, const std::vector<ListKey>& keys, const nlohmann::json& value) {
    namespace fs = std::filesystem;
    // The whole data folder is copied first, so fields that no row names keep their shipped values
    // and a failure points at the spoiled lists.
    for (const auto& entry : fs::directory_iterator(VELLISK_SOURCE_DIR "/data"))
        fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
    // Several rows share a file, such as the seven for pets.json. Each pass parses what the pass
    // before it wrote, so the spoiled keys add up instead of replacing one another.
    for (const ListKey& k : keys) {
        const std::string path = folder + "/" + k.file;
        // The last two arguments let parse throw on broken JSON and skip comments in the data
        // files; the comments are gone from the rewritten copy, which does no harm in a temporary
        // folder.
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(path), nullptr, true, true);
        nlohmann::json* node = &doc;
        std::string rest = k.key;
        // Steps into one object per dot. For "pacing.defaultMinutesPerChargeByLevel" node moves to
        // "pacing" and rest becomes "defaultMinutesPerChargeByLevel"; a key without a dot skips
        // the loop. The [] operator adds a missing key, so a list absent from the shipped file is
        // still written.
        for (size_t dot; (dot = rest.find('.')) != std::string::npos; rest = rest.substr(dot + 1))
            node = &(*node)[rest.substr(0, dot)];
        (*node)[rest] = value;
        // The temporary stream closes at the end of this statement, so the next row for the same
        // file reads it complete.
        std::ofstream(path) << doc.dump(1);
    }
}

}  // namespace

// Boots the game once per unusable shape with all the lists spoiled together, then goes through
// the table for warnings and sizes. Spoiling them at once also shows that no combination of lost
// lists stops the boot.
TEST(DataFileLists, AnUnusableListKeepsTheCodeDefaultInTheWholeGame) {
    struct Shape {
        const char* name;
        nlohmann::json value;
        const char* warning;
    };
    // A wrong type and an empty array are told apart by their warning, though both end in the
    // default. The first value is the object {"x": 1}: the JSON library reads a list of pairs that
    // start with a string as an object.
    const Shape shapes[] = {
        {"an object", nlohmann::json{{"x", 1}}, "expected an array"},
        {"a text", "10", "expected an array"},
        {"a number", 7, "expected an array"},
        {"[]", nlohmann::json::array(), "empty list; using the default"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        engine::testing::TempDir content, save;
        // Capture begins before the boot, because the files are read and their warnings logged
        // while the game starts.
        engine::LogCapture logs;
        const std::vector<ListKey> keys = Keys();
        WriteContent(content.Path(), keys, shape.value);
        LegendaryPrefixDatabase::SetInstance(nullptr);  // kept for the process once read
        vtest::PrepareHeadlessRun(save.Path(), 7);
        // The folder must be set before Boot, or the boot would not read the spoiled copies.
        engine::LaunchOptions::Current().contentDir = content.Path();
        engine::Application::SetContentPath(content.Path());
        engine::Application::Boot();
        engine::Engine::SetHeadlessStep(true);
        vtest::StepHeadless(20);

        for (const ListKey& k : keys) {
            SCOPED_TRACE(std::string(k.file) + " " + k.key);
            // The whole dotted path appears in the message, for example "flask.json: field
            // 'orbs.slotUnlockWorlds': expected an array", so the text can be put together from
            // the row alone.
            EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning,
                                      std::string(k.file) + ": field '" + k.key + "': " + shape.warning));
            if (k.count) {
                EXPECT_EQ(k.count(), k.expected);
            }
        }
        // The walker still comes and dies on the wall.
        EXPECT_EQ(EnemyCatalog::Kinds().front().id, "walker");
        // The run ends only after the sizes are taken, as they look up live managers, and before
        // the temporary folders declared above go out of scope.
        vtest::EndHeadlessRun();
    }
    // Drops the instance read from the last spoiled folder, which would otherwise stay for later
    // tests in this process.
    LegendaryPrefixDatabase::SetInstance(nullptr);
}

// Adds nothing to the engine fixture; it exists so that the test below can create a GameObject and
// has a suite name of its own.
class DataFileListsInWorld : public vtest::EngineTest {};

TEST_F(DataFileListsInWorld, AListWhoseEntriesAreAllRejectedCountsAsEmpty) {
    engine::LogCapture logs;
    // Bows: no names; pets: draw buttons that are not objects; enemies: kinds without ids.
    BowManager& bows = *engine::GameObject::Create("Bows")->AddComponent<BowManager>();
    // Each item fails for its own reason: the first has a rarity but no name, the second a name
    // but an unknown rarity. With neither kept, the single default bow takes their place.
    const auto buttons = ItemCatalogData::Apply(
        bows, DataFile::FromText("bows.json", R"({"items": [{"rarity": "Common"}, {"bowName": "X", "rarity": "Nope"}],
                                                  "drawButtons": [1, 2]})"));
    EXPECT_EQ(bows.allItems.size(), 1u);
    EXPECT_EQ(bows.allItems.front()->bowName, "Standard Bow");
    EXPECT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "bows.json: field 'items': no usable entries; using the default"));

    const PetCatalog::Catalogue pets = PetCatalog::Read(DataFile::FromText("pets.json", R"({"drawButtons": ["10", 3]})"));
    ASSERT_EQ(pets.drawButtons.size(), 2u);
    // The size of 2 proves little, since the file lists two entries as well; the cost of 90 shows
    // that the buttons are the default ones.
    EXPECT_EQ(pets.drawButtons[1].cost, 90);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "pets.json: field 'drawButtons': no usable entries; using the default"));

    // The first kind has no id and the second an empty one; both are rejected, which leaves the
    // default walker.
    EnemyCatalog::Build(DataFile::FromText("enemies.json", R"({"kinds": [{"poolTag": "A"}, {"id": ""}]})"));
    ASSERT_EQ(EnemyCatalog::Kinds().size(), 1u);
    EXPECT_EQ(EnemyCatalog::Kinds().front().id, "walker");
    // The kinds are held statically, so the catalogue built from this text is dropped before
    // another test can read it.
    EnemyCatalog::Reset();
}

// ReplacesDefault takes the number of entries the reader could use and answers whether the file's
// list should take the place of the code's; it is the rule behind the fallbacks tested above.
TEST(DataFileLists, ReplacesDefaultOnlyForAListWithKeptEntries) {
    engine::LogCapture logs;
    const DataFile f = DataFile::FromText("x.json", R"({"none": [], "some": [1, 2], "bad": {"a": 1}, "coins": []})");
    struct Case {
        const char* path;
        size_t kept;
        bool mayBeEmpty;
        bool replaces;
    };
    // The same empty list gives both answers: false normally, true when the caller says it may be
    // empty. "some" holds two entries yet loses with none kept, and "bad" loses even with one
    // kept, because it is not an array.
    const Case cases[] = {
        {"missing", 0, false, false}, {"none", 0, false, false}, {"none", 0, true, true},
        {"some", 0, false, false},    {"some", 2, false, true},  {"bad", 1, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.ReplacesDefault(c.path, c.kept, c.mayBeEmpty), c.replaces) << c.path << " kept " << c.kept;
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "field 'none': empty list; using the default"));
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "field 'some': no usable entries; using the default"));
    // A key left out is a normal way to ask for the default, so it is checked to leave no message
    // at any level.
    EXPECT_FALSE(logs.Contains("field 'missing'"));
}

TEST(DataFileLists, ANegativeCostTakesTheDefaultNotFree) {
    engine::LogCapture logs;
    const DataFile f = DataFile::FromText("pets.json", R"({"a": -90, "b": 0, "c": 5000000, "d": 40})");
    // The arguments after the key are the default and the ceiling. -90 becomes the default 90
    // instead of being clamped to 0, which would give the item away, while 5000000 is above the
    // ceiling and is cut to 1000000.
    EXPECT_EQ(f.Cost("a", 90, 1000000), 90);
    EXPECT_EQ(f.Cost("b", 90, 1000000), 0);  // free, as written
    EXPECT_EQ(f.Cost("c", 90, 1000000), 1000000);
    EXPECT_EQ(f.Cost("d", 90, 1000000), 40);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "pets.json: field 'a': a cost below 0 (-90); 0 would be free; using the default"));

    // In a catalogue: the summon button keeps its price.
    const auto pets = PetCatalog::Read(DataFile::FromText("pets.json", R"({"drawButtons": [{"pets": 1, "cost": -10}]})"));
    // One button, not the default two, shows that the file's list was kept and that only the bad
    // cost inside the entry was replaced.
    ASSERT_EQ(pets.drawButtons.size(), 1u);
    EXPECT_EQ(pets.drawButtons[0].cost, 10);
}
