/*
 * Turns enemy records from data files into ready-to-pool template objects, keeps them in one
 * table, and spawns live enemies from them. The first lookup through Kinds loads the files; Build
 * then clears the table, makes one template per valid record, and links kinds that refer to each
 * other in a second pass. Tuning tables map data keys to struct members with their limits, so most
 * designer values enter through them before MakeTemplate assembles body, look, animation and
 * health bar. Spawn goes from kind id to template to pool, then registers the new enemy with the
 * current run if there is one. The table is shared static state: rebuilding or resetting it
 * invalidates references and entry pointers taken from it earlier.
 */
#include "combat/enemy/EnemyCatalog.h"

#include <algorithm>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyPresentation.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "combat/enemy/LaserBeam.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "combat/feedback/SelfDestruct.h"
#include "economy/EssenceDropAggregator.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "state/RunRequests.h"

namespace {

// The vector lives inside the function so that it is constructed on first use, whatever the order
// in which static objects of other translation units start up.
std::vector<EnemyCatalog::Kind>& Table() {
    static std::vector<EnemyCatalog::Kind> t;
    return t;
}

// Clears kinds left from an earlier start; nothing is loaded here, since the next call to Kinds
// finds the table empty and builds it.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemyCatalog.Reset",
                              [] { EnemyCatalog::Reset(); });

using MyGame::DataFile;

// Stays below a double's limit of about 1.8e308, because health from data is read as a plain
// double before it becomes a BigDouble.
constexpr double kHuge = 1e300;

using MyGame::ColorOr;

// Offsets as [x, y] or [x, y, z], each entry in [-20, 20].
engine::Vector3 OffsetOr(const DataFile& data, const std::string& key, const engine::Vector3& fallback) {
    // A missing key is normal and returns the default without a warning; only a present but
    // malformed value is reported.
    if (!data.Has(key)) return fallback;
    std::vector<float> v = data.Numbers<float>(key, -20.0f, 20.0f);
    // Any other length is rejected whole, which also guarantees that v[0] and v[1] exist below.
    if (v.size() < 2 || v.size() > 3) {
        data.Warn(key, "not a vector ([x, y] or [x, y, z]); default kept");
        return fallback;
    }
    // A two-entry list sets z to 0 and does not keep the fallback's z: [1, 2] gives {1, 2, 0} even
    // when the default is {0, 0, 5}.
    return {v[0], v[1], v.size() == 3 ? v[2] : 0.0f};
}
// Health as a plain number in [0, 1e300].
engine::BigDouble HealthOr(const DataFile& data, const std::string& key, const engine::BigDouble& fallback) {
    // Returning early hands back the default as it is, without the round trip through double that
    // the read below needs.
    if (!data.Has(key)) return fallback;
    return data.Get(key, fallback.ToDouble(), 0.0, kHuge);
}

// What a designer may set for a kind; numbers outside their range are clamped with a
// warning. Counts are capped where memory or a frame's work grows with them.
const MyGame::TuningTable<EnemyKind>& KindRoleTable() {
    using Role = MyGame::TuningTable<EnemyKind>;
    // Built once, on the first call, and shared by all later reads. Custom rows are for members
    // that a plain Field row can't bind, such as the enum, which has to be read as a number.
    static const Role table{
        // A live flag takes the value as a bool, so its owner's count hears of the write.
        Role::Custom("isBoss",
                     [](const DataFile& d, const std::string& p, EnemyKind& r) {
                         r.isBoss = d.Get(p, static_cast<bool>(r.isBoss));
                     }),
        Role::Field("isElite", &EnemyKind::isElite),
        Role::Field("isEventEnemy", &EnemyKind::isEventEnemy),
        Role::Field("isPassiveEventEnemy", &EnemyKind::isPassiveEventEnemy),
        Role::Custom("eliteDropType",
                     [](const DataFile& d, const std::string& p, EnemyKind& r) {
                         // The enum travels as an int from 0 to 2 with the current value as
                         // default, so an entry of 5 becomes 2 before the cast. Widen the range
                         // when the enum gains a value, or data can't reach it.
                         r.eliteDropType = static_cast<EnemyKind::EliteDropType>(
                             d.Get(p, static_cast<int>(r.eliteDropType), 0, 2));
                     }),
        Role::Field("isSpecialEnemy", &EnemyKind::isSpecialEnemy),
        Role::Field("canSplit", &EnemyKind::canSplit),
        Role::Field("isRanged", &EnemyKind::isRanged),
        Role::Field("isSuicideRunner", &EnemyKind::isSuicideRunner),
        Role::Field("isDragonBoss", &EnemyKind::isDragonBoss),
        Role::Field("enableInvincibilityBuff", &EnemyKind::enableInvincibilityBuff),
        Role::Field("isEternalBoss", &EnemyKind::isEternalBoss),
    };
    return table;
}

