// The archer's attack in the game scene: its animation with the release event,
// fire point and range circle; the arrow, ice-arrow, trail, bolt and effect
// templates with their pools; the burn looks of the enemy kinds and the
// splitter's children; the target marker, tap selection, pickup collection
// and a few gold coins on the field.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PoolBootstrapper.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/ui/CollectorInput.h"
#include "combat/archer/Archer.h"
#include "combat/archer/ArcherAnimationEventRelay.h"
#include "combat/archer/Arrow.h"
#include "combat/archer/ChainLightningTemplate.h"
#include "combat/archer/TargetManager.h"
#include "combat/archer/TargetSelector.h"
#include "combat/enemy/ArmorPenIndicator.h"
#include "combat/enemy/BurnStackIndicator.h"
#include "combat/enemy/EnemyCatalog.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/SelfDestruct.h"
#include "combat/feedback/TrailFader.h"
#include "economy/GoldCoinScript.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunSummary.h"
#include "engine/data/TextFormat.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"

using engine::Color;
using engine::GameObject;

namespace {

// Base of this scene's draw orders: the marker ring sits at 395, coins at 397, trails at 399,
// arrows at 400, bursts at 401 and the two status icons at 403. Changing it moves them all
// together and keeps their order.
constexpr int ArrowSortingOrder = 400;

// The arrows' pool, tip and trail (data/archer-attack.json).
struct ArrowTuning {
    // Sizes the trail's pool as well as the normal arrow's; the ice arrow uses a fixed count in
    // MakeArrow.
    int prewarm = 16;
    float radius = 0.06f;
    float trailTime = 0.2f;
    float trailWidth = 0.05f;
    float trailExtraDelay = 0.3f;
};

// The table is built on the first call and shared afterwards. Each field ties a key to a member
// with its lowest and highest value, and ApplyTuning then writes into a struct that already holds
// the defaults.
const MyGame::TuningTable<ArrowTuning>& ArrowTable() {
    using T = MyGame::TuningTable<ArrowTuning>;
    static const T table{
        T::Field("arrow.prewarm", &ArrowTuning::prewarm, 0, 512),
        T::Field("arrow.radius", &ArrowTuning::radius, 0.001f, 5.0f),
        T::Field("trail.time", &ArrowTuning::trailTime, 0.0f, 10.0f),
        T::Field("trail.width", &ArrowTuning::trailWidth, 0.0f, 5.0f),
        T::Field("trail.extraDelay", &ArrowTuning::trailExtraDelay, 0.0f, 10.0f),
    };
    return table;
}

// The archer's shot, fire point, shadow and light; the awareness radius defaults to the archer's own.
struct ArcherLookTuning {
    float arrowSpeed = 12.0f;
    float awarenessRadius = 0;
    float firePointX = 0.25f;
    float firePointY = 0.8f;
    // Seconds on the one-second Attack clip, not real time, so the real delay shrinks as the
    // animator plays faster.
    float releaseTime = 0.5f;
    float shadowX = 0.08f;
    float shadowY = -0.42f;
    float shadowSquash = 0.3f;
    float shadowAlpha = 0.25f;
    float spotlightIntensity = 0.2f;
};

const MyGame::TuningTable<ArcherLookTuning>& ArcherLookTable() {
    using T = MyGame::TuningTable<ArcherLookTuning>;
    static const T table{
        T::Field("attack.arrowSpeed", &ArcherLookTuning::arrowSpeed, 0.1f, 500.0f),
        T::Field("attack.awarenessRadius", &ArcherLookTuning::awarenessRadius, 0.0f, 1000.0f),
        T::Field("attack.firePointX", &ArcherLookTuning::firePointX, -10.0f, 10.0f),
        T::Field("attack.firePointY", &ArcherLookTuning::firePointY, -10.0f, 10.0f),
        T::Field("attack.releaseTime", &ArcherLookTuning::releaseTime, 0.0f, 60.0f),
        T::Field("shadow.x", &ArcherLookTuning::shadowX, -10.0f, 10.0f),
        T::Field("shadow.y", &ArcherLookTuning::shadowY, -10.0f, 10.0f),
        T::Field("shadow.squash", &ArcherLookTuning::shadowSquash, 0.0f, 10.0f),
        T::Field("shadow.alpha", &ArcherLookTuning::shadowAlpha, 0.0f, 1.0f),
        T::Field("spotlight.intensity", &ArcherLookTuning::spotlightIntensity, 0.0f, 10.0f),
    };
    return table;
}

// The splitter's children: which kind, and how many per kind (each kind's own count by default).
struct SplitTuning {
    std::string childKind = "walker";
};

const MyGame::TuningTable<SplitTuning>& SplitTable() {
    using T = MyGame::TuningTable<SplitTuning>;
    static const T table{T::Field("split.childKind", &SplitTuning::childKind)};
    return table;
}

// Bound to the enemy component itself rather than to a tuning struct, so the value already on each
// kind's template is the default.
const MyGame::TuningTable<EnemyMovement>& SplitCountTable() {
    using T = MyGame::TuningTable<EnemyMovement>;
    static const T table{T::Field("split.count", &EnemyMovement::splitCount, 0, 16)};
    return table;
}

// The tap targets: the field's size and the coins; the marker, the selector and the
// collector keep their own defaults.
struct FieldTuning {
    float width = 6.0f;
    float height = 10.0f;
    float coinSize = 0.3f;
    float coinRadius = 0.16f;
};

const MyGame::TuningTable<FieldTuning>& FieldTable() {
    using T = MyGame::TuningTable<FieldTuning>;
    static const T table{
        T::Field("field.width", &FieldTuning::width, 0.1f, 1000.0f),
        T::Field("field.height", &FieldTuning::height, 0.1f, 1000.0f),
        T::Field("coin.size", &FieldTuning::coinSize, 0.01f, 10.0f),
        T::Field("coin.radius", &FieldTuning::coinRadius, 0.001f, 10.0f),
    };
    return table;
}

const MyGame::TuningTable<TargetManager>& MarkerTable() {
    using T = MyGame::TuningTable<TargetManager>;
    static const T table{T::Field("target.padding", &TargetManager::padding, 0.0f, 10.0f)};
    return table;
}

const MyGame::TuningTable<TargetSelector>& SelectorTable() {
    using T = MyGame::TuningTable<TargetSelector>;
    static const T table{T::Field("target.magnetRadius", &TargetSelector::magnetRadius, 0.0f, 50.0f)};
    return table;
}

const MyGame::TuningTable<CollectorInput>& CollectorTable() {
    using T = MyGame::TuningTable<CollectorInput>;
    static const T table{T::Field("collector.magnetRadius", &CollectorInput::magnetRadius, 0.0f, 50.0f)};
    return table;
}

// Each of "coins" is a spot on the field.
const MyGame::TuningTable<engine::Vector3>& CoinSpotTable() {
    using T = MyGame::TuningTable<engine::Vector3>;
    // Functions returning a reference stand in for member pointers here. There is no key for z, so
    // it keeps the 0 the caller starts with.
    static const T table{
        T::Field("x", [](engine::Vector3& v) -> float& { return v.x; }, -50.0f, 50.0f),
        T::Field("y", [](engine::Vector3& v) -> float& { return v.y; }, -50.0f, 50.0f),
    };
    return table;
}

// The layer of that name, naming a free one (from 8 up) when none has it yet.
int EnsureLayer(const std::string& name) {
    int layer = engine::LayerMask::NameToLayer(name);
    for (int i = 8; layer < 0 && i < engine::LayerMask::kLayerCount; ++i)
        if (engine::LayerMask::LayerToName(i).empty() && engine::LayerMask::SetLayerName(i, name)) layer = i;
    return layer;
}

// A layer only queries look at: the trigger world pairs it with nothing.
void PairWithNothing(int layer) {
    if (layer < 0) return;
    // The loop also reaches the layer itself, so two objects on it do not pair either.
    for (int i = 0; i < engine::LayerMask::kLayerCount; ++i) engine::Physics2D::IgnoreLayerCollision(layer, i);
}

// Arrows act only on what they strike, so they never pair with each other.
int ArrowLayer() {
    const int layer = EnsureLayer("Arrow");
    if (layer >= 0) engine::Physics2D::IgnoreLayerCollision(layer, layer);
    return layer;
}

// Puts the template on the bootstrapper's list. In a scene without a bootstrapper the call does
// nothing, and the template is still usable by whoever holds it.
void Prewarm(GameObject* prefab) {
    if (auto* list = engine::FindObjectOfType<PoolBootstrapper>(true)) list->prefabs.push_back(prefab);
}

// Creates a template that carries its own pool settings on PooledId. Callers here pass the same
// text as name and tag, and that tag must match the one used when a pool is created or spawned
// from.
GameObject* PooledTemplate(const std::string& name, const std::string& tag, int prewarm) {
    auto* t = GameObject::CreateTemplate(name);
    auto* id = t->AddComponent<PooledId>();
    id->tag = tag;
    id->prewarm = prewarm;
    id->expandable = true;
    return t;
}

// One-shot particle puff: nothing is emitted over time, and all of count leaves at time 0.
// Lifetimes spread over 60 to 100 percent of the given value and speeds over 50 to 100 percent, so
// the impact's 0.5 s and 1.2 become 0.3 to 0.5 s and 0.6 to 1.2.
engine::ParticleSystem* Burst(GameObject* on, Color from, Color to, int count, float lifetime, float speed) {
    auto* ps = on->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.2f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(lifetime * 0.6f, lifetime);
    ps->main.startSpeed = engine::MinMaxFloat::Range(speed * 0.5f, speed);
    ps->main.startSize = 0.08f;
    ps->main.startColor = engine::MinMaxColor::TwoColors(from, to);
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, count}};
    ps->shape.radius = 0.05f;
    ps->colorOverLifetime.enabled = true;
    // The gradient stays white and only its alpha falls, so it adds a fade without shifting the
    // start colours.
    ps->colorOverLifetime.color = engine::Gradient::Between(Color::White(), Color::White().WithAlpha(0));
    ps->sortingOrder = ArrowSortingOrder + 1;
    return ps;
}

