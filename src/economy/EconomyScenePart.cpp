// The holders of the run's currencies in the game scene.
#include "app/boot/SceneParts.h"
#include "economy/CurrencyManager.h"
#include "economy/DragonEssenceManager.h"
#include "economy/EssenceText.h"
#include "economy/GoldManager.h"
#include "economy/LootBoxManager.h"
#include "engine/core/GameObject.h"

namespace {
MyGame::ScenePart economy("TD", 20, "Economy", [](engine::Scene&) {
    engine::GameObject::Create("GoldManager")->AddComponent<GoldManager>();
    engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    engine::GameObject::Create("EssenceText")->AddComponent<EssenceText>();
    engine::GameObject::Create("DragonEssenceManager")->AddComponent<DragonEssenceManager>();
    engine::GameObject::Create("LootBoxManager")->AddComponent<LootBoxManager>();
});
}  // namespace
