// What an enemy pushes to its health bar and icon row, and when.
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "app/perf/PerformanceRuntime.h"
#include "engine/core/GameObject.h"

using engine::BigDouble;

namespace {
// The performance profile may show bars on bosses, elites, event enemies and the thief only.
// The profile (kept in memory) first: the flag behind it is a store read, and this runs on every hit.
bool BarsOnlyOnEliteAndBoss() {
    return PerformanceRuntime::ActiveProfile().healthBarVisibilityMode == HealthBarVisibilityMode::EliteAndBoss &&
           PerformanceRuntime::IsCoreEnabled();
}
bool ProfileAllowsFlash() { return PerformanceRuntime::ActiveProfile().allowHealthBarFlash; }
}  // namespace

bool EnemyBody::ShouldDisplayHealthBar() const {
    if (!healthBar) return false;
    if (BarsOnlyOnEliteAndBoss()) return isBoss || isElite || isEventEnemy || isSpecialEnemy;
    return true;
}

void EnemyBody::ApplyHealthBarVisibilityForProfile() {
    if (!healthBar) return;
    bool show = ShouldDisplayHealthBar();
    if (healthBar->gameObject()->activeSelf() != show) healthBar->gameObject()->SetActive(show);
}

BigDouble EnemyBody::GetHealthBarShieldAmount() const {
    return eternalAddShieldActive && eternalAddShield > BigDouble::Zero ? eternalAddShield : BigDouble::Zero;
}

void EnemyBody::RefreshHealthBar(bool allowFlash) {
    if (!healthBar) return;
    ApplyHealthBarVisibilityForProfile();
    BigDouble shield = GetHealthBarShieldAmount();
    if (healthBar->gameObject()->activeInHierarchy()) {
        if (currentHealth == _lastHpSent && shield == _lastShieldSent && !allowFlash && healthBar->isActiveAndEnabled()) return;
        bool flash = allowFlash && ProfileAllowsFlash();
        healthBar->UpdateHealthBar(currentHealth, GetReferenceMaxHealthForRatio(), shield, flash);
    }
    _lastHpSent = currentHealth;
    _lastShieldSent = shield;
}

void EnemyBody::RefreshStatusIndicatorVisibility() {
    if (indicatorManager) indicatorManager->RefreshContainerVisibility();
}
