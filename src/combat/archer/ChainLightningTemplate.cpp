/*
 * Builds in code the two templates of chain lightning, the link that jumps between enemies and the
 * mark on a struck one, and lays designer data over them. Each builder makes its template once and
 * then hands out the same object, so ApplyDesignerData changes in place what later copies are made
 * from. The link template refers to the struck template and builds it on demand, so callers need
 * no set order. The flash clip is one shared object, held by the link's animator and tuned through
 * FlashClip().
 */
#include "combat/archer/ChainLightningTemplate.h"

#include <memory>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PooledId.h"
#include "combat/archer/SpellCL.h"
#include "combat/enemy/EnemyStruck.h"
#include "combat/spells/SpellFieldEffects.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"

namespace chainlightning {
namespace {

using engine::Color;
using engine::GameObject;

constexpr int kSortingOrder = 402;
const Color kArcBlue{0.62f, 0.85f, 1.0f, 1.0f};

// Sets the scale so that the shape spans the given width in world units: 48 pixels over 0.6 units
// makes 80 pixels per unit. A sprite already registered under the name is kept.
void Look(const char* name, engine::ShapeSpec spec, float units) {
    spec.pixelsPerUnit = static_cast<float>(spec.width) / units;
    if (!engine::SpriteRegistry::Has(name)) engine::SpriteRegistry::RegisterGenerated(name, spec);
}

// The flash of a live link; its length is how long a link waits for an enemy.
std::shared_ptr<engine::AnimationClip>& FlashClip() {
    // Created once and shared, so a change to it reaches the controller that was given it. Alpha
    // falls from 0.9 to 0 over the quarter second.
    static std::shared_ptr<engine::AnimationClip> clip = [] {
        auto c = engine::AnimationClip::Create("ChainLightningFlash", 0.25f, false);
        c->AddCurve(engine::AnimatedProperty::ColorAlpha, engine::AnimationCurve::Linear(0, 0.9f, 0.25f, 0));
        return c;
    }();
    return clip;
}

// Turns the layer number into a mask, so layer 8 gives 256. A missing layer is negative and cannot
// be shifted by, so the search then covers every layer.
int EnemyMask() {
    const int layer = engine::LayerMask::NameToLayer("Enemy");
    return layer >= 0 ? (1 << layer) : engine::LayerMask::Everything;
}

}  // namespace

GameObject* EnemyStruckTemplate() {
    static engine::Ref<GameObject> made;
    // The reference is static but does not keep the object alive; when the template is gone, the
    // next call builds a new one.
    if (GameObject* g = made.get()) return g;
    GameObject* t = GameObject::CreateTemplate("EnemyStruck");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "EnemyStruck";
    t->AddComponent<EnemyStruck>();
    Look("fx_enemy_struck", engine::ShapeSpec::SoftCircle(Color{1.0f, 0.97f, 0.7f, 0.75f}, 48), 0.45f);
    auto* sprite = t->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite("fx_enemy_struck");
    sprite->sortingLayerName = "layer1";
    sprite->sortingOrder = kSortingOrder;
    made = t;
    return t;
}

GameObject* ChainLightningTemplate() {
    static engine::Ref<GameObject> made;
    if (GameObject* g = made.get()) return g;
    GameObject* t = GameObject::CreateTemplate("ChainLightning");
    auto* id = t->AddComponent<PooledId>();
    // Arrow::TriggerChainLightning reads this tag to choose the pool, and it equals that code's
    // default. The prewarm of 32 also matches the size used there.
    id->tag = "ChainLightning";
    id->prewarm = 32;
    id->expandable = true;

    auto* circle = t->AddComponent<engine::CircleCollider2D>();
    circle->radius = 2.5f;
    circle->isTrigger = true;
    // Left off, so the circle raises no trigger events by itself; its radius can still be tuned.
    circle->SetEnabled(false);

    Look("fx_chain_spark", engine::ShapeSpec::SoftCircle(kArcBlue, 48), 0.6f);
    auto* sprite = t->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite("fx_chain_spark");
    sprite->sortingLayerName = "layer1";
    sprite->sortingOrder = kSortingOrder;
    auto controller = engine::AnimatorController::Create("ChainLightning");
    controller->AddState("Flash", FlashClip());
    t->AddComponent<engine::Animator>()->SetController(controller);

    auto* ps = t->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    // With no play on awake and a rate of zero below, the system gives off nothing of its own
    // accord; sparks come only when other code asks for them.
    ps->main.playOnAwake = false;
    ps->main.duration = 0.3f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.25f, 0.45f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.4f, 1.4f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.25f, 0.45f);
    ps->main.startColor = engine::MinMaxColor::TwoColors(kArcBlue, Color::White());
    // Sparks stay where they were born, even if the link is moved on.
    ps->main.simulationSpace = engine::SimulationSpace::World;
    ps->main.maxParticles = 16;
    ps->emission.rateOverTime = 0;
    ps->shape.radius = 0.05f;
    ps->sortingLayerName = "layer1";
    // One step above the sprite and the arc, so the sparks are drawn over them.
    ps->sortingOrder = kSortingOrder + 1;

