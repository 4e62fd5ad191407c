#pragma once
// The enabled enemies on the field, in the order they registered, so targeting
// and area effects list them without a scene search. Enemies register when they
// are enabled and leave when they are disabled or die.
#include <vector>

#include "engine/core/Object.h"

class EnemyMovement;

class EnemyRegistry {
public:
    static void RegisterEnemy(EnemyMovement* enemy);
    static void UnregisterEnemy(EnemyMovement* enemy);
    // Fills the caller's buffer (kept and reused by the caller) and returns its count;
    // the pointers hold for the current frame.
    static int GetActiveEnemies(std::vector<EnemyMovement*>* buffer, bool requireTargetable);
    static int RegisteredEnemyCount() { return static_cast<int>(activeEnemies.size()); }
    // Drops the entries whose enemy is gone or no longer enabled.
    static void PruneEnemies();

    static void ResetStatics();

private:
    struct Entry {
        engine::Ref<EnemyMovement> enemy;
        int id = 0;
    };
    static inline std::vector<Entry> activeEnemies;
    // By instance id, not address: a freed enemy's address may come back. Sorted,
    // so a spawn on a warm field allocates nothing.
    static inline std::vector<int> activeEnemyIds;
};
