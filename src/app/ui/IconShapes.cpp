/*
 * Builds the basic parts and the framed tile from which icon shapes are put together.
 */
#include "app/ui/IconShapes.h"

#include <utility>

namespace IconShapes {

engine::ShapePart Part(engine::ShapePart::Kind kind, engine::Rect area, engine::Color fill) {
    engine::ShapePart p;
    p.kind = kind;
    p.area = area;
    p.fill = fill;
    return p;
}

engine::ShapePart Poly(std::vector<engine::Vector2> points, engine::Color fill) {
    engine::ShapePart p;
    p.kind = engine::ShapePart::Kind::Polygon;
    p.points = std::move(points);
    p.fill = fill;
    return p;
}

engine::ShapeSpec Tile(engine::Color fill, engine::Color frame, float frameWidth) {
    engine::ShapeSpec spec;
    spec.width = spec.height = 96;
    // The box runs from 0.04 to 0.96 both ways, leaving an equal margin of about 4 pixels of the
    // 96 on each side.
    engine::ShapePart tile = Part(engine::ShapePart::Kind::Box, {0.04f, 0.04f, 0.92f, 0.92f}, fill);
    tile.corner = 0.22f;
    tile.outline = frame;
    tile.outlineWidth = frameWidth;
    spec.Add(std::move(tile));
    return spec;
}

}  // namespace IconShapes
