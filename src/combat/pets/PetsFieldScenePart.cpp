// The pets on the field: the wall's container with its left and right anchors by the
// archer, the running deer and fox, the hawk's own figure (a generated bird with a wing-beat), the frost wisp's
// shield glow, the pixie's beam texture and the sparks with their trail at its end, the moth's
// glow and the motes of its draw, and the wall tuning of pets.json "field". Once the anchors exist the
// equipped pets are placed again, so figures made when the manager woke move onto them.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/IconShapes.h"
#include "combat/archer/Archer.h"
#include "combat/pets/DeerChargePassive.h"
#include "combat/pets/PixieLaserPassive.h"
#include "combat/pets/SpiritMothPassive.h"
#include "combat/pets/WispAgent.h"
#include "combat/pets/WispShieldPassive.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "pets/PetCatalog.h"
#include "pets/PetManager.h"

namespace {

using K = engine::ShapePart::Kind;

using IconShapes::Poly;
engine::ShapePart Oval(engine::Rect area, engine::Color fill) { return IconShapes::Part(K::Ellipse, area, fill); }

// A hawk seen from the front, wings up or down: the wing-beat is the two frames.
engine::ShapeSpec HawkShape(bool wingsUp) {
    const engine::Color body{0.45f, 0.62f, 0.85f, 1}, wing{0.35f, 0.5f, 0.78f, 1}, beak{1, 0.75f, 0.2f, 1};
    engine::ShapeSpec spec;
    spec.width = spec.height = 64;
    spec.pixelsPerUnit = 48;
    const float tip = wingsUp ? 0.92f : 0.3f;
    spec.Add(Poly({{0.42f, 0.55f}, {0.02f, tip}, {0.1f, 0.45f}}, wing))
        .Add(Poly({{0.58f, 0.55f}, {0.98f, tip}, {0.9f, 0.45f}}, wing))
        .Add(Oval({0.34f, 0.18f, 0.32f, 0.5f}, body))
        .Add(Oval({0.38f, 0.58f, 0.24f, 0.24f}, body))
        .Add(Poly({{0.46f, 0.64f}, {0.54f, 0.64f}, {0.5f, 0.54f}}, beak))
        .Add(Oval({0.42f, 0.7f, 0.05f, 0.05f}, {0.08f, 0.06f, 0.1f, 1}))
        .Add(Oval({0.53f, 0.7f, 0.05f, 0.05f}, {0.08f, 0.06f, 0.1f, 1}));
    return spec;
}

engine::GameObject* HawkFigureTemplate() {
    engine::SpriteRegistry::RegisterGenerated("PetHawkWingsUp", HawkShape(true));
    engine::SpriteRegistry::RegisterGenerated("PetHawkWingsDown", HawkShape(false));
    auto* t = engine::GameObject::CreateTemplate("StormHawkFigure");
    auto* look = t->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("PetHawkWingsUp");
    look->sortingLayerName = "layer1";
    look->sortingOrder = 20;
    auto fly = engine::AnimationClip::Create("StormHawk_Fly", 0.36f, true);
    fly->AddSprite(0, engine::SpriteRegistry::Get("PetHawkWingsUp"))
        .AddSprite(0.18f, engine::SpriteRegistry::Get("PetHawkWingsDown"));
    auto controller = engine::AnimatorController::Create("StormHawk");
    controller->AddState("Fly", fly);
    t->AddComponent<engine::Animator>()->SetController(controller);
    return t;
}

// The glow that travels with the frost wisp while it shields.
engine::GameObject* ShieldGlowTemplate() {
    engine::ShapeSpec glow = engine::ShapeSpec::SoftCircle({0.6f, 0.9f, 1.0f, 0.75f}, 64);
    glow.pixelsPerUnit = 20;
    engine::SpriteRegistry::RegisterGenerated("PetShieldGlow", glow);
    auto* t = engine::GameObject::CreateTemplate("WispShieldGlow");
    auto* look = t->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("PetShieldGlow");
    look->sortingLayerName = "layer1";
    look->sortingOrder = 19;
    return t;
}

// Sparks where the pixie's beam meets the ground.
engine::GameObject* LaserImpactTemplate() {
    auto* t = engine::GameObject::CreateTemplate("PixieLaserImpact");
    auto* ps = t->AddComponent<engine::ParticleSystem>();
    ps->main.loop = true;
    ps->main.duration = 0.4f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.15f, 0.3f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.6f, 1.4f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.05f, 0.1f);
    ps->main.startColor = engine::MinMaxColor::TwoColors({1, 0.95f, 0.6f, 1}, {0.7f, 0.95f, 1, 1});
    ps->main.simulationSpace = engine::SimulationSpace::World;
    ps->emission.rateOverTime = 40;
    ps->shape.radius = 0.12f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between({1, 1, 1, 1}, {1, 1, 1, 0});
    ps->sortingLayerName = "layer1";
    ps->sortingOrder = 102;
    // A ribbon behind the beam's end as it sweeps, handed out by its pool per sweep.
    auto* group = engine::GameObject::Create("Container", &t->transform());
    auto* trail = group->AddComponent<engine::TrailRenderer>();
    trail->time = 0.25f;
    trail->startWidth = 0.12f;
    trail->endWidth = 0;
    trail->colorGradient = engine::Gradient::Between({1, 0.95f, 0.65f, 0.9f}, {0.7f, 0.95f, 1, 0});
    trail->sortingLayerName = "layer1";
    trail->sortingOrder = 101;
    return t;
}

