#include "engine/render/UiDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Resources.h"
#include "engine/render/SdlDraw.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return x1 > x0 && y1 > y0 ? Rect::MinMax(x0, y0, x1, y1) : Rect();
}

// Canvas space (pixels for overlays, world units for world canvases) to
// screen pixels with the origin at the bottom-left.
struct ToPixels {
    bool world = false;
    float ppu = 1, cx = 0, cy = 0, halfW = 0, halfH = 0;
    Vector2 operator()(Vector2 p) const {
        if (!world) return p;
        return {(p.x - cx) * ppu + halfW, (p.y - cy) * ppu + halfH};
    }
    float Scale() const { return world ? ppu : 1.0f; }
};

class TreeDrawer {
public:
    TreeDrawer(SdlDraw& draw, ToPixels map) : draw_(draw), map_(map) {}

    void Walk(GameObject* g, const GameObject* root, bool clipped, Rect clip) {
        if (!g->activeSelf()) return;
        if (g != root)
            if (auto* c = g->GetComponent<Canvas>(); c && c->enabled() && c->isSortingRoot()) return;
        auto* rt = RectTransform::Of(g);
        if (rt)
            if (auto* mask = g->GetComponent<RectMask>(); mask && mask->enabled()) {
                Rect box = PixelBox(*rt);
                Rect next = clipped ? Intersect(clip, box) : box;
                if (next.width <= 0 || next.height <= 0) return;  // nothing below can show
                Flush();
                draw_.SetClip(next);
                DrawGraphics(g, rt);
                for (int i = 0; i < g->transform().childCount(); ++i)
                    Walk(g->transform().GetChild(i)->gameObject(), root, true, next);
                Flush();
                if (clipped)
                    draw_.SetClip(clip);
                else
                    draw_.ClearClip();
                return;
            }
        if (rt) DrawGraphics(g, rt);
        for (int i = 0; i < g->transform().childCount(); ++i)
            Walk(g->transform().GetChild(i)->gameObject(), root, clipped, clip);
    }

    void Flush() {
        if (list_.batches.empty()) return;
        draw_.DrawScreen(list_);
        list_.Clear();
    }

private:
    Rect PixelBox(const RectTransform& rt) const {
        Rect r = rt.computedRect();
        const UiAffine& m = rt.canvasMatrix();
        Vector2 c[4] = {map_(m.Apply(r.min())), map_(m.Apply({r.xMax(), r.yMin()})), map_(m.Apply(r.max())),
                        map_(m.Apply({r.xMin(), r.yMax()}))};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (auto& p : c) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return Rect::MinMax(x0, y0, x1, y1);
    }

    std::vector<const GraphicEffect*> Effects(GameObject* g) const {
        std::vector<const GraphicEffect*> out;
        for (auto* e : g->GetComponents<GraphicEffect>())
            if (e->enabled()) out.push_back(e);
        return out;
    }

    static Color EffectColor(const GraphicEffect& e, const Color& graphic) {
        Color c = e.effectColor;
        if (e.useGraphicAlpha) c.a *= graphic.a;
        return c;
    }

    void DrawGraphics(GameObject* g, RectTransform* rt) {
        for (auto& comp : g->components()) {
            if (!comp->IsAlive() || !comp->enabled()) continue;
            if (auto* img = dynamic_cast<const Image*>(comp.get()))
                DrawImage(*img, *rt, Effects(g));
            else if (auto* label = dynamic_cast<const Label*>(comp.get()))
                DrawLabel(*label, *rt, Effects(g));
        }
    }

    std::shared_ptr<Sprite> SpriteNamed(const std::string& name) {
        if (name.empty()) return nullptr;
        return Resources::LoadSprite(name);
    }

    // Local points (already inside the draw box) through the widget's matrix.
    void AddPolygon(const std::vector<Vector2>& local, const std::vector<Vector2>& uv, const UiAffine& m,
                    const std::shared_ptr<Texture>& tex, Color color, Vector2 offset) {
        if (local.size() < 3 || color.a <= 0) return;
        auto& b = list_.Batch(tex, BlendMode::Alpha, nullptr);
        auto vert = [&](size_t i) {
            return DrawVertex{map_(m.Apply(local[i] + offset)), color, uv[i]};
        };
        for (size_t i = 1; i + 1 < local.size(); ++i) b.vertices.insert(b.vertices.end(), {vert(0), vert(i), vert(i + 1)});
    }

