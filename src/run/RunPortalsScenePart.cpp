// The run's portals and elites in the game scene: the portal behaviour on the enemy
// kinds whose data ask for it, the goblin a portal leaves, the spawn-portal effect,
// the overflow portal's area, templates and tuning, and the elite tuning (bad luck,
// chain flights, placement), all from data/spawn.json and data/enemies.json.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PooledId.h"
#include "combat/enemy/EnemyCatalog.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/SelfDestruct.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "run/SpawnArea.h"
#include "run/EnemySpawner.h"
#include "run/GoblinMovement.h"
#include "run/PortalEnemy.h"
#include "run/PortalRingLook.h"

namespace {

using engine::Color;
using engine::GameObject;
using MyGame::DataFile;

using MyGame::ColorOr;

// Has no fallback: a missing key and an unknown kind both give null, and only the unknown kind
// warns. A caller that assigns the result directly therefore clears its field, and one that wants
// to keep an earlier value must test for null first.
GameObject* Kind(const DataFile& data, const std::string& key) {
    if (!data.Has(key)) return nullptr;
    const std::string id = data.Get<std::string>(key, std::string());
    GameObject* t = EnemyCatalog::GetTemplate(id);
    if (!t) data.Warn(key, "unknown enemy kind \"" + id + "\"; left empty");
    return t;
}

// The bonus goblin's and the elites' arrival looks (data/spawn.json).
struct GoblinLook {
    // These values stand for whatever the data's goblin block leaves out. The size becomes the x
    // and y scale of the template.
    float size = 0.36f;
    Color color{0.45f, 0.8f, 0.25f, 1};
    float speed = 2.0f;
};

// The keys are relative. GoblinTemplate applies the table with the prefix "goblin.", so "size" is
// read from goblin.size, and other blocks can use the same short names.
const MyGame::TuningTable<GoblinLook>& GoblinLookTable() {
    using T = MyGame::TuningTable<GoblinLook>;
    // Built once, on the first call. It holds member pointers and limits but no values, so the
    // same table can fill any number of looks.
    static const T table{
        T::Field("size", &GoblinLook::size, 0.05f, 10.0f),
        T::Read("color", &GoblinLook::color, ColorOr),
        T::Field("speed", &GoblinLook::speed, 0.0f, 50.0f),
    };
    return table;
}

// The colour is used twice, for the ring and as one end of the sparks' colour range, so one entry
// in the data recolours the whole effect.
struct SpawnPortalLook {
    float size = 0.9f;
    Color color{0.72f, 0.5f, 1.0f, 0.85f};
    float lifetime = 0.7f;
};

// Size and lifetime have a floor of 0.05 and not 0, as an effect with neither extent nor time
// would never be seen.
const MyGame::TuningTable<SpawnPortalLook>& SpawnPortalLookTable() {
    using T = MyGame::TuningTable<SpawnPortalLook>;
    static const T table{
        T::Field("size", &SpawnPortalLook::size, 0.05f, 10.0f),
        T::Read("color", &SpawnPortalLook::color, ColorOr),
        T::Field("lifetime", &SpawnPortalLook::lifetime, 0.05f, 10.0f),
    };
    return table;
}

// A portal kind's switches: whether it spawns packs (the overflow portal is a body only),
// and whether its death frees a bonus goblin.
struct PortalSwitches {
    // With neither switch in its data, a portal spawns packs and frees no goblin.
    bool packs = true;
    bool goblinOnDeath = false;
};

// Applied with the prefix "portal.", the same block PortalPackTable reads, so the switches and the
// pack numbers sit side by side in one enemy record.
const MyGame::TuningTable<PortalSwitches>& PortalSwitchTable() {
    using T = MyGame::TuningTable<PortalSwitches>;
    static const T table{
        T::Field("packs", &PortalSwitches::packs),
        T::Field("goblinOnDeath", &PortalSwitches::goblinOnDeath),
    };
    return table;
}

// The bonus goblin: a small runner in its lane that a tap (or a sweep) catches.
GameObject* GoblinTemplate(const DataFile& spawn) {
    // Makes a template and not a goblin on the field. The same object later goes to the portal
    // kinds that free a goblin and into the spawner's tuning, so a change here shows in both.
    auto* t = GameObject::CreateTemplate("BonusGoblin");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "BonusGoblin";
    id->prewarm = 1;
    GoblinLook goblin;
    MyGame::ApplyTuning(spawn, GoblinLookTable(), goblin, "goblin.");
    const float size = goblin.size;
    t->transform().SetLocalScale({size, size, 1});
    const Color tint = goblin.color;
    // The tint is baked into the generated sprite, so the renderer below gets no colour of its
    // own. Setting one as well would tint the goblin twice.
    engine::SpriteRegistry::RegisterGenerated(
        "bonus_goblin", engine::ShapeSpec::RoundedBox(tint, 48, 56, 0.45f).Outlined(Color{0.95f, 0.8f, 0.2f, 1}, 4));
    auto* look = t->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("bonus_goblin");
    look->sortingLayerName = "layer1";
    look->sortingOrder = 20;
    // NameToLayer answers with a negative number for an unknown name. The template then keeps its
    // default layer, since a negative index is no layer.
    if (const int pickups = engine::LayerMask::NameToLayer("Pickup"); pickups >= 0) t->SetLayer(pickups);
    auto* touch = t->AddComponent<engine::CircleCollider2D>();
    // A trigger reports the touch without acting as a solid body, so the goblin does not push or
    // block what it runs past.
    touch->isTrigger = true;
    touch->radius = 0.6f;
    t->AddComponent<GoblinMovement>()->speed = goblin.speed;
    return t;
}

// Where an elite comes in: a violet ring that flares and fades.
GameObject* SpawnPortalEffectTemplate(const DataFile& spawn) {
    auto* t = GameObject::CreateTemplate("SpawnPortalEffect");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "SpawnPortalEffect";
    id->prewarm = 2;
    SpawnPortalLook portal;
    MyGame::ApplyTuning(spawn, SpawnPortalLookTable(), portal, "spawnPortalEffect.");
    const float size = portal.size;
    const Color tint = portal.color;
    t->transform().SetLocalScale({size, size, 1});
    // Drawn in white, unlike the goblin's sprite, because the colour comes from the renderer:
    // white multiplied by the tint gives the tint itself.
    engine::SpriteRegistry::RegisterGenerated("spawn_portal_ring", engine::ShapeSpec::Ring(Color::White(), 64, 0.22f));
    auto* ring = t->AddComponent<engine::SpriteRenderer>();
    ring->SetSprite("spawn_portal_ring");
    ring->color = tint;
    ring->sortingLayerName = "layer1";
    ring->sortingOrder = -5;  // under the newcomer
    auto* ps = t->AddComponent<engine::ParticleSystem>();
    // One puff per effect: no looping, a rate of zero and a single burst of 24 at time 0. The
    // limit of 40 particles leaves that burst whole; raising the burst above 40 needs a higher
    // limit too.
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.25f, 0.5f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.4f, 1.1f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.05f, 0.12f);
    ps->main.startColor = engine::MinMaxColor::TwoColors(tint, Color{1, 1, 1, 0.8f});
    // In world space the sparks stay where they were born and do not follow the ring's transform.
    ps->main.simulationSpace = engine::SimulationSpace::World;
    ps->main.maxParticles = 40;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 24}};
    ps->shape.radius = 0.3f;
    ps->colorOverLifetime.enabled = true;
    // White at both ends, so only the alpha changes: each spark keeps its start colour and fades
    // from full to nothing over its life.
    ps->colorOverLifetime.color = engine::Gradient::Between(Color::White(), Color::White().WithAlpha(0));
    ps->material = engine::Material::Create("spawn_portal_spark", nullptr, Color::White(), engine::BlendMode::Additive);
    ps->sortingLayerName = "layer1";
    // Sparks at 30 draw over the ring at -5 in the same sorting layer, so the newcomer stands
    // between ring and sparks if its own order lies between the two.
    ps->sortingOrder = 30;
    // The default 0.7 seconds outlasts the sparks, which are born at 0 and live 0.5 at most. A
    // lifetime below 0.5 in the data would cut the longest ones off before they have faded.
    t->AddComponent<SelfDestruct>()->destroyAfterSeconds = portal.lifetime;
    return t;
}

