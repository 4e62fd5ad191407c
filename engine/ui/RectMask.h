#pragma once
// Clips the widgets below it to its box: they draw only inside it and catch
// the pointer only inside it. Nested masks clip to their intersection.
#include "engine/core/GameObject.h"

namespace engine {

class RectMask final : public Cloneable<RectMask> {};

}  // namespace engine
