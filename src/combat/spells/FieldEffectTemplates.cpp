/*
 * Builds the tornado, meteor and piercing arrow as pooled template objects in code: drawn shapes
 * become sprites, then renderers, colliders and the behaviour that moves each one are added. Every
 * builder keeps its result in a static reference and goes through Once, so callers share one
 * template. The meteor and the arrow point at their trail templates, which pulls those into being
 * as part of their own construction. The designer data is written onto the finished templates,
 * component by component, through tables that pair a key with a member and a range.
 */
#include "combat/spells/FieldEffectTemplates.h"

#include <algorithm>
#include <string>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PooledId.h"
#include "app/pools/TrailGroupPoolHelper.h"
#include "app/pools/TrailPoolHelper.h"
#include "combat/spells/MeteorSpell.h"
#include "combat/spells/PiercingArrowController.h"
#include "combat/spells/SpellTemplates.h"
#include "combat/spells/TemplateParts.h"
#include "combat/spells/TornadoMovement.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Gradient.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace spellfx {
using namespace tmpl;
namespace {

using engine::Color;
using engine::GameObject;
using engine::ShapePart;
using engine::ShapeSpec;

// The colour runs from head to the same red, green and blue at zero alpha, so the tail turns
// transparent without shifting hue, while the width tapers to nothing. A higher order draws over a
// lower one within "layer1", which is how the callers keep a trail behind its sprite.
engine::TrailRenderer* Trail(GameObject* g, Color head, float time, float width, int order) {
    auto* trail = g->AddComponent<engine::TrailRenderer>();
    trail->time = time;
    trail->startWidth = width;
    trail->endWidth = 0;
    trail->colorGradient = engine::Gradient::Between(head, Color{head.r, head.g, head.b, 0});
    trail->sortingLayerName = "layer1";
    trail->sortingOrder = order;
    return trail;
}

}  // namespace

// The sprite, the hit circle and the mover sit on the root, while the swirls and the dust hang
// under one container child that carries the group helper. Keep new trails inside that container,
// so the group stays a single object that can be handled apart from the funnel.
GameObject* TornadoTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        // A funnel of three grey-blue bands, wide at the top.
        const Color band{0.72f, 0.84f, 0.9f, 0.8f}, dark{0.5f, 0.62f, 0.72f, 0.85f};
        ShapeSpec spec;
        spec.width = 64;
        spec.height = 96;
        ShapePart top;
        top.kind = ShapePart::Kind::Polygon;
        top.fill = band;
        // Corners are fractions of the 64 by 96 canvas with y growing upward. This band fills 0.66
        // to 0.98 of the height and the next one starts at 0.64, which leaves a slit of 0.02 x 96,
        // about two pixels, between them. Each band's upper edge is slightly narrower than the
        // lower edge of the one above, so the outline keeps tapering.
        top.points = {{0.02f, 0.98f}, {0.98f, 0.98f}, {0.78f, 0.66f}, {0.22f, 0.66f}};
        ShapePart mid;
        mid.kind = ShapePart::Kind::Polygon;
        mid.fill = dark;
        mid.points = {{0.24f, 0.64f}, {0.76f, 0.64f}, {0.62f, 0.34f}, {0.38f, 0.34f}};
        ShapePart low;
        low.kind = ShapePart::Kind::Polygon;
        low.fill = band;
        low.points = {{0.4f, 0.32f}, {0.6f, 0.32f}, {0.52f, 0.02f}, {0.48f, 0.02f}};
        spec.Add(top).Add(mid).Add(low);
        Look("fx_tornado", spec, 1.5f);
        GameObject* t = Pooled("Tornado", "Tornado", 2);
        auto* sr = t->AddComponent<engine::SpriteRenderer>();
        sr->SetSprite("fx_tornado");
        sr->sortingLayerName = "layer1";
        // The hits count at the funnel's foot, which the chase keeps on the enemy.
        auto* hit = t->AddComponent<engine::CircleCollider2D>();
        hit->radius = 0.4f;
        hit->offset = {0, -0.55f};
        // A trigger reports overlaps without pushing, so the funnel passes through enemies instead
        // of shoving them.
        hit->isTrigger = true;
        GameObject* trails = Child(t, "TrailrendererContainer");
        // The two swirls sit at mirrored offsets, (-0.3, 0.2) and (0.3, -0.2), so they stay on
        // opposite sides of the container's centre.
        Trail(Child(trails, "SwirlA", {-0.3f, 0.2f, 0}), Color{0.85f, 0.95f, 1, 0.7f}, 0.35f, 0.08f, 300);
        Trail(Child(trails, "SwirlB", {0.3f, -0.2f, 0}), Color{0.85f, 0.95f, 1, 0.7f}, 0.35f, 0.08f, 300);
        // A short loop: a released group waits out the loop plus a particle's life.
        Particles(Child(trails, "Dust", {0, -0.7f, 0}), Color{0.75f, 0.7f, 0.6f, 0.8f}, 18, 0.09f, 0.8f, 0.35f, 0.6f, 40)
            ->main.duration = 0.5f;
        trails->AddComponent<TrailGroupPoolHelper>();
        t->AddComponent<TornadoMovement>();
        return t;
    });
}

