/*
 * Holds the skill nodes and translates between effect types and their names. The first call to All
 * reads the node file, builds each node with its effects and generated icon, and then links
 * prerequisites by asset name. Use installs a ready-made set instead, and Reset empties the store
 * so that the next All reads the file again. All of them share one static store, which owns the
 * nodes behind the raw pointers handed out.
 */
#include "progression/SkillTreeCatalog.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/data/TextTrim.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/math/Color.h"
#include "engine/render/SpriteRegistry.h"

namespace {

// The owned list keeps the nodes alive and the other holds plain pointers to them in the same
// order. Clearing or replacing the owned list invalidates each pointer to its nodes, including
// prerequisite links.
struct Store {
    bool loaded = false;
    std::vector<std::unique_ptr<PassiveSkill>> owned;
    std::vector<PassiveSkill*> nodes;
};

Store& S() {
    // Created on first use, so code running during static initialisation can reach it whatever the
    // order.
    static Store s;
    return s;
}

// Empties the store at subsystem registration, so nodes from an earlier run are not carried over.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SkillTreeCatalog.Reset",
                              [] { SkillTreeCatalog::Reset(); });

// Indexed by the numeric value of the effect type, so the order must match the enum. A name in the
// wrong place would silently give data files and descriptions another effect.
constexpr std::array<std::string_view, EffectTypeCount> Names = {
    "IncreaseDamage", "IncreaseCrit", "IncreaseAttackSpeed", "IncreaseHealth", "Regeneration",
    "IncreaseChainLightningProbability", "IncreaseChainLightningTriggerProbability", "IncreaseGoblinSpawnChance",
    "IncreaseGoblinGoldReward", "IncreaseMaxOfflineTime", "IncreaseBossTimer", "UnlockAutoCast",
    "IncreaseDeathParticleChance", "IncreaseBurnChance", "IncreaseArmor", "IncreaseArmorPenetration",
    "IncreaseHealingEffectiveness", "IncreaseAbilityHaste", "IncreaseAccuracy", "IncreaseGoldReward",
    "IncreaseFlatArmor", "IncreaseBossDamage", "ReduceThornsCooldown", "ReduceBossDamageTaken", "IncreaseEnemySpeed",
    "ReduceEnemyDamageDealt", "UnlockTargeting", "IncreaseFlaskBuffDuration", "IncreaseTargetHopDepth",
    "IncreaseMarkedTargetAttackSpeed", "IncreaseFireTrapCharges", "IncreaseBoomerangBounces",
    "IncreaseChainLightningChains",
};

using MyGame::text::EqualsIgnoreCase;

// A dark tile with the node's symbol in its colour.
engine::ShapeSpec IconSpec(std::string_view shape, engine::Color color) {
    engine::ShapeSpec spec = engine::ShapeSpec::RoundedBox(engine::Color::FromBytes(34, 36, 52), 96, 96, 0.22f);
    engine::ShapePart part;
    part.fill = color;
    part.area = {0.22f, 0.22f, 0.56f, 0.56f};
    if (shape == "diamond") {
        part.kind = engine::ShapePart::Kind::Polygon;
        part.points = {{0.5f, 0.18f}, {0.82f, 0.5f}, {0.5f, 0.82f}, {0.18f, 0.5f}};
    } else if (shape == "triangle") {
        part.kind = engine::ShapePart::Kind::Polygon;
        part.points = {{0.2f, 0.24f}, {0.8f, 0.24f}, {0.5f, 0.8f}};
    } else if (shape == "ring") {
        part.kind = engine::ShapePart::Kind::Ring;
        part.thickness = 0.35f;
    } else if (shape == "square") {
        part.kind = engine::ShapePart::Kind::Box;
        part.corner = 0.15f;
    } else {
        // Takes any word not matched above, including the default "circle".
        part.kind = engine::ShapePart::Kind::Ellipse;
    }
    spec.Add(part);
    return spec;
}

// Polygons must be convex, so the arrow is a head and a shaft.
void RegisterIcon(const std::string& sprite, std::string_view shape, engine::Color color) {
    if (shape == "arrow") {
        engine::ShapeSpec spec = engine::ShapeSpec::RoundedBox(engine::Color::FromBytes(34, 36, 52), 96, 96, 0.22f);
        engine::ShapePart head;
        head.kind = engine::ShapePart::Kind::Polygon;
        head.fill = color;
        head.points = {{0.5f, 0.84f}, {0.8f, 0.52f}, {0.2f, 0.52f}};
        engine::ShapePart shaft;
        shaft.kind = engine::ShapePart::Kind::Box;
        shaft.fill = color;
        // The shaft is centred at 0.5 and reaches up to 0.54, past the head's base at 0.52, so the
        // two parts overlap without a gap.
        shaft.area = {0.42f, 0.18f, 0.16f, 0.36f};
        spec.Add(head).Add(shaft);
        engine::SpriteRegistry::RegisterGenerated(sprite, std::move(spec));
        return;
    }
    engine::SpriteRegistry::RegisterGenerated(sprite, IconSpec(shape, color));
}

