/*
 * Turns the draw-level data into rows of points and unlocked rarities, one list for each of bows,
 * armor, spells and pets, and then tunes the LevelManager's pet settings in place. One template,
 * ReadRows, builds the four lists; ParseRarity is specialised per rarity type to translate the
 * names. Apply reads a list completely before deciding whether it replaces the one already set.
 */
#include "armory/DrawLevelData.h"

#include <optional>
#include <string>
#include <vector>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "armory/LevelManager.h"

namespace {

using MyGame::DataFile;

// Declared without a body, so a rarity type lacking a specialisation fails to link instead of
// being parsed wrongly.
template <class R>
std::optional<R> ParseRarity(const std::string& name);
template <>
std::optional<BowRarity> ParseRarity(const std::string& name) { return ItemRarity::Parse<BowRarity>(name); }
template <>
std::optional<ArmorRarity> ParseRarity(const std::string& name) { return ItemRarity::Parse<ArmorRarity>(name); }
template <>
std::optional<SpellRarity> ParseRarity(const std::string& name) {
    // The position in this list becomes the enum value, so the order must match SpellRarity. The
    // comparison is exact: "rare" is unknown.
    static const char* names[] = {"Common", "Rare", "Epic", "Legendary", "Mythic"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i]) return static_cast<SpellRarity>(i);
    return std::nullopt;
}
template <>
std::optional<PetRarity> ParseRarity(const std::string& name) {
    // Pets have an Uncommon tier, so "Rare" is 2 here but 1 for spells; the two lists can't be
    // shared.
    static const char* names[] = {"Common", "Uncommon", "Rare", "Epic", "Legendary", "Mythic"};
    for (int i = 0; i < 6; ++i)
        if (name == names[i]) return static_cast<PetRarity>(i);
    return std::nullopt;
}

template <class Row, class R>
std::vector<Row> ReadRows(const DataFile& data, const char* table, const char* listField,
                          std::vector<R> Row::*list) {
    std::vector<Row> rows;
    int index = 0;
    for (const DataFile& entry : data.Records(table)) {
        ++index;
        // A row's level defaults to its place in the list. Pets repair a requirement below 1
        // from their curve; the others need a real one.
        using Table = MyGame::TuningTable<Row>;
        // Being a static inside a template, this is built once per row type.
        static const Table rowTable{
            Table::Field("level", &Row::level, 1, 1000),
            Table::Field("requiredPoints", &Row::requiredPoints, 0, 1000000000, 100),
        };
        Row row;
        row.level = index;
        MyGame::ApplyTuning(entry, rowTable, row);
        for (const nlohmann::json& n : entry.Array(listField)) {
            // The type check comes first because get<std::string>() throws on a number or null;
            // such entries are warned about like unknown names.
            std::optional<R> r = n.is_string() ? ParseRarity<R>(n.get<std::string>()) : std::nullopt;
            if (r)
                (row.*list).push_back(*r);
            else
                entry.Warn(listField, "unknown rarity " + n.dump() + " left out");
        }
        // The row is kept even when none of its rarities was recognised, so the levels after it
        // keep their places.
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

void DrawLevelData::Apply(LevelManager& levels, const DataFile& data) {
    // A table replaces the levels already set only when it has rows.
    auto apply = [&data](auto& target, auto rows, const char* table) {
        // The size is taken before the rows are moved away.
        if (data.ReplacesDefault(table, rows.size())) target = std::move(rows);
    };
    apply(levels.bowLevels, ReadRows(data, "bowLevels", "unlockedBowRarities", &BowLevelData::unlockedBowRarities),
          "bowLevels");
    apply(levels.armorLevels,
          ReadRows(data, "armorLevels", "unlockedArmorRarities", &ArmorLevelData::unlockedArmorRarities), "armorLevels");
    apply(levels.spellLevels,
          ReadRows(data, "spellLevels", "unlockedSpellRarities", &SpellLevelData::unlockedSpellRarities), "spellLevels");
    apply(levels.petLevels, ReadRows(data, "petLevels", "unlockedPetRarities", &PetLevelData::unlockedPetRarities),
          "petLevels");
    using Table = MyGame::TuningTable<LevelManager>;
    static const Table table{
        Table::Field("petParagonBasePoints", &LevelManager::petParagonBasePoints, 1, 1000000000),
        Table::Field("petParagonPointsGrowth", &LevelManager::petParagonPointsGrowth, 0, 1000000000),
        Table::Field("petParagonStoneBonusPerLevel", &LevelManager::petParagonStoneBonusPerLevel, 0.0f, 10.0f),
        Table::Field("petParagonStoneBonusCap", &LevelManager::petParagonStoneBonusCap, 0.0f, 100.0f),
        Table::Field("awakeningMythicUnlockPetLevel", &LevelManager::awakeningMythicUnlockPetLevel, 1, 1000),
    };
    // Works on the live LevelManager.
    MyGame::ApplyTuning(data, table, levels);
}
