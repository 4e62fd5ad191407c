/*
 * Loads the prefix definitions and answers lookups, random picks and text requests from them.
 * Instance builds the shared database on demand: FromData reads each entry through PrefixTable and
 * registers its icon, then Initialize indexes the entries by prefix. The index points into
 * allPrefixes, so that list must not change without a new Initialize.
 */
#include "cards/LegendaryPrefixDatabase.h"

#include <cmath>
#include <cstdio>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRegistry.h"

namespace {

// Instance and SetInstance share this one slot; as a function-local static it exists from the
// first call on, whatever the start-up order.
std::unique_ptr<LegendaryPrefixDatabase>& Shared() {
    static std::unique_ptr<LegendaryPrefixDatabase> shared;
    return shared;
}

std::string Replace(std::string text, std::string_view what, const std::string& with) {
    // The search goes on after the inserted text, so a replacement that itself contains the marker
    // isn't expanded again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Rounds down, not towards zero: 12.9 gives "12" and -0.5 gives "-1".
std::string Whole(float v) { return std::to_string(static_cast<long long>(std::floor(v))); }
std::string OneDecimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

}  // namespace

std::string_view LegendaryPrefixName(LegendaryPrefix prefix) {
    // Indexed by the enum's number, so the order here must match the enum exactly.
    static constexpr std::string_view kNames[] = {
        "None", "Chainlightning", "BurningWounds", "MeteorOverload", "BiggerCrater", "EliteSpawnChance",
        "PiercingArrowEcho", "ArrowHaste", "BoomerangBounces", "BoomerangBurnChance", "EmpoweredBurn",
        "BlackHoleDamageSoak", "BlackHoleBiggerCenter", "LightningFork", "FireTrapSnare", "FireTrapExpansion",
        "ThornedBulwark", "ThornGrowth", "TornadoSlow", "ArmorPenetration", "GlacialAura", "TornadoLift"};
    const auto i = static_cast<int>(prefix);
    // A stored number can lie outside the enum; it yields an empty name instead of a read past the
    // table.
    if (i < 0 || i >= static_cast<int>(std::size(kNames))) return {};
    return kNames[i];
}

LegendaryPrefixDatabase* LegendaryPrefixDatabase::Instance() {
    auto& shared = Shared();
    if (!shared) {
        const MyGame::DataFile data("LegendaryPrefixDatabase.json");
        if (!data.Loaded()) return nullptr;
        shared = FromData(data);
        shared->Initialize();
    }
    return shared.get();
}

void LegendaryPrefixDatabase::SetInstance(std::unique_ptr<LegendaryPrefixDatabase> database) {
    // The previous database is destroyed here, so pointers obtained from it through Instance or
    // GetData must not be used afterwards.
    Shared() = std::move(database);
}

namespace {

// Each of "allPrefixes": the prefix (0 .. 21), its texts (the name defaults to the prefix's
// own), its value range (the top never below the bottom) and whether the value is whole.
const MyGame::TuningTable<LegendaryPrefixData>& PrefixTable() {
    using Table = MyGame::TuningTable<LegendaryPrefixData>;
    // Row order matters: displayName reads d.prefixEnum and maxValue reads d.minValue, so each
    // stands after the row that sets what it needs.
    static const Table table{
        Table::Custom("prefixEnum",
                      [](const MyGame::DataFile& e, const std::string& p, LegendaryPrefixData& d) {
                          d.prefixEnum = static_cast<LegendaryPrefix>(e.Get(p, 0, 0, 21));
                      }),
        Table::Custom("displayName",
                      [](const MyGame::DataFile& e, const std::string& p, LegendaryPrefixData& d) {
                          d.displayName = e.Get(p, std::string(LegendaryPrefixName(d.prefixEnum)));
                      }),
        Table::Field("statLineTemplate", &LegendaryPrefixData::statLineTemplate, std::string()),
        Table::Field("descriptionTemplate", &LegendaryPrefixData::descriptionTemplate, std::string()),
        Table::Field("minValue", &LegendaryPrefixData::minValue, -1000000.0f, 1000000.0f, 0.0f),
        Table::Custom("maxValue",
                      [](const MyGame::DataFile& e, const std::string& p, LegendaryPrefixData& d) {
                          // The bottom serves as both default and lower limit: with a minValue of
                          // 5 and no maxValue given, the range is 5 to 5.
                          d.maxValue = e.Get(p, d.minValue, d.minValue, 1000000.0f);
                      }),
        Table::Field("valueIsInteger", &LegendaryPrefixData::valueIsInteger, true),
    };
    return table;
}

}  // namespace

std::unique_ptr<LegendaryPrefixDatabase> LegendaryPrefixDatabase::FromData(const MyGame::DataFile& data) {
    auto db = std::make_unique<LegendaryPrefixDatabase>();
    for (const MyGame::DataFile& entry : data.Records("allPrefixes")) {
        LegendaryPrefixData d;
        MyGame::ApplyTuning(entry, PrefixTable(), d);
        const std::string enumName(LegendaryPrefixName(d.prefixEnum));
        // Placeholder art: a tinted gem per prefix until real icons exist.
        const std::vector<float> c = entry.Numbers<float>("iconColor", 0.0f, 1.0f);
        // With fewer than three colour numbers no sprite is registered and icon stays empty.
        if (c.size() >= 3) {
            d.icon = "LegendaryPrefixIcon_" + enumName;
            const engine::Color fill(c[0], c[1], c[2], 1.0f);
            engine::SpriteRegistry::RegisterGenerated(
                d.icon, engine::ShapeSpec::Polygon(fill, {{0.5f, 0.02f}, {0.95f, 0.5f}, {0.5f, 0.98f}, {0.05f, 0.5f}})
                            .Outlined(engine::Color(1.0f, 0.93f, 0.6f, 1.0f), 3.0f));
        }
        db->allPrefixes.push_back(std::move(d));
    }
    data.ReplacesDefault("allPrefixes", db->allPrefixes.size());  // no code default; this only warns
    return db;
}

void LegendaryPrefixDatabase::Initialize() {
    index_.clear();
    // The pointers lead to elements of the vector, so adding or removing entries can leave them
    // dangling until this runs again. GetData won't notice, because indexed_ stays true.
    for (const auto& entry : allPrefixes)
        if (entry) index_.try_emplace(entry->prefixEnum, &*entry);
    indexed_ = true;
}

const LegendaryPrefixData* LegendaryPrefixDatabase::GetData(LegendaryPrefix prefix) {
    // Covers a database filled by hand, which hasn't been through Instance.
    if (!indexed_) Initialize();
    const auto it = index_.find(prefix);
    return it == index_.end() ? nullptr : it->second;
}

const LegendaryPrefixData* LegendaryPrefixDatabase::GetRandomPrefix() const {
    std::vector<const LegendaryPrefixData*> pickable;
    // Missing entries and None are filtered out before the draw, so one draw is enough and each
    // remaining entry has the same chance.
    for (const auto& entry : allPrefixes)
        if (entry && entry->prefixEnum != LegendaryPrefix::None) pickable.push_back(&*entry);
    if (pickable.empty()) return nullptr;
    // The upper bound is the size itself and is never drawn: three entries give index 0, 1 or 2.
    return pickable[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pickable.size())))];
}