// The trail is a pooled object of its own, not a child of the arrow. Both arrow kinds are given
// this same template, so a change here shows on both. It narrows to zero width and fades to clear
// at its tail.
GameObject* MakeTrail(const ArrowTuning& tuning) {
    auto* t = PooledTemplate("ArrowTrail", "ArrowTrail", tuning.prewarm);
    auto* trail = t->AddComponent<engine::TrailRenderer>();
    trail->time = tuning.trailTime;
    trail->startWidth = tuning.trailWidth;
    trail->endWidth = 0;
    trail->minVertexDistance = 0.03f;
    trail->colorGradient = engine::Gradient::Between(Color{1, 1, 1, 0.7f}, Color{1, 1, 1, 0});
    trail->sortingOrder = ArrowSortingOrder - 1;
    t->AddComponent<TrailFader>()->extraDelay = tuning.trailExtraDelay;
    return t;
}

// Builds a root with the body, trigger and Arrow component, and a child that holds only the
// picture. The normal and ice arrows differ in tag, tint and prewarm count; trail, bolt and impact
// are shared templates.
GameObject* MakeArrow(const ArrowTuning& tuning, const std::string& tag, Color tint, GameObject* trail,
                      GameObject* bolt, GameObject* impact) {
    // The tag decides the count: the normal arrow gets the tuned number, 16 by default, and every
    // other tag gets 3.
    auto* t = PooledTemplate(tag, tag, tag == Archer::ArrowPoolTag ? tuning.prewarm : 3);
    // With no layer to be had, the arrow keeps the one it was created with.
    if (const int layer = ArrowLayer(); layer >= 0) t->SetLayer(layer);
    auto* body = t->AddComponent<engine::Rigidbody2D>();
    // A kinematic body is moved by code, not by forces, and the trigger below reports overlaps
    // without pushing what it touches.
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* tip = t->AddComponent<engine::CircleCollider2D>();
    tip->isTrigger = true;
    tip->radius = tuning.radius;
    // The arrow flies along its local +y; the drawn arrow points along +x.
    auto* look = GameObject::CreateTemplate("Sprite");
    look->transform().SetParent(&t->transform(), false);
    // A quarter turn takes the picture's +x onto the root's +y. Turning the child alone leaves the
    // root's flight axis and its collider as they are.
    look->transform().SetLocalRotationZ(90);
    auto* sprite = look->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite("arrow");
    sprite->color = tint;
    sprite->sortingOrder = ArrowSortingOrder;
    auto* arrow = t->AddComponent<Arrow>();
    arrow->trailPrefab = trail;
    arrow->chainLightningEffect = bolt;
    arrow->freezingImpactEffectPrefab = impact;
    return t;
}

