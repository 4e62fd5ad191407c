/*
 * Runs a planted trap from arming through burning to its end. Trigger events keep the list of
 * enemies inside; the trap ignites once it is armed and an enemy is there, and a routine then
 * ticks damage until the burn time is over. A static owner list shared by all traps decides which
 * one may burn an enemy, and each trap mirrors its own claims in claimed_, so both must change
 * together. Since traps may be reused, OnEnable and OnDisable bring the per-use state back to its
 * start.
 */
#include "combat/spells/FireTrap.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/Froststrike.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/core/Startup.h"
#include "spells/SpellManager.h"

namespace {
// Static data would otherwise carry over from an earlier session when the program's memory
// outlives it. The Froststrike classes are reset by the same hook, so it isn't only about traps.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SpellActors.Statics", [] {
    FireTrap::ResetStatics();
    FroststrikeCraterDamage::ResetStatics();
    FroststrikeProjectile::nextCastId = 1;
});
}  // namespace

std::vector<FireTrap::Owner>& FireTrap::Owners() {
    static std::vector<Owner> owners = [] {
        std::vector<Owner> v;
        v.reserve(128);
        return v;
    }();
    return owners;
}

void FireTrap::ResetStatics() { Owners().clear(); }

bool FireTrap::Has(const Refs& list, const engine::GameObject* g) {
    return std::any_of(list.begin(), list.end(), [g](const auto& r) { return r.get() == g; });
}

void FireTrap::Remove(Refs& list, const engine::GameObject* g) {
    std::erase_if(list, [g](const auto& r) { return r.get() == g; });
}

// Points the copy's references at its own children; without this a clone would switch the
// template's fire effect and scale the template's visuals.
void FireTrap::OnCloned(const engine::CloneMap& map) {
    fireParticleEffect = map.Map(fireParticleEffect);
    visuals = map.Map(visuals);
}

// The base sizes are taken once, before any bonus has scaled them. Every later scaling starts from
// these values, so reading them again after a bonus would make the growth compound.
void FireTrap::Awake() {
    circle_ = GetComponent<engine::CircleCollider2D>();
    box_ = GetComponent<engine::BoxCollider2D>();
    capsule_ = GetComponent<engine::CapsuleCollider2D>();
    if (circle_) baseCircleRadius_ = circle_->radius;
    if (box_) baseBoxSize_ = box_->size;
    if (capsule_) baseCapsuleSize_ = capsule_->size;
    if (engine::GameObject* v = visuals.get()) baseVisualsScale_ = v->transform().localScale();
    for (Refs* r : {&enemiesInTrap_, &soundPlayed_, &claimed_, &snared_, &tickScratch_}) r->reserve(32);
    pendingSnares_.reserve(16);
}

// The arming flag is cleared too, so a reused trap goes through its full arming delay again.
void FireTrap::OnEnable() {
    isActivated_ = canActivate_ = armingStarted_ = false;
    if (engine::GameObject* fx = fireParticleEffect.get()) fx->SetActive(false);
}

// The arming delay starts on the first frame, once the pool has placed the trap.
void FireTrap::Update() {
    if (armingStarted_) return;
    armingStarted_ = true;
    StartRoutine(Arming());
}

engine::Routine FireTrap::Arming() {
    co_await engine::WaitForSeconds{ArmingSeconds};
    canActivate_ = true;
    // Enemies that walked in during arming were only listed, and no new enter event will come for
    // them, so the trap has to check the list itself.
    if (!enemiesInTrap_.empty() && !isActivated_) ActivateTrap();
}

// Claims go first, so overlapping traps can take over the enemies at once. The pending snares are
// stopped before their list is cleared, because it holds the only handles to them. Setting the
// multiplier back to 1 and rescaling returns the colliders to their base size for the next use.
void FireTrap::OnDisable() {
    ReleaseAllDamageClaims();
    StopRoutine(sizeRoutine_);
    for (PendingSnare& p : pendingSnares_) StopRoutine(p.routine);
    pendingSnares_.clear();
    snared_.clear();
    enemiesInTrap_.clear();
    soundPlayed_.clear();
    snareDuration = 0;
    sizeMultiplier = 1;
    ApplySizeScaling();
}

void FireTrap::OnDestroy() {
    ReleaseAllDamageClaims();
    StopRoutine(sizeRoutine_);
}

void FireTrap::ApplyBonuses(const engine::BigDouble& dmg, float bonusSeconds, std::string spellName,
                            SpellRarity spellRarity) {
    sourceId = std::move(spellName);
    rarity = spellRarity;
    damagePerTick = dmg;
    trapDurationAfterTrigger += bonusSeconds;
    if (const SpellManager* m = SpellManager::Instance) {
        snareDuration = std::max(m->WornPrefixTotals().fireTrapSnareDuration, 0.0f);
        // A size bonus of 0.25 gives a multiplier of 1.25; a negative total counts as 0, so gear
        // never shrinks the trap.
        sizeMultiplier = 1 + std::max(m->WornPrefixTotals().fireTrapSizeBonus, 0.0f);
    } else {
        snareDuration = 0;
        sizeMultiplier = 1;
    }
    ScheduleSizeMaintenance();
}

