// One cast's effect, chosen by the spell's name: a field effect spawned from the spell's
// template (the combat floor's effects take the launch), a buff on the archer, or help
// for the castle.
#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolManager.h"
#include "app/boot/SafeRoutineRunner.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "app/pools/PrimarySpriteRendererUtility.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "progression/SkillTreeManager.h"
#include "spells/SpellCastKinds.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellPrefixTotals.h"
#include "state/SpellField.h"

namespace SE = SpellExtensions;

namespace {
// The reach passed to PriorityEnemy by the aimed kinds, the tornado, the fire trap, the boomerang
// and the card volley, so they agree on what counts as near.
constexpr float kAimRadius = 10;
// Where the tornado and the invulnerability effect appear, and where a black hole opens when no
// enemy is in reach.
const engine::Vector3 kFieldPoint{0, 1.8f, 0};
// The kinds' own pools when the template names none: tag and size (a template that names
// one keeps its size, piercing arrows at least two).
using NamedPool = SpellCastKinds::NamedPool;
using FieldKind = SpellManager::FieldKind;
constexpr NamedPool kBlackHolePool{"BlackHole", 6};
constexpr NamedPool kTornadoPool{"Tornado", 0};
// Without a PooledId on the template the pool asks for 16 arrows. With one, the template's own
// size counts but is lifted to 2: a prewarm of 1 becomes 2, a prewarm of 5 stays 5.
constexpr NamedPool kPiercingArrowPool{"PiercingArrow", 16, 2};
constexpr NamedPool kBoomerangPool{"Boomerang", 8};
constexpr NamedPool kMeteorPool{"Meteor", 8};
constexpr NamedPool kCardPool{"CardProjectile", 30};
}  // namespace

// The field is looked up on each call and the result may be null, either for want of a field or
// for want of an enemy. Callers decide whether that stops the cast or just leaves the launch
// without a target.
engine::Transform* SpellCastKinds::PriorityEnemy(float radius) {
    SpellField* f = SpellField::Current();
    return f ? f->GetPriorityEnemy(radius) : nullptr;
}

engine::Transform* SpellCastKinds::WorldParent() {
    const SpellField* f = SpellField::Current();
    return f ? f->WorldParent() : nullptr;
}

// Accepts null, so the spawners can hand over their result unchecked. A pooled copy may come back
// still under the right parent, and then it is left as it is.
void SpellCastKinds::ParentToWorld(engine::GameObject* object) {
    if (!object) return;
    engine::Transform* parent = WorldParent();
    if (parent && object->transform().parent() != parent) object->transform().SetParent(parent, true);
}

// Used by kinds without a named pool of their own. The result can be null, so each caller tests it
// before launching the effect or timing its despawn.
engine::GameObject* SpellCastKinds::SpawnEffect(engine::GameObject* templ, engine::Vector3 position) {
    if (!templ) return nullptr;
    engine::GameObject* g = PoolUtils::Spawn(templ, position, 0);
    ParentToWorld(g);
    return g;
}

// A kind with its own pool: the template's PooledId names it and its size, else the kind's
// defaults; the pool is made sure of before every spawn. No pool manager: nothing.
engine::GameObject* SpellCastKinds::SpawnFromNamedPool(engine::GameObject* templ, const NamedPool& kind,
                                                      engine::Vector3 position) {
    PoolManager* pools = PoolManager::Instance;
    if (!templ || !pools || !pools->IsAlive()) return nullptr;
    const PooledId* id = templ->GetComponent<PooledId>();
    // The tag and the size are chosen apart. A PooledId with a blank tag and a prewarm of 3 on a
    // black hole gives the tag "BlackHole" but the size 3, not the kind's 6. The view points into
    // the template's component, so the template has to stay in place for the rest of this method.
    const std::string_view tag = id && !PoolManager::IsBlankTag(id->tag) ? std::string_view(id->tag) : kind.tag;
    const int prewarm = id ? std::max(id->prewarm, kind.leastPrewarm) : kind.prewarm;
    PoolUtils::EnsurePoolExists(pools, tag, templ, prewarm, id ? id->expandable : true);
    engine::GameObject* g = pools->SpawnFromPool(tag, position, 0);
    ParentToWorld(g);
    return g;
}

