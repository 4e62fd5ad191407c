// The eternal boss pool's draws: the pool without repeats, two different bosses by two
// draws of the game's random, and the first one for the boss display.
#include "run/BossChoice.h"

#include <algorithm>

#include "engine/core/Random.h"

using engine::GameObject;

bool BossChoice::BuildPool(const TemplateList& pool) {
    buffer_.clear();
    for (auto& entry : pool) {
        if (!entry) continue;
        bool known = std::any_of(buffer_.begin(), buffer_.end(),
                                 [&entry](const engine::Ref<GameObject>& b) { return b.get() == entry.get(); });
        if (!known) buffer_.push_back(entry);
    }
    if (buffer_.size() >= 2) return true;
    buffer_.clear();
    return false;
}

bool BossChoice::TrySelectPair(const TemplateList& pool, GameObject*& a, GameObject*& b) {
    a = b = nullptr;
    if (!BuildPool(pool)) return false;
    int count = static_cast<int>(buffer_.size());
    int k = engine::Random::Range(0, count);
    a = buffer_[static_cast<size_t>(k)].get();
    buffer_.erase(buffer_.begin() + k);
    b = buffer_[static_cast<size_t>(engine::Random::Range(0, count - 1))].get();
    buffer_.clear();
    return a && b;
}

bool BossChoice::TryPreview(const TemplateList& pool, GameObject*& prefab) {
    prefab = nullptr;
    if (!BuildPool(pool)) return false;
    prefab = buffer_.front().get();
    buffer_.clear();
    return prefab != nullptr;
}
