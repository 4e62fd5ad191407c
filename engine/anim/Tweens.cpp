/*
 * Builds tweens for transforms, cameras, sprites and lights by pairing a getter with a setter and
 * handing them to the generic factories of Tween; path tweens need a setter alone. The closures
 * hold a raw pointer to the animated object, so each tween passes through Bound, directly or by
 * way of an overload, to tie it to a target whose destruction ends it. Transform tweens are bound
 * to the owning GameObject, the others to the component itself, and Tween::Kill must be given that
 * same object to find them.
 */
#include "engine/anim/Tweens.h"

#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::Tweens {
namespace {

// The transform lives inside its GameObject, which is the target: the target
// check keeps the raw pointer from being used after a destroy.
Tween Bound(Tween t, const Object* target) { return t.SetTarget(target); }

}  // namespace

// Works in world space and writes all three axes on each step, so it overrides a MoveX or MoveY
// running on the same transform.
Tween Move(Transform& t, Vector3 to, float duration) {
    Transform* p = &t;
    return Bound(Tween::To([p] { return p->position(); }, [p](Vector3 v) { p->SetPosition(v); }, to, duration),
                 t.gameObject());
}

Tween MoveX(Transform& t, float to, float duration) {
    Transform* p = &t;
    return Bound(Tween::To([p] { return p->position().x; },
                           [p](float x) {
                               // The position is read afresh on each step and only x replaced, so
                               // y and z changes made elsewhere survive and MoveY can run
                               // alongside. With the transform at (1, 2, 0), a tweened x of 5
                               // writes (5, 2, 0).
                               Vector3 v = p->position();
                               v.x = x;
                               p->SetPosition(v);
                           },
                           to, duration),
                 t.gameObject());
}

Tween MoveY(Transform& t, float to, float duration) {
    Transform* p = &t;
    return Bound(Tween::To([p] { return p->position().y; },
                           [p](float y) {
                               Vector3 v = p->position();
                               v.y = y;
                               p->SetPosition(v);
                           },
                           to, duration),
                 t.gameObject());
}

// The end value is in the parent's space, so the transform still follows a parent that moves
// meanwhile; Move heads for a fixed world point instead.
Tween MoveLocal(Transform& t, Vector3 to, float duration) {
    Transform* p = &t;
    return Bound(
        Tween::To([p] { return p->localPosition(); }, [p](Vector3 v) { p->SetLocalPosition(v); }, to, duration),
        t.gameObject());
}

Tween MoveLocalX(Transform& t, float to, float duration) {
    Transform* p = &t;
    return Bound(Tween::To([p] { return p->localPosition().x; },
                           [p](float x) {
                               // Read, change one axis, write back: a vector captured when the
                               // tween was made would undo a MoveLocalY running at the same time.
                               Vector3 v = p->localPosition();
                               v.x = x;
                               p->SetLocalPosition(v);
                           },
                           to, duration),
                 t.gameObject());
}

Tween MoveLocalY(Transform& t, float to, float duration) {
    Transform* p = &t;
    return Bound(Tween::To([p] { return p->localPosition().y; },
                           [p](float y) {
                               Vector3 v = p->localPosition();
                               v.y = y;
                               p->SetLocalPosition(v);
                           },
                           to, duration),
                 t.gameObject());
}

Tween Scale(Transform& t, Vector3 to, float duration) {
    Transform* p = &t;
    return Bound(Tween::To([p] { return p->localScale(); }, [p](Vector3 v) { p->SetLocalScale(v); }, to, duration),
                 t.gameObject());
}

// Sets z as well: 1.3 becomes (1.3, 1.3, 1.3). Use the vector overload to keep a different z.
Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vector3{to, to, to}, duration); }

Tween ScaleX(Transform& t, float to, float duration) {
    Transform* p = &t;
    return Bound(Tween::To([p] { return p->localScale().x; },
                           [p](float x) {
                               // Taking the current scale each time lets ScaleX and ScaleY run
                               // together with separate durations or eases.
                               Vector3 v = p->localScale();
                               v.x = x;
                               p->SetLocalScale(v);
                           },
                           to, duration),
                 t.gameObject());
}

Tween ScaleY(Transform& t, float to, float duration) {
    Transform* p = &t;
    return Bound(Tween::To([p] { return p->localScale().y; },
                           [p](float y) {
                               Vector3 v = p->localScale();
                               v.y = y;
                               p->SetLocalScale(v);
                           },
                           to, duration),
                 t.gameObject());
}

// The angle is tweened as a plain number, with no search for the shorter way round: from a reading
// of 350 to an end of 10 the value falls by 340 instead of rising by 20.
Tween RotateZ(Transform& t, float degrees, float duration) {
    Transform* p = &t;
    return Bound(
        Tween::To([p] { return p->localRotationZ(); }, [p](float z) { p->SetLocalRotationZ(z); }, degrees, duration),
        t.gameObject());
}

