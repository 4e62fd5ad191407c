/*
 * Builds in code the template objects from which the field spells are made, and lays the
 * designers' numbers over them. Each public template function hands its builder to Once with a
 * static reference, and the builder draws the look, adds colliders and particles and attaches the
 * behaviour. Templates that spawn others ask for them while being built: a grenade brings its
 * explosion, a froststrike its crater and that its freeze overlay. ApplyDesignerData goes through
 * the same functions, so it tunes the very objects that the projectiles refer to. It should run
 * before copies are made, as it writes to templates only.
 */
#include "combat/spells/SpellTemplates.h"

#include <algorithm>
#include <string>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PooledId.h"
#include "app/pools/TrailPoolHelper.h"
#include "combat/spells/BlackHoleEffect.h"
#include "combat/spells/BolaShot.h"
#include "combat/spells/BoomerangSpell.h"
#include "combat/spells/CardProjectile.h"
#include "combat/spells/CraterDamage.h"
#include "combat/spells/FireTrap.h"
#include "combat/spells/FireTrapProjectile.h"
#include "combat/spells/Froststrike.h"
#include "combat/spells/GrenadeProjectile.h"
#include "combat/spells/SpellActorSupport.h"
#include "combat/spells/TemplateParts.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Gradient.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace spellfx {
using namespace tmpl;
namespace {

using engine::Color;
using engine::GameObject;
using engine::ShapeSpec;

// The name must be the one given to Look, since that is the only link between drawing and
// renderer. The orders place things within a layer: ground looks use 4 to 6, the grenade blast
// 320, things in flight 330 to 335 and the bola net 340.
engine::SpriteRenderer* Sprite(GameObject* g, const std::string& name, int order, const char* layer = "layer1") {
    auto* sr = g->AddComponent<engine::SpriteRenderer>();
    sr->SetSprite(name);
    sr->sortingLayerName = layer;
    sr->sortingOrder = order;
    return sr;
}

// A thrown object: a dynamic body falling by its own gravity scale, a small solid circle.
void Thrown(GameObject* t, float radius) {
    t->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Dynamic;
    t->AddComponent<engine::CircleCollider2D>()->radius = radius;
}

}  // namespace

GameObject* GrenadeExplosionTemplate() {
    // Holds the finished template between calls. The builder must therefore not depend on anything
    // that changes from call to call.
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_grenade_blast", ShapeSpec::SoftCircle(Color{1, 0.62f, 0.2f, 0.85f}, 96));
        GameObject* t = Pooled("GrenadeExplosion", "GrenadeExplosion", 2);
        // The blast's ellipse is 0.8 × 0.4 at scale 1: the sprite matches it.
        GameObject* look = Child(t, "Blast");
        // The scale sits on the child, so only the drawing is stretched and the sparks beside it
        // keep their shape.
        look->transform().SetLocalScale({0.8f, 0.4f, 1});
        Sprite(look, "fx_grenade_blast", 320);
        // The steady rate is 0; the sparks come from the burst of 14 at time 0.
        Particles(Child(t, "Sparks"), Color{1, 0.85f, 0.35f, 1}, 0, 0.08f, 2.5f, 0.15f, 0.35f)->emission.bursts = {{0, 14}};
        // The mask is worked out while the template is built. The "Enemy" layer has to be named by
        // then, or the template keeps a mask of every layer.
        t->AddComponent<GrenadeExplosion>()->enemyLayerMask = EnemyMask();
        return t;
    });
}

GameObject* GrenadeTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_grenade", ShapeSpec::Circle(Color{0.3f, 0.42f, 0.22f, 1}, 24).Outlined(Color::Black(), 2), 0.2f);
        GameObject* t = Pooled("Grenade", "Grenade", 2);
        Sprite(t, "fx_grenade", 330);
        Thrown(t, 0.1f);
        auto* g = t->AddComponent<GrenadeProjectile>();
        // Building the grenade builds its explosion too, if nobody has asked for it yet.
        g->explosionEffectTemplate = GrenadeExplosionTemplate();
        g->enemyLayerMask = EnemyMask();
        return t;
    });
}

