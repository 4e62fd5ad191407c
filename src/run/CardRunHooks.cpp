// The soul armory hears the end of every boss fight through the run's event.
#include "cards/SoulArmoryManager.h"
#include "run/EnemySpawner.h"

namespace {
const bool bossFightEndReachesCards = [] {
    SoulArmoryManager::bossFightEndedEvent = &EnemySpawner::OnBossFightEnded;
    return true;
}();
}  // namespace
