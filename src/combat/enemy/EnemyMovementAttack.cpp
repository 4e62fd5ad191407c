// Enemy hits on the castle: their size, the melee strike of the attack
// animation, the ranged launch, the suicide runner's blast, and the feedback of
// boss and elite hits.
#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyMath.h"
#include "combat/enemy/Projectile.h"
#include "combat/feedback/ScreenFlash.h"
#include "combat/feedback/ScreenShake.h"
#include "economy/CurrencyManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody2D.h"
#include "eternal/EternalRunModifierService.h"
#include "state/RunRequests.h"

using engine::BigDouble;
using engine::Vector2;
using engine::Vector3;

namespace {
BigDouble AtLeastOne(const BigDouble& v) { return BigDouble::Max(BigDouble(1), v); }
}  // namespace

BigDouble EnemyBody::BossHitForWorld(int world) { return EnemyMath::PredictBossDamage(world); }

// The first matching kind sets the size, and splitting is tested before boss and elite, so a
// splitting boss hits with the 4.2% share. Shares are taken from the castle's unbuffed maximum,
// which keeps maximum-health buffs from raising the hits. Without a life manager both healths
// count as zero and the floors of 1 carry the result.
BigDouble EnemyBody::CalculateDamage() const {
    BigDouble unbuffed = lifeManager ? lifeManager->UnbuffedMaxHealth() : BigDouble::Zero;
    BigDouble current = lifeManager ? lifeManager->currentHealth : BigDouble::Zero;
    BigDouble hit;
    if (isSpecialEnemy) {
        hit = AtLeastOne(unbuffed * 0.05);
    } else if (canSplit) {
        hit = AtLeastOne(unbuffed * 0.042);
    } else if (isBoss) {
        RunRequests* run = enemySpawner ? enemySpawner.get() : RunRequests::Current();
        hit = BossHitForWorld(run ? run->WorldNumber() : 1);
        // 100 means unchanged and skips the multiplication; at 150 the world 1 hit of 42 becomes
        // 63.
        if (bossDamagePercent != 100.0f) hit *= BigDouble(bossDamagePercent / 100.0);
    } else if (isElite) {
        hit = AtLeastOne(unbuffed * 0.142);
    } else {
        // Each part has its own floor, so this hit is at least 2 before the run's multiplier. With
        // 500 current and 1000 unbuffed health it is 5 + 3 = 8; with 50 and 200 both parts fall
        // below 1 and it is 2.
        hit = AtLeastOne(current * 0.01) + AtLeastOne(unbuffed * 0.003);
    }
    return hit * BigDouble(std::max(0.01f, EternalRunModifierService::GetEnemyDamageMultiplier()));
}

void EnemyBody::DealDamage() {
    if (isDead || isSoaked || isSnaredOrStunned) return;
    if (!isRanged) {
        // The attack animation may call more often than the interval allows; early melee calls end
        // here without counting as a strike. Ranged enemies skip this check.
        if (engine::Time::time() < nextMeleeDamageTime) return;
        MeleeHitEvent();  // moves the interval on and counts the strike
    }
    if (!lifeManager) return;
    // Worked out before the life is deducted, because a plain enemy's hit depends on the castle's
    // current health. The shake then uses the same number.
    const BigDouble damage = CalculateDamage();
    lifeManager->DeductLife(damage, this);
    if (!isBoss && !isElite) return;

    TriggerScreenShake(damage);
    if (ScreenFlash::Instance) ScreenFlash::Instance->Flash();
    if (DualVolumeControl* sound = soundPlayer ? soundPlayer.get() : DualVolumeControl::Instance)
        sound->PlayBossAttackSound();

    engine::GameObject* crack = bodenRissPrefab.get();
    if (!crack || !castleTransform) return;
    const Vector3 at = castleTransform->transform().position() + Vector3{0, -0.4f, 0};
    RunRequests* run = enemySpawner ? enemySpawner.get() : RunRequests::Current();
    engine::Transform* parent = run && run->WorldRoot() ? &run->WorldRoot()->transform() : nullptr;
    engine::GameObject* placed = nullptr;
    PoolManager* pools = PoolManager::Instance;
    auto* id = crack->GetComponent<PooledId>();
    if (pools && id && !PoolManager::IsBlankTag(id->tag)) {
        // The pool is made ready before the spawn below asks for it by tag.
        pools->EnsurePool(id->tag, crack, id->prewarm, id->expandable);
        placed = pools->SpawnFromPool(id->tag, at, 0.0f);
    }
    // A plain copy is made when the pool gave nothing, unless the performance profile holds such
    // cosmetic extras back. It gets its parent on creation, whereas a pooled crack is attached at
    // the end.
    if (!placed && !PerformanceRuntime::ShouldSuppressCosmeticInstantiateFallback()) {
        placed = engine::Instantiate(crack, at, 0.0f, parent);
        return;
    }
    if (placed && parent) placed->transform().SetParent(parent, true);
}

