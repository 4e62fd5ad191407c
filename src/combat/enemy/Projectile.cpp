/*
 * Runs a pooled shot from activation to its return. Enabling it starts the lifetime routine, and
 * touching the castle starts a second one that deducts life after a short random delay. Both end
 * in Finish, which plays the burst and deactivates the object.
 */
#include "combat/enemy/Projectile.h"

#include "app/boot/SafeRoutineRunner.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledVfxAutoReturn.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer2D.h"

void Projectile::Init(const engine::BigDouble& dmg, EnemyMovement* shooter) {
    damage = dmg;
    owner = shooter;
}

void Projectile::Awake() {
    lifeManager = LifeManager::Instance;
    projectileRenderer = GetComponent<engine::Renderer2D>();
    if (projectileRenderer) templateLayer_ = projectileRenderer->sortingLayerName;
}

void Projectile::OnEnable() {
    // Reset on every enable, because Awake does not run again for a reused shot.
    hasCollided = false;
    // The layer is picked once per activation from the height at that moment: y 1.5 takes the low
    // layer, y 2 the template's own.
    if (projectileRenderer)
        projectileRenderer->sortingLayerName = transform().position().y < 2.0f ? std::string(LowLayerName) : templateLayer_;
    StartRoutine(LifetimeRoutine(lifeTime));
}

// A reused shot must not credit its damage to the previous shooter.
void Projectile::OnDisable() { owner = nullptr; }

void Projectile::OnTriggerEnter2D(engine::Collider2D* other) {
    if (hasCollided || !other || !other->gameObject() || !other->gameObject()->CompareTag("castle")) return;
    // Set before the delay, so further contacts during the wait start no second hit.
    hasCollided = true;
    StartRoutine(HitRoutine(engine::Random::Range(MinHitDelay, MaxHitDelay)));
}

engine::Routine Projectile::LifetimeRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    Finish();
}

engine::Routine Projectile::HitRoutine(float delay) {
    co_await engine::WaitForSeconds(delay);
    // Awake may have run before the manager existed, so it is looked up again.
    if (!lifeManager) lifeManager = LifeManager::Instance;
    if (lifeManager) lifeManager->DeductLife(damage, owner.get());
    Finish();
}

void Projectile::Finish() {
    PlayDestructionEffect();
    // Deactivating ends both routines, so the shot never bursts twice.
    gameObject()->SetActive(false);
}

void Projectile::PlayDestructionEffect() {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return;
    engine::GameObject* effect = pools->SpawnFromPool("DestructionEffect", transform().position(), 0.0f);
    if (!effect) return;
    auto* particles = effect->GetComponent<engine::ParticleSystem>();
    if (!particles) return;
    particles->Clear(true);
    particles->Play(true);
    // An effect with this component gets no second return from here.
    if (effect->GetComponent<PooledVfxAutoReturn>()) return;
    // A particle born at the very end still needs its full life: 1 s of duration and 0.5 s of life
    // wait 1.5 s.
    const float seconds = particles->main.duration + particles->main.startLifetime.max;
    SafeRoutineRunner::Delay(
        seconds,
        [](const engine::Ref<engine::GameObject>& handle) {
            // The effect or the pools may be gone by the time the delay ends.
            if (!handle || !PoolManager::Instance || PoolManager::IsShuttingDown) return;
            PoolManager::Instance->ReturnToPool(handle.get());
        },
        engine::Ref<engine::GameObject>(effect), false);
}
