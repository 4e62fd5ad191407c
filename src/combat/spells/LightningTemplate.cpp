/*
 * Builds the strike's template in code and lays the designer's numbers over it. The template is
 * made on first request and kept in a static reference, and ApplyLightningDesignerData fetches it
 * the same way, so either function may be called first. StrikeTable links the data names to the
 * controller's fields.
 */
#include "combat/spells/LightningTemplate.h"

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PooledId.h"
#include "combat/spells/LightningController.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"

namespace spellfx {

engine::GameObject* LightningStrikeTemplate() {
    // A Ref and not a raw pointer: should the template be destroyed, get() gives null and the next
    // call builds a new one.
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

    // The light is a child object, so it can be moved to the enemy without moving the line.
    engine::GameObject* glow = engine::GameObject::CreateTemplate("ImpactLight");
    glow->transform().SetParent(&t->transform(), false);
    auto* light = glow->AddComponent<engine::Light2D>();
    light->color = engine::Color{0.75f, 0.88f, 1.0f, 1.0f};
    light->radius = 1.1f;
    light->intensity = 1.6f;
    light->sortingLayerName = "layer1";
    light->sortingOrder = 404;
    // Starts dark; AttachImpactLight switches it on at the hit.
    light->SetEnabled(false);

    auto* strike = t->AddComponent<LightningController>();
    // Set here so that Awake need not search the children; OnCloned maps it to each copy's own
    // light.
    strike->lightningLight = light;
    made = t;
    return t;
}

// The strike's fall, search, time and bolt shape, over the template's own values.
const MyGame::TuningTable<LightningController>& StrikeTable() {
    using Table = MyGame::TuningTable<LightningController>;
    // Built on the first call and then reused. Each row ties a data name to a member and its lower
    // and upper bound; searchRange, for instance, runs from 0.1 to 50, and its lower bound matches
    // the floor in ResolveLightningTarget.
    static const Table table{
        Table::Field("spawnHeight", &LightningController::spawnHeight, 0.0f, 50.0f),
        Table::Field("searchRange", &LightningController::searchRange, 0.1f, 50.0f),
        Table::Field("duration", &LightningController::duration, 0.05f, 10.0f),
        Table::Field("jaggedness", &LightningController::jaggedness, 0, 64),
        Table::Field("maxOffset", &LightningController::maxOffset, 0.0f, 10.0f),
        Table::Field("maxWidth", &LightningController::maxWidth, 0.0f, 5.0f),
        Table::Field("minWidth", &LightningController::minWidth, 0.0f, 5.0f),
    };
    return table;
}

// Writes to the template itself, so the numbers reach strikes cloned from it afterwards. The
// prefix picks out the strike's own entries in the data.
void ApplyLightningDesignerData(const MyGame::DataFile& d) {
    auto* s = LightningStrikeTemplate()->GetComponent<LightningController>();
    if (!s) return;
    MyGame::ApplyTuning(d, StrikeTable(), *s, "lightningStrike.");
}

}  // namespace spellfx
