#pragma once
// Builds common widgets with their parts wired, for scene builders and tests.
//
//   auto* canvas = UiFactory::CreateCanvas("HUD", 10);
//   auto* play = UiFactory::CreateButton("Play", canvas->transform(), "Play");
//   play->onClick.Subscribe(...);  // keep the Subscription
//   UiFactory::CreateLabel("Gold", canvas->transform(), "<sprite name=\"coin\"> 120");
#include <string>

#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {

class UiFactory {
public:
    // An overlay canvas; a non-zero reference resolution adds a CanvasScaler
    // that scales with the screen (match 0 follows width, 1 height).
    static Canvas* CreateCanvas(const std::string& name, int sortingOrder = 0, Vector2 referenceResolution = {720, 1280},
                                float matchWidthOrHeight = 0.5f);
    // A world-space canvas of the given size in canvas units under a scene
    // object; unitScale world units per canvas unit.
    static Canvas* CreateWorldCanvas(const std::string& name, Transform* parent, Vector2 size, float unitScale = 0.01f);
    // An empty widget (100 x 100, centred).
    static RectTransform* CreateNode(const std::string& name, Transform* parent);
    // Re-anchors a widget placed from the centre of a canvas's root to `anchor` (0..1 each way) of
    // it, so it keeps its place while the screen has the canvas's reference shape and follows that
    // edge on a taller or wider screen.
    static void PinToEdge(RectTransform* rect, Vector2 anchor);
    // An empty point so pinned at the root's centre: children placed from the centre follow the edge.
    static RectTransform* CreateEdgePin(const std::string& name, Transform* parent, Vector2 anchor);
    static Image* CreateImage(const std::string& name, Transform* parent, Color color = Color::White());
    static Label* CreateLabel(const std::string& name, Transform* parent, const std::string& text, float fontSize = 36);
    // An image with a Button, and a centred "Label" child filling it.
    static Button* CreateButton(const std::string& name, Transform* parent, const std::string& text);
    // "Background" image, "Checkmark" image shown while on.
    static Toggle* CreateToggle(const std::string& name, Transform* parent, bool isOn = false);
    // "Background", "Fill Area" / "Fill" (the fill rect).
    static Slider* CreateSlider(const std::string& name, Transform* parent);
    // "Viewport" (masked) holding "Content" anchored to its top.
    static ScrollView* CreateScrollView(const std::string& name, Transform* parent);
    // An image with a Dropdown, its caption "Label", an "Arrow" and the inactive "Template"
    // list under it, on a sorting layer of its own so it opens above its neighbours.
    static Dropdown* CreateDropdown(const std::string& name, Transform* parent);
    // An image with an InputField, its "Text" label and a grey "Placeholder" label.
    static InputField* CreateInputField(const std::string& name, Transform* parent, const std::string& placeholder);
};

}  // namespace engine