GameObject* CardTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_card", ShapeSpec::RoundedBox(Color{0.95f, 0.93f, 0.85f, 1}, 18, 26, 0.2f).Outlined(Color{0.7f, 0.15f, 0.2f, 1}, 2), 0.26f);
        GameObject* t = Pooled("CardProjectile", "CardProjectile", 30);
        Sprite(t, "fx_card", 330);
        // No body and no collider: physics does not move the card, so its flight is the work of
        // CardProjectile alone.
        t->AddComponent<CardProjectile>();
        return t;
    });
}

GameObject* CraterTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_crater", ShapeSpec::SoftCircle(Color{0.55f, 0.16f, 0.05f, 0.9f}, 96));
        GameObject* t = Pooled("Crater", "Crater", 6);
        GameObject* look = Child(t, "Scorch");
        // Wider than high, to lie on the ground like a disc seen at a slant. The round collider is
        // on the root and is not stretched with it.
        look->transform().SetLocalScale({1.3f, 0.8f, 1});
        Sprite(look, "fx_crater", 5);
        auto* c = t->AddComponent<engine::CircleCollider2D>();
        c->radius = 0.6f;
        // A trigger notices what enters it without pushing it away, so enemies can walk through
        // the crater.
        c->isTrigger = true;
        Particles(Child(t, "Embers"), Color{1, 0.45f, 0.1f, 1}, 14, 0.07f, 0.6f, 0.5f, 0.8f);
        t->AddComponent<CraterDamage>();
        return t;
    });
}

GameObject* BlackHoleTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_black_hole_rim", ShapeSpec::Ring(Color{0.55f, 0.3f, 0.85f, 0.55f}, 192, 0.08f));
        Look("fx_black_hole_core", ShapeSpec::Circle(Color{0.07f, 0.02f, 0.12f, 0.95f}, 64).Outlined(Color{0.7f, 0.45f, 1, 1}, 3));
        GameObject* t = Pooled("BlackHole", "BlackHole", 1);
        // The outer of two triggers: 7 × 4.2 on the root, against 1.2 × 0.75 on the core. They sit
        // on separate objects, so each can be told from the other.
        auto* pull = t->AddComponent<engine::CapsuleCollider2D>();
        pull->direction = engine::CapsuleDirection2D::Horizontal;
        pull->size = {7, 4.2f};
        pull->isTrigger = true;
        GameObject* rim = Child(t, "Rim");
        rim->transform().SetLocalScale({3.6f, 2.2f, 1});
        Sprite(rim, "fx_black_hole_rim", 4);
        GameObject* core = Child(t, "Core");
        auto* inner = core->AddComponent<engine::CapsuleCollider2D>();
        // Lies on its side like the outer one, so both keep the flattened outline of the drawing.
        inner->direction = engine::CapsuleDirection2D::Horizontal;
        inner->size = {1.2f, 0.75f};
        inner->isTrigger = true;
        // The drawing gets a child of its own because its scale, set on Core itself, would stretch
        // the inner capsule as well.
        GameObject* coreLook = Child(core, "CoreLook");
        coreLook->transform().SetLocalScale({1.3f, 0.82f, 1});
        Sprite(coreLook, "fx_black_hole_core", 6);
        // Both this and the swirl have a negative speed, which turns their motion inwards, towards
        // the hole, while the burst flies out with a positive one.
        Particles(Child(t, "Vortex"), Color{0.6f, 0.35f, 0.95f, 0.9f}, 26, 0.09f, -1.4f, 2.2f, 1.4f);
        Particles(Child(t, "Swirl"), Color{0.85f, 0.7f, 1, 0.8f}, 12, 0.06f, -0.6f, 1.0f, 1.0f);
        auto* burst = Particles(Child(t, "Burst"), Color{0.9f, 0.6f, 1, 1}, 0, 0.14f, 4, 0.3f, 0.5f);
        burst->emission.bursts = {{0, 30}};
        // Without looping, the 30 particles at time 0 come once per play and not again with every
        // cycle.
        burst->main.loop = false;
        auto* light = Child(t, "Glow")->AddComponent<engine::Light2D>();
        light->color = Color{0.6f, 0.3f, 1, 1};
        light->radius = 2.2f;
        light->intensity = 0.8f;
        auto* hole = t->AddComponent<BlackHoleEffect>();
        // The same value as the light's own intensity above; change the two together.
        hole->lightMaxIntensity = 0.8f;
        return t;
    });
}

