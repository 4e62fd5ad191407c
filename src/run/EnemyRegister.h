#pragma once
// The register of enemies on the field: the list in the order they joined, the ones that
// hold the wave back, one death hook each, the live non-boss count kept between asks, and
// the counted kills with the event each one raises.
// Each registered object has its enemy component beside it, whether the live count holds it
// and where it sits in the wave-blocking list (-1: not there), so asking whether an object is
// registered or blocking reads no list and the count looks again only at the enemies the
// change log names. The spawner decides what a join or a leave means for the run; this part
// keeps the books. Included only by the run's own sources (and their tests).
//
//   reg.Add(enemy, true);                          // in once; blocking as asked
//   reg.HookDeath(enemy->GetInstanceID(), std::move(subscription));
//   const bool wasBlocking = reg.DropBlocking(enemy);
//   reg.Remove(enemy);
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/IdTable.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "run/EnemyList.h"

namespace engine {
class GameObject;
}
class EnemyMovement;

class EnemyRegister {
public:
    // --- the list ---
    const EnemyList& Enemies() const { return enemies_; }
    int Count() const { return static_cast<int>(enemies_.size()); }
    bool IsRegistered(const engine::GameObject* enemy) const;
    // Takes the enemy in (once) and puts it in or out of the wave-blocking list.
    void Add(engine::GameObject* enemy, bool blocksWaveProgress);
    // Out of the list (nothing when it was not registered).
    void Remove(engine::GameObject* enemy);
    // Out of the list, the blocking list and its death hook, whatever the books say.
    void ForgetWithoutKill(engine::GameObject* enemy);
    // Every entry in order, the register emptied with its hooks and blocking list.
    std::vector<engine::Ref<engine::GameObject>> TakeAll();

    // --- death hooks, one per registered enemy (assigning replaces an earlier one) ---
    void HookDeath(int id, engine::Subscription hook) { deathHooks_[id] = std::move(hook); }
    void UnhookDeath(int id) { deathHooks_.Erase(id); }
    void UnhookAll() { deathHooks_.Clear(); }

    // --- the enemies holding the wave back (only their number is ever read) ---
    int BlockingCount() const { return static_cast<int>(blocking_.size()); }
    bool NoneBlocking() const { return blocking_.empty(); }
    // True when it was blocking.
    bool DropBlocking(const engine::GameObject* enemy);
    // Drops the ones destroyed outright (never back to a pool, no death event) first.
    bool HasBlocking();

    // --- questions about the field ---
    int CountAliveNonBoss() const;
    int GetActive(std::vector<EnemyMovement*>* buffer) const;
    EnemyMovement* FindFirstActiveBoss() const;
    bool HasAliveBoss() const;
    bool TryGetClosestTo(const engine::GameObject* castle, engine::Vector3& position, bool ignoreBossElitePortal) const;

    // --- counted kills (the spawner decides which leave counts) ---
    // Since this spawner woke; the event's listeners already see the new count.
    int Kills() const { return kills_; }
    engine::Event<>& Killed() { return killed_; }
    void NoteKill() {
        ++kills_;
        killed_.Raise();
    }

private:
    struct Registered {
        bool counted = false;
        int blockingAt = -1;  // a hint: checked against the list before use
        engine::Ref<engine::GameObject> object;
        engine::Ref<EnemyMovement> movement;
    };
    // The live count as last taken: good while the change log's epoch is the one
    // it was taken in and the register has the length it had.
    struct KeptCount {
        bool valid = false;
        uint64_t epoch = 0;
        size_t registered = 0;
        int alive = 0;
    };
    Registered* FindRegistered(int id) const { return registered_.Find(id); }
    bool HasRegisteredId(int id) const { return FindRegistered(id) != nullptr; }
    void NoteRegistered(engine::GameObject* object);
    void NoteUnregistered(int id);
    bool IsLiveNonBoss(Registered& entry) const;
    int BlockingIndex(const engine::GameObject* object);

    EnemyList enemies_;
    std::vector<engine::Ref<engine::GameObject>> blocking_;
    mutable engine::IdTable<Registered> registered_;
    mutable KeptCount keptCount_;
    engine::IdTable<engine::Subscription> deathHooks_;
    int kills_ = 0;
    engine::Event<> killed_;
};
