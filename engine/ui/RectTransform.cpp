/*
 * Works out a widget's box and its matrix to canvas space by walking up the chain of parent boxes:
 * the top box takes its size from the screen or its own sizeDelta, and each level below applies
 * anchors, size and pivot to the box above it. The walks lean on two caches, parentRect() and
 * parts(), which check themselves when read. The setters turn edges and sizes into writes of
 * anchors, sizeDelta and anchoredPosition, while switching a widget on or off is reported to
 * UiLayout.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiLayout.h"
#include "engine/core/Screen.h"

namespace engine {
namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// Where each part's base sits inside one concrete component class, or kNotPart. A cast's
// answer depends only on the most-derived class, so each class is asked its ten casts
// once instead of every time a widget's component list changes (a scene build changes
// thousands, and a failed cast walks the whole class tree).
constexpr std::ptrdiff_t kNotPart = std::numeric_limits<std::ptrdiff_t>::min();

// OffsetsOf fills this by position, so a new member must take the same place in both lists.
struct PartOffsets {
    std::ptrdiff_t canvas, scaler, graphic, group, fitter, element, label, mask, panel, particles;
};

template <class T>
std::ptrdiff_t OffsetOf(Component* c) {
    // Casting to char* makes the difference a byte count. Zero is a valid answer (the part is the
    // first base), so a missing part needs its own value.
    T* part = dynamic_cast<T*>(c);
    return part ? reinterpret_cast<char*>(part) - reinterpret_cast<char*>(c) : kNotPart;
}

const PartOffsets& OffsetsOf(Component* c) {
    // Keyed by the class's type_info: a class with two copies of it only costs a second entry.
    static std::unordered_map<const std::type_info*, PartOffsets> known;
    const std::type_info* type = &typeid(*c);
    auto it = known.find(type);
    if (it == known.end()) {
        const PartOffsets offsets{OffsetOf<Canvas>(c),     OffsetOf<CanvasScaler>(c),      OffsetOf<Graphic>(c),
                                  OffsetOf<LayoutGroup>(c), OffsetOf<ContentSizeFitter>(c), OffsetOf<LayoutElement>(c),
                                  OffsetOf<Label>(c),      OffsetOf<RectMask>(c),          OffsetOf<PanelGroup>(c),
                                  OffsetOf<ParticleSystem>(c)};
        it = known.emplace(type, offsets).first;
    }
    return it->second;
}

template <class T>
void Take(T*& slot, Component* c, std::ptrdiff_t offset) {
    // The first component in the list that fits keeps the slot; later ones are passed over.
    if (!slot && offset != kNotPart) slot = reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

}  // namespace

RectTransform::RectTransform() : boxStamp_(++boxCounter_) {}

// Each setting is rebuilt with this box as its owner, so a write to the copy marks the copy and
// not the source. Caches and layout results start from their defaults, and the stamp is new.
RectTransform::RectTransform(const RectTransform& o)
    : Cloneable(o),
      anchorMin(this, o.anchorMin),
      anchorMax(this, o.anchorMax),
      pivot(this, o.pivot),
      anchoredPosition(this, o.anchoredPosition),
      sizeDelta(this, o.sizeDelta),
      boxStamp_(++boxCounter_) {}

void RectTransform::Awake() { UiLayout::WatchTransformOf(this); }

// Switched on, the widget needs a pass; switched off (or destroyed), only a
// group above it that was placing it does. Either way the draw list holding it
// changes, whether or not a pass moves anything.
void RectTransform::OnEnable() {
    UiLayout::MarkChanged(this);
    UiLayout::DrawListMembershipChanged(this);
}

void RectTransform::OnDisable() {
    // Headless, the group above is looked up only while a mark could still count: every
    // enemy's health bar is five widgets switched off on its death.
    if (!UiLayout::MarksLostWhileHeadless())
        if (RectTransform* p = parentRect())
            if (auto* g = p->parts().group; g && g->enabled()) UiLayout::MarkChanged(p);
    UiLayout::DrawListMembershipChanged(this);
}

// Null when g is null or carries no live box.
RectTransform* RectTransform::Of(const GameObject* g) {
    if (!g) return nullptr;
    // The class is final, so a type check is enough, and widgets keep it first.
    for (auto& c : g->components())
        if (typeid(*c) == typeid(RectTransform) && c->IsAlive()) return static_cast<RectTransform*>(c.get());
    return nullptr;
}

// Only the outermost scope takes a number, and numbers are not reused: the first outer scope gets
// 1, one nested in it changes nothing, and the next outer scope gets 2, so every widget checks its
// list again. Counting from 1 keeps 0 free to mean no scope.
RectTransform::TrustedScope::TrustedScope() : outer_(trustedPass_ == 0) {
    if (outer_) trustedPass_ = ++trustEpoch_;
}

// An inner scope ending must leave the outer one's trust in place.
RectTransform::TrustedScope::~TrustedScope() {
    if (outer_) trustedPass_ = 0;
}

// Inside a scope the first call on a widget compares the ids and later calls return at once.
// Outside a scope each call compares them.
const UiParts& RectTransform::parts() const {
    if (trustedPass_ != 0 && partsPass_ == trustedPass_) return parts_;
    partsPass_ = trustedPass_;
    const auto& comps = gameObject()->components();
    bool same = partIds_.size() == comps.size();
    for (size_t i = 0; same && i < comps.size(); ++i) same = partIds_[i] == comps[i]->GetInstanceID();
    if (same) return parts_;
    parts_ = {};
    partIds_.clear();
    for (auto& up : comps) {
        Component* c = up.get();
        // Ids are kept for skipped components too, because the check above compares the whole list
        // index by index.
        partIds_.push_back(c->GetInstanceID());
        if (!c->IsAlive() || c == this) continue;
        const PartOffsets& at = OffsetsOf(c);
        Take(parts_.canvas, c, at.canvas);
        Take(parts_.scaler, c, at.scaler);
        Take(parts_.graphic, c, at.graphic);
        Take(parts_.group, c, at.group);
        Take(parts_.fitter, c, at.fitter);
        Take(parts_.element, c, at.element);
        Take(parts_.label, c, at.label);
        Take(parts_.mask, c, at.mask);
        Take(parts_.panel, c, at.panel);
        Take(parts_.particles, c, at.particles);
    }
    return parts_;
}

// Looks at the direct parent object alone. Reparenting changes the address and so forces a new
// search; a parent without a box is searched again on each call.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    if (!p) return nullptr;
    GameObject* pg = p->gameObject();
    // A live cached box belongs to a live object, so the address check is sound.
    if (pg == parentObject_)
        if (RectTransform* r = parentRect_.get()) return r;
    RectTransform* r = Of(pg);
    parentObject_ = pg;
    parentRect_ = r;
    return r;
}

// With sizeDelta 100, pivot 0.5 and anchoredPosition 10 the edges are 10 - 50 = -40 and 10 + 50 =
// 60.
Vector2 RectTransform::offsetMin() const { return anchoredPosition - Mul(sizeDelta, pivot); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition + Mul(sizeDelta, Vector2{1, 1} - pivot); }

// Moves the lower-left edges and holds the upper-right ones. From edges -40 and 60, setting -20
// gives d = 20: sizeDelta falls from 100 to 80, anchoredPosition rises from 10 to 20, and the far
// edge stays at 20 + 40 = 60.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta -= d;
    anchoredPosition += Mul(d, Vector2{1, 1} - pivot);
}

// The mirror case: the box grows by d, and the pivot moves by its own share of d so the lower-left
// edges hold.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += Mul(d, pivot);
}

// Each edge setter holds the opposite edge, so the second call does not undo the first, and the
// old size and position do not matter.
void RectTransform::StretchToParent(Vector2 lo, Vector2 hi) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    SetOffsetMin(lo);
    SetOffsetMax(hi);
}

// Solves the size formula for sizeDelta: in a parent 400 wide with anchors 0 and 1, a width of 300
// needs 300 - 1 * 400 = -100. Without a parent box sizeDelta becomes the value itself. The result
// fits the parent's size at the time of the call.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float value) {
    int i = static_cast<int>(axis);
    RectTransform* p = parentRect();
    Vector2 ps = p ? p->rect().size() : Vector2{};
    float parentSize = i == 0 ? ps.x : ps.y;
    float span = i == 0 ? anchorMax.x - anchorMin.x : anchorMax.y - anchorMin.y;
    Vector2 size = sizeDelta;
    (i == 0 ? size.x : size.y) = value - span * parentSize;
    sizeDelta = size;
}

// Both anchors on one edge make the span zero, so sizeDelta is the size itself. Inset 10, width
// 100 and pivot 0.5 put the pivot at 60 and the left edge at 10. Vertically y grows upward, so a
// distance down from the top is negative: inset 10 and height 40 give -30.
void RectTransform::SetInsetAndSizeFromParentEdge(RectAxis axis, float inset, float value) {
    if (axis == RectAxis::Horizontal) {
        anchorMin = {0, anchorMin.y};
        anchorMax = {0, anchorMax.y};
        sizeDelta = {value, sizeDelta.y};
        anchoredPosition = {inset + value * pivot.x, anchoredPosition.y};
    } else {
        anchorMin = {anchorMin.x, 1};
        anchorMax = {anchorMax.x, 1};
        sizeDelta = {sizeDelta.x, value};
        anchoredPosition = {anchoredPosition.x, -(inset + value * (1 - pivot.y))};
    }
}

// The pivot is the local origin: a box 100 wide with pivot 0.5 runs from -50 to 50.
Rect RectTransform::RectWithin(Rect parent) const {
    Vector2 s = Mul(anchorMax - anchorMin, parent.size()) + sizeDelta;
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::PivotWithin(Rect pr) const {
    Vector2 lo = pr.min() + Mul(anchorMin, pr.size());
    Vector2 hi = pr.min() + Mul(anchorMax, pr.size());
    return lo + Mul(hi - lo, pivot) + anchoredPosition;
}

UiAffine RectTransform::LocalMatrix(Vector2 pivotInParent) const {
    const Transform& t = transform();
    Vector3 s = t.localScale();
    return UiAffine::TRS(pivotInParent, t.localRotationZ(), {s.x, s.y});
}

// A parent box decides before the canvas does, so a nested overlay canvas is sized like any other
// widget. A top overlay canvas fills the screen in canvas units: 1920 pixels at scale 2 are 960
// units.
Rect RectTransform::rect() const {
    Vector2 s;
    if (RectTransform* p = parentRect()) {
        return RectWithin(p->rect());
    } else if (auto* c = parts().canvas; c && c->renderMode == RenderMode::ScreenSpaceOverlay) {
        s = Screen::size() / c->scaleFactor();
    } else {
        s = sizeDelta;
    }
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::localPositionInParent() const {
    RectTransform* p = parentRect();
    return p ? PivotWithin(p->rect()) : Vector2(transform().localPosition());
}

// Climbs transforms rather than boxes, so an object without a box does not end the search.
// Canvases that are switched off are passed over.
Canvas* RectTransform::canvas() const {
    for (const GameObject* g = gameObject(); g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr) {
        auto* rt = Of(g);
        auto* c = rt ? rt->parts().canvas : g->GetComponent<Canvas>();
        if (c && c->enabled()) return c;
    }
    return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas() : nullptr;
}

const RectTransform* RectTransform::TopRect() const {
    const RectTransform* r = this;
    while (RectTransform* p = r->parentRect()) r = p;
    return r;
}

// The top box's canvas decides, enabled or not, whatever mode a nested canvas has. No canvas there
// counts as world space.
bool RectTransform::IsWorldSpace() const {
    auto* c = TopRect()->parts().canvas;
    return !c || c->renderMode == RenderMode::WorldSpace;
}

// Each level's box serves both its child's box and its child's place: asking
// rect() per level walked the chain again for every ancestor.
void RectTransform::RectAndMatrix(Rect& box, UiAffine& matrix) const {
    if (RectTransform* p = parentRect()) {
        Rect parentBox;
        UiAffine parentMatrix;
        p->RectAndMatrix(parentBox, parentMatrix);
        box = RectWithin(parentBox);
        // The child's matrix stands on the right: a point goes into the parent's space first, then
        // up to the canvas.
        matrix = parentMatrix * LocalMatrix(PivotWithin(parentBox));
        return;
    }
    box = rect();
    // No parent box here, so this takes the root branches below and does not come back into this
    // function.
    matrix = ComputeCanvasMatrix();
}

UiAffine RectTransform::ComputeCanvasMatrix() const {
    if (RectTransform* p = parentRect()) {
        Rect parentBox;
        UiAffine parentMatrix;
        p->RectAndMatrix(parentBox, parentMatrix);
        return parentMatrix * LocalMatrix(PivotWithin(parentBox));
    }
    auto* c = parts().canvas;
    if (c && c->renderMode == RenderMode::ScreenSpaceOverlay) {
        float k = c->scaleFactor();
        Vector2 s = Screen::size();
        // Local origin lands on the pivot's pixel. On a 1920x1080 screen with scale 2 and pivot
        // 0.5 that is (960, 540), and the box corner (-480, -270) lands on (0, 0).
        return {k, 0, 0, k, pivot.x * s.x, pivot.y * s.y};
    }
    // The images of the origin and of one unit along each axis fix the whole affine; z is dropped.
    const Transform& t = transform();
    Vector3 o = t.TransformPoint({0, 0, 0});
    Vector3 ex = t.TransformPoint({1, 0, 0});
    Vector3 ey = t.TransformPoint({0, 1, 0});
    return {ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y};
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
    Rect r = rect();
    out[0] = {r.xMin(), r.yMin(), 0};
    out[1] = {r.xMin(), r.yMax(), 0};
    out[2] = {r.xMax(), r.yMax(), 0};
    out[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r;
    UiAffine m;
    RectAndMatrix(r, m);
    out[0] = {r.xMin(), r.yMin(), 0};
    out[1] = {r.xMin(), r.yMax(), 0};
    out[2] = {r.xMax(), r.yMax(), 0};
    out[3] = {r.xMax(), r.yMin(), 0};
    for (int i = 0; i < 4; ++i) out[i] = m.Apply(out[i]);
}

// Canvas space is already screen pixels for an overlay, but world units need the camera first. A
// matrix that cannot be inverted, such as one with a zero scale, also gives false. On false, local
// is left unwritten.
bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const {
    Vector2 p = screen;
    if (IsWorldSpace()) {
        Camera* cam = Camera::main();
        if (!cam) return false;
        p = cam->ScreenToWorldPoint(screen);
    }
    UiAffine inv;
    if (!ComputeCanvasMatrix().Invert(inv)) return false;
    local = inv.Apply(p);
    return true;
}

// Testing in local space follows a turned widget's real outline, where ScreenRect() would take in
// the empty corners. Points on an edge count as inside.
bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    if (!ScreenPointToLocalPoint(screen, local)) return false;
    Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Rect RectTransform::ScreenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    if (IsWorldSpace())
        if (Camera* cam = Camera::main())
            for (auto& p : c) p = cam->WorldToScreenPoint(p);
    // A turn or a negative scale can make any corner the outermost, so all four are compared.
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return Rect::MinMax(x0, y0, x1, y1);
}

}  // namespace engine
