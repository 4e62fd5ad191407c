#include "combat/enemy/EnemyCatalog.h"

#include <algorithm>

#include "app/data/DataFile.h"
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

std::vector<EnemyCatalog::Kind>& Table() {
    static std::vector<EnemyCatalog::Kind> t;
    return t;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemyCatalog.Reset",
                              [] { EnemyCatalog::Reset(); });

// What a designer may set for a kind's numbers; outside is clamped with a warning.
// Counts are capped where memory or a frame's work grows with them.
struct FieldRange {
    std::string_view field;
    double lo, hi;
};
constexpr double kHuge = 1e300;
constexpr FieldRange kRanges[] = {
    {"prewarm", 0, 256},
    {"maxHealth", 0, kHuge},
    {"bossHealth", 0, kHuge},
    {"eliteHealth", 0, kHuge},
    {"eventHealth", 0, kHuge},
    {"splitEnemyHealth", 0, kHuge},
    {"specialEnemyHealth", 0, kHuge},
    {"speed", 0, 100},
    {"bossSpeed", 0, 100},
    {"attackRate", 0.05, 60},
    {"essenceCount", 0, 100000},
    {"deathSoulShardReward", 0, 1e9},
    {"meleeExtraEngageRangeMax", 0, 20},
    {"bossDamagePercent", 0, 1e6},
    {"projectileSpeed", 0.1, 500},
    {"explosionDamagePercent", 0, 1e6},
    {"radius", 0.01, 10},
    {"size", 0.01, 20},
    {"hitTime", 0, 60},
    {"healthBar.width", 1, 2000},
    {"healthBar.height", 1, 500},
    {"healthBar.y", -20, 20},
    {"meleeHitsPerAttackCycle", 1, 100},
    {"spawnSoundCooldownSeconds", 0, 60},
    {"dragonEssenceReward", 0, 1e9},
    {"specialEnemyCurrencyAmount", 0, 1e9},
    {"eternalAddCount", 0, 200},
    {"eternalAddStartCount", 0, 200},
    {"eternalAddCountPerWorldInterval", 0, 200},
    {"eternalAddWorldInterval", 1, 1e6},
    {"eternalAddMaxCount", 0, 200},
    {"eliteDropType", 0, 2},
    {"baseDeathParticleChance", 0, 1},
    {"maxDeathParticleChance", 0, 1},
    {"bossLifeRegenDebuffPerHitPercent", 0, 100},
    {"bossInitialInvincibilityDuration", 0, 60},
    {"unverwundbarkeitsRegenProzent", 0, 100},
    {"dragonStartShieldDuration", 0, 600},
    {"dragonDamageReductionThreshold", 0, 1},
    {"dragonDamageReductionPercent", 0, 1},
    {"dragonDamageReductionDuration", 0, 600},
    {"dragonHealThreshold", 0, 1},
    {"dragonHealPercentPerSecond", 0, 100},
    {"dragonHealDuration", 0, 600},
    {"dragonHealCapHealthPercent", 0, 1},
    {"dragonHealEffectLocalOffset", -20, 20},
    {"dragonHealEffectScaleMultiplier", 0, 20},
    {"eternalPhaseThreshold", 0, 1},
    {"eternalSecondPhaseThreshold", 0, 1},
    {"eternalAddSpawnDelay", 0, 60},
    {"eternalAddStaggerDelay", 0, 60},
    {"eternalFirstPhaseReturnRemainingAddFraction", 0, 1},
    {"eternalAddShieldPercentPerAdd", 0, 1},
    {"eternalAddShieldLinkWidth", 0, 5},
    {"eternalAddShieldLinkPulseWidth", 0, 5},
    {"eternalAddShieldLinkPulseSpeed", 0, 100},
    {"eternalAddShieldLinkBossOffset", -20, 20},
    {"eternalAddShieldLinkAddOffset", -20, 20},
    {"eternalAddShieldLinkSortingOrderOffset", -32768, 32767},
};

constexpr const FieldRange* RangeOf(std::string_view field) {
    for (const FieldRange& r : kRanges)
        if (r.field == field) return &r;
    return nullptr;
}