// Motes that burst at the soul vessel when the moth arrives.
engine::GameObject* MothDrawEffectTemplate() {
    auto* t = engine::GameObject::CreateTemplate("SpiritMothDrawFx");
    auto* ps = t->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.4f, 0.7f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.5f, 1.6f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.06f, 0.14f);
    ps->main.startColor = engine::MinMaxColor::TwoColors({1, 0.95f, 0.6f, 1}, {0.75f, 0.9f, 1, 1});
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 24}};
    ps->shape.radius = 0.2f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between({1, 1, 1, 1}, {1, 1, 1, 0});
    ps->sortingLayerName = "layer1";
    ps->sortingOrder = 40;
    return t;
}

// The beam's texture: soft diagonal bands, so a scroll across the line reads as a flow along it.
void RegisterBeamTexture() {
    engine::ShapeSpec spec;
    spec.width = 64;
    spec.height = 16;
    spec.pixelsPerUnit = 64;
    engine::ShapePart base;
    base.kind = K::Box;
    base.fill = {1, 1, 1, 0.7f};
    spec.Add(base);
    for (float x = -0.25f; x < 1.0f; x += 0.25f)
        spec.Add(Poly({{x, 0}, {x + 0.1f, 0}, {x + 0.35f, 1}, {x + 0.25f, 1}}, {1, 1, 1, 1}));
    engine::SpriteRegistry::RegisterGenerated("PixieLaserBeamTexture", spec);
}

// The stag running across the field, seen from the side, and the dust it raises.
void RegisterDeerAgentSprite() {
    const engine::Color coat{0.75f, 0.6f, 0.4f, 1}, antler{0.92f, 0.86f, 0.72f, 1}, dark{0.35f, 0.25f, 0.18f, 1};
    engine::ShapeSpec spec;
    spec.width = 96;
    spec.height = 72;
    spec.pixelsPerUnit = 110;
    spec.Add(Oval({0.2f, 0.35f, 0.55f, 0.3f}, coat))
        .Add(Poly({{0.25f, 0.4f}, {0.2f, 0.05f}, {0.28f, 0.05f}, {0.33f, 0.4f}}, dark))
        .Add(Poly({{0.6f, 0.4f}, {0.58f, 0.05f}, {0.66f, 0.05f}, {0.68f, 0.4f}}, dark))
        .Add(Poly({{0.68f, 0.55f}, {0.8f, 0.78f}, {0.88f, 0.72f}, {0.76f, 0.5f}}, coat))
        .Add(Oval({0.8f, 0.66f, 0.16f, 0.14f}, coat))
        .Add(Poly({{0.84f, 0.78f}, {0.78f, 0.98f}, {0.82f, 0.98f}, {0.87f, 0.8f}}, antler))
        .Add(Poly({{0.9f, 0.78f}, {0.96f, 0.97f}, {0.99f, 0.95f}, {0.93f, 0.78f}}, antler));
    engine::SpriteRegistry::RegisterGenerated("PetDeerAgent", spec);
}