// Sets absolute sizes from the stored bases, so calling it repeatedly gives the same result: a
// base radius of 2 at 1.25 is 2.5 however often it runs.
void FireTrap::ApplySizeScaling() {
    const float m = std::max(sizeMultiplier, 0.0f);
    if (circle_) circle_->radius = m * baseCircleRadius_;
    if (box_) box_->size = baseBoxSize_ * m;
    if (capsule_) capsule_->size = baseCapsuleSize_ * m;
    if (engine::GameObject* v = visuals.get()) v->transform().SetLocalScale(baseVisualsScale_ * m);
}

// Stops the earlier routine before starting another, so at most one is reapplying the size. At a
// multiplier of 1 the single call above is enough.
void FireTrap::ScheduleSizeMaintenance() {
    ApplySizeScaling();
    StopRoutine(sizeRoutine_);
    if (isActiveAndEnabled() && sizeMultiplier > 1) sizeRoutine_ = StartRoutine(SizeMaintenance());
}

// Applies the size on the next frame, then twice more at 1.55 second steps, so a size overwritten
// by something else in that time is put back.
engine::Routine FireTrap::SizeMaintenance() {
    co_await engine::NextFrame{};
    ApplySizeScaling();
    co_await engine::WaitForSeconds{SizeReapplyDelaySeconds};
    ApplySizeScaling();
    co_await engine::WaitForSeconds{SizeReapplyDelaySeconds};
    ApplySizeScaling();
}

// An enemy with several colliders is listed once. On a burning trap a newcomer is snared here, as
// the sweep in ActivateTrap has already passed.
void FireTrap::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Enemy")) return;
    if (EnemyMovement* e = spellfx::EnemyOn(other->gameObject())) {
        if (!Has(enemiesInTrap_, e->gameObject())) enemiesInTrap_.emplace_back(e->gameObject());
        if (isActivated_) TrySnare(e);
    }
    if (canActivate_ && !isActivated_) ActivateTrap();
}

void FireTrap::OnTriggerExit2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Enemy")) return;
    EnemyMovement* e = spellfx::EnemyOn(other->gameObject());
    if (!e) return;
    engine::GameObject* g = e->gameObject();
    // Leaving wipes everything the trap remembers about the enemy, so on coming back it hisses,
    // can be snared and can be claimed again. A snare still waiting out its delay is dropped.
    Remove(enemiesInTrap_, g);
    Remove(soundPlayed_, g);
    CancelSnare(g);
    Remove(snared_, g);
    ReleaseDamageClaim(e);
}

void FireTrap::ActivateTrap() {
    // Must be set before the damage routine starts: that routine ticks at once, and the owner
    // cleanup treats claims of a trap that isn't activated as stale.
    isActivated_ = true;
    if (engine::GameObject* fx = fireParticleEffect.get()) {
        fx->SetActive(true);
        if (DualVolumeControl* audio = DualVolumeControl::Instance) audio->PlayFireTrapActivationSound();
    }
    StartRoutine(DoDamageOverTime());
    ScheduleSizeMaintenance();
    // Filled only after the damage routine has reached its first wait, since its opening tick uses
    // the same scratch list.
    tickScratch_.assign(enemiesInTrap_.begin(), enemiesInTrap_.end());
    for (const auto& r : tickScratch_) TrySnare(spellfx::EnemyOn(r.get()));
}

engine::Routine FireTrap::DoDamageOverTime() {
    // A burn time of 0 or less ends the trap without a tick (and without dividing by it).
    if (trapDurationAfterTrigger <= 0) {
        ReleaseAllDamageClaims();
        engine::Destroy(gameObject());
        co_return;
    }
    // Two ticks a second share out the whole damage: 100 over 4 seconds is 100 / 8 = 12.5 a tick,
    // dealt at 0, 0.5 and so on up to 3.5 seconds.
    const engine::BigDouble tick = damagePerTick / engine::BigDouble(2.0 * trapDurationAfterTrigger);
    float elapsed = 0;
    while (elapsed < trapDurationAfterTrigger) {
        // Loops over a copy, because dropping dead enemies below, or an exit event during the
        // damage, changes the real list.
        tickScratch_.assign(enemiesInTrap_.begin(), enemiesInTrap_.end());
        for (const auto& r : tickScratch_) {
            engine::GameObject* g = r.get();
            EnemyMovement* e = spellfx::EnemyOn(g);
            if (!e || e->isDead) {
                std::erase_if(enemiesInTrap_, [g](const auto& x) { return !x.get() || x.get() == g; });
                if (e) ReleaseDamageClaim(e);
                continue;
            }
            // Not just a question: a free enemy is claimed by this call, and one owned by another
            // trap is skipped for this tick.
            if (!CanDealDamageTo(e)) continue;
            e->TakeDamageNoText(tick, sourceId, rarity);
            if (!Has(soundPlayed_, g)) {
                soundPlayed_.emplace_back(g);
                if (DualVolumeControl* audio = DualVolumeControl::Instance) audio->PlayFireTrapHissSound();
            }
        }
        co_await engine::WaitForSeconds{0.5f};
        elapsed += 0.5f;
    }
    ReleaseAllDamageClaims();
    engine::Destroy(gameObject());
}