const MyGame::TuningTable<EnemyTuning>& KindTuningTable() {
    using Tuning = MyGame::TuningTable<EnemyTuning>;
    // Field rows bind a key straight to a member, with limits for numbers; Read rows pass the
    // current value as the fallback to a reader such as HealthOr or OffsetOr. The limits carry
    // rules of their own: attackRate can't drop below 0.05, which MakeTemplate uses as the attack
    // clip's length, and eternalAddWorldInterval starts at 1, so a 0 in data is raised to 1.
    static const Tuning table{
        // life and rewards
        Tuning::Read("maxHealth", &EnemyTuning::maxHealth, HealthOr),
        Tuning::Read("bossHealth", &EnemyTuning::bossHealth, HealthOr),
        Tuning::Read("eliteHealth", &EnemyTuning::eliteHealth, HealthOr),
        Tuning::Read("eventHealth", &EnemyTuning::eventHealth, HealthOr),
        Tuning::Read("splitEnemyHealth", &EnemyTuning::splitEnemyHealth, HealthOr),
        Tuning::Read("specialEnemyHealth", &EnemyTuning::specialEnemyHealth, HealthOr),
        Tuning::Field("essenceCount", &EnemyTuning::essenceCount, 0, 100000),
        Tuning::Field("dragonEssenceReward", &EnemyTuning::dragonEssenceReward, 0, 1000000000),
        Tuning::Field("deathSoulShardReward", &EnemyTuning::deathSoulShardReward, 0, 1000000000),
        Tuning::Field("specialEnemyCurrencyAmount", &EnemyTuning::specialEnemyCurrencyAmount, 0, 1000000000),
        Tuning::Field("playDeathParticles", &EnemyTuning::playDeathParticles),
        Tuning::Field("useDeathAnimationSequence", &EnemyTuning::useDeathAnimationSequence),
        Tuning::Field("useBossDeathSequence", &EnemyTuning::useBossDeathSequence),
        Tuning::Field("baseDeathParticleChance", &EnemyTuning::baseDeathParticleChance, 0.0f, 1.0f),
        Tuning::Field("maxDeathParticleChance", &EnemyTuning::maxDeathParticleChance, 0.0f, 1.0f),
        Tuning::Field("bossLifeRegenDebuffPerHitPercent", &EnemyTuning::bossLifeRegenDebuffPerHitPercent, 0.0f, 100.0f),
        // movement and attacks
        Tuning::Field("speed", &EnemyTuning::speed, 0.0f, 100.0f),
        Tuning::Field("bossSpeed", &EnemyTuning::bossSpeed, 0.0f, 100.0f),
        Tuning::Field("attackRate", &EnemyTuning::attackRate, 0.05f, 60.0f),
        Tuning::Field("meleeHitsPerAttackCycle", &EnemyTuning::meleeHitsPerAttackCycle, 1, 100),
        Tuning::Field("meleeExtraEngageRangeMax", &EnemyTuning::meleeExtraEngageRangeMax, 0.0f, 20.0f),
        Tuning::Field("bossDamagePercent", &EnemyTuning::bossDamagePercent, 0.0f, 1.0e6f),
        Tuning::Field("projectileSpeed", &EnemyTuning::projectileSpeed, 0.1f, 500.0f),
        Tuning::Field("explosionDamagePercent", &EnemyTuning::explosionDamagePercent, 0.0f, 1.0e6f),
        Tuning::Field("useSpawnSoundCooldown", &EnemyTuning::useSpawnSoundCooldown),
        Tuning::Field("spawnSoundCooldownSeconds", &EnemyTuning::spawnSoundCooldownSeconds, 0.0f, 60.0f),
        // invincibility windows and the dragon
        Tuning::Field("bossInitialInvincibilityDuration", &EnemyTuning::bossInitialInvincibilityDuration, 0.0f, 60.0f),
        Tuning::Field("unverwundbarkeitsRegenProzent", &EnemyTuning::unverwundbarkeitsRegenProzent, 0.0f, 100.0f),
        Tuning::Field("dragonStartShieldDuration", &EnemyTuning::dragonStartShieldDuration, 0.0f, 600.0f),
        Tuning::Field("dragonDamageReductionThreshold", &EnemyTuning::dragonDamageReductionThreshold, 0.0f, 1.0f),
        Tuning::Field("dragonDamageReductionPercent", &EnemyTuning::dragonDamageReductionPercent, 0.0f, 1.0f),
        Tuning::Field("dragonDamageReductionDuration", &EnemyTuning::dragonDamageReductionDuration, 0.0f, 600.0f),
        Tuning::Field("dragonHealThreshold", &EnemyTuning::dragonHealThreshold, 0.0f, 1.0f),
        Tuning::Field("dragonHealPercentPerSecond", &EnemyTuning::dragonHealPercentPerSecond, 0.0f, 100.0f),
        Tuning::Field("dragonHealDuration", &EnemyTuning::dragonHealDuration, 0.0f, 600.0f),
        Tuning::Field("dragonHealCapHealthPercent", &EnemyTuning::dragonHealCapHealthPercent, 0.0f, 1.0f),
        Tuning::Read("dragonHealEffectTint", &EnemyTuning::dragonHealEffectTint, ColorOr),
        Tuning::Read("dragonHealEffectLocalOffset", &EnemyTuning::dragonHealEffectLocalOffset, OffsetOr),
        Tuning::Field("dragonHealEffectScaleMultiplier", &EnemyTuning::dragonHealEffectScaleMultiplier, 0.0f, 20.0f),
        Tuning::Read("bossTimerEnrageTint", &EnemyTuning::bossTimerEnrageTint, ColorOr),
        // the eternal boss's phases, adds and shield links
        Tuning::Field("eternalPhaseThreshold", &EnemyTuning::eternalPhaseThreshold, 0.0f, 1.0f),
        Tuning::Field("eternalSecondPhaseThreshold", &EnemyTuning::eternalSecondPhaseThreshold, 0.0f, 1.0f),
        Tuning::Field("eternalSecondPhaseReturnWithAdds", &EnemyTuning::eternalSecondPhaseReturnWithAdds),
        Tuning::Field("eternalAddCount", &EnemyTuning::eternalAddCount, 0, 200),
        Tuning::Field("eternalAddCountScalesByWorld", &EnemyTuning::eternalAddCountScalesByWorld),
        Tuning::Field("eternalAddStartCount", &EnemyTuning::eternalAddStartCount, 0, 200),
        Tuning::Field("eternalAddCountPerWorldInterval", &EnemyTuning::eternalAddCountPerWorldInterval, 0, 200),
        Tuning::Field("eternalAddWorldInterval", &EnemyTuning::eternalAddWorldInterval, 1, 1000000),
        Tuning::Field("eternalAddMaxCount", &EnemyTuning::eternalAddMaxCount, 0, 200),
        Tuning::Field("eternalAddSpawnDelay", &EnemyTuning::eternalAddSpawnDelay, 0.0f, 60.0f),
        Tuning::Field("eternalAddStaggerDelay", &EnemyTuning::eternalAddStaggerDelay, 0.0f, 60.0f),
        Tuning::Field("eternalFirstPhaseReturnRemainingAddFraction",
                      &EnemyTuning::eternalFirstPhaseReturnRemainingAddFraction, 0.0f, 1.0f),
        Tuning::Field("eternalAddShieldPercentPerAdd", &EnemyTuning::eternalAddShieldPercentPerAdd, 0.0f, 1.0f),
        Tuning::Field("eternalReturnStateName", &EnemyTuning::eternalReturnStateName),
        Tuning::Field("showEternalAddShieldLinks", &EnemyTuning::showEternalAddShieldLinks),
        Tuning::Read("eternalAddShieldLinkColor", &EnemyTuning::eternalAddShieldLinkColor, ColorOr),
        Tuning::Read("eternalAddShieldLinkPulseColor", &EnemyTuning::eternalAddShieldLinkPulseColor, ColorOr),
        Tuning::Field("eternalAddShieldLinkWidth", &EnemyTuning::eternalAddShieldLinkWidth, 0.0f, 5.0f),
        Tuning::Field("eternalAddShieldLinkPulseWidth", &EnemyTuning::eternalAddShieldLinkPulseWidth, 0.0f, 5.0f),
        Tuning::Field("eternalAddShieldLinkPulseSpeed", &EnemyTuning::eternalAddShieldLinkPulseSpeed, 0.0f, 100.0f),
        Tuning::Read("eternalAddShieldLinkBossOffset", &EnemyTuning::eternalAddShieldLinkBossOffset, OffsetOr),
        Tuning::Read("eternalAddShieldLinkAddOffset", &EnemyTuning::eternalAddShieldLinkAddOffset, OffsetOr),
        Tuning::Field("eternalAddShieldLinkSortingLayer", &EnemyTuning::eternalAddShieldLinkSortingLayer),
        Tuning::Field("eternalAddShieldLinkSortingOrderOffset", &EnemyTuning::eternalAddShieldLinkSortingOrderOffset,
                      -32768, 32767),
    };
    return table;
}

