#include "engine/ui/UiDraw.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"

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

void Walk(GameObject* g, bool isBatchRoot, const Canvas& batch, bool world, bool clipped, Rect clip,
          std::vector<UiDrawItem>& out) {
    auto* rt = RectTransform::Of(g);
    if (!rt) return;
    const UiParts& parts = rt->parts();
    if (!isBatchRoot)
        if (auto* c = parts.canvas; c && c->enabled() && c->overrideSorting) return;
    if (const Graphic* gr = parts.graphic; gr && gr->isActiveAndEnabled()) {
        UiDrawItem item;
        item.graphic = gr;
        item.canvas = &batch;
        item.worldSpace = world;
        item.toCanvas = rt->canvasMatrix();
        item.rect = rt->computedRect();
        Corners(item.toCanvas, item.rect, item.corners);
        item.color = gr->EffectiveColor();
        item.clipped = clipped && gr->maskable;
        item.clipRect = clip;
        bool visible = item.color.a > 0 && !(item.clipped && (clip.width <= 0 || clip.height <= 0 ||
                                                              !Aabb(item.corners).Overlaps(clip)));
        if (visible) out.push_back(item);
    }
    if (const ParticleSystem* ps = parts.particles; ps && ps->isActiveAndEnabled() && ps->particleCount() > 0) {
        UiDrawItem item;
        item.particles = ps;
        item.canvas = &batch;
        item.worldSpace = world;
        item.toCanvas = rt->canvasMatrix();
        item.rect = rt->computedRect();
        Corners(item.toCanvas, item.rect, item.corners);
        item.color = Color::White().WithAlpha(PanelGroup::EffectiveAlpha(g));
        item.clipped = clipped;
        item.clipRect = clip;
        if (item.color.a > 0 && !(clipped && (clip.width <= 0 || clip.height <= 0))) out.push_back(item);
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
        if (child->activeSelf()) Walk(child, false, batch, world, clipped, clip, out);
    }
}

// Masks above a nested canvas still clip it.
void ClipAbove(const Canvas& c, bool& clipped, Rect& clip) {
    std::vector<GameObject*> chain;
    for (Transform* t = c.transform().parent(); t; t = t->parent()) chain.push_back(t->gameObject());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* rt = RectTransform::Of(*it);
        auto* m = rt ? rt->parts().mask : nullptr;
        if (!m || !m->enabled()) continue;
        Vector2 k[4];
        Corners(rt->canvasMatrix(), rt->computedRect(), k);
        clip = clipped ? Intersect(clip, Aabb(k)) : Aabb(k);
        clipped = true;
    }
}

bool Below(const Canvas* a, const Canvas* b) {
    if (a->clampedSortingOrder() != b->clampedSortingOrder()) return a->clampedSortingOrder() < b->clampedSortingOrder();
    return a->enableSequence() < b->enableSequence();
}

}  // namespace

void UiDraw::CollectCanvas(const Canvas& canvas, std::vector<UiDrawItem>& out) {
    if (!canvas.isActiveAndEnabled()) return;
    RectTransform::TrustedScope trust;
    bool world = canvas.rootCanvas()->renderMode == RenderMode::WorldSpace;
    bool clipped = false;
    Rect clip;
    ClipAbove(canvas, clipped, clip);
    Walk(canvas.gameObject(), true, canvas, world, clipped, clip, out);
}

void UiDraw::CollectOverlay(std::vector<UiDrawItem>& out) {
    RectTransform::TrustedScope trust;
    std::vector<const Canvas*> batches;
    for (Canvas* c : Canvas::All())
        if (c->isActiveAndEnabled() && c->isSortingRoot() && c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay)
            batches.push_back(c);
    std::stable_sort(batches.begin(), batches.end(), Below);
    for (auto* c : batches) CollectCanvas(*c, out);
}

std::vector<const Canvas*> UiDraw::WorldCanvases() {
    std::vector<const Canvas*> out;
    for (Canvas* c : Canvas::All())
        if (c->isActiveAndEnabled() && c->isSortingRoot() && c->rootCanvas()->renderMode == RenderMode::WorldSpace)
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayerName != b->sortingLayerName) return a->sortingLayerName < b->sortingLayerName;
        return Below(a, b);
    });
    return out;
}

}  // namespace engine
