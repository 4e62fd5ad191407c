#pragma once
// Test reads and nudges of an enemy's state that its face does not show. Only
// EnemyProbe.cpp includes the enemy's body, so a change to the body rebuilds that
// file rather than every test that kills or inspects an enemy.
class EnemyBody;
class EnemyMovement;

namespace enemyprobe {

// The body as its face (the face's header alone cannot see that one derives from the other).
EnemyMovement* Face(EnemyBody* body);
void Die(EnemyMovement* enemy);
bool CanMove(const EnemyMovement* enemy);
bool CanAttack(const EnemyMovement* enemy);
bool HealthInitializedThisSpawn(const EnemyMovement* enemy);
bool IsSnaredOrStunned(const EnemyMovement* enemy);
float CrowdPressureMoveSpeedMultiplier(const EnemyMovement* enemy);
void SetCrowdPressureMoveSpeedMultiplier(EnemyMovement* enemy, float value);
float SpawnMoveSpeedMultiplier(const EnemyMovement* enemy);
// The options' damage-number switch as every enemy reads it.
bool ShowDamageText();

}  // namespace enemyprobe
