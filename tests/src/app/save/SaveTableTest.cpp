#include "app/save/SaveTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/save/PPAdapter.h"
#include "src/app/save/SaveTestSupport.h"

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
                EXPECT_TRUE(SaveTables::OwnerOf(row.formerName).empty())
                    << "the former name of \"" << row.name << "\" is a live key";
            }
        }
    }
    EXPECT_GT(keys, 20u) << "the game's subsystems declare their keys";
}

}  // namespace

namespace {

struct Hoard {
    int coins = 0;
    bool open = false;
    float weight = 0;
};

constexpr MyGame::SaveKey<int> kCoins{"HoardCoins", 5, MyGame::SaveScope::Slot, "HoardGold"};
constexpr MyGame::SaveKey<bool> kOpen{"HoardOpen", true};
constexpr MyGame::SaveKey<float> kWeight{"HoardWeight", 1.5f};
constexpr MyGame::SaveKey<std::string_view> kName{"HoardName", "none"};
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
    EXPECT_FALSE(PPAdapter::HasKey("HoardGold"));
    EXPECT_EQ(PPAdapter::GetInt("HoardCoins"), 40);

    PPAdapter::SetInt("HoardGold", 99);  // a stale copy beside the new key is ignored
    EXPECT_EQ(kCoins.Get(), 40);
}

}  // namespace
