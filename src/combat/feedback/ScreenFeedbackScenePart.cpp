// Hit feedback in the game scene: the sky the shake moves more weakly than the
// field, the thorn sprites on the castle wall and the shaken field root.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PoolManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/feedback/ScreenShake.h"
#include "combat/feedback/ThornsStackVisuals.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using engine::Color;

// Before the shake wakes, so it finds the sky by name at once.
MyGame::ScenePart sky("TD", 2, "Sky", [](engine::Scene&) {
    auto* go = engine::GameObject::Create("BackgroundImageSKY");
    auto* look = go->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("square");
    look->color = Color{0.13f, 0.17f, 0.24f, 1};
    look->sortingLayerName = "Default";
    look->sortingOrder = -1000;
    go->transform().SetLocalScale({80, 40, 1});  // wider and taller than any window shows
});

// The thorn sprites' size and the area over the wall they stand in.
struct ThornsLook {
    float spriteSize = 0.22f;
    float areaX = 0.0f;
    float areaY = 0.75f;
    float areaWidth = 1.5f;
    float areaHeight = 1.1f;
};

const MyGame::TuningTable<ThornsLook>& ThornsLookTable() {
    using Table = MyGame::TuningTable<ThornsLook>;
    static const Table table{
        Table::Field("spriteSize", &ThornsLook::spriteSize, 0.01f, 10.0f),
        Table::Field("areaX", &ThornsLook::areaX, -50.0f, 50.0f),
        Table::Field("areaY", &ThornsLook::areaY, -50.0f, 50.0f),
        Table::Field("areaWidth", &ThornsLook::areaWidth, 0.01f, 50.0f),
        Table::Field("areaHeight", &ThornsLook::areaHeight, 0.01f, 50.0f),
    };
    return table;
}

const MyGame::TuningTable<ThornsStackVisuals>& ThornsSpacingTable() {
    using Table = MyGame::TuningTable<ThornsStackVisuals>;
    static const Table table{Table::Field("baseSpacing", &ThornsStackVisuals::baseSpacing, 0.0f, 10.0f)};
    return table;
}

// After the castle, so the sprites have a wall to stand on.
MyGame::ScenePart thorns("TD", 45, "ThornsVisuals", [](engine::Scene&) {
    LifeManager* life = engine::FindObjectOfType<LifeManager>(true);
    PoolManager* pools = PoolManager::Instance;
    if (!life || !pools) return;
    MyGame::DataFile data("castle.json");
    ThornsLook thornsLook;
    MyGame::ApplyTuning(data, ThornsLookTable(), thornsLook, "thorns.");

    // A small dark spike; the root carries the random scale, the child the size.
    auto* thorn = engine::GameObject::CreateTemplate("ThornsSprite");
    auto* spike = engine::GameObject::CreateTemplate("Spike");
    spike->transform().SetParent(&thorn->transform(), false);
    const float size = thornsLook.spriteSize;
    spike->transform().SetLocalScale({size, size, 1});
    auto* look = spike->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("triangle");
    look->color = Color{0.32f, 0.42f, 0.18f, 1};
    look->sortingLayerName = "layer1";
    look->sortingOrder = 6;  // over the castle and its hit overlay
    pools->EnsurePool("ThornsSprite", thorn, 16, true);  // a full 4 x 4 grid

    auto* wall = engine::GameObject::Create("ThornsWall");
    wall->transform().SetParent(&life->transform(), false);
    wall->SetActive(false);  // the area must be there when the visuals wake
    auto* area = engine::GameObject::Create("ThornsArea");
    area->transform().SetParent(&wall->transform(), false);
    area->transform().SetLocalPosition({thornsLook.areaX, thornsLook.areaY, 0});
    auto* box = area->AddComponent<engine::BoxCollider2D>();
    box->size = {thornsLook.areaWidth, thornsLook.areaHeight};
    box->isTrigger = true;
    box->SetEnabled(false);  // only an area to place sprites in; it takes no part in physics
    auto* visuals = wall->AddComponent<ThornsStackVisuals>();
    MyGame::ApplyTuning(data, ThornsSpacingTable(), *visuals, "thorns.");
    wall->SetActive(true);
    life->thornsVisuals = visuals;
});

// The field root is made with the run; the shake moves it.
MyGame::ScenePart shakenWorld("TD", 201, "ShakenWorld", [](engine::Scene&) {
    if (ScreenShake* shake = ScreenShake::Instance)
        if (!shake->worldTransform) shake->worldTransform = engine::GameObject::Find("World");
});

}  // namespace