// A portal looks like a ring of its colour rather than a body.
void RingLook(GameObject* t, const std::string& kindId, Color tint) {
    // The kind's id is part of the sprite name because the ring colour is baked in. Under one
    // shared name, two portal kinds could not each have their own colour.
    const std::string name = "portal_ring_" + kindId;
    engine::SpriteRegistry::RegisterGenerated(
        name, engine::ShapeSpec::Ring(tint, 64, 0.3f).Outlined(Color{0.1f, 0.05f, 0.15f, 1}, 2));
    PortalRingLook::Attach(t, name);
}

// Unlike the look tables, this one targets the component itself, so applying it writes straight
// into the template's PortalEnemy and its current values serve as defaults. The member list and
// the goblin are not in it; AddPortalBehaviour sets those by hand.
const MyGame::TuningTable<PortalEnemy>& PortalPackTable() {
    using Table = MyGame::TuningTable<PortalEnemy>;
    static const Table table{
        Table::Field("basePackSize", &PortalEnemy::basePackSize, 0, 1000),
        Table::Field("numberOfPacks", &PortalEnemy::numberOfPacks, 0, 12),
        Table::Field("maxTimeBetweenPacks", &PortalEnemy::maxTimeBetweenPacks, 0.0f, 600.0f),
        Table::Field("minTimeBetweenPacks", &PortalEnemy::minTimeBetweenPacks, 0.0f, 600.0f),
        Table::Field("spawnCurvePower", &PortalEnemy::spawnCurvePower, 0.01f, 20.0f),
        Table::Field("spawnedEnemySpeedMultiplier", &PortalEnemy::spawnedEnemySpeedMultiplier, 0.01f, 20.0f),
        Table::Field("spawnOffsetRadius", &PortalEnemy::spawnOffsetRadius, 0.0f, 10.0f),
        Table::Field("enableVisualPulse", &PortalEnemy::enableVisualPulse),
        Table::Field("visualPulseScale", &PortalEnemy::visualPulseScale, 0.0f, 1.0f),
        Table::Field("visualPulseCyclesPerSecond", &PortalEnemy::visualPulseCyclesPerSecond, 0.01f, 20.0f),
    };
    return table;
}

