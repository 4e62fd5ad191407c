/*
 * Measures and places the children of rows, columns and grids, one axis at a time.
 * CalculateLayoutInput gathers the children's sizes and stores minimum, preferred and flexible
 * totals, padding included. SetLayout then reads the group's actual rect and gives each child a
 * position and, where the group controls it, a size. Rows and columns are placed from the stored
 * totals, so measuring has to come first, and a nested group has to be measured before its parent,
 * which reads those totals as the child's sizes.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {
namespace {

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// Each setting is rebuilt with this as its owner, so a later write to the copy marks the copy's
// widget. The totals and the child list are not carried over: they start at zero and empty until
// the copy is measured.
LayoutGroup::LayoutGroup(const LayoutGroup& o)
    : Component(o), padding(this, o.padding), childAlignment(this, o.childAlignment) {}

HorizontalOrVerticalLayoutGroup::HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup& o)
    : LayoutGroup(o),
      spacing(this, o.spacing),
      childControlWidth(this, o.childControlWidth),
      childControlHeight(this, o.childControlHeight),
      childForceExpandWidth(this, o.childForceExpandWidth),
      childForceExpandHeight(this, o.childForceExpandHeight) {}

GridLayoutGroup::GridLayoutGroup(const GridLayoutGroup& o)
    : Cloneable(o),
      cellSize(this, o.cellSize),
      spacing(this, o.spacing),
      startCorner(this, o.startCorner),
      startAxis(this, o.startAxis),
      constraint(this, o.constraint),
      constraintCount(this, o.constraintCount) {}

// Switched on or off, the group places its children, or leaves them, from the next pass.
void LayoutGroup::OnEnable() { detail::LayoutInputChanged(this); }
void LayoutGroup::OnDisable() { detail::LayoutInputChanged(this); }

RectTransform* LayoutGroup::rectTransform() const { return RectTransform::Of(gameObject()); }

// Only the child's own active flag is tested, and objects without a RectTransform are skipped.
// Calling this again on the same group while looping over the result would empty the list under
// the loop.
const std::vector<RectTransform*>& LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*>& out = layoutChildren_;
    out.clear();
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject* g = t.GetChild(i)->gameObject();
        if (!g->activeSelf()) continue;
        auto* rt = RectTransform::Of(g);
        if (rt && !LayoutUtility::IgnoresLayout(*rt)) out.push_back(rt);
    }
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    return axis == 0 ? AnchorFractionX(childAlignment) : AnchorFractionFromTop(childAlignment);
}

// With a width of 300, padding 10 left and 20 right, and content of 150, the surplus is 120, so an
// alignment fraction of 0.5 starts the content at 10 + 60 = 70. Content that is too large makes
// the surplus negative and, at 0.5, spills past both paddings equally.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = Axis(rectTransform()->rect().size(), axis);
    float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, Axis(child->rect().size(), axis));
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical, pos, size);
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

// --- rows and columns ---------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    // A child whose size the group leaves alone reports its sizeDelta as both minimum and
    // preferred, so interpolating between the two cannot change it.
    if (!controlSize) {
        min = Axis(child.sizeDelta, axis);
        preferred = min;
        flexible = 0;
    } else {
        LayoutUtility::GetSizes(child, axis, min, preferred, flexible);
    }
    // Raises the weight to 1 but keeps a larger one: a child with flexible 3 still gets three
    // times the share of a child that had 0.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True for the width of a column or the height of a row. There the children share the same
    // room and the largest decides; otherwise their sizes add up.
    bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = LayoutChildren();
    for (auto* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a gap after each child, one too many: padding 20, spacing 10 and minimums 50
    // and 70 come to 150, not 160. An empty group has no gap to remove and reports its padding
    // alone.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = Axis(rectTransform()->rect().size(), axis);
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = AlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = LayoutChildren();
    if (alongOtherAxis) {
        float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (auto* child : children) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            // An inflexible child stops at its preferred size, a flexible one fills the inner
            // room. In a size of 200 with padding 10 on both sides, a child preferring 50 gets 50,
            // or 180 if it is flexible.
            float required = std::clamp(inner, min, flexible > 0 ? size : preferred);
            float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // The child keeps its own size and is aligned inside its cell: 60 in a cell of 100
                // moves in by 20 at a fraction of 0.5.
                float inCell = (required - Axis(child->sizeDelta, axis)) * alignment;
                SetChildAlongAxis(child, axis, start + inCell);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float itemFlexibleMultiplier = 0;
    float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        // Spare room goes to flexible children if there are any, otherwise the whole run shifts by
        // the alignment. Padding is taken off the total because GetStartOffset adds it again. A
        // surplus of 100 over a total weight of 2 gives 50 per unit of weight.
        if (totalFlexible_[axis] == 0)
            pos = GetStartOffset(axis, totalPreferred_[axis] - (axis == 0 ? padding.horizontal() : padding.vertical()));
        else
            itemFlexibleMultiplier = surplus / totalFlexible_[axis];
    }
    float minMaxLerp = 0;
    // Puts every child at the same point between its minimum and preferred size: totals of 100 and
    // 200 in a size of 150 give 0.5. Below the minimum it stays 0 and the children run past the
    // edge. Equal totals would divide by zero.
    if (totalMin_[axis] != totalPreferred_[axis])
        minMaxLerp = Mathf::Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
    for (auto* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        float childSize = Mathf::LerpUnclamped(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float inCell = (childSize - Axis(child->sizeDelta, axis)) * alignment;
            SetChildAlongAxis(child, axis, pos + inCell);
        }
        pos += childSize + spacing;
    }
}

// --- grid ---------------------------------------------------------------------------------

void GridLayoutGroup::CalculateLayoutInput(int axis) {
    int count = static_cast<int>(LayoutChildren().size());
    int n = std::max(1, constraintCount.value());
    if (axis == 0) {
        int minColumns = 1, preferredColumns = 1;
        if (constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = n;
        } else if (constraint == Constraint::FixedRowCount) {
            // The small subtraction keeps a quotient that rounding pushed just above a whole
            // number from gaining a column: 6 children in 3 rows give 2, while 7 give 3.
            minColumns = preferredColumns = static_cast<int>(std::ceil(count / static_cast<float>(n) - 0.001f));
        } else {
            minColumns = 1;
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        }
        float minWidth = padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x;
        float preferredWidth = padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x;
        SetLayoutInputForAxis(minWidth, preferredWidth, 0, 0);
        return;
    }
    int minRows = 1;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(n) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = n;
    } else {
        // Rows depend on the width the group really has, so that width must be set before this
        // runs. A width of 320 without padding, with cells of 100 and spacing 10, fits 330 / 110 =
        // 3 columns; the 0.001 stops rounding from losing the third.
        float width = rectTransform()->rect().width;
        int cellCountX = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                                 (cellSize.x + spacing.x))));
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    float minSpace = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, 0, 1);
}

void GridLayoutGroup::SetLayout(int axis) {
    // Cells are placed once both axes are known.
    if (axis == 0) return;
    const auto& children = LayoutChildren();
    int count = static_cast<int>(children.size());
    if (count == 0) return;
    Vector2 size = rectTransform()->rect().size();
    int n = std::max(1, constraintCount.value());
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = n;
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = n;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        cellCountX = cellSize.x + spacing.x <= 0
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor((size.x - padding.horizontal() + spacing.x + 0.001f) /
                                                                   (cellSize.x + spacing.x))));
        cellCountY = cellSize.y + spacing.y <= 0
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor((size.y - padding.vertical() + spacing.y + 0.001f) /
                                                                   (cellSize.y + spacing.y))));
    }
    // Relies on the order of Corner: odd values are the right-hand corners, 2 and 3 the lower
    // ones.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    // The actual counts cover only the cells in use, so alignment moves the used block: room for 5
    // columns with 3 children counts 3. The early return for no children keeps the upper bounds at
    // 1 or more.
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        actualX = std::clamp(cellCountX, 1, count);
        actualY = std::clamp(cellCountY, 1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, count);
        actualX = std::clamp(cellCountX, 1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis))));
    }
    Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % cellsPerMainAxis;
            y = i / cellsPerMainAxis;
        } else {
            x = i / cellsPerMainAxis;
            y = i % cellsPerMainAxis;
        }
        // Counts from the opposite side instead: with 3 columns in use, x 0 becomes 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(children[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
        SetChildAlongAxis(children[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

}  // namespace engine
