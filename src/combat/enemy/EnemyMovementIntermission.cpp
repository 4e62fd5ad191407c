// The eternal boss's two thresholds: an intermission while its adds fight, and a
// wave of adds that shield it while they live.
#include <algorithm>
#include <cmath>

#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "run/EnemySpawner.h"

using engine::BigDouble;

namespace {

// A random point of the portal spawn area, else the normal one, else the origin.
engine::Vector3 AddSpawnPoint(const EnemySpawner* spawner) {
    engine::Collider2D* area = spawner->portalSpawnPanel ? spawner->portalSpawnPanel.get() : spawner->spawnPanel.get();
    if (!area) return {};
    engine::Bounds b = area->bounds();
    return {engine::Random::Range(b.min().x, b.max().x), engine::Random::Range(b.min().y, b.max().y), 0};
}

}  // namespace

// --- thresholds ------------------------------------------------------------------------

bool EnemyMovement::TryStartEternalIntermission(const BigDouble& previousHealth) {
    if (!isEternalBoss || eternalPhaseActive || !(bossHealth > BigDouble::Zero)) return false;
    if (!eternalFirstPhaseTriggered &&
        CrossesHealthThreshold(bossHealth, eternalPhaseThreshold, previousHealth, currentHealth)) {
        eternalFirstPhaseTriggered = true;
        StartEternalIntermission(bossHealth * BigDouble(engine::Mathf::Clamp01(eternalPhaseThreshold)));
        return true;
    }
    if (!eternalSecondPhaseTriggered &&
        CrossesHealthThreshold(bossHealth, eternalSecondPhaseThreshold, previousHealth, currentHealth)) {
        eternalSecondPhaseTriggered = true;
        BigDouble h = bossHealth * BigDouble(engine::Mathf::Clamp01(eternalSecondPhaseThreshold));
        if (eternalSecondPhaseReturnWithAdds) StartEternalShieldWave(h);
        else StartEternalIntermission(h);
        return true;
    }
    return false;
}

void EnemyMovement::StartEternalIntermission(BigDouble health) {
    CleanupEternalPhaseSubscriptions();
    eternalPhaseActive = true;
    if (TargetManager::Instance) TargetManager::Instance->HandleTargetUnavailable(this);
    eternalSavedCanAttack = canAttack;
    eternalSavedInvincible = isInvincible;
    eternalSavedTag = gameObject()->tag();
    eternalSavedLayer = gameObject()->layer();
    currentHealth = health;
    SyncTwinThreatSharedHealth();
    RefreshHealthBar(true);
    SetVelocity({});
    canAttack = false;
    animatorCanAttack = false;
    animatorIsDead = true;
    if (auto* collider = GetComponent<engine::Collider2D>()) collider->SetEnabled(false);
    isInvincible = true;
    gameObject()->SetTag("Untagged");
    if (healthBar) healthBar->gameObject()->SetActive(false);
    if (indicatorManager) indicatorManager->SetTemporarilyHidden(true);
    ++eternalAppearanceSoundsPlayed;
    BeginEternalAddWave(true);
}

void EnemyMovement::StartEternalShieldWave(BigDouble health) {
    CleanupEternalPhaseSubscriptions();
    currentHealth = health;
    SyncTwinThreatSharedHealth();
    RefreshHealthBar(true);
    SetVelocity({});
    bool hasTemplates = std::any_of(eternalAddPrefabs.begin(), eternalAddPrefabs.end(),
                                    [](const engine::Ref<engine::GameObject>& t) { return static_cast<bool>(t); });
    if (!hasTemplates || EternalAddCountForWave() <= 0) return;
    if (!eternalAddShieldActive && !isDead) {
        eternalAddShieldActive = true;
        eternalAddShield = 0;
        eternalAddShieldPerAdd = bossHealth * BigDouble(engine::Mathf::Clamp01(eternalAddShieldPercentPerAdd));
    }
    BeginEternalAddWave(false);
}

// --- waves -----------------------------------------------------------------------------

int EnemyMovement::EternalAddCountForWave() const {
    if (!eternalAddCountScalesByWorld) return std::max(0, eternalAddCount);
    int interval = std::max(1, eternalAddWorldInterval);
    int world = std::max(1, enemySpawner ? enemySpawner->worldNumber : 1);
    int steps = enemySpawner ? std::max(1, world / interval) : 1;
    int n = std::max(0, eternalAddStartCount) + std::max(0, eternalAddCountPerWorldInterval) * (steps - 1);
    if (eternalAddMaxCount >= 1) n = std::min(n, eternalAddMaxCount);
    return n;
}

int EnemyMovement::EternalReturnThresholdFor(int addCount) const {
    if (!(eternalFirstPhaseReturnRemainingAddFraction > 0.0f) || addCount <= 0) return 0;
    float f = std::min(1.0f, eternalFirstPhaseReturnRemainingAddFraction);
    return std::max(1, static_cast<int>(std::floor(f * static_cast<float>(addCount))));
}

