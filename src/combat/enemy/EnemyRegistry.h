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
    // The same walk, handing each targetable enemy in turn to visit instead of a buffer:
    // for a search over the whole crowd every frame (the archer's nearest enemy).
    static void VisitTargetable(void (*visit)(void* context, EnemyMovement* enemy), void* context);
    static int RegisteredEnemyCount() { return static_cast<int>(activeEnemies.size() - holes); }
    // Drops the entries whose enemy is gone or no longer enabled.
    static void PruneEnemies();

    static void ResetStatics();

private:
    struct Entry {
        engine::Ref<EnemyMovement> enemy;
        int id = 0;  // 0: a leaver's hole, closed by the next walk
    };
    static inline std::vector<Entry> activeEnemies;
    static inline size_t holes = 0;
    // Each enemy keeps its place in activeEnemies; the entry's instance id says
    // whether the place is still its own (not the address: a freed enemy's address
    // may come back). A leaver leaves a hole instead of moving everyone after it;
    // the next walk closes the holes in one pass.
    static Entry* EntryOf(const EnemyMovement* enemy);
    static void Close(size_t kept, size_t from, EnemyMovement* enemy);
    static void CloseHoles();
    static void Walk(std::vector<EnemyMovement*>* buffer, bool requireTargetable);
    // Walk's pruning, with take(enemy) for each enemy that stays.
    template <class Take>
    static void WalkWith(Take&& take);
};