// One object may carry several effect components, so the walk doesn't stop at the first match.
bool SpellCastKinds::LaunchEffect(engine::GameObject* object, const SpellEffectLaunch& launch) {
    if (!object) return false;
    bool any = false;
    for (const auto& c : object->components())
        if (auto* effect = dynamic_cast<SpellEffect*>(c.get())) {
            effect->Launch(launch);
            any = true;
        }
    return any;
}

// The copy and its spell must both be set, as neither is checked here. The values are taken at the
// moment of the call, so a volley that builds a launch for each shot picks up a level or bonus
// gained between shots. The target is left for the caller to fill in.
SpellEffectLaunch SpellCastKinds::MakeLaunch(const Host& host, const SpellInstanceRef& instance) {
    SpellEffectLaunch l;
    l.instance = instance;
    l.damage = host.CalculateFinalSpellDamage(*instance);
    l.sourceId = instance->spell->spellName;
    l.rarity = instance->spell->rarity;
    // A copy at level 0 launches as level 1. The bonuses that Perform reads by level use the
    // copy's raw level instead.
    l.level = std::max(1, instance->level);
    const SpellField* f = SpellField::Current();
    // Without an archer the origin keeps the launch's default.
    if (f && f->ArcherTransform()) l.origin = f->ArcherTransform()->position();
    return l;
}

