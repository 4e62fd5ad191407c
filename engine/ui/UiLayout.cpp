#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

uint64_t passes = 0;
uint64_t trees = 0;
uint64_t nodesLaidOut = 0;
uint64_t runs = 0;  // RunAll calls: a tree missing from the last one gets a whole pass

FrameHook layoutHook(FramePhase::UILayout, "UiLayout.Run", [] { UiLayout::RunChanged(); });

struct Node {
    RectTransform* rt;
    int parent;
    LayoutGroup* group;
    ContentSizeFitter* fitter;
    Rect rect;        // the box and matrix the last pass left, to tell whether this one moved it
    UiAffine matrix;
};

uint64_t Mix(uint64_t h, uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }
uint64_t Mix(uint64_t h, const void* p) { return Mix(h, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }

// What of a widget a kept draw list holds besides its place: which widget it is, where
// it hangs, and the parts the list reads (a canvas or mask counts with its switch).
uint64_t ListShape(uint64_t h, const RectTransform* rt, int parent) {
    const UiParts& parts = rt->parts();
    h = Mix(Mix(Mix(Mix(h, rt), static_cast<uint64_t>(parent + 1)), parts.graphic), parts.particles);
    h = Mix(h, parts.canvas);
    if (parts.canvas) h = Mix(h, uint64_t{parts.canvas->enabled()} | uint64_t{parts.canvas->overrideSorting} << 1);
    h = Mix(h, parts.mask);
    if (parts.mask) h = Mix(h, uint64_t{parts.mask->enabled()});
    return h;
}

void Collect(RectTransform* rt, int parent, std::vector<Node>& out) {
    GameObject* g = rt->gameObject();
    auto* group = rt->parts().group;
    auto* fitter = rt->parts().fitter;
    out.push_back({rt, parent, group && group->enabled() ? group : nullptr, fitter && fitter->enabled() ? fitter : nullptr,
                   rt->computedRect(), rt->canvasMatrix()});
    int self = static_cast<int>(out.size()) - 1;
    const Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject* child = t.GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        if (auto* crt = RectTransform::Of(child)) Collect(crt, self, out);
    }
}

// Widgets whose settings, transform, children or parts changed since the last
// pass. While the headless step skips the pass nothing is kept: the next pass
// lays out every tree instead.
struct Marks {
    std::vector<Ref<RectTransform>> pending, taken;
    bool lost = false;
};
Marks& M() {
    static Marks m;
    return m;
}

// The pass's own transform writes are its output, not changes.
bool writingLayout = false;

// What a whole tree depends on beyond its widgets: when any of it moves, or the
// tree was not laid out by the last pass, the whole tree is laid out.
struct TreeState {
    int id;
    RectTransform* top;  // this run's
    uint64_t run;
    int screenW, screenH;
    uint64_t metrics;
    float scale;
    int mode;
    UiAffine matrix;
    bool touched;
};
std::vector<TreeState>& States() {
    static std::vector<TreeState> states;
    return states;
}

// Per canvas (by instance id): passes that changed part of its own draw list.
std::unordered_map<int, uint64_t>& ListVersions() {
    static std::unordered_map<int, uint64_t> versions;
    return versions;
}

// Per canvas (by instance id): passes that only moved widgets of its own list.
std::unordered_map<int, uint64_t>& PlacementVersions() {
    static std::unordered_map<int, uint64_t> versions;
    return versions;
}

// Per subtree root (by instance id): the shape its last pass left and the list holding
// it. A pass that moves nothing and finds the same shape leaves the list kept: a label
// ticking over inside its box (a gold count, a cooldown, the frame rate) re-walks no
// canvas. Widgets switched on or off move their list's version themselves.
struct PassRecord {
    uint64_t shape = 0;
    int owner = 0;
};
std::unordered_map<int, PassRecord>& PassRecords() {
    static std::unordered_map<int, PassRecord> records;
    return records;
}

// The canvases whose lists the pending marks may touch, found again only when a
// mark came or a pass took them.
struct MarkOwners {
    uint64_t marksSeen = ~uint64_t{0};
    bool anywhere = false;
    std::vector<const Canvas*> owners;
};
uint64_t markEpoch = 0;
MarkOwners& Owners() {
    static MarkOwners o;
    return o;
}

ResetHook resetMarks("UiLayout.Marks", [] {
    M() = Marks{};
    States().clear();
    ListVersions().clear();
    PlacementVersions().clear();
    PassRecords().clear();
    Owners() = MarkOwners{};
    ++markEpoch;
});

bool SameMatrix(const UiAffine& a, const UiAffine& b) { return std::memcmp(&a, &b, sizeof(UiAffine)) == 0; }

void WatchTransform(GameObject* g) {
    if (!writingLayout) UiLayout::MarkChanged(RectTransform::Of(g));
}

