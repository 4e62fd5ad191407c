// The run's portals and elites in the game scene: the portal behaviour on the enemy
// kinds whose data ask for it, the goblin a portal leaves, the spawn-portal effect,
// the overflow portal's area, templates and tuning, and the elite tuning (bad luck,
// chain flights, placement), all from data/spawn.json and data/enemies.json.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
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
#include "run/EnemySpawner.h"
#include "run/GoblinMovement.h"
#include "run/PortalEnemy.h"
#include "run/PortalRingLook.h"

namespace {

using engine::Color;
using engine::GameObject;
using MyGame::DataFile;

Color ColorOr(const DataFile& data, const std::string& key, Color fallback) {
    if (!data.Has(key)) return fallback;
    if (auto c = Color::FromHex(data.Get<std::string>(key, std::string()))) return *c;
    data.Warn(key, "not a colour (\"#RRGGBB\" or \"#RRGGBBAA\"); default kept");
    return fallback;
}

GameObject* Kind(const DataFile& data, const std::string& key) {
    if (!data.Has(key)) return nullptr;
    const std::string id = data.Get<std::string>(key, std::string());
    GameObject* t = EnemyCatalog::GetTemplate(id);
    if (!t) data.Warn(key, "unknown enemy kind \"" + id + "\"; left empty");
    return t;
}

// The bonus goblin: a small runner in its lane that a tap (or a sweep) catches.
GameObject* GoblinTemplate(const DataFile& spawn) {
    auto* t = GameObject::CreateTemplate("BonusGoblin");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "BonusGoblin";
    id->prewarm = 1;
    const float size = spawn.Get("goblin.size", 0.36f, 0.05f, 10.0f);
    t->transform().SetLocalScale({size, size, 1});
    const Color tint = ColorOr(spawn, "goblin.color", Color{0.45f, 0.8f, 0.25f, 1});
    engine::SpriteRegistry::RegisterGenerated(
        "bonus_goblin", engine::ShapeSpec::RoundedBox(tint, 48, 56, 0.45f).Outlined(Color{0.95f, 0.8f, 0.2f, 1}, 4));
    auto* look = t->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("bonus_goblin");
    look->sortingLayerName = "layer1";
    look->sortingOrder = 20;
    if (const int pickups = engine::LayerMask::NameToLayer("Pickup"); pickups >= 0) t->SetLayer(pickups);
    auto* touch = t->AddComponent<engine::CircleCollider2D>();
    touch->isTrigger = true;
    touch->radius = 0.6f;
    t->AddComponent<GoblinMovement>()->speed = spawn.Get("goblin.speed", 2.0f, 0.0f, 50.0f);
    return t;
}

// Where an elite comes in: a violet ring that flares and fades.
GameObject* SpawnPortalEffectTemplate(const DataFile& spawn) {
    auto* t = GameObject::CreateTemplate("SpawnPortalEffect");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "SpawnPortalEffect";
    id->prewarm = 2;
    const float size = spawn.Get("spawnPortalEffect.size", 0.9f, 0.05f, 10.0f);
    const Color tint = ColorOr(spawn, "spawnPortalEffect.color", Color{0.72f, 0.5f, 1.0f, 0.85f});
    t->transform().SetLocalScale({size, size, 1});
    engine::SpriteRegistry::RegisterGenerated("spawn_portal_ring", engine::ShapeSpec::Ring(Color::White(), 64, 0.22f));
    auto* ring = t->AddComponent<engine::SpriteRenderer>();
    ring->SetSprite("spawn_portal_ring");
    ring->color = tint;
    ring->sortingLayerName = "layer1";
    ring->sortingOrder = -5;  // under the newcomer
    auto* ps = t->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.25f, 0.5f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.4f, 1.1f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.05f, 0.12f);
    ps->main.startColor = engine::MinMaxColor::TwoColors(tint, Color{1, 1, 1, 0.8f});
    ps->main.simulationSpace = engine::SimulationSpace::World;
    ps->main.maxParticles = 40;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 24}};
    ps->shape.radius = 0.3f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between(Color::White(), Color::White().WithAlpha(0));
    ps->material = engine::Material::Create("spawn_portal_spark", nullptr, Color::White(), engine::BlendMode::Additive);
    ps->sortingLayerName = "layer1";
    ps->sortingOrder = 30;
    t->AddComponent<SelfDestruct>()->destroyAfterSeconds = spawn.Get("spawnPortalEffect.lifetime", 0.7f, 0.05f, 10.0f);
    return t;
}