// The trail renderer and the sparks share one object, so the single helper on it covers both when
// the trail is let go.
GameObject* MeteorTrailTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        GameObject* t = Pooled("MeteorTrail", "MeteorTrail", 8);
        // Order 329 lies below the meteor sprite's 340, so the ball is drawn over its own tail.
        Trail(t, Color{1, 0.6f, 0.15f, 0.95f}, 0.35f, 0.28f, 329);
        Particles(t, Color{1, 0.8f, 0.3f, 1}, 30, 0.08f, 0.6f, 0.1f, 0.4f, 40);
        t->AddComponent<TrailPoolHelper>();
        return t;
    });
}

GameObject* MeteorTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_meteor", ShapeSpec::Circle(Color{0.95f, 0.45f, 0.12f, 1}, 48).Outlined(Color{0.45f, 0.12f, 0.02f, 1}, 4),
             0.36f);
        GameObject* t = Pooled("Meteor", "Meteor", 8);
        auto* sr = t->AddComponent<engine::SpriteRenderer>();
        sr->SetSprite("fx_meteor");
        sr->sortingLayerName = "layer1";
        sr->sortingOrder = 340;
        auto* m = t->AddComponent<MeteorSpell>();
        // Both fields hold templates, not live objects. The trail has its own static slot, so
        // building it from inside this builder doesn't disturb the meteor's half-made one.
        m->craterDamagePrefab = CraterTemplate();
        m->meteorTrailPrefab = MeteorTrailTemplate();
        return t;
    });
}

// Two variants from one builder: the front trail is thin and white, the back one wider and bluish,
// and they carry different names so that each has its own pool identity.
GameObject* PiercingTrailTemplate(bool front) {
    static engine::Ref<GameObject> made[2];
    // Slot 1 keeps the front variant and slot 0 the back one. With a single slot, whichever was
    // asked for first would be handed out for both.
    return Once(made[front ? 1 : 0], [front] {
        const char* name = front ? "PiercingTrailFront" : "PiercingTrailBack";
        GameObject* t = Pooled(name, name, front ? 4 : 12);
        Trail(t, front ? Color{1, 1, 1, 0.85f} : Color{0.6f, 0.8f, 1, 0.8f}, 0.22f, front ? 0.06f : 0.1f, 0);
        t->AddComponent<TrailPoolHelper>();
        return t;
    });
}

GameObject* PiercingArrowTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        // Pointing up: the flight turns the sprite's up axis along its line.
        Look("fx_piercing_arrow",
             ShapeSpec::Polygon(Color{0.82f, 0.9f, 1, 1}, {{0.5f, 1}, {0.85f, 0.62f}, {0.6f, 0}, {0.4f, 0}, {0.15f, 0.62f}},
                                24, 64)
                 .Outlined(Color{0.2f, 0.3f, 0.5f, 1}, 2),
             0.5f);
        GameObject* t = Pooled("PiercingArrow", "PiercingArrow", 4);
        auto* sr = t->AddComponent<engine::SpriteRenderer>();
        sr->SetSprite("fx_piercing_arrow");
        sr->sortingLayerName = "layer1";
        sr->sortingOrder = 336;
        auto* c = t->AddComponent<engine::CircleCollider2D>();
        c->radius = 0.14f;
        c->isTrigger = true;
        // The controller gets both trail variants as templates. Swapping the two arguments would
        // still compile, and would put the wide blue trail where the thin white one belongs.
        auto* a = t->AddComponent<PiercingArrowController>();
        a->trailFrontPrefab = PiercingTrailTemplate(true);
        a->trailBackPrefab = PiercingTrailTemplate(false);
        return t;
    });
}

