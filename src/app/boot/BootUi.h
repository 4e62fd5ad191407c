#pragma once
// Widget builders shared by the boot overlay and the game scene's loading
// screen: a full-screen overlay canvas and a loading bar with its label.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Canvas;
class Label;
class Slider;
}  // namespace engine

namespace MyGame::BootUi {

inline constexpr engine::Color Backdrop{0.07f, 0.08f, 0.12f, 1.0f};
inline constexpr engine::Color BarBack{0.16f, 0.18f, 0.25f, 1.0f};
inline constexpr engine::Color BarFill{0.98f, 0.73f, 0.25f, 1.0f};
inline constexpr engine::Color TextLight{0.95f, 0.93f, 0.86f, 1.0f};

// A root overlay canvas scaled from 1080 x 1920, with a panel group and an
// opaque backdrop.
engine::Canvas* CreateOverlayCanvas(const std::string& name, int sortingOrder, bool backdrop);
// A centred label of the given box at (x, y).
engine::Label* CreateLabel(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                           bool bold, engine::Vector2 position, engine::Vector2 box);
// A non-interactive bar whose fill is a horizontally filled image.
engine::Slider* CreateLoadingBar(engine::Transform* parent, const std::string& name, engine::Vector2 position,
                                 engine::Vector2 size);

}  // namespace MyGame::BootUi
