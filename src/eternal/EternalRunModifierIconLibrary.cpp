/*
 * Draws each run modifier's pictogram as a one-bit mask of simple shapes and hands it out as a
 * cached, registered sprite. GetIcon is the way in: it answers from the cache, or else creates a
 * sprite over a deferred texture whose callback later runs DrawIcon on a fresh canvas and copies
 * the mask into pixels. The shape methods scan a bounding box in pixel coordinates and write
 * through Set, which drops whatever falls outside the image. A later shape overwrites an earlier
 * one, so the order of calls inside an icon matters wherever a hole is cut.
 */
#include "eternal/EternalRunModifierIconLibrary.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "engine/core/Startup.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/Texture.h"

namespace {

using engine::Vector2;
using Canvas = EternalRunModifierIconLibrary::IconCanvas;

// A function-local static is built on first use, so code that runs during static initialisation
// can reach the map whatever order the translation units start in.
std::map<EternalRunModifierId, std::shared_ptr<engine::Sprite>>& Cache() {
    static std::map<EternalRunModifierId, std::shared_ptr<engine::Sprite>> cache;
    return cache;
}

// Empties the cache at the SubsystemRegistration phase, so a new start of the engine builds its
// own sprites instead of reusing those of the run before.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EternalRunModifierIconLibrary.Reset",
                              [] { EternalRunModifierIconLibrary::Reset(); });

Vector2 V(float x, float y) { return {x, y}; }

// A round body, a triangle on top of it whose base is as wide as the body, and a small hole as
// highlight. The cut has to come last or the fills would close it. For cx 48, cy 63, r 22 the body
// has radius 14.96 around y 61.9, the tip stands at y 85, and the hole has radius 5.06 around
// (52.84, 64.76).
void DrawDrop(Canvas& c, float cx, float cy, float r) {
    c.FillCircle(cx, cy - 0.05f * r, 0.68f * r);
    c.FillPolygon({V(cx, cy + r), V(cx - 0.68f * r, cy), V(cx + 0.68f * r, cy)});
    c.CutCircle(cx + 0.22f * r, cy + 0.08f * r, 0.23f * r);
}

// Builds one polygon of 2n corners that alternate between the outer and the inner radius. The
// corners lie pi/n apart and start at pi/2, so the first tip points straight up; with n = 8 that
// makes 16 corners, 22.5 degrees apart.
void DrawStar(Canvas& c, float cx, float cy, float outer, float inner, int n) {
    std::vector<Vector2> points;
    for (int k = 0; k < 2 * n; ++k) {
        const float angle = static_cast<float>(k) * 3.14159265358979f / static_cast<float>(n) + 3.14159265358979f / 2;
        const float radius = k % 2 == 0 ? outer : inner;
        points.push_back(V(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    }
    c.FillPolygon(points);
}

// The four numbers give the arms on both axes: p1 to p2 is the lower and left arm, p3 to p4 the
// upper and right one. The span between p2 and p3 stays free for the caller's symbol. With 24, 42,
// 86, 104 the arms cross the ring, whose centre line meets the axes at 30 and 98.
void Crosshair(Canvas& c, float p1, float p2, float p3, float p4) {
    c.DrawCircle(64, 64, 34, 6);
    c.DrawLine(64, p1, 64, p2, 6);
    c.DrawLine(64, p3, 64, p4, 6);
    c.DrawLine(p1, 64, p2, 64, 6);
    c.DrawLine(p3, 64, p4, 64, 6);
}

// Returns nullptr for a number that has no enumerator, such as the retired 7; IconName then falls
// back to the number. Leaving out a default case lets the compiler warn when a new enumerator is
// not listed.
const char* MemberName(EternalRunModifierId id) {
    using I = EternalRunModifierId;
    switch (id) {
        case I::None: return "None";
        case I::GlassCannon: return "GlassCannon";
        case I::EliteParade: return "EliteParade";
        case I::BossBounty: return "BossBounty";
        case I::GoldRush: return "GoldRush";
        case I::HeavyArmor: return "HeavyArmor";
        case I::TwinThreat: return "TwinThreat";
        case I::ZeusLightning: return "ZeusLightning";
        case I::FlameOfHades: return "FlameOfHades";
        case I::QuickStart: return "QuickStart";
        case I::KillDamageRamp: return "KillDamageRamp";
        case I::DoubleSoulCharges: return "DoubleSoulCharges";
        case I::BloodMomentum: return "BloodMomentum";
        case I::ExecutionProtocol: return "ExecutionProtocol";
        case I::Slayer: return "Slayer";
        case I::Kurzschluss: return "Kurzschluss";
        case I::Phasenfenster: return "Phasenfenster";
        case I::SpellCritOverload: return "SpellCritOverload";
        case I::InfernalArrows: return "InfernalArrows";
    }
    return nullptr;
}

}  // namespace

// --- the canvas ---------------------------------------------------------------------------

void Canvas::Set(int x, int y, bool white) {
    // Shapes may scan past the edge, so this check is needed: without it x = 128, y = 0 would give
    // index 128, which is pixel (0, 1) on the next row.
    if (x < 0 || x >= IconSize || y < 0 || y >= IconSize) return;
    pixels_[static_cast<size_t>(x + IconSize * y)] = white;
}

int Canvas::CoveredCount() const { return static_cast<int>(std::count(pixels_.begin(), pixels_.end(), true)); }

void Canvas::DrawCircle(float cx, float cy, float radius, float width) {
    // The stroke is centred on the radius: radius 34 and width 6 cover distances 31 to 37. The
    // inner edge is clamped at 0 because it is squared below; a negative one would come back as a
    // positive hole in a ring that should be solid.
    const float h = width / 2, outer = radius + h, inner = std::max(0.0f, radius - h);
    for (int y = static_cast<int>(std::floor(cy - outer)); y <= static_cast<int>(std::ceil(cy + outer)); ++y)
        for (int x = static_cast<int>(std::floor(cx - outer)); x <= static_cast<int>(std::ceil(cx + outer)); ++x) {
            // Adding 0.5 moves from the pixel's corner to its centre. Comparing squared distances
            // spares a square root for each pixel.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy, d2 = dx * dx + dy * dy;
            if (d2 >= inner * inner && d2 <= outer * outer) Set(x, y, true);
        }
}

// Shared by FillCircle and CutCircle: white sets the covered pixels, false erases them, whichever
// shape drew them before.
void Canvas::Disc(float cx, float cy, float radius, bool white) {
    for (int y = static_cast<int>(std::floor(cy - radius)); y <= static_cast<int>(std::ceil(cy + radius)); ++y)
        for (int x = static_cast<int>(std::floor(cx - radius)); x <= static_cast<int>(std::ceil(cx + radius)); ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) Set(x, y, white);
        }
}