// Every kind whose record has a "portal" block becomes a portal with that behaviour.
void AddPortalBehaviour(GameObject* goblin) {
    for (const DataFile& kind : DataFile("enemies.json").Records("kinds")) {
        // Ordinary enemies leave here untouched; the presence of the block alone makes a portal,
        // even if it is empty.
        if (!kind.Has("portal")) continue;
        const std::string id = kind.Get<std::string>("id", std::string());
        GameObject* t = EnemyCatalog::GetTemplate(id);
        auto* enemy = t ? t->GetComponent<EnemyMovement>() : nullptr;
        // A record without a template, or whose template has no EnemyMovement, is passed over
        // without a warning, before anything on it is changed.
        if (!enemy) continue;
        // The flag and the ring come before the switches are read, so a portal that spawns no
        // packs still counts as a portal and looks like one.
        enemy->isPortal = true;
        RingLook(t, id, ColorOr(kind, "color", Color{0.6f, 0.4f, 0.9f, 1}));
        PortalSwitches switches;
        MyGame::ApplyTuning(kind, PortalSwitchTable(), switches, "portal.");
        // Leaving here also skips the goblin: with packs false, goblinOnDeath has no effect,
        // because the field it sets belongs to the PortalEnemy that is not added.
        if (!switches.packs) continue;  // a portal body only (the overflow portal)
        auto* p = t->GetComponent<PortalEnemy>();
        // Reuses a component that is already there, so a template handled a second time does not
        // end up with two pack spawners.
        if (!p) p = t->AddComponent<PortalEnemy>();
        // The list is rebuilt from the data. Without the clear, a component that already had
        // members would keep them and gain the same ones again.
        p->enemiesToSpawnPrefabs.clear();
        for (const auto& entry : kind.Array("portal.enemiesToSpawnPrefabs")) {
            // The type test comes first because get<std::string> throws on a number or an object,
            // and one bad entry would then stop the whole scene part.
            const std::string name = entry.is_string() ? entry.get<std::string>() : std::string();
            // Members keep the order of the data, and repeats are kept too: a kind named twice
            // takes two places in the list.
            if (GameObject* member = EnemyCatalog::GetTemplate(name)) p->enemiesToSpawnPrefabs.emplace_back(member);
            else kind.Warn("portal.enemiesToSpawnPrefabs", "unknown enemy kind \"" + name + "\"; left out");
        }
        MyGame::ApplyTuning(kind, PortalPackTable(), *p, "portal.");
        // Set only on request; otherwise the field keeps what the component already had.
        if (switches.goblinOnDeath) p->goblinOnDeathPrefab = goblin;
    }
}

