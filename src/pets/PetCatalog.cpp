/*
 * Builds the pet catalogue from tables in code with data files laid over them; Apply then copies
 * the result into PetTuning. Read first builds the passives, because pets refer to them by name,
 * then pets, stat templates, slot texts, spawn rows, stone amounts, draw buttons and slot unlocks.
 * Pets, passives and stat templates merge: a record with a known key changes or replaces that
 * entry, and others are added. The remaining lists are swapped whole when ReplacesDefault accepts
 * the file's count. Each pet also registers a generated icon.
 */
#include "pets/PetCatalog.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/data/TextTrim.h"
#include "app/ui/IconShapes.h"
#include "engine/render/SpriteRegistry.h"
#include "pets/PetTuning.h"
#include "pets/passives/PetPassiveClasses.h"

namespace {

using R = PetRarity;
using T = PetType;
using S = StatType;

// One pet the code carries. The name is its key: a data record changes it by an exact petName
// match, DefaultPetPassives finds it by the same text, and the icon name is made from it, so
// renaming a pet here breaks those links.
struct DefaultPet {
    const char* name;
    R rarity;
    T type;
    const char* look;  // "cat", "bird", "wisp", "deer", "slime", "drake"
    engine::Color tint;
    const char* description;
};

const std::vector<DefaultPet>& DefaultPets() {
    static const std::vector<DefaultPet> list = {
        {"Ember Kit", R::Common, T::Offensive, "cat", {0.95f, 0.55f, 0.25f, 1}, "A fox kit that yips at every arrow the archer looses."},
        {"Moss Turtle", R::Common, T::Defensive, "slime", {0.4f, 0.65f, 0.35f, 1}, "Slow and stubborn; the wall feels sturdier with it near."},
        {"Glimmer Moth", R::Common, T::Utility, "bird", {0.85f, 0.85f, 0.55f, 1}, "Its dusty wings leave a faint glow on every spell."},
        {"Thorn Hedgehog", R::Uncommon, T::Offensive, "slime", {0.55f, 0.4f, 0.3f, 1}, "Rolls into a ball of needles when enemies come close."},
        {"Stone Hound", R::Uncommon, T::Defensive, "cat", {0.6f, 0.6f, 0.65f, 1}, "A granite pup that never leaves the gate."},
        {"Rune Owl", R::Rare, T::Utility, "bird", {0.45f, 0.55f, 0.9f, 1}, "Reads the runes of the field and whispers them to the caster."},
        {"Storm Hawk", R::Rare, T::Offensive, "bird", {0.55f, 0.75f, 0.95f, 1}, "Dives with the wind behind every volley."},
        {"Frost Wisp", R::Rare, T::Defensive, "wisp", {0.6f, 0.9f, 1.0f, 1}, "A cold light that mends cracks in the stone."},
        {"Shadow Lynx", R::Epic, T::Offensive, "cat", {0.45f, 0.3f, 0.6f, 1}, "Unseen until its quarry falls."},
        {"Ancient Stag", R::Epic, T::Defensive, "deer", {0.75f, 0.6f, 0.4f, 1}, "The forest's oldest guardian lends the castle its patience."},
        {"Sun Drake", R::Legendary, T::Offensive, "drake", {1.0f, 0.7f, 0.2f, 1}, "A young dragon of the dawn; its roar sharpens every shot."},
        {"Star Wisp", R::Legendary, T::Utility, "wisp", {0.95f, 0.85f, 1.0f, 1}, "A fallen star that hums with spellfire."},
    };
    return list;
}

// The passive assets the code carries: name (the saved one), class, display name, text,
// name colour, and the class's own fields as the data would give them.
struct DefaultPassive {
    // Pet lists and data records refer to the passive by this text; Read's lists ignore case,
    // while ReadPassives matches records exactly.
    const char* name;
    const char* className;
    const char* displayName;
    const char* description;
    engine::Color color;
    // JSON text that goes through the same DataFile reading as a record from the file; with an
    // empty object the class gets no values from here.
    const char* fields;
};

const std::vector<DefaultPassive>& DefaultPassives() {
    // The descriptions are plain text and are not computed from the fields: Mossy Bulwark says
    // +150 castle HP and its modifier holds 150, so a changed value needs both edited.
    static const std::vector<DefaultPassive> list = {
        {"StormHawkMark", "HawkMarkPassiveSO", "Hawk Mark", "Strikes and marks the strongest enemy.",
         {0.55f, 0.75f, 0.95f, 1}, "{}"},
        {"FrostWispShield", "WispShieldPassiveSO", "Frost Shield", "Shields the castle.", {0.6f, 0.9f, 1.0f, 1}, "{}"},
        {"MossTurtleBulwark", "PetStatModifierPassiveSO", "Mossy Bulwark", "+150 castle HP.", {0.4f, 0.75f, 0.35f, 1},
         R"({"modifiers":[{"statType":"FlatHP","value":150}]})"},
        {"MossTurtleRoots", "PetStatModifierPassiveSO", "Deep Roots", "+2 HP regeneration.", {0.4f, 0.75f, 0.35f, 1},
         R"({"modifiers":[{"statType":"LifeRegenFlat","value":2}]})"},
        {"RuneOwlLaser", "PixieLaserPassiveSO", "Rune Laser", "Sweeps a laser over the enemies.", {0.45f, 0.55f, 0.9f, 1},
         R"({"enemyLayer":["Enemy"],"beamMaxLength":1.75})"},
        {"StarWispLightning", "WispLightningPassiveSO", "Star Bolt", "Calls Lightning down on a foe.",
         {0.95f, 0.85f, 1.0f, 1}, "{}"},
        {"StarWispOrbit", "WispPassiveSO", "Star Orbit", "Circles the castle, slowing foes.", {0.95f, 0.85f, 1.0f, 1},
         R"({"enemyLayer":["Enemy"],"useSharedCycleSync":true})"},
        {"FrostWispEmberOrbit", "WispPassiveSO", "Ember Orbit", "Circles the castle, burning foes.", {1, 0.6f, 0.3f, 1},
         R"({"enemyLayer":["Enemy"],"useSharedCycleSync":true,"hitEffectType":"Burn","directDamagePercentPerHit":50})"},
        {"AncientStagCharge", "DeerChargePassiveSO", "Stag Charge", "Charges the enemies pressing the wall.",
         {0.75f, 0.6f, 0.4f, 1}, R"({"enemyLayer":["Enemy"],"fallbackSprite":"PetDeerAgent"})"},
        {"EmberKitGoblinHunt", "FoxCollectorPassiveSO", "Goblin Hunt", "Hunts the bonus goblin.", {0.95f, 0.55f, 0.25f, 1},
         R"({"fallbackSprite":"PetFoxAgent"})"},
        {"GlimmerMothDraw", "SpiritMothPassiveSO", "Moth Draw", "Every 4 manual flask draws, the moth draws a free card.",
         {0.85f, 0.85f, 0.55f, 1}, "{}"},
        {"StoneHoundFangs", "PetStatModifierPassiveSO", "Granite Fangs", "+3 attack and +2% crit chance.",
         {0.7f, 0.7f, 0.75f, 1}, R"({"modifiers":[{"statType":"Attack","value":3},{"statType":"CritChance","value":2}]})"},
    };
    return list;
}

// Which assets each pet lists by default, three-star then five-star.
struct DefaultPetPassives {
    const char* pet;
    std::vector<const char*> threeStar, fiveStar;
};

const std::vector<DefaultPetPassives>& DefaultPetPassiveLists() {
    // Pets missing from this list, such as Thorn Hedgehog, Shadow Lynx and Sun Drake, start with
    // no passives unless a data record gives them some. A passive name here must be one in
    // DefaultPassives or added by the file, since a name that is not found is skipped without a
    // warning.
    static const std::vector<DefaultPetPassives> list = {
        {"Storm Hawk", {"StormHawkMark"}, {}},
        {"Frost Wisp", {"FrostWispShield"}, {"FrostWispEmberOrbit"}},
        {"Moss Turtle", {"MossTurtleBulwark"}, {"MossTurtleRoots"}},
        {"Stone Hound", {"StoneHoundFangs"}, {}},
        {"Rune Owl", {"RuneOwlLaser"}, {}},
        {"Ancient Stag", {"AncientStagCharge"}, {}},
        {"Star Wisp", {"StarWispLightning"}, {"StarWispOrbit"}},
        {"Ember Kit", {"EmberKitGoblinHunt"}, {}},
        {"Glimmer Moth", {"GlimmerMothDraw"}, {}},
    };
    return list;
}

// The hawk has its own figure on the wall; the other pets show their icons.
const char* DefaultFigureTemplate(std::string_view petName) { return petName == "Storm Hawk" ? "StormHawkFigure" : ""; }

// Fills the fields the default table varies; the others, such as weight and roundToInt, keep what
// PetStatTemplate gives them.
PetStatTemplate Template(const char* label, S stat, float min, float max, float growth, int decimals, const char* suffix) {
    PetStatTemplate t;
    t.label = label;
    t.statType = stat;
    t.minValue = min;
    t.maxValue = max;
    t.baseGrowthPerBond = growth;
    t.decimalPlaces = decimals;
    t.displaySuffix = suffix;
    return t;
}

// The nine slot stats the repair does not insert, in slot-table order.
std::vector<PetStatTemplate> DefaultTemplates() {
    return {
        Template("Attack Speed", S::AttackSpeed, 2, 12, 0.15f, 1, "%"),
        Template("Crit DMG", S::CritDamage, 5, 40, 0.5f, 1, "%"),
        Template("Castle HP", S::FlatHP, 15, 250, 3, 0, ""),
        Template("HP Regen", S::LifeRegenFlat, 0.5f, 8, 0.06f, 2, "/s"),
        Template("Max HP", S::MaxHPPercent, 2, 15, 0.2f, 1, "%"),
        Template("Spell DMG", S::SpellDamageGlobal, 3, 30, 0.35f, 1, "%"),
        Template("Ability Haste", S::AbilityHaste, 2, 20, 0.2f, 1, ""),
        Template("Crit Chance", S::CritChance, 1, 8, 0.08f, 2, "%"),
        Template("Soul Power", S::SoulPowerChance, 1, 6, 0.05f, 2, "%"),
    };
}

// Eight rows that shift weight from Common to the higher rarities. Each adds up to 100, for
// example 50 + 30 + 15 + 4.5 + 0.5 in the fourth, so the numbers read as percentages; nothing here
// rescales a row that adds up to something else.
std::vector<PetSpawnConfiguration> DefaultSpawnTables() {
    using C = PetRaritySpawnChance;
    auto row = [](std::vector<C> chances) { return PetSpawnConfiguration{R::Common, std::move(chances)}; };
    return {
        row({{R::Common, 80}, {R::Uncommon, 20}}),
        row({{R::Common, 70}, {R::Uncommon, 25}, {R::Rare, 5}}),
        row({{R::Common, 60}, {R::Uncommon, 28}, {R::Rare, 10}, {R::Epic, 2}}),
        row({{R::Common, 50}, {R::Uncommon, 30}, {R::Rare, 15}, {R::Epic, 4.5f}, {R::Legendary, 0.5f}}),
        row({{R::Common, 45}, {R::Uncommon, 30}, {R::Rare, 18}, {R::Epic, 6}, {R::Legendary, 1}}),
        row({{R::Common, 40}, {R::Uncommon, 30}, {R::Rare, 20}, {R::Epic, 8.5f}, {R::Legendary, 1.5f}}),
        row({{R::Common, 35}, {R::Uncommon, 30}, {R::Rare, 22}, {R::Epic, 11}, {R::Legendary, 2}}),
        row({{R::Common, 30}, {R::Uncommon, 30}, {R::Rare, 24}, {R::Epic, 12}, {R::Legendary, 4}}),
    };
}

using IconShapes::Part;
using IconShapes::Poly;

// A rounded tile in the rarity's colour with a simple creature of the pet's look.
engine::ShapeSpec IconShape(const std::string& look, engine::Color tint, engine::Color frame) {
    using K = engine::ShapePart::Kind;
    engine::ShapeSpec spec = IconShapes::Tile({0.12f, 0.11f, 0.16f, 1}, frame, 5);
    const engine::Color eye{0.08f, 0.06f, 0.1f, 1};
    // Coordinates are fractions of the tile with y growing upward, and the shapes mirror about x =
    // 0.5: this body starts at 0.26 and is 0.48 wide, ending at 0.74. The body goes in before beak
    // and eyes so that they lie on top.
    if (look == "bird") {
        spec.Add(Part(K::Ellipse, {0.26f, 0.22f, 0.48f, 0.46f}, tint))
            .Add(Poly({{0.28f, 0.5f}, {0.08f, 0.68f}, {0.34f, 0.62f}}, tint))
            .Add(Poly({{0.72f, 0.5f}, {0.92f, 0.68f}, {0.66f, 0.62f}}, tint))
            .Add(Poly({{0.46f, 0.5f}, {0.54f, 0.5f}, {0.5f, 0.4f}}, {1, 0.75f, 0.2f, 1}))
            .Add(Part(K::Ellipse, {0.38f, 0.54f, 0.08f, 0.08f}, eye))
            .Add(Part(K::Ellipse, {0.54f, 0.54f, 0.08f, 0.08f}, eye));
    } else if (look == "wisp") {
        spec.Add(Part(K::SoftEllipse, {0.16f, 0.16f, 0.68f, 0.68f}, {tint.r, tint.g, tint.b, 0.55f}))
            .Add(Part(K::Ellipse, {0.32f, 0.32f, 0.36f, 0.36f}, tint))
            .Add(Part(K::Ellipse, {0.42f, 0.46f, 0.06f, 0.08f}, eye))
            .Add(Part(K::Ellipse, {0.52f, 0.46f, 0.06f, 0.08f}, eye));
    } else if (look == "deer") {
        spec.Add(Part(K::Ellipse, {0.3f, 0.18f, 0.4f, 0.46f}, tint))
            .Add(Poly({{0.36f, 0.6f}, {0.22f, 0.88f}, {0.3f, 0.62f}}, {0.9f, 0.85f, 0.7f, 1}))
            .Add(Poly({{0.64f, 0.6f}, {0.78f, 0.88f}, {0.7f, 0.62f}}, {0.9f, 0.85f, 0.7f, 1}))
            .Add(Part(K::Ellipse, {0.38f, 0.42f, 0.07f, 0.08f}, eye))
            .Add(Part(K::Ellipse, {0.55f, 0.42f, 0.07f, 0.08f}, eye));
    } else if (look == "slime") {
        spec.Add(Part(K::Ellipse, {0.18f, 0.16f, 0.64f, 0.5f}, tint))
            .Add(Part(K::Ellipse, {0.36f, 0.38f, 0.08f, 0.1f}, eye))
            .Add(Part(K::Ellipse, {0.56f, 0.38f, 0.08f, 0.1f}, eye));
    } else if (look == "drake") {
        spec.Add(Poly({{0.2f, 0.3f}, {0.5f, 0.84f}, {0.8f, 0.3f}, {0.5f, 0.16f}}, tint))
            .Add(Poly({{0.3f, 0.6f}, {0.22f, 0.86f}, {0.42f, 0.68f}}, tint))
            .Add(Poly({{0.7f, 0.6f}, {0.78f, 0.86f}, {0.58f, 0.68f}}, tint))
            .Add(Part(K::Ellipse, {0.38f, 0.46f, 0.08f, 0.08f}, eye))
            .Add(Part(K::Ellipse, {0.54f, 0.46f, 0.08f, 0.08f}, eye));
    } else {  // cat
        // Also the drawing for a look that matches none of the names above, so a misspelt look
        // still gives an icon.
        spec.Add(Part(K::Ellipse, {0.24f, 0.18f, 0.52f, 0.5f}, tint))
            .Add(Poly({{0.26f, 0.56f}, {0.3f, 0.86f}, {0.46f, 0.64f}}, tint))
            .Add(Poly({{0.74f, 0.56f}, {0.7f, 0.86f}, {0.54f, 0.64f}}, tint))
            .Add(Part(K::Ellipse, {0.36f, 0.42f, 0.08f, 0.1f}, eye))
            .Add(Part(K::Ellipse, {0.56f, 0.42f, 0.08f, 0.1f}, eye));
    }
    return spec;
}

// Reads a name and turns it into an enum value. A missing field yields fallbackName, which is then
// parsed like any other; an unknown name warns and returns fallback. The two arguments should name
// the same value, otherwise a missing field and a misspelt one give different results.
template <class E>
E ReadEnum(const MyGame::DataFile& rec, std::string_view path, E fallback, bool (*parse)(std::string_view, E&),
           std::string_view fallbackName) {
    const std::string name = rec.Get(path, std::string(fallbackName));
    E out = fallback;
    if (!parse(name, out)) {
        rec.Warn(path, "not a known name: " + name);
        return fallback;
    }
    return out;
}

bool ParseAnchor(std::string_view name, PetWorldSpawnAnchor& out) {
    constexpr std::pair<std::string_view, PetWorldSpawnAnchor> names[] = {
        {"Default", PetWorldSpawnAnchor::Default}, {"Left", PetWorldSpawnAnchor::Left}, {"Right", PetWorldSpawnAnchor::Right}};
    for (const auto& [n, a] : names)
        if (n == name) {
            out = a;
            return true;
        }
    return false;
}

// "worldSpawn.localPosition" and its kin: three numbers, or the default with a warning.
engine::Vector3 ReadVector(const MyGame::DataFile& rec, std::string_view path, engine::Vector3 fallback) {
    // A missing field is normal and keeps the fallback silently, while a present one must hold
    // exactly three usable numbers: [1, 2] warns and keeps the fallback too.
    if (!rec.Has(path)) return fallback;
    const std::vector<float> v = rec.Numbers<float>(path, -100000.0f, 100000.0f);
    if (v.size() != 3) {
        rec.Warn(path, "expected three numbers");
        return fallback;
    }
    return {v[0], v[1], v[2]};
}

bool ParseType(std::string_view name, PetType& out) {
    for (T t : {T::Offensive, T::Defensive, T::Utility})
        if (PetCatalog::PetTypeName(t) == name) {
            out = t;
            return true;
        }
    return false;
}

}  // namespace