// The widget whose subtree holds everything a change of rt can move: up through
// parents whose layout group reads their children's sizes.
RectTransform* LayoutRoot(RectTransform* rt) {
    RectTransform* r = rt;
    while (RectTransform* p = r->parentRect()) {
        auto* g = p->parts().group;
        if (!g || !g->enabled()) break;
        r = p;
    }
    return r;
}

Canvas* EnabledCanvasOn(const RectTransform* rt) {
    Canvas* c = rt->parts().canvas;
    return c && c->enabled() ? c : nullptr;
}

// The canvas whose own draw list holds what a pass over rt's subtree moves: the
// nearest enabled canvas above it. A canvas's own box belongs to the list above,
// which holds its place (a top canvas is its own).
const Canvas* ListOwner(const RectTransform* rt) {
    if (Canvas* self = EnabledCanvasOn(rt)) {
        rt = rt->parentRect();
        if (!rt) return self;
    }
    for (; rt; rt = rt->parentRect())
        if (Canvas* c = EnabledCanvasOn(rt)) return c;
    return nullptr;
}

}  // namespace

void UiLayout::DrawListMembershipChanged(const RectTransform* rt) {
    if (Engine::headlessStep() || !rt) return;  // nothing is drawn; the next pass lays out everything
    if (const Canvas* owner = ListOwner(rt)) ++ListVersions()[owner->GetInstanceID()];
}

uint64_t UiLayout::DrawListVersion(const Canvas& canvas) {
    const auto& versions = ListVersions();
    auto versionOf = [&](const Canvas* c) {
        auto it = versions.find(c->GetInstanceID());
        return it == versions.end() ? uint64_t{0} : it->second;
    };
    uint64_t sum = versionOf(&canvas);
    const RectTransform* own = canvas.rectTransform();
    for (const RectTransform* rt = own ? own->parentRect() : nullptr; rt; rt = rt->parentRect())
        if (const Canvas* c = EnabledCanvasOn(rt)) sum += versionOf(c);
    return sum;
}

uint64_t UiLayout::PlacementVersion(const Canvas& canvas) {
    const auto& versions = PlacementVersions();
    auto it = versions.find(canvas.GetInstanceID());
    return it == versions.end() ? uint64_t{0} : it->second;
}

bool UiLayout::HasPendingMarksFor(const Canvas& canvas) {
    const Marks& marks = M();
    if (marks.lost) return true;
    if (marks.pending.empty()) return false;
    MarkOwners& o = Owners();
    if (o.marksSeen != markEpoch) {
        o.marksSeen = markEpoch;
        o.anywhere = false;
        o.owners.clear();
        RectTransform::TrustedScope trust;
        for (const auto& ref : marks.pending) {
            const RectTransform* rt = ref.get();
            if (!rt) {
                o.anywhere = true;
                break;
            }
            const Canvas* owner = ListOwner(LayoutRoot(const_cast<RectTransform*>(rt)));
            if (owner && std::find(o.owners.begin(), o.owners.end(), owner) == o.owners.end()) o.owners.push_back(owner);
        }
    }
    if (o.anywhere) return true;
    // A mark in this list or in one above it, which places and clips this one.
    for (const RectTransform* rt = canvas.rectTransform(); rt; rt = rt->parentRect()) {
        const Canvas* c = rt->parts().canvas;
        if (c && std::find(o.owners.begin(), o.owners.end(), c) != o.owners.end()) return true;
    }
    return false;
}

void detail::LayoutInputChanged(const Component* owner) {
    if (!owner || !owner->gameObject()) return;  // still being built: its enabling marks it
    if (typeid(*owner) == typeid(RectTransform)) {
        auto* rt = const_cast<RectTransform*>(static_cast<const RectTransform*>(owner));
        rt->boxStamp_ = ++RectTransform::boxCounter_;
        UiLayout::MarkChanged(rt);
    } else
        UiLayout::MarkChanged(owner->gameObject());
}

uint64_t UiLayout::passCount() { return passes; }
uint64_t UiLayout::treeCount() { return trees; }
uint64_t UiLayout::nodeCount() { return nodesLaidOut; }

void UiLayout::MarkChanged(RectTransform* rt) {
    if (!rt || rt->layoutMarked_) return;
    if (Engine::headlessStep()) {
        M().lost = true;
        return;
    }
    rt->layoutMarked_ = true;
    M().pending.emplace_back(rt);
    ++markEpoch;
}

void UiLayout::MarkChanged(const GameObject* g) {
    if (!g) return;
    if (Engine::headlessStep()) {
        M().lost = true;  // before looking for the box: headless frames write widgets too
        return;
    }
    MarkChanged(RectTransform::Of(g));
}

