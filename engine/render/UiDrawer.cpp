/*
 * Turns collected UI items into textured triangles and text calls in screen pixels. Each canvas
 * pass gathers its items into a reused list, then one short-lived ItemDrawer takes them in order,
 * mapping points through the item's matrix and then through ToPixels. Quads wait in a batch list,
 * while text is drawn at once, so the list is flushed before text, before a clip change and when
 * the drawer ends. The batch list and point buffers are shared by all drawers, so two drawers must
 * not be alive together.
 */
#include "engine/render/UiDrawer.h"

#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Resources.h"
#include "engine/render/SdlDraw.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDraw.h"

namespace engine {
namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Canvas space (pixels for overlays, world units for world canvases) to
// screen pixels with the origin at the bottom-left.
struct ToPixels {
    bool world = false;
    float ppu = 1, cx = 0, cy = 0, halfW = 0, halfH = 0;
    Vector2 operator()(Vector2 p) const {
        if (!world) return p;
        // With 128 pixels per unit, a 720 x 1280 target and the camera at (2, 0), world point (3,
        // 1) lands on (488, 768).
        return {(p.x - cx) * ppu + halfW, (p.y - cy) * ppu + halfH};
    }
    float Scale() const { return world ? ppu : 1.0f; }
};

ToPixels ThroughCamera(const SdlDraw& draw, const Camera& camera) {
    ToPixels map;
    map.world = true;
    // The floor keeps the division below from meeting a zero or negative size.
    float size = camera.orthographicSize > 1e-6f ? camera.orthographicSize : 1e-6f;
    // orthographicSize is half the visible height: size 5 on a 1280 pixel target gives 128 pixels
    // per unit.
    map.ppu = static_cast<float>(draw.height()) / (2 * size);
    Vector3 c = camera.gameObject() ? camera.transform().position() : Vector3{};
    map.cx = c.x;
    map.cy = c.y;
    map.halfW = draw.width() * 0.5f;
    map.halfH = draw.height() * 0.5f;
    return map;
}

// Buffers every drawer shares: drawers run one after another, and a frame draws
// a health bar's canvas per enemy, so none allocates once these have grown.
struct Scratch {
    DrawList list;
    std::vector<const GraphicEffect*> effects;
    std::vector<Vector2> unit, local, uv, halo;
};

Scratch& Shared() {
    static Scratch s;
    return s;
}

class ItemDrawer {
public:
    // Clears the shared list, so anything another live drawer had queued there would be lost.
    ItemDrawer(SdlDraw& draw, ToPixels map) : draw_(draw), map_(map), scratch_(Shared()), list_(scratch_.list), effects_(scratch_.effects),
          unit_(scratch_.unit), local_(scratch_.local), uv_(scratch_.uv), halo_(scratch_.halo) {
        list_.Clear();
    }
    // The last quads are still queued here and belong to the current clip, so they are flushed
    // before it is cleared.
    ~ItemDrawer() {
        Flush();
        if (clipped_) draw_.ClearClip();  // each health bar is a drawer: no clip, no state change
    }

    void Draw(const UiDrawItem& item) {
        Clip(item);
        if (item.particles) {
            const UiAffine& m = item.toCanvas;
            // Particles join the same batch list as the images, which keeps their place in the
            // item order. The return comes before item.graphic is read.
            item.particles->EmitPlaced(list_, [&](Vector3 p) { return map_(m.Apply({p.x, p.y})); }, item.color);
            return;
        }
        // Scratch kept across items and frames: most graphics have no effect at all.
        effects_.clear();
        if (auto* g = item.graphic->gameObject(); g && g->GetComponent<GraphicEffect>())
            for (auto* e : g->GetComponents<GraphicEffect>())
                if (e->enabled()) effects_.push_back(e);
        if (auto* img = dynamic_cast<const Image*>(item.graphic))
            DrawImage(*img, item, effects_);
        else if (auto* label = dynamic_cast<const Label*>(item.graphic))
            DrawLabel(*label, item, effects_);
    }

private:
    void Flush() {
        if (list_.batches.empty()) return;
        draw_.DrawScreen(list_);
        list_.Clear();
    }

    // Makes the item's clip current before any of it is queued. The rectangle is mapped corner by
    // corner and its edges sorted again, as the renderer clips in screen pixels.
    void Clip(const UiDrawItem& item) {
        Rect want;
        if (item.clipped) {
            Vector2 a = map_(item.clipRect.min()), b = map_(item.clipRect.max());
            want = Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        }
        // An unclipped item leaves want at its default, so a run of unclipped items compares equal
        // and keeps its batches together.
        if (item.clipped == clipped_ && want == clip_) return;
        // Queued quads were meant for the old clip and must be drawn before it changes.
        Flush();
        clipped_ = item.clipped;
        clip_ = want;
        if (clipped_)
            draw_.SetClip(clip_);
        else
            draw_.ClearClip();
    }