// Every per-kind designer field of an enemy that data may set.
void ReadDesignerFields(const DataFile& data, EnemyKind& role, EnemyTuning& tuning) {
    // Both tables read the same flat record, which also holds the look and pool settings, so a new
    // key must not clash with one in KindLookTable or KindEntryTable.
    MyGame::ApplyTuning(data, KindRoleTable(), role);
    MyGame::ApplyTuning(data, KindTuningTable(), tuning);
}

// A kind's figure: its size and hit circle, colour, the attack clip's hit and its health bar.
struct KindLook {
    // Becomes the object's uniform x and y scale, so it also multiplies child offsets such as the
    // health bar's height.
    float size = 0.45f;
    // Given in world units, not as a share of the figure; MakeTemplate converts it to the
    // collider's local units.
    float radius = 0.18f;
    // A hex string, parsed only in MakeTemplate, which has its own fallback for text that isn't a
    // colour.
    std::string color = "#6FAF4E";
    // Seconds from the start of the attack clip to its hit event; a ranged kind doesn't use it.
    float hitTime = 0.3f;
    // Width and height are in canvas units, which the world canvas scales by 0.01: 100 by 14
    // becomes 1.0 by 0.14 before the enemy's own scale applies.
    float healthBarWidth = 100.0f;
    float healthBarHeight = 14.0f;
    // A local offset above the enemy's centre: at the default size of 0.45, 0.7 comes to 0.315
    // world units.
    float healthBarY = 0.7f;
};