void FireTrap::TrySnare(EnemyMovement* enemy) {
    if (snareDuration <= 0 || !enemy) return;
    engine::GameObject* g = enemy->gameObject();
    if (Has(snared_, g)) return;
    // An enemy already waiting for its snare isn't queued twice, for instance when a second
    // collider of it enters.
    for (const PendingSnare& p : pendingSnares_)
        if (p.enemy.get() == g) return;
    PendingSnare p;
    p.enemy = g;
    pendingSnares_.push_back(std::move(p));
    // Started after the entry exists: the routine runs to its first wait at once.
    pendingSnares_.back().routine = StartRoutine(SnareAfterDelay(g));
}

void FireTrap::CancelSnare(const engine::GameObject* g) {
    for (auto it = pendingSnares_.begin(); it != pendingSnares_.end(); ++it)
        if (it->enemy.get() == g) {
            StopRoutine(it->routine);
            pendingSnares_.erase(it);
            return;
        }
}

// Holds the enemy by reference across the wait, as it may be gone by then. The waiting entry is
// removed first, whatever the outcome, and the enemy counts as snared only if the snare took hold.
engine::Routine FireTrap::SnareAfterDelay(engine::Ref<engine::GameObject> enemy) {
    co_await engine::WaitForSeconds{SnareDelaySeconds};
    std::erase_if(pendingSnares_, [&enemy](const PendingSnare& p) { return p.enemy.get() == enemy.get(); });
    EnemyMovement* e = spellfx::EnemyOn(enemy.get());
    if (!spellfx::Alive(e)) co_return;
    if (e->TryApplySnare(snareDuration, e->transform().position())) snared_.emplace_back(enemy);
}

bool FireTrap::HasSnared(const EnemyMovement* enemy) const { return enemy && Has(snared_, enemy->gameObject()); }

// Reads the list as it stands, without the cleanup, so it can still name a trap whose claim has
// gone stale.
FireTrap* FireTrap::OwnerOf(const EnemyMovement* enemy) {
    if (!enemy) return nullptr;
    for (const Owner& o : Owners())
        if (o.enemy.get() == enemy->gameObject()) return o.trap.get();
    return nullptr;
}

bool FireTrap::CanDealDamageTo(EnemyMovement* enemy) {
    if (!spellfx::Alive(enemy)) return false;
    // Clearing stale claims first lets this trap inherit an enemy as soon as its former owner has
    // burnt out or lost it.
    CleanupInactiveDamageOwners();
    engine::GameObject* g = enemy->gameObject();
    for (const Owner& o : Owners())
        if (o.enemy.get() == g) {
            if (o.trap.get() != this) return false;
            if (!Has(claimed_, g)) claimed_.emplace_back(g);
            return true;
        }
    Owners().push_back({g, this});
    if (!Has(claimed_, g)) claimed_.emplace_back(g);
    return true;
}

// A claim holds only while the enemy lives and is still listed inside an active, burning trap.
// Erasing moves the next entry into the current place, so the index advances only past entries
// that stay.
void FireTrap::CleanupInactiveDamageOwners() {
    auto& owners = Owners();
    for (size_t i = 0; i < owners.size();) {
        engine::GameObject* g = owners[i].enemy.get();
        FireTrap* trap = owners[i].trap.get();
        const EnemyMovement* e = spellfx::EnemyOn(g);
        const bool stale = !e || e->isDead || !trap || !trap->isActiveAndEnabled() || !trap->isActivated_ ||
                           !Has(trap->enemiesInTrap_, g);
        if (!stale) {
            ++i;
            continue;
        }
        if (trap) Remove(trap->claimed_, g);
        owners.erase(owners.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void FireTrap::ReleaseDamageClaim(EnemyMovement* enemy) {
    if (!enemy) return;
    engine::GameObject* g = enemy->gameObject();
    // Matches the trap as well as the enemy, so leaving one trap doesn't end the claim of another
    // that overlaps it.
    std::erase_if(Owners(), [g, this](const Owner& o) { return o.enemy.get() == g && o.trap.get() == this; });
    Remove(claimed_, g);
}

void FireTrap::ReleaseAllDamageClaims() {
    // Also drops entries whose enemy is gone: only this trap's own.
    std::erase_if(Owners(), [this](const Owner& o) { return o.trap.get() == this || !o.trap.get(); });
    claimed_.clear();
}

