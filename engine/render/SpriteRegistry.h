#pragma once
// Sprites by name, with generated placeholder art until real art exists.
//
// A generated sprite is drawn from a shape spec: a canvas size and a list of
// parts (ellipses, rings, boxes with rounded corners, convex polygons), each
// with a fill and an optional outline, painted in order with smooth edges.
// Part coordinates are fractions of the canvas, (0, 0) bottom-left.
//
//   engine::SpriteRegistry::RegisterGenerated("coin",
//       engine::ShapeSpec::Circle(engine::Color::FromBytes(250, 200, 40), 48).Outlined(engine::Color::Black(), 3));
//
// The built-in table holds plain white shapes for tinting ("square", "circle",
// "soft_circle", "ring", "triangle", "diamond", "rounded_box", "capsule") and
// a few silhouettes ("arrow", "archer", "enemy", "castle"). Sprites are drawn
// the first time they are asked for.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Sprite.h"

namespace engine {

struct ShapePart {
    enum class Kind { Ellipse, Ring, Box, Polygon, SoftEllipse };
    Kind kind = Kind::Box;
    Rect area{0, 0, 1, 1};        // fraction of the canvas
    Color fill = Color::White();
    Color outline = Color::Clear();
    float outlineWidth = 0;       // pixels
    float corner = 0;             // Box: corner radius as a fraction of the shorter side
    float thickness = 0.2f;       // Ring: thickness as a fraction of the radius
    std::vector<Vector2> points;  // Polygon: convex, fractions of the canvas
};

struct ShapeSpec {
    int width = 64;
    int height = 64;
    float pixelsPerUnit = 64;
    Vector2 pivot{0.5f, 0.5f};
    std::vector<ShapePart> parts;

    ShapeSpec& Add(ShapePart part) {
        parts.push_back(std::move(part));
        return *this;
    }
    // Outlines every part.
    ShapeSpec& Outlined(Color color, float widthPixels);

    static ShapeSpec Box(Color fill, int width = 64, int height = 64);
    static ShapeSpec RoundedBox(Color fill, int width = 64, int height = 64, float corner = 0.25f);
    static ShapeSpec Circle(Color fill, int size = 64);
    static ShapeSpec SoftCircle(Color fill, int size = 64);
    static ShapeSpec Ring(Color fill, int size = 64, float thickness = 0.2f);
    static ShapeSpec Polygon(Color fill, std::vector<Vector2> points, int width = 64, int height = 64);
};

class SpriteRegistry {
public:
    // Replaces any sprite of that name.
    static void RegisterGenerated(std::string name, ShapeSpec spec);
    static void Register(std::string name, std::shared_ptr<Sprite> sprite);
    static bool Has(std::string_view name);
    // nullptr for an unknown name.
    static std::shared_ptr<Sprite> Get(std::string_view name);
    static std::vector<std::string> Names();
    // Draws a spec into a new texture (tests, one-off effects).
    static std::shared_ptr<Texture> Draw(const ShapeSpec& spec);
    // Back to the built-in table (engine reset).
    static void Reset();
};

}  // namespace engine