GameObject* BolaNetTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_bola_net", ShapeSpec::Ring(Color{0.82f, 0.7f, 0.45f, 0.95f}, 64, 0.16f));
        GameObject* t = Pooled("BolaNet", "BolaNet", 2);
        Sprite(t, "fx_bola_net", 340);
        // As with the grenade, the mask is fixed when the net is built.
        t->AddComponent<BolaShotEffect>()->enemyLayer = EnemyMask();
        return t;
    });
}

GameObject* BolaTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_bola", ShapeSpec::Circle(Color{0.55f, 0.38f, 0.2f, 1}, 22).Outlined(Color::Black(), 2), 0.18f);
        GameObject* t = Pooled("BolaShot", "BolaShot", 2);
        Sprite(t, "fx_bola", 330);
        Thrown(t, 0.1f);
        // The thrown bola and the net it opens into are separate templates, each with its own look
        // and behaviour; this reference joins them.
        t->AddComponent<BolaShotProjectile>()->netEffectTemplate = BolaNetTemplate();
        return t;
    });
}

namespace {
// Makes a new template on every call, as it has no Once of its own. Call it only from inside a
// builder that runs once, and with a different tag for each trail, because the tag is also its
// pool name.
GameObject* TrailTemplate(const std::string& tag, Color head) {
    GameObject* t = Pooled(tag, tag, 8);
    auto* trail = t->AddComponent<engine::TrailRenderer>();
    trail->time = 0.25f;
    trail->startWidth = 0.12f;
    // Narrows from 0.12 at the head to a point.
    trail->endWidth = 0;
    // The tail has the head's colour with alpha 0, so the trail fades out without drifting towards
    // another hue.
    trail->colorGradient = engine::Gradient::Between(head, Color{head.r, head.g, head.b, 0});
    trail->sortingLayerName = "layer1";
    // Just below the flying sprites, which begin at 330 in the same layer, so a trail never covers
    // the thing that draws it.
    trail->sortingOrder = 329;
    t->AddComponent<TrailPoolHelper>();
    return t;
}
}  // namespace

GameObject* BoomerangTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_boomerang", ShapeSpec::Polygon(Color{0.85f, 0.62f, 0.3f, 1},
                                               {{0.1f, 0.2f}, {0.5f, 0.55f}, {0.9f, 0.2f}, {0.9f, 0.38f}, {0.5f, 0.8f},
                                                {0.1f, 0.38f}},
                                               40, 40)
                                     .Outlined(Color::Black(), 2),
             0.38f);
        GameObject* t = Pooled("Boomerang", "Boomerang", 8);
        Sprite(t, "fx_boomerang", 335);
        auto* c = t->AddComponent<engine::CircleCollider2D>();
        c->radius = 0.2f;
        c->isTrigger = true;
        // Kinematic, so neither gravity nor a push moves it; its path comes from BoomerangSpell.
        t->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
        auto* b = t->AddComponent<BoomerangSpell>();
        // Two trails with their own tags and colours, warm and white, one for each tip.
        b->boomerangTrailTemplate = TrailTemplate("BoomerangTrail", Color{1, 0.85f, 0.5f, 0.8f});
        b->boomerangTrailTemplate2 = TrailTemplate("BoomerangTrailB", Color{1, 1, 1, 0.6f});
        // Our boomerang is drawn at scale 1: the trails hug its tips.
        b->trailALocalOffset = {-0.16f, -0.08f};
        // Mirrors the first offset in x, with the same y.
        b->trailBLocalOffset = {0.16f, -0.08f};
        return t;
    });
}

