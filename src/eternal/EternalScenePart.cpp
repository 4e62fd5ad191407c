// The eternal stats holder in the game scene.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/PrestigeManager.h"

namespace {
MyGame::ScenePart eternalStats("TD", 24, "EternalStats", [](engine::Scene&) {
    engine::GameObject::Create("EternalStatsManager")->AddComponent<EternalStatsManager>();
});
}  // namespace

namespace {
MyGame::ScenePart prestige("TD", 24, "Prestige", [](engine::Scene&) {
    if (!PrestigeManager::Instance) engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
});
}  // namespace
