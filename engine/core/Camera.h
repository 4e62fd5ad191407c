#pragma once
// Orthographic 2D camera. The one tagged "MainCamera" is Camera::main().
//
// The camera looks down -z at the plane of its transform's x/y; it shows
// orthographicSize world units above and below its centre, and as much
// either side as the screen's aspect allows. Screen points are pixels with
// the origin at the bottom-left (see engine/core/Screen.h); z is dropped.
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {

class Camera : public Behaviour<Camera> {
public:
    float orthographicSize = 5.0f;  // half the visible height in world units
    Color backgroundColor{0.1f, 0.12f, 0.16f, 1};
    int depth = 0;
    // Screen effects (post-processing volumes) drawn through this camera.
    bool renderPostProcessing = true;

    static Camera* main();

    // Screen size in pixels and width / height.
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The visible part of the world plane.
    Rect WorldRect() const;

private:
    void SetRegistered(bool joined) override;
};

}  // namespace engine