// Without a panel of its own in the data, the overflow portal shares the area of the ordinary
// portals. That is the very same collider and not a copy, so moving it would move both.
engine::Collider2D* MakeOverflowArea(const DataFile& spawn, engine::Collider2D* portalArea) {
    const std::string k = "overflowPortalSpawnPanel";
    if (!spawn.Has(k)) return portalArea;
    return run::MakeSpawnArea(spawn, k, "OverflowPortalSpawnPanel", {0.0f, 3.6f}, {4.0f, 0.6f});
}

// The keys are short because runPortals adds the prefix "overflowPortal.". The two enemy templates
// of that block are not listed; runPortals reads them through Kind.
const MyGame::TuningTable<SpawnerTuning>& OverflowPortalTable() {
    using Table = MyGame::TuningTable<SpawnerTuning>;
    // Intervals, counts and durations that pace the portal have floors above zero: pulses lie at
    // least 0.25 seconds apart, each asks for at least one enemy, and a burst lasts 0.1 seconds or
    // more.
    static const Table table{
        Table::Field("enableOverflowPortals", &SpawnerTuning::enableOverflowPortals),
        Table::Field("overflowPortalPressureStacksToOpen", &SpawnerTuning::overflowPortalPressureStacksToOpen, 1, 10000),
        Table::Field("overflowPortalOpenChance", &SpawnerTuning::overflowPortalOpenChance, 0.0f, 1.0f),
        Table::Field("overflowPortalCooldownSeconds", &SpawnerTuning::overflowPortalCooldownSeconds, 0.0f, 3600.0f),
        Table::Field("overflowPortalPulseIntervalSeconds", &SpawnerTuning::overflowPortalPulseIntervalSeconds, 0.25f, 3600.0f),
        Table::Field("overflowPortalBaseEnemiesPerPulse", &SpawnerTuning::overflowPortalBaseEnemiesPerPulse, 1, 100),
        Table::Field("overflowPortalBurstDurationSeconds", &SpawnerTuning::overflowPortalBurstDurationSeconds, 0.1f, 60.0f),
        Table::Field("overflowPortalEnemyEliteHealthFraction", &SpawnerTuning::overflowPortalEnemyEliteHealthFraction, 0.05f, 1.0f),
        Table::Field("overflowPortalHealthSpawnEnemyFraction", &SpawnerTuning::overflowPortalHealthSpawnEnemyFraction, 0.05f, 1.0f),
        Table::Field("overflowPortalSpawnFadeSeconds", &SpawnerTuning::overflowPortalSpawnFadeSeconds, 0.0f, 10.0f),
        Table::Field("overflowPortalUseSpawnParticles", &SpawnerTuning::overflowPortalUseSpawnParticles),
        Table::Field("overflowPortalSpawnRadius", &SpawnerTuning::overflowPortalSpawnRadius, 0.0f, 10.0f),
        Table::Field("overflowPortalSpawnMinCastleDistance", &SpawnerTuning::overflowPortalSpawnMinCastleDistance, 0.0f, 20.0f),
        Table::Field("overflowPortalTimerScale", &SpawnerTuning::overflowPortalTimerScale, 0.001f, 10.0f),
        Table::Field("overflowPortalTimerFontSize", &SpawnerTuning::overflowPortalTimerFontSize, 0.1f, 100.0f),
        Table::Read("overflowPortalTimerColor", &SpawnerTuning::overflowPortalTimerColor, ColorOr),
        Table::Custom("overflowPortalTimerOffsetY",
                      [](const DataFile& d, const std::string& path, SpawnerTuning& s) {
                          // Only the height of the offset can be tuned. A plain Field entry points
                          // at a whole member, so this custom reader takes y by reference and
                          // leaves the rest of the offset as the spawner had it.
                          float& y = s.overflowPortalTimerLocalOffset.y;
                          // The present y is its own default, so a missing key writes the same
                          // number back.
                          y = d.Get(path, y, -10.0f, 10.0f);
                      }),
        Table::Field("overflowPortalTimerSortingOrder", &SpawnerTuning::overflowPortalTimerSortingOrder, -30000, 30000),
    };
    return table;
}

