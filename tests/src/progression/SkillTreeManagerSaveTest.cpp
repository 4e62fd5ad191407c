/*
 * Checks how the skill tree is loaded, repaired and saved across the key store, a file and the
 * cloud bridge. A test usually writes a record first and creates the tree afterwards, because the
 * tree reads its record as it starts. A restart is played by destroying the tree, letting a frame
 * pass and making a new one. Refunds go to the essence counter, so that has to exist before the
 * tree does.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "app/save/PP.h"
#include "engine/core/Log.h"
#include "services/CloudPrefsBridge.h"
#include "src/progression/SkillTreeTestSupport.h"

using MyGame::PPAdapter;
using skilltest::SkillTreeTest;

namespace {

// Builds a save record as text. The order list is left out entirely when the pointer is null,
// which is different from storing an empty list. This JSON type sorts its keys, so equal input
// gives equal text and whole records can be compared as strings.
std::string Record(const std::string& version, const std::vector<std::pair<std::string, int>>& entries, int points = 10,
                   const std::vector<std::string>* order = nullptr) {
    nlohmann::json j;
    j["skillTreeVersion"] = version;
    if (order) j["skillOrder"] = *order;
    j["unlockedSkillNames"] = nlohmann::json::array();
    for (const auto& [name, level] : entries) j["unlockedSkillNames"].push_back({{"skillName", name}, {"level", level}});
    j["availablePoints"] = points;
    return j.dump();
}

class SkillTreeSave : public SkillTreeTest {
protected:
    void SetUp() override {
        SkillTreeTest::SetUp();
        // A costs 10 and B costs 20 per level, so a refund shows which node it came from.
        a = Node("A", 10, 5, {{EffectType::IncreaseDamage, 0.1f}});
        b = Node("B", 20, 5);
    }
    PassiveSkill* a = nullptr;
    PassiveSkill* b = nullptr;
};

TEST_F(SkillTreeSave, TheStoreWinsOverTheFile) {
    PPAdapter::SetString(SkillTreeManager::SaveKey, Record("v1.0", {{"A", 2}}, 7));
    WriteFile("skillTreeSave.json", Record("v1.0", {{"B", 4}}, 3));
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    EXPECT_EQ(tree->GetSkillLevel(a), 2);
    EXPECT_EQ(tree->GetSkillLevel(b), 0);
    EXPECT_EQ(tree->availablePoints, 7);
    // Two levels at 0.1 each raise the archer's damage from 1 to 1.2, so the loaded levels are
    // applied and not merely listed.
    EXPECT_FLOAT_EQ(archer.damage(), 1.2f);
}

TEST_F(SkillTreeSave, AnEmptyKeyTakesTheFileAndCopiesItIntoTheStore) {
    const std::string text = Record("v1.0", {{"B", 4}}, 3);
    WriteFile("skillTreeSave.json", text);
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    EXPECT_EQ(tree->GetSkillLevel(b), 4);
    EXPECT_EQ(PPAdapter::GetString(SkillTreeManager::SaveKey, ""), text);
    // The adapter puts "save_" in front of this key although the key already begins with it, and
    // the doubled name is where the record must be found.
    EXPECT_EQ(Store().GetString("save_save_skilltree_v2"), text) << "the stored name";
    EXPECT_FALSE(Store().HasKey("save_skilltree_v2"));
}

// Builds before this one stored the record as "save_skilltree_v2": it moves once to the new
// name, wins over the file, and the old name is gone; other keys keep their stored names.
TEST_F(SkillTreeSave, ARecordUnderTheEarlierNameMovesOnceToTheNewName) {
    const std::string earlier = Record("v1.0", {{"A", 2}}, 7);
    Store().SetString("save_skilltree_v2", earlier);
    WriteFile("skillTreeSave.json", Record("v1.0", {{"B", 4}}, 3));
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    EXPECT_EQ(tree->GetSkillLevel(a), 2);
    EXPECT_EQ(tree->GetSkillLevel(b), 0);
    EXPECT_EQ(Store().GetString("save_save_skilltree_v2"), earlier);
    EXPECT_FALSE(Store().HasKey("save_skilltree_v2"));
    // Adding the prefix twice is special to the tree's record. An ordinary key gets the prefix
    // once, and one that already carries it is left alone.
    for (auto [key, stored] : {std::pair{"UpgradeLevel_Attack", "save_UpgradeLevel_Attack"},
                               std::pair{"save_skilltree_v2", "save_skilltree_v2"}})
        EXPECT_EQ(PPAdapter::NormalizeKey(key), stored) << "the store's names stay as they were";

    // A later save lands under the new name only.
    tree->SaveSkillTree();
    EXPECT_TRUE(Store().HasKey("save_save_skilltree_v2"));
    EXPECT_FALSE(Store().HasKey("save_skilltree_v2"));
}

TEST_F(SkillTreeSave, ARecordOfAnotherVersionIsPaidBackOnceAndReplaced) {
    PPAdapter::SetString(SkillTreeManager::SaveKey, Record("v0.9", {{"A", 3}, {"Gone", 5}}, 2));
    EssenceText* essence = MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    // Three levels of A at 10 give 30. "Gone" has no node and so no price, and its five levels pay
    // nothing.
    EXPECT_EQ(essence->essenceCount, 30);
    EXPECT_TRUE(tree->unlockedSkills.empty());
    // The tree starts over with the default 10 points and not with the 2 from the old record.
    EXPECT_EQ(tree->availablePoints, 10);

    // The next scene load finds the empty tree, not the old record.
    engine::Destroy(tree->gameObject());
    Frame();
    MakeTree();
    // A second refund would make this 60; it stays at 30 because the old record was replaced
    // during the first load.
    EXPECT_EQ(essence->essenceCount, 30);
}

TEST_F(SkillTreeSave, LevelsAboveTheCapAreLoweredPaidBackAndRewritten) {
    PPAdapter::SetString(SkillTreeManager::SaveKey, Record("v1.0", {{"B", 7}}));
    EssenceText* essence = MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    EXPECT_EQ(tree->GetSkillLevel(b), 5);
    // Level 7 is two above the cap of 5, and two levels of B at 20 give 40.
    EXPECT_EQ(essence->essenceCount, 40);
    nlohmann::json stored = nlohmann::json::parse(PPAdapter::GetString(SkillTreeManager::SaveKey, ""));
    EXPECT_EQ(stored["unlockedSkillNames"][0]["level"], 5);
}

TEST_F(SkillTreeSave, TheStoredOrderAppliesOnlyWhenItNamesAsManyNodesAsTheCatalogue) {
    // The comparison is by number of names and not by the names themselves. Two names match two
    // nodes, so this order is used although one is unknown, and just B is left in the list.
    std::vector<std::string> sameCount = {"B", "Gone"};
    PPAdapter::SetString(SkillTreeManager::SaveKey, Record("v1.0", {}, 10, &sameCount));
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    ASSERT_EQ(tree->allSkills.size(), 1u) << "the unknown name drops A for this scene";
    EXPECT_EQ(tree->allSkills[0], b);

    engine::Destroy(tree->gameObject());
    Frame();
    // One name against two nodes does not match, so the order is ignored and the catalogue's own
    // order returns with A first.
    std::vector<std::string> shorter = {"B"};
    PPAdapter::SetString(SkillTreeManager::SaveKey, Record("v1.0", {}, 10, &shorter));
    tree = MakeTree();
    ASSERT_EQ(tree->allSkills.size(), 2u);
    EXPECT_EQ(tree->allSkills[0], a);
}

TEST_F(SkillTreeSave, TextThatIsNoRecordStartsAnEmptyTreeAndWritesNothing) {
    // Each text fails at a different point: broken JSON, a list, a null, and an object whose
    // version is a number where text is expected.
    for (const char* text : {"{not json", "[1,2]", "null", R"({"skillTreeVersion": 3})"}) {
        PPAdapter::SetString(SkillTreeManager::SaveKey, text);
        EssenceText* essence = MakeEssence(0);
        SkillTreeManager* tree = MakeTree();
        EXPECT_TRUE(tree->unlockedSkills.empty()) << text;
        EXPECT_EQ(tree->availablePoints, 10) << text;
        EXPECT_EQ(essence->essenceCount, 0) << text;
        // The unreadable text must still be there afterwards. Saving the empty tree during the
        // load would destroy it.
        EXPECT_EQ(PPAdapter::GetString(SkillTreeManager::SaveKey, ""), text);
        engine::Destroy(tree->gameObject());
        engine::Destroy(essence->gameObject());
        // The frame lets both destroyed objects go before the next turn creates new ones.
        Frame();
    }
}

TEST_F(SkillTreeSave, ABoughtTreeSurvivesARestart) {
    EssenceText* essence = MakeEssence(100);
    SkillTreeManager* tree = MakeTree();
    ASSERT_TRUE(tree->UnlockOrUpgradeSkill(a));
    ASSERT_TRUE(tree->UnlockOrUpgradeSkill(a));
    ASSERT_TRUE(tree->UnlockOrUpgradeSkill(b));
    nlohmann::json stored = nlohmann::json::parse(PPAdapter::GetString(SkillTreeManager::SaveKey, ""));
    EXPECT_EQ(stored["skillTreeVersion"], "v1.0");
    EXPECT_EQ(stored["skillOrder"], nlohmann::json::array({"A", "B"}));
    EXPECT_EQ(stored["availablePoints"], 10);
    EXPECT_TRUE(stored.contains("bossTimerAdditional"));
    // A save writes the same text to the file and to the store, so either one can restore the
    // tree.
    EXPECT_EQ(engine::DataFolder::ReadAll("skillTreeSave.json").value_or(""),
              PPAdapter::GetString(SkillTreeManager::SaveKey, ""));
    (void)essence;

    engine::Destroy(tree->gameObject());
    Frame();
    tree = MakeTree();
    EXPECT_EQ(tree->GetSkillLevel(a), 2);
    EXPECT_EQ(tree->GetSkillLevel(b), 1);
    EXPECT_FLOAT_EQ(archer.damage(), 1.2f);
}

// One stored node that does not read (a bad level, not a record) or that the tree no longer
// has once emptied the whole tree, and the next save wrote the empty tree over it.
TEST_F(SkillTreeSave, AStoredNodeThatDoesNotRebuildIsKeptAsStoredAndCostsNoOther) {
    // Four entries that cannot be rebuilt: a level given as text, a bare number, a record without
    // a name, and a node the tree does not know. The ordered JSON type keeps their fields in
    // stored order.
    const nlohmann::ordered_json odd = nlohmann::ordered_json::parse(
        R"([{"skillName":"B","level":"three"},7,{"level":2},{"skillName":"Gone","level":4}])");
    nlohmann::ordered_json stored = nlohmann::ordered_json::parse(Record("v1.0", {{"A", 2}}, 6));
    for (const auto& e : odd) stored["unlockedSkillNames"].push_back(e);
    stored["availablePoints"] = "many";  // a bad number keeps its default, not the tree
    PPAdapter::SetString(SkillTreeManager::SaveKey, stored.dump());
    engine::LogCapture log;
    EssenceText* essence = MakeEssence(100);
    SkillTreeManager* tree = MakeTree();
    EXPECT_EQ(tree->GetSkillLevel(a), 2);
    EXPECT_EQ(tree->GetSkillLevel(b), 0);
    EXPECT_EQ(tree->availablePoints, 10);
    EXPECT_EQ(log.Count("kept unchanged"), static_cast<int>(odd.size()));
    EXPECT_EQ(essence->essenceCount, 100) << "nothing is paid back for a kept node";

    // B is bought while a broken entry for B is still being kept. After the reload the level must
    // come from the new entry, so the kept one must not hide it.
    ASSERT_TRUE(tree->UnlockOrUpgradeSkill(b));
    engine::Destroy(tree->gameObject());
    Frame();
    tree = MakeTree();
    EXPECT_EQ(tree->GetSkillLevel(a), 2);
    EXPECT_EQ(tree->GetSkillLevel(b), 1);
    const auto saved = nlohmann::ordered_json::parse(PPAdapter::GetString(SkillTreeManager::SaveKey, ""))["unlockedSkillNames"];
    // The two nodes that read come first and the four kept entries follow in their old order, six
    // in all. That is why the loop compares from index 2 onwards.
    ASSERT_EQ(saved.size(), 2 + odd.size());
    for (size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(saved[2 + i], odd[i]) << i;
}

// Every save of the tree asks the cloud bridge for a cloud save, and does not wait for it.
TEST_F(SkillTreeSave, EachSaveAsksTheCloudBridgeForACloudSave) {
    engine::LogCapture log;
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    tree->SaveSkillTree();  // no bridge: nothing to ask
    CloudPrefsBridge::SetCloudSavePausedForTests(false);
    CloudPrefsBridge::EnsureInstance();
    PP::FreezeWrites(true);  // the bridge's upload stops at once on a frozen store, and says so
    tree->SaveSkillTree();
    // The freeze applies to the whole store, so it is lifted before the check; left on, it would
    // block the writes of later tests.
    PP::FreezeWrites(false);
    // Exactly one line is expected. The first save ran before the bridge existed and must have
    // asked for nothing.
    EXPECT_EQ(log.Count("[cloudsave] PP flush skipped \u2013 freeze active."), 1);
}

}  // namespace