GameObject* FireTrapTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_fire_trap", ShapeSpec::Ring(Color{0.95f, 0.45f, 0.1f, 0.95f}, 64, 0.22f).Outlined(Color{0.3f, 0.1f, 0, 1}, 2));
        // Burnt-out traps are destroyed, so the trap has no pool of its own.
        GameObject* t = Pooled("FireTrap", "", 0);
        auto* c = t->AddComponent<engine::CircleCollider2D>();
        c->radius = 0.45f;
        c->isTrigger = true;
        GameObject* visuals = Child(t, "Visuals");
        // Flattened like the craters. The trigger on the root stays a true circle of 0.45.
        visuals->transform().SetLocalScale({1.0f, 0.65f, 1});
        Sprite(visuals, "fx_fire_trap", 6);
        GameObject* fire = Child(t, "Fire");
        Particles(fire, Color{1, 0.5f, 0.1f, 1}, 30, 0.12f, 1.2f, 0.4f, 0.6f);
        // Switched off in the template, so a copy shows no flame until the object is activated.
        fire->SetActive(false);
        auto* trap = t->AddComponent<FireTrap>();
        // The trap is given its two looks directly, so renaming the children does not break it.
        trap->visuals = visuals;
        trap->fireParticleEffect = fire;
        return t;
    });
}

GameObject* FireTrapProjectileTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_fire_trap_shell", ShapeSpec::Circle(Color{0.85f, 0.3f, 0.1f, 1}, 22).Outlined(Color::Black(), 2), 0.18f);
        GameObject* t = Pooled("FireTrapProjectile", "FireTrapProjectile", 2);
        Sprite(t, "fx_fire_trap_shell", 330);
        Thrown(t, 0.1f);
        auto* p = t->AddComponent<FireTrapProjectile>();
        // The shell carries the trap it plants. Tuning done on FireTrapTemplate reaches planted
        // traps through this reference.
        p->fireTrapTemplate = FireTrapTemplate();
        p->enemyLayerMask = EnemyMask();
        return t;
    });
}

GameObject* FreezeOverlayTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_freeze", ShapeSpec::RoundedBox(Color{0.65f, 0.88f, 1, 0.55f}, 64, 64, 0.3f).Outlined(Color{0.9f, 0.97f, 1, 0.9f}, 3));
        GameObject* t = Pooled("FroststrikeFreeze", "FroststrikeFreeze", 8);
        Sprite(t, "fx_freeze", 1);
        t->AddComponent<FroststrikeFreezeFx>();
        return t;
    });
}

GameObject* FroststrikeCraterTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_frost_crater", ShapeSpec::SoftCircle(Color{0.6f, 0.85f, 1, 0.85f}, 96));
        GameObject* t = Pooled("FroststrikeCrater", "FroststrikeCrater", 8);
        auto* c = t->AddComponent<engine::CircleCollider2D>();
        // The trigger covers much less ground than the fire crater's 0.6, but a froststrike sets
        // off several of these in a row.
        c->radius = 0.35f;
        c->isTrigger = true;
        GameObject* look = Child(t, "Ice");
        look->transform().SetLocalScale({0.8f, 0.55f, 1});
        Sprite(look, "fx_frost_crater", 5);
        Particles(Child(t, "Shards"), Color::White(), 10, 0.06f, 1.2f, 0.3f, 0.5f);
        Child(t, "Glow")->AddComponent<engine::Light2D>()->radius = 0.8f;
        // The last link of the chain from froststrike to crater to overlay; asking for the first
        // builds all three.
        t->AddComponent<FroststrikeCraterDamage>()->freezeFxTemplate = FreezeOverlayTemplate();
        return t;
    });
}

GameObject* FroststrikeTemplate() {
    static engine::Ref<GameObject> made;
    return Once(made, [] {
        Look("fx_froststrike", ShapeSpec::Polygon(Color{0.75f, 0.92f, 1, 1}, {{0, 0.5f}, {0.7f, 0.2f}, {1, 0.5f}, {0.7f, 0.8f}}, 32, 16), 0.4f);
        GameObject* t = Pooled("Froststrike", "Froststrike", 2);
        Sprite(t, "fx_froststrike", 335);
        // The projectile has no collider of its own. The trigger areas of a froststrike are those
        // of its craters.
        t->AddComponent<FroststrikeProjectile>()->craterTemplate = FroststrikeCraterTemplate();
        return t;
    });
}

namespace {

// A crater's or a fire trap's circle, over the template's own.
const MyGame::TuningTable<engine::CircleCollider2D>& AreaRadiusTable() {
    using Table = MyGame::TuningTable<engine::CircleCollider2D>;
    // One table serves both templates, because the prefix passed with it tells the keys apart:
    // crater.radius and fireTrap.radius. The range from 0.05 to 5 keeps the circle from vanishing.
    static const Table table{Table::Field("radius", &engine::CircleCollider2D::radius, 0.05f, 5.0f)};
    return table;
}

}  // namespace