// Builds the templates first, because the archer is then handed pointers to them. Everything after
// the archer check hangs on the archer's own object: fire point, range circle, animator, shadow
// and light.
MyGame::ScenePart attack("TD", 150, "ArcherAttack", [](engine::Scene&) {
    MyGame::DataFile data("archer-attack.json");
    auto* archer = engine::FindObjectOfType<Archer>(true);
    PoolManager* pools = PoolManager::Instance;
    ArrowTuning arrows;
    MyGame::ApplyTuning(data, ArrowTable(), arrows);

    GameObject* trail = MakeTrail(arrows);
    // The same link template as the spells' lightning fork.
    GameObject* bolt = chainlightning::ChainLightningTemplate();
    GameObject* impact = PooledTemplate("FreezingImpact", "FreezingImpact", 2);
    Burst(impact, Color{0.7f, 0.9f, 1, 1}, Color::White(), 10, 0.5f, 1.2f);
    GameObject* arrow = MakeArrow(arrows, Archer::ArrowPoolTag, Color::White(), trail, bolt, impact);
    GameObject* iceArrow = MakeArrow(arrows, Archer::DefaultIceArrowPoolTag, Color{0.6f, 0.85f, 1, 1}, trail, bolt, impact);
    // The normal arrow's pool is requested directly here, while the trail and bolt go through the
    // bootstrapper's list. Without a pool manager this step is skipped and the archer still
    // receives the template.
    if (pools) pools->EnsurePool(Archer::ArrowPoolTag, arrow, arrows.prewarm, true);
    Prewarm(trail);
    Prewarm(bolt);

    // The counter looks up the archer each time it is asked rather than keeping a pointer, so it
    // gives 0 when there is none. It is added before the early return, so the entry exists in a
    // scene without an archer too.
    engine::RunSummary::Add("arrows", [] { return engine::text::FormatInt(Archer::Instance ? Archer::Instance->arrowsReleased : 0); });
    if (!archer) return;
    GameObject* self = archer->gameObject();
    ArcherLookTuning look;
    // Must come before ApplyTuning. The struct's own default is 0, and that 0 would be written
    // back to the archer below whenever the data has no awareness radius.
    look.awarenessRadius = archer->awarenessRadius;
    MyGame::ApplyTuning(data, ArcherLookTable(), look);
    archer->ArrowPrefab = arrow;
    archer->freezingArrowPrefab = iceArrow;
    archer->arrowSpeed = look.arrowSpeed;
    archer->awarenessRadius = look.awarenessRadius;
    archer->enemyLayer = engine::LayerMask::Everything;  // enemies are told apart by their component
    archer->shotSoundClip = engine::AudioClips::Get("ShotSound");  // generated by the sound hub's scene part

    // As a child of the archer it moves with it, so the tuned offset is measured from the archer's
    // origin.
    auto* firePoint = GameObject::Create("FirePoint", &self->transform());
    firePoint->transform().SetLocalPosition({look.firePointX, look.firePointY, 0});
    archer->firePoint = firePoint;

    auto* circle = GameObject::Create("RangeCircle", &self->transform());
    auto* line = circle->AddComponent<engine::LineRenderer>();
    line->sortingOrder = -10;
    archer->lineRenderer = line;

    // One loop of the attack is one second at speed 1, so arrows leave at the fire rate.
    auto idle = engine::AnimationClip::Create("Idle", 1.0f, true);
    // Idle drives the vertical scale too, at a constant 1, so leaving Attack in the middle of a
    // squash brings the archer back to full height.
    idle->AddCurve(engine::AnimatedProperty::ScaleY, engine::AnimationCurve::Constant(0, 1, 1));
    auto shoot = engine::AnimationClip::Create("Attack", 1.0f, true);
    // At speed 2 the loop lasts half a second and the default release at 0.5 comes 0.25 s in. The
    // squash keys at 0.45 and 0.55 sit on either side of that default and do not follow the tuned
    // time, so another release time shifts the arrow against the movement.
    shoot->AddEvent(look.releaseTime, "FireArrow");
    // A small draw-and-release squash.
    shoot->AddCurve(engine::AnimatedProperty::ScaleY,
                    engine::AnimationCurve({{0, 1}, {0.45f, 0.94f}, {0.55f, 1.04f}, {1, 1}}));
    // One controller serves both the archer's animator and the shadow's. The same flag leads into
    // Attack when true and back to Idle when false, so the shadow keeps step only if its animator
    // gets the flag too.
    auto controller = engine::AnimatorController::Create("Archer");
    controller->AddBool("isAttacking");
    controller->AddState("Idle", idle);
    controller->AddState("Attack", shoot);
    controller->AddTransition("Idle", "Attack").If("isAttacking");
    controller->AddTransition("Attack", "Idle").IfNot("isAttacking");
    auto* animator = self->AddComponent<engine::Animator>();
    animator->SetController(controller);
    archer->animator = animator;
    self->AddComponent<ArcherAnimationEventRelay>()->archer = archer;

    // Its shadow on the wall: the archer's own sprite, dark and squashed below its feet,
    // flipped and animated with it.
    auto* shadowRoot = GameObject::Create("Shadow", &self->transform());
    shadowRoot->transform().SetLocalPosition({look.shadowX, look.shadowY, 0});
    shadowRoot->transform().SetLocalScale({1, look.shadowSquash, 1});
    auto* shadowSprite = GameObject::Create("ShadowSprite", &shadowRoot->transform());
    auto* shadow = shadowSprite->AddComponent<engine::SpriteRenderer>();
    // An archer without a sprite renderer still gets a shadow object, with no picture set on it.
    // Otherwise the shadow shares the archer's sorting layer and sits one order below it.
    if (auto* own = self->GetComponent<engine::SpriteRenderer>()) {
        shadow->sprite = own->sprite;
        shadow->sortingLayerName = own->sortingLayerName;
        shadow->sortingOrder = own->sortingOrder - 1;
    }
    shadow->color = Color{0, 0, 0, look.shadowAlpha};
    archer->shadowSpriteRenderer = shadow;
    auto* shadowAnimator = shadowSprite->AddComponent<engine::Animator>();
    shadowAnimator->SetController(controller);
    shadowAnimator->fireEvents = false;  // the archer's own animator shoots the arrows
    archer->shadowAnimator = shadowAnimator;

    // The warm light under the archer, spread over its range (its scale follows the range).
    auto* spot = GameObject::Create("ArcherSpotlight", &self->transform());
    spot->transform().SetLocalPosition(archer->rangeOffset);
    // The ratio sets the starting size: at the base range it is 1 and the scale is the base scale,
    // at twice the base range it is doubled.
    spot->transform().SetLocalScale(archer->baseSpotlightScale * (archer->ArcherRange() / Archer::baseArcherRange));
    auto* light = spot->AddComponent<engine::Light2D>();
    light->color = Color{1.0f, 0.85f, 0.55f, 1};
    light->intensity = look.spotlightIntensity;
    light->radius = 0.5f;  // at the base scale the glow spans the range ellipse at range 1.5
    light->sortingLayerName = "Default";  // on the ground, under the castle, the archer and the range circle
    light->sortingOrder = -1000;
    archer->archerSpotlight = light;
});

