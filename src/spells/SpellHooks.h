#pragma once
// The spell manager's questions to the rooms above it (SpellManager::SetHook). Empty: nobody
// is told and no draw is free.
#include <functional>
#include <optional>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

struct SpellHooks {
    std::function<void(int)> notifySpellSpawned;
    // The intro guide offers this draw button's draw for free.
    std::function<bool(const engine::Transform*)> isIntroGuidedSummonFree;
    // The search range of a lightning strike template; none: not a strike.
    std::function<std::optional<float>(const engine::GameObject* strikeTemplate)> lightningSearchRange;
    // The card-derived spell stats were dropped by a slot reload; the cards push theirs again.
    std::function<void()> cardDerivedSpellStatsReset;
};