const MyGame::TuningTable<KindLook>& KindLookTable() {
    using Look = MyGame::TuningTable<KindLook>;
    // The lower limit on size matters beyond looks: MakeTemplate divides the hit radius by it, so
    // it must never be 0.
    static const Look table{
        Look::Field("size", &KindLook::size, 0.01f, 20.0f),
        Look::Field("radius", &KindLook::radius, 0.01f, 10.0f),
        Look::Field("color", &KindLook::color),
        Look::Field("hitTime", &KindLook::hitTime, 0.0f, 60.0f),
        Look::Field("healthBar.width", &KindLook::healthBarWidth, 1.0f, 2000.0f),
        Look::Field("healthBar.height", &KindLook::healthBarHeight, 1.0f, 500.0f),
        Look::Field("healthBar.y", &KindLook::healthBarY, -20.0f, 20.0f),
    };
    return table;
}

// Walk, attack (its hit event deals the melee blow) and death, switched by the
// flags the enemy drives. A ranged kind's attack clip has no hit event: its
// shots, launched on the attack timer, are its whole attack.
std::shared_ptr<engine::AnimatorController> MakeController(const std::string& id, std::shared_ptr<engine::Sprite> sprite,
                                                           float attackLength, float hitTime, bool hitEvent) {
    // All three clips show the same single sprite, so the states differ in length, looping and
    // events rather than in pictures.
    auto walk = engine::AnimationClip::Create(id + "_Walk", 0.6f, true);
    walk->AddSprite(0, sprite);
    // The attack clip loops, so while canAttack stays set its hit event comes round once per
    // attackLength.
    auto attack = engine::AnimationClip::Create(id + "_Attack", attackLength, true);
    attack->AddSprite(0, sprite);
    if (hitEvent) attack->AddEvent(hitTime, "Hit");
    auto death = engine::AnimationClip::Create(id + "_Death", 0.5f, false);
    death->AddSprite(0, sprite);
    auto ctrl = engine::AnimatorController::Create(id);
    ctrl->AddBool("canAttack").AddBool("isDead");
    ctrl->AddState("Walk", walk);
    ctrl->AddState("Attack", attack);
    ctrl->AddState("Death", death);
    ctrl->AddTransition("Walk", "Attack").If("canAttack");
    ctrl->AddTransition("Attack", "Walk").IfNot("canAttack");
    // The empty source name stands for any state, so death interrupts walking and attacking alike.
    ctrl->AddTransition("", "Death").If("isDead");
    // Enemies are pooled and reused, so clearing isDead has to lead out of the death pose and back
    // to walking.
    ctrl->AddTransition("Death", "Walk").IfNot("isDead");
    return ctrl;
}

// The bar over the enemy: a small world-space canvas whose tree order is its
// draw order: the dark back, the trailing fill, the shield segment behind the
// health fill, and the health fill on top.
FloatingHealthBar* MakeHealthBar(const KindLook& look, engine::GameObject* enemy) {
    engine::Vector2 size{look.healthBarWidth, look.healthBarHeight};
    engine::Canvas* canvas = engine::UiFactory::CreateWorldCanvas("HealthBar", &enemy->transform(), size, 0.01f);
    canvas->transform().SetLocalPosition({0, look.healthBarY, 0});
    canvas->sortingLayerName = "layer1";
    canvas->sortingOrder = 1000;  // over every enemy, whatever its height
    engine::Transform* root = &canvas->transform();

    auto* back = engine::UiFactory::CreateImage("Background", root, engine::Color{0.1f, 0.1f, 0.12f, 0.85f});
    back->rectTransform()->StretchToParent();
    // Neither the back nor the fills catch pointer input, so the bar doesn't block clicks on what
    // lies beneath it.
    back->raycastTarget = false;
    auto fill = [root](const char* name) {
        auto* image = engine::UiFactory::CreateImage(name, root);
        // An inset of 2 units on each side leaves the dark back visible as a frame: a 100 by 14
        // bar has fills of 96 by 10.
        image->rectTransform()->StretchToParent({2, 2}, {-2, -2});
        // A filled image is cut by a fraction along its width, so the bar can show a share of
        // health without resizing its rectangle.
        image->type = engine::Image::Type::Filled;
        image->fillMethod = engine::Image::FillMethod::Horizontal;
        image->fillOrigin = 0;
        image->raycastTarget = false;
        return image;
    };
    engine::Image* trailing = fill("TrailingFill");
    engine::Image* shield = fill("ShieldFill");
    engine::Image* health = fill("Fill");

    // The component only points at the images; they belong to the canvas's own tree, which hangs
    // under the enemy.
    auto* bar = canvas->gameObject()->AddComponent<FloatingHealthBar>();
    bar->fillImage = health;
    bar->trailingFillImage = trailing;
    bar->shieldFillImage = shield;
    return bar;
}