namespace PetCatalog {

// Tries the six rarity values through RarityName, so the names live in one table. Matching is by
// exact case; on failure out is left as it was.
bool ParseRarity(std::string_view name, PetRarity& out) {
    for (int v = 0; v <= 5; ++v)
        if (RarityName(static_cast<R>(v)) == name) {
            out = static_cast<R>(v);
            return true;
        }
    return false;
}

std::string_view RarityName(PetRarity rarity) {
    // Indexed by the enum's number, so Epic must be 3 and Mythic 5; inserting a rarity in the enum
    // means inserting its name at the same place and widening the bounds here and in ParseRarity.
    static constexpr std::array<std::string_view, 6> names{"Common", "Uncommon", "Rare", "Epic", "Legendary", "Mythic"};
    const int i = static_cast<int>(rarity);
    // A value outside the table, for example from a bad cast, reads as Common rather than past the
    // array's end.
    return i >= 0 && i < 6 ? names[static_cast<size_t>(i)] : std::string_view("Common");
}

bool ParseStatType(std::string_view name, StatType& out) {
    // 22 is the highest stat value tried. A stat added to the enum beyond it stays unknown to data
    // files until this bound is raised.
    for (int v = 0; v <= 22; ++v)
        if (StatTypeName(static_cast<S>(v)) == name) {
            out = static_cast<S>(v);
            return true;
        }
    return false;
}

std::string_view PetTypeName(PetType type) {
    switch (type) {
        case T::Offensive: return "Offensive";
        case T::Defensive: return "Defensive";
        case T::Utility: return "Utility";
    }
    return "Offensive";
}

// Spaces are dropped: "Storm Hawk" becomes PetIcon_StormHawk. Pet names that differ in spaces
// alone would therefore share one icon name.
std::string IconName(std::string_view petName) {
    std::string out = "PetIcon_";
    for (char c : petName)
        if (c != ' ') out += c;
    return out;
}

engine::Color RarityColor(PetRarity rarity) {
    switch (rarity) {
        case R::Common: return {130 / 255.0f, 130 / 255.0f, 130 / 255.0f, 1};
        case R::Uncommon: return {80 / 255.0f, 170 / 255.0f, 90 / 255.0f, 1};
        case R::Rare: return {70 / 255.0f, 120 / 255.0f, 200 / 255.0f, 1};
        case R::Epic: return {160 / 255.0f, 75 / 255.0f, 200 / 255.0f, 1};
        case R::Legendary: return {230 / 255.0f, 160 / 255.0f, 40 / 255.0f, 1};
        case R::Mythic: return {1, 70 / 255.0f, 70 / 255.0f, 1};
    }
    return {1, 1, 1, 1};
}

// Builds the passives in two passes. The first goes through the code's assets in order and uses
// the first unused record of the same name, or the code's own fields; the second adds the named
// records left over. With data null there are no records and the code's assets alone are built. If
// the file repeats a code asset's name, the first record is the override and the next becomes a
// new entry after it, where a search by name finds the earlier one.
std::vector<PetPassiveRef> ReadPassives(const MyGame::DataFile* data) {
    std::vector<PetPassiveRef> out;
    // Sets what each passive has whatever its class. For a code asset the name stays fixed, and a
    // record that omits displayName, shortDescription or the colour gets those of the code; a new
    // passive gets empty texts and white.
    auto finish = [&](PetPassiveRef p, const MyGame::DataFile& rec, const DefaultPassive* d) {
        p->name = d ? d->name : rec.Get("name", std::string());
        p->displayName = rec.Get("displayName", std::string(d ? d->displayName : ""));
        p->shortDescription = rec.Get("shortDescription", std::string(d ? d->description : ""));
        p->customColor = d ? d->color : engine::Color{1, 1, 1, 1};
        p->useCustomColor = rec.Get("useCustomColor", d != nullptr);
        const std::vector<float> rgba = rec.Numbers<float>("customColor", 0.0f, 1.0f);
        if (rgba.size() >= 3) p->customColor = {rgba[0], rgba[1], rgba[2], rgba.size() >= 4 ? rgba[3] : 1.0f};
        out.push_back(std::move(p));
    };
    std::vector<MyGame::DataFile> records = data ? data->Records("passives") : std::vector<MyGame::DataFile>{};
    std::vector<bool> used(records.size(), false);
    for (const DefaultPassive& d : DefaultPassives()) {
        const MyGame::DataFile* rec = nullptr;
        for (size_t i = 0; i < records.size(); ++i)
            if (!used[i] && records[i].Get("name", std::string()) == d.name) {
                rec = &records[i];
                used[i] = true;
                break;
            }
        // A record of the file replaces the code's asset whole; its class stays unless it names one.
        const MyGame::DataFile own = MyGame::DataFile::FromText(std::string(PassivesFileName), d.fields);
        // The record is used in place of the code's fields, not merged with them: a
        // MossTurtleBulwark record without modifiers does not inherit the 150 castle HP.
        const MyGame::DataFile& from = rec ? *rec : own;
        const std::string cls = from.Get("class", std::string(d.className));
        PetPassiveRef p = PetPassiveClasses::Create(cls, from);
        // An unknown class drops the code's asset as well, so pets that list it by default go
        // without it.
        if (!p) {
            from.Warn("class", "not a passive class: " + cls);
            continue;
        }
        finish(std::move(p), from, &d);
    }
    size_t named = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string name = records[i].Get("name", std::string());
        if (name.empty()) {
            records[i].Warn("name", "a passive needs its name (saves hold it); left out");
            continue;
        }
        ++named;
        if (used[i]) continue;
        const std::string cls = records[i].Get("class", std::string());
        PetPassiveRef p = PetPassiveClasses::Create(cls, records[i]);
        if (!p) {
            records[i].Warn("class", "not a passive class: " + cls);
            continue;
        }
        finish(std::move(p), records[i], nullptr);
    }
    if (data) data->ReplacesDefault("passives", named);  // the code's assets stand either way; this only warns
    return out;
}

