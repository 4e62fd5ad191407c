#pragma once
// Orthographic 2D camera. The one tagged "MainCamera" is Camera::main().
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"

namespace engine {

class Camera : public Behaviour<Camera> {
public:
    float orthographicSize = 5.0f;  // half the visible height in world units
    Color backgroundColor{0.1f, 0.12f, 0.16f, 1};
    int depth = 0;

    static Camera* main();
};

}  // namespace engine