// The elites: bad luck, chain flights, placement.
const MyGame::TuningTable<SpawnerTuning>& EliteTable() {
    using Table = MyGame::TuningTable<SpawnerTuning>;
    // The keys here carry their block names, because one table covers three blocks: elites,
    // eliteBurst and portalPlacement. It must therefore be applied without a prefix.
    static const Table table{
        Table::Field("elites.elitePortalSpawnIntervalSeconds", &SpawnerTuning::elitePortalSpawnIntervalSeconds, 0.1f, 3600.0f),
        Table::Field("elites.enableEliteBadLuckProtection", &SpawnerTuning::enableEliteBadLuckProtection),
        Table::Field("elites.blueEliteBaseWaveChance", &SpawnerTuning::blueEliteBaseWaveChance, 0.0f, 1.0f),
        Table::Field("elites.blueEliteWaveChanceIncrease", &SpawnerTuning::blueEliteWaveChanceIncrease, 0.0f, 1.0f),
        Table::Field("elites.blueEliteMaxWaveChance", &SpawnerTuning::blueEliteMaxWaveChance, 0.0f, 1.0f),
        Table::Field("elites.yellowEliteBaseWaveChance", &SpawnerTuning::yellowEliteBaseWaveChance, 0.0f, 1.0f),
        Table::Field("elites.yellowEliteWaveChanceIncrease", &SpawnerTuning::yellowEliteWaveChanceIncrease, 0.0f, 1.0f),
        Table::Field("elites.yellowEliteMaxWaveChance", &SpawnerTuning::yellowEliteMaxWaveChance, 0.0f, 1.0f),
        Table::Field("elites.yellowEliteFloorWaveChance", &SpawnerTuning::yellowEliteFloorWaveChance, 0.0f, 1.0f),
        Table::Field("elites.yellowEliteFloorWaveChanceIncrease", &SpawnerTuning::yellowEliteFloorWaveChanceIncrease, 0.0f, 1.0f),
        Table::Field("elites.yellowEliteFloorMaxWaveChance", &SpawnerTuning::yellowEliteFloorMaxWaveChance, 0.0f, 1.0f),
        Table::Field("elites.yellowEliteDailyDecayRewardDrops", &SpawnerTuning::yellowEliteDailyDecayRewardDrops, 1, 1000),
        Table::Field("elites.sandglassEliteResetHourUtc", &SpawnerTuning::sandglassEliteResetHourUtc, 0, 23),
        Table::Field("elites.sandglassEliteResetMinuteUtc", &SpawnerTuning::sandglassEliteResetMinuteUtc, 0, 59),
        Table::Field("eliteBurst.enableElitePortalBurstFx", &SpawnerTuning::enableElitePortalBurstFx),
        Table::Field("eliteBurst.elitePortalBurstTravelDuration", &SpawnerTuning::elitePortalBurstTravelDuration, 0.05f, 10.0f),
        Table::Field("eliteBurst.elitePortalBurstArcHeight", &SpawnerTuning::elitePortalBurstArcHeight, 0.0f, 10.0f),
        Table::Field("eliteBurst.elitePortalBurstJitter", &SpawnerTuning::elitePortalBurstJitter, 0.0f, 2.0f),
        Table::Field("eliteBurst.elitePortalBurstScale", &SpawnerTuning::elitePortalBurstScale, 0.05f, 20.0f),
        Table::Read("eliteBurst.elitePortalBurstStartColor", &SpawnerTuning::elitePortalBurstStartColor, ColorOr),
        Table::Read("eliteBurst.elitePortalBurstEndColor", &SpawnerTuning::elitePortalBurstEndColor, ColorOr),
        Table::Field("eliteBurst.elitePortalBurstSortingOrderOffset", &SpawnerTuning::elitePortalBurstSortingOrderOffset, -1000, 1000),
        Table::Field("portalPlacement.elitePortalMinEdgeGap", &SpawnerTuning::elitePortalMinEdgeGap, 0.0f, 10.0f),
        Table::Field("portalPlacement.elitePortalFallbackRadius", &SpawnerTuning::elitePortalFallbackRadius, 0.01f, 10.0f),
        Table::Field("portalPlacement.elitePortalSpawnSearchAttempts", &SpawnerTuning::elitePortalSpawnSearchAttempts, 1, 256),
    };
    return table;
}