// Reads everything into a fresh catalogue and leaves PetTuning alone. passiveData may be null,
// data is required. Icons are registered along the way, so a call has an effect even if its result
// is dropped.
Catalogue Read(const MyGame::DataFile& data, const MyGame::DataFile* passiveData) {
    Catalogue c;
    c.passives = ReadPassives(passiveData);
    auto findPassive = [&](std::string_view name) -> PetPassiveRef {
        // The first match wins and case is ignored. The lambda looks into c.passives, so that list
        // must be complete before a pet is built.
        for (const PetPassiveRef& p : c.passives)
            if (p && MyGame::text::EqualsIgnoreCase(p->name, name)) return p;
        return nullptr;
    };
    // A tier list by asset names; an unknown name is named and left out.
    auto readList = [&](const MyGame::DataFile& rec, std::string_view field, std::vector<PetPassiveRef>& list) {
        // An absent field keeps the list already filled; a present one replaces it, so [] takes
        // away a pet's default passives.
        if (!rec.Has(field)) return;
        list.clear();
        for (const nlohmann::json& j : rec.Array(field)) {
            PetPassiveRef p = j.is_string() ? findPassive(j.get<std::string>()) : nullptr;
            if (p)
                list.push_back(p);
            else
                rec.Warn(field, "no passive named " + j.dump() + "; left out");
        }
    };
    std::vector<MyGame::DataFile> records = data.Records("pets");
    std::vector<bool> used(records.size(), false);
    // Makes one pet from a code entry, a record, or both; d and rec are never both null. Values
    // start from the code entry, or from plain ones (Common, Offensive, cat look, grey tint) for a
    // new pet, and the record then overrides what it names. The icon comes last because it needs
    // the final look, tint and rarity.
    auto build = [&](const DefaultPet* d, const MyGame::DataFile* rec) {
        auto p = std::make_shared<PetDefinition>();
        p->petName = d ? d->name : rec->Get("petName", std::string());
        p->rarity = d ? d->rarity : R::Common;
        p->petType = d ? d->type : T::Offensive;
        p->description = d ? d->description : "";
        std::string look = d ? d->look : "cat";
        engine::Color tint = d ? d->tint : engine::Color{0.7f, 0.7f, 0.7f, 1};
        if (rec) {
            p->rarity = ReadEnum(*rec, "rarity", p->rarity, &PetCatalog::ParseRarity, RarityName(p->rarity));
            // Lowered before the icon is drawn, so its frame has the Legendary colour.
            if (p->rarity == R::Mythic) {
                rec->Warn("rarity", "pets are never Mythic");
                p->rarity = R::Legendary;
            }
            p->petType = ReadEnum(*rec, "petType", p->petType, &ParseType, PetTypeName(p->petType));
            p->description = rec->Get("description", p->description);
            look = rec->Get("look", look);
            const std::vector<float> rgb = rec->Numbers<float>("color", 0.0f, 1.0f);
            if (rgb.size() >= 3) tint = {rgb[0], rgb[1], rgb[2], 1};
        }
        p->icon = IconName(p->petName);
        p->iconPlaceholder = p->icon;
        p->worldSpawn = std::make_shared<PetWorldSpawnSettings>();
        p->worldSpawn->tint = tint;
        // Taken from the look after the record had its say, so a pet turned into a wisp by data
        // counts as one.
        p->worldSpawn->isWisp = look == "wisp";
        if (d) {
            p->worldSpawn->prefab = DefaultFigureTemplate(p->petName);
            for (const DefaultPetPassives& lists : DefaultPetPassiveLists())
                if (p->petName == lists.pet) {
                    // Defaults go in first; readList below may then replace a tier. Overriding
                    // threeStarPassives alone leaves the five-star default in place.
                    for (const char* n : lists.threeStar)
                        if (PetPassiveRef passive = findPassive(n)) p->threeStarPassives.push_back(passive);
                    for (const char* n : lists.fiveStar)
                        if (PetPassiveRef passive = findPassive(n)) p->fiveStarPassives.push_back(passive);
                }
        }
        if (rec) {
            readList(*rec, "threeStarPassives", p->threeStarPassives);
            readList(*rec, "fiveStarPassives", p->fiveStarPassives);
        }
        if (rec && rec->Has("worldSpawn")) {
            PetWorldSpawnSettings& w = *p->worldSpawn;
            // Each field is read on its own, so a record may give localScale alone and keep the
            // present position, angles and prefab.
            w.localPosition = ReadVector(*rec, "worldSpawn.localPosition", w.localPosition);
            w.localEulerAngles = ReadVector(*rec, "worldSpawn.localEulerAngles", w.localEulerAngles);
            w.localScale = ReadVector(*rec, "worldSpawn.localScale", w.localScale);
            w.anchor = ReadEnum(*rec, "worldSpawn.anchor", w.anchor, &ParseAnchor, "Default");
            w.prefab = rec->Get("worldSpawn.prefab", w.prefab);
        }
        engine::SpriteRegistry::RegisterGenerated(p->icon, IconShape(look, tint, RarityColor(p->rarity)));
        c.pets.push_back(std::move(p));
    };
    // An exact petName match ties a record to a code pet, and each record is used once. Code pets
    // without a record are built as they stand, so a file cannot remove one.
    for (const DefaultPet& d : DefaultPets()) {
        const MyGame::DataFile* rec = nullptr;
        for (size_t i = 0; i < records.size(); ++i)
            if (!used[i] && records[i].Get("petName", std::string()) == d.name) {
                rec = &records[i];
                used[i] = true;
                break;
            }
        build(&d, rec);
    }
    size_t named = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].Get("petName", std::string()).empty()) continue;
        ++named;
        if (!used[i]) build(nullptr, &records[i]);
    }
    data.ReplacesDefault("pets", named);  // the code's pets stand either way; this only warns

    c.statTemplates = DefaultTemplates();
    size_t templatesRead = 0;
    for (const MyGame::DataFile& rec : data.Records("statTemplates")) {
        // None serves as the start value and is refused even when the file spells it out, since a
        // template must belong to a stat.
        StatType stat = S::None;
        if (!ParseStatType(rec.Get("statType", std::string()), stat) || stat == S::None) {
            rec.Warn("statType", "not a stat");
            continue;
        }
        ++templatesRead;
        auto it = std::find_if(c.statTemplates.begin(), c.statTemplates.end(),
                               [stat](const PetStatTemplate& t) { return t.statType == stat; });
        // Starts from the existing template, so a record that gives CritChance a maxValue of 10
        // keeps its minimum of 1 and growth of 0.08. A stat not yet listed starts from
        // PetStatTemplate's own values.
        PetStatTemplate t = it != c.statTemplates.end() ? *it : PetStatTemplate{};
        t.statType = stat;
        using Table = MyGame::TuningTable<PetStatTemplate>;
        // Built once and reused for each record. The numbers after a member are its allowed range,
        // such as 0 to 4 decimal places.
        static const Table table{
            Table::Field("label", &PetStatTemplate::label),
            Table::Field("minValue", &PetStatTemplate::minValue, -1.0e6f, 1.0e6f),
            Table::Field("maxValue", &PetStatTemplate::maxValue, -1.0e6f, 1.0e6f),
            Table::Field("baseGrowthPerBond", &PetStatTemplate::baseGrowthPerBond, -1.0e6f, 1.0e6f),
            Table::Field("roundToInt", &PetStatTemplate::roundToInt),
            Table::Field("valueMultiplier", &PetStatTemplate::valueMultiplier, -1.0e6f, 1.0e6f),
            Table::Field("decimalPlaces", &PetStatTemplate::decimalPlaces, 0, 4),
            Table::Field("displayFormat", &PetStatTemplate::displayFormat),
            Table::Field("displaySuffix", &PetStatTemplate::displaySuffix),
            Table::Field("prefixPlusSign", &PetStatTemplate::prefixPlusSign),
            Table::Field("useThousandsSeparator", &PetStatTemplate::useThousandsSeparator),
            Table::Field("weight", &PetStatTemplate::weight, 0, 1000000),
        };
        MyGame::ApplyTuning(rec, table, t);
        if (it != c.statTemplates.end())
            *it = t;
        else
            c.statTemplates.push_back(t);
    }
    data.ReplacesDefault("statTemplates", templatesRead);  // read over the code's templates; only warns

    c.slotRequirements = {"Open from the start", "Opens in the Eternal Wave", "Opens in the Eternal Wave",
                          "Opens in the Eternal Wave"};
    {
        // By slot: an entry that is not text keeps its place as an empty text.
        std::vector<std::string> texts;
        // Counts texts alone, while the list keeps every place: ["A", 5, "C"] gives two usable
        // entries and the texts A, empty, C, so the third text still belongs to the third slot.
        size_t usable = 0;
        for (const nlohmann::json& j : data.Array("slotRequirements")) {
            if (j.is_string()) ++usable;
            else data.Note("slotRequirements", "expected text, found " + j.dump() + "; read as empty");
            texts.push_back(j.is_string() ? j.get<std::string>() : std::string());
        }
        if (data.ReplacesDefault("slotRequirements", usable)) c.slotRequirements = std::move(texts);
    }

    c.spawnConfigurations = DefaultSpawnTables();
    {
        // Collected apart from the defaults, which stay whole until ReplacesDefault accepts the
        // count; the file's rows then take the place of all eight.
        std::vector<PetSpawnConfiguration> rows;
        for (const MyGame::DataFile& row : data.Records("spawnConfigurations")) {
            PetSpawnConfiguration config;
            for (const MyGame::DataFile& e : row.Records("spawnChances")) {
                PetRaritySpawnChance chance;
                chance.rarity = ReadEnum(e, "rarity", R::Common, &PetCatalog::ParseRarity, "Common");
                chance.chance = e.Get("chance", 0.0f, 0.0f, 1.0e6f);
                config.spawnChances.push_back(chance);
            }
            if (config.spawnChances.empty()) {
                row.Note("spawnChances", "no usable chances; row left out");
                continue;
            }
            rows.push_back(std::move(config));
        }
        if (data.ReplacesDefault("spawnConfigurations", rows.size())) c.spawnConfigurations = std::move(rows);
    }

    // Amounts grow with rarity from 3 to 25. Mythic has no entry, in line with the pets above,
    // where Mythic is lowered to Legendary.
    c.bondingStoneAmountByRarity = {{R::Common, 3}, {R::Uncommon, 5}, {R::Rare, 8}, {R::Epic, 14}, {R::Legendary, 25}};
    {
        decltype(c.bondingStoneAmountByRarity) amounts;
        for (const MyGame::DataFile& e : data.Records("bondingStoneAmountByRarity"))
            amounts.push_back({ReadEnum(e, "rarity", R::Common, &PetCatalog::ParseRarity, "Common"),
                               e.Get("baseAmount", 5, 0, 1000000)});
        if (data.ReplacesDefault("bondingStoneAmountByRarity", amounts.size()))
            c.bondingStoneAmountByRarity = std::move(amounts);
    }

    // Pets per draw and its cost: one for 10, or ten for 90 instead of 100.
    c.drawButtons = {{1, 10}, {10, 90}};
    {
        decltype(c.drawButtons) buttons;
        for (const MyGame::DataFile& e : data.Records("drawButtons"))
            buttons.push_back({e.Get("pets", 1, 1, 100), e.Cost("cost", 10, 1000000)});
        if (data.ReplacesDefault("drawButtons", buttons.size())) c.drawButtons = std::move(buttons);
    }

    // Text, slot index and required world, in that order; the three entries cover slots 1 to 3,
    // and slot 0 has no entry, in line with its text "Open from the start".
    c.slotUnlocks = {{"Eternal Wave 2-1", 1, 12, ""}, {"Eternal Wave 3-1", 2, 22, ""}, {"Eternal Wave 5-1", 3, 42, ""}};
    {
        decltype(c.slotUnlocks) unlocks;
        for (const MyGame::DataFile& e : data.Records("eternalSlotUnlocks"))
            unlocks.push_back({e.Get("description", std::string()), e.Get("slotIndex", 1, 0, 16),
                               e.Get("requiredMaxWorld", 2, 0, 100000), ""});
        if (data.ReplacesDefault("eternalSlotUnlocks", unlocks.size())) c.slotUnlocks = std::move(unlocks);
    }
    return c;
}

// Overwrites the tuning's lists with the catalogue's. Draw buttons and slot unlocks are not part
// of it, so a caller that needs them takes them from the catalogue.
void Apply(PetTuning& tuning, const Catalogue& catalogue) {
    tuning.allPets = catalogue.pets;
    // Every asset is known by name, listed by a pet or not.
    tuning.globalThreeStarPassives = catalogue.passives;
    // Cleared first so that a second Apply does not double the entries. Each template gets its own
    // copy, so changing the tuning's template later leaves the catalogue as it was.
    tuning.statTemplates.clear();
    for (const PetStatTemplate& t : catalogue.statTemplates) tuning.statTemplates.push_back(std::make_shared<PetStatTemplate>(t));
    tuning.slotRequirements.clear();
    for (const std::string& text : catalogue.slotRequirements) tuning.slotRequirements.push_back({text});
    tuning.spawnConfigurations = catalogue.spawnConfigurations;
    tuning.bondingStoneAmountByRarity = catalogue.bondingStoneAmountByRarity;
}

}  // namespace PetCatalog
