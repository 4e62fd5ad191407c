// Hit feedback in the game scene: the sky the shake moves more weakly than the
// field, the thorn sprites on the castle wall and the shaken field root.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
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

// After the castle, so the sprites have a wall to stand on.
MyGame::ScenePart thorns("TD", 45, "ThornsVisuals", [](engine::Scene&) {
    LifeManager* life = engine::FindObjectOfType<LifeManager>(true);
    PoolManager* pools = PoolManager::Instance;
    if (!life || !pools) return;
    MyGame::DataFile data("castle.json");

    // A small dark spike; the root carries the random scale, the child the size.
    auto* thorn = engine::GameObject::CreateTemplate("ThornsSprite");
    auto* spike = engine::GameObject::CreateTemplate("Spike");
    spike->transform().SetParent(&thorn->transform(), false);
    const float size = data.Get("thorns.spriteSize", 0.22f, 0.01f, 10.0f);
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
    area->transform().SetLocalPosition({data.Get("thorns.areaX", 0.0f, -50.0f, 50.0f), data.Get("thorns.areaY", 0.75f, -50.0f, 50.0f), 0});
    auto* box = area->AddComponent<engine::BoxCollider2D>();
    box->size = {data.Get("thorns.areaWidth", 1.5f, 0.01f, 50.0f), data.Get("thorns.areaHeight", 1.1f, 0.01f, 50.0f)};
    box->isTrigger = true;
    box->SetEnabled(false);  // only an area to place sprites in; it takes no part in physics
    auto* visuals = wall->AddComponent<ThornsStackVisuals>();
    visuals->baseSpacing = data.Get("thorns.baseSpacing", visuals->baseSpacing, 0.0f, 10.0f);
    wall->SetActive(true);
    life->thornsVisuals = visuals;
});

// The field root is made with the run; the shake moves it.
MyGame::ScenePart shakenWorld("TD", 201, "ShakenWorld", [](engine::Scene&) {
    if (ScreenShake* shake = ScreenShake::Instance)
        if (!shake->worldTransform) shake->worldTransform = engine::GameObject::Find("World");
});

}  // namespace
