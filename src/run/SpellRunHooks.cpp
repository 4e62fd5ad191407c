// The spells hear the end of every boss fight through the run's event.
#include "run/EnemySpawner.h"
#include "spells/SpellManager.h"

namespace {
const bool bossFightEndReachesSpells = [] {
    SpellManager::bossFightEndedEvent = &EnemySpawner::OnBossFightEnded;
    return true;
}();
}  // namespace