// The copy must not be null. The named branches come first and each returns, so the healing flag
// and the plain launch at the end are reached just by spells whose name matched none of them.
// Renaming a spell in the data therefore changes which effect it has.
void SpellCastKinds::Perform(Host& host, const SpellInstanceRef& instance) {
    // Cleared before the spell is checked, so a copy that has lost its spell doesn't stay armed or
    // waiting.
    instance->isPendingCast = false;
    if (!instance->spell) return;
    const Spell& s = *instance->spell;
    const std::string& name = s.spellName;
    engine::GameObject* templ = s.spellTemplate.get();
    // May be null, and the template may be missing too. The branches test the two separately, so a
    // buff can work without its visual and a visual can show without its buff.
    SpellField* field = SpellField::Current();
    const int level = instance->level;

    if (name == "Attack Speed Buff") {
        // One duration feeds both the visual's despawn and the buff, so what the player sees
        // matches what the archer has.
        const float seconds = SE::GetAtkSpeedTotalDuration(level);
        if (engine::GameObject* fx = SpawnEffect(templ, {0, 1.6f, 0})) host.RunRoutine(DespawnAfter(fx, seconds));
        if (field && field->HasArcher()) field->ApplyAttackSpeedBuff(SE::GetAtkSpeedTotalPercent(level), seconds);
        return;
    }
    if (name == "Freezing Arrow Buff") {
        // This is how long the buff lasts on the archer and how long its visual shows. The slow an
        // arrow puts on an enemy has its own duration, passed separately below.
        const float seconds = SE::GetFreezingArrowBuffTotalDuration(level);
        if (engine::GameObject* fx = SpawnEffect(templ, {0, 1.6f, 0})) host.RunRoutine(DespawnAfter(fx, seconds));
        if (field && field->HasArcher())
            field->ApplyFreezingArrowBuff(seconds, SE::GetFreezingArrowSlowTotalDuration(level),
                                          SE::GetFreezingArrowAoeRadiusBonus(level), SE::GetFreezingArrowSlowMultiplier(level));
        return;
    }
    if (name == "Meteor") {
        if (templ) host.RunRoutine(SpawnMeteors(host, instance));
        return;
    }
    if (name == "Card Barrage") {
        host.RunRoutine(CardBarrage(host, instance));
        return;
    }
    if (name == "Lightning") {
        // The host finds the target itself, so no launch is built and no template is needed here.
        host.StrikeLightning(instance);
        return;
    }
    if (name == "Thorns") {
        if (field && field->HasCastle()) field->GainThornsStacks(SE::GetThornStacks(level));
        return;
    }
    if (name == "Invulnerability") {
        const float seconds = SE::GetInvulnerabilityTotalDuration(level);
        if (engine::GameObject* fx = SpawnEffect(templ, kFieldPoint)) {
            if (auto* animator = fx->GetComponentInChildren<engine::Animator>(true)) {
                // Stretches or squeezes the animation to the length of the protection: 3 seconds
                // give a speed of 0.5, 1 second gives 1.5. The floor of 0.05 prevents a division
                // by zero and caps the speed at 30.
                animator->speed = 1.5f / std::max(seconds, 0.05f);
                if (animator->HasController()) animator->Play("InvulnerabilityAnimation", 0);
            }
            // A pooled copy may still show the thorned look of an earlier cast: its
            // template's sprite first, then the thorns over it while the bulwark is worn.
            PrimarySpriteRendererUtility::SyncSpriteFromPrefab(fx, templ);
            // Read after the sync and before the thorns go on, so it holds the plain sprite that
            // has to be put back later. Taken any later, it could keep the thorned look in the
            // pooled copy. It stays empty when there is no renderer or no sprite.
            std::string shown;
            if (engine::SpriteRenderer* sr = PrimarySpriteRendererUtility::Find(fx)) {
                shown = sr->sprite ? sr->sprite->name() : std::string();
                if (host.CastPrefixes().thornedBulwarkEquipped && !host.ThornedShieldSprite().empty())
                    sr->SetSprite(host.ThornedShieldSprite());
            }
            // Called even when no sprite was swapped, because the same delayed step also despawns
            // the effect.
            EndInvulnerabilityLook(fx, shown, seconds);
        }
        // Outside the visual's block, so the castle is protected even when no effect could be
        // spawned.
        if (field && field->HasCastle()) field->ActivateInvulnerability(seconds);
        return;
    }
    if (name == "Song of Sirens") {
        if (engine::GameObject* fx = SpawnEffect(templ, {0, 1.601f, 0})) {
            // Laid flat on the field (the same turn as -55.846 degrees about x).
            fx->transform().SetLocalEulerAngles({-775.846f, 0, fx->transform().localEulerAngles().z});
            fx->transform().SetLocalScale({0.7573771f, 0.7573771f, 0.7573771f});
            // The visual goes after a fixed 2.2 seconds, however long the snare and the slow last.
            host.RunRoutine(DespawnAfter(fx, 2.2f));
        }
        // Two seconds are the base and the level adds to them: a bonus of 0.5 snares for 2.5
        // seconds.
        const float snare = SE::GetSirenDurBonus(level) + 2;
        // The slow is a fraction and the field gets what remains of the speed: 0.3 is passed on as
        // 0.7. If either the fraction or its duration is zero, the slow's duration goes in as 0
        // and the snare still applies.
        const float slow = SE::GetSirenSlowPercent(level), slowSeconds = SE::GetSirenSlowDuration(level);
        if (field)
            field->SnareAndSlowNonBosses(snare, slow > 0 && slowSeconds > 0 ? slowSeconds : 0, 1 - slow,
                                         engine::Color{0.6f, 0.8f, 1, 1});
        return;
    }
    if (name == "Boomerang") {
        CastBoomerang(host, instance);
        return;
    }
    if (name == "Fire Trap") {
        if (templ) {
            SpellEffectLaunch l = MakeLaunch(host, instance);
            // May be null. The trap is thrown all the same, from the launch's origin.
            l.target = PriorityEnemy(kAimRadius);
            l.lifetimeBonus = SE::GetFireTrapDurationBonus(level);
            // The throw plants the trap, which lists itself among the fire traps.
            if (engine::GameObject* g = SpawnEffect(templ, l.origin)) LaunchEffect(g, l);
        }
        // Runs with or without a template and can just lower the count: 3 charges with a maximum
        // of 2 become 2, while 1 stays 1.
        instance->currentCharges = std::min(instance->currentCharges, instance->maxCharges);
        return;
    }
    // Aimed kinds: the marked enemy within reach, else the nearest one.
    const bool aimed = name == "Piercing Arrow" || name == "Froststrike" || name == "Black Hole" ||
                       name == "Grenade" || name == "Bola Shot";
    // The tornado isn't aimed, but it shares this path for its launch, pool and registration.
    if (aimed || name == "Tornado") {
        if (!templ) return;
        SpellEffectLaunch l = MakeLaunch(host, instance);
        engine::Transform* target = PriorityEnemy(kAimRadius);
        // These two need something to fly at and end here without it. The other kinds on this path
        // go on with a null target.
        if ((name == "Piercing Arrow" || name == "Froststrike") && !target) return;
        l.target = target;
        engine::Vector3 at = l.origin;
        if (name == "Black Hole") at = target ? target->position() : kFieldPoint;
        if (name == "Tornado") {
            at = kFieldPoint;
            l.lifetimeBonus = SE::GetTornadoLifetimeBonus(level);
        }
        if (name == "Piercing Arrow") l.armorPenetration = host.GetPiercingArrowArmorPen(level);
        if (name == "Black Hole") {
            l.lifetimeBonus = SE::GetBlackHoleDurationBonus(level);
            // Worn prefixes and eternal stats add up rather than multiply: 0.2 from one and 0.3
            // from the other make 0.5.
            l.sizeBonus = host.CastPrefixes().blackHoleBiggerCenterBonus + host.GetBlackHoleRadiusBonusFromEternalStats();
            l.soakBonus = host.CastPrefixes().blackHoleDamageSoakBonus;
            l.pulseBonus = host.GetBlackHolePulseDamageBonusFromEternalStats();
            l.speedMultiplier = SE::GetBlackHolePullSpeedMultiplier(level);
        }
        if (name == "Bola Shot") l.lifetimeBonus = SE::GetBolaShotDurationBonus(level);
        if (name == "Froststrike") {
            l.lifetimeBonus = SE::GetFroststrikeFreezeBonus(level);
            if (DualVolumeControl* audio = DualVolumeControl::Instance) audio->PlayFroststrikeSound();
        }
        // Froststrike, Grenade and Bola Shot get no named pool and are spawned through
        // SpawnEffect.
        const NamedPool* pool = name == "Piercing Arrow" ? &kPiercingArrowPool
                                : name == "Black Hole"   ? &kBlackHolePool
                                : name == "Tornado"      ? &kTornadoPool
                                                         : nullptr;
        engine::GameObject* g = pool ? SpawnFromNamedPool(templ, *pool, at) : SpawnEffect(templ, at);
        if (!g) return;
        // Registered before the launch, so the host already knows the object while its effects
        // start. Kinds without a field kind here are launched unregistered.
        if (name == "Piercing Arrow") host.Register(FieldKind::PiercingArrow, g);
        else if (name == "Black Hole") host.Register(FieldKind::BlackHole, g);
        else if (name == "Tornado") host.Register(FieldKind::Tornado, g);
        LaunchEffect(g, l);
        // Reached after the first arrow has been spawned and launched, so a cast that found no
        // target or no free copy sends no echoes either.
        if (name == "Piercing Arrow" && host.CastPrefixes().piercingArrowExtraArrows > 0)
            host.RunRoutine(FirePiercingArrowEchoes(host, instance));
        return;
    }
    if (s.isHealingSpell) {
        CastHealing(host, instance);
        return;
    }
    // The fallback for a spell with neither a known name nor the healing flag: it appears at the
    // launch's origin and gets a launch without a target or kind bonuses.
    if (templ) {
        engine::GameObject* g = SpawnEffect(templ, MakeLaunch(host, instance).origin);
        if (g) LaunchEffect(g, MakeLaunch(host, instance));
    }
}