// The fox kit running after the goblin, seen from the side, nose to the right.
void RegisterFoxAgentSprite() {
    const engine::Color coat{0.95f, 0.52f, 0.2f, 1}, light{1, 0.92f, 0.82f, 1}, dark{0.3f, 0.16f, 0.1f, 1};
    engine::ShapeSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.pixelsPerUnit = 50;  // under the wall container, a third of world size
    spec.Add(Poly({{0.02f, 0.55f}, {0.2f, 0.38f}, {0.34f, 0.5f}, {0.16f, 0.72f}}, coat))
        .Add(Poly({{0.02f, 0.55f}, {0.08f, 0.5f}, {0.12f, 0.64f}}, light))
        .Add(Oval({0.22f, 0.28f, 0.5f, 0.32f}, coat))
        .Add(Poly({{0.3f, 0.32f}, {0.26f, 0.04f}, {0.33f, 0.04f}, {0.38f, 0.32f}}, dark))
        .Add(Poly({{0.58f, 0.32f}, {0.58f, 0.04f}, {0.65f, 0.04f}, {0.66f, 0.32f}}, dark))
        .Add(Oval({0.62f, 0.42f, 0.24f, 0.26f}, coat))
        .Add(Poly({{0.8f, 0.5f}, {0.99f, 0.46f}, {0.82f, 0.42f}}, light))
        .Add(Poly({{0.66f, 0.62f}, {0.7f, 0.9f}, {0.76f, 0.64f}}, coat))
        .Add(Poly({{0.74f, 0.62f}, {0.8f, 0.88f}, {0.84f, 0.6f}}, coat))
        .Add(Oval({0.76f, 0.54f, 0.04f, 0.05f}, dark));
    engine::SpriteRegistry::RegisterGenerated("PetFoxAgent", spec);
}

engine::GameObject* DustPuffTemplate() {
    auto* t = engine::GameObject::CreateTemplate("PetDustPuff");
    auto* ps = t->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.2f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.25f, 0.45f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.4f, 1.0f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.08f, 0.16f);
    ps->main.startColor = engine::MinMaxColor::TwoColors({0.85f, 0.78f, 0.62f, 0.9f}, {0.7f, 0.62f, 0.5f, 0.8f});
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 14}};
    ps->shape.radius = 0.15f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between({1, 1, 1, 1}, {1, 1, 1, 0});
    ps->sortingLayerName = "layer1";
    ps->sortingOrder = 30;
    return t;
}

engine::GameObject* Anchor(const char* name, engine::Transform* parent, engine::Vector3 local) {
    auto* a = engine::GameObject::Create(name, parent);
    a->transform().SetLocalPosition(local);
    return a;
}

// The moth's way to the flask. The flask stands in the top left corner, and the moth's own
// arc comes in from the vessel's left, off the screen: this way rises beside the wall, hovers
// by the bottle and dives in. Its points ride on the vessel, so they follow the flask.
SpiritMothFlightPath* BuildMothFlightPath(const MyGame::DataFile& data, const std::string& vesselTag) {
    engine::GameObject* vessel = engine::GameObject::FindWithTag(vesselTag);
    if (!vessel) return nullptr;
    auto point = [&](const char* name, const char* key, engine::Vector3 fallback) {
        const std::vector<float> at = data.Numbers<float>(key, -20.0f, 20.0f);
        return Anchor(name, &vessel->transform(), at.size() >= 2 ? engine::Vector3{at[0], at[1], 0} : fallback);
    };
    auto* path = engine::GameObject::Create("SpiritMothFlightPath", &vessel->transform())->AddComponent<SpiritMothFlightPath>();
    path->travelWaypoints = {point("SpiritMothWaypoint", "field.mothFlightWaypoint", {1.7f, -3.0f, 0})};
    path->hoverAnchor = point("SpiritMothHover", "field.mothFlightHover", {1.3f, -0.9f, 0});
    return path;
}

// After the archer (41) and the spells' field (160): the anchors stand by the archer.
// The pets' container's scale against the wall.
struct PetFieldScale {
    float scale = 0.33f;
};

const MyGame::TuningTable<PetFieldScale>& PetFieldScaleTable() {
    using Table = MyGame::TuningTable<PetFieldScale>;
    static const Table table{Table::Field("scale", &PetFieldScale::scale, 0.01f, 10.0f)};
    return table;
}

