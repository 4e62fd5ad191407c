// The game scene's pool manager comes first so every later part can prewarm
// into it. The prewarm list is made inactive early; parts add their templates
// to it (FindObjectOfType<PoolBootstrapper>(true)->prefabs) and it wakes last.
#include "app/boot/BootUi.h"
#include "app/boot/SceneParts.h"
#include "app/pools/PoolBootstrapper.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/pools/TapRipple.h"
#include "app/pools/TouchParticleSpawner.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

MyGame::ScenePart poolManager("TD", 5, "PoolManager", [](engine::Scene&) {
    engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    auto* bootstrap = engine::GameObject::Create("PoolBootstrapper");
    bootstrap->SetActive(false);
    bootstrap->AddComponent<PoolBootstrapper>();
});

// The tap effect over the whole screen: its own canvas above every screen of the game,
// catching nothing, so taps still reach what lies below.
MyGame::ScenePart tapEffects("TD", 980, "TapVFX", [](engine::Scene&) {
    auto* ripple = engine::GameObject::CreateTemplate("TapVFX");
    auto* id = ripple->AddComponent<PooledId>();
    id->tag = "TapVFX";
    id->prewarm = 8;
    id->expandable = true;
    ripple->AddComponent<engine::RectTransform>()->sizeDelta = {120, 120};
    auto* ring = ripple->AddComponent<engine::Image>();
    ring->spriteName = "ring";
    ring->color = engine::Color{1.0f, 0.95f, 0.75f, 0.9f};
    ring->raycastTarget = false;
    ripple->AddComponent<TapRipple>();

    // Over the game's screens, under the tooltip and dialogue layers.
    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas("TapLayer", 32000, false);
    engine::GameObject* layer = canvas->gameObject();
    layer->SetActive(false);  // wired before it wakes and fills its pool
    auto* spawner = layer->AddComponent<TouchParticleSpawner>();
    spawner->particlePrefab = ripple;
    spawner->overlayCanvas = canvas;
    layer->SetActive(true);
});

MyGame::ScenePart poolPrewarm("TD", 990, "PoolBootstrapper", [](engine::Scene&) {
    if (auto* b = engine::FindObjectOfType<PoolBootstrapper>(true)) b->gameObject()->SetActive(true);
});

}  // namespace
