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

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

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
    float spacing = 0;
    bool childControlWidth = true;   // set the children's widths (else keep them)
    bool childControlHeight = true;
    bool childForceExpandWidth = true;  // give spare room to every child
    bool childForceExpandHeight = true;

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

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;
};

}  // namespace engine