MyGame::ScenePart petsField("TD", 165, "PetsField", [](engine::Scene&) {
    PetManager* pets = PetManager::Instance;
    if (!pets) return;
    const MyGame::DataFile data{std::string(PetCatalog::FileName)};
    pets->SetWallTuning(ReadPetWallTuning(data));

    // The container stands on the archer, scaled to the wall: the pets' own placements
    // (pets.json "worldSpawn") and the spacing are in its units.
    engine::Transform* container = pets->GetWorldSpawnContainer();
    const Archer* archer = Archer::Instance;
    container->SetPosition(archer ? archer->transform().position() : engine::Vector3{0, 0, 0});
    PetFieldScale fieldScale;
    MyGame::ApplyTuning(data, PetFieldScaleTable(), fieldScale, "field.");
    const float scale = fieldScale.scale;
    container->SetLocalScale({scale, scale, 1});
    const std::vector<float> left = data.Numbers<float>("field.anchorLeft", -100.0f, 100.0f);
    const std::vector<float> right = data.Numbers<float>("field.anchorRight", -100.0f, 100.0f);
    engine::GameObject* anchorLeft = Anchor("PetAnchorLeft", container, left.size() >= 2 ? engine::Vector3{left[0], left[1], 0}
                                                                                        : engine::Vector3{-1.8f, 0.1f, 0});
    engine::GameObject* anchorRight = Anchor("PetAnchorRight", container, right.size() >= 2 ? engine::Vector3{right[0], right[1], 0}
                                                                                           : engine::Vector3{1.8f, 0.1f, 0});
    pets->SetWallAnchors(anchorLeft, anchorRight);

    // Templates outlive the scene: made once per process.
    static engine::Ref<engine::GameObject> hawk, glow, sparks, dust, mothFx;
    static std::shared_ptr<engine::Material> beamLook, mothGlow;
    if (!dust) dust = DustPuffTemplate();
    if (!mothFx) mothFx = MothDrawEffectTemplate();
    if (!engine::SpriteRegistry::Has("PixieLaserBeamTexture")) RegisterBeamTexture();
    if (!beamLook) beamLook = engine::Material::Create("PixieLaserBeam", engine::SpriteRegistry::Get("PixieLaserBeamTexture"));
    if (!mothGlow) mothGlow = engine::Material::Create("SpiritMothGlow", nullptr, {1, 0.95f, 0.55f, 1});
    if (!engine::SpriteRegistry::Has("PetDeerAgent")) RegisterDeerAgentSprite();
    if (!engine::SpriteRegistry::Has("PetFoxAgent")) RegisterFoxAgentSprite();
    if (!hawk) hawk = HawkFigureTemplate();
    if (!glow) glow = ShieldGlowTemplate();
    if (!sparks) sparks = LaserImpactTemplate();
    pets->SetFigureTemplate("StormHawkFigure", hawk.get());
    for (const auto& [name, passive] : pets->PassivesByName()) {
        if (auto* shield = dynamic_cast<WispShieldPassiveSO*>(passive.get()); shield && !shield->shieldCastEffectPrefab)
            shield->shieldCastEffectPrefab = glow;
        if (auto* pixie = dynamic_cast<PixieLaserPassiveSO*>(passive.get())) {
            if (!pixie->beamImpactEffectPrefab) pixie->beamImpactEffectPrefab = sparks;
            if (!pixie->beamMaterial) pixie->beamMaterial = beamLook;
        }
        if (auto* moth = dynamic_cast<SpiritMothPassiveSO*>(passive.get())) {
            if (!moth->glowMaterial) moth->glowMaterial = mothGlow;
            if (!moth->drawEffectPrefab) moth->drawEffectPrefab = mothFx;
            moth->flightPath = BuildMothFlightPath(data, moth->soulVesselTag);
        }
        if (auto* deer = dynamic_cast<DeerChargePassiveSO*>(passive.get())) {
            if (!deer->departEffectPrefab) deer->departEffectPrefab = dust;
            if (!deer->returnEffectPrefab) deer->returnEffectPrefab = dust;
        }
    }
    // An orbiting wisp leaves the wall's idle circle.
    pets->SetFigureOrbitingTest([](const engine::GameObject& figure) {
        const WispAgent* agent = figure.GetComponent<WispAgent>();
        return agent && agent->IsOrbiting();
    });
    pets->ResyncAllSlotRuntimeStates();
});

}  // namespace
