/*
 * Builds the whole Catalogue from defaults held in code, overlaid with the data file's records.
 * Read gives each built-in spell the first unused record of its name, then appends the named
 * records left over; its build step turns each pair into a Spell, registers the icon sprite and
 * makes the effect template. Draw rows, draw buttons, slot worlds and casting numbers follow, each
 * with a fallback of its own. Within a spell the order counts: the name yields the icon name, and
 * the template takes that icon.
 */
#include "spells/SpellCatalog.h"

#include <algorithm>
#include <array>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PooledId.h"
#include "app/ui/IconShapes.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using R = SpellRarity;

// One built-in spell. The glyph picks a branch in IconShape, and the tint colours the tile and
// ends up in the spell's rarityColor unless a record brings its own color.
struct Default {
    const char* name;
    R rarity;
    float cooldown;
    const char* glyph;
    engine::Color tint;
    const char* description;
};

// The built-in catalogue, in definition order; spells.json may change every number.
const std::vector<Default>& Defaults() {
    // The name is the key: a record must match it exactly, spaces and case included, and the flags
    // in Read compare against the same text, so a rename here has to be made there too. New rows
    // take their place in Catalogue::spells by their position here.
    static const std::vector<Default> list = {
        {"Boomerang", R::Common, 8, "crescent", {0.85f, 0.65f, 0.35f, 1}, "Throws a boomerang that bounces between enemies."},
        {"Grenade", R::Common, 10, "circle", {0.45f, 0.6f, 0.3f, 1}, "Lobs a grenade that bursts among the enemies."},
        {"Thorns", R::Common, 14, "star", {0.35f, 0.75f, 0.35f, 1}, "Grows thorns on the castle that hurt attackers."},
        {"Attack Speed Buff", R::Common, 18, "arrowUp", {0.95f, 0.8f, 0.3f, 1}, "The archer shoots faster for a while."},
        {"Potion", R::Common, 20, "drop", {0.9f, 0.3f, 0.4f, 1}, "Heals the castle and softens the next blows."},
        {"Piercing Arrow", R::Rare, 9, "arrow", {0.75f, 0.8f, 0.9f, 1}, "An arrow that flies through every enemy in its path."},
        {"Freezing Arrow Buff", R::Rare, 16, "snow", {0.55f, 0.85f, 1.0f, 1}, "The archer's arrows freeze and slow for a while."},
        {"Bola Shot", R::Rare, 12, "bola", {0.7f, 0.55f, 0.4f, 1}, "Snares an enemy in place."},
        {"Fire Trap", R::Rare, 11, "flame", {1.0f, 0.5f, 0.2f, 1}, "Throws a trap that burns whoever walks over it."},
        {"Lightning", R::Epic, 10, "bolt", {0.95f, 0.95f, 0.45f, 1}, "Calls lightning down on an enemy."},
        {"Froststrike", R::Epic, 13, "shard", {0.5f, 0.75f, 1.0f, 1}, "A bolt of ice that freezes its target solid."},
        {"Tornado", R::Epic, 15, "spiral", {0.7f, 0.85f, 0.85f, 1}, "A tornado that lifts and slows the enemies it crosses."},
        {"Song of Sirens", R::Epic, 17, "note", {0.85f, 0.55f, 0.9f, 1}, "A song that holds enemies spellbound."},
        {"Meteor", R::Legendary, 20, "circle", {1.0f, 0.45f, 0.15f, 1}, "A rain of meteors on the field."},
        {"Card Barrage", R::Legendary, 18, "card", {0.95f, 0.9f, 0.8f, 1}, "A volley of cards, each at its own target."},
        {"Invulnerability", R::Legendary, 30, "shield", {0.95f, 0.85f, 0.4f, 1}, "The castle takes no damage for a moment."},
        {"Black Hole", R::Mythic, 25, "ring", {0.5f, 0.2f, 0.7f, 1}, "Opens a black hole that pulls enemies in."},
    };
    return list;
}

using IconShapes::Part;
using IconShapes::Poly;

