/*
 * Stores the pet manager's links as engine references and hands them out as plain pointers, so
 * callers test the pointer on each use rather than keep it.
 */
#include "pets/PetSceneLinks.h"

#include "armory/LevelManager.h"
#include "engine/ui/Button.h"
#include "spells/SpellManager.h"

LevelManager* PetSceneLinks::Levels() const { return levels_.get(); }

void PetSceneLinks::SetLevels(LevelManager* levels) { levels_ = levels; }

SpellManager* PetSceneLinks::Spells() const { return spells_.get(); }

void PetSceneLinks::SetSpells(SpellManager* spells) { spells_ = spells; }

engine::Button* PetSceneLinks::UpgradeButton() const { return upgrade_.get(); }

void PetSceneLinks::SetUpgradeButton(engine::Button* button) { upgrade_ = button; }
