// The armory in the game scene: the draw levels first, so every draw manager finds them.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "armory/DrawLevelData.h"
#include "armory/LevelManager.h"
#include "engine/core/GameObject.h"

namespace {

MyGame::ScenePart levels("TD", 15, "DrawLevels", [](engine::Scene&) {
    if (LevelManager::Instance) return;
    auto* manager = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    DrawLevelData::Apply(*manager, MyGame::DataFile(DrawLevelData::FileName));
});

}  // namespace