// Expects a copy with a spell, which Perform has checked. The visual and the healing don't depend
// on each other: a missing template still heals, and a missing castle still shows the effect.
void SpellCastKinds::CastHealing(Host& host, const SpellInstanceRef& instance) {
    const Spell& s = *instance->spell;
    if (engine::GameObject* fx = SpawnEffect(s.spellTemplate.get(), {0.12f, 2.7f, 0})) {
        // The effect shows for as long as its clip plays; without one, five seconds.
        const engine::Animator* animator = fx->GetComponent<engine::Animator>();
        const engine::AnimationClip* clip = animator ? animator->currentClip() : nullptr;
        host.RunRoutine(DespawnAfter(fx, clip ? clip->length : 5.0f));
    }
    SpellField* field = SpellField::Current();
    if (field && field->HasCastle()) {
        const SkillTreeManager* tree = SkillTreeManager::Instance;
        const int upgrade = tree ? tree->GetSkillPoints("Health Potion Upgrade") : 0;
        const engine::BigDouble max = field->CastleMaxHealth();
        // A flat amount plus one percent of the castle's maximum health per upgrade point. With a
        // base of 50, a maximum of 1000 and 5 points, this heals 50 + 1000 * 0.05 = 100.
        field->HealCastle(engine::BigDouble(static_cast<double>(s.baseHealingAmount)) +
                          max * engine::BigDouble(static_cast<double>(upgrade) * 0.01));
        if (const int p = tree ? tree->GetSkillPoints("Potion of Recovery") : 0; p >= 1)
            field->HealCastleOverTime(max * engine::BigDouble(static_cast<double>(p) * 0.01), 10);
        // The reduction lasts 5 plus the level's bonus, and is skipped altogether when the level
        // gives none.
        if (const float r = SE::GetPotionDamageReduction(instance->level); r > 0)
            field->ApplyDamageReduction(r, SE::GetPotionDurationBonus(instance->level) + 5);
    }
}

