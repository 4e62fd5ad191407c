#pragma once
// Something a canvas draws: the base of Image and Label.
//
// The drawn colour is color x tint x the panel groups' alpha. Tint belongs to
// the selectable that uses this graphic as its target (colour-tint
// transitions); game code sets color. raycastTarget graphics catch the
// pointer; others let it through.
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;

class Graphic : public Component {
public:
    Graphic() = default;
    Graphic(const Graphic& other);

    Color color = Color::White();
    bool raycastTarget = true;
    // Off: rect masks above it neither clip its drawing nor its hits (a marker that sits
    // half outside a scrolled list).
    bool maskable = true;

    // The widget's box; added when the object has none yet.
    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    Color EffectiveColor() const;
    // Whether a screen point hits this graphic as it stands now (its box and
    // any rect masks above it); panel groups are the event system's concern.
    bool ContainsScreenPoint(Vector2 screen) const;

    void Awake() override;
    // A graphic added, or a label switched (a group above reads its size only while
    // it is on), reaches the layout and the canvas's kept draw list.
    void OnEnable() override;
    void OnDisable() override;

private:
    Color tint_ = Color::White();
};

}  // namespace engine