// A field name as a template argument, so a number without its row in kRanges does not build.
template <size_t N>
struct Key {
    char text[N];
    constexpr Key(const char (&s)[N]) { std::copy_n(s, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

template <class T>
T Bound(double v) {
    if constexpr (std::is_integral_v<T>) return engine::Mathf::SaturatingCast<T>(v);
    return static_cast<T>(std::clamp(v, -static_cast<double>(std::numeric_limits<T>::max()),
                                     static_cast<double>(std::numeric_limits<T>::max())));
}

template <Key K, class T>
T Field(const MyGame::DataFile& data, T fallback) {
    if constexpr (MyGame::DataFile::IsNumber<T>) {
        constexpr const FieldRange* range = RangeOf(K.view());
        static_assert(range != nullptr, "an enemy kind's number needs its row in kRanges");
        return data.Get<T>(K.view(), fallback, Bound<T>(range->lo), Bound<T>(range->hi));
    } else {
        return data.Get<T>(K.view(), fallback);
    }
}

// Designer fields are read under their own names, so a data file says exactly what the
// record holds: READ(tuning, data, bossInitialInvincibilityDuration).
template <Key K, class T>
void Read(const MyGame::DataFile& data, T& field) {
    field = Field<K>(data, field);
}
template <Key K>
void Read(const MyGame::DataFile& data, engine::BigDouble& field) {
    if (data.Has(K.view())) field = Field<K>(data, field.ToDouble());
}
template <Key K>
void Read(const MyGame::DataFile& data, LiveFlag& field) {
    field = Field<K>(data, static_cast<bool>(field));
}
// Colours as "#RRGGBB" or "#RRGGBBAA".
template <Key K>
void Read(const MyGame::DataFile& data, engine::Color& field) {
    if (!data.Has(K.view())) return;
    if (auto c = engine::Color::FromHex(data.Get<std::string>(K.view(), std::string()))) {
        field = *c;
    } else {
        data.Warn(K.view(), "not a colour (\"#RRGGBB\" or \"#RRGGBBAA\"); default kept");
    }
}
// Vectors as [x, y] or [x, y, z].
template <Key K>
void Read(const MyGame::DataFile& data, engine::Vector3& field) {
    if (!data.Has(K.view())) return;
    constexpr const FieldRange* range = RangeOf(K.view());
    static_assert(range != nullptr, "an enemy kind's vector needs its row in kRanges");
    std::vector<float> v = data.Numbers<float>(K.view(), Bound<float>(range->lo), Bound<float>(range->hi));
    if (v.size() < 2 || v.size() > 3) {
        data.Warn(K.view(), "not a vector ([x, y] or [x, y, z]); default kept");
        return;
    }
    field = {v[0], v[1], v.size() == 3 ? v[2] : 0.0f};
}
#define READ(record, data, name) Read<#name>(data, (record).name)

// Every per-kind designer field of an enemy that data may set.
void ReadDesignerFields(const MyGame::DataFile& data, EnemyKind& role, EnemyTuning& tuning) {
    // kind and role
    READ(role, data, isBoss);
    READ(role, data, isElite);
    READ(role, data, isEventEnemy);
    READ(role, data, isPassiveEventEnemy);
    READ(role, data, isSpecialEnemy);
    READ(role, data, canSplit);
    READ(role, data, isRanged);
    READ(role, data, isSuicideRunner);
    READ(role, data, isDragonBoss);
    READ(role, data, enableInvincibilityBuff);
    READ(role, data, isEternalBoss);
    // life and rewards
    READ(tuning, data, maxHealth);
    READ(tuning, data, bossHealth);
    READ(tuning, data, eliteHealth);
    READ(tuning, data, eventHealth);
    READ(tuning, data, splitEnemyHealth);
    READ(tuning, data, specialEnemyHealth);
    READ(tuning, data, essenceCount);
    READ(tuning, data, dragonEssenceReward);
    READ(tuning, data, deathSoulShardReward);
    READ(tuning, data, specialEnemyCurrencyAmount);
    READ(tuning, data, playDeathParticles);
    READ(tuning, data, useDeathAnimationSequence);
    READ(tuning, data, useBossDeathSequence);
    READ(tuning, data, baseDeathParticleChance);
    READ(tuning, data, maxDeathParticleChance);
    READ(tuning, data, bossLifeRegenDebuffPerHitPercent);
    role.eliteDropType =
        static_cast<EnemyKind::EliteDropType>(Field<"eliteDropType">(data, static_cast<int>(role.eliteDropType)));
    // movement and attacks
    READ(tuning, data, speed);
    READ(tuning, data, bossSpeed);
    READ(tuning, data, attackRate);
    READ(tuning, data, meleeHitsPerAttackCycle);
    READ(tuning, data, meleeExtraEngageRangeMax);
    READ(tuning, data, bossDamagePercent);
    READ(tuning, data, projectileSpeed);
    READ(tuning, data, explosionDamagePercent);
    READ(tuning, data, useSpawnSoundCooldown);
    READ(tuning, data, spawnSoundCooldownSeconds);
    // invincibility windows and the dragon
    READ(tuning, data, bossInitialInvincibilityDuration);
    READ(tuning, data, unverwundbarkeitsRegenProzent);
    READ(tuning, data, dragonStartShieldDuration);
    READ(tuning, data, dragonDamageReductionThreshold);
    READ(tuning, data, dragonDamageReductionPercent);
    READ(tuning, data, dragonDamageReductionDuration);
    READ(tuning, data, dragonHealThreshold);
    READ(tuning, data, dragonHealPercentPerSecond);
    READ(tuning, data, dragonHealDuration);
    READ(tuning, data, dragonHealCapHealthPercent);
    READ(tuning, data, dragonHealEffectTint);
    READ(tuning, data, dragonHealEffectLocalOffset);
    READ(tuning, data, dragonHealEffectScaleMultiplier);
    READ(tuning, data, bossTimerEnrageTint);
    // the eternal boss's phases, adds and shield links
    READ(tuning, data, eternalPhaseThreshold);
    READ(tuning, data, eternalSecondPhaseThreshold);
    READ(tuning, data, eternalSecondPhaseReturnWithAdds);
    READ(tuning, data, eternalAddCount);
    READ(tuning, data, eternalAddCountScalesByWorld);
    READ(tuning, data, eternalAddStartCount);
    READ(tuning, data, eternalAddCountPerWorldInterval);
    READ(tuning, data, eternalAddWorldInterval);
    READ(tuning, data, eternalAddMaxCount);
    READ(tuning, data, eternalAddSpawnDelay);
    READ(tuning, data, eternalAddStaggerDelay);
    READ(tuning, data, eternalFirstPhaseReturnRemainingAddFraction);
    READ(tuning, data, eternalAddShieldPercentPerAdd);
    READ(tuning, data, eternalReturnStateName);
    READ(tuning, data, showEternalAddShieldLinks);
    READ(tuning, data, eternalAddShieldLinkColor);
    READ(tuning, data, eternalAddShieldLinkPulseColor);
    READ(tuning, data, eternalAddShieldLinkWidth);
    READ(tuning, data, eternalAddShieldLinkPulseWidth);
    READ(tuning, data, eternalAddShieldLinkPulseSpeed);
    READ(tuning, data, eternalAddShieldLinkBossOffset);
    READ(tuning, data, eternalAddShieldLinkAddOffset);
    READ(tuning, data, eternalAddShieldLinkSortingLayer);
    READ(tuning, data, eternalAddShieldLinkSortingOrderOffset);
}
#undef READ

// Walk, attack (its hit event deals the melee blow) and death, switched by the
// flags the enemy drives. A ranged kind's attack clip has no hit event: its
// shots, launched on the attack timer, are its whole attack.
std::shared_ptr<engine::AnimatorController> MakeController(const std::string& id, std::shared_ptr<engine::Sprite> sprite,
                                                           float attackLength, float hitTime, bool hitEvent) {
    auto walk = engine::AnimationClip::Create(id + "_Walk", 0.6f, true);
    walk->AddSprite(0, sprite);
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
    ctrl->AddTransition("", "Death").If("isDead");
    ctrl->AddTransition("Death", "Walk").IfNot("isDead");
    return ctrl;
}

// The bar over the enemy: a small world-space canvas whose tree order is its
// draw order: the dark back, the trailing fill, the shield segment behind the
// health fill, and the health fill on top.
FloatingHealthBar* MakeHealthBar(const MyGame::DataFile& data, engine::GameObject* enemy) {
    engine::Vector2 size{Field<"healthBar.width">(data, 100.0f), Field<"healthBar.height">(data, 14.0f)};
    engine::Canvas* canvas = engine::UiFactory::CreateWorldCanvas("HealthBar", &enemy->transform(), size, 0.01f);
    canvas->transform().SetLocalPosition({0, Field<"healthBar.y">(data, 0.7f), 0});
    canvas->sortingLayerName = "layer1";
    canvas->sortingOrder = 1000;  // over every enemy, whatever its height
    engine::Transform* root = &canvas->transform();

    auto* back = engine::UiFactory::CreateImage("Background", root, engine::Color{0.1f, 0.1f, 0.12f, 0.85f});
    back->rectTransform()->StretchToParent();
    back->raycastTarget = false;
    auto fill = [root](const char* name) {
        auto* image = engine::UiFactory::CreateImage(name, root);
        image->rectTransform()->StretchToParent({2, 2}, {-2, -2});
        image->type = engine::Image::Type::Filled;
        image->fillMethod = engine::Image::FillMethod::Horizontal;
        image->fillOrigin = 0;
        image->raycastTarget = false;
        return image;
    };
    engine::Image* trailing = fill("TrailingFill");
    engine::Image* shield = fill("ShieldFill");
    engine::Image* health = fill("Fill");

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
    const float undo = enemySize > 0.0f ? 1.0f / enemySize : 1.0f;
    beam->transform().SetLocalScale({undo, undo, 1});
    const engine::Color tint{0.78f, 0.22f, 0.62f, 0.6f};
    auto* line = beam->AddComponent<engine::LineRenderer>();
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
    ps->main.maxParticles = 120;
    ps->emission.rateOverTime = 45.0f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between(engine::Color::White(), engine::Color::White().WithAlpha(0));
    ps->material = engine::Material::Create("laser_spark", nullptr, engine::Color::White(), engine::BlendMode::Additive);
    ps->sortingLayerName = "layer1";
    ps->sortingOrder = -999;
}

// The crack a boss or elite hit leaves in the ground below the castle: one
// pooled template shared by every kind, gone again after a moment.
engine::GameObject* GroundCrackTemplate() {
    static engine::Ref<engine::GameObject> crack;
    if (crack) return crack.get();
    // A jagged dark line: thin convex segments joined end to end (fractions of the canvas).
    const engine::Color dark{0.12f, 0.1f, 0.09f, 0.85f};
    const engine::Vector2 joints[] = {{0.0f, 0.5f}, {0.2f, 0.6f}, {0.38f, 0.42f}, {0.55f, 0.62f}, {0.75f, 0.45f}, {1.0f, 0.55f}};
    engine::ShapeSpec spec;
    spec.width = 128;
    spec.height = 32;
    for (size_t i = 0; i + 1 < std::size(joints); ++i) {
        engine::Vector2 a = joints[i], b = joints[i + 1];
        const float w = 0.09f;
        auto seg = engine::ShapeSpec::Polygon(dark, {{a.x, a.y - w}, {b.x, b.y - w}, {b.x, b.y + w}, {a.x, a.y + w}}, 128, 32);
        spec.Add(seg.parts.front());
    }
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
    crack = t;
    return t;
}

// The "+n" soul-shard text a rewarding death raises on the main canvas.
engine::GameObject* FloatingTextTemplate() {
    static engine::Ref<engine::GameObject> text;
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
    t->transform().SetLocalScale({0.14f, 0.14f, 1});
    auto* look = t->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("ring");
    look->color = engine::Color{0.55f, 0.9f, 1.0f, 0.85f};
    look->sortingLayerName = "layer1";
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
    ps->main.maxParticles = 80;
    ps->emission.rateOverTime = 40.0f;
    ps->shape.radius = 0.4f;
    ps->colorOverLifetime.enabled = true;
    ps->material = engine::Material::Create("dragon_heal", nullptr, engine::Color::White(), engine::BlendMode::Additive);
    ps->sortingLayerName = "layer1";
    ps->sortingOrder = 901;
    heal = t;
    return t;
}

// Enemies ignore each other's touch, so they share a layer the trigger world never
// pairs with itself.
int EnemyLayer() {
    int layer = engine::LayerMask::NameToLayer("Enemy");
    for (int i = 8; layer < 0 && i < engine::LayerMask::kLayerCount; ++i)
        if (engine::LayerMask::LayerToName(i).empty() && engine::LayerMask::SetLayerName(i, "Enemy")) layer = i;
    if (layer >= 0) engine::Physics2D::IgnoreLayerCollision(layer, layer);
    return layer;
}

engine::GameObject* MakeTemplate(const MyGame::DataFile& data, EnemyCatalog::Kind& kind) {
    auto* t = engine::GameObject::CreateTemplate(kind.poolTag);
    t->SetTag("Enemy");
    if (const int layer = EnemyLayer(); layer >= 0) t->SetLayer(layer);
    auto* id = t->AddComponent<PooledId>();
    id->tag = kind.poolTag;
    id->prewarm = kind.prewarm;
    id->expandable = true;

    float size = Field<"size">(data, 0.45f);
    t->transform().SetLocalScale({size, size, 1});
    auto* body = t->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* circle = t->AddComponent<engine::CircleCollider2D>();
    circle->isTrigger = true;
    circle->radius = Field<"radius">(data, 0.18f) / size;  // the radius scales with the object

    std::string spriteName = "enemy_" + kind.id;
    engine::Color tint = engine::Color::FromHex(data.Get<std::string>("color", std::string("#6FAF4E")))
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
    tuning.bodenRissPrefab = GroundCrackTemplate();
    tuning.floatingTextPrefab = FloatingTextTemplate();
    tuning.essenceDropAggregatorPrefab = EssenceDropAggregator::Template();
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
    animator->SetController(
        MakeController(kind.id, sprite, std::max(0.05f, e->attackRate), Field<"hitTime">(data, 0.3f), !e->isRanged));
    t->AddComponent<EnemyPresentation>();

    e->healthBar = MakeHealthBar(data, t);

    auto* icons = engine::GameObject::CreateTemplate("StatusIcons");
    icons->transform().SetParent(&t->transform(), false);
    icons->transform().SetLocalPosition({0, 0.95f, 0});
    auto* row = engine::GameObject::CreateTemplate("Container");
    row->transform().SetParent(&icons->transform(), false);
    auto* manager = icons->AddComponent<StatusIndicatorManager>();
    manager->indicatorContainer = row;
    e->indicatorManager = manager;

    kind.laserBeam = Field<"laserBeam">(data, kind.laserBeam);
    if (kind.laserBeam) MakeLaserBeam(t, size);
    return t;
}

}  // namespace

const std::vector<EnemyCatalog::Kind>& EnemyCatalog::Kinds() {
    if (Table().empty()) BuildFromData();
    return Table();
}

namespace {
// The kinds a file lists, or the walker when its list is unusable: without one the field
// would spawn nothing.
std::vector<MyGame::DataFile> KindsOrWalker(const MyGame::DataFile& data) {
    std::vector<MyGame::DataFile> kinds = data.Records("kinds");
    const size_t named = static_cast<size_t>(std::count_if(
        kinds.begin(), kinds.end(), [](const MyGame::DataFile& k) { return !k.Get<std::string>("id", "").empty(); }));
    if (!data.ReplacesDefault("kinds", named)) {
        kinds.clear();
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

void EnemyCatalog::Build(const MyGame::DataFile& data) { Build(KindsOrWalker(data)); }

void EnemyCatalog::Build(const std::vector<MyGame::DataFile>& kinds) {
    Reset();
    std::vector<const MyGame::DataFile*> records;  // the record of each built kind, by table index
    // Each kind reads on its own: a bad field falls back to its default, the rest of the kind stands.
    for (const auto& entry : kinds) {
        Kind kind;
        kind.id = entry.Get<std::string>("id", "");
        if (kind.id.empty()) {
            entry.Warn("id", "missing; kind skipped");
            continue;
        }
        if (GetTemplateIn(Table(), kind.id)) {
            entry.Warn("id", "kind \"" + kind.id + "\" is defined twice; the later one skipped");
            continue;
        }
        kind.poolTag = entry.Get("poolTag", kind.id);
        kind.prewarm = Field<"prewarm">(entry, kind.prewarm);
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
            static_cast<EnemyBody*>(e)->specialEnemyEscapeFallbackPrefab = fallback;
        }
        if (!e || !entry.Has("eternalAddPrefabs")) continue;
        EnemyTuning tuning = e->Tuning();
        tuning.eternalAddPrefabs.clear();
        for (const auto& id : entry.Array("eternalAddPrefabs")) {
            std::string name = id.is_string() ? id.get<std::string>() : std::string();
            engine::GameObject* add = GetTemplateIn(Table(), name);
            if (!add) entry.Warn("eternalAddPrefabs", "unknown enemy kind \"" + name + "\"; left out");
            else tuning.eternalAddPrefabs.emplace_back(add);
        }
        e->SetTuning(tuning);
    }
}

engine::GameObject* EnemyCatalog::GetTemplateIn(const std::vector<Kind>& kinds, std::string_view kindId) {
    for (const auto& k : kinds)
        if (k.id == kindId) return k.prefab.get();
    return nullptr;
}

engine::GameObject* EnemyCatalog::GetTemplate(std::string_view kindId) { return GetTemplateIn(Kinds(), kindId); }

EnemyMovement* EnemyCatalog::Spawn(std::string_view kindId, engine::Vector3 position, bool blocksWaveProgress) {
    engine::GameObject* prefab = GetTemplate(kindId);
    if (!prefab) return nullptr;
    RunRequests* run = RunRequests::Current();
    engine::Transform* parent = run && run->WorldRoot() ? &run->WorldRoot()->transform() : nullptr;
    engine::GameObject* object = PoolUtils::Spawn(prefab, position, 0.0f, parent);
    if (!object) return nullptr;
    if (run) run->AddEnemy(object, blocksWaveProgress);
    return object->GetComponent<EnemyMovement>();
}

void EnemyCatalog::Reset() { Table().clear(); }