// A thin reddish-violet line to the castle with sparks along it, drawn under
// every enemy. Its scale undoes the enemy's, so the sparks span the true distance.
void MakeLaserBeam(engine::GameObject* enemy, float enemySize) {
    auto* beam = engine::GameObject::CreateTemplate("LaserBeam");
    beam->transform().SetParent(&enemy->transform(), false);
    // At size 0.45 the beam is scaled by about 2.22, and 0.45 times 2.22 brings it back to 1. The
    // check keeps a size of 0 from dividing by zero.
    const float undo = enemySize > 0.0f ? 1.0f / enemySize : 1.0f;
    beam->transform().SetLocalScale({undo, undo, 1});
    const engine::Color tint{0.78f, 0.22f, 0.62f, 0.6f};
    auto* line = beam->AddComponent<engine::LineRenderer>();
    // The line's points are world positions, so neither the enemy's scale nor its movement
    // distorts them.
    line->useWorldSpace = true;
    line->startWidth = line->endWidth = 0.04f;
    line->startColor = line->endColor = tint;
    line->sortingLayerName = "layer1";
    line->sortingOrder = -1000;
    beam->AddComponent<LaserBeam>();

    auto* sparks = engine::GameObject::CreateTemplate("LightningParticles");
    sparks->transform().SetParent(&beam->transform(), false);
    auto* ps = sparks->AddComponent<engine::ParticleSystem>();
    ps->main.loop = true;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.2f, 0.45f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.05f, 0.3f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.04f, 0.09f);
    ps->main.startColor = engine::MinMaxColor::TwoColors({1.0f, 0.75f, 0.95f, 0.9f}, {0.7f, 0.35f, 1.0f, 0.9f});
    // A ceiling rather than the usual load: 45 sparks a second living at most 0.45 seconds make
    // about 20 at once.
    ps->main.maxParticles = 120;
    ps->emission.rateOverTime = 45.0f;
    ps->colorOverLifetime.enabled = true;
    // White leaves each spark's start colour unchanged; only the alpha runs down to 0, so sparks
    // fade instead of vanishing at once.
    ps->colorOverLifetime.color = engine::Gradient::Between(engine::Color::White(), engine::Color::White().WithAlpha(0));
    ps->material = engine::Material::Create("laser_spark", nullptr, engine::Color::White(), engine::BlendMode::Additive);
    ps->sortingLayerName = "layer1";
    // One step above the line at -1000, so the sparks show on top of the beam but still under the
    // enemies.
    ps->sortingOrder = -999;
}

// The crack a boss or elite hit leaves in the ground below the castle: one
// pooled template shared by every kind, gone again after a moment.
engine::GameObject* GroundCrackTemplate() {
    static engine::Ref<engine::GameObject> crack;
    // Built on the first call and kept in a static reference outside the kind table, so a rebuild
    // of the kinds reuses this object instead of making a second one under the same pool tag.
    if (crack) return crack.get();
    // A jagged dark line: thin convex segments joined end to end (fractions of the canvas).
    const engine::Color dark{0.12f, 0.1f, 0.09f, 0.85f};
    const engine::Vector2 joints[] = {{0.0f, 0.5f}, {0.2f, 0.6f}, {0.38f, 0.42f}, {0.55f, 0.62f}, {0.75f, 0.45f}, {1.0f, 0.55f}};
    engine::ShapeSpec spec;
    spec.width = 128;
    spec.height = 32;
    // Six joints give five segments. Each is a quad reaching w above and below its two joints: the
    // first runs from (0, 0.5) to (0.2, 0.6) and gets the corners (0, 0.41), (0.2, 0.51), (0.2,
    // 0.69) and (0, 0.59). Neighbours share a vertical edge, so no gap opens at a bend.
    for (size_t i = 0; i + 1 < std::size(joints); ++i) {
        engine::Vector2 a = joints[i], b = joints[i + 1];
        const float w = 0.09f;
        auto seg = engine::ShapeSpec::Polygon(dark, {{a.x, a.y - w}, {b.x, b.y - w}, {b.x, b.y + w}, {a.x, a.y + w}}, 128, 32);
        // Polygon returns a whole spec of its own, so only its shape is taken over into the
        // combined one.
        spec.Add(seg.parts.front());
    }
    // Must come before the renderer below asks for the sprite by this name.
    engine::SpriteRegistry::RegisterGenerated("ground_crack", spec);
    auto* t = engine::GameObject::CreateTemplate("GroundCrack");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "GroundCrack";
    id->prewarm = 2;
    id->expandable = true;
    auto* look = t->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("ground_crack");
    look->sortingLayerName = "-1";  // on the ground, under the castle and the enemies
    t->AddComponent<SelfDestruct>()->destroyAfterSeconds = 1.2f;
    // Stored only once the template is complete, as a set reference is what makes later calls
    // return early.
    crack = t;
    return t;
}

// The "+n" soul-shard text a rewarding death raises on the main canvas.
engine::GameObject* FloatingTextTemplate() {
    static engine::Ref<engine::GameObject> text;
    // Shared and cached like the ground crack, so every kind's tuning points at the same template.
    if (text) return text.get();
    auto* t = engine::GameObject::CreateTemplate("FloatingShardText");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "FloatingShardText";
    id->prewarm = 2;
    id->expandable = true;
    t->AddComponent<engine::RectTransform>()->sizeDelta = {220, 60};
    auto* label = t->AddComponent<engine::Label>();
    label->fontSize = 40;
    label->bold = true;
    label->alignment = engine::TextAnchor::MiddleCenter;
    // Keeps a long reward on one line even if it is wider than the 220 units of the box.
    label->wordWrap = false;
    label->raycastTarget = false;
    text = t;
    return t;
}

