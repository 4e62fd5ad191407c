#pragma once
// Small builders the spell templates share: generated looks, pooled roots, children, particles.
#include <algorithm>
#include <string>

#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"

namespace spellfx::tmpl {

// A generated look `units` world units across its longer side.
inline void Look(const std::string& name, engine::ShapeSpec spec, float units = 1) {
    spec.pixelsPerUnit = static_cast<float>(std::max(spec.width, spec.height)) / units;
    if (!engine::SpriteRegistry::Has(name)) engine::SpriteRegistry::RegisterGenerated(name, spec);
}

// A template root; with a tag it is handed out by the pool under that tag.
inline engine::GameObject* Pooled(const std::string& name, const std::string& tag, int prewarm) {
    engine::GameObject* t = engine::GameObject::CreateTemplate(name);
    if (!tag.empty()) {
        auto* id = t->AddComponent<PooledId>();
        id->tag = tag;
        id->prewarm = prewarm;
        id->expandable = true;
    }
    return t;
}

inline engine::GameObject* Child(engine::GameObject* parent, const std::string& name, engine::Vector3 at = {}) {
    engine::GameObject* c = engine::GameObject::CreateTemplate(name);
    c->transform().SetParent(&parent->transform(), false);
    c->transform().SetLocalPosition(at);
    return c;
}

inline engine::ParticleSystem* Particles(engine::GameObject* g, engine::Color color, float rate, float size,
                                         float speed, float radius, float lifetime, int maxParticles = 60) {
    auto* ps = g->AddComponent<engine::ParticleSystem>();
    ps->main.startColor = color;
    ps->main.startSize = engine::MinMaxFloat::Range(size * 0.6f, size);
    ps->main.startSpeed = engine::MinMaxFloat::Range(speed * 0.5f, speed);
    ps->main.startLifetime = engine::MinMaxFloat::Range(lifetime * 0.6f, lifetime);
    ps->main.maxParticles = maxParticles;
    ps->emission.rateOverTime = rate;
    ps->shape.radius = radius;
    ps->sortingLayerName = "layer1";
    ps->sortingOrder = 310;
    return ps;
}

// Builds a template once; later calls hand back the same one while it lives.
template <class F>
engine::GameObject* Once(engine::Ref<engine::GameObject>& slot, F make) {
    if (engine::GameObject* g = slot.get()) return g;
    engine::GameObject* g = make();
    slot = g;
    return g;
}

}  // namespace spellfx::tmpl
