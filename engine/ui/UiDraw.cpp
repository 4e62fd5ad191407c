#include "engine/ui/UiDraw.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiLayout.h"

namespace engine {
namespace {

Rect Aabb(const Vector2 (&c)[4]) {
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return Rect::MinMax(x0, y0, x1, y1);
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

void Corners(const UiAffine& m, Rect r, Vector2 (&out)[4]) {
    out[0] = m.Apply(r.min());
    out[1] = m.Apply({r.xMin(), r.yMax()});
    out[2] = m.Apply(r.max());
    out[3] = m.Apply({r.xMax(), r.yMin()});
}

// One graphic or widget particle system of a canvas, placed by the last layout
// pass. Whether it is drawn, and in what colour, is decided at each collection:
// colours, tints, panel alphas, switches and particle counts change without a
// layout pass.
struct Candidate {
    UiDrawItem item;           // placement; colour and clipping filled in per collection
    const RectTransform* rt = nullptr;  // the box it is placed by; read only while its graphic lives
    Ref<Graphic> graphic;      // checked: a graphic can go between two passes
    Ref<ParticleSystem> particles;
    Ref<Canvas> inlineCanvas;  // a nested canvas drawn here from its own kept list
    bool insideMask = false;   // below an enabled rect mask
    bool clipHides = false;    // a clipped graphic would not show at all
    int group = -1;            // the nearest panel group at or above it in the list
};

// A panel group met in a list, and the next one above it there. Alphas, switches and
// ignoreParentGroups are read at each collection; only where the groups sit is kept.
struct GroupAt {
    Ref<PanelGroup> group;
    int parent = -1;
};

// How a canvas met inside a list was drawn when the list was walked.
enum class NestedAs { Walked, Inline, Apart };  // switched off: walked as plain widgets

NestedAs HowNested(const Canvas& c) {
    if (!c.enabled()) return NestedAs::Walked;
    return c.overrideSorting ? NestedAs::Apart : NestedAs::Inline;
}

// A canvas's candidates, kept while nothing of its own list was laid out again.
// An enabled canvas nested inline keeps a list of its own, drawn in its place: the
// damage numbers moving on their layer leave the rest of the HUD's list as it is.
struct Kept {
    int canvasId = 0;
    int batchId = 0;
    const RectTransform* top = nullptr;
    uint64_t version = 0;
    uint64_t placement = 0;
    uint64_t lastUse = 0;
    uint64_t groupsEpoch = 0;  // groups switched on since mean groups this list has not seen
    std::vector<Candidate> candidates;
    std::vector<GroupAt> groups;
    std::vector<std::pair<Ref<Canvas>, NestedAs>> nested;  // canvases met inside, and how they drew
};

// By canvas id. Collecting a list collects the lists nested in it, which may add
// lists: a map's entries stay where they are as others join. Every health bar is a
// canvas, and a frame asks for each list at least once (drawing, hit tests), so a
// walk of them all made a crowd quadratic.
std::unordered_map<int, Kept>& KeptLists() {
    static std::unordered_map<int, Kept> kept;
    return kept;
}
uint64_t collections = 0;
uint64_t walks = 0;

ResetHook resetKept("UiDraw.Kept", [] { KeptLists().clear(); });

// Where a kept item sits, from its box as the last pass left it, inside the clip the
// walk found over it.
void Place(Candidate& k) {
    UiDrawItem& item = k.item;
    item.toCanvas = k.rt->canvasMatrix();
    item.rect = k.rt->computedRect();
    Corners(item.toCanvas, item.rect, item.corners);
    const Rect& clip = item.clipRect;
    k.clipHides = clip.width <= 0 || clip.height <= 0 || (!k.item.particles && !Aabb(item.corners).Overlaps(clip));
}

void Walk(GameObject* g, bool isBatchRoot, const Canvas& batch, bool world, bool clipped, Rect clip, int group,
          Kept& out) {
    auto* rt = RectTransform::Of(g);
    if (!rt) return;
    const UiParts& parts = rt->parts();
    if (!isBatchRoot)
        if (auto* c = parts.canvas) {
            const NestedAs how = HowNested(*c);
            out.nested.emplace_back(c, how);
            if (how == NestedAs::Apart) return;
            if (how == NestedAs::Inline) {
                Candidate k;
                k.inlineCanvas = c;
                out.candidates.push_back(k);
                return;
            }
        }
    if (PanelGroup* p = parts.panel) {
        out.groups.push_back({p, group});
        group = static_cast<int>(out.groups.size()) - 1;
    }
    if (Graphic* gr = parts.graphic) {
        Candidate k;
        k.graphic = gr;
        k.rt = rt;
        UiDrawItem& item = k.item;
        item.graphic = gr;
        item.canvas = &batch;
        item.worldSpace = world;
        item.clipRect = clip;
        k.insideMask = clipped;
        k.group = group;
        Place(k);
        out.candidates.push_back(k);
    }
    if (ParticleSystem* ps = parts.particles) {
        Candidate k;
        k.particles = ps;
        k.rt = rt;
        UiDrawItem& item = k.item;
        item.particles = ps;
        item.canvas = &batch;
        item.worldSpace = world;
        item.clipped = clipped;
        item.clipRect = clip;
        k.insideMask = clipped;
        k.group = group;
        Place(k);
        out.candidates.push_back(k);
    }
    if (auto* m = parts.mask; m && m->enabled()) {
        Vector2 c[4];
        Corners(rt->canvasMatrix(), rt->computedRect(), c);
        clip = clipped ? Intersect(clip, Aabb(c)) : Aabb(c);
        clipped = true;
    }
    const Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject* child = t.GetChild(i)->gameObject();
        if (child->activeSelf()) Walk(child, false, batch, world, clipped, clip, group, out);
    }
}

// Masks above a nested canvas still clip it, outermost first.
void ClipAbove(const Transform* t, bool& clipped, Rect& clip) {
    if (!t) return;
    ClipAbove(t->parent(), clipped, clip);
    auto* rt = RectTransform::Of(t->gameObject());
    auto* m = rt ? rt->parts().mask : nullptr;
    if (!m || !m->enabled()) return;
    Vector2 k[4];
    Corners(rt->canvasMatrix(), rt->computedRect(), k);
    clip = clipped ? Intersect(clip, Aabb(k)) : Aabb(k);
    clipped = true;
}

bool Below(const Canvas* a, const Canvas* b) {
    if (a->clampedSortingOrder() != b->clampedSortingOrder()) return a->clampedSortingOrder() < b->clampedSortingOrder();
    return a->enableSequence() < b->enableSequence();
}

// Stable, in place: std::stable_sort takes a buffer from the heap every call.
template <class Less>
void SortKeepingOrder(std::vector<const Canvas*>& v, Less less) {
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

Kept& KeptFor(const Canvas& canvas) {
    auto& lists = KeptLists();
    const int id = canvas.GetInstanceID();
    if (auto it = lists.find(id); it != lists.end()) return it->second;
    // Lists of canvases that are gone are reused once they outnumber the live ones.
    if (lists.size() >= 2 * Canvas::All().size() + 16) {
        auto oldest = std::min_element(lists.begin(), lists.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        auto node = lists.extract(oldest);
        node.key() = id;
        Kept& k = lists.insert(std::move(node)).position->second;
        k.canvasId = id;
        k.top = nullptr;
        return k;
    }
    Kept& k = lists[id];
    k.canvasId = id;
    return k;
}

bool StillHolds(const Kept& k, const RectTransform* top, const Canvas& canvas, const Canvas& batch) {
    if (k.top != top || k.batchId != batch.GetInstanceID() || k.version != UiLayout::DrawListVersion(canvas) ||
        k.groupsEpoch != PanelGroup::enableCount())
        return false;
    for (const auto& [c, how] : k.nested) {
        const Canvas* live = c.get();
        if (!live || HowNested(*live) != how) return false;
    }
    return true;
}

// A canvas's kept list as part of batch's, walked afresh when it no longer holds.
Kept& Fresh(const Canvas& canvas, const Canvas& batch, const RectTransform& own) {
    const RectTransform* top = own.TopRect();
    Kept& kept = KeptFor(canvas);
    kept.lastUse = ++collections;
    // Marks for this list not laid out yet may mean anything (a widget gone, one
    // switched on): walk it afresh then. Marks elsewhere (health bars, and damage
    // numbers on a layer that is a canvas of its own) leave it as it is.
    if (UiLayout::HasPendingMarksFor(canvas) || !StillHolds(kept, top, canvas, batch)) {
        ++walks;
        kept.candidates.clear();
        kept.nested.clear();
        kept.groups.clear();
        bool world = canvas.rootCanvas()->renderMode == RenderMode::WorldSpace;
        bool clipped = false;
        Rect clip;
        ClipAbove(canvas.transform().parent(), clipped, clip);
        Walk(canvas.gameObject(), true, batch, world, clipped, clip, -1, kept);
        kept.top = top;
        kept.groupsEpoch = PanelGroup::enableCount();
        kept.batchId = batch.GetInstanceID();
        kept.version = UiLayout::DrawListVersion(canvas);
        kept.placement = UiLayout::PlacementVersion(canvas);
    } else if (const uint64_t placement = UiLayout::PlacementVersion(canvas); kept.placement != placement) {
        // Only boxes moved: the same items, placed again.
        for (Candidate& k : kept.candidates)
            if (k.graphic.get() || k.particles.get()) Place(k);
        kept.placement = placement;
    }
    return kept;
}

// The last graphic of the list's order (graphics shown or not, with those of the canvases
// nested inline in their places) that test takes, from the top down.
Graphic* Topmost(const Canvas& canvas, const Canvas& batch, bool (*test)(Graphic*, void*), void* context) {
    const RectTransform* own = RectTransform::Of(canvas.gameObject());
    if (!own) return nullptr;
    const Kept& kept = Fresh(canvas, batch, *own);
    for (auto it = kept.candidates.rbegin(); it != kept.candidates.rend(); ++it) {
        if (it->inlineCanvas) {
            if (const Canvas* nested = it->inlineCanvas.get(); nested && nested->isActiveAndEnabled())
                if (Graphic* hit = Topmost(*nested, batch, test, context)) return hit;
        } else if (Graphic* gr = it->graphic.get(); gr && test(gr, context)) {
            return gr;
        }
    }
    return nullptr;
}

// The enabled panel groups' alphas above a list's root, nearest first, up to one that
// ignores those above it, as PanelGroup::EffectiveAlpha meets them.
struct GroupsAbove {
    std::vector<float> alphas;
};

void FindGroupsAbove(const Transform* t, GroupsAbove& out) {
    out.alphas.clear();
    for (; t; t = t->parent()) {
        const PanelGroup* group = PanelGroup::LiveOn(t->gameObject());
        if (!group) continue;
        out.alphas.push_back(group->alpha);
        if (group->ignoreParentGroups) return;
    }
}

// The panel alpha over a kept item: the groups of the list from its nearest up, then
// those above the list, multiplied in the order EffectiveAlpha multiplies them, so the
// colour comes out to the bit.
float AlphaOf(const Kept& kept, int at, const GroupsAbove& above) {
    float a = 1;
    for (; at >= 0; at = kept.groups[static_cast<size_t>(at)].parent) {
        const PanelGroup* group = kept.groups[static_cast<size_t>(at)].group.get();
        if (!group || !group->enabled() || !group->IsAlive()) continue;
        a *= group->alpha;
        if (group->ignoreParentGroups) return a;
    }
    for (float k : above.alphas) a *= k;
    return a;
}

// A canvas's items into out as part of batch's: its own list, and in their places
// those of the canvases nested inline in it.
void Collect(const Canvas& canvas, const Canvas& batch, std::vector<UiDrawItem>& out, int depth = 0) {
    const RectTransform* own = RectTransform::Of(canvas.gameObject());
    if (!own) return;
    const Kept& kept = Fresh(canvas, batch, *own);
    // One per nesting depth, reused: a nested canvas collects inside its host's loop.
    static std::vector<std::unique_ptr<GroupsAbove>> aboveByDepth;
    while (aboveByDepth.size() <= static_cast<size_t>(depth)) aboveByDepth.push_back(std::make_unique<GroupsAbove>());
    GroupsAbove& above = *aboveByDepth[static_cast<size_t>(depth)];
    FindGroupsAbove(canvas.transform().parent(), above);
    for (const Candidate& k : kept.candidates) {
        if (k.inlineCanvas) {
            if (const Canvas* nested = k.inlineCanvas.get(); nested && nested->isActiveAndEnabled())
                Collect(*nested, batch, out, depth + 1);
            continue;
        }
        if (const Graphic* gr = k.graphic.get()) {
            // A panel faded out hides its graphics whatever their colours: most of a screen's
            // list is panels not shown, and the groups are few where the graphics are many.
            const float alpha = AlphaOf(kept, k.group, above);
            if (alpha == 0 || !gr->isActiveAndEnabled()) continue;
            UiDrawItem item = k.item;
            const Color tint = gr->tint();
            item.color = {gr->color.r * tint.r, gr->color.g * tint.g, gr->color.b * tint.b, gr->color.a * tint.a};
            item.color.a *= alpha;
            item.clipped = k.insideMask && gr->maskable;
            if (item.color.a > 0 && !(item.clipped && k.clipHides)) out.push_back(item);
        } else if (const ParticleSystem* ps = k.particles.get()) {
            if (!ps->isActiveAndEnabled() || ps->particleCount() <= 0) continue;
            UiDrawItem item = k.item;
            item.color = Color::White().WithAlpha(AlphaOf(kept, k.group, above));
            if (item.color.a > 0 && !(k.insideMask && k.clipHides)) out.push_back(item);
        }
    }
}

}  // namespace

void UiDraw::CollectCanvas(const Canvas& canvas, std::vector<UiDrawItem>& out) {
    if (!canvas.isActiveAndEnabled()) return;
    RectTransform::TrustedScope trust;
    Collect(canvas, canvas, out);
}

Graphic* UiDraw::TopmostGraphic(const Canvas& canvas, bool (*test)(Graphic*, void*), void* context) {
    if (!canvas.isActiveAndEnabled()) return nullptr;
    RectTransform::TrustedScope trust;
    return Topmost(canvas, canvas, test, context);
}

uint64_t UiDraw::walkCount() { return walks; }

void UiDraw::CollectOverlay(std::vector<UiDrawItem>& out) {
    RectTransform::TrustedScope trust;
    static std::vector<const Canvas*> batches;
    batches.clear();
    for (Canvas* c : Canvas::All())
        if (c->isActiveAndEnabled() && c->isSortingRoot() && c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay)
            batches.push_back(c);
    SortKeepingOrder(batches, Below);
    for (auto* c : batches) CollectCanvas(*c, out);
}

const std::vector<const Canvas*>& UiDraw::WorldCanvases() {
    static std::vector<const Canvas*> out;
    out.clear();
    for (Canvas* c : Canvas::All())
        if (c->isActiveAndEnabled() && c->isSortingRoot() && c->rootCanvas()->renderMode == RenderMode::WorldSpace)
            out.push_back(c);
    SortKeepingOrder(out, [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayerName != b->sortingLayerName) return a->sortingLayerName < b->sortingLayerName;
        return Below(a, b);
    });
    return out;
}

}  // namespace engine