// The bubble a boss wears while invincible. The boss shows it at ten times this scale.
engine::GameObject* ShieldEffectTemplate() {
    static engine::Ref<engine::GameObject> shield;
    if (shield) return shield.get();
    auto* t = engine::GameObject::CreateTemplate("BossShieldEffect");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "BossShieldEffect";
    id->prewarm = 1;
    id->expandable = true;
    // Ten times 0.14 gives the 1.4 at which the bubble is seen, so a change here shows up tenfold.
    t->transform().SetLocalScale({0.14f, 0.14f, 1});
    auto* look = t->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("ring");
    look->color = engine::Color{0.55f, 0.9f, 1.0f, 0.85f};
    look->sortingLayerName = "layer1";
    // Also stays below the health bar's order of 1000, so the bar remains readable through the
    // bubble.
    look->sortingOrder = 900;  // over the boss
    shield = t;
    return t;
}

// Rising embers around a healing dragon; the dragon tints them.
engine::GameObject* DragonHealEffectTemplate() {
    static engine::Ref<engine::GameObject> heal;
    if (heal) return heal.get();
    auto* t = engine::GameObject::CreateTemplate("DragonHealEffect");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "DragonHealEffect";
    id->prewarm = 1;
    id->expandable = true;
    auto* ps = t->AddComponent<engine::ParticleSystem>();
    ps->main.loop = true;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.5f, 0.9f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.3f, 0.7f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.06f, 0.12f);
    // Headroom over the expected load: 40 embers a second living at most 0.9 seconds make about 36
    // at once.
    ps->main.maxParticles = 80;
    ps->emission.rateOverTime = 40.0f;
    ps->shape.radius = 0.4f;
    ps->colorOverLifetime.enabled = true;
    ps->material = engine::Material::Create("dragon_heal", nullptr, engine::Color::White(), engine::BlendMode::Additive);
    ps->sortingLayerName = "layer1";
    // One above the shield bubble's 900, so embers stay visible while both effects run, and still
    // under the health bar.
    ps->sortingOrder = 901;
    heal = t;
    return t;
}

// Enemies ignore each other's touch, so they share a layer the trigger world never
// pairs with itself.
int EnemyLayer() {
    // Gives the layer's index, or a negative number if the name is unknown and no slot is free;
    // callers must check before using it.
    int layer = engine::LayerMask::NameToLayer("Enemy");
    // Runs only when no layer has the name yet. It takes the first unnamed slot from 8 upward, and
    // the condition on layer ends the search as soon as one is claimed.
    for (int i = 8; layer < 0 && i < engine::LayerMask::kLayerCount; ++i)
        if (engine::LayerMask::LayerToName(i).empty() && engine::LayerMask::SetLayerName(i, "Enemy")) layer = i;
    // Repeated for each template built, which just sets the same pair again.
    if (layer >= 0) engine::Physics2D::IgnoreLayerCollision(layer, layer);
    return layer;
}

