#pragma once
// The generated icons' pieces: a filled part, a filled polygon, and the rounded tile the
// catalogues (spells, pets) draw their glyphs on.
//
//   engine::ShapeSpec spec = IconShapes::Tile(tint, {0, 0, 0, 0.55f}, 3);
//   spec.Add(IconShapes::Part(engine::ShapePart::Kind::Ellipse, {0.22f, 0.22f, 0.56f, 0.56f}, white));
//   engine::SpriteRegistry::RegisterGenerated(name, spec);
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/render/SpriteRegistry.h"

namespace IconShapes {

// One part of `kind` over `area` (fractions of the canvas), filled.
engine::ShapePart Part(engine::ShapePart::Kind kind, engine::Rect area, engine::Color fill);
// A filled convex polygon, its points fractions of the canvas.
engine::ShapePart Poly(std::vector<engine::Vector2> points, engine::Color fill);
// A 96-pixel canvas holding a rounded tile in `fill` framed by `frame`.
engine::ShapeSpec Tile(engine::Color fill, engine::Color frame, float frameWidth);

}  // namespace IconShapes
