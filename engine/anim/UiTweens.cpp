/*
 * Builds tweens for UI components from a getter lambda, a setter lambda, an end value and a
 * duration, then binds each tween to the component it writes. The getters read the live field and
 * the setters write it back, so the component itself holds the animated state. Punches and shakes
 * follow the same pattern, but pass through Vector3 on the way.
 */
#include "engine/anim/UiTweens.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine::Tweens {

// The setters hold raw pointers; the target check keeps them from running
// once the component is gone.

Tween Fade(PanelGroup& group, float alpha, float duration) {
    PanelGroup* g = &group;
    return Tween::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, duration).SetTarget(g);
}

// Animates the whole colour, alpha included. A Fade running on the same graphic writes the same
// alpha, so whichever setter runs later in a frame decides it.
Tween Tint(Graphic& graphic, engine::Color to, float duration) {
    Graphic* g = &graphic;
    return Tween::To([g] { return g->color; }, [g](engine::Color c) { g->color = c; }, to, duration).SetTarget(g);
}

Tween Fade(Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    return Tween::To([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, duration).SetTarget(g);
}

Tween AnchorPos(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* r = &rect;
    return Tween::To([r] { return r->anchoredPosition.value(); }, [r](Vector2 v) { r->anchoredPosition = v; }, to, duration)
        .SetTarget(r);
}

// The setter rebuilds the pair with the y read at that moment, so a separate y tween can run
// alongside. If that one has just set y to 40 and this step yields x = 50, the result is {50, 40}.
Tween AnchorPosX(RectTransform& rect, float to, float duration) {
    RectTransform* r = &rect;
    return Tween::To([r] { return r->anchoredPosition.x; }, [r](float x) { r->anchoredPosition = {x, r->anchoredPosition.y}; }, to, duration)
        .SetTarget(r);
}

Tween AnchorPosY(RectTransform& rect, float to, float duration) {
    RectTransform* r = &rect;
    return Tween::To([r] { return r->anchoredPosition.y; }, [r](float y) { r->anchoredPosition = {r->anchoredPosition.x, y}; }, to, duration)
        .SetTarget(r);
}

Tween SizeDelta(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* r = &rect;
    return Tween::To([r] { return r->sizeDelta.value(); }, [r](Vector2 v) { r->sizeDelta = v; }, to, duration).SetTarget(r);
}

// The 2D position is widened to Vector3 for Tween::Punch and narrowed again in the setter, which
// discards z.
Tween PunchAnchorPos(RectTransform& rect, Vector2 punch, float duration, int vibrato, float elasticity) {
    RectTransform* r = &rect;
    return Tween::Punch([r] { return Vector3(r->anchoredPosition.value()); },
                        [r](Vector3 v) { r->anchoredPosition = Vector2(v); }, punch, duration, vibrato, elasticity)
        .SetTarget(r);
}

Tween ShakeAnchorPos(RectTransform& rect, float duration, Vector2 strength, int vibrato, float randomness,
                     bool fadeOut, bool fullyRandom) {
    RectTransform* r = &rect;
    return Tween::Shake([r] { return Vector3(r->anchoredPosition.value()); },
                        [r](Vector3 v) { r->anchoredPosition = Vector2(v); }, duration, strength, vibrato, randomness,
                        fadeOut, fullyRandom)
        .SetTarget(r);
}

}  // namespace engine::Tweens
