/*
 * Builds the plain interface pieces of the boot screens in code: a full-screen canvas, text labels
 * and a progress bar. A caller makes the canvas first and passes its transform as the parent of
 * the rest. Sizes and positions are in units of the canvas's 1080 by 1920 reference, not in device
 * pixels. Labels and the bar ignore touches, so only the optional backdrop catches them.
 */
#include "app/boot/BootUi.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace MyGame::BootUi {

// A higher sortingOrder draws over a lower one, which is how overlays are ranked against each
// other.
engine::Canvas* CreateOverlayCanvas(const std::string& name, int sortingOrder, bool backdrop) {
    auto* go = engine::GameObject::Create(name);
    go->AddComponent<engine::RectTransform>();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = sortingOrder;
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    scaler->screenMatchMode = engine::ScreenMatchMode::Expand;
    if (backdrop) {
        go->AddComponent<engine::PanelGroup>();
        auto* image = go->AddComponent<engine::Image>();
        image->color = Backdrop;
        // The backdrop takes the taps that land on it, so they don't reach what lies beneath.
        image->raycastTarget = true;
    }
    return canvas;
}

engine::Label* CreateLabel(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                           bool bold, engine::Vector2 position, engine::Vector2 box) {
    auto* go = engine::GameObject::Create(name, parent);
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = box;
    auto* label = go->AddComponent<engine::Label>();
    label->fontSize = size;
    label->bold = bold;
    label->color = TextLight;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->SetText(text);
    return label;
}

// Nests three objects: the bar with its background, an inset area, and the fill inside it. The
// returned slider is what callers move to show progress.
engine::Slider* CreateLoadingBar(engine::Transform* parent, const std::string& name, engine::Vector2 position,
                                 engine::Vector2 size) {
    auto* bar = engine::GameObject::Create(name, parent);
    auto* rect = bar->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    auto* back = bar->AddComponent<engine::Image>();
    back->color = BarBack;
    back->raycastTarget = false;

    auto* area = engine::GameObject::Create("Fill Area", &bar->transform());
    // Leaves a border of 6 units on each side, so a 720 by 44 bar has a fill area of 708 by 32.
    area->AddComponent<engine::RectTransform>()->StretchToParent({6, 6}, {-6, -6});
    auto* fill = engine::GameObject::Create("Fill", &area->transform());
    auto* fillRect = fill->AddComponent<engine::RectTransform>();
    fillRect->StretchToParent();
    auto* fillImage = fill->AddComponent<engine::Image>();
    fillImage->color = BarFill;
    fillImage->type = engine::Image::Type::Filled;
    fillImage->fillMethod = engine::Image::FillMethod::Horizontal;
    fillImage->fillOrigin = 0;
    fillImage->fillAmount = 0;
    fillImage->raycastTarget = false;

    auto* slider = bar->AddComponent<engine::Slider>();
    // The bar only displays progress; the player can't drag it.
    slider->interactable = false;
    slider->SetFillRect(fillRect);
    // Starts the bar empty without telling listeners of a change.
    slider->SetValueWithoutNotify(0);
    return slider;
}

}  // namespace MyGame::BootUi
