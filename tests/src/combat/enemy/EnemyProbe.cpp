/*
 * Turns an enemy's face back into its body through EnemyBody::Of and then reads, sets or kills it
 * there. Nothing is cached, so each call sees the state of that moment.
 */
#include "src/combat/enemy/EnemyProbe.h"

#include "combat/enemy/EnemyBody.h"

namespace enemyprobe {

// The plain return converts upwards, which compiles only where the body's full definition is
// visible.
EnemyMovement* Face(EnemyBody* body) { return body; }
void Die(EnemyMovement* enemy) { EnemyBody::Of(enemy)->Die(); }
bool CanMove(const EnemyMovement* enemy) { return EnemyBody::Of(enemy)->canMove; }
bool CanAttack(const EnemyMovement* enemy) { return EnemyBody::Of(enemy)->canAttack; }
bool HealthInitializedThisSpawn(const EnemyMovement* enemy) { return EnemyBody::Of(enemy)->healthInitializedThisSpawn; }
bool IsSnaredOrStunned(const EnemyMovement* enemy) { return EnemyBody::Of(enemy)->isSnaredOrStunned; }
float CrowdPressureMoveSpeedMultiplier(const EnemyMovement* enemy) {
    return EnemyBody::Of(enemy)->crowdPressureMoveSpeedMultiplier;
}
void SetCrowdPressureMoveSpeedMultiplier(EnemyMovement* enemy, float value) {
    EnemyBody::Of(enemy)->crowdPressureMoveSpeedMultiplier = value;
}
float SpawnMoveSpeedMultiplier(const EnemyMovement* enemy) { return EnemyBody::Of(enemy)->spawnMoveSpeedMultiplier; }
// A static switch, so no enemy is needed to read it.
bool ShowDamageText() { return EnemyBody::showDamageText; }

}  // namespace enemyprobe