// A portal looks like a ring of its colour rather than a body.
void RingLook(GameObject* t, const std::string& kindId, Color tint) {
    const std::string name = "portal_ring_" + kindId;
    engine::SpriteRegistry::RegisterGenerated(
        name, engine::ShapeSpec::Ring(tint, 64, 0.3f).Outlined(Color{0.1f, 0.05f, 0.15f, 1}, 2));
    PortalRingLook::Attach(t, name);
}

// Every kind whose record has a "portal" block becomes a portal with that behaviour.
void AddPortalBehaviour(GameObject* goblin) {
    for (const DataFile& kind : DataFile("enemies.json").Records("kinds")) {
        if (!kind.Has("portal")) continue;
        const std::string id = kind.Get<std::string>("id", std::string());
        GameObject* t = EnemyCatalog::GetTemplate(id);
        auto* enemy = t ? t->GetComponent<EnemyMovement>() : nullptr;
        if (!enemy) continue;
        enemy->isPortal = true;
        RingLook(t, id, ColorOr(kind, "color", Color{0.6f, 0.4f, 0.9f, 1}));
        if (!kind.Get("portal.packs", true)) continue;  // a portal body only (the overflow portal)
        auto* p = t->GetComponent<PortalEnemy>();
        if (!p) p = t->AddComponent<PortalEnemy>();
        p->enemiesToSpawnPrefabs.clear();
        for (const auto& entry : kind.Array("portal.enemiesToSpawnPrefabs")) {
            const std::string name = entry.is_string() ? entry.get<std::string>() : std::string();
            if (GameObject* member = EnemyCatalog::GetTemplate(name)) p->enemiesToSpawnPrefabs.emplace_back(member);
            else kind.Warn("portal.enemiesToSpawnPrefabs", "unknown enemy kind \"" + name + "\"; left out");
        }
        p->basePackSize = kind.Get("portal.basePackSize", p->basePackSize, 0, 1000);
        p->numberOfPacks = kind.Get("portal.numberOfPacks", p->numberOfPacks, 0, 12);
        p->maxTimeBetweenPacks = kind.Get("portal.maxTimeBetweenPacks", p->maxTimeBetweenPacks, 0.0f, 600.0f);
        p->minTimeBetweenPacks = kind.Get("portal.minTimeBetweenPacks", p->minTimeBetweenPacks, 0.0f, 600.0f);
        p->spawnCurvePower = kind.Get("portal.spawnCurvePower", p->spawnCurvePower, 0.01f, 20.0f);
        p->spawnedEnemySpeedMultiplier = kind.Get("portal.spawnedEnemySpeedMultiplier", p->spawnedEnemySpeedMultiplier, 0.01f, 20.0f);
        p->spawnOffsetRadius = kind.Get("portal.spawnOffsetRadius", p->spawnOffsetRadius, 0.0f, 10.0f);
        p->enableVisualPulse = kind.Get("portal.enableVisualPulse", p->enableVisualPulse);
        p->visualPulseScale = kind.Get("portal.visualPulseScale", p->visualPulseScale, 0.0f, 1.0f);
        p->visualPulseCyclesPerSecond = kind.Get("portal.visualPulseCyclesPerSecond", p->visualPulseCyclesPerSecond, 0.01f, 20.0f);
        if (kind.Get("portal.goblinOnDeath", false)) p->goblinOnDeathPrefab = goblin;
    }
}

engine::Collider2D* MakeOverflowArea(const DataFile& spawn, engine::Collider2D* portalArea) {
    const std::string k = "overflowPortalSpawnPanel";
    if (!spawn.Has(k)) return portalArea;
    auto* go = GameObject::Create("OverflowPortalSpawnPanel");
    go->transform().SetPosition({spawn.Get(k + ".x", 0.0f, -50.0f, 50.0f), spawn.Get(k + ".y", 3.6f, -50.0f, 50.0f), 0});
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    box->size = {spawn.Get(k + ".width", 4.0f, 0.01f, 50.0f), spawn.Get(k + ".height", 0.6f, 0.01f, 50.0f)};
    box->isTrigger = true;
    box->SetEnabled(false);  // only an area to draw points in
    return box;
}

