#pragma once
// Tweens bound to scene objects. Each one targets the object it changes (the
// GameObject for transform tweens, the component otherwise), so
// Tween::Kill(target) finds it and it dies silently with its target.
//
//   engine::Tweens::MoveY(transform(), 2.0f, 0.4f).SetEase(engine::Ease::OutCubic);
//   engine::Tweens::PunchScale(transform(), {0.2f, 0.2f, 0}, 0.25f, 8, 0.8f);
//   engine::Tweens::ShakePosition(world, 0.14f, 0.04f, 10, 42, true, true).SetEase(engine::Ease::OutExpo);
#include <initializer_list>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"

namespace engine {

class SpriteRenderer;
class Light2D;

namespace Tweens {

// World position.
Tween Move(Transform& t, Vector3 to, float duration);
Tween MoveX(Transform& t, float to, float duration);
Tween MoveY(Transform& t, float to, float duration);
// Local position.
Tween MoveLocal(Transform& t, Vector3 to, float duration);
Tween MoveLocalX(Transform& t, float to, float duration);
Tween MoveLocalY(Transform& t, float to, float duration);
// Local scale; the float form sets every axis.
Tween Scale(Transform& t, Vector3 to, float duration);
Tween Scale(Transform& t, float to, float duration);
Tween ScaleX(Transform& t, float to, float duration);
Tween ScaleY(Transform& t, float to, float duration);
// Local rotation about z in degrees, taken as given (no shortest-way wrap).
Tween RotateZ(Transform& t, float degrees, float duration);
// World position along a Catmull-Rom path through the points.
Tween Path(Transform& t, const std::vector<Vector3>& points, float duration, int resolution = 10);
Tween Path(Transform& t, std::initializer_list<Vector3> points, float duration, int resolution = 10);

// Punches of local position, local rotation (degrees) and local scale.
Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);

// Shakes of local position, local rotation and local scale. A single strength
// shakes x and y for position and scale, z for rotation.
Tween ShakePosition(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true, bool fullyRandom = false);
Tween ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true, bool fullyRandom = false);
Tween ShakeRotation(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true, bool fullyRandom = false);
Tween ShakeRotation(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true, bool fullyRandom = false);
Tween ShakeScale(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                 bool fadeOut = true, bool fullyRandom = false);
Tween ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                 bool fadeOut = true, bool fullyRandom = false);

// Camera: orthographic size (position tweens go through its transform).
Tween OrthoSize(Camera& camera, float to, float duration);

// Sprites: colour, and alpha alone.
Tween Tint(SpriteRenderer& sprite, engine::Color to, float duration);
Tween Fade(SpriteRenderer& sprite, float alpha, float duration);

// Lights: intensity.
Tween Intensity(Light2D& light, float to, float duration);

}  // namespace Tweens
}  // namespace engine
