#pragma once
// Damage-taken multipliers that pet passives put on enemies, by source: the enemy's damage
// intake multiplies every hit by the product of its entries (floored at 0). A source is
// any object of the passive's own (one activation's state); compared by identity.
//
//   auto handle = PetPassiveRuntime::RegisterDamageMultiplier(enemy, state, 1.1f);
//   float m = PetPassiveRuntime::GetDamageMultiplier(enemy);   // 1.1 (1.21 with two marks)
//   handle.Release();                                          // or RemoveSourceFromAll(state)
//
// The enemy clears its entries when it is disabled or despawns, so a pooled enemy starts
// every life without multipliers. A product is re-multiplied only after a change.
#include <cstdint>

class EnemyMovement;

// The receipt of one registration; invalid once the enemy's entries were cleared (its
// life ended) or the source left it.
struct PetPassiveRuntimeHandle {
    const EnemyMovement* Enemy = nullptr;
    const void* Source = nullptr;
    uint64_t generation = 0;

    static PetPassiveRuntimeHandle Invalid() { return {}; }
    bool IsValid() const;
    void Release();
};

class PetPassiveRuntime {
public:
    // Sets (or replaces) the source's multiplier on the enemy; Invalid for a missing one.
    static PetPassiveRuntimeHandle RegisterDamageMultiplier(const EnemyMovement* enemy, const void* source,
                                                            float multiplier);
    static void RemoveDamageMultiplier(const EnemyMovement* enemy, const void* source);
    static void RemoveSourceFromAll(const void* source);
    // Product of the enemy's multipliers, floored at 0; 1 when it has none.
    static float GetDamageMultiplier(const EnemyMovement* enemy);
    static void ClearEnemy(const EnemyMovement* enemy);
    static void ClearAll();
    static int EnemyCount();
    static void Reset() { ClearAll(); }
};