void SpellCastKinds::CastBoomerang(Host& host, const SpellInstanceRef& instance) {
    engine::GameObject* templ = instance->spell->spellTemplate.get();
    engine::Transform* target = PriorityEnemy(kAimRadius);
    // A boomerang needs an enemy to fly at, so without one nothing is spawned or registered.
    if (!target || !templ) return;
    SpellEffectLaunch l = MakeLaunch(host, instance);
    l.target = target;
    // Three sources add up: 3 base bounces, 2 from the level and 1 from the host's extras make 6.
    l.bounces = instance->spell->baseBounces + SE::GetBounceBonus(instance->level) + host.GetTotalBoomerangExtraBounces();
    l.momentumBonus = host.GetBoomerangMomentumBonus();
    engine::GameObject* g = SpawnFromNamedPool(templ, kBoomerangPool, l.origin);
    if (!g) return;
    host.Register(FieldKind::Boomerang, g);
    LaunchEffect(g, l);
}

// The copy is taken by value because the routine outlives the call that started it. The host is
// held by reference and must live as long as the routine runs.
engine::Routine SpellCastKinds::FirePiercingArrowEchoes(Host& host, SpellInstanceRef instance) {
    if (!PoolManager::Instance) co_return;
    // The limit is read again on each turn, so a change of the worn prefixes during the volley
    // changes how many arrows follow. With two extra arrows they leave about 0.15 and 0.3 seconds
    // after the first.
    for (int flown = 0; flown < host.CastPrefixes().piercingArrowExtraArrows; ++flown) {
        co_await engine::WaitForSeconds{0.15f};
        // Looked up after the wait, because an enemy found before it may be gone by now. If none
        // is left, the remaining echoes are dropped.
        engine::Transform* target = PriorityEnemy(kAimRadius);
        engine::GameObject* templ = instance->spell ? instance->spell->spellTemplate.get() : nullptr;
        if (!target || !templ) co_return;
        SpellEffectLaunch l = MakeLaunch(host, instance);
        l.target = target;
        l.armorPenetration = host.GetPiercingArrowArmorPen(instance->level);
        engine::GameObject* g = SpawnFromNamedPool(templ, kPiercingArrowPool, l.origin);
        if (!g) co_return;
        host.Register(FieldKind::PiercingArrow, g);
        LaunchEffect(g, l);
    }
}