    auto* arc = t->AddComponent<engine::LineRenderer>();
    arc->startWidth = 0.07f;
    arc->endWidth = 0.045f;
    arc->startColor = kArcBlue;
    arc->endColor = Color{1, 1, 1, 0.9f};
    arc->sortingLayerName = "layer1";
    arc->sortingOrder = kSortingOrder;

    auto* link = t->AddComponent<SpellCL>();
    link->EnemyLayer = EnemyMask();
    // The link refers to its own template as the effect, so further links can be made from the
    // same source.
    link->chainLightningEffect = t;
    link->beenStruck = EnemyStruckTemplate();
    t->AddComponent<ChainLightningLaunch>();  // the spell manager's fork arms it through a launch
    // Remembered only now that every component is in place.
    made = t;
    return t;
}

// The link's chain and return, its reach, the flash and the struck mark, each over the
// template's own value (data under "chainLightning.").
const MyGame::TuningTable<SpellCL>& LinkTable() {
    using Table = MyGame::TuningTable<SpellCL>;
    // The four tables are applied with the same prefix, so a field name must not occur in two of
    // them.
    static const Table table{
        Table::Field("amountToChain", &SpellCL::amountToChain, 0, 1000),
        Table::Field("returnDelay", &SpellCL::returnDelay, 0.0f, 10.0f),
    };
    return table;
}

const MyGame::TuningTable<engine::CircleCollider2D>& ReachTable() {
    using Table = MyGame::TuningTable<engine::CircleCollider2D>;
    static const Table table{Table::Field("radius", &engine::CircleCollider2D::radius, 0.1f, 20.0f)};
    return table;
}

const MyGame::TuningTable<engine::AnimationClip>& FlashTable() {
    using Table = MyGame::TuningTable<engine::AnimationClip>;
    // Changes the length alone. The alpha curve has its own end time and must be rebuilt
    // afterwards, as ApplyDesignerData does.
    static const Table table{Table::Field("flashSeconds", &engine::AnimationClip::length, 0.05f, 5.0f)};
    return table;
}

const MyGame::TuningTable<EnemyStruck>& StruckTable() {
    using Table = MyGame::TuningTable<EnemyStruck>;
    static const Table table{Table::Field("struckSeconds", &EnemyStruck::destroyDelay, 0.0f, 10.0f)};
    return table;
}

// Fetching the template builds it if needed, so the data may be applied before anyone has asked
// for a link.
void ApplyDesignerData(const MyGame::DataFile& d) {
    GameObject* t = ChainLightningTemplate();
    if (auto* link = t->GetComponent<SpellCL>()) {
        MyGame::ApplyTuning(d, LinkTable(), *link, "chainLightning.");
        // The mask is worked out again, since the layer name may have become known after the
        // template was built.
        link->EnemyLayer = EnemyMask();
    }
    if (auto* circle = t->GetComponent<engine::CircleCollider2D>())
        MyGame::ApplyTuning(d, ReachTable(), *circle, "chainLightning.");
    MyGame::ApplyTuning(d, FlashTable(), *FlashClip(), "chainLightning.");
    const float flash = FlashClip()->length;
    FlashClip()->length = flash;
    // The old curve ends at the old length: with a flash of 0.5 s it would reach zero at 0.25 s
    // and leave the second half dark. Clearing first keeps a second alpha curve from piling up.
    FlashClip()->curves.clear();
    FlashClip()->AddCurve(engine::AnimatedProperty::ColorAlpha, engine::AnimationCurve::Linear(0, 0.9f, flash, 0));
    // The mark has a template of its own, so its delay is set there and not on the link.
    if (auto* struck = EnemyStruckTemplate()->GetComponent<EnemyStruck>())
        MyGame::ApplyTuning(d, StruckTable(), *struck, "chainLightning.");
}

}  // namespace chainlightning