namespace {

// The hit circles of the tornado and the piercing arrow, over the templates' own.
const MyGame::TuningTable<engine::CircleCollider2D>& TornadoHitTable() {
    using Table = MyGame::TuningTable<engine::CircleCollider2D>;
    // The table is built on the first call and reused. It is separate from the mover's table
    // because a table is typed to one component, and the radius lives on the collider.
    static const Table table{Table::Field("hitRadius", &engine::CircleCollider2D::radius, 0.05f, 5.0f)};
    return table;
}

const MyGame::TuningTable<engine::CircleCollider2D>& PiercingHitTable() {
    using Table = MyGame::TuningTable<engine::CircleCollider2D>;
    // The same member as in the tornado's table, but under the key "radius" and with a smaller
    // range, 0.02 to 2, to suit a slim arrow.
    static const Table table{Table::Field("radius", &engine::CircleCollider2D::radius, 0.02f, 2.0f)};
    return table;
}

const MyGame::TuningTable<MeteorSpell>& MeteorTable() {
    using Table = MyGame::TuningTable<MeteorSpell>;
    // Zero is within the range here, so the trail may be let go without any extra wait.
    static const Table table{Table::Field("trailDestructionDelay", &MeteorSpell::trailDestructionDelay, 0.0f, 10.0f)};
    return table;
}

}  // namespace

// Works on the templates themselves, so it belongs before the copies that should carry the numbers
// are made: nothing here reaches objects already cloned. Asking for each template also builds it
// if nobody has needed it yet.
void ApplyFieldEffectDesignerData(const MyGame::DataFile& d) {
    if (auto* t = TornadoTemplate()->GetComponent<TornadoMovement>()) {
        using Table = MyGame::TuningTable<TornadoMovement>;
        // Keys and members don't always match: "liftRange" fills legendaryLiftRange, and the other
        // lift keys follow the same pattern. Renaming a key breaks existing data files, while
        // renaming a member doesn't. The tick interval and the suction speed have lower bounds
        // above zero.
        static const Table table{
            Table::Field("moveSpeed", &TornadoMovement::moveSpeed, 0, 50),
            Table::Field("lifetime", &TornadoMovement::lifetime, 0, 120),
            Table::Field("verticalOffset", &TornadoMovement::verticalOffset, -5, 5),
            Table::Field("tickInterval", &TornadoMovement::tickInterval, 0.05f, 10),
            Table::Field("damagePercent", &TornadoMovement::damagePercent, 0, 100),
            Table::Field("fadeOutDuration", &TornadoMovement::fadeOutDuration, 0, 10),
            Table::Field("trailFadeExtraDelay", &TornadoMovement::trailFadeExtraDelay, 0, 10),
            Table::Field("liftRange", &TornadoMovement::legendaryLiftRange, 0, 10),
            Table::Field("liftStrength", &TornadoMovement::legendaryLiftStrength, 0, 10),
            Table::Field("liftSpinSpeed", &TornadoMovement::legendaryLiftSpinSpeed, 0, 10),
            Table::Field("liftSuctionSpeed", &TornadoMovement::legendaryLiftSuctionSpeed, 0.01f, 50),
        };
        MyGame::ApplyTuning(d, table, *t, "tornado.");
        // The hit circle shares the "tornado." prefix with the mover, so designers see one group
        // of numbers although two components receive them. Keys must therefore stay unique across
        // both tables.
        if (auto* hit = TornadoTemplate()->GetComponent<engine::CircleCollider2D>())
            MyGame::ApplyTuning(d, TornadoHitTable(), *hit, "tornado.");
    }
    if (auto* m = MeteorTemplate()->GetComponent<MeteorSpell>()) MyGame::ApplyTuning(d, MeteorTable(), *m, "meteor.");
    if (auto* a = PiercingArrowTemplate()->GetComponent<PiercingArrowController>()) {
        using Table = MyGame::TuningTable<PiercingArrowController>;
        static const Table table{
            Table::Field("speed", &PiercingArrowController::speed, 0.1f, 100),
            Table::Field("lifeTime", &PiercingArrowController::lifeTime, 0.05f, 30),
            Table::Field("trailDetachDelay", &PiercingArrowController::trailDetachDelay, 0, 10),
        };
        MyGame::ApplyTuning(d, table, *a, "piercingArrow.");
        // As with the tornado, a second table under the same prefix reaches the collider; "speed"
        // and "radius" sit side by side in the data but land on different components.
        if (auto* c = PiercingArrowTemplate()->GetComponent<engine::CircleCollider2D>())
            MyGame::ApplyTuning(d, PiercingHitTable(), *c, "piercingArrow.");
    }
}

}  // namespace spellfx
