// The frame-rate readout in the game scene's top-right corner, small and grey.
#include "app/boot/SceneParts.h"
#include "app/perf/FPSDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

engine::Label* Readout(engine::Transform* parent, const char* name, float y) {
    engine::Label* label = engine::UiFactory::CreateLabel(name, parent, "", 24);
    auto* rect = engine::RectTransform::Of(label->gameObject());
    rect->anchorMin = rect->anchorMax = rect->pivot = {1.0f, 1.0f};
    rect->anchoredPosition = {-16, y};
    rect->sizeDelta = {220, 30};
    label->alignment = engine::TextAnchor::MiddleRight;
    label->color = engine::Color{0.75f, 0.78f, 0.85f, 0.8f};
    label->raycastTarget = false;
    return label;
}

MyGame::ScenePart fpsDisplay("TD", 206, "FPSDisplay", [](engine::Scene&) {
    engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!canvas) return;
    auto* go = engine::GameObject::Create("FPSDisplay", &canvas->transform());
    go->AddComponent<engine::RectTransform>()->StretchToParent();
    auto* fps = go->AddComponent<FPSDisplay>();
    fps->fpsText = Readout(&fps->transform(), "FPS", -8);
    fps->averageFpsText = Readout(&fps->transform(), "AverageFPS", -36);
});

}  // namespace
