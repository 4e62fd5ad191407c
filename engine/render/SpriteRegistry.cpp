/*
 * Maps names to sprites and paints generated ones from shape specs. A lookup first makes sure the
 * built-in table is loaded, then wraps a generated entry's spec in a deferred texture and caches
 * the resulting sprite. When the texture is painted, each part in turn is turned into per-pixel
 * coverage from a signed distance and blended into a float canvas, which is then written to the
 * texture. The table and the loaded flag are shared static state, and Reset clears both together.
 */
#include "engine/render/SpriteRegistry.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Engine.h"

namespace engine {
namespace {

// A generated entry with a null sprite has not been asked for yet. A registered one leaves
// generated false, so Get returns its sprite as it is, even null.
struct Entry {
    ShapeSpec spec;
    bool generated = false;
    std::shared_ptr<Sprite> sprite;  // drawn lazily for generated entries
};

// The transparent comparator lets find take a string_view without building a string.
std::map<std::string, Entry, std::less<>>& Table() {
    static std::map<std::string, Entry, std::less<>> t;
    return t;
}

// Colour here is not multiplied by alpha, which is why Over divides by the resulting alpha.
struct Px {
    float r = 0, g = 0, b = 0, a = 0;
};

// Source-over blending with coverage scaling the alpha. Half-covered opaque white over opaque
// black gives outA 1 and grey 0.5. The early return also keeps outA above zero for the divisions.
void Over(Px& d, Color c, float coverage) {
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    float outA = a + d.a * (1 - a);
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

// Signed distance in pixels, negative inside.
float Distance(const ShapePart& part, float W, float H, float px, float py) {
    float x0 = part.area.x * W, y0 = part.area.y * H;
    float w = part.area.width * W, h = part.area.height * H;
    float cx = x0 + w / 2, cy = y0 + h / 2;
    switch (part.kind) {
        case ShapePart::Kind::Ellipse:
        case ShapePart::Kind::SoftEllipse:
        case ShapePart::Kind::Ring: {
            float rx = std::max(0.5f, w / 2), ry = std::max(0.5f, h / 2);
            // k is 1 on the edge, so (k - 1) * m is exact for a circle but only approximate for an
            // ellipse: with radii 20 and 10, a point 2 pixels past the long end gets k 1.1 and
            // distance 1.
            float k = std::hypot((px - cx) / rx, (py - cy) / ry);
            float m = std::min(rx, ry);
            float outer = (k - 1) * m;
            if (part.kind != ShapePart::Kind::Ring) return outer;
            // Positive inside the hole, so the max below keeps just the band. With radius 32 and
            // thickness 0.25 the hole ends at k 0.75, leaving a band 8 pixels wide.
            float inner = ((1 - std::clamp(part.thickness, 0.01f, 1.0f)) - k) * m;
            return std::max(outer, inner);
        }
        case ShapePart::Kind::Box: {
            // At 0.5 the radius is half the shorter side: a 32 by 64 box gets r 16 and fully round
            // ends, which is how "capsule" is made.
            float r = std::clamp(part.corner, 0.0f, 0.5f) * std::min(w, h);
            float qx = std::fabs(px - cx) - (w / 2 - r), qy = std::fabs(py - cy) - (h / 2 - r);
            float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            // The box is shrunk by r, measured, then grown back by r. The hypot term covers points
            // outside the shrunken box, the min term points within it.
            return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
        }
        case ShapePart::Kind::Polygon: {
            const auto& pts = part.points;
            size_t n = pts.size();
            // Too few points enclose nothing; the huge distance makes Paint skip every pixel.
            if (n < 3) return 1e9f;
            float area2 = 0;
            for (size_t i = 0; i < n; ++i) {
                const Vector2& a = pts[i];
                const Vector2& b = pts[(i + 1) % n];
                // Sums to twice the signed area, positive for counter-clockwise points.
                area2 += a.x * b.y - b.x * a.y;
            }
            float sign = area2 >= 0 ? 1.0f : -1.0f;  // outward normals for either winding
            float d = -1e9f;
            for (size_t i = 0; i < n; ++i) {
                float ax = pts[i].x * W, ay = pts[i].y * H;
                float bx = pts[(i + 1) % n].x * W, by = pts[(i + 1) % n].y * H;
                float ex = bx - ax, ey = by - ay;
                float len = std::hypot(ex, ey);
                // A repeated point gives an edge without direction, and dividing by its length
                // would yield NaN.
                if (len <= 0) continue;
                float nx = sign * ey / len, ny = -sign * ex / len;
                // The largest distance over the edge lines describes the overlap of their inner
                // half-planes. That matches the shape only when it is convex; a concave one would
                // lose area.
                d = std::max(d, (px - ax) * nx + (py - ay) * ny);
            }
            return d;
        }
    }
    return 1e9f;
}

void Paint(std::vector<Px>& img, int W, int H, const ShapePart& part) {
    float fw = static_cast<float>(W), fh = static_cast<float>(H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Sampling at pixel centres keeps symmetric shapes symmetric on the grid.
            float px = x + 0.5f, py = y + 0.5f;
            Px& d = img[static_cast<size_t>(y) * W + x];
            if (part.kind == ShapePart::Kind::SoftEllipse) {
                float rx = std::max(0.5f, part.area.width * fw / 2), ry = std::max(0.5f, part.area.height * fh / 2);
                float cx = part.area.x * fw + rx, cy = part.area.y * fh + ry;
                float k = std::hypot((px - cx) / rx, (py - cy) / ry);
                // Fades smoothly from 1 at the centre to 0 at the rim, passing 0.5 halfway out.
                // This branch ignores the outline settings.
                float c = std::clamp(1 - k, 0.0f, 1.0f);
                Over(d, part.fill, c * c * (3 - 2 * c));
                continue;
            }
            float dist = Distance(part, fw, fh, px, py);
            if (dist > 1) continue;
            // A ramp one pixel wide smooths the edge: distance -0.5 gives full coverage, 0 gives
            // half and 0.5 gives none. Skipping pixels beyond 1 therefore loses nothing.
            float outer = std::clamp(0.5f - dist, 0.0f, 1.0f);
            if (part.outlineWidth > 0 && part.outline.a > 0) {
                Over(d, part.outline, outer);
                // The outline colour covers the whole shape first and the fill goes on top, inset
                // by the outline width. Outlines so grow inward without enlarging the part, and a
                // translucent fill shows the outline colour through it.
                Over(d, part.fill, std::clamp(0.5f - (dist + part.outlineWidth), 0.0f, 1.0f));
            } else {
                Over(d, part.fill, outer);
            }
        }
    }
}

ShapePart Part(ShapePart::Kind kind, Rect area, Color fill) {
    ShapePart p;
    p.kind = kind;
    p.area = area;
    p.fill = fill;
    return p;
}

ShapePart Poly(std::vector<Vector2> pts, Color fill) {
    ShapePart p;
    p.kind = ShapePart::Kind::Polygon;
    p.points = std::move(pts);
    p.fill = fill;
    return p;
}

ShapePart Outline(ShapePart p, Color c, float w) {
    p.outline = c;
    p.outlineWidth = w;
    return p;
}

void AddBuiltIns() {
    using K = ShapePart::Kind;
    auto& t = Table();
    // Writes to the table directly and overwrites any entry of the same name, so built-ins must be
    // loaded before the game's own sprites.
    auto put = [&](const char* name, ShapeSpec spec) { t[name] = Entry{std::move(spec), true, nullptr}; };
    const Color white = Color::White();
    put("square", ShapeSpec::Box(white, 32, 32));
    put("circle", ShapeSpec::Circle(white, 64));
    put("soft_circle", ShapeSpec::SoftCircle(white, 64));
    put("ring", ShapeSpec::Ring(white, 64, 0.25f));
    put("triangle", ShapeSpec::Polygon(white, {{0.5f, 1}, {0, 0}, {1, 0}}));
    put("diamond", ShapeSpec::Polygon(white, {{0.5f, 1}, {0, 0.5f}, {0.5f, 0}, {1, 0.5f}}));
    put("rounded_box", ShapeSpec::RoundedBox(white, 64, 64, 0.25f));
    put("capsule", ShapeSpec::RoundedBox(white, 32, 64, 0.5f));

    const Color ink = Color::FromBytes(30, 24, 20);
    {
        // Points along +x; the pivot sits at the tip.
        ShapeSpec s;
        s.width = 64;
        s.height = 16;
        // 64 pixels at 128 per unit make the arrow half a world unit long.
        s.pixelsPerUnit = 128;
        s.pivot = {1.0f, 0.5f};
        s.Add(Part(K::Box, {0.1f, 0.42f, 0.72f, 0.16f}, Color::FromBytes(150, 105, 60)));
        // The head starts at 0.78 while the shaft runs to 0.82, so the overlap hides the joint.
        s.Add(Poly({{1, 0.5f}, {0.78f, 0.95f}, {0.78f, 0.05f}}, Color::FromBytes(200, 205, 215)));
        s.Add(Poly({{0.22f, 0.5f}, {0.04f, 1}, {0, 0.5f}}, Color::FromBytes(220, 60, 50)));
        s.Add(Poly({{0.22f, 0.5f}, {0, 0.5f}, {0.04f, 0}}, Color::FromBytes(220, 60, 50)));
        put("arrow", std::move(s));
    }
    {
        ShapeSpec s;
        s.width = 64;
        s.height = 96;
        s.pixelsPerUnit = 64;
        // The pivot at the bottom centre puts the transform's position at the feet.
        s.pivot = {0.5f, 0.0f};
        Color tunic = Color::FromBytes(46, 139, 87), hood = Color::FromBytes(30, 100, 60);
        Color skin = Color::FromBytes(240, 200, 160), wood = Color::FromBytes(140, 90, 40);
        s.Add(Outline(Part(K::Box, {0.34f, 0.0f, 0.12f, 0.3f}, Color::FromBytes(80, 60, 40)), ink, 2));
        s.Add(Outline(Part(K::Box, {0.52f, 0.0f, 0.12f, 0.3f}, Color::FromBytes(80, 60, 40)), ink, 2));
        ShapePart body = Part(K::Box, {0.26f, 0.24f, 0.46f, 0.42f}, tunic);
        body.corner = 0.3f;
        s.Add(Outline(body, ink, 2));
        s.Add(Outline(Poly({{0.5f, 0.98f}, {0.24f, 0.62f}, {0.76f, 0.62f}}, hood), ink, 2));
        s.Add(Outline(Part(K::Ellipse, {0.34f, 0.62f, 0.32f, 0.22f}, skin), ink, 2));
        ShapePart bow = Part(K::Ring, {0.62f, 0.16f, 0.34f, 0.66f}, wood);
        bow.thickness = 0.16f;
        s.Add(Outline(bow, ink, 1.5f));
        s.Add(Part(K::Box, {0.785f, 0.17f, 0.02f, 0.64f}, Color::FromBytes(235, 235, 235)));
        put("archer", std::move(s));
    }
    {
        ShapeSpec s;
        s.width = 64;
        s.height = 64;
        s.pixelsPerUnit = 64;
        s.pivot = {0.5f, 0.0f};
        Color body = Color::FromBytes(170, 50, 60), horn = Color::FromBytes(235, 225, 200);
        s.Add(Outline(Poly({{0.3f, 0.95f}, {0.2f, 0.6f}, {0.38f, 0.7f}}, horn), ink, 2));
        s.Add(Outline(Poly({{0.7f, 0.95f}, {0.62f, 0.7f}, {0.8f, 0.6f}}, horn), ink, 2));
        s.Add(Outline(Part(K::Ellipse, {0.24f, 0.0f, 0.2f, 0.14f}, Color::FromBytes(90, 30, 35)), ink, 2));
        s.Add(Outline(Part(K::Ellipse, {0.56f, 0.0f, 0.2f, 0.14f}, Color::FromBytes(90, 30, 35)), ink, 2));
        s.Add(Outline(Part(K::Ellipse, {0.1f, 0.06f, 0.8f, 0.76f}, body), ink, 2.5f));
        s.Add(Part(K::Ellipse, {0.28f, 0.44f, 0.18f, 0.2f}, white));
        s.Add(Part(K::Ellipse, {0.54f, 0.44f, 0.18f, 0.2f}, white));
        s.Add(Part(K::Ellipse, {0.33f, 0.47f, 0.08f, 0.1f}, ink));
        s.Add(Part(K::Ellipse, {0.59f, 0.47f, 0.08f, 0.1f}, ink));
        s.Add(Part(K::Box, {0.36f, 0.26f, 0.28f, 0.05f}, ink));
        put("enemy", std::move(s));
    }
    {
        ShapeSpec s;
        s.width = 96;
        s.height = 96;
        s.pixelsPerUnit = 48;
        s.pivot = {0.5f, 0.0f};
        Color stone = Color::FromBytes(150, 150, 160), dark = Color::FromBytes(70, 60, 55);
        s.Add(Outline(Part(K::Box, {0.08f, 0.0f, 0.84f, 0.72f}, stone), ink, 2));
        // Left edges fall at 0.08, 0.32, 0.56 and 0.80; the last block ends at 0.92, flush with
        // the wall. Starting at 0.7, below the wall's top at 0.72, leaves no gap.
        for (int i = 0; i < 4; ++i)
            s.Add(Outline(Part(K::Box, {0.08f + i * 0.24f, 0.7f, 0.12f, 0.14f}, stone), ink, 2));
        ShapePart gate = Part(K::Box, {0.38f, 0.0f, 0.24f, 0.36f}, dark);
        gate.corner = 0.5f;
        s.Add(Outline(gate, ink, 2));
        put("castle", std::move(s));
    }
}

bool& BuiltInsLoaded() {
    static bool loaded = false;
    return loaded;
}

void EnsureBuiltIns() {
    if (BuiltInsLoaded()) return;
    // Loading hangs on this flag and not on an empty table, so it happens once until Reset.
    BuiltInsLoaded() = true;
    AddBuiltIns();
}

ResetHook spriteReset("SpriteRegistry", [] { SpriteRegistry::Reset(); });

}  // namespace

// Touches just the parts added so far; later ones keep their own outline.
ShapeSpec& ShapeSpec::Outlined(Color color, float widthPixels) {
    for (auto& p : parts) {
        p.outline = color;
        p.outlineWidth = widthPixels;
    }
    return *this;
}

ShapeSpec ShapeSpec::Box(Color fill, int width, int height) {
    ShapeSpec s;
    s.width = width;
    s.height = height;
    // The longer side becomes one world unit: 32 by 64 pixels measure 0.5 by 1.
    s.pixelsPerUnit = static_cast<float>(std::max(width, height));
    s.Add(Part(ShapePart::Kind::Box, {0, 0, 1, 1}, fill));
    return s;
}

ShapeSpec ShapeSpec::RoundedBox(Color fill, int width, int height, float corner) {
    ShapeSpec s = Box(fill, width, height);
    // Relies on Box having added exactly one part; the variants built on Circle do the same.
    s.parts[0].corner = corner;
    return s;
}

ShapeSpec ShapeSpec::Circle(Color fill, int size) {
    ShapeSpec s;
    s.width = s.height = size;
    s.pixelsPerUnit = static_cast<float>(size);
    s.Add(Part(ShapePart::Kind::Ellipse, {0, 0, 1, 1}, fill));
    return s;
}

ShapeSpec ShapeSpec::SoftCircle(Color fill, int size) {
    ShapeSpec s = Circle(fill, size);
    s.parts[0].kind = ShapePart::Kind::SoftEllipse;
    return s;
}

ShapeSpec ShapeSpec::Ring(Color fill, int size, float thickness) {
    ShapeSpec s = Circle(fill, size);
    s.parts[0].kind = ShapePart::Kind::Ring;
    s.parts[0].thickness = thickness;
    return s;
}

ShapeSpec ShapeSpec::Polygon(Color fill, std::vector<Vector2> points, int width, int height) {
    ShapeSpec s;
    s.width = width;
    s.height = height;
    s.pixelsPerUnit = static_cast<float>(std::max(width, height));
    s.Add(Poly(std::move(points), fill));
    return s;
}

namespace {

// Blending in floats and converting to bytes once at the end avoids rounding after each part. The
// canvas size comes from the texture, whose sides the callers have clamped, not from the spec.
void Rasterise(const ShapeSpec& spec, Texture& tex) {
    const int W = tex.width(), H = tex.height();
    std::vector<Px> img(static_cast<size_t>(W) * H);
    for (const auto& part : spec.parts) Paint(img, W, H, part);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Px& p = img[static_cast<size_t>(y) * W + x];
            tex.SetPixel(x, y, Color(p.r, p.g, p.b, p.a));
        }
    tex.Apply();
}

}  // namespace