void Canvas::FillCircle(float cx, float cy, float radius) { Disc(cx, cy, radius, true); }
void Canvas::CutCircle(float cx, float cy, float radius) { Disc(cx, cy, radius, false); }

// Projects p onto the line through a and b and clamps the position t to 0..1, so beyond an end the
// distance is measured to that end point. This is what gives DrawLine its round caps.
float Canvas::DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 e{b.x - a.x, b.y - a.y};
    const float l = e.x * e.x + e.y * e.y;
    Vector2 closest = a;
    // A segment of no length has no direction to project on; it is treated as the point a, which
    // also avoids dividing by zero. DrawLine then draws a disc.
    if (l > FLT_MIN) {
        const float t = std::clamp(((p.x - a.x) * e.x + (p.y - a.y) * e.y) / l, 0.0f, 1.0f);
        closest = {a.x + t * e.x, a.y + t * e.y};
    }
    return std::hypot(p.x - closest.x, p.y - closest.y);
}

// Covers the pixels whose centre lies within half the width of the segment. The caps are round and
// reach past the end points: a line of width 6 is 3 pixels longer at each end.
void Canvas::DrawLine(float ax, float ay, float bx, float by, float width) {
    const float h = width / 2;
    for (int y = static_cast<int>(std::floor(std::min(ay, by) - h)); y <= static_cast<int>(std::ceil(std::max(ay, by) + h)); ++y)
        for (int x = static_cast<int>(std::floor(std::min(ax, bx) - h)); x <= static_cast<int>(std::ceil(std::max(ax, bx) + h)); ++x)
            if (DistanceToSegment(V(x + 0.5f, y + 0.5f), V(ax, ay), V(bx, by)) <= h) Set(x, y, true);
}

void Canvas::DrawPolyline(const std::vector<Vector2>& points, float width) {
    // Starting at 1 makes an empty or one-point list draw nothing. The round caps of neighbouring
    // segments overlap and so fill the corners.
    for (size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width);
}