// A rounded tile in the spell's colour with a simple white glyph of its kind.
engine::ShapeSpec IconShape(const std::string& glyph, engine::Color tint) {
    using K = engine::ShapePart::Kind;
    // Glyph parts are placed in fractions of the tile, a box or ellipse as x, y, width and height:
    // {0.2, 0.2, 0.6, 0.6} is centred on 0.5. Parts are layered in the order they are added, which
    // several glyphs below depend on.
    engine::ShapeSpec spec = IconShapes::Tile(tint, {0, 0, 0, 0.55f}, 3);
    const engine::Color w{1, 1, 1, 0.92f};
    const engine::Color dark{0.1f, 0.08f, 0.14f, 0.85f};
    if (glyph == "ring") {
        engine::ShapePart ring = Part(K::Ring, {0.2f, 0.2f, 0.6f, 0.6f}, w);
        ring.thickness = 0.3f;
        spec.Add(ring).Add(Part(K::Ellipse, {0.36f, 0.36f, 0.28f, 0.28f}, dark));
    } else if (glyph == "crescent") {
        // The second disc has the tile's own tint and sits further right, from 0.34 to 0.9 against
        // the white one's 0.2 to 0.8. It hides all but the left edge of the white disc, which
        // leaves the crescent.
        spec.Add(Part(K::Ellipse, {0.2f, 0.2f, 0.6f, 0.6f}, w)).Add(Part(K::Ellipse, {0.34f, 0.3f, 0.56f, 0.56f}, tint));
    } else if (glyph == "star") {
        spec.Add(Poly({{0.5f, 0.85f}, {0.62f, 0.55f}, {0.5f, 0.15f}, {0.38f, 0.55f}}, w))
            .Add(Poly({{0.15f, 0.5f}, {0.5f, 0.62f}, {0.85f, 0.5f}, {0.5f, 0.38f}}, w));
    } else if (glyph == "arrowUp") {
        spec.Add(Poly({{0.5f, 0.85f}, {0.8f, 0.5f}, {0.2f, 0.5f}}, w))
            .Add(Part(K::Box, {0.4f, 0.15f, 0.2f, 0.38f}, w));
    } else if (glyph == "drop") {
        spec.Add(Poly({{0.5f, 0.88f}, {0.74f, 0.45f}, {0.26f, 0.45f}}, w))
            .Add(Part(K::Ellipse, {0.25f, 0.14f, 0.5f, 0.5f}, w));
    } else if (glyph == "arrow") {
        spec.Add(Poly({{0.88f, 0.5f}, {0.6f, 0.72f}, {0.6f, 0.28f}}, w))
            .Add(Part(K::Box, {0.12f, 0.44f, 0.5f, 0.12f}, w));
    } else if (glyph == "snow") {
        spec.Add(Part(K::Box, {0.46f, 0.14f, 0.08f, 0.72f}, w))
            .Add(Part(K::Box, {0.14f, 0.46f, 0.72f, 0.08f}, w))
            .Add(Poly({{0.5f, 0.66f}, {0.66f, 0.5f}, {0.5f, 0.34f}, {0.34f, 0.5f}}, w));
    } else if (glyph == "bola") {
        spec.Add(Part(K::Ellipse, {0.14f, 0.5f, 0.3f, 0.3f}, w))
            .Add(Part(K::Ellipse, {0.56f, 0.2f, 0.3f, 0.3f}, w))
            .Add(Poly({{0.3f, 0.68f}, {0.34f, 0.6f}, {0.72f, 0.32f}, {0.68f, 0.4f}}, w));
    } else if (glyph == "flame") {
        // The inner shape uses the tint, so it reads as a hole in the white flame.
        spec.Add(Poly({{0.5f, 0.9f}, {0.76f, 0.42f}, {0.5f, 0.14f}, {0.24f, 0.42f}}, w))
            .Add(Poly({{0.5f, 0.6f}, {0.6f, 0.36f}, {0.5f, 0.22f}, {0.4f, 0.36f}}, tint));
    } else if (glyph == "bolt") {
        // The two triangles overlap between 0.48 and 0.52 in height, so the bolt shows no gap at
        // its middle.
        spec.Add(Poly({{0.6f, 0.9f}, {0.3f, 0.48f}, {0.52f, 0.48f}}, w))
            .Add(Poly({{0.48f, 0.52f}, {0.7f, 0.52f}, {0.4f, 0.1f}}, w));
    } else if (glyph == "shard") {
        spec.Add(Poly({{0.5f, 0.9f}, {0.7f, 0.5f}, {0.5f, 0.1f}, {0.3f, 0.5f}}, w));
    } else if (glyph == "spiral") {
        // Two rings around the same centre suggest the spiral: 0.14 + 0.72 / 2 and 0.3 + 0.4 / 2
        // both give 0.5.
        engine::ShapePart a = Part(K::Ring, {0.14f, 0.14f, 0.72f, 0.72f}, w);
        a.thickness = 0.16f;
        engine::ShapePart b = Part(K::Ring, {0.3f, 0.3f, 0.4f, 0.4f}, w);
        b.thickness = 0.3f;
        spec.Add(a).Add(b);
    } else if (glyph == "note") {
        spec.Add(Part(K::Ellipse, {0.2f, 0.16f, 0.3f, 0.24f}, w))
            .Add(Part(K::Box, {0.42f, 0.26f, 0.08f, 0.56f}, w))
            .Add(Poly({{0.46f, 0.82f}, {0.78f, 0.7f}, {0.78f, 0.58f}, {0.46f, 0.7f}}, w));
    } else if (glyph == "card") {
        // The dark card goes in first and the white one, shifted by 0.16 across and 0.06 in
        // height, partly covers it; the other order would put the dark card in front.
        engine::ShapePart back = Part(K::Box, {0.22f, 0.2f, 0.4f, 0.56f}, dark);
        back.corner = 0.1f;
        engine::ShapePart front = Part(K::Box, {0.38f, 0.26f, 0.4f, 0.56f}, w);
        front.corner = 0.1f;
        spec.Add(back).Add(front);
    } else if (glyph == "shield") {
        spec.Add(Part(K::Box, {0.24f, 0.42f, 0.52f, 0.42f}, w)).Add(Poly({{0.24f, 0.44f}, {0.76f, 0.44f}, {0.5f, 0.12f}}, w));
    } else {
        // Also serves "circle", which has no branch of its own, and any glyph name from the data
        // that matches none above, so an unknown glyph gives a plain disc.
        spec.Add(Part(K::Ellipse, {0.22f, 0.22f, 0.56f, 0.56f}, w));
    }
    return spec;
}

