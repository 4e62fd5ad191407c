// The skill tree in the game scene.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "progression/SkillTreeManager.h"

namespace {
MyGame::ScenePart skillTree("TD", 22, "SkillTree", [](engine::Scene&) {
    engine::GameObject::Create("SkillTreeManager")->AddComponent<SkillTreeManager>();
});
}  // namespace
