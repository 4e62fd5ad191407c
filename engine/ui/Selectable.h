#pragma once
// Base of the widgets the player works: buttons, toggles, sliders.
//
// A selectable is interactable when its own flag is set and every panel
// group above it allows interaction. With a colour-tint transition its
// target graphic is tinted for the current state (normal, highlighted under
// the pointer, pressed, selected, disabled), fading over colors.fadeDuration
// of real time.
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class SelectableTransition { None, ColorTint };

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    Selectable() = default;
    Selectable(const Selectable& other);

    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;

    // The graphic tinted by transitions; defaults to a graphic on the same object.
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }

    bool IsInteractable() const;
    State currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const CloneMap& map) override;

private:
    // Its Update only fades the tint (every button of the screens would be called each headless frame).
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }

protected:
    // Applies the state's tint at once (no fade).
    void SnapTint();

private:
    Color TargetTint() const;
    Ref<Graphic> targetGraphic_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    Color fadeFrom_ = Color::White();
    Color fadeTo_ = Color::White();
    float fadeElapsed_ = 0;
    bool tintStarted_ = false;
};

}  // namespace engine
