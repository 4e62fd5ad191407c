#pragma once
// Tweens bound to widgets. Each targets the component it changes, so
// Tween::Kill(rectTransform) (or the graphic, or the group) finds it and it
// dies silently with it. Scale and rotation of a widget go through its
// Transform with the helpers in Tweens.h.
//
//   engine::Tweens::Fade(*group, 0.0f, 0.22f).SetUpdate(true);
//   engine::Tweens::AnchorPosY(*rect, rect->anchoredPosition.y + 40, d).SetEase(engine::Ease::OutCubic);
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"

namespace engine {

class Graphic;
class PanelGroup;
class RectTransform;

namespace Tweens {

Tween Fade(PanelGroup& group, float alpha, float duration);
// Colour of an image or label, and its alpha alone.
Tween Tint(Graphic& graphic, engine::Color to, float duration);
Tween Fade(Graphic& graphic, float alpha, float duration);

Tween AnchorPos(RectTransform& rect, Vector2 to, float duration);
Tween AnchorPosX(RectTransform& rect, float to, float duration);
Tween AnchorPosY(RectTransform& rect, float to, float duration);
Tween SizeDelta(RectTransform& rect, Vector2 to, float duration);
Tween PunchAnchorPos(RectTransform& rect, Vector2 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween ShakeAnchorPos(RectTransform& rect, float duration, Vector2 strength, int vibrato = 10, float randomness = 90,
                     bool fadeOut = true, bool fullyRandom = false);

}  // namespace Tweens
}  // namespace engine
