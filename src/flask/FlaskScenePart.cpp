// The soul flask and the legendary codex in the game scene.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "flask/FlaskManager.h"
#include "flask/LegendaryCodexManager.h"

namespace {
MyGame::ScenePart flask("TD", 21, "Flask", [](engine::Scene&) {
    engine::GameObject::Create("FlaskManager")->AddComponent<FlaskManager>();
    engine::GameObject::Create("LegendaryCodexManager")->AddComponent<LegendaryCodexManager>();
});
}  // namespace
