#include "combat/enemy/EnemyMovement.h"

#include "engine/core/GameObject.h"

// The save slots are not wired in yet; until then the normal slot is current.
bool EnemyMovement::IsEternalWaveActive() { return false; }

bool EnemyMovement::IsTargetable() const {
    return !isDead && healthInitialized && !isInvincible && !IsInEternalIntermission() && isActiveAndEnabled();
}
