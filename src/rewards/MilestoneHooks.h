#pragma once
// The milestone track's questions to the rooms it does not own (MilestoneManager::SetHook).
#include <functional>
#include <string>

#include "app/ui/GuidePointer.h"
#include "engine/math/Vector.h"

namespace engine {
class RectTransform;
}
class MilestoneSoulCardScreenView;
class MilestonePetScreenView;

struct MilestoneHooks {
    std::function<bool()> isPetSummoningOpen;  // empty: by the eternal unlock or the fallback world
    std::function<bool()> isPetEquipped;
    std::function<int()> equippedSoulCardCount;
    // The soul bank's intro top-up: fill the current charge when one charge is not held.
    std::function<void()> topUpIntroSoulCharge;
    // The run's first-boss pointer placement (anchor, offset, direction).
    std::function<bool(engine::RectTransform*&, engine::Vector2&, GuidePointer::PointDirection&)> firstBossPointerPlacement;
    // A manual event runs.
    std::function<bool()> isManualEventActive;
    // The character dialogue: whether one is open, and showing an archer line.
    std::function<bool()> isDialogueOpen;
    std::function<bool(const std::string&, std::function<void()>)> showArcherLine;
    // The soul-card and pet screens as the onboarding reads them; null when absent.
    std::function<MilestoneSoulCardScreenView*()> soulCardScreen;
    std::function<MilestonePetScreenView*()> petScreen;
};