std::shared_ptr<Texture> SpriteRegistry::Draw(const ShapeSpec& spec) {
    auto tex = Texture::Create(std::clamp(spec.width, 1, 4096), std::clamp(spec.height, 1, 4096));
    Rasterise(spec, *tex);
    return tex;
}

void SpriteRegistry::RegisterGenerated(std::string name, ShapeSpec spec) {
    // Must come before the write: built-ins loaded later would overwrite a custom "arrow".
    EnsureBuiltIns();
    Table()[std::move(name)] = Entry{std::move(spec), true, nullptr};
}

void SpriteRegistry::Register(std::string name, std::shared_ptr<Sprite> sprite) {
    EnsureBuiltIns();
    Entry e;
    e.sprite = std::move(sprite);
    Table()[std::move(name)] = std::move(e);
}

bool SpriteRegistry::Has(std::string_view name) {
    EnsureBuiltIns();
    return Table().find(name) != Table().end();
}

// Later calls return the same cached sprite. Replacing the entry affects new lookups, while
// holders of the old pointer keep the old sprite.
std::shared_ptr<Sprite> SpriteRegistry::Get(std::string_view name) {
    EnsureBuiltIns();
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    Entry& e = it->second;
    if (!e.sprite && e.generated) {
        // Rasterised on first draw: a headless run never pays for the art.
        auto tex = Texture::CreateDeferred(std::clamp(e.spec.width, 1, 4096), std::clamp(e.spec.height, 1, 4096),
                                           [spec = e.spec](Texture& t) { Rasterise(spec, t); });
        tex->name = it->first;
        e.sprite = Sprite::Create(tex, e.spec.pivot, e.spec.pixelsPerUnit, it->first);
    }
    return e.sprite;
}

std::vector<std::string> SpriteRegistry::Names() {
    EnsureBuiltIns();
    std::vector<std::string> out;
    // Names come out sorted, since the map is ordered by key.
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}

void SpriteRegistry::Reset() {
    Table().clear();
    // Without this the next lookup would find an empty table and never reload the built-ins.
    BuiltInsLoaded() = false;
}

}  // namespace engine