void ApplyOverflowTuning(SpawnerTuning& s, const DataFile& d) {
    const std::string p = "overflowPortal.";
    s.enableOverflowPortals = d.Get(p + "enableOverflowPortals", s.enableOverflowPortals);
    s.overflowPortalPressureStacksToOpen = d.Get(p + "overflowPortalPressureStacksToOpen", s.overflowPortalPressureStacksToOpen, 1, 10000);
    s.overflowPortalOpenChance = d.Get(p + "overflowPortalOpenChance", s.overflowPortalOpenChance, 0.0f, 1.0f);
    s.overflowPortalCooldownSeconds = d.Get(p + "overflowPortalCooldownSeconds", s.overflowPortalCooldownSeconds, 0.0f, 3600.0f);
    s.overflowPortalPulseIntervalSeconds =
        d.Get(p + "overflowPortalPulseIntervalSeconds", s.overflowPortalPulseIntervalSeconds, 0.25f, 3600.0f);
    s.overflowPortalBaseEnemiesPerPulse = d.Get(p + "overflowPortalBaseEnemiesPerPulse", s.overflowPortalBaseEnemiesPerPulse, 1, 100);
    s.overflowPortalBurstDurationSeconds =
        d.Get(p + "overflowPortalBurstDurationSeconds", s.overflowPortalBurstDurationSeconds, 0.1f, 60.0f);
    s.overflowPortalEnemyEliteHealthFraction =
        d.Get(p + "overflowPortalEnemyEliteHealthFraction", s.overflowPortalEnemyEliteHealthFraction, 0.05f, 1.0f);
    s.overflowPortalHealthSpawnEnemyFraction =
        d.Get(p + "overflowPortalHealthSpawnEnemyFraction", s.overflowPortalHealthSpawnEnemyFraction, 0.05f, 1.0f);
    s.overflowPortalSpawnFadeSeconds = d.Get(p + "overflowPortalSpawnFadeSeconds", s.overflowPortalSpawnFadeSeconds, 0.0f, 10.0f);
    s.overflowPortalUseSpawnParticles = d.Get(p + "overflowPortalUseSpawnParticles", s.overflowPortalUseSpawnParticles);
    s.overflowPortalSpawnRadius = d.Get(p + "overflowPortalSpawnRadius", s.overflowPortalSpawnRadius, 0.0f, 10.0f);
    s.overflowPortalSpawnMinCastleDistance =
        d.Get(p + "overflowPortalSpawnMinCastleDistance", s.overflowPortalSpawnMinCastleDistance, 0.0f, 20.0f);
    s.overflowPortalTimerScale = d.Get(p + "overflowPortalTimerScale", s.overflowPortalTimerScale, 0.001f, 10.0f);
    s.overflowPortalTimerFontSize = d.Get(p + "overflowPortalTimerFontSize", s.overflowPortalTimerFontSize, 0.1f, 100.0f);
    s.overflowPortalTimerColor = ColorOr(d, p + "overflowPortalTimerColor", s.overflowPortalTimerColor);
    s.overflowPortalTimerLocalOffset.y =
        d.Get(p + "overflowPortalTimerOffsetY", s.overflowPortalTimerLocalOffset.y, -10.0f, 10.0f);
    s.overflowPortalTimerSortingOrder = d.Get(p + "overflowPortalTimerSortingOrder", s.overflowPortalTimerSortingOrder, -30000, 30000);
}

