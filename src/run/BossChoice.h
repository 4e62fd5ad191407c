#pragma once
// The eternal boss pool: from world 100 of an eternal run (or under the twin threat) a
// world's boss is a pair of two different eternal bosses, drawn from the pool without
// repeats. This part keeps the scratch list the draw works in (emptied after every draw).
// Included only by the run's own sources (and their tests).
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class BossChoice {
public:
    using TemplateList = std::vector<engine::Ref<engine::GameObject>>;

    // Two different bosses from the pool, by two draws of the game's random; false (both
    // none) when the pool holds fewer than two different ones.
    bool TrySelectPair(const TemplateList& pool, engine::GameObject*& a, engine::GameObject*& b);
    // The pool's first boss, without a draw (the boss display's prediction); false (none)
    // when the pool could not make a pair.
    bool TryPreview(const TemplateList& pool, engine::GameObject*& prefab);
    // Nothing is kept between draws.
    bool Idle() const { return buffer_.empty(); }

private:
    bool BuildPool(const TemplateList& pool);
    TemplateList buffer_;
};