void EnemyMovement::BeginEternalAddWave(bool intermission) {
    bool hasTemplates = std::any_of(eternalAddPrefabs.begin(), eternalAddPrefabs.end(),
                                    [](const engine::Ref<engine::GameObject>& t) { return static_cast<bool>(t); });
    if (!hasTemplates || EternalAddCountForWave() <= 0) {
        if (intermission) FinishEternalIntermission();
        return;
    }
    if (eternalAddSpawnDelay > 0.0f && CanRunCoroutines())
        eternalSpawnRoutine_ = StartRoutine(DelayedEternalAddWave(intermission, eternalAddSpawnDelay));
    else if (CanRunCoroutines())
        eternalSpawnRoutine_ = StartRoutine(SpawnEternalAddWave(intermission));
}

engine::Routine EnemyMovement::DelayedEternalAddWave(bool intermission, float delay) {
    co_await engine::WaitForSeconds(std::max(0.0f, delay));
    if (isDead || (intermission && !eternalPhaseActive)) co_return;
    co_await SpawnEternalAddWave(intermission);
}

void EnemyMovement::PrepareEternalAddWave(bool intermission, int count) {
    eternalSpawnedAdds.clear();
    eternalAddDeathSubs_.clear();
    eternalAddsRemaining = 0;
    eternalAddsSpawnedThisWave = 0;
    eternalAddsFullySpawned = false;
    eternalAddsToSpawnThisWave = count;
    eternalIntermissionReturnAddThreshold = intermission ? EternalReturnThresholdFor(count) : 0;
}

engine::Routine EnemyMovement::SpawnEternalAddWave(bool intermission) {
    PrepareEternalAddWave(intermission, EternalAddCountForWave());
    EnemySpawner* spawner = enemySpawner ? enemySpawner.get() : EnemySpawner::Instance;
    if (!spawner || eternalAddsToSpawnThisWave <= 0 || eternalAddPrefabs.empty()) {
        if (intermission) FinishEternalIntermission();
        else ClearEternalAddShield();
        co_return;
    }
    for (int i = 0; i < eternalAddsToSpawnThisWave; ++i) {
        if (isDead || (intermission && !eternalPhaseActive)) break;
        SpawnEternalAdd(i, intermission);
        if (eternalAddStaggerDelay > 0.0f && i + 1 < eternalAddsToSpawnThisWave && CanRunCoroutines())
            co_await engine::WaitForSeconds(eternalAddStaggerDelay);
    }
    CompleteEternalAddWave(intermission);
}

void EnemyMovement::CompleteEternalAddWave(bool intermission) {
    eternalAddsFullySpawned = true;
    if (intermission) {
        if (eternalAddsSpawnedThisWave > 0)
            eternalIntermissionReturnAddThreshold = EternalReturnThresholdFor(eternalAddsSpawnedThisWave);
        if (eternalAddsRemaining <= 0) {
            FinishEternalIntermission();
            return;
        }
    } else if (eternalAddsRemaining <= 0) {
        ClearEternalAddShield();
    }
    CheckEternalReturn();
}

void EnemyMovement::SpawnEternalAdd(int index, bool intermission) {
    const auto& templ = eternalAddPrefabs[static_cast<size_t>(index) % eternalAddPrefabs.size()];
    if (!templ) return;
    EnemySpawner* spawner = enemySpawner ? enemySpawner.get() : EnemySpawner::Instance;
    if (!spawner) return;
    EnemyMovement* add = spawner->SpawnEnemy(templ.get(), AddSpawnPoint(spawner), true);
    if (!add) return;
    ++eternalAddsRemaining;
    ++eternalAddsSpawnedThisWave;
    eternalSpawnedAdds.emplace_back(add);
    eternalAddDeathSubs_.push_back(
        add->OnEnemyDeath.Subscribe([this](engine::GameObject* object) { HandleEternalAddDeath(object); }));
    if (!intermission) GrantEternalAddShield(eternalAddsRemaining);
}

void EnemyMovement::HandleEternalAddDeath(engine::GameObject* object) {
    auto it = std::find_if(eternalSpawnedAdds.begin(), eternalSpawnedAdds.end(),
                           [object](const engine::Ref<EnemyMovement>& a) { return a && a->gameObject() == object; });
    if (it == eternalSpawnedAdds.end()) return;
    size_t i = static_cast<size_t>(it - eternalSpawnedAdds.begin());
    // Stop listening; the subscription goes when the raise is over (it is safe to drop now).
    if (i < eternalAddDeathSubs_.size()) eternalAddDeathSubs_[i].Reset();
    eternalAddsRemaining = std::max(0, eternalAddsRemaining - 1);
    ClampEternalAddShield(eternalAddsRemaining);
    if (eternalAddsRemaining > 0) {
        CheckEternalReturn();
        return;
    }
    ClearEternalAddShield();
    RefreshHealthBar(true);
    if (!(currentHealth > BigDouble::Zero) && !isDead) Die();
    else if (eternalPhaseActive) FinishEternalIntermission();
}

