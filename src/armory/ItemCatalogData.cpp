/*
 * Fills a bow or armour manager from its designer data and returns the draw buttons. Items, chance
 * rows and buttons are each gathered into a local list first, and that list takes the place of the
 * current or built-in one only when ReplacesDefault agrees. Fallbacks then make sure the manager
 * ends up with at least one item and one chance row. Icons are registered while the items are
 * read, since each one needs its item's final name and colour.
 */
#include "armory/ItemCatalogData.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "armory/PlayerStats.h"
#include "engine/render/SpriteRegistry.h"

namespace {

using MyGame::DataFile;

// Gives an empty optional for a name that does not parse, after warning on the entry. Callers
// therefore just skip or keep their old value, with no message of their own.
template <class R>
std::optional<R> ReadRarity(const DataFile& entry, const char* field) {
    const std::string name = entry.Get<std::string>(field, "");
    std::optional<R> r = ItemRarity::Parse<R>(name);
    if (!r) entry.Warn(field, "unknown rarity \"" + name + "\"");
    return r;
}

engine::Color ReadColor(const DataFile& entry, engine::Color fallback) {
    const std::vector<float> c = entry.Numbers<float>("rarityColor", 0.0f, 1.0f, 1.0f);
    // Three numbers are enough, and alpha then becomes 1: 1, 0.5, 0 gives an opaque orange. With
    // fewer than three the whole fallback is used, not a mix of both.
    if (c.size() < 3) return fallback;
    return {c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f};
}

// Placeholder art: a bow's limb and string, or a cape's drape with its clasp.
void RegisterIcon(const std::string& name, bool bow, engine::Color color) {
    // A name that already has a sprite keeps it, so generated art never replaces existing art.
    if (engine::SpriteRegistry::Has(name)) return;
    engine::ShapeSpec spec;
    spec.width = spec.height = 96;
    const engine::Color dark{color.r * 0.45f, color.g * 0.45f, color.b * 0.45f, 1};
    if (bow) {
        auto limb = [&](std::vector<engine::Vector2> pts) {
            engine::ShapePart p;
            p.kind = engine::ShapePart::Kind::Polygon;
            p.points = std::move(pts);
            p.fill = color;
            p.outline = dark;
            p.outlineWidth = 2;
            spec.Add(p);
        };
        // Points are fractions of the 96 by 96 canvas. The second limb is the first mirrored about
        // y = 0.5 (0.90 becomes 0.10, 0.48 becomes 0.52), so the two overlap at the grip; change
        // them as a pair.
        limb({{0.26f, 0.90f}, {0.34f, 0.96f}, {0.70f, 0.54f}, {0.62f, 0.48f}});
        limb({{0.62f, 0.52f}, {0.70f, 0.46f}, {0.34f, 0.04f}, {0.26f, 0.10f}});
        engine::ShapePart string;
        string.kind = engine::ShapePart::Kind::Box;
        string.area = {0.28f, 0.08f, 0.03f, 0.84f};
        string.fill = engine::Color{0.95f, 0.95f, 0.9f, 1};
        spec.Add(string);
        engine::ShapePart arrow;
        arrow.kind = engine::ShapePart::Kind::Box;
        // The area is a corner and a size: the shaft runs from x 0.20 to 0.84 and is centred on y
        // 0.5. The tip starts at 0.82, which leaves no gap between them.
        arrow.area = {0.20f, 0.475f, 0.64f, 0.05f};
        arrow.fill = engine::Color{0.9f, 0.85f, 0.7f, 1};
        spec.Add(arrow);
        engine::ShapePart tip;
        tip.kind = engine::ShapePart::Kind::Polygon;
        tip.points = {{0.82f, 0.42f}, {0.96f, 0.50f}, {0.82f, 0.58f}};
        tip.fill = color;
        tip.outline = dark;
        tip.outlineWidth = 1;
        spec.Add(tip);
    } else {
        engine::ShapePart drape;
        drape.kind = engine::ShapePart::Kind::Polygon;
        drape.points = {{0.14f, 0.06f}, {0.86f, 0.06f}, {0.66f, 0.84f}, {0.34f, 0.84f}};
        drape.fill = color;
        drape.outline = dark;
        drape.outlineWidth = 2;
        spec.Add(drape);
        engine::ShapePart fold;
        fold.kind = engine::ShapePart::Kind::Polygon;
        fold.points = {{0.47f, 0.10f}, {0.53f, 0.10f}, {0.52f, 0.78f}, {0.48f, 0.78f}};
        fold.fill = dark;
        spec.Add(fold);
        engine::ShapePart clasp;
        clasp.kind = engine::ShapePart::Kind::Ellipse;
        clasp.area = {0.40f, 0.76f, 0.20f, 0.16f};
        clasp.fill = engine::Color{0.95f, 0.82f, 0.3f, 1};
        clasp.outline = dark;
        clasp.outlineWidth = 2;
        spec.Add(clasp);
    }
    engine::SpriteRegistry::RegisterGenerated(name, spec);
}

}  // namespace

