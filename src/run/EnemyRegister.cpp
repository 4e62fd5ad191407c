// The register of enemies on the field: who is in, who holds the wave back, one
// death hook each, and the live non-boss count kept between asks.
#include "run/EnemyRegister.h"

#include <algorithm>

#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/LiveFlag.h"
#include "engine/core/GameObject.h"

using engine::GameObject;

namespace {

// The entry naming the live object, found by its life token: a ref's token is
// its object's own, so the search reads no token but the object's.
using RefList = std::vector<engine::Ref<GameObject>>;
RefList::const_iterator FindRef(const RefList& list, const GameObject* object) {
    const engine::LifeToken* token = object->LifeTokenPtr().get();
    if (!token->alive) return list.end();
    return std::find_if(list.begin(), list.end(), [token](const engine::Ref<GameObject>& r) { return r.token().get() == token; });
}

}  // namespace

bool EnemyRegister::IsRegistered(const GameObject* enemy) const {
    return enemy && HasRegisteredId(enemy->GetInstanceID()) && enemies_.Contains(enemy);
}

// Called with the object already in the list.
void EnemyRegister::NoteRegistered(GameObject* object) {
    const int id = object->GetInstanceID();
    if (HasRegisteredId(id)) return;
    KeptCount& kept = keptCount_;
    const bool current = kept.valid && kept.epoch == LiveFlag::Changes().epoch &&
                         kept.registered + 1 == enemies_.size() && registered_.Size() + 1 == enemies_.size();
    Registered& entry = registered_[id];
    entry.object = object;
    if (!current) {
        kept.valid = false;
        return;
    }
    entry.counted = IsLiveNonBoss(entry);
    kept.alive += entry.counted;
    kept.registered = enemies_.size();
}

// Called with the object already out of the list.
void EnemyRegister::NoteUnregistered(int id) {
    const Registered* at = FindRegistered(id);
    if (!at) return;
    KeptCount& kept = keptCount_;
    const bool current = kept.valid && kept.epoch == LiveFlag::Changes().epoch &&
                         kept.registered == enemies_.size() + 1 && registered_.Size() == enemies_.size() + 1;
    // What it added is taken back; a change of it still in the log no longer finds it.
    if (current) {
        kept.alive -= at->counted;
        kept.registered = enemies_.size();
    } else {
        kept.valid = false;
    }
    registered_.Erase(id);
}

bool EnemyRegister::IsLiveNonBoss(Registered& entry) const {
    // Live: active, not a boss or a portal, not dead, enabled.
    const GameObject* g = entry.object.get();
    if (!g || !g->activeInHierarchy()) return false;
    EnemyMovement* e = entry.movement.get();
    if (!e || e->IsDestroyed()) {
        e = g->GetComponent<EnemyMovement>();
        entry.movement = e;
    }
    // e sits on g, whose activity was read above.
    return e && !e->isBoss && !e->isPortal && !e->isDead && e->enabled() && !e->IsDestroyed();
}

// Where the object sits in the wave-blocking list, -1 when it is not there. A
// registered enemy's kept place is tried first; a search mends a stale one.
int EnemyRegister::BlockingIndex(const GameObject* object) {
    RefList& list = blocking_;
    Registered* r = FindRegistered(object->GetInstanceID());
    if (r && r->blockingAt < 0) return -1;
    const engine::LifeToken* token = object->LifeTokenPtr().get();
    if (r && token->alive && static_cast<size_t>(r->blockingAt) < list.size() &&
        list[static_cast<size_t>(r->blockingAt)].token().get() == token)
        return r->blockingAt;
    auto it = FindRef(list, object);
    const int at = it == list.end() ? -1 : static_cast<int>(it - list.begin());
    if (r) r->blockingAt = at;
    return at;
}

// Its order is never read, only its size: the last entry takes the leaver's place.
bool EnemyRegister::DropBlocking(const GameObject* object) {
    const int at = BlockingIndex(object);
    if (at < 0) return false;
    RefList& list = blocking_;
    auto& slot = list[static_cast<size_t>(at)];
    if (&slot != &list.back()) {
        slot = std::move(list.back());
        if (const GameObject* moved = slot.get())
            if (Registered* m = FindRegistered(moved->GetInstanceID())) m->blockingAt = at;
    }
    list.pop_back();
    if (Registered* r = FindRegistered(object->GetInstanceID())) r->blockingAt = -1;
    return true;
}

void EnemyRegister::Add(GameObject* enemy, bool blocksWaveProgress) {
    if (!IsRegistered(enemy)) {
        enemies_.Add(enemy);
        NoteRegistered(enemy);
    }
    if (blocksWaveProgress) {
        if (BlockingIndex(enemy) < 0) {
            blocking_.emplace_back(enemy);
            if (Registered* r = FindRegistered(enemy->GetInstanceID()))
                r->blockingAt = static_cast<int>(blocking_.size()) - 1;
        }
    } else {
        DropBlocking(enemy);
    }
}