void EnemyMovement::CheckEternalReturn() {
    if (!eternalPhaseActive || !eternalAddsFullySpawned || eternalIntermissionReturnAddThreshold <= 0) return;
    if (eternalAddsRemaining > eternalIntermissionReturnAddThreshold) return;
    eternalKeepTrackingAfterReturn_ = eternalAddsRemaining > 0;
    FinishEternalIntermission();
}

void EnemyMovement::FinishEternalIntermission() {
    if (!eternalPhaseActive) return;
    eternalPhaseActive = false;
    if (!eternalKeepTrackingAfterReturn_) CleanupEternalPhaseSubscriptions();
    eternalKeepTrackingAfterReturn_ = false;
    isInvincible = eternalSavedInvincible;
    canAttack = eternalSavedCanAttack;
    if (auto* collider = GetComponent<engine::Collider2D>()) collider->SetEnabled(true);
    gameObject()->SetTag(eternalSavedTag.empty() ? _originalTag : eternalSavedTag);
    gameObject()->SetLayer(eternalSavedLayer);
    ApplyHealthBarVisibilityForProfile();
    if (healthBar && healthBar->gameObject()->activeSelf()) RefreshHealthBar(true);
    if (indicatorManager) indicatorManager->SetTemporarilyHidden(false);
    animatorIsDead = false;
    animatorCanAttack = canAttack;
    if (!eternalReturnStateName.empty()) lastPlayedAnimatorState = eternalReturnStateName;
    ++eternalAppearanceSoundsPlayed;
    if (bossInitialInvincibilityDuration > 0.0f) TryStart(BossInitialInvincibility(bossInitialInvincibilityDuration));
    SetVelocity({});
}

// --- shield ------------------------------------------------------------------------------

BigDouble EnemyMovement::EternalAddShieldCapacity(int livingAdds) {
    if (livingAdds <= 0) return BigDouble::Zero;
    if (!(eternalAddShieldPerAdd > BigDouble::Zero))
        eternalAddShieldPerAdd = bossHealth * BigDouble(engine::Mathf::Clamp01(eternalAddShieldPercentPerAdd));
    return eternalAddShieldPerAdd * BigDouble(livingAdds);
}

void EnemyMovement::GrantEternalAddShield(int livingAdds) {
    if (livingAdds <= 0 || !eternalAddShieldActive) return;
    BigDouble capacity = EternalAddShieldCapacity(livingAdds);
    if (!(capacity > BigDouble::Zero)) return;
    eternalAddShield = capacity;
    RefreshHealthBar(true);
}

void EnemyMovement::ClampEternalAddShield(int livingAdds) {
    if (!eternalAddShieldActive || !(eternalAddShield > BigDouble::Zero)) return;
    BigDouble capacity = EternalAddShieldCapacity(livingAdds);
    if (eternalAddShield > capacity) eternalAddShield = capacity;
    RefreshHealthBar(true);
}

void EnemyMovement::ClearEternalAddShield() {
    eternalAddShieldActive = false;
    eternalAddShield = 0;
    eternalAddShieldPerAdd = 0;
}

// --- clean-up ------------------------------------------------------------------------------

void EnemyMovement::CleanupEternalPhaseSubscriptions() {
    StopRoutine(eternalSpawnRoutine_);
    eternalAddDeathSubs_.clear();
    eternalSpawnedAdds.clear();
    ClearEternalAddShield();
    eternalAddsRemaining = eternalAddsSpawnedThisWave = eternalAddsToSpawnThisWave = 0;
    eternalIntermissionReturnAddThreshold = 0;
    eternalAddsFullySpawned = false;
}

void EnemyMovement::KillTrackedAdds(bool endIntermission) {
    eternalAddDeathSubs_.clear();
    std::vector<engine::Ref<EnemyMovement>> adds = eternalSpawnedAdds;
    for (size_t i = adds.size(); i-- > 0;) {
        EnemyMovement* add = adds[i].get();
        if (!add || add == this) continue;
        add->suppressSplitChildrenForCurrentDeath = true;
        if (!add->isDead) add->Die();
    }
    CleanupEternalPhaseSubscriptions();
    if (endIntermission) eternalPhaseActive = false;
}

void EnemyMovement::KillTrackedEternalAddsForBossDeath() {
    if (!isEternalBoss) return;
    KillTrackedAdds(true);
}

void EnemyMovement::DieFromBossCleanup() {
    suppressSplitChildrenForCurrentDeath = true;
    if (!isDead) Die();
}