namespace {

// A node's own fields; a fresh node holds their defaults.
// An effect's value per level; its type is checked by name before.
const MyGame::TuningTable<SkillEffect>& EffectTable() {
    using Table = MyGame::TuningTable<SkillEffect>;
    static const Table table{Table::Field("value", &SkillEffect::value, -1e6f, 1e6f, 0.0f)};
    return table;
}

const MyGame::TuningTable<PassiveSkill>& NodeTable() {
    using Table = MyGame::TuningTable<PassiveSkill>;
    // The keys "row" and "col" fill the same two fields that SkillSlot rewrites when a node is
    // moved.
    static const Table table{
        Table::Field("description", &PassiveSkill::description),
        Table::Field("requiredPoints", &PassiveSkill::requiredPoints, 0, 100000),
        Table::Cost("essenceCost", &PassiveSkill::essenceCost, 1000000000),
        Table::Field("maxLevel", &PassiveSkill::maxLevel, 0, 10000),
        Table::Field("enlargeInTree", &PassiveSkill::enlargeInTree),
        Table::Field("isPlaceholder", &PassiveSkill::isPlaceholder),
        Table::Field("row", &PassiveSkill::editorRow, -1, 1000),
        Table::Field("col", &PassiveSkill::editorCol, -1, 1000),
    };
    return table;
}

}  // namespace

void Load() {
    Store& s = S();
    // Set before reading, so a file that yields no nodes is not read again on each call to All.
    s.loaded = true;
    MyGame::DataFile file{std::string(SkillTreeCatalog::FileName)};
    std::map<std::string, PassiveSkill*> byAsset;
    // Runs parallel to the node list: entry i holds the names for node i. Both grow only for nodes
    // that are kept, so a new skip must come before either is extended.
    std::vector<std::vector<std::string>> prerequisiteNames;
    for (const MyGame::DataFile& n : file.Records("nodes")) {
        auto node = std::make_unique<PassiveSkill>();
        node->assetName = n.Get("asset", std::string());
        // Prerequisites are found by asset name, so it must be present and unique; of two equal
        // names the first is kept.
        if (node->assetName.empty() || byAsset.count(node->assetName)) {
            n.Warn("asset", "missing or repeated; node left out");
            continue;
        }
        node->skillName = n.Get("skillName", node->assetName);
        MyGame::ApplyTuning(n, NodeTable(), *node);
        for (const MyGame::DataFile& e : n.Records("effects")) {
            std::optional<EffectType> type = EffectTypeFromName(e.Get("type", std::string()));
            // Checked before the effect is added, so an unknown type costs the node that one
            // effect and leaves no half-filled entry.
            if (!type) {
                e.Warn("type", "unknown effect type; effect left out");
                continue;
            }
            SkillEffect& effect = node->effects.emplace_back();
            effect.effectType = *type;
            MyGame::ApplyTuning(e, EffectTable(), effect);
        }
        std::vector<std::string> pre;
        for (const nlohmann::json& p : n.Array("prerequisites"))
            if (p.is_string()) pre.push_back(p.get<std::string>());
        prerequisiteNames.push_back(std::move(pre));
        std::string shape = n.Get("icon.shape", std::string("circle"));
        // A colour that cannot be parsed falls back to white, the same as a missing one.
        engine::Color color =
            engine::Color::FromHex(n.Get("icon.color", std::string("#FFFFFF"))).value_or(engine::Color::White());
        // Unique because the asset name is: "crit" gives "skill_crit". The info panel uses it as
        // the sprite name.
        node->icon = "skill_" + node->assetName;
        RegisterIcon(node->icon, shape, color);
        // The pointers are taken before the move below, which empties the local variable but
        // leaves the node at its address.
        byAsset[node->assetName] = node.get();
        s.nodes.push_back(node.get());
        s.owned.push_back(std::move(node));
    }
    file.ReplacesDefault("nodes", s.nodes.size());  // no code default; this only warns
    // Linking waits until all nodes exist, so a node may name a prerequisite that comes later in
    // the file. An unknown name gives a warning and no link.
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        for (const std::string& name : prerequisiteNames[i]) {
            auto it = byAsset.find(name);
            if (it == byAsset.end()) {
                file.Warn("nodes." + s.nodes[i]->assetName + ".prerequisites", "no node named " + name);
                continue;
            }
            s.nodes[i]->prerequisites.push_back(it->second);
        }
    }
}

}  // namespace

std::string_view EffectTypeName(EffectType type) {
    int i = static_cast<int>(type);
    // A value outside the table gives an empty name instead of reading past its end.
    return i >= 0 && i < EffectTypeCount ? Names[static_cast<size_t>(i)] : std::string_view();
}

// Ignores case, which lets the capitals of a description placeholder such as {INCREASEARMOR} find
// IncreaseArmor.
std::optional<EffectType> EffectTypeFromName(std::string_view name) {
    for (int i = 0; i < EffectTypeCount; ++i)
        if (EqualsIgnoreCase(Names[static_cast<size_t>(i)], name)) return static_cast<EffectType>(i);
    return std::nullopt;
}

// Returns the first effect of the type, so a second one of the same type is not seen here. The
// pointer refers into the effects list and does not survive its growth.
const SkillEffect* PassiveSkill::FindEffect(EffectType type) const {
    for (const SkillEffect& e : effects)
        if (e.effectType == type) return &e;
    return nullptr;
}

const std::vector<PassiveSkill*>& SkillTreeCatalog::All() {
    // The returned reference is to the shared list itself, so a later Use or Reset changes what
    // its holder sees.
    if (!S().loaded) Load();
    return S().nodes;
}

void SkillTreeCatalog::Use(std::vector<std::unique_ptr<PassiveSkill>> nodes) {
    Store& s = S();
    // Marks the store as filled, so All does not load the file on top of these nodes.
    s.loaded = true;
    // Destroys the previous nodes, so the pointer list has to be rebuilt straight after. Links and
    // icon names are taken as they come; no icon is registered here.
    s.owned = std::move(nodes);
    s.nodes.clear();
    for (auto& n : s.owned) s.nodes.push_back(n.get());
}

void SkillTreeCatalog::Reset() {
    Store& s = S();
    s.loaded = false;
    // The plain pointers go first, so the list does not hold pointers to destroyed nodes.
    s.nodes.clear();
    s.owned.clear();
}
