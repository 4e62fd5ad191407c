#include "combat/enemy/EnemyRegistry.h"

#include <algorithm>

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemyRegistry.Reset",
                              [] { EnemyRegistry::ResetStatics(); });

// Sorted-id set operations: true when the set changed.
bool InsertId(std::vector<int>& ids, int id) {
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at != ids.end() && *at == id) return false;
    ids.insert(at, id);
    return true;
}
bool EraseId(std::vector<int>& ids, int id) {
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id) return false;
    ids.erase(at);
    return true;
}
}  // namespace

void EnemyRegistry::ResetStatics() {
    activeEnemies.clear();
    activeEnemies.reserve(256);
    activeEnemyIds.clear();
    activeEnemyIds.reserve(256);
}

void EnemyRegistry::RegisterEnemy(EnemyMovement* enemy) {
    if (!enemy) return;
    if (InsertId(activeEnemyIds, enemy->GetInstanceID()))
        activeEnemies.push_back(Entry{engine::Ref<EnemyMovement>(enemy), enemy->GetInstanceID()});
}

void EnemyRegistry::UnregisterEnemy(EnemyMovement* enemy) {
    if (!enemy) return;
    const int id = enemy->GetInstanceID();
    if (!EraseId(activeEnemyIds, id)) return;
    auto it = std::find_if(activeEnemies.begin(), activeEnemies.end(), [id](const Entry& e) { return e.id == id; });
    if (it != activeEnemies.end()) activeEnemies.erase(it);
}

void EnemyRegistry::PruneEnemies() {
    for (size_t i = activeEnemies.size(); i-- > 0;) {
        EnemyMovement* e = activeEnemies[i].enemy.get();
        if (e && e->isActiveAndEnabled()) continue;
        EraseId(activeEnemyIds, activeEnemies[i].id);
        activeEnemies.erase(activeEnemies.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Prunes and fills in one walk (the same result as PruneEnemies and then a pass).
int EnemyRegistry::GetActiveEnemies(std::vector<EnemyMovement*>* buffer, bool requireTargetable) {
    if (!buffer) return 0;
    buffer->clear();
    size_t kept = 0;
    for (size_t i = 0; i < activeEnemies.size(); ++i) {
        EnemyMovement* e = activeEnemies[i].enemy.get();
        if (!e || !e->isActiveAndEnabled()) {
            EraseId(activeEnemyIds, activeEnemies[i].id);
            continue;
        }
        if (kept != i) activeEnemies[kept] = std::move(activeEnemies[i]);
        ++kept;
        if (requireTargetable ? e->IsTargetable() : !e->isDead) buffer->push_back(e);
    }
    activeEnemies.resize(kept);
    return static_cast<int>(buffer->size());
}