// Builds the two status icons and the split explosion, then edits the enemy templates in place.
// Enemies copied from a template before this runs would lack the flame and the child link.
MyGame::ScenePart enemyEffects("TD", 151, "EnemyBurnAndSplit", [](engine::Scene&) {
    MyGame::DataFile data("archer-attack.json");
    engine::SpriteRegistry::RegisterGenerated(
        "burn_icon", engine::ShapeSpec::Circle(Color{1.0f, 0.45f, 0.1f, 1}, 24).Outlined(Color::Black(), 2));
    auto* icon = PooledTemplate("BurnIndicator", "BurnIndicator", 4);
    icon->transform().SetLocalScale({0.35f, 0.35f, 1});
    auto* iconSprite = icon->AddComponent<engine::SpriteRenderer>();
    iconSprite->SetSprite("burn_icon");
    iconSprite->sortingOrder = ArrowSortingOrder + 3;
    // The stack count sits on the flame disc (0.375 units across at the icon's own scale).
    engine::Canvas* number = engine::UiFactory::CreateWorldCanvas("Stacks", &icon->transform(), {40, 40}, 0.01f);
    // The number shares a sorting layer with the flame particles added below, and 1001 puts it
    // above their 850.
    number->sortingLayerName = "layer1";
    number->sortingOrder = 1001;
    engine::Label* stackLabel = engine::UiFactory::CreateLabel("Count", &number->transform(), "", 26);
    // The canvas is 40 by 40 at 0.01, or 0.4 units across, which just covers the 0.375 disc. The
    // icon's own 0.35 scale then shrinks both to about 0.14 and 0.13.
    stackLabel->rectTransform()->StretchToParent();
    stackLabel->alignment = engine::TextAnchor::MiddleCenter;
    stackLabel->bold = true;
    stackLabel->color = Color::White();
    // Keeps the count from catching taps meant for what lies under it.
    stackLabel->raycastTarget = false;
    // The label starts empty; the indicator holds it so that it can fill in the text.
    icon->AddComponent<BurnStackIndicator>()->stackText = stackLabel;
    Prewarm(icon);

    // The armour-penetration icon beside it: a steel disc with the debuff in whole percent.
    engine::SpriteRegistry::RegisterGenerated(
        "armor_pen_icon", engine::ShapeSpec::Circle(Color{0.62f, 0.68f, 0.78f, 1}, 24).Outlined(Color::Black(), 2));
    // Same scale, draw orders and canvas size as the burn icon, so a change to one usually belongs
    // in the other as well.
    auto* penIcon = PooledTemplate("ArmorPenIndicator", "ArmorPenIndicator", 4);
    penIcon->transform().SetLocalScale({0.35f, 0.35f, 1});
    auto* penSprite = penIcon->AddComponent<engine::SpriteRenderer>();
    penSprite->SetSprite("armor_pen_icon");
    penSprite->sortingOrder = ArrowSortingOrder + 3;
    engine::Canvas* penCanvas = engine::UiFactory::CreateWorldCanvas("Percent", &penIcon->transform(), {40, 40}, 0.01f);
    penCanvas->sortingLayerName = "layer1";
    penCanvas->sortingOrder = 1001;
    engine::Label* penLabel = engine::UiFactory::CreateLabel("Value", &penCanvas->transform(), "", 22);
    penLabel->rectTransform()->StretchToParent();
    penLabel->alignment = engine::TextAnchor::MiddleCenter;
    penLabel->bold = true;
    penLabel->color = Color::White();
    penLabel->raycastTarget = false;
    penIcon->AddComponent<ArmorPenIndicator>()->valueText = penLabel;
    Prewarm(penIcon);

    auto* explosion = PooledTemplate("SplitExplosion", "SplitExplosion", 2);
    Burst(explosion, Color{0.85f, 0.45f, 0.75f, 1}, Color{1, 0.9f, 0.6f, 1}, 18, 0.6f, 2.0f);
    // All particles start at time 0 and live 0.6 s at most, so 0.8 s lets the last one fade before
    // the object goes.
    explosion->AddComponent<SelfDestruct>()->destroyAfterSeconds = 0.8f;
    Prewarm(explosion);

    SplitTuning split;
    MyGame::ApplyTuning(data, SplitTable(), split);
    // May be null when the catalog has no template for the tuned kind; the check in the loop then
    // leaves the splitters as they are.
    GameObject* child = EnemyCatalog::GetTemplate(split.childKind);
    for (const auto& kind : EnemyCatalog::Kinds()) {
        GameObject* t = kind.prefab.get();
        auto* enemy = t ? t->GetComponent<EnemyMovement>() : nullptr;
        // Skips kinds without a template or without an EnemyMovement, since there is nothing to
        // hang the flame on.
        if (!enemy) continue;
        // Being a child of the template, the flame is copied with each enemy made from it.
        auto* flame = GameObject::CreateTemplate("BurnEffect");
        flame->transform().SetParent(&t->transform(), false);
        flame->transform().SetLocalPosition({0, 0.4f, 0});
        auto* ps = flame->AddComponent<engine::ParticleSystem>();
        // The flame stays off when an enemy appears; it has to be started through burnEffect, and
        // because it loops it has to be stopped as well.
        ps->main.playOnAwake = false;
        ps->main.loop = true;
        ps->main.startLifetime = engine::MinMaxFloat::Range(0.3f, 0.5f);
        ps->main.startSpeed = engine::MinMaxFloat::Range(0.2f, 0.5f);
        // Flame-coloured and large enough to read on a small phone screen.
        ps->main.startSize = engine::MinMaxFloat::Range(0.1f, 0.16f);
        ps->main.startColor = engine::MinMaxColor::TwoColors(Color{1.0f, 0.85f, 0.25f, 1}, Color{1.0f, 0.4f, 0.08f, 1});
        // With lifetimes of 0.3 to 0.5 s, this keeps about 12 particles alive at once (30 times
        // 0.4).
        ps->emission.rateOverTime = 30.0f;
        // In world space the sparks stay where they were born, so a walking enemy leaves them
        // behind instead of dragging them along.
        ps->main.simulationSpace = engine::SimulationSpace::World;
        ps->shape.radius = 0.12f;
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.color = engine::Gradient::Between(Color::White(), Color::White().WithAlpha(0));
        ps->sortingLayerName = "layer1";  // the enemies' own layer: over the body, not hidden behind it
        ps->sortingOrder = 850;
        enemy->burnEffect = ps;
        // Only kinds marked as splitting are touched. All of them get the same child template,
        // while the count starts from each kind's own value.
        if (enemy->canSplit && child) {
            enemy->smallerEnemyPrefab = child;
            MyGame::ApplyTuning(data, SplitCountTable(), *enemy);
        }
    }
});

