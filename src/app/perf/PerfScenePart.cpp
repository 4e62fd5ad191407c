// The frame-rate readout along the top-left edge of the game scene, small and grey.
#include "app/boot/SceneParts.h"
#include "app/perf/FPSDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

engine::Label* Readout(engine::Transform* parent, const char* name, float x) {
    engine::Label* label = engine::UiFactory::CreateLabel(name, parent, "", 24);
    auto* rect = engine::RectTransform::Of(label->gameObject());
    // Both anchors and the pivot sit at the parent's top-left corner, so x counts from the left
    // edge and -6 hangs the label just below the top.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.0f, 1.0f};
    rect->anchoredPosition = {x, -6};
    rect->sizeDelta = {200, 30};
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->color = engine::Color{0.75f, 0.78f, 0.85f, 0.8f};
    label->raycastTarget = false;
    return label;
}

MyGame::ScenePart fpsDisplay("TD", 206, "FPSDisplay", [](engine::Scene&) {
    engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!canvas) return;
    auto* go = engine::GameObject::Create("FPSDisplay", &canvas->transform());
    // Filling the canvas makes the labels' corner anchors resolve to the canvas's own corner.
    go->AddComponent<engine::RectTransform>()->StretchToParent();
    auto* fps = go->AddComponent<FPSDisplay>();
    // The first box spans 16 to 216 and overlaps the second, which starts at 130; left-aligned
    // text keeps them apart while it stays under 114 units wide.
    fps->fpsText = Readout(&fps->transform(), "FPS", 16);
    fps->averageFpsText = Readout(&fps->transform(), "AverageFPS", 130);
});

}  // namespace