    static Color EffectColor(const GraphicEffect& e, const Color& graphic) {
        Color c = e.effectColor;
        // A shadow of alpha 0.5 on a graphic faded to 0.4 is drawn at 0.2, so it fades with its
        // owner.
        if (e.useGraphicAlpha) c.a *= graphic.a;
        return c;
    }

    // Local points through the widget's matrix, as a fan about the first.
    void AddPolygon(std::span<const Vector2> local, std::span<const Vector2> uv, const UiAffine& m,
                    const std::shared_ptr<Texture>& tex, Color color, Vector2 offset) {
        // Fewer than three points enclose no area, and a fully transparent colour would only cost
        // vertices.
        if (local.size() < 3 || color.a <= 0) return;
        auto& b = list_.Batch(tex, BlendMode::Alpha, nullptr);
        // Effect offsets are canvas units, carried through the widget's matrix like its box.
        auto vert = [&](size_t i) { return DrawVertex{map_(m.Apply(local[i] + offset)), color, uv[i]}; };
        // Four points give the triangles 0-1-2 and 0-2-3, six vertices in all. A fan fills the
        // outline properly only if every part of it can be seen from the first point, which
        // callers must ensure.
        for (size_t i = 1; i + 1 < local.size(); ++i)
            b.vertices.insert(b.vertices.end(), {vert(0), vert(i), vert(i + 1)});
    }

