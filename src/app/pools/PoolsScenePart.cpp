// The game scene's pool manager comes first so every later part can prewarm
// into it. The prewarm list is made inactive early; parts add their templates
// to it (FindObjectOfType<PoolBootstrapper>(true)->prefabs) and it wakes last.
#include "app/boot/SceneParts.h"
#include "app/pools/PoolBootstrapper.h"
#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"

namespace {

MyGame::ScenePart poolManager("TD", 5, "PoolManager", [](engine::Scene&) {
    engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    auto* bootstrap = engine::GameObject::Create("PoolBootstrapper");
    bootstrap->SetActive(false);
    bootstrap->AddComponent<PoolBootstrapper>();
});

MyGame::ScenePart poolPrewarm("TD", 990, "PoolBootstrapper", [](engine::Scene&) {
    if (auto* b = engine::FindObjectOfType<PoolBootstrapper>(true)) b->gameObject()->SetActive(true);
});

}  // namespace
