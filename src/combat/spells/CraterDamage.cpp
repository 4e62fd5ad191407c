/*
 * Deals damage through a collider that is hot for a limited window, then hands the object back.
 * Activate stores the cast's values and starts Life, which cools the collider and later ends the
 * crater, while the trigger callback strikes whatever enters in between. OnEnable clears the list
 * of struck objects, so the limit of one hit holds per enabling; calling Activate again does not
 * lift it.
 */
#include "combat/spells/CraterDamage.h"

#include <algorithm>

#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"

void CraterDamage::Awake() {
    craterCollider_ = GetComponent<engine::Collider2D>();
    particles_ = gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true);
    anim_ = GetComponent<engine::Animator>();
    // Taken once as the designed size, so that scaling in Activate never builds on an earlier
    // scale.
    baseScale_ = transform().localScale();
    damagedEnemies_.reserve(64);
}

void CraterDamage::OnEnable() {
    damagedEnemies_.clear();
    if (craterCollider_) craterCollider_->SetEnabled(true);
    if (autoControlParticles)
        for (auto* p : particles_) p->Clear(true);
    if (autoControlAnimator && anim_) {
        if (anim_->HasController() && !anim_->currentStateName().empty()) anim_->Play(anim_->currentStateName(), 0);
        anim_->Evaluate(0);
    }
}

void CraterDamage::OnDisable() {
    // An old timer left running could send the crater back to its pool during its next use.
    StopRoutine(life_);
    transform().SetLocalScale(baseScale_);
    bossDamageMultiplier = 1;
}

bool CraterDamage::IsHot() const { return craterCollider_ && craterCollider_->enabled(); }

void CraterDamage::Activate(const engine::BigDouble& damage, std::string source, std::optional<SpellRarity> spellRarity,
                            float colliderActiveTime, float totalLifetime, float scaleFactor, float bossDamageFactor) {
    finalDamage = damage;
    sourceId = std::move(source);
    rarity = spellRarity;
    bossDamageMultiplier = std::max(bossDamageFactor, 1.0f);
    transform().SetLocalScale(baseScale_ * scaleFactor);
    spellfx::PlayCraterLook(particles_, anim_, autoControlParticles, autoControlAnimator);
    const float window = colliderActiveTime > 0 ? colliderActiveTime : defaultColliderActiveTime;
    const float lifetime = totalLifetime > 0 ? totalLifetime : defaultTotalLifetime;
    // A second Activate replaces the running timer, so only the newest window and lifetime count.
    StopRoutine(life_);
    life_ = StartRoutine(Life(window, lifetime));
}

engine::Routine CraterDamage::Life(float window, float lifetime) {
    co_await engine::WaitForSeconds{window};
    if (craterCollider_) craterCollider_->SetEnabled(false);
    // Waits only for what is left: a window of 1.5 and a lifetime of 2 give 0.5 seconds more. A
    // lifetime shorter than the window adds no wait, so the full window still runs.
    co_await engine::WaitForSeconds{std::max(lifetime - window, 0.0f)};
    if (autoControlParticles) spellfx::StopCraterParticles(particles_);
    spellfx::ReturnToPoolOrDestroy(gameObject());
}

bool CraterDamage::HasDamaged(const EnemyMovement* enemy) const {
    return enemy && std::find(damagedEnemies_.begin(), damagedEnemies_.end(), enemy->gameObject()->GetInstanceID()) !=
                        damagedEnemies_.end();
}

void CraterDamage::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Enemy")) return;
    const int id = other->gameObject()->GetInstanceID();
    if (std::find(damagedEnemies_.begin(), damagedEnemies_.end(), id) != damagedEnemies_.end()) return;
    // Noted before the enemy lookup, so a tagged object without an enemy component is listed too
    // and is not looked up again. DamagedCount includes it.
    damagedEnemies_.push_back(id);
    EnemyMovement* enemy = spellfx::EnemyOn(other->gameObject());
    if (!enemy) return;
    engine::BigDouble damage = finalDamage;
    if (enemy->isBoss) damage *= engine::BigDouble(bossDamageMultiplier);
    enemy->TakeDamage(damage, sourceId, rarity, false, transform().position());
}
