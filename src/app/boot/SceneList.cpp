// The build list of scenes. The boot scene comes first.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"

namespace {

void BuildBoot(engine::Scene&) { engine::GameObject::Create("Startup"); }

engine::StartupHook registerScenes(engine::StartupPhase::SubsystemRegistration, "SceneList.Register", [] {
    engine::SceneManager::RegisterScene(0, "Boot", BuildBoot);
});

}  // namespace