void UiLayout::WatchTransformOf(RectTransform* rt) {
    static const bool installed = (Transform::SetChangeWatcher(&WatchTransform), true);
    (void)installed;
    rt->transform().SetWatched(true);
}

bool UiLayout::HasPendingMarks() { return !M().pending.empty() || M().lost; }

bool UiLayout::MarksLostWhileHeadless() { return Engine::headlessStep() && M().lost; }

bool UiLayout::HasPendingMarksIn(const RectTransform* top) {
    const Marks& marks = M();
    if (marks.lost) return true;
    for (const auto& ref : marks.pending) {
        const RectTransform* rt = ref.get();
        if (!rt || rt->TopRect() == top) return true;
    }
    return false;
}

void UiLayout::Run() { RunAll(false); }
void UiLayout::RunChanged() { RunAll(true); }

void UiLayout::RunAll(bool onlyChanged) {
    ++passes;
    const uint64_t run = ++runs;
    RectTransform::TrustedScope trust;
    static std::vector<RectTransform*> tops;
    tops.clear();
    for (Canvas* c : Canvas::All()) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        auto* rt = c->rectTransform();
        if (!rt) continue;
        auto* top = const_cast<RectTransform*>(rt->TopRect());
        if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
    }

    // The marks raised so far are this pass's; those the pass raises itself (a group
    // resizing a child, a fitter its box) wait for the next one, as a tree that has
    // not settled must be laid out again.
    Marks& marks = M();
    std::swap(marks.pending, marks.taken);
    marks.pending.clear();
    ++markEpoch;
    const bool everything = !onlyChanged || marks.lost;
    marks.lost = false;
    for (const auto& ref : marks.taken)
        if (RectTransform* rt = ref.get()) rt->layoutMarked_ = false;

    auto& states = States();
    static std::vector<size_t> whole;  // indices: the list may grow below
    whole.clear();
    const Vector2 screen = Screen::size();
    for (auto* top : tops) {
        const int id = top->GetInstanceID();
        auto it = std::find_if(states.begin(), states.end(), [id](const TreeState& s) { return s.id == id; });
        if (it == states.end()) {
            states.push_back({id, top, 0, 0, 0, 0, 0, 0, {}, false});
            it = states.end() - 1;
        }
        TreeState now = *it;
        now.top = top;
        now.run = run;
        now.screenW = static_cast<int>(screen.x);
        now.screenH = static_cast<int>(screen.y);
        now.metrics = FontMetrics::version();
        auto* c = top->parts().canvas;
        now.scale = c ? c->scaleFactor() : 1.0f;
        now.mode = c ? static_cast<int>(c->renderMode) : -1;
        now.matrix = top->ComputeCanvasMatrix();
        now.touched = false;
        const bool same = it->run == run - 1 && it->screenW == now.screenW && it->screenH == now.screenH &&
                          it->metrics == now.metrics && std::bit_cast<uint32_t>(it->scale) == std::bit_cast<uint32_t>(now.scale) &&
                          it->mode == now.mode && SameMatrix(it->matrix, now.matrix);
        *it = now;
        if (everything || !same) whole.push_back(static_cast<size_t>(it - states.begin()));
    }
    auto stateOf = [&](const RectTransform* top) -> TreeState* {
        const int id = top->GetInstanceID();
        for (auto& s : states)
            if (s.id == id) return s.run == run ? &s : nullptr;
        return nullptr;
    };
    for (size_t i : whole) states[i].touched = true;

    // Marked widgets, each widened to the subtree its change can move; subtrees
    // inside another marked one, or in a tree laid out whole, go with it.
    static std::vector<RectTransform*> roots;
    roots.clear();
    for (const auto& ref : marks.taken) {
        RectTransform* rt = ref.get();
        if (!rt) continue;
        RectTransform* root = LayoutRoot(rt);
        if (root->layoutRootRun_ == run || !root->gameObject()->activeInHierarchy()) continue;
        TreeState* s = stateOf(root->TopRect());
        if (!s || s->touched) continue;
        root->layoutRootRun_ = run;
        roots.push_back(root);
    }
    marks.taken.clear();
    for (auto* root : roots) {
        bool inside = false;
        for (RectTransform* p = root->parentRect(); p && !inside; p = p->parentRect()) inside = p->layoutRootRun_ == run;
        if (inside) continue;
        stateOf(root->TopRect())->touched = true;
        RunNodes(root);
    }
    for (size_t i : whole) RunNodes(states[i].top);
    for (const auto& s : states) trees += s.run == run && s.touched;

    // Forget trees that are gone (or off) once they outnumber the live ones.
    if (states.size() > 2 * tops.size() + 64) std::erase_if(states, [run](const TreeState& s) { return s.run != run; });
}