// Sets up what taps can hit: the marker and its manager, the field with the selector, and the
// coins with the collector. The two layers come first, because both the objects and the masks that
// search for them depend on their numbers.
MyGame::ScenePart targeting("TD", 152, "Targeting", [](engine::Scene&) {
    MyGame::DataFile data("archer-attack.json");
    FieldTuning tuning;
    MyGame::ApplyTuning(data, FieldTable(), tuning);
    const int ground = EnsureLayer("Ground");
    const int pickups = EnsureLayer("Pickup");
    // The field and the coins are found by taps, never by touch: a field that spans
    // the screen would otherwise pair with every enemy and arrow on every step.
    PairWithNothing(ground);
    PairWithNothing(pickups);

    auto* ring = GameObject::CreateTemplate("TargetMarker");
    auto* ringSprite = ring->AddComponent<engine::SpriteRenderer>();
    ringSprite->SetSprite("ring");
    ringSprite->sortingOrder = ArrowSortingOrder - 5;
    auto* managerObject = GameObject::Create("TargetManager");
    // Held inactive while it is set up, so that its start-up code runs only once the marker
    // template, padding and colour are in place.
    managerObject->SetActive(false);
    auto* manager = managerObject->AddComponent<TargetManager>();
    manager->markerPrefab = ring;
    MyGame::ApplyTuning(data, MarkerTable(), *manager);
    manager->markerColor = Color{1.0f, 0.85f, 0.3f, 0.9f};
    managerObject->SetActive(true);

    // The field itself: taps that land on it and on nothing else clear the mark.
    auto* field = GameObject::Create("FieldGround");
    if (ground >= 0) field->SetLayer(ground);
    auto* area = field->AddComponent<engine::BoxCollider2D>();
    area->isTrigger = true;
    // The size is the full extent around the object's centre at the origin, so the default 6 by 10
    // covers x from -3 to 3 and y from -5 to 5.
    area->size = {tuning.width, tuning.height};

    auto* selector = GameObject::Create("TargetSelector")->AddComponent<TargetSelector>();
    selector->enemyMask = engine::LayerMask::Everything;
    // The mask has one bit per layer, so layer 9 gives 512. A negative layer must not be shifted,
    // and the 0 used instead matches no layer.
    selector->groundMask = ground >= 0 ? (1 << ground) : 0;
    MyGame::ApplyTuning(data, SelectorTable(), *selector);

    auto* collector = GameObject::Create("CollectorInput")->AddComponent<CollectorInput>();
    collector->collectableLayer = pickups >= 0 ? (1 << pickups) : 0;
    MyGame::ApplyTuning(data, CollectorTable(), *collector);

    engine::SpriteRegistry::RegisterGenerated(
        "gold_coin", engine::ShapeSpec::Circle(Color::FromBytes(250, 200, 40), 40).Outlined(Color::FromBytes(150, 100, 20), 3));
    // A prewarm of 0 means no coins are made in advance; the pool grows as they are spawned.
    auto* coin = PooledTemplate("GoldCoin", "GoldCoin", 0);
    const float coinSize = tuning.coinSize;
    coin->transform().SetLocalScale({coinSize, coinSize, 1});
    if (pickups >= 0) coin->SetLayer(pickups);
    auto* coinSprite = coin->AddComponent<engine::SpriteRenderer>();
    coinSprite->SetSprite("gold_coin");
    coinSprite->sortingOrder = ArrowSortingOrder - 3;
    auto* coinCollider = coin->AddComponent<engine::CircleCollider2D>();
    coinCollider->isTrigger = true;
    // With the defaults, 0.16 / 0.3 is about 0.533 in local units, which the coin's 0.3 scale
    // turns back into 0.16 in the world. The division relies on the coin size staying above zero,
    // and its field's range starts at 0.01.
    coinCollider->radius = tuning.coinRadius / coinSize;  // the radius scales with the coin
    coin->AddComponent<GoldCoinScript>();
    PoolManager* pools = PoolManager::Instance;
    if (pools) pools->EnsurePool("GoldCoin", coin, 0, true);
    for (const MyGame::DataFile& spot : data.Records("coins")) {
        // Declared inside the loop so that a record giving only one coordinate gets 0 for the
        // other, not the previous coin's value.
        engine::Vector3 at{0, 0, 0};
        MyGame::ApplyTuning(spot, CoinSpotTable(), at);
        // Falls back to a plain copy of the template when there is no pool manager or the pool
        // hands out nothing, so each record still puts a coin on the field.
        if (!pools || !pools->SpawnFromPool("GoldCoin", at, 0.0f)) engine::Instantiate(coin, at, 0.0f);
    }
});

}  // namespace
