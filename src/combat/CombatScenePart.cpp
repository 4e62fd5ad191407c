// The combat field's objects in the game scene: the castle with its life, the
// archer, the damage meter and screen shake, the damage-number template and the
// enemy templates, whose pools the prewarm list fills.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/boot/SceneParts.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PoolBootstrapper.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyCatalog.h"
#include "combat/feedback/DamageMeterManager.h"
#include "combat/feedback/DamageText.h"
#include "combat/feedback/ScreenShake.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/math/Color.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "flask/SoulParticleCollision.h"

namespace {

void AddToPrewarm(engine::GameObject* prefab) {
    if (auto* list = engine::FindObjectOfType<PoolBootstrapper>(true)) list->prefabs.push_back(prefab);
}

// Big numbers come as plain ones: a castle's health from 1, a base damage from 0, up to 1e300.
engine::BigDouble HealthOr(const MyGame::DataFile& data, const std::string& key, const engine::BigDouble& fallback) {
    return data.Get(key, fallback.ToDouble(), 1.0, 1e300);
}
engine::BigDouble DamageOr(const MyGame::DataFile& data, const std::string& key, const engine::BigDouble& fallback) {
    return data.Get(key, fallback.ToDouble(), 0.0, 1e300);
}

const MyGame::TuningTable<LifeManager>& CastleTable() {
    using Table = MyGame::TuningTable<LifeManager>;
    static const Table table{
        Table::Read("baseMaxHealth", &LifeManager::baseMaxHealth, HealthOr),
        Table::Field("baseHealthRegenRate", &LifeManager::baseHealthRegenRate, 0.0f, 1000.0f),
        Table::Field("maxThornsStacks", &LifeManager::maxThornsStacks, 0, 1000),
    };
    return table;
}

const MyGame::TuningTable<Archer>& ArcherTable() {
    using Table = MyGame::TuningTable<Archer>;
    static const Table table{
        Table::Read("baseDamage", &Archer::baseDamage, DamageOr),
        Table::Field("baseCriticalChance", &Archer::baseCriticalChance, 0.0f, 100.0f),
        Table::Field("baseCriticalDamage", &Archer::baseCriticalDamage, 0.0f, 1e6f),
        Table::Field("baseFireRate", &Archer::baseFireRate, 0.01f, 30.0f),
        Table::Field("archerRange", &Archer::archerRange, 0.0f, 100.0f),
    };
    return table;
}

// The castle's place and the wall the enemies meet.
struct CastlePlacement {
    float x = -2.1f;
    float y = -1.0f;
    float width = 0.8f;
    float height = 5.0f;
    float colliderOffsetY = 0.0f;
};

const MyGame::TuningTable<CastlePlacement>& CastlePlacementTable() {
    using Table = MyGame::TuningTable<CastlePlacement>;
    static const Table table{
        Table::Field("x", &CastlePlacement::x, -50.0f, 50.0f),
        Table::Field("y", &CastlePlacement::y, -50.0f, 50.0f),
        Table::Field("width", &CastlePlacement::width, 0.01f, 50.0f),
        Table::Field("height", &CastlePlacement::height, 0.01f, 50.0f),
        Table::Field("colliderOffsetY", &CastlePlacement::colliderOffsetY, -50.0f, 50.0f),
    };
    return table;
}

struct ArcherPlacement {
    float x = -2.1f;
    float y = 1.2f;
};

const MyGame::TuningTable<ArcherPlacement>& ArcherPlacementTable() {
    using Table = MyGame::TuningTable<ArcherPlacement>;
    static const Table table{
        Table::Field("x", &ArcherPlacement::x, -50.0f, 50.0f),
        Table::Field("y", &ArcherPlacement::y, -50.0f, 50.0f),
    };
    return table;
}

// The damage numbers' pool and type; their motion over the numbers' own defaults.
struct DamageTextLook {
    int poolSize = 40;
    float fontSize = 40.0f;
};

const MyGame::TuningTable<DamageTextLook>& DamageTextLookTable() {
    using Table = MyGame::TuningTable<DamageTextLook>;
    static const Table table{
        Table::Field("poolSize", &DamageTextLook::poolSize, 0, 512),
        Table::Field("fontSize", &DamageTextLook::fontSize, 1.0f, 400.0f),
    };
    return table;
}

const MyGame::TuningTable<DamageText>& DamageTextMotionTable() {
    using Table = MyGame::TuningTable<DamageText>;
    static const Table table{
        Table::Field("lifetime", &DamageText::lifetime, 0.01f, 60.0f),
        Table::Field("floatSpeed", &DamageText::floatSpeed, -10000.0f, 10000.0f),
    };
    return table;
}

MyGame::ScenePart castle("TD", 40, "Castle", [](engine::Scene&) {
    MyGame::DataFile data("castle.json");
    auto* go = engine::GameObject::Create("Castle");
    go->SetTag("castle");
    CastlePlacement place;
    MyGame::ApplyTuning(data, CastlePlacementTable(), place, "castle.");
    go->transform().SetPosition({place.x, place.y, 0});
    auto* wall = go->AddComponent<engine::BoxCollider2D>();
    wall->isTrigger = true;
    wall->size = {place.width, place.height};
    // The wall the enemies meet may sit above the castle's foot, where its sprite stands.
    wall->offset = {0, place.colliderOffsetY};
    auto* look = go->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("castle");
    look->sortingLayerName = "layer1";
    go->SetActive(false);  // tuning before the castle wakes
    auto* life = go->AddComponent<LifeManager>();
    MyGame::ApplyTuning(data, CastleTable(), *life, "castle.");
    go->SetActive(true);

    // Where a walker draws behind the wall's upper half or in front of its foot; the fox
    // and the enemies take the zones' sorting layers while inside.
    for (auto [tag, key, fallback] : {std::tuple{"BackCollider", "castle.backZone", engine::Rect{-1.3f, 1.0f, 2.6f, 1.3f}},
                                      std::tuple{"FrontCollider", "castle.frontZone", engine::Rect{-1.3f, -0.8f, 2.6f, 1.8f}}}) {
        const std::vector<float> r = data.Numbers<float>(key, -50.0f, 50.0f);
        const engine::Rect area = r.size() == 4 ? engine::Rect{r[0], r[1], r[2], r[3]} : fallback;
        auto* zone = engine::GameObject::Create(std::string(tag) + "Zone", &go->transform());
        zone->SetTag(tag);
        zone->transform().SetLocalPosition({area.x + area.width * 0.5f, area.y + area.height * 0.5f, 0});
        auto* box = zone->AddComponent<engine::BoxCollider2D>();
        box->isTrigger = true;
        box->size = {std::max(0.01f, area.width), std::max(0.01f, area.height)};
    }
});

MyGame::ScenePart archer("TD", 41, "Archer", [](engine::Scene&) {
    MyGame::DataFile data("archer.json");
    auto* go = engine::GameObject::Create("Archer");
    ArcherPlacement place;
    MyGame::ApplyTuning(data, ArcherPlacementTable(), place, "archer.");
    go->transform().SetPosition({place.x, place.y, 0});
    auto* look = go->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("archer");
    look->sortingLayerName = "layer1";
    go->SetActive(false);
    auto* a = go->AddComponent<Archer>();
    MyGame::ApplyTuning(data, ArcherTable(), *a, "archer.");
    a->lifeManager = engine::FindObjectOfType<LifeManager>();
    go->SetActive(true);
});

MyGame::ScenePart feedback("TD", 42, "CombatFeedback", [](engine::Scene&) {
    // The damage-number cap follows every recomputed quality profile, and the one the
    // options may have applied already.
    PerformanceRuntime::profileApplied = &DamageText::TakeProfileCap;
    if (PerformanceRuntime::IsInitialized()) DamageText::TakeProfileCap(PerformanceRuntime::ActiveProfile());
    engine::GameObject::Create("DamageMeterManager")->AddComponent<DamageMeterManager>();
    engine::GameObject::Create("ScreenShake")->AddComponent<ScreenShake>();

    MyGame::DataFile data("archer.json");
    DamageTextLook look;
    MyGame::ApplyTuning(data, DamageTextLookTable(), look, "damageText.");
    auto* number = engine::GameObject::CreateTemplate("DamageText");
    auto* id = number->AddComponent<PooledId>();
    id->tag = "DamageText";
    id->prewarm = look.poolSize;
    id->expandable = false;
    auto* rect = number->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {360, 80};
    auto* label = number->AddComponent<engine::Label>();
    label->fontSize = look.fontSize;
    label->bold = true;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    auto* text = number->AddComponent<DamageText>();
    MyGame::ApplyTuning(data, DamageTextMotionTable(), *text, "damageText.");
    AddToPrewarm(number);
});

// Placeholder effects of a death: a soft glow that its pool takes back after its lifetime.
engine::GameObject* MakeEffect(const std::string& tag, engine::Color tint, float size, int prewarm) {
    auto* fx = engine::GameObject::CreateTemplate(tag);
    auto* id = fx->AddComponent<PooledId>();
    id->tag = tag;
    id->prewarm = prewarm;
    fx->transform().SetLocalScale({size, size, 1});
    auto* look = fx->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("soft_circle");
    look->color = tint;
    look->sortingLayerName = "layer1";
    look->sortingOrder = 1000;
    return fx;
}

MyGame::ScenePart deathEffects("TD", 44, "DeathEffects", [](engine::Scene&) {
    // Soul particles fly into the flask and deliver there.
    engine::GameObject* soul = MakeEffect("DeathParticle", {0.55f, 0.85f, 1.0f, 0.9f}, 0.25f, 16);
    SoulParticleCollision::Equip(soul);
    AddToPrewarm(soul);
    AddToPrewarm(MakeEffect("NormalDeathParticle", {1.0f, 1.0f, 1.0f, 0.8f}, 0.6f, 8));
    AddToPrewarm(MakeEffect("NormalDeathParticleFrozen", {0.6f, 0.85f, 1.0f, 0.8f}, 0.6f, 4));
    AddToPrewarm(MakeEffect("LightningDeathParticle", {0.85f, 0.8f, 1.0f, 0.9f}, 0.7f, 4));
});

MyGame::ScenePart enemies("TD", 43, "EnemyTemplates", [](engine::Scene&) {
    // Field and boss kinds in one catalogue, built before later parts decorate it
    // (burn flames, split children), and never rebuilt in this scene.
    EnemyCatalog::BuildFromData();
    for (const auto& kind : EnemyCatalog::Kinds()) AddToPrewarm(kind.prefab.get());
});

}  // namespace