void EnemyRegister::Remove(GameObject* enemy) {
    if (HasRegisteredId(enemy->GetInstanceID())) {
        enemies_.Remove(enemy);
        NoteUnregistered(enemy->GetInstanceID());
    }
}

void EnemyRegister::ForgetWithoutKill(GameObject* object) {
    deathHooks_.Erase(object->GetInstanceID());
    enemies_.Remove(object);
    NoteUnregistered(object->GetInstanceID());
    std::erase_if(blocking_, [object](const engine::Ref<GameObject>& r) { return r.get() == object; });
}

std::vector<engine::Ref<GameObject>> EnemyRegister::TakeAll() {
    // Emptied first: a despawn must not find itself still registered.
    std::vector<engine::Ref<GameObject>> leaving = enemies_.TakeAll();
    registered_.Clear();
    keptCount_.valid = false;
    deathHooks_.Clear();
    blocking_.clear();
    return leaving;
}

bool EnemyRegister::HasBlocking() {
    // An enemy destroyed outright (never back to a pool, no death event) must not
    // hold the run forever.
    std::erase_if(blocking_, [](const engine::Ref<GameObject>& r) { return !r; });
    return !blocking_.empty();
}

int EnemyRegister::GetActive(std::vector<EnemyMovement*>* buffer) const {
    if (!buffer) return 0;
    buffer->clear();
    for (auto& ref : enemies_) {
        GameObject* g = ref.get();
        auto* e = g ? g->GetComponent<EnemyMovement>() : nullptr;
        if (e && e->isActiveAndEnabled() && !e->isDead) buffer->push_back(e);
    }
    return static_cast<int>(buffer->size());
}

EnemyMovement* EnemyRegister::FindFirstActiveBoss() const {
    for (auto& ref : enemies_) {
        GameObject* g = ref.get();
        auto* e = g ? g->GetComponent<EnemyMovement>() : nullptr;
        if (e && e->isBoss && e->isActiveAndEnabled() && !e->isDead) return e;
    }
    return nullptr;
}

bool EnemyRegister::HasAliveBoss() const {
    for (auto& ref : enemies_) {
        GameObject* g = ref.get();
        auto* e = g ? g->GetComponent<EnemyMovement>() : nullptr;
        if (e && e->isBoss && !e->isDead) return true;
    }
    return false;
}

int EnemyRegister::CountAliveNonBoss() const {
    KeptCount& kept = keptCount_;
    const LiveFlag::Log& log = LiveFlag::Changes();
    if (kept.valid && kept.epoch == log.epoch && !log.unknown && kept.registered == enemies_.size() &&
        registered_.Size() == enemies_.size()) {
        for (int i = 0; i < log.count; ++i)
            if (Registered* r = FindRegistered(log.ids[i])) {
                const bool now = IsLiveNonBoss(*r);
                kept.alive += static_cast<int>(now) - static_cast<int>(r->counted);
                r->counted = now;
            }
        kept.epoch = LiveFlag::TakeChanges();
        return kept.alive;
    }
    kept.epoch = LiveFlag::TakeChanges();
    kept.registered = enemies_.size();
    kept.alive = 0;
    if (registered_.Size() != enemies_.size()) {
        // The register was changed by hand: count what it holds and keep nothing.
        kept.valid = false;
        for (const auto& ref : enemies_) {
            const GameObject* g = ref.get();
            if (!g || !g->activeInHierarchy()) continue;
            auto* e = g->GetComponent<EnemyMovement>();
            if (e && !e->isBoss && !e->isPortal && !e->isDead && e->isActiveAndEnabled()) ++kept.alive;
        }
        return kept.alive;
    }
    for (auto& item : registered_) {
        Registered& r = item.value;
        r.counted = IsLiveNonBoss(r);
        kept.alive += r.counted;
    }
    kept.valid = true;
    return kept.alive;
}

bool EnemyRegister::TryGetClosestTo(const GameObject* castle, engine::Vector3& position, bool ignoreBossElitePortal) const {
    position = {};
    if (!castle || enemies_.empty()) return false;
    const engine::Vector3 c = castle->transform().position();
    bool found = false;
    float best = 0;
    for (auto& ref : enemies_) {
        GameObject* g = ref.get();
        auto* e = g ? g->GetComponent<EnemyMovement>() : nullptr;
        if (!e || !e->IsTargetable()) continue;
        if (ignoreBossElitePortal && (e->isBoss || e->isElite || e->isPortal)) continue;
        engine::Vector3 p = g->transform().position();
        engine::Vector3 d = p - c;
        float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!found || sq < best) {
            found = true;
            best = sq;
            position = p;
        }
    }
    return found;
}
