// The spell collection in the game scene.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "spells/SpellManager.h"

namespace {
MyGame::ScenePart spells("TD", 23, "Spells", [](engine::Scene&) {
    if (!SpellManager::Instance) engine::GameObject::Create("SpellManager")->AddComponent<SpellManager>();
});
}  // namespace
