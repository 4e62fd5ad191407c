/*
 * Moves one meteor along a straight line and turns its landing into a crater. Launch passes the
 * cast to Initialize, which rolls the start and the target and attaches the trail; Update then
 * steps along the fixed direction until the target is reached, and Impact spawns the crater, lets
 * go of the trail and gives the meteor back. OnEnable clears the previous fall, so Initialize has
 * to come after it.
 */
#include "combat/spells/MeteorSpell.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/spells/CraterDamage.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "spells/SpellManager.h"

void MeteorSpell::OnEnable() {
    impactOccurred_ = false;
    direction_ = targetPoint_ = {};
    bossDamageMultiplier = 1;
}

void MeteorSpell::OnDisable() {
    // Cleared off the field mid-fall: the trail still fades where it was.
    if (trail_.IsAttachedTo(transform())) trail_.Release(trailDestructionDelay, false);
}

void MeteorSpell::Launch(const SpellEffectLaunch& launch) {
    // A launch speed of zero or less means that the meteor keeps the speed it already has.
    Initialize(launch.damage, launch.sourceId, launch.rarity, {launch.origin.x, launch.origin.y}, launch.impactMin,
               launch.impactMax, launch.speed > 0 ? launch.speed : speed, launch.bossDamageFactor);
}

void MeteorSpell::Initialize(const engine::BigDouble& dmg, std::string src, std::optional<SpellRarity> rar,
                             engine::Vector2 startPos, engine::Vector2 impactMinimum, engine::Vector2 impactMaximum,
                             float moveSpeed, float bossDamageFactor) {
    finalDamage = dmg;
    sourceId = std::move(src);
    rarity = rar;
    startPosition = startPos;
    impactMin = impactMinimum;
    impactMax = impactMaximum;
    speed = moveSpeed;
    // The factor can only raise boss damage: 0.5 becomes 1, while 2 stays 2.
    bossDamageMultiplier = std::max(1.0f, bossDamageFactor);
    // With a start x of -4 the meteor appears between -6 and -4, so a shower does not fall from a
    // single point.
    const engine::Vector3 from{engine::Random::Range(startPos.x - 2, startPos.x), startPos.y, 0};
    transform().SetPosition(from);
    targetPoint_ = {engine::Random::Range(impactMin.x, impactMax.x), engine::Random::Range(impactMin.y, impactMax.y), 0};
    const engine::Vector3 to = targetPoint_ - from;
    const float d = to.Magnitude();
    // A start almost on the target gives no usable direction. It stays zero, and the test in
    // Update then counts as arrived on the first step.
    direction_ = d > 1e-5f ? to / d : engine::Vector3{};
    // Attached after the move, so the trail begins at the new start and not where the meteor was
    // before.
    trail_.Attach(transform(), meteorTrailPrefab.get(), trailPoolTagFallback, 8, 8, {});
    if (DualVolumeControl* audio = DualVolumeControl::Instance) audio->PlayMeteorSound();
}

void MeteorSpell::Update() {
    if (impactOccurred_) return;
    const engine::Vector3 p = transform().position() + direction_ * (speed * engine::Time::deltaTime());
    transform().SetPosition(p);
    // Reached or passed: a fast meteor lands where its overshooting step left it.
    const engine::Vector3 left = targetPoint_ - p;
    // The dot product is positive while the target lies ahead. Falling straight down to y 0, a
    // meteor at 0.1 gives 0.1 and flies on; a step to -0.1 gives -0.1 and lands.
    if (direction_.x * left.x + direction_.y * left.y + direction_.z * left.z <= 0) Impact();
}

// Takes the crater from the pool, or instantiates it when there is no pool manager. Null means no
// template or no crater to be had.
engine::GameObject* MeteorSpell::SpawnCrater(engine::Vector3 at) {
    engine::GameObject* templ = craterDamagePrefab.get();
    if (!templ) return nullptr;
    engine::Transform* world = spellfx::FieldWorldParent();
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return engine::Instantiate(templ, at, 0, world);
    const PooledId* id = templ->GetComponent<PooledId>();
    const std::string_view tag = id && !PoolManager::IsBlankTag(id->tag) ? std::string_view(id->tag) : "Crater";
    // The pool is asked for at least 8 craters: a prewarm of 4 becomes 8, and 20 stays 20.
    pools->EnsurePool(tag, templ, id ? std::max(8, id->prewarm) : 8, id ? id->expandable : true);
    engine::GameObject* crater = pools->SpawnFromPool(tag, at, 0);
    // The pool call takes no parent, so the crater is moved under the field's world here, keeping
    // its place.
    if (crater && world && crater->transform().parent() != world) crater->transform().SetParent(world, true);
    return crater;
}

void MeteorSpell::Impact() {
    // Set first, so Update cannot land the same meteor again.
    impactOccurred_ = true;
    SpellManager* m = SpellManager::Instance;
    lastCrater_ = SpawnCrater(transform().position());
    // Without a crater the landing does no damage, but the clean-up below still runs.
    if (engine::GameObject* g = lastCrater_.get())
        if (auto* crater = g->GetComponent<CraterDamage>())
            crater->Activate(finalDamage, sourceId, rarity.value_or(SpellRarity::Common), 1.5f, 2,
                             1 + (m ? m->WornPrefixTotals().biggerCraterBonus : 0), bossDamageMultiplier);
    // Released before the meteor goes back, so the trail can fade on its own and is not taken
    // along.
    trail_.Release(trailDestructionDelay, true);
    if (m) m->Unregister(SpellManager::FieldKind::Meteor, gameObject());
    spellfx::ReturnToPoolOrDestroy(gameObject());
}
