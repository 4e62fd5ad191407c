/*
 * Forwards each call to LevelManager::Instance and answers for a scene without one: level 1, no
 * unlocked rarities, added points dropped.
 */
#include "spells/SpellDrawLevel.h"

#include "armory/LevelManager.h"

namespace SpellDrawLevel {

bool Available() { return LevelManager::Instance != nullptr; }
// True without a keeper, so waiting on it cannot hang; Available tells the cases apart.
bool Loaded() { return !LevelManager::Instance || LevelManager::Instance->IsLevelDataLoaded(); }
int CurrentLevel() { return LevelManager::Instance ? LevelManager::Instance->currentSpellLevel : 1; }

std::vector<SpellRarity> GetUnlockedSpellRarities() {
    return LevelManager::Instance ? LevelManager::Instance->GetUnlockedSpellRarities() : std::vector<SpellRarity>{};
}

void AddSpellPoints(int points) {
    if (LevelManager::Instance) LevelManager::Instance->AddSpellPoints(points);
}

}  // namespace SpellDrawLevel