    // Builds the image as points in a unit square, then stretches the same points over the box and
    // over the sprite's part of its texture. This way a partly filled image cuts the picture off
    // instead of squeezing it. The halo is queued first, then the effects, then the image on top.
    void DrawImage(const Image& img, const UiDrawItem& item, const std::vector<const GraphicEffect*>& effects) {
        auto sprite = img.spriteName.empty() ? nullptr : Resources::LoadSprite(img.spriteName);
        float aspect = 1;
        // A 64 x 32 sprite gives 2; without a sprite, or with one of no height, the aspect stays
        // 1.
        if (sprite && sprite->size().y > 0) aspect = sprite->size().x / sprite->size().y;
        // The box the item was placed with: asking the widget walks up its parents' boxes.
        Rect box = img.DrawRectWithin(item.rect, aspect);
        Rect uvr = sprite ? sprite->uvRect() : Rect(0, 0, 1, 1);
        std::vector<Vector2>& unit = unit_;
        if (img.type == Image::Type::Filled) {
            unit = img.FillPolygon();
            // Nothing is filled, so the halo and the effects are left out as well.
            if (unit.empty()) return;
        } else {
            unit.assign({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        }
        std::vector<Vector2>& local = local_;
        std::vector<Vector2>& uv = uv_;
        local.resize(unit.size());
        uv.resize(unit.size());
        for (size_t i = 0; i < unit.size(); ++i) {
            local[i] = {box.x + unit[i].x * box.width, box.y + unit[i].y * box.height};
            // With a uv rectangle starting at 0.25 and 0.5 wide, the unit point 0.5 samples at
            // 0.5.
            uv[i] = {uvr.x + unit[i].x * uvr.width, uvr.y + unit[i].y * uvr.height};
        }
        std::shared_ptr<Texture> tex = sprite ? sprite->texture() : nullptr;
        if (img.material) {
            const Color glow = img.material->GetColor(UiMaterial::GlowColor);
            if (glow.a > 0) {
                // A halo: the shape a little larger around its centre, behind the image.
                const Vector2 c = box.center();
                const float grow = 0.035f * std::max(box.width, box.height);
                std::vector<Vector2>& halo = halo_;
                halo.resize(local.size());
                for (size_t i = 0; i < local.size(); ++i) {
                    Vector2 d = local[i] - c;
                    // Each point moves outward by the same distance on both axes: a 200 x 100 box
                    // grows by 7 on every side, to 214 x 114. The uv stay as they are, so the
                    // picture stretches with it.
                    halo[i] = {c.x + d.x + (d.x >= 0 ? grow : -grow), c.y + d.y + (d.y >= 0 ? grow : -grow)};
                }
                AddPolygon(halo, uv, item.toCanvas, tex, Color(glow.r, glow.g, glow.b, glow.a * 0.55f * item.color.a), {});
            }
        }
        for (auto* e : effects)
            for (Vector2 off : e->Offsets()) AddPolygon(local, uv, item.toCanvas, tex, EffectColor(*e, item.color), off);
        AddPolygon(local, uv, item.toCanvas, tex, item.color, {});
    }

    // Draws the whole label once per effect offset and then once in its own colours. Finishing the
    // effects for every run first keeps one run's shadow from covering its neighbour's letters.
    void DrawLabel(const Label& label, const UiDrawItem& item, const std::vector<const GraphicEffect*>& effects) {
        const TextLayout& layout = label.LayoutWithin(item.rect);  // the box it was placed with
        const UiAffine& m = item.toCanvas;
        // Text is sized in pixels, not through vertices, so the matrix scale and the camera scale
        // are folded into one factor: font size 20 under a matrix scale of 1.5 on an overlay asks
        // for 30 pixels.
        float scale = m.AxisScale().y * map_.Scale();
        float degrees = std::atan2(m.b, m.a) * 57.2957795f;
        Color base = item.color;
        auto drawRuns = [&](Vector2 offset, const Color* effectColor) {
            for (const auto& line : layout.lines)
                for (const auto& run : line.runs) {
                    if (run.isSprite) {
                        auto sprite = run.spriteName.empty() ? nullptr : Resources::LoadSprite(run.spriteName);
                        if (!sprite) continue;
                        Rect uvr = sprite->uvRect();
                        Rect b = run.box;
                        const Vector2 local[4] = {b.min(), {b.xMax(), b.yMin()}, b.max(), {b.xMin(), b.yMax()}};
                        const Vector2 uv[4] = {uvr.min(), {uvr.xMax(), uvr.yMin()}, uvr.max(),
                                               {uvr.xMin(), uvr.yMax()}};
                        // An inline sprite takes only the alpha of its run, so coloured text
                        // around it does not tint it; text below multiplies in the full run
                        // colour.
                        Color c = effectColor ? *effectColor : Color(base.r, base.g, base.b, base.a * run.color.a);
                        AddPolygon(local, uv, m, sprite->texture(), c, offset);
                        continue;
                    }
                    if (run.text.empty()) continue;
                    float px = run.fontSize * scale;
                    // Too small to read; the skip also drops the run's strikethrough and
                    // underline.
                    if (px < 2) continue;
                    Flush();  // text draws at once, so the quads before it go first
                    Color c = effectColor ? *effectColor : Mul(run.color, base);
                    Vector2 topLeft = map_(m.Apply(Vector2{run.box.xMin(), run.box.yMax()} + offset));
                    // The run fills its laid-out box: spaces beside it stay visible.
                    draw_.DrawText(run.text, TextStyle{px, run.bold, run.italic, c}, topLeft, degrees,
                                   run.box.width * scale);
                    // A bar through the middle of the letters, or under them, drawn with the next batch.
                    for (const float at : {run.strikethrough ? 0.42f : -1.0f, run.underline ? 0.1f : -1.0f}) {
                        // A negative position marks a bar the run does not have.
                        if (at < 0) continue;
                        // Thickness is in canvas units and scales with the widget: font size 40
                        // gives 2.8, while size 20 would give 1.4 and is raised to 1.5.
                        float thick = std::max(1.5f, run.fontSize * 0.07f);
                        Rect b{run.box.xMin(), run.box.yMin() + run.box.height * at, run.box.width, thick};
                        const Vector2 local[4] = {b.min(), {b.xMax(), b.yMin()}, b.max(), {b.xMin(), b.yMax()}};
                        const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                        AddPolygon(local, uv, m, nullptr, c, offset);
                    }
                }
        };
        for (auto* e : effects)
            for (Vector2 off : e->Offsets()) {
                // An effect colour replaces the run colours altogether, so a shadow has one colour
                // even under rich text.
                Color c = EffectColor(*e, base);
                drawRuns(off, &c);
            }
        drawRuns({}, nullptr);
    }

    SdlDraw& draw_;
    ToPixels map_;
    Scratch& scratch_;
    DrawList& list_;
    std::vector<const GraphicEffect*>& effects_;
    std::vector<Vector2>&unit_, &local_, &uv_, &halo_;
    bool clipped_ = false;
    Rect clip_;
};

}  // namespace

void DrawOverlayCanvases(SdlDraw& draw, const Camera*) {
    static std::vector<UiDrawItem> items;  // reused from frame to frame
    items.clear();
    UiDraw::CollectOverlay(items);
    // The default map passes points through unchanged. The drawer's destructor draws what is still
    // queued when the function returns.
    ItemDrawer drawer(draw, ToPixels{});
    for (const auto& item : items) drawer.Draw(item);
}

void DrawWorldCanvas(SdlDraw& draw, const Canvas& canvas, const Camera& camera) {
    static std::vector<UiDrawItem> items;  // reused: every enemy's health bar is one
    items.clear();
    UiDraw::CollectCanvas(canvas, items);
    // The camera is read once here, so all items of this canvas share one mapping.
    ItemDrawer drawer(draw, ThroughCamera(draw, camera));
    for (const auto& item : items) drawer.Draw(item);
}

}  // namespace engine
