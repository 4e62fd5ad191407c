#pragma once
// The attention marker a view shows while the player has something to do there: an object
// "PingSignal" with a ring "PingRing" and a dot "PingDot", shown and hidden by activation.
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace PingSignal {

inline constexpr const char* Name = "PingSignal";

// A marker under `parent`, anchored at its top-right corner, hidden.
engine::GameObject* Build(engine::Transform* parent, float size, engine::Vector2 offset = {-6, -6},
                          engine::Color color = {0.95f, 0.25f, 0.25f, 1}, const std::string& name = Name);

// The view's own child marker "PingSignal" (searched below `owner`), else a copy of
// `templateMarker` put under `owner`; none when neither exists.
engine::GameObject* FindOrCopy(engine::GameObject* owner, engine::GameObject* templateMarker);

}  // namespace PingSignal
