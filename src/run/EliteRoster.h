#pragma once
// The elites on the field by kind: which template each tracked elite came from and the
// kinds with a live instance (at most one of each is rolled), and the checkpoints in a row
// that placed none (forty of them guarantee the next without the bad-luck protection).
// Included only by the run's own sources (and their tests).
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "run/SpawnerTuning.h"

class EliteRoster {
public:
    bool IsActive(const engine::GameObject* prefab) const;
    int ActiveKinds() const { return static_cast<int>(activeKinds_.size()); }
    // `instance` came from `prefab`; the kind counts as on the field from now on.
    void Track(engine::GameObject* prefab, engine::GameObject* instance);
    // The kind leaves even while a chain's other portals of it still stand: it may be rolled again.
    void Untrack(engine::GameObject* instance);
    void Clear();

    int Misses() const { return misses_; }
    void NoteMiss() { ++misses_; }
    void ResetMisses() { misses_ = 0; }
    void SetMisses(int misses) { misses_ = misses; }

private:
    struct Tracked {
        engine::Ref<engine::GameObject> instance;
        engine::Ref<engine::GameObject> source;
    };
    SpawnerTuning::TemplateList activeKinds_;
    std::unordered_map<int, Tracked> sources_;
    int misses_ = 0;
};