// Reads spellName and icon from the spell, so both must be set before the call.
engine::GameObject* EffectTemplate(const Spell& spell) {
    engine::GameObject* tpl = engine::GameObject::CreateTemplate("Spell_" + spell.spellName);
    auto* sprite = tpl->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite(spell.icon);
    sprite->sortingLayerName = "layer1";
    tpl->transform().SetLocalScale({0.6f, 0.6f, 1});
    return tpl;
}

// The fallback's own name is the default text, so a record without the field parses back to the
// fallback and gives no warning here. Only text that ParseRarity rejects reaches the warning.
SpellRarity ReadRarity(const MyGame::DataFile& record, std::string_view path, SpellRarity fallback) {
    const std::string name = record.Get(path, std::string(SpellRarityName(fallback)));
    SpellRarity r = fallback;
    if (!SpellCatalog::ParseRarity(name, r)) {
        record.Warn(path, "not a rarity: " + name);
        return fallback;
    }
    return r;
}

}  // namespace

namespace SpellCatalog {

// Tries the rarity values 0 to 4 and compares names exactly, case included. When none matches, out
// keeps what the caller put there. A rarity with a value above 4 would need the loop's bound
// raised to be found.
bool ParseRarity(std::string_view name, SpellRarity& out) {
    for (int v = 0; v <= 4; ++v) {
        const auto r = static_cast<SpellRarity>(v);
        if (SpellRarityName(r) == name) {
            out = r;
            return true;
        }
    }
    return false;
}

// Drops the spaces: "Fire Trap" gives "SpellIcon_FireTrap". Two spell names must differ in more
// than spaces to get sprites of their own.
std::string IconName(std::string_view spellName) {
    std::string out = "SpellIcon_";
    for (char c : spellName)
        if (c != ' ') out += c;
    return out;
}

Catalogue Read(const MyGame::DataFile& data) {
    Catalogue c;
    // The records by name; a name the code does not know joins the catalogue at the end.
    std::vector<MyGame::DataFile> records = data.Records("spells");
    // Marks the records a built-in spell has taken, so that the second pass adds only the others.
    std::vector<bool> used(records.size(), false);
    // Either pointer may be null but not both: without a default the name is read from the record,
    // and rarity, cooldown and description start as Common, 10 and empty text.
    auto build = [&](const Default* d, const MyGame::DataFile* rec) {
        auto s = std::make_shared<Spell>();
        s->spellName = d ? d->name : rec->Get("spellName", std::string());
        s->rarity = d ? d->rarity : SpellRarity::Common;
        s->cooldownTime = d ? d->cooldown : 10.0f;
        s->description = d ? d->description : "";
        // The flags are first worked out from the name, before the record is read. A record that
        // sets isHealingSpell on another spell therefore does not switch on waitForMissingHealth
        // or ignoreEnemyRange with it; each has to be given. "Thorns", for example, starts with
        // isDamageSpell false and ignoreEnemyRange true.
        s->isHealingSpell = s->spellName == "Potion";
        s->isDamageSpell = !s->isHealingSpell && s->spellName != "Thorns" && s->spellName != "Invulnerability" &&
                           s->spellName != "Attack Speed Buff" && s->spellName != "Freezing Arrow Buff";
        s->waitForMissingHealth = s->isHealingSpell;
        s->isReactiveDefense = s->spellName == "Invulnerability";
        s->ignoreEnemyRange = s->spellName == "Attack Speed Buff" || s->spellName == "Freezing Arrow Buff" ||
                              s->spellName == "Thorns" || s->spellName == "Invulnerability" || s->isHealingSpell;
        std::string glyph = d ? d->glyph : "circle";
        engine::Color tint = d ? d->tint : engine::Color{0.6f, 0.6f, 0.7f, 1};
        if (rec) {
            // Each read passes the value set so far as its fallback, so a record needs to hold
            // only the fields it changes.
            s->rarity = ReadRarity(*rec, "rarity", s->rarity);
            s->cooldownTime = rec->Get("cooldownTime", s->cooldownTime, 0.05f, 3600.0f);
            s->description = rec->Get("description", s->description);
            s->upgradeInfo = rec->Get("upgradeInfo", s->upgradeInfo);
            s->damageMultiplier = rec->Get("damageMultiplier", s->damageMultiplier, 0.0f, 1000.0f);
            s->isDamageSpell = rec->Get("isDamageSpell", s->isDamageSpell);
            s->isHealingSpell = rec->Get("isHealingSpell", s->isHealingSpell);
            s->baseHealingAmount = rec->Get("baseHealingAmount", s->baseHealingAmount, 0, 1000000);
            s->ignoreEnemyRange = rec->Get("ignoreEnemyRange", s->ignoreEnemyRange);
            s->waitForArcherTarget = rec->Get("waitForArcherTarget", s->waitForArcherTarget);
            s->waitForMissingHealth = rec->Get("waitForMissingHealth", s->waitForMissingHealth);
            s->isReactiveDefense = rec->Get("isReactiveDefense", s->isReactiveDefense);
            s->baseDamagePercent = rec->Get("baseDamagePercent", s->baseDamagePercent, 0.0f, 1.0e6f);
            s->levelDamageBonusPercent = rec->Get("levelDamageBonusPercent", s->levelDamageBonusPercent, 0.0f, 1.0e5f);
            s->baseTrapDuration = rec->Get("baseTrapDuration", s->baseTrapDuration, 0.0f, 600.0f);
            s->baseBounces = rec->Get("baseBounces", s->baseBounces, 0, 1000);
            s->baseCardCount = rec->Get("baseCardCount", s->baseCardCount, 0, 1000);
            glyph = rec->Get("glyph", glyph);
            const std::vector<float> rgb = rec->Numbers<float>("color", 0.0f, 1.0f);
            // Fewer than three numbers leave the tint as it was; a fourth is ignored, as alpha
            // stays 1.
            if (rgb.size() >= 3) tint = {rgb[0], rgb[1], rgb[2], 1};
        }
        // Holds the spell's own tint, not a colour looked up from its rarity.
        s->rarityColor = tint;
        s->icon = IconName(s->spellName);
        engine::SpriteRegistry::RegisterGenerated(s->icon, IconShape(glyph, tint));
        s->spellTemplate = EffectTemplate(*s);
        // The move leaves s empty, so everything that reads the spell has to come before it.
        c.spells.push_back(std::move(s));
    };
    for (const Default& d : Defaults()) {
        const MyGame::DataFile* rec = nullptr;
        // The first unused record of the name wins. A later one with the same name stays unmarked,
        // and the pass below builds it as an entry of its own.
        for (size_t i = 0; i < records.size(); ++i)
            if (!used[i] && records[i].Get("spellName", std::string()) == d.name) {
                rec = &records[i];
                used[i] = true;
                break;
            }
        // With no matching record, rec is null and the spell is built from its defaults alone.
        build(&d, rec);
    }
    // Counts every record that has a name, matched or not. Records named "Meteor", "" and "Comet"
    // give 2, and only "Comet" is appended, making 18 spells with the 17 built in.
    size_t named = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].Get("spellName", std::string()).empty()) continue;
        ++named;
        if (!used[i]) build(nullptr, &records[i]);
    }
    data.ReplacesDefault("spells", named);  // the code's spells stand either way; this only warns

    for (const MyGame::DataFile& rec : data.Records("spawnConfigurations")) {
        SpellSpawnConfiguration config;
        config.rarity = ReadRarity(rec, "rarity", SpellRarity::Common);
        for (const MyGame::DataFile& chance : rec.Records("spawnChances")) {
            SpellRaritySpawnChance sc;
            sc.rarity = ReadRarity(chance, "rarity", SpellRarity::Common);
            sc.chance = chance.Get("chance", 0.0f, 0.0f, 1.0e6f);
            config.spawnChances.push_back(sc);
        }
        if (config.spawnChances.empty()) {
            rec.Note("spawnChances", "no usable chances; row left out");
            continue;
        }
        c.spawnConfigurations.push_back(std::move(config));
    }
    // When the file's rows do not stand, the clear makes sure the fallback is the only row: Common
    // at 80 and Rare at 20.
    if (!data.ReplacesDefault("spawnConfigurations", c.spawnConfigurations.size())) {
        c.spawnConfigurations.clear();
        c.spawnConfigurations.push_back({R::Common, {{R::Common, 80}, {R::Rare, 20}}});
    }
    for (const MyGame::DataFile& rec : data.Records("drawButtons")) {
        DrawButtonData b;
        b.spells = rec.Get("spells", 1, 1, 100);
        b.cost = rec.Cost("cost", 10, 100000000);
        c.drawButtons.push_back(b);
    }
    // The fallback buttons sell one spell for 10 and ten for 90, so ten cost as much as nine
    // single draws.
    if (!data.ReplacesDefault("drawButtons", c.drawButtons.size())) c.drawButtons = {{1, 10}, {10, 90}};
    // The length of this list fixes the number of slots the catalogue describes at six.
    c.slotRequiredWorlds = {1, 2, 21, 61, 141, 221};
    // Read over the defaults by slot.
    const std::vector<int> worlds = data.Numbers<int>("slotRequiredWorlds", 1, 100000);
    data.ReplacesDefault("slotRequiredWorlds", worlds.size());
    // Stops at the shorter list: extra file values are ignored, and slots the file does not reach
    // keep their defaults. Values 1 and 5 give 1, 5, 21, 61, 141, 221.
    for (size_t i = 0; i < worlds.size() && i < c.slotRequiredWorlds.size(); ++i) c.slotRequiredWorlds[i] = worlds[i];
    using Table = MyGame::TuningTable<Catalogue>;
    // Built once, on the first Read, and shared by later ones; it holds pointers to members, not
    // to a particular Catalogue. The defaults are the member initialisers in Catalogue.
    static const Table table{
        Table::Field("casting.checkInterval", &Catalogue::checkInterval, 0.05f, 10.0f),
        Table::Field("casting.checkAreaWidth", &Catalogue::checkAreaWidth, 0.1f, 50.0f),
        Table::Field("casting.checkAreaHeight", &Catalogue::checkAreaHeight, 0.1f, 50.0f),
        Table::Field("autoCast.bossSpawnAutoCastDelay", &Catalogue::bossSpawnAutoCastDelay, 0.0f, 10.0f),
    };
    MyGame::ApplyTuning(data, table, c);
    return c;
}

}  // namespace SpellCatalog
