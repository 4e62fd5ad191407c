#include "combat/enemy/EnemyRegistry.h"

#include <algorithm>

#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemyRegistry.Reset",
                              [] { EnemyRegistry::ResetStatics(); });

}  // namespace

void EnemyRegistry::ResetStatics() {
    activeEnemies.clear();
    activeEnemies.reserve(256);
    holes = 0;
}

EnemyRegistry::Entry* EnemyRegistry::EntryOf(const EnemyMovement* enemy) {
    const int at = enemy->registrySlot_.at;
    if (at < 0 || static_cast<size_t>(at) >= activeEnemies.size()) return nullptr;
    Entry& e = activeEnemies[static_cast<size_t>(at)];
    return e.id == enemy->GetInstanceID() ? &e : nullptr;
}

void EnemyRegistry::RegisterEnemy(EnemyMovement* enemy) {
    if (!enemy || EntryOf(enemy)) return;
    // Nothing may walk the list for a while (no one aiming): keep it about as long as the crowd.
    if (holes > 64 && holes * 2 > activeEnemies.size()) CloseHoles();
    enemy->registrySlot_.at = static_cast<int>(activeEnemies.size());
    activeEnemies.push_back(Entry{engine::Ref<EnemyMovement>(enemy), enemy->GetInstanceID()});
}

void EnemyRegistry::UnregisterEnemy(EnemyMovement* enemy) {
    if (!enemy) return;
    Entry* e = EntryOf(enemy);
    if (!e) return;
    e->enemy.reset();
    e->id = 0;
    ++holes;
    enemy->registrySlot_.at = -1;
}

// Moves the entry at from down to kept, telling its enemy (when it still lives).
void EnemyRegistry::Close(size_t kept, size_t from, EnemyMovement* enemy) {
    if (kept == from) return;
    activeEnemies[kept] = std::move(activeEnemies[from]);
    if (enemy) enemy->registrySlot_.at = static_cast<int>(kept);
}

void EnemyRegistry::PruneEnemies() { Walk(nullptr, false); }

// Only the holes go; enemies switched off stay until a walk looks at them.
void EnemyRegistry::CloseHoles() {
    size_t kept = 0;
    for (size_t i = 0; i < activeEnemies.size(); ++i)
        if (activeEnemies[i].id != 0) Close(kept++, i, activeEnemies[i].enemy.get());
    activeEnemies.resize(kept);
    holes = 0;
}

// Prunes and fills in one walk (the same result as PruneEnemies and then a pass).
int EnemyRegistry::GetActiveEnemies(std::vector<EnemyMovement*>* buffer, bool requireTargetable) {
    if (!buffer) return 0;
    buffer->clear();
    Walk(buffer, requireTargetable);
    return static_cast<int>(buffer->size());
}

// Drops holes and the enemies gone or switched off, closing the gaps in order, and
// hands take each enemy that stays.
template <class Take>
void EnemyRegistry::WalkWith(Take&& take) {
    size_t kept = 0;
    for (size_t i = 0; i < activeEnemies.size(); ++i) {
        Entry& entry = activeEnemies[i];
        if (entry.id == 0) continue;
        EnemyMovement* e = entry.enemy.get();
        if (!e || !e->isActiveAndEnabled()) {
            if (e) e->registrySlot_.at = -1;
            continue;
        }
        Close(kept++, i, e);
        take(e);
    }
    activeEnemies.resize(kept);
    holes = 0;
}

// Fills buffer, when given, with those that count.
void EnemyRegistry::Walk(std::vector<EnemyMovement*>* buffer, bool requireTargetable) {
    WalkWith([&](EnemyMovement* e) {
        // Switched on, as just seen: the rest of IsTargetable is the body's own flags.
        if (buffer && (requireTargetable ? EnemyBody::Of(e)->TargetableWhileOn() : !e->isDead)) buffer->push_back(e);
    });
}

void EnemyRegistry::VisitTargetable(void (*visit)(void* context, EnemyMovement* enemy), void* context) {
    WalkWith([&](EnemyMovement* e) {
        if (EnemyBody::Of(e)->TargetableWhileOn()) visit(context, e);
    });
}
