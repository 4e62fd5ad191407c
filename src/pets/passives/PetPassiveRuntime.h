#pragma once
// Damage-taken multipliers that pet passives put on enemies.
#include <string>
#include <string_view>

class EnemyMovement;

class PetPassiveRuntime {
public:
    // Product of the multipliers registered on the enemy; 1 when there are none.
    static float GetDamageMultiplier(const EnemyMovement* enemy);
    // Registers (or replaces) one passive's multiplier on the enemy.
    static void SetDamageMultiplier(const EnemyMovement* enemy, std::string_view key, float multiplier);
    static void ClearEnemy(const EnemyMovement* enemy);
    static void Reset();
};
