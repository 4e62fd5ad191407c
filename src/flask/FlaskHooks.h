#pragma once
// The flask's questions to the rooms above it (FlaskManager::SetHook); an empty one is skipped.
#include <functional>

struct FlaskHooks {
    // The run's soul event: whether it scales particles, and how many it expects to drop.
    std::function<bool()> soulEventScalingActive;
    std::function<int()> expectedSoulEventDrops;
    // A tap on the flask with a full charge, when something else takes the draw.
    std::function<void()> drawRequested;
    // The milestones: true when their three-card intro took this tap.
    std::function<bool()> introSpawnThreeCardsDialogue;
    std::function<void(int)> notifySoulsReleased;
};