// Even-odd test: a ray from p towards growing x flips the result at each edge it crosses, so an
// odd number of crossings means inside. The winding of the corners does not matter. The index j
// trails i and starts at the last corner, which closes the outline without repeating the first
// point.
bool Canvas::IsInsidePolygon(Vector2 p, const std::vector<Vector2>& poly) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2 a = poly[i], b = poly[j];
        // The first half holds only if the edge has one end above p.y and the other at or below
        // it. That keeps b.y - a.y from being zero in the division, so the order of the two halves
        // matters. It also counts a corner shared by two edges once when the outline passes
        // through it.
        if ((p.y < b.y) != (p.y < a.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

void Canvas::FillPolygon(const std::vector<Vector2>& points) {
    // Fewer than three corners enclose no area, and the bounds below read points[0], which an
    // empty list does not have.
    if (points.size() < 3) return;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Vector2& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y)
        for (int x = static_cast<int>(std::floor(minX)); x <= static_cast<int>(std::ceil(maxX)); ++x)
            if (IsInsidePolygon(V(x + 0.5f, y + 0.5f), points)) Set(x, y, true);
}

void Canvas::FillRect(float x, float y, float w, float h) {
    for (int row = static_cast<int>(std::floor(y)); row <= static_cast<int>(std::ceil(y + h)); ++row)
        for (int col = static_cast<int>(std::floor(x)); col <= static_cast<int>(std::ceil(x + w)); ++col) Set(col, row, true);
}

// --- the pictograms ---------------------------------------------------------------------------

void EternalRunModifierIconLibrary::DrawIcon(IconCanvas& c, EternalRunModifierId id) {
    using I = EternalRunModifierId;
    // Each drawn case returns instead of breaking, because leaving the switch draws the
    // crossed-out circle on top. Coordinates are pixels with y growing upward, so larger y values
    // are nearer the top of the icon.
    switch (id) {
        case I::GlassCannon:
            Crosshair(c, 24, 42, 86, 104);
            c.DrawPolyline({V(70, 32), V(56, 56), V(73, 56), V(58, 96)}, 7);
            return;
        case I::EliteParade:
            c.DrawCircle(64, 74, 28, 6);
            for (auto [x, y] : {std::pair{44, 40}, {64, 36}, {84, 40}}) c.FillCircle(x, y, 7);
            c.DrawLine(44, 50, 84, 50, 6);
            return;
        case I::BossBounty:
            c.FillPolygon({V(28, 82), V(42, 50), V(56, 78), V(70, 46), V(86, 78), V(100, 50), V(112, 82)});
            c.DrawLine(36, 42, 100, 42, 8);
            c.DrawCircle(64, 76, 15, 5);
            c.FillCircle(64, 76, 5);
            return;
        case I::GoldRush:
            c.DrawCircle(52, 78, 21, 7);
            c.DrawCircle(78, 70, 21, 7);
            c.DrawLine(34, 42, 94, 42, 8);
            c.DrawLine(40, 56, 100, 56, 8);
            c.DrawLine(47, 28, 87, 28, 8);
            return;
        case I::HeavyArmor:
            c.FillPolygon({V(64, 108), V(98, 92), V(94, 50), V(64, 20), V(34, 50), V(30, 92)});
            // The hole is cut before the bar is drawn, so the bar runs unbroken through it from y
            // 33 to y 100. The other way round the cut would split the bar.
            c.CutCircle(64, 69, 19);
            c.DrawLine(64, 33, 64, 100, 5);
            return;
        case I::TwinThreat:
            c.DrawCircle(47, 70, 25, 7);
            c.DrawCircle(81, 70, 25, 7);
            c.DrawLine(60, 53, 68, 53, 7);
            for (int x : {38, 56, 72, 90}) c.FillCircle(static_cast<float>(x), 74, 5);
            c.DrawLine(42, 48, 52, 43, 5);
            c.DrawLine(76, 43, 86, 48, 5);
            return;
        case I::ZeusLightning:
            c.FillPolygon({V(74, 112), V(42, 62), V(62, 62), V(50, 16), V(92, 74), V(69, 74)});
            return;
        case I::FlameOfHades:
            c.FillPolygon({V(64, 112), V(88, 76), V(78, 55), V(97, 58), V(83, 18), V(45, 18), V(30, 58), V(50, 53), V(44, 79)});
            // The inner flame spans y 38 to 86 and overlaps this hole, which reaches from 29 to
            // 55. Filled after the cut, it stands out inside the hole.
            c.CutCircle(64, 42, 13);
            c.FillPolygon({V(64, 86), V(76, 54), V(64, 38), V(53, 57)});
            return;
        case I::QuickStart:
            c.DrawCircle(64, 60, 34, 7);
            c.DrawLine(52, 104, 76, 104, 8);
            c.DrawLine(64, 95, 64, 109, 7);
            c.FillPolygon({V(71, 82), V(55, 59), V(66, 59), V(56, 35), V(78, 66), V(67, 66)});
            return;
        case I::KillDamageRamp:
            c.DrawLine(34, 34, 92, 92, 9);
            c.DrawLine(92, 92, 92, 68, 9);
            c.DrawLine(92, 92, 68, 92, 9);
            c.DrawLine(30, 28, 30, 52, 7);
            c.DrawLine(47, 28, 47, 66, 7);
            c.DrawLine(64, 28, 64, 80, 7);
            return;
        case I::DoubleSoulCharges:
            // The two bodies end at x 62.96 and begin at x 65.04, which leaves a gap of about two
            // pixels. With the centres 32 apart, a size above about 23.5 would make the drops run
            // together.
            DrawDrop(c, 48, 63, 22);
            DrawDrop(c, 80, 63, 22);
            c.DrawLine(40, 25, 88, 25, 7);
            return;
        case I::BloodMomentum:
            DrawDrop(c, 61, 62, 29);
            c.DrawLine(84, 85, 108, 85, 6);
            c.DrawLine(91, 67, 112, 67, 6);
            c.DrawLine(84, 49, 103, 49, 6);
            return;
        case I::ExecutionProtocol:
            Crosshair(c, 22, 43, 85, 106);
            c.FillPolygon({V(64, 78), V(48, 50), V(80, 50)});
            return;
        case I::Slayer:
            c.DrawLine(39, 24, 85, 94, 10);
            c.FillPolygon({V(78, 101), V(95, 111), V(90, 90)});
            c.DrawLine(30, 48, 59, 30, 8);
            c.DrawLine(52, 58, 24, 78, 7);
            return;
        case I::Kurzschluss:
            c.DrawLine(24, 78, 49, 78, 7);
            c.DrawLine(79, 78, 104, 78, 7);
            c.DrawLine(36, 43, 54, 43, 7);
            c.DrawLine(74, 43, 92, 43, 7);
            c.FillPolygon({V(70, 108), V(49, 66), V(64, 66), V(55, 20), V(83, 74), V(66, 74)});
            c.DrawLine(52, 94, 84, 40, 5);
            return;
        case I::Phasenfenster:
            c.DrawLine(38, 102, 90, 102, 7);
            c.DrawLine(38, 26, 90, 26, 7);
            c.DrawLine(43, 96, 61, 64, 6);
            c.DrawLine(85, 96, 67, 64, 6);
            c.DrawLine(61, 64, 43, 32, 6);
            c.DrawLine(67, 64, 85, 32, 6);
            c.FillRect(58, 58, 12, 12);
            return;
        case I::SpellCritOverload:
            DrawStar(c, 66, 72, 34, 14, 8);
            c.DrawLine(32, 26, 55, 49, 8);
            c.FillCircle(29, 23, 6);
            return;
        case I::InfernalArrows:
            c.DrawLine(27, 32, 96, 91, 8);
            c.FillPolygon({V(98, 94), V(82, 91), V(93, 78)});
            c.DrawLine(31, 32, 24, 49, 6);
            c.DrawLine(31, 32, 48, 27, 6);
            c.FillPolygon({V(74, 109), V(87, 84), V(77, 72), V(65, 88)});
            return;
        case I::None:
            break;
    }
    // None and any id without a pictogram: a crossed-out circle.
    c.DrawCircle(64, 64, 36, 7);
    // The ends lie about 35.4 from the centre, almost on the ring's centre line at 36, so the
    // stroke joins the ring on both sides.
    c.DrawLine(39, 39, 89, 89, 8);
}

// The name is the key under which images find the sprite, so it must stay the same for an id:
// BossBounty gives "EternalModifierIcon_BossBounty", while 7, which has no member name, gives
// "EternalModifierIcon_7".
std::string EternalRunModifierIconLibrary::IconName(EternalRunModifierId id) {
    const char* member = MemberName(id);
    return std::string("EternalModifierIcon_") + (member ? member : std::to_string(static_cast<int32_t>(id)));
}

std::shared_ptr<engine::Sprite> EternalRunModifierIconLibrary::GetIcon(EternalRunModifierId id) {
    auto& cache = Cache();
    const std::string name = IconName(id);
    // An entry that holds a null pointer counts as missing and is built again.
    if (auto it = cache.find(id); it != cache.end() && it->second) {
        // Images find the icon by its name: a registry that was emptied (a fresh world) gets it back.
        if (engine::SpriteRegistry::Get(name) != it->second) engine::SpriteRegistry::Register(name, it->second);
        return it->second;
    }
    // The pixels are drawn when something first reads the image (never, headless).
    auto texture = engine::Texture::CreateDeferred(IconSize, IconSize, [id](engine::Texture& t) {
        // The callback captures just the id, by value, so it can run long after GetIcon has
        // returned.
        IconCanvas canvas;
        DrawIcon(canvas, id);
        for (int y = 0; y < IconSize; ++y)
            for (int x = 0; x < IconSize; ++x) t.SetPixel(x, y, canvas.At(x, y) ? engine::Color::White() : engine::Color::Clear());
    });
    texture->name = name;
    auto sprite = engine::Sprite::Create(texture, {0.5f, 0.5f}, static_cast<float>(IconSize), name);
    engine::SpriteRegistry::Register(name, sprite);
    cache[id] = sprite;
    return sprite;
}

// Drops the cache's own references; a sprite that is still held elsewhere lives on. The next
// GetIcon makes a new sprite and registers it under the same name.
void EternalRunModifierIconLibrary::Reset() { Cache().clear(); }