void EnemyBody::PerformRangedAttack() {
    // Counts every call, including those that end below without a shot.
    ++rangedAttacksLaunched;
    if (isDead || isSoaked || isSnaredOrStunned) return;
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return;
    const Vector3 here = transform().position();
    engine::GameObject* shot = pools->SpawnFromPool("Projectile", here, 0.0f);
    if (!shot) return;
    if (auto* projectile = shot->GetComponent<Projectile>()) projectile->Init(CalculateDamage(), this);
    auto* body = shot->GetComponent<engine::Rigidbody2D>();
    if (!body) return;
    const Vector3 castle = CastlePosition();
    const Vector2 direction = Vector2{castle.x - here.x, castle.y - here.y}.Normalized();
    body->velocity = direction * projectileSpeed;
    // The angle is measured from the positive x axis: straight up gives 90 degrees and straight
    // left 180. The projectile's art therefore has to point right when unrotated.
    shot->transform().SetRotationZ(std::atan2(direction.y, direction.x) * engine::Mathf::Rad2Deg);
}

void EnemyBody::Explode() {
    if (isDead) return;
    if (lifeManager)
        lifeManager->DeductLife(lifeManager->UnbuffedMaxHealth() * BigDouble(explosionDamagePercent / 100.0), this);
    // The castle's thorns can answer the blast and kill the runner inside that
    // call; its death has then run in full, rewards and despawn included.
    if (isDead || !gameObject()->activeInHierarchy()) return;
    SplitExplosionEffect(true);
    if (canSplit && CanSpawnSplitChildren()) SpawnSmallerEnemiesImproved();
    // Set before the event, so listeners already see a dead enemy. Despawn comes last, because
    // despawning drops the listeners and the event would reach nobody.
    isDead = true;
    if (!suppressRewardsAndProgress && CurrencyManager::Instance) CurrencyManager::Instance->EnemyDefeated();
    RaiseEnemyDeathOnce();
    Despawn();
}

// The shake grows with the hit's share of the castle's maximum health and is full from 20% on. A
// 2% hit gives t = 0.1 and e = 0.5, so the call is Shake(0.13, 0.06, 12, 90). With no maximum to
// compare with, t stays 1 and the shake is full.
void EnemyBody::TriggerScreenShake(const BigDouble& rawDamage) {
    if (!lifeManager) return;
    ScreenShake* shaker = screenShake ? screenShake.get() : ScreenShake::Instance;
    if (!shaker) return;
    float t = 1.0f;
    if (lifeManager->maxHealth > BigDouble::Zero)
        t = static_cast<float>(std::clamp((rawDamage / lifeManager->maxHealth).ToDouble() * 5.0, 0.0, 1.0));
    // The curve rises fast and then flattens, so small hits are already felt. It would stop just
    // short of 1 at t = 1, hence the separate case.
    const float e = t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    shaker->Shake(0.08f + 0.10f * e, 0.02f + 0.08f * e, engine::Mathf::RoundToInt(6.0f + 12.0f * e), 90.0f);
}

void EnemyBody::TriggerScreenShake() {
    if (ScreenShake* shaker = screenShake ? screenShake.get() : ScreenShake::Instance) shaker->Shake(0.14f, 0.04f, 10, 42);
}

namespace {
// Prefers the enemy's own reference and falls back to the current instance. The result can still
// be null, so each caller tests it.
DualVolumeControl* Hub(const engine::Ref<DualVolumeControl>& own) { return own ? own.get() : DualVolumeControl::Instance; }
}  // namespace

void EnemyBody::PlayDragonStompSound() {
    if (auto* s = Hub(soundPlayer)) s->PlayDragonStompSound();
}
void EnemyBody::PlayDragonAttackSound() {
    if (auto* s = Hub(soundPlayer)) s->PlayDragonAttackSound();
}
void EnemyBody::PlayDragonDeadSound() {
    if (auto* s = Hub(soundPlayer)) s->PlayDragonDeadSound();
}
void EnemyBody::PlayBossDeathSound() {
    if (auto* s = Hub(soundPlayer)) s->PlayBossDeathSound();
}