void ApplyEliteTuning(SpawnerTuning& s, const DataFile& d) {
    const std::string e = "elites.";
    s.elitePortalSpawnIntervalSeconds = d.Get(e + "elitePortalSpawnIntervalSeconds", s.elitePortalSpawnIntervalSeconds, 0.1f, 3600.0f);
    s.enableEliteBadLuckProtection = d.Get(e + "enableEliteBadLuckProtection", s.enableEliteBadLuckProtection);
    auto chance = [&](const char* name, float& field) { field = d.Get(e + name, field, 0.0f, 1.0f); };
    chance("blueEliteBaseWaveChance", s.blueEliteBaseWaveChance);
    chance("blueEliteWaveChanceIncrease", s.blueEliteWaveChanceIncrease);
    chance("blueEliteMaxWaveChance", s.blueEliteMaxWaveChance);
    chance("yellowEliteBaseWaveChance", s.yellowEliteBaseWaveChance);
    chance("yellowEliteWaveChanceIncrease", s.yellowEliteWaveChanceIncrease);
    chance("yellowEliteMaxWaveChance", s.yellowEliteMaxWaveChance);
    chance("yellowEliteFloorWaveChance", s.yellowEliteFloorWaveChance);
    chance("yellowEliteFloorWaveChanceIncrease", s.yellowEliteFloorWaveChanceIncrease);
    chance("yellowEliteFloorMaxWaveChance", s.yellowEliteFloorMaxWaveChance);
    s.yellowEliteDailyDecayRewardDrops = d.Get(e + "yellowEliteDailyDecayRewardDrops", s.yellowEliteDailyDecayRewardDrops, 1, 1000);
    s.sandglassEliteResetHourUtc = d.Get(e + "sandglassEliteResetHourUtc", s.sandglassEliteResetHourUtc, 0, 23);
    s.sandglassEliteResetMinuteUtc = d.Get(e + "sandglassEliteResetMinuteUtc", s.sandglassEliteResetMinuteUtc, 0, 59);

    const std::string b = "eliteBurst.";
    s.enableElitePortalBurstFx = d.Get(b + "enableElitePortalBurstFx", s.enableElitePortalBurstFx);
    s.elitePortalBurstTravelDuration = d.Get(b + "elitePortalBurstTravelDuration", s.elitePortalBurstTravelDuration, 0.05f, 10.0f);
    s.elitePortalBurstArcHeight = d.Get(b + "elitePortalBurstArcHeight", s.elitePortalBurstArcHeight, 0.0f, 10.0f);
    s.elitePortalBurstJitter = d.Get(b + "elitePortalBurstJitter", s.elitePortalBurstJitter, 0.0f, 2.0f);
    s.elitePortalBurstScale = d.Get(b + "elitePortalBurstScale", s.elitePortalBurstScale, 0.05f, 20.0f);
    s.elitePortalBurstStartColor = ColorOr(d, b + "elitePortalBurstStartColor", s.elitePortalBurstStartColor);
    s.elitePortalBurstEndColor = ColorOr(d, b + "elitePortalBurstEndColor", s.elitePortalBurstEndColor);
    s.elitePortalBurstSortingOrderOffset =
        d.Get(b + "elitePortalBurstSortingOrderOffset", s.elitePortalBurstSortingOrderOffset, -1000, 1000);

    const std::string pl = "portalPlacement.";
    s.elitePortalMinEdgeGap = d.Get(pl + "elitePortalMinEdgeGap", s.elitePortalMinEdgeGap, 0.0f, 10.0f);
    s.elitePortalFallbackRadius = d.Get(pl + "elitePortalFallbackRadius", s.elitePortalFallbackRadius, 0.01f, 10.0f);
    s.elitePortalSpawnSearchAttempts = d.Get(pl + "elitePortalSpawnSearchAttempts", s.elitePortalSpawnSearchAttempts, 1, 256);
}

// After the run field (200): the spawner exists; before the pools are filled (990).
MyGame::ScenePart runPortals("TD", 201, "RunPortals", [](engine::Scene&) {
    EnemySpawner* spawner = EnemySpawner::Instance;
    if (!spawner) return;
    DataFile spawn("spawn.json");
    GameObject* goblin = GoblinTemplate(spawn);
    AddPortalBehaviour(goblin);
    SpawnerTuning tuning = spawner->Tuning();
    tuning.goblinPrefab = goblin;
    tuning.portalPrefab = SpawnPortalEffectTemplate(spawn);
    tuning.overflowPortalPrefab = Kind(spawn, "overflowPortal.prefab");
    tuning.overflowPortalSpawnEnemyPrefab = Kind(spawn, "overflowPortal.spawnEnemyPrefab");
    if (GameObject* troll = Kind(spawn, "eventChaosTrollPrefab")) tuning.eventChaosTrollPrefab = troll;
    ApplyOverflowTuning(tuning, spawn);
    ApplyEliteTuning(tuning, spawn);
    spawner->SetTuning(tuning);
    spawner->overflowPortalSpawnPanel = MakeOverflowArea(spawn, spawner->portalSpawnPanel.get());
});

}  // namespace