std::string LegendaryPrefixDatabase::FormatStatLine(const LegendaryPrefixData& data, float value) {
    // Each "{value}" in the template is filled in; a value of 12.9 shows as "12" for a
    // whole-number prefix and as "12.9" otherwise.
    return Replace(data.statLineTemplate, "{value}", data.valueIsInteger ? Whole(value) : OneDecimal(value));
}

std::string LegendaryPrefixDatabase::FormatDescription(const LegendaryPrefixData& data) {
    // A whole-number prefix from 5 to 12 reads "[5-12]", and one with decimals reads "[5.0-12.0]".
    const std::string range = data.valueIsInteger
                                  ? "[" + Whole(data.minValue) + "-" + Whole(data.maxValue) + "]"
                                  : "[" + OneDecimal(data.minValue) + "-" + OneDecimal(data.maxValue) + "]";
    return Replace(data.descriptionTemplate, "{value}", range);
}

std::string LegendaryPrefixDatabase::PrefixName(LegendaryPrefix prefix) {
    if (LegendaryPrefixDatabase* db = Instance())
        if (const LegendaryPrefixData* d = db->GetData(prefix))
            if (d->displayName.find_first_not_of(" \t\r\n") != std::string::npos) return d->displayName;
    return std::string(LegendaryPrefixName(prefix));
}