// After the run field (200): the spawner exists; before the pools are filled (990).
MyGame::ScenePart runPortals("TD", 201, "RunPortals", [](engine::Scene&) {
    EnemySpawner* spawner = EnemySpawner::Instance;
    // Leaves before any template is made or any enemy kind is marked, so a scene without a spawner
    // is not changed at all.
    if (!spawner) return;
    DataFile spawn("spawn.json");
    // Has to exist before AddPortalBehaviour, which stores this pointer in the portal kinds that
    // free a goblin on death.
    GameObject* goblin = GoblinTemplate(spawn);
    AddPortalBehaviour(goblin);
    // Starts from the spawner's tuning, so fields that neither the lines below nor the two tables
    // touch survive the SetTuning at the end.
    SpawnerTuning tuning = spawner->Tuning();
    tuning.goblinPrefab = goblin;
    tuning.portalPrefab = SpawnPortalEffectTemplate(spawn);
    // Assigned without a test, as is the enemy template below: a missing or unknown kind leaves
    // the field null, whatever the spawner had before.
    tuning.overflowPortalPrefab = Kind(spawn, "overflowPortal.prefab");
    tuning.overflowPortalSpawnEnemyPrefab = Kind(spawn, "overflowPortal.spawnEnemyPrefab");
    // Here an earlier troll is kept unless the data name a valid one. RunEvents, at order 202,
    // reads this tuning afterwards and can still replace it from its own file.
    if (GameObject* troll = Kind(spawn, "eventChaosTrollPrefab")) tuning.eventChaosTrollPrefab = troll;
    MyGame::ApplyTuning(spawn, OverflowPortalTable(), tuning, "overflowPortal.");
    // Both tables write to the same copy but to different fields, so their order does not matter,
    // and the spawner sees everything in a single SetTuning.
    MyGame::ApplyTuning(spawn, EliteTable(), tuning);
    spawner->SetTuning(tuning);
    // Read, changed and written back as a whole, so the scene references set by earlier parts are
    // kept. One of them, the portal panel, is needed as the fallback for the overflow area.
    SpawnerSceneRefs refs = spawner->SceneRefs();
    refs.overflowPortalSpawnPanel = MakeOverflowArea(spawn, refs.portalSpawnPanel.get());
    spawner->SetSceneRefs(refs);
});

}  // namespace
