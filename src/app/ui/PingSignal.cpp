/*
 * Makes an attention marker out of two stretched images, a ring with a dot inside, and hands it
 * back hidden for the view to switch on. The sprites are generated in white on first need and
 * tinted by the image colour, so one pair serves markers of different colours. FindOrCopy searches
 * by the fixed name from the header, so a marker built under another name is not found by it.
 */
#include "app/ui/PingSignal.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace PingSignal {

namespace {

const std::string& RingSprite() {
    static const std::string name = "PingSignalRing";
    if (!engine::SpriteRegistry::Has(name))
        engine::SpriteRegistry::RegisterGenerated(name, engine::ShapeSpec::Ring(engine::Color::White(), 64, 0.22f));
    return name;
}

const std::string& DotSprite() {
    static const std::string name = "PingSignalDot";
    if (!engine::SpriteRegistry::Has(name))
        engine::SpriteRegistry::RegisterGenerated(name, engine::ShapeSpec::Circle(engine::Color::White(), 64));
    return name;
}

engine::Image* Part(const char* name, engine::Transform* parent, float inset, const std::string& sprite,
                    engine::Color color) {
    auto* rt = engine::GameObject::Create(name, parent)->AddComponent<engine::RectTransform>();
    rt->StretchToParent({inset, inset}, {-inset, -inset});
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->spriteName = sprite;
    image->color = color;
    image->raycastTarget = false;
    return image;
}

}  // namespace

engine::GameObject* Build(engine::Transform* parent, float size, engine::Vector2 offset, engine::Color color,
                          const std::string& name) {
    auto* rt = engine::GameObject::Create(name, parent)->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    rt->anchoredPosition = offset;
    rt->sizeDelta = {size, size};
    Part("PingRing", &rt->transform(), 0, RingSprite(), color);
    // The inset is taken off each side: at size 50 it is 14, which leaves a dot 22 across.
    Part("PingDot", &rt->transform(), size * 0.28f, DotSprite(), color);
    rt->gameObject()->SetActive(false);
    return rt->gameObject();
}

engine::GameObject* FindOrCopy(engine::GameObject* owner, engine::GameObject* templateMarker) {
    if (!owner) return nullptr;
    if (engine::Transform* own = owner->transform().FindDeep(Name)) return own->gameObject();
    if (!templateMarker) return nullptr;
    engine::GameObject* copy = engine::Instantiate(templateMarker, &owner->transform(), false);
    // The copy takes the name searched for above, so the next call finds it and does not add a
    // second one.
    copy->SetName(Name);
    copy->SetActive(false);
    return copy;
}

}  // namespace PingSignal
