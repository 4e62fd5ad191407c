#include "combat/spells/LightningTemplate.h"

#include "app/data/DataFile.h"
#include "app/pools/PooledId.h"
#include "combat/spells/LightningController.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"

namespace spellfx {

engine::GameObject* LightningStrikeTemplate() {
    static engine::Ref<engine::GameObject> made;
    if (engine::GameObject* g = made.get()) return g;
    engine::GameObject* t = engine::GameObject::CreateTemplate("LightningStrike");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "LightningStrike";
    id->prewarm = 4;
    id->expandable = true;

    auto* line = t->AddComponent<engine::LineRenderer>();
    line->startColor = engine::Color{1.0f, 1.0f, 0.92f, 1.0f};
    line->endColor = engine::Color{0.7f, 0.88f, 1.0f, 0.95f};
    line->sortingLayerName = "layer1";
    line->sortingOrder = 405;

    engine::GameObject* glow = engine::GameObject::CreateTemplate("ImpactLight");
    glow->transform().SetParent(&t->transform(), false);
    auto* light = glow->AddComponent<engine::Light2D>();
    light->color = engine::Color{0.75f, 0.88f, 1.0f, 1.0f};
    light->radius = 1.1f;
    light->intensity = 1.6f;
    light->sortingLayerName = "layer1";
    light->sortingOrder = 404;
    light->SetEnabled(false);

    auto* strike = t->AddComponent<LightningController>();
    strike->lightningLight = light;
    made = t;
    return t;
}

void ApplyLightningDesignerData(const MyGame::DataFile& d) {
    auto* s = LightningStrikeTemplate()->GetComponent<LightningController>();
    if (!s) return;
    s->spawnHeight = d.Get<float>("lightningStrike.spawnHeight", s->spawnHeight, 0, 50);
    s->searchRange = d.Get<float>("lightningStrike.searchRange", s->searchRange, 0.1f, 50);
    s->duration = d.Get<float>("lightningStrike.duration", s->duration, 0.05f, 10);
    s->jaggedness = d.Get<int>("lightningStrike.jaggedness", s->jaggedness, 0, 64);
    s->maxOffset = d.Get<float>("lightningStrike.maxOffset", s->maxOffset, 0, 10);
    s->maxWidth = d.Get<float>("lightningStrike.maxWidth", s->maxWidth, 0, 5);
    s->minWidth = d.Get<float>("lightningStrike.minWidth", s->minWidth, 0, 5);
}

}  // namespace spellfx