// Expects kind to have its id, pool tag, prewarm count and beam flag already set, since they are
// read here and not looked up again. The steps depend on order: the role and tuning must be on the
// enemy before the animator is built from its attackRate and isRanged.
engine::GameObject* MakeTemplate(const MyGame::DataFile& data, EnemyCatalog::Kind& kind) {
    auto* t = engine::GameObject::CreateTemplate(kind.poolTag);
    t->SetTag("Enemy");
    // With no layer to be had, the template stays on its default layer instead of failing.
    if (const int layer = EnemyLayer(); layer >= 0) t->SetLayer(layer);
    auto* id = t->AddComponent<PooledId>();
    id->tag = kind.poolTag;
    id->prewarm = kind.prewarm;
    id->expandable = true;

    KindLook look;
    MyGame::ApplyTuning(data, KindLookTable(), look);
    const float size = look.size;
    t->transform().SetLocalScale({size, size, 1});
    auto* body = t->AddComponent<engine::Rigidbody2D>();
    // Kinematic bodies are moved by code rather than by forces, and the trigger collider reports
    // touches without pushing anything.
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* circle = t->AddComponent<engine::CircleCollider2D>();
    circle->isTrigger = true;
    // With the defaults, 0.18 / 0.45 gives a local radius of 0.4, which the object's scale turns
    // back into 0.18 in the world.
    circle->radius = look.radius / size;  // the radius scales with the object

    // Named after the id, which Build keeps unique, and not the pool tag, which two kinds could
    // share.
    std::string spriteName = "enemy_" + kind.id;
    // The fallback for an unreadable colour is the same green as KindLook's default.
    engine::Color tint = engine::Color::FromHex(look.color)
                             .value_or(engine::Color{0.44f, 0.69f, 0.31f, 1});
    engine::SpriteRegistry::RegisterGenerated(
        spriteName, engine::ShapeSpec::RoundedBox(tint, 64, 64, 0.35f).Outlined(engine::Color::Black(), 3));
    auto sprite = engine::SpriteRegistry::Get(spriteName);
    auto* renderer = t->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = sprite;
    renderer->sortingLayerName = "layer1";

    auto* e = t->AddComponent<EnemyBody>();
    EnemyKind role;
    EnemyTuning tuning;
    ReadDesignerFields(data, role, tuning);
    if (role.isSpecialEnemy) {
        // The thief's scale-in ends at the kind's own size and starts from the same share of it.
        const float share = e->specialEnemyStartScale.x / e->specialEnemyTargetScale.x;
        e->specialEnemyTargetScale = {size, size, 1};
        e->specialEnemyStartScale = {size * share, size * share, 1};
    }
    // Prefab references have no row in the tuning tables, so they are filled in by code after the
    // designer fields are read and before SetTuning passes everything on.
    tuning.bodenRissPrefab = GroundCrackTemplate();
    tuning.floatingTextPrefab = FloatingTextTemplate();
    tuning.essenceDropAggregatorPrefab = EssenceDropAggregator::Template();
    // The dragon check sits inside the boss check, so a record with isDragonBoss but not isBoss
    // gets neither effect.
    if (role.isBoss) {
        tuning.invincibilityEffectPrefab = ShieldEffectTemplate();
        if (role.isDragonBoss) tuning.dragonHealEffectPrefab = DragonHealEffectTemplate();
    }
    tuning.initiallyFacingRight = false;  // they come from the right
    e->SetKind(role);
    e->SetTuning(tuning);
    // Eternal bosses are few and heavy: they are made when they appear.
    id->noPrewarm = e->isEternalBoss;

    auto* animator = t->AddComponent<engine::Animator>();
    // The attack clip is as long as attackRate, which ties one hit event to one attack cycle: a
    // rate of 1.5 with the default hitTime loops every 1.5 seconds and strikes 0.3 seconds in. The
    // floor of 0.05 keeps the clip from having no length.
    animator->SetController(
        MakeController(kind.id, sprite, std::max(0.05f, e->attackRate), look.hitTime, !e->isRanged));
    t->AddComponent<EnemyPresentation>();

    e->healthBar = MakeHealthBar(look, t);

    auto* icons = engine::GameObject::CreateTemplate("StatusIcons");
    icons->transform().SetParent(&t->transform(), false);
    // Above the health bar's default height of 0.7, so the icons don't cover it. The manager sits
    // on this object, while the icons go into the child container.
    icons->transform().SetLocalPosition({0, 0.95f, 0});
    auto* row = engine::GameObject::CreateTemplate("Container");
    row->transform().SetParent(&icons->transform(), false);
    auto* manager = icons->AddComponent<StatusIndicatorManager>();
    manager->indicatorContainer = row;
    e->indicatorManager = manager;

    // Takes the same size that scaled the template, since the beam must cancel exactly that scale.
    if (kind.laserBeam) MakeLaserBeam(t, size);
    return t;
}

}  // namespace

const std::vector<EnemyCatalog::Kind>& EnemyCatalog::Kinds() {
    // An empty table means not built yet, so the first lookup pays for reading the files and
    // making the templates. The returned reference stays good for the table's lifetime, but its
    // entries only until the next Build or Reset.
    if (Table().empty()) BuildFromData();
    return Table();
}

namespace {
// A kind's pool (its tag defaults to its id) and whether a beam ties it to the castle.
const MyGame::TuningTable<EnemyCatalog::Kind>& KindEntryTable() {
    using Entry = MyGame::TuningTable<EnemyCatalog::Kind>;
    // Build sets poolTag to the id before applying this table, which is how a record without the
    // key ends up with that default.
    static const Entry table{
        Entry::Field("poolTag", &EnemyCatalog::Kind::poolTag),
        Entry::Field("prewarm", &EnemyCatalog::Kind::prewarm, 0, 256),
        Entry::Field("laserBeam", &EnemyCatalog::Kind::laserBeam),
    };
    return table;
}

// The kinds a file lists, or the walker when its list is unusable: without one the field
// would spawn nothing.
std::vector<MyGame::DataFile> KindsOrWalker(const MyGame::DataFile& data) {
    std::vector<MyGame::DataFile> kinds = data.Records("kinds");
    // Counts only records with an id, because Build skips the others: a list of three nameless
    // records counts as 0 and not as 3.
    const size_t named = static_cast<size_t>(std::count_if(
        kinds.begin(), kinds.end(), [](const MyGame::DataFile& k) { return !k.Get<std::string>("id", "").empty(); }));
    if (!data.ReplacesDefault("kinds", named)) {
        kinds.clear();
        // Keeps the data file's name so that warnings still refer to it. Only the id and pool tag
        // are given; the rest of the walker comes from the defaults in code.
        kinds.push_back(MyGame::DataFile::FromText(data.name(), R"({"id": "walker", "poolTag": "Walker"})"));
    }
    return kinds;
}
}  // namespace

void EnemyCatalog::BuildFromData() {
    // Records keep their own file and index, so a bad field's warning points at it.
    std::vector<MyGame::DataFile> kinds = KindsOrWalker(MyGame::DataFile("enemies.json"));
    const MyGame::DataFile bosses("bosses.json");
    std::vector<MyGame::DataFile> bossKinds = bosses.Records("kinds");
    bosses.ReplacesDefault("kinds", bossKinds.size());  // bosses have no code default; this only warns
    for (auto& k : bossKinds) kinds.push_back(std::move(k));
    Build(kinds);
}

