#pragma once
// The box of a widget, placed in its parent's box by anchors and a pivot.
//
// Every object under a canvas carries one. anchorMin/anchorMax are fractions
// of the parent's box; the widget's size is (anchorMax - anchorMin) * parent
// size + sizeDelta, and its pivot sits at anchoredPosition from the point
// the anchors give for that pivot. Local units are canvas units: for an
// overlay canvas they are reference pixels (screen pixels divided by the
// canvas scale), for a world-space canvas they are scaled by its transform.
//
// rect() and the point conversions compute from the current values. The
// layout pass (every frame, or Canvas::ForceUpdateCanvases) runs layout
// groups and fitters, writes each widget's transform position and caches
// canvasMatrix(), which renderers and hit tests read.
//
// Rotation and scale come from the object's Transform (localRotationZ and
// localScale). Its localPosition is written by layout; code that moves a
// widget's transform directly has the move folded into anchoredPosition,
// unless anchoredPosition was assigned since the last pass (that wins).
//
// The five boxes' settings are LayoutInputs: they read as Vector2 (x and y
// too) and are written whole; a write that changes one marks the widget, and
// the layout pass lays out only the marked widgets' subtrees.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Rect.h"
#include "engine/ui/LayoutInput.h"
#include "engine/ui/UiAffine.h"

namespace engine {

class Canvas;
class CanvasScaler;
class ContentSizeFitter;
class Graphic;
class Label;
class LayoutElement;
class LayoutGroup;
class PanelGroup;
class ParticleSystem;
class RectMask;

// The widget components on one object, found once and kept while the
// object's component list stays the same (checked by instance ids).
struct UiParts {
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
    Graphic* graphic = nullptr;  // a widget object carries at most one graphic
    LayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* element = nullptr;
    Label* label = nullptr;
    RectMask* mask = nullptr;
    PanelGroup* panel = nullptr;
    ParticleSystem* particles = nullptr;
};

enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform final : public Cloneable<RectTransform> {
public:
    RectTransform();
    RectTransform(const RectTransform& other);

    // Writing one marks the widget for the next layout pass (LayoutInput.h).
    LayoutInput<Vector2> anchorMin{this, {0.5f, 0.5f}};
    LayoutInput<Vector2> anchorMax{this, {0.5f, 0.5f}};
    LayoutInput<Vector2> pivot{this, {0.5f, 0.5f}};
    LayoutInput<Vector2> anchoredPosition{this, {}};
    LayoutInput<Vector2> sizeDelta{this, {100, 100}};

    // The edges relative to the anchors (lower-left and upper-right).
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Anchors at the parent's corners with the given edge offsets.
    void StretchToParent(Vector2 offsetMinValue = {}, Vector2 offsetMaxValue = {});
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    // Anchored at the parent's edge (left or top) at a distance, with a size:
    // what layout groups do to their children.
    void SetInsetAndSizeFromParentEdge(RectAxis axis, float inset, float size);

    // Local box relative to the pivot.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    RectTransform* parentRect() const;
    static RectTransform* Of(const GameObject* g);
    // Pivot position in the parent's local box.
    Vector2 localPositionInParent() const;

    // Nearest canvas on this object or a parent, and the topmost one.
    Canvas* canvas() const;
    Canvas* rootCanvas() const;
    bool IsWorldSpace() const;
    // The top of this widget's chain of boxes (the canvas root, normally).
    const RectTransform* TopRect() const;

    // Local point to canvas space (screen pixels for overlay canvases, world
    // units for world-space ones), computed now.
    UiAffine ComputeCanvasMatrix() const;
    Vector2 LocalToCanvasSpace(Vector2 local) const { return ComputeCanvasMatrix().Apply(local); }
    // Corners in canvas space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    void GetLocalCorners(Vector3 out[4]) const;
    // Screen pixel point to local point; false when it cannot be mapped
    // (a world-space canvas with no main camera).
    bool ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;
    // Box around the corners, in screen pixels.
    Rect ScreenRect() const;
    Vector2 ScreenCenter() const { return ScreenRect().center(); }

    // The widget components on this object (any enabled state).
    const UiParts& parts() const;
    // While one lives, no component is added or removed (engine walks over
    // the trees: layout, draw lists, hit tests), so parts() skips its check.
    class TrustedScope {
    public:
        TrustedScope();
        ~TrustedScope();
        TrustedScope(const TrustedScope&) = delete;
        TrustedScope& operator=(const TrustedScope&) = delete;

    private:
        bool outer_;
    };

    // --- from the last layout pass (renderers, hit tests) ---
    const UiAffine& canvasMatrix() const { return matrix_; }
    Rect computedRect() const { return computedRect_; }
    // Moves whenever a layout pass lays out any part of the tree this box tops
    // (read on the top box: TopRect()); draw lists kept per canvas compare it.
    uint64_t treeLayoutVersion() const { return treeVersion_; }
    // Each new box and each write that changes one of its five settings takes the next
    // value of one counter, so the largest stamp up a chain of boxes is new after any
    // such change on it. With the transforms' WorldChangeStamp (scale, turn, parent) it
    // tells a reader that keeps a box's place on screen, between layout passes and in
    // headless steps, that nothing it was worked out from moved.
    uint64_t boxStamp() const { return boxStamp_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiLayout;
    friend void detail::LayoutInputChanged(const Component* owner);
    // Box and pivot position given the parent's box.
    Rect RectWithin(Rect parent) const;
    Vector2 PivotWithin(Rect parent) const;
    UiAffine LocalMatrix(Vector2 pivotInParent) const;
    // Box and canvas matrix together in one walk up the chain.
    void RectAndMatrix(Rect& box, UiAffine& matrix) const;
    mutable UiParts parts_{};
    mutable std::vector<int> partIds_;
    mutable uint64_t partsPass_ = 0;
    mutable GameObject* parentObject_ = nullptr;
    mutable Ref<RectTransform> parentRect_;
    static inline uint64_t trustedPass_ = 0;  // non-zero inside a TrustedScope
    static inline uint64_t trustEpoch_ = 0;
    UiAffine matrix_{};
    Rect computedRect_{};
    bool layoutMarked_ = false;     // waiting in the layout's marks
    uint64_t layoutRootRun_ = 0;    // the layout run that took it as a subtree to lay out
    uint64_t treeVersion_ = 0;
    bool wrotePosition_ = false;
    Vector3 writtenPosition_{};
    Vector2 writtenAnchored_{};  // anchoredPosition when writtenPosition_ was written
    uint64_t boxStamp_ = 0;
    static inline uint64_t boxCounter_ = 0;
};

}  // namespace engine
