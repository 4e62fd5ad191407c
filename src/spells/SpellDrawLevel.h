#pragma once
// The spell draw level as the draws read it, from the draw levels' keeper (LevelManager).
#include <vector>

#include "armory/SpellRarity.h"

namespace SpellDrawLevel {

// False without a level keeper in the scene.
bool Available();
// False while the keeper has not read its levels yet.
bool Loaded();
int CurrentLevel();
std::vector<SpellRarity> GetUnlockedSpellRarities();
void AddSpellPoints(int points);

}  // namespace SpellDrawLevel