engine::Routine SpellCastKinds::SpawnMeteors(Host& host, SpellInstanceRef instance) {
    // The count and the two multipliers are fixed when the shower starts. The launch, and with it
    // the damage, is built anew for each meteor.
    const int count = host.GetTotalMeteorCount();
    const float fall = SE::GetMeteorFallSpeedMultiplier(instance->level);
    const float boss = SE::GetMeteorBossDamageMultiplier(instance->level);
    if (!PoolManager::Instance) co_return;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* templ = instance->spell ? instance->spell->spellTemplate.get() : nullptr;
        if (!templ) co_return;
        SpellEffectLaunch l = MakeLaunch(host, instance);
        // Replaces the archer's position set by MakeLaunch. The copy itself is spawned at the zero
        // point, and the real starting place travels in the launch.
        l.origin = {-4, 6, 0};
        // A fall multiplier of 1.5 gives a speed of 15.
        l.speed = 10 * fall;
        l.bossDamageFactor = boss;
        l.impactMin = {-3.5f, 0};
        l.impactMax = {3.5f, 2.4f};
        l.index = i;
        l.total = count;
        // A failed spawn loses this one meteor and the shower goes on, whereas the arrow echoes
        // stop at the first failure.
        if (engine::GameObject* g = SpawnFromNamedPool(templ, kMeteorPool, {0, 0, 0})) {
            host.Register(FieldKind::Meteor, g);
            LaunchEffect(g, l);
        }
        // The random gap keeps the meteors from falling in an even beat. Five meteors take between
        // 1 and 2 seconds, counting the wait after the last.
        co_await engine::WaitForSeconds{engine::Random::Range(0.2f, 0.4f)};
    }
}

engine::Routine SpellCastKinds::CardBarrage(Host& host, SpellInstanceRef instance) {
    engine::GameObject* templ = instance->spell ? instance->spell->spellTemplate.get() : nullptr;
    if (!templ || !PoolManager::Instance) co_return;
    // Fixed at the start, so each card carries the same total and a level gained in mid-volley
    // doesn't add cards.
    const int total = SE::GetTotalCards(*instance->spell, instance->level);
    for (int i = 0; i < total; ++i) {
        engine::Transform* target = PriorityEnemy(kAimRadius);
        if (!target) co_return;  // the field emptied: the volley ends
        SpellEffectLaunch l = MakeLaunch(host, instance);
        l.target = target;
        l.index = i;
        l.total = total;
        // A card that can't be spawned is skipped, but its index is used up and its wait still
        // passes.
        if (engine::GameObject* g = SpawnFromNamedPool(templ, kCardPool, l.origin)) LaunchEffect(g, l);
        co_await engine::WaitForSeconds{0.12f};
    }
}

// Holds a Ref rather than a raw pointer, since the object may be destroyed during the wait. It
// then reads as null and nothing is done.
engine::Routine SpellCastKinds::DespawnAfter(engine::Ref<engine::GameObject> object, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (engine::GameObject* g = object.get()) PoolUtils::DespawnOrDestroy(g);
}

// On the shared runner: the look is put back and the effect goes even when the manager is
// gone; a copy already back in its pool (or in a later life) is left alone.
void SpellCastKinds::EndInvulnerabilityLook(engine::GameObject* effect, std::string sprite, float seconds) {
    SafeRoutineRunner::Delay(
        seconds,
        [held = PoolLife(effect), sprite = std::move(sprite)] {
            engine::GameObject* g = held.get();
            if (!g) return;
            // An empty name means there was no sprite to remember, so the renderer is left alone.
            // The sprite goes back before the despawn, while the copy is still this cast's own.
            if (engine::SpriteRenderer* sr = PrimarySpriteRendererUtility::Find(g); sr && !sprite.empty()) sr->SetSprite(sprite);
            PoolUtils::DespawnOrDestroy(g);
        },
        false);
}