// Works block by block: fetch a template, take its component, apply a table under a prefix. Asking
// for a template builds it if need be, so this call can be the first to do so. A block whose
// component is not found is skipped and the others still run. The tables are static and built on
// the first pass only, so they must describe fields and ranges, never values taken from d.
void ApplyDesignerData(const MyGame::DataFile& d) {
    if (auto* g = GrenadeTemplate()->GetComponent<GrenadeProjectile>()) {
        using Table = MyGame::TuningTable<GrenadeProjectile>;
        // Each row ties a key to a field and its range. The angle stays between 1 and 89 degrees
        // because at 90 the tangent has no value and a throw would gain no distance.
        static const Table table{
            Table::Field("launchAngle", &GrenadeProjectile::launchAngle, 1, 89),
            Table::Field("explosionDelay", &GrenadeProjectile::explosionDelay, 0.1f, 60),
            Table::Field("gravityScale", &GrenadeProjectile::gravityScale, 0, 20),
            Table::Field("targetYOffset", &GrenadeProjectile::targetYOffset, -2, 2),
            Table::Field("explosionProximity", &GrenadeProjectile::explosionProximity, 0, 5),
            Table::Field("enemySearchRadius", &GrenadeProjectile::enemySearchRadius, 0, 50),
            Table::Field("fallbackThrowSpeed", &GrenadeProjectile::fallbackThrowSpeed, 0.1f, 100),
        };
        // The prefix goes before each name, so the first row is read from grenade.launchAngle.
        MyGame::ApplyTuning(d, table, *g, "grenade.");
    }
    if (auto* b = GrenadeExplosionTemplate()->GetComponent<GrenadeExplosion>()) {
        // Half the width and half the height, as a pair. It is read apart from the table because a
        // row there fills one field only.
        const std::vector<float> half = d.Numbers<float>("grenade.blastHalfSize", 0.01f, 10);
        // Anything but exactly two numbers leaves the size as it was; the look below is fitted in
        // either case. Half sizes 0.5 and 0.25 give a scale of 1 by 0.5.
        if (half.size() == 2) b->explosionSize = {half[0], half[1]};
        // The blast's look covers its ellipse.
        if (engine::Transform* look = b->transform().Find("Blast"))
            look->SetLocalScale({b->explosionSize.x * 2, b->explosionSize.y * 2, 1});
        using Table = MyGame::TuningTable<GrenadeExplosion>;
        // The key may differ from the field: blastSeconds fills duration. Renaming the field is
        // harmless to the data, renaming the key is not.
        static const Table table{
            Table::Field("blastSeconds", &GrenadeExplosion::duration, 0, 10),
        };
        // Shares its prefix with the projectile's table, so no name may appear in both unless one
        // value is meant for both.
        MyGame::ApplyTuning(d, table, *b, "grenade.");
    }
    if (auto* c = CardTemplate()->GetComponent<CardProjectile>()) {
        using Table = MyGame::TuningTable<CardProjectile>;
        // outlierChance is a probability and so ends at 1. travelTime starts above zero, so a card
        // always has some time to fly.
        static const Table table{
            Table::Field("travelTime", &CardProjectile::travelTime, 0.05f, 5),
            Table::Field("laneSpacing", &CardProjectile::laneSpacing, 0, 3),
            Table::Field("outlierChance", &CardProjectile::outlierChance, 0, 1),
            Table::Field("sineMultiplier", &CardProjectile::sineMultiplier, 0, 10),
            Table::Field("wobbleAmplitude", &CardProjectile::wobbleAmplitude, 0, 1),
            Table::Field("wobbleFrequency", &CardProjectile::wobbleFrequency, 0, 50),
        };
        MyGame::ApplyTuning(d, table, *c, "card.");
    }
    if (auto* c = CraterTemplate()->GetComponent<CraterDamage>()) {
        using Table = MyGame::TuningTable<CraterDamage>;
        // Two separate times: damageSeconds for how long the collider is active, lifetime for how
        // long the crater as a whole exists.
        static const Table table{
            Table::Field("damageSeconds", &CraterDamage::defaultColliderActiveTime, 0.05f, 30),
            Table::Field("lifetime", &CraterDamage::defaultTotalLifetime, 0.05f, 30),
        };
        MyGame::ApplyTuning(d, table, *c, "crater.");
        // The circle is a component beside CraterDamage, not a field of it, and therefore needs a
        // table of its own type.
        if (auto* circle = CraterTemplate()->GetComponent<engine::CircleCollider2D>())
            MyGame::ApplyTuning(d, AreaRadiusTable(), *circle, "crater.");
    }
    if (auto* h = BlackHoleTemplate()->GetComponent<BlackHoleEffect>()) {
        using Table = MyGame::TuningTable<BlackHoleEffect>;
        // Speeds and offsets may go down to 0, which switches that part off, while duration and
        // effectRadius may not.
        static const Table table{
            Table::Field("duration", &BlackHoleEffect::duration, 0.05f, 60),
            Table::Field("effectRadius", &BlackHoleEffect::effectRadius, 0.1f, 20),
            Table::Field("pullSpeed", &BlackHoleEffect::pullSpeed, 0, 30),
            Table::Field("swirlSpeed", &BlackHoleEffect::swirlSpeed, 0, 30),
            Table::Field("stopOffset1", &BlackHoleEffect::stopOffset1, 0, 30),
            Table::Field("stopOffset2", &BlackHoleEffect::stopOffset2, 0, 30),
            Table::Field("lightFadeDuration", &BlackHoleEffect::lightFadeDuration, 0, 10),
        };
        MyGame::ApplyTuning(d, table, *h, "blackHole.");
    }
    if (auto* b = BolaTemplate()->GetComponent<BolaShotProjectile>()) {
        using Table = MyGame::TuningTable<BolaShotProjectile>;
        // Flight and deployment of the bola; what the open net does is tuned in the next block
        // under the same prefix.
        static const Table table{
            Table::Field("launchAngle", &BolaShotProjectile::launchAngle, 1, 89),
            Table::Field("gravityScale", &BolaShotProjectile::gravityScale, 0, 20),
            Table::Field("targetYOffset", &BolaShotProjectile::targetYOffset, -2, 2),
            Table::Field("fallbackThrowSpeed", &BolaShotProjectile::fallbackThrowSpeed, 0.1f, 100),
            Table::Field("autoDeployDelay", &BolaShotProjectile::autoDeployDelay, 0.1f, 30),
            Table::Field("deployProximity", &BolaShotProjectile::deployProximity, 0, 5),
        };
        MyGame::ApplyTuning(d, table, *b, "bola.");
    }
    if (auto* n = BolaNetTemplate()->GetComponent<BolaShotEffect>()) {
        using Table = MyGame::TuningTable<BolaShotEffect>;
        // The net's keys carry "net" in front, although the fields are plain searchRadius and
        // padding, so they stay clear of the projectile's keys in the "bola." group.
        static const Table table{
            Table::Field("netSearchRadius", &BolaShotEffect::searchRadius, 0.1f, 10),
            Table::Field("netPadding", &BolaShotEffect::padding, 0, 2),
        };
        MyGame::ApplyTuning(d, table, *n, "bola.");
    }
    if (auto* b = BoomerangTemplate()->GetComponent<BoomerangSpell>()) {
        using Table = MyGame::TuningTable<BoomerangSpell>;
        // returnToArcherTime stays above zero, while randomBounceTime may be 0.
        static const Table table{
            Table::Field("baseSpeed", &BoomerangSpell::baseSpeed, 0.1f, 50),
            Table::Field("speedVariationFactor", &BoomerangSpell::speedVariationFactor, 0, 20),
            Table::Field("randomBounceTime", &BoomerangSpell::randomBounceTime, 0, 5),
            Table::Field("returnToArcherTime", &BoomerangSpell::returnToArcherTime, 0.05f, 10),
            Table::Field("trailDestructionDelay", &BoomerangSpell::trailDestructionDelay, 0, 10),
            Table::Field("colliderActivationDistance", &BoomerangSpell::colliderActivationDistance, 0, 10),
        };
        MyGame::ApplyTuning(d, table, *b, "boomerang.");
    }
    if (auto* t = FireTrapTemplate()->GetComponent<FireTrap>()) {
        using Table = MyGame::TuningTable<FireTrap>;
        // The time that the trap lasts once it has been triggered, not how long it lies in wait.
        static const Table table{
            Table::Field("burnSeconds", &FireTrap::trapDurationAfterTrigger, 0, 60),
        };
        MyGame::ApplyTuning(d, table, *t, "fireTrap.");
        // The second of three uses of the "fireTrap." prefix: the trap, its circle and, below, the
        // shell that plants it.
        if (auto* circle = FireTrapTemplate()->GetComponent<engine::CircleCollider2D>())
            MyGame::ApplyTuning(d, AreaRadiusTable(), *circle, "fireTrap.");
    }
    if (auto* p = FireTrapProjectileTemplate()->GetComponent<FireTrapProjectile>()) {
        using Table = MyGame::TuningTable<FireTrapProjectile>;
        // Plant heights may be negative, since they are positions in the world and not distances;
        // the distances start at 0.
        static const Table table{
            Table::Field("gravityScale", &FireTrapProjectile::gravityScale, 0, 20),
            Table::Field("minThrowForce", &FireTrapProjectile::minThrowForce, 0, 50),
            Table::Field("maxThrowForce", &FireTrapProjectile::maxThrowForce, 0, 50),
            Table::Field("plantProximity", &FireTrapProjectile::plantProximity, 0, 5),
            Table::Field("targetYOffset", &FireTrapProjectile::targetYOffset, -2, 2),
            Table::Field("fallbackThrowSpeed", &FireTrapProjectile::fallbackThrowSpeed, 0.1f, 50),
            Table::Field("minimumCastlePlantDistance", &FireTrapProjectile::minimumCastlePlantDistance, 0, 10),
            Table::Field("targetedPlantPullTowardsCastle", &FireTrapProjectile::targetedPlantPullTowardsCastle, 0, 10),
            Table::Field("minPlantY", &FireTrapProjectile::minPlantY, -10, 10),
            Table::Field("maxPlantY", &FireTrapProjectile::maxPlantY, -10, 10),
            Table::Field("autoPlantDelay", &FireTrapProjectile::autoPlantDelay, 0.1f, 60),
        };
        MyGame::ApplyTuning(d, table, *p, "fireTrap.");
    }
    if (auto* s = FroststrikeTemplate()->GetComponent<FroststrikeProjectile>()) {
        using Table = MyGame::TuningTable<FroststrikeProjectile>;
        // explosionCount starts at 1, so a tuned froststrike leaves at least one crater.
        // timeBetweenExplosions may be 0.
        static const Table table{
            Table::Field("moveSpeed", &FroststrikeProjectile::moveSpeed, 0.1f, 100),
            Table::Field("maxLifetime", &FroststrikeProjectile::maxLifetime, 0.05f, 30),
            Table::Field("explosionCount", &FroststrikeProjectile::explosionCount, 1, 30),
            Table::Field("startOffset", &FroststrikeProjectile::startOffset, 0, 10),
            Table::Field("spacingMultiplier", &FroststrikeProjectile::spacingMultiplier, 0, 10),
            Table::Field("timeBetweenExplosions", &FroststrikeProjectile::timeBetweenExplosions, 0, 5),
            Table::Field("freezeDuration", &FroststrikeProjectile::freezeDuration, 0, 30),
        };
        MyGame::ApplyTuning(d, table, *s, "froststrike.");
    }
    if (auto* c = FroststrikeCraterTemplate()->GetComponent<FroststrikeCraterDamage>()) {
        using Table = MyGame::TuningTable<FroststrikeCraterDamage>;
        // The crater's keys begin with "crater" because the projectile shares the prefix and has a
        // lifetime of its own, maxLifetime.
        static const Table table{
            Table::Field("craterDamageSeconds", &FroststrikeCraterDamage::defaultColliderActiveTime, 0.05f, 30),
            Table::Field("craterLifetime", &FroststrikeCraterDamage::defaultTotalLifetime, 0.05f, 30),
        };
        MyGame::ApplyTuning(d, table, *c, "froststrike.");
    }
}

}  // namespace spellfx
