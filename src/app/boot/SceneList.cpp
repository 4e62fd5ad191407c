// The build list: the boot scene first, then the game scene. Their contents
// come from the scene parts each subsystem registers.
#include "app/boot/SceneParts.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/render/SortingLayers.h"

namespace {

engine::StartupHook registerScenes(engine::StartupPhase::SubsystemRegistration, "SceneList.Register", [] {
    engine::SceneManager::RegisterScene(0, "Boot", [](engine::Scene& s) { MyGame::SceneParts::Build("Boot", s); });
    engine::SceneManager::RegisterScene(1, "TD", [](engine::Scene& s) { MyGame::SceneParts::Build("TD", s); });
    // Draw order of the field: the range circle under everything, enemies behind
    // or in front of the wall by their sorting zones, low enemy shots on top.
    engine::SortingLayers::Define({"Default", "-1", "LayerBackCollider", "BoomerangBack", "ProjectilesBack", "layer1",
                                   "LayerFrontCollider", "BoomerangFront", "ProjectilesFront", "New Layer 3"});
});

}  // namespace