// Builds from this one file alone: the previous kinds are dropped and the boss file is not read.
void EnemyCatalog::Build(const MyGame::DataFile& data) { Build(KindsOrWalker(data)); }

void EnemyCatalog::Build(const std::vector<MyGame::DataFile>& kinds) {
    // Has to come first: with old kinds still in the table, the duplicate check below would reject
    // their ids when they are read again.
    Reset();
    // Filled only together with the table, so equal indices belong together even after skips: if
    // the second of three records is dropped, records[1] and Table()[1] both stand for the third.
    // The pointers refer into kinds, which the caller keeps alive throughout the call.
    std::vector<const MyGame::DataFile*> records;  // the record of each built kind, by table index
    // Each kind reads on its own: a bad field falls back to its default, the rest of the kind stands.
    for (const auto& entry : kinds) {
        Kind kind;
        kind.id = entry.Get<std::string>("id", "");
        if (kind.id.empty()) {
            entry.Warn("id", "missing; kind skipped");
            continue;
        }
        // Searches the table directly, as GetTemplate would go through Kinds, find the table still
        // empty on the first record, and start loading the files from inside this build.
        if (GetTemplateIn(Table(), kind.id)) {
            entry.Warn("id", "kind \"" + kind.id + "\" is defined twice; the later one skipped");
            continue;
        }
        kind.poolTag = kind.id;
        // Must run before MakeTemplate, which copies the pool tag and prewarm count into the
        // template and reads the beam flag.
        MyGame::ApplyTuning(entry, KindEntryTable(), kind);
        kind.prefab = MakeTemplate(entry, kind);
        records.push_back(&entry);
        Table().push_back(std::move(kind));
    }
    // Kinds that name other kinds (an eternal boss's adds), once every kind exists.
    for (size_t i = 0; i < records.size(); ++i) {
        const MyGame::DataFile& entry = *records[i];
        auto* e = Table()[i].prefab ? Table()[i].prefab->GetComponent<EnemyMovement>() : nullptr;
        if (e && entry.Has("specialEnemyEscapeFallbackPrefab")) {
            const std::string name = entry.Get<std::string>("specialEnemyEscapeFallbackPrefab", std::string());
            engine::GameObject* fallback = GetTemplateIn(Table(), name);
            if (!fallback) entry.Warn("specialEnemyEscapeFallbackPrefab", "unknown enemy kind \"" + name + "\"; left empty");
            // An unknown name stores null, which clears the field, and the kind itself stays
            // usable.
            static_cast<EnemyBody*>(e)->specialEnemyEscapeFallbackPrefab = fallback;
        }
        // Without the key the tuning is left alone, whereas a present but empty list clears the
        // adds.
        if (!e || !entry.Has("eternalAddPrefabs")) continue;
        // Works on a copy and hands it back through SetTuning, so the enemy receives the finished
        // list in one step.
        EnemyTuning tuning = e->Tuning();
        tuning.eternalAddPrefabs.clear();
        for (const auto& id : entry.Array("eternalAddPrefabs")) {
            // An entry that isn't a string doesn't stop the build; it finds no kind and ends in
            // the warning below.
            std::string name = id.is_string() ? id.get<std::string>() : std::string();
            engine::GameObject* add = GetTemplateIn(Table(), name);
            if (!add) entry.Warn("eternalAddPrefabs", "unknown enemy kind \"" + name + "\"; left out");
            else tuning.eternalAddPrefabs.emplace_back(add);
        }
        e->SetTuning(tuning);
    }
}

// A linear search that never triggers a build, so it can be used while the table is still being
// filled. It gives null for an unknown id; the table's entry, not the caller, holds the template.
engine::GameObject* EnemyCatalog::GetTemplateIn(const std::vector<Kind>& kinds, std::string_view kindId) {
    for (const auto& k : kinds)
        if (k.id == kindId) return k.prefab.get();
    return nullptr;
}

engine::GameObject* EnemyCatalog::GetTemplate(std::string_view kindId) { return GetTemplateIn(Kinds(), kindId); }

// Returns null when the kind is unknown or the pool yields no object, so callers must check. May
// load the data files if nothing has been built yet.
EnemyMovement* EnemyCatalog::Spawn(std::string_view kindId, engine::Vector3 position, bool blocksWaveProgress) {
    engine::GameObject* prefab = GetTemplate(kindId);
    if (!prefab) return nullptr;
    RunRequests* run = RunRequests::Current();
    // Without a run or a world root the enemy is spawned with no parent.
    engine::Transform* parent = run && run->WorldRoot() ? &run->WorldRoot()->transform() : nullptr;
    engine::GameObject* object = PoolUtils::Spawn(prefab, position, 0.0f, parent);
    if (!object) return nullptr;
    // Registration needs the spawned object, so it comes last; with no current run the enemy still
    // appears but isn't counted anywhere here.
    if (run) run->AddEnemy(object, blocksWaveProgress);
    return object->GetComponent<EnemyMovement>();
}

// Drops only the kinds and their references to templates. The shared crack, text, shield and heal
// templates sit in statics of their own and survive.
void EnemyCatalog::Reset() { Table().clear(); }