template <class Manager>
std::vector<DrawButtonSpec> ItemCatalogData::Apply(Manager& manager, const DataFile& data) {
    using Traits = typename Manager::TraitsType;
    using Item = typename Traits::Item;
    using Rarity = typename Traits::Rarity;
    constexpr bool isBow = std::is_same_v<Item, Bow>;

    std::vector<std::shared_ptr<const Item>> items;
    std::set<std::string> names;
    for (const DataFile& entry : data.Records("items")) {
        const std::string name = entry.Get<std::string>(std::string(Traits::NameField), "");
        // The first entry with a name wins. The name is claimed before the rarity is read, so a
        // later entry with the same name is left out even when the first is then dropped for its
        // rarity.
        if (name.empty() || !names.insert(name).second) {
            entry.Note(Traits::NameField, name.empty() ? "missing; entry left out" : "repeated; entry left out");
            continue;
        }
        std::optional<Rarity> rarity = ReadRarity<Rarity>(entry, "rarity");
        if (!rarity) continue;
        auto item = std::make_shared<Item>();
        Traits::SetName(*item, name);
        Traits::SetBonus(*item, entry.Get(std::string(Traits::BonusField), 100, 1, 1000000));
        item->rarity = *rarity;
        item->rarityColor = ReadColor(entry, engine::Color::White());
        item->spawnSound = entry.Get<std::string>("spawnSound", "");
        item->icon = entry.Get<std::string>("icon", std::string(Traits::KindName) + "_icon_" + name);
        RegisterIcon(item->icon, isBow, item->rarityColor);
        // The move comes last because it empties the local pointer, which the icon registration
        // above still reads.
        items.push_back(std::move(item));
    }
    if (data.ReplacesDefault("items", items.size())) manager.allItems = std::move(items);
    if (manager.allItems.empty()) {
        // Without a usable catalogue the collection still has its starting item.
        auto item = std::make_shared<Item>();
        Traits::SetName(*item, isBow ? PlayerStats::DefaultBowName : PlayerStats::DefaultArmorName);
        Traits::SetBonus(*item, 100);
        item->rarity = Rarity::Common;
        item->icon = std::string(Traits::KindName) + "_icon_" + Traits::Name(*item);
        RegisterIcon(item->icon, isBow, item->rarityColor);
        manager.allItems.push_back(std::move(item));
    }

    std::vector<SpawnConfiguration<Rarity>> configs;
    for (const DataFile& row : data.Records("spawnConfigurations")) {
        SpawnConfiguration<Rarity> config;
        // This label is parsed without ReadRarity, so an unknown one gives no warning here and the
        // row stays, with the rarity it was constructed with.
        if (std::optional<Rarity> label = ItemRarity::Parse<Rarity>(row.Get<std::string>("rarity", "Common")))
            config.rarity = *label;
        for (const DataFile& chance : row.Records("spawnChances")) {
            std::optional<Rarity> r = ReadRarity<Rarity>(chance, "rarity");
            if (!r) continue;
            // Chances are stored as read; nothing here scales them or requires them to add up to
            // 100.
            config.spawnChances.push_back({*r, chance.Get("chance", 0.0f, 0.0f, 1000000.0f)});
        }
        // Later rows move up when one is left out: if the second of three is dropped, the third
        // becomes the second.
        if (config.spawnChances.empty()) {
            row.Note("spawnChances", "no usable chances; row left out");
            continue;
        }
        configs.push_back(std::move(config));
    }
    if (data.ReplacesDefault("spawnConfigurations", configs.size())) manager.spawnConfigurations = std::move(configs);
    if (manager.spawnConfigurations.empty()) manager.spawnConfigurations.push_back({Rarity::Common, {{Rarity::Common, 100}}});
    using Table = MyGame::TuningTable<Manager>;
    // Being static in a template, the table is built once for each manager type, on its first
    // call.
    static const Table table{
        Table::Field("baseMaxProgress", &Manager::baseMaxProgress, 1, 1000),
        Table::Field("pityEnabled", &Manager::pityEnabled),
        Table::Field("pityPersistBetweenSessions", &Manager::pityPersistBetweenSessions),
    };
    MyGame::ApplyTuning(data, table, manager);
    // Checking for the field first lets data without it keep the manager's value without a
    // warning.
    if (data.Has("pityFromRarity"))
        if (std::optional<Rarity> r = ReadRarity<Rarity>(data, "pityFromRarity")) manager.pityFromRarity = *r;

    // Each draw button: how many items one tap draws and its price in soul shards.
    using ButtonTable = MyGame::TuningTable<DrawButtonSpec>;
    static const ButtonTable buttonTable{
        ButtonTable::Field("count", &DrawButtonSpec::count, 1, 100, 1),
        ButtonTable::Custom("cost",
                            [](const DataFile& d, const std::string& p, DrawButtonSpec& b) { b.cost = d.Cost(p, 10, 1000000000); }),
    };
    std::vector<DrawButtonSpec> buttons;
    for (const DataFile& b : data.Records("drawButtons")) MyGame::ApplyTuning(b, buttonTable, buttons.emplace_back());
    // The built-in pair sells one draw for 10 and ten for 90, against 100 for ten single draws.
    if (!data.ReplacesDefault("drawButtons", buttons.size())) buttons = {{1, 10}, {10, 90}};
    return buttons;
}

// The header only declares the template, so a further manager type needs its own line here or its
// callers will not link.
template std::vector<DrawButtonSpec> ItemCatalogData::Apply(BowManager&, const DataFile&);
template std::vector<DrawButtonSpec> ItemCatalogData::Apply(ArmorManager&, const DataFile&);