// Points are world positions. No getter is passed, so the curve begins at the first point and not
// where the transform stands; pass the current position first to avoid a jump.
Tween Path(Transform& t, const std::vector<Vector3>& points, float duration, int resolution) {
    Transform* p = &t;
    return Bound(Tween::Path([p](Vector3 v) { p->SetPosition(v); }, points, duration, resolution), t.gameObject());
}

Tween Path(Transform& t, std::initializer_list<Vector3> points, float duration, int resolution) {
    Transform* p = &t;
    return Bound(Tween::Path([p](Vector3 v) { p->SetPosition(v); }, points, duration, resolution), t.gameObject());
}

namespace {
// These helpers return std::function because Punch and Shake take that type, while Tween::To
// accepts bare lambdas. The pointer is captured by value, so the closure outlives this call, but
// the resulting tween must still go through Bound.
std::function<Vector3()> LocalPos(Transform* p) {
    return [p] { return p->localPosition(); };
}
std::function<void(Vector3)> SetLocalPos(Transform* p) {
    return [p](Vector3 v) { p->SetLocalPosition(v); };
}
std::function<Vector3()> LocalEuler(Transform* p) {
    return [p] { return p->localEulerAngles(); };
}
std::function<void(Vector3)> SetLocalEuler(Transform* p) {
    return [p](Vector3 v) { p->SetLocalEulerAngles(v); };
}
std::function<Vector3()> LocalScale(Transform* p) {
    return [p] { return p->localScale(); };
}
std::function<void(Vector3)> SetLocalScale(Transform* p) {
    return [p](Vector3 v) { p->SetLocalScale(v); };
}
}  // namespace

// The punch is an offset in local space, not a destination.
Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Bound(Tween::Punch(LocalPos(&t), SetLocalPos(&t), punch, duration, vibrato, elasticity), t.gameObject());
}

Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Bound(Tween::Punch(LocalEuler(&t), SetLocalEuler(&t), punch, duration, vibrato, elasticity),
                 t.gameObject());
}

Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Bound(Tween::Punch(LocalScale(&t), SetLocalScale(&t), punch, duration, vibrato, elasticity),
                 t.gameObject());
}

Tween ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut,
                    bool fullyRandom) {
    // Zero z strength keeps the shake in the plane: 0.5 becomes (0.5, 0.5, 0), leaving depth
    // alone.
    return ShakePosition(t, duration, Vector3{strength, strength, 0}, vibrato, randomness, fadeOut, fullyRandom);
}

Tween ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                    bool fullyRandom) {
    return Bound(Tween::Shake(LocalPos(&t), SetLocalPos(&t), duration, strength, vibrato, randomness, fadeOut,
                              fullyRandom),
                 t.gameObject());
}

Tween ShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut,
                    bool fullyRandom) {
    // Strength on z alone selects the side-to-side swing of Tween::Shake, so the object rocks
    // about z without tilting on x or y.
    return ShakeRotation(t, duration, Vector3{0, 0, strength}, vibrato, randomness, fadeOut, fullyRandom);
}

// Giving strength on more than one axis leaves that single-axis mode, and z then swings with y.
Tween ShakeRotation(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                    bool fullyRandom) {
    return Bound(Tween::Shake(LocalEuler(&t), SetLocalEuler(&t), duration, strength, vibrato, randomness, fadeOut,
                              fullyRandom),
                 t.gameObject());
}

Tween ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut,
                 bool fullyRandom) {
    // Unlike the uniform Scale overload, this leaves z out.
    return ShakeScale(t, duration, Vector3{strength, strength, 0}, vibrato, randomness, fadeOut, fullyRandom);
}

Tween ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                 bool fullyRandom) {
    return Bound(Tween::Shake(LocalScale(&t), SetLocalScale(&t), duration, strength, vibrato, randomness, fadeOut,
                              fullyRandom),
                 t.gameObject());
}

// The camera component is the target here, so killing by its GameObject does not match this tween.
Tween OrthoSize(Camera& camera, float to, float duration) {
    Camera* c = &camera;
    return Bound(Tween::To([c] { return c->orthographicSize; }, [c](float s) { c->orthographicSize = s; }, to,
                           duration),
                 c);
}

// Tweens alpha along with the colour channels, so the alpha in the end colour matters, and a Fade
// on the same sprite competes for it.
Tween Tint(SpriteRenderer& sprite, engine::Color to, float duration) {
    SpriteRenderer* s = &sprite;
    return Bound(Tween::To([s] { return s->color; }, [s](engine::Color c) { s->color = c; }, to, duration), s);
}

// Touches only alpha, so code changing the red, green or blue of the sprite can run at the same
// time.
Tween Fade(SpriteRenderer& sprite, float alpha, float duration) {
    SpriteRenderer* s = &sprite;
    return Bound(Tween::To([s] { return s->color.a; }, [s](float a) { s->color.a = a; }, alpha, duration), s);
}

// Bound to the light component, which is also the object to pass to Tween::Kill or IsTweening.
Tween Intensity(Light2D& light, float to, float duration) {
    Light2D* l = &light;
    return Bound(Tween::To([l] { return l->intensity; }, [l](float v) { l->intensity = v; }, to, duration), l);
}

}  // namespace engine::Tweens