    void DrawImage(const Image& img, const RectTransform& rt, const std::vector<const GraphicEffect*>& effects) {
        Color color = img.EffectiveColor();
        if (color.a <= 0) return;
        auto sprite = SpriteNamed(img.spriteName);
        float aspect = 1;
        if (sprite && sprite->size().y > 0) aspect = sprite->size().x / sprite->size().y;
        Rect box = img.DrawRect(aspect);
        Rect uvr = sprite ? sprite->uvRect() : Rect(0, 0, 1, 1);
        std::vector<Vector2> unit;
        if (img.type == Image::Type::Filled) {
            unit = img.FillPolygon();
            if (unit.empty()) return;
        } else {
            unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        }
        std::vector<Vector2> local(unit.size()), uv(unit.size());
        for (size_t i = 0; i < unit.size(); ++i) {
            local[i] = {box.x + unit[i].x * box.width, box.y + unit[i].y * box.height};
            uv[i] = {uvr.x + unit[i].x * uvr.width, uvr.y + unit[i].y * uvr.height};
        }
        std::shared_ptr<Texture> tex = sprite ? sprite->texture() : nullptr;
        const UiAffine& m = rt.canvasMatrix();
        for (auto* e : effects)
            for (Vector2 off : e->Offsets()) AddPolygon(local, uv, m, tex, EffectColor(*e, color), off);
        AddPolygon(local, uv, m, tex, color, {});
    }

    void DrawLabel(const Label& label, const RectTransform& rt, const std::vector<const GraphicEffect*>& effects) {
        Color base = label.EffectiveColor();
        if (base.a <= 0) return;
        const TextLayout& layout = label.layout();
        const UiAffine& m = rt.canvasMatrix();
        float scale = m.AxisScale().y * map_.Scale();
        float degrees = std::atan2(m.b, m.a) * 57.2957795f;
        auto drawRuns = [&](Vector2 offset, const Color* effectColor) {
            for (const auto& line : layout.lines)
                for (const auto& run : line.runs) {
                    if (run.isSprite) {
                        auto sprite = SpriteNamed(run.spriteName);
                        if (!sprite) continue;
                        Rect uvr = sprite->uvRect();
                        Rect b = run.box;
                        std::vector<Vector2> local = {b.min(), {b.xMax(), b.yMin()}, b.max(), {b.xMin(), b.yMax()}};
                        std::vector<Vector2> uv = {uvr.min(), {uvr.xMax(), uvr.yMin()}, uvr.max(), {uvr.xMin(), uvr.yMax()}};
                        Color c = effectColor ? *effectColor : Color(base.r, base.g, base.b, base.a * run.color.a);
                        AddPolygon(local, uv, m, sprite->texture(), c, offset);
                        continue;
                    }
                    if (run.text.empty()) continue;
                    float px = run.fontSize * scale;
                    if (px < 2) continue;
                    Flush();  // text draws at once, so earlier quads go first
                    Color c = effectColor ? *effectColor : Mul(run.color, base);
                    Vector2 topLeft = map_(m.Apply(Vector2{run.box.xMin(), run.box.yMax()} + offset));
                    draw_.DrawText(run.text, TextStyle{px, run.bold, run.italic, c}, topLeft, degrees);
                }
        };
        for (auto* e : effects)
            for (Vector2 off : e->Offsets()) {
                Color c = EffectColor(*e, base);
                drawRuns(off, &c);
            }
        drawRuns({}, nullptr);
    }

    SdlDraw& draw_;
    ToPixels map_;
    DrawList list_;
};

}  // namespace

void DrawCanvas(SdlDraw& draw, const Canvas& canvas, const Camera* camera) {
    if (!canvas.gameObject() || !canvas.gameObject()->activeInHierarchy()) return;
    ToPixels map;
    Canvas* root = canvas.rootCanvas();
    if (root->renderMode == RenderMode::WorldSpace) {
        if (!camera) return;
        map.world = true;
        float size = camera->orthographicSize > 1e-6f ? camera->orthographicSize : 1e-6f;
        map.ppu = static_cast<float>(draw.height()) / (2 * size);
        Vector3 c = camera->gameObject() ? camera->transform().position() : Vector3{};
        map.cx = c.x;
        map.cy = c.y;
        map.halfW = draw.width() * 0.5f;
        map.halfH = draw.height() * 0.5f;
    }
    TreeDrawer drawer(draw, map);
    drawer.Walk(canvas.gameObject(), canvas.gameObject(), false, Rect());
    drawer.Flush();
    draw.ClearClip();
}

std::vector<Canvas*> OverlayCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::All())
        if (c->enabled() && c->isSortingRoot() && c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay &&
            c->gameObject()->activeInHierarchy())
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->clampedSortingOrder() != b->clampedSortingOrder())
            return a->clampedSortingOrder() < b->clampedSortingOrder();
        return a->enableSequence() < b->enableSequence();
    });
    return out;
}

std::vector<Canvas*> WorldCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::All())
        if (c->enabled() && c->isSortingRoot() && c->rootCanvas()->renderMode == RenderMode::WorldSpace &&
            c->gameObject()->activeInHierarchy())
            out.push_back(c);
    return out;
}

}  // namespace engine
