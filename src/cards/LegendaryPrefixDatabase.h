#pragma once
// Texts, icon and value range of each legendary prefix: designer data in
// "LegendaryPrefixDatabase.json", loaded on first use and shared by every screen and roller.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cards/LegendaryPrefix.h"

namespace MyGame {
class DataFile;
}

struct LegendaryPrefixData {
    LegendaryPrefix prefixEnum = LegendaryPrefix::None;
    std::string displayName;
    std::string statLineTemplate;     // "{value}" stands for the card's value
    std::string descriptionTemplate;  // "{value}" stands for the value range
    std::string icon;                 // a sprite name; empty when none
    float minValue = 0.0f;
    float maxValue = 0.0f;
    bool valueIsInteger = true;  // rolled values are rounded down and shown without decimals
};

class LegendaryPrefixDatabase {
public:
    // Designer order; an entry may be missing.
    std::vector<std::optional<LegendaryPrefixData>> allPrefixes;

    // The shared database; none while the data file is missing (every call tries again).
    static LegendaryPrefixDatabase* Instance();
    // A database from a data file's "allPrefixes" list (also registers the generated icons).
    static std::unique_ptr<LegendaryPrefixDatabase> FromData(const MyGame::DataFile& data);
    // Replaces the shared database (tests); nullptr loads the file again on next use.
    static void SetInstance(std::unique_ptr<LegendaryPrefixDatabase> database);

    // Rebuilds the index; the first entry of a prefix wins.
    void Initialize();
    const LegendaryPrefixData* GetData(LegendaryPrefix prefix);
    // Uniform over the entries that name a prefix (a doubled entry counts twice); none when empty.
    const LegendaryPrefixData* GetRandomPrefix() const;

    // Texts the card lines, the codex and the prefix names use.
    static std::string FormatStatLine(const LegendaryPrefixData& data, float value);
    static std::string FormatDescription(const LegendaryPrefixData& data);
    // The display name, or the enumeration name without a definition.
    static std::string PrefixName(LegendaryPrefix prefix);

private:
    std::unordered_map<LegendaryPrefix, const LegendaryPrefixData*> index_;
    bool indexed_ = false;
};

std::string_view LegendaryPrefixName(LegendaryPrefix prefix);
