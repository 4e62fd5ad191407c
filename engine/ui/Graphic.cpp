/*
 * Gives drawn widgets a box made on demand, a colour multiplied from its factors, and a hit test
 * that climbs the parents.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"

namespace engine {

// tint_ is left out, so a copy starts with a white tint.
Graphic::Graphic(const Graphic& o)
    : Component(o), color(o.color), raycastTarget(o.raycastTarget), maskable(o.maskable) {}

// Called for its side effect: it adds the RectTransform if the object has none.
void Graphic::Awake() { rectTransform(); }
void Graphic::OnEnable() { detail::LayoutInputChanged(this); }
void Graphic::OnDisable() { detail::LayoutInputChanged(this); }

RectTransform* Graphic::rectTransform() const {
    if (!gameObject()) return nullptr;
    if (auto* r = RectTransform::Of(gameObject())) return r;
    return gameObject()->AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    auto* r = RectTransform::Of(gameObject());
    return r ? r->canvas() : nullptr;
}

Color Graphic::EffectiveColor() const {
    Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    // Alphas multiply: colour 0.5, tint 0.5 and groups 0.5 give 0.125.
    c.a *= PanelGroup::EffectiveAlpha(gameObject());
    return c;
}

bool Graphic::ContainsScreenPoint(Vector2 screen) const {
    auto* r = RectTransform::Of(gameObject());
    if (!r || !r->ContainsScreenPoint(screen)) return false;
    if (!maskable) return true;
    // Starts at the parent, so a mask on this same object doesn't limit its hits. One enabled mask
    // that misses the point is enough to reject it.
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (auto* m = g->GetComponent<RectMask>(); m && m->enabled())
            if (auto* mr = RectTransform::Of(g); mr && !mr->ContainsScreenPoint(screen)) return false;
    }
    return true;
}

}  // namespace engine
