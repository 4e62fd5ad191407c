#pragma once
// A value between minValue and maxValue, shown by a fill rect and set by
// pressing or dragging along the slider.
//
// The fill rect's anchors span the filled part; when the fill rect carries a
// Filled image its fillAmount is set instead. Pointer positions are read in
// the fill rect's parent box (the fill area), or the slider's own box.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider final : public Cloneable<Slider, Selectable>, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;
    Slider(const Slider& other);

    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    float value() const;
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    RectTransform* fillRect() const { return fillRect_.get(); }
    void SetFillRect(RectTransform* rt);
    // Re-applies the value to the fill (after changing limits or direction).
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnEnable() override;
    void OnCloned(const CloneMap& map) override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void DragTo(const PointerEventData& e);
    float value_ = 0;
    Ref<RectTransform> fillRect_;
};

}  // namespace engine
