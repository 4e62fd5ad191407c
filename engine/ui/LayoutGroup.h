#pragma once
// Arranges the active children of a widget. The layout pass asks every group
// for its sizes bottom-up, then lets it place its children top-down, first
// horizontally and then vertically (so wrapped text knows its width before
// its height is measured).
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Padding reads by its sides and is written whole (`padding = {l, r, t, b}`).
template <>
class LayoutInput<RectOffset> : public LayoutInputBase<RectOffset> {
public:
    LayoutInput(const Component* owner, RectOffset value) : LayoutInputBase(owner, value) {}
    LayoutInput(const Component* owner, const LayoutInput& other) : LayoutInputBase(owner, other.value_) {}
    LayoutInput& operator=(const RectOffset& v) {
        Set(v);
        return *this;
    }
    LayoutInput& operator=(const LayoutInput& other) { return *this = other.value_; }
    float horizontal() const { return value_.horizontal(); }
    float vertical() const { return value_.vertical(); }

    const float& left = value_.left;
    const float& right = value_.right;
    const float& top = value_.top;
    const float& bottom = value_.bottom;
};

class LayoutGroup : public Component {
public:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup& other);

    // Layout reads them: see LayoutInput.h.
    LayoutInput<RectOffset> padding{this, {}};
    LayoutInput<TextAnchor> childAlignment{this, TextAnchor::UpperLeft};

    // Sizes from the last CalculateLayoutInput.
    float minSize(int axis) const { return totalMin_[axis]; }
    float preferredSize(int axis) const { return totalPreferred_[axis]; }
    float flexibleSize(int axis) const { return totalFlexible_[axis]; }

    virtual void CalculateLayoutInput(int axis) = 0;
    virtual void SetLayout(int axis) = 0;

    // Active children that take part in layout, in sibling order (the group's own
    // kept list, refilled by every call: a layout pass allocates nothing).
    const std::vector<RectTransform*>& LayoutChildren() const;
    RectTransform* rectTransform() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    mutable std::vector<RectTransform*> layoutChildren_;
    float AlignmentOnAxis(int axis) const;
    // Where content of the given size starts along an axis, honouring padding and alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);

    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

// A row or a column.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    HorizontalOrVerticalLayoutGroup() = default;
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup& other);

    LayoutInput<float> spacing{this, 0};
    LayoutInput<bool> childControlWidth{this, true};  // set the children's widths (else keep them)
    LayoutInput<bool> childControlHeight{this, true};
    LayoutInput<bool> childForceExpandWidth{this, true};  // give spare room to every child
    LayoutInput<bool> childForceExpandHeight{this, true};

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup final : public Cloneable<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    void CalculateLayoutInput(int axis) override { CalcAlongAxis(axis, false); }
    void SetLayout(int axis) override { SetChildrenAlongAxis(axis, false); }
};

class VerticalLayoutGroup final : public Cloneable<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    void CalculateLayoutInput(int axis) override { CalcAlongAxis(axis, true); }
    void SetLayout(int axis) override { SetChildrenAlongAxis(axis, true); }
};

// Equal cells in rows and columns.
class GridLayoutGroup final : public Cloneable<GridLayoutGroup, LayoutGroup> {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    GridLayoutGroup() = default;
    GridLayoutGroup(const GridLayoutGroup& other);

    LayoutInput<Vector2> cellSize{this, {100, 100}};
    LayoutInput<Vector2> spacing{this, {0, 0}};
    LayoutInput<Corner> startCorner{this, Corner::UpperLeft};
    LayoutInput<Axis> startAxis{this, Axis::Horizontal};
    LayoutInput<Constraint> constraint{this, Constraint::Flexible};
    LayoutInput<int> constraintCount{this, 2};

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;
};

}  // namespace engine