void UiLayout::ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt || !rt->gameObject()->activeInHierarchy()) return;
    ++passes;
    ++trees;
    RectTransform::TrustedScope trust;
    RunNodes(const_cast<RectTransform*>(rt->TopRect()));
}

void UiLayout::RunNodes(RectTransform* root) {
    // Nothing but layout runs in here, so widgets' component lists hold still.
    RectTransform::TrustedScope trust;
    // Kept between passes; a pass inside a pass (none today) gets its own list.
    static std::vector<Node> kept;
    static bool keptInUse = false;
    std::vector<Node> own;
    const bool useKept = !keptInUse;
    std::vector<Node>& nodes = useKept ? kept : own;
    keptInUse = true;
    struct Release {
        bool active;
        ~Release() {
            if (active) keptInUse = false;
        }
    } release{useKept};
    nodes.clear();
    Collect(root, -1, nodes);
    nodesLaidOut += nodes.size();
    RectTransform* above = root->parentRect();  // laid out already: its box and matrix hold

    // Code that moved a widget's transform meant to move the widget, unless code
    // placed it by its anchored position since: that says where it goes, and a
    // reused view moved first and placed after must stay placed.
    for (size_t i = above ? 0 : 1; i < nodes.size(); ++i) {
        RectTransform* rt = nodes[i].rt;
        Vector3 lp = rt->transform().localPosition();
        if (rt->wrotePosition_ && (lp.x != rt->writtenPosition_.x || lp.y != rt->writtenPosition_.y) &&
            rt->anchoredPosition == rt->writtenAnchored_)
            rt->anchoredPosition += Vector2{lp.x - rt->writtenPosition_.x, lp.y - rt->writtenPosition_.y};
    }

    for (int axis = 0; axis < 2; ++axis) {
        for (size_t i = nodes.size(); i-- > 0;)
            if (nodes[i].group) nodes[i].group->CalculateLayoutInput(axis);
        for (auto& n : nodes) {
            if (n.fitter) n.fitter->SetLayout(axis);
            if (n.group) n.group->SetLayout(axis);
        }
    }

    // Cache boxes and matrices top-down and write transform positions.
    writingLayout = true;
    size_t first = 0;
    if (!above) {
        root->computedRect_ = root->rect();
        root->matrix_ = root->ComputeCanvasMatrix();
        if (auto* c = root->parts().canvas;
            c && c->renderMode == RenderMode::ScreenSpaceOverlay && !root->transform().parent()) {
            Transform& t = root->transform();
            float k = c->scaleFactor();
            t.SetLocalPosition({root->matrix_.tx, root->matrix_.ty, t.localPosition().z});
            t.SetLocalScale({k, k, 1});
            t.SetLocalRotationZ(0);
        }
        first = 1;
    }
    for (size_t i = first; i < nodes.size(); ++i) {
        RectTransform* rt = nodes[i].rt;
        RectTransform* parent = i == 0 ? above : nodes[nodes[i].parent].rt;
        Vector2 pos = rt->PivotWithin(parent->computedRect_);
        rt->computedRect_ = rt->RectWithin(parent->computedRect_);
        rt->matrix_ = parent->matrix_ * rt->LocalMatrix(pos);
        Transform& t = rt->transform();
        Vector3 written{pos.x, pos.y, t.localPosition().z};
        t.SetLocalPosition(written);
        rt->writtenPosition_ = written;
        rt->writtenAnchored_ = rt->anchoredPosition;
        rt->wrotePosition_ = true;
    }
    writingLayout = false;
    ++const_cast<RectTransform*>(root->TopRect())->treeVersion_;
    if (const Canvas* owner = ListOwner(root)) {
        uint64_t shape = 0;
        bool moved = false;
        // A mask moved clips what lies below it, a nested canvas moved places a list of
        // its own: the list is walked again then. Moves of anything else only re-place.
        bool clipsOrNests = false;
        for (const Node& n : nodes) {
            shape = ListShape(shape, n.rt, n.parent);
            moved = moved || std::memcmp(&n.rect, &n.rt->computedRect_, sizeof(Rect)) != 0 ||
                    !SameMatrix(n.matrix, n.rt->matrix_);
            const UiParts& parts = n.rt->parts();
            clipsOrNests = clipsOrNests || parts.mask || (parts.canvas && parts.canvas != owner);
        }
        auto& records = PassRecords();
        if (records.size() > 16384) records.clear();  // widgets come and go: a missing record only costs a walk
        PassRecord& record = records[root->GetInstanceID()];
        const int ownerId = owner->GetInstanceID();
        if (record.shape != shape || record.owner != ownerId || (moved && clipsOrNests))
            ++ListVersions()[ownerId];
        else if (moved)
            ++PlacementVersions()[ownerId];
        record = {shape, ownerId};
    }
}

}  // namespace engine
