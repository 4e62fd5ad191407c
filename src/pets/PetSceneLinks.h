#pragma once
// The other rooms' managers and the screen's button the pet manager works with, as the
// scene hands them over: the level manager (the pet draw level and its points), the spell
// manager (the passives' damage factors) and the pet screen's Level Up button. Checked
// references: one that went reads as none. Owned by the pet manager; included only by the
// pets' own sources (and their tests).
//
//   links.SetLevels(LevelManager::Instance);
//   if (LevelManager* levels = links.Levels()) levels->AddPetPoints(1);
#include "engine/core/Object.h"

namespace engine {
class Button;
}  // namespace engine
class LevelManager;
class SpellManager;

class PetSceneLinks {
public:
    LevelManager* Levels() const;
    // The reference a summon's roll reads the draw level through.
    engine::Ref<LevelManager>& LevelsRef() { return levels_; }
    void SetLevels(LevelManager* levels);
    SpellManager* Spells() const;
    void SetSpells(SpellManager* spells);
    engine::Button* UpgradeButton() const;
    void SetUpgradeButton(engine::Button* button);

private:
    engine::Ref<LevelManager> levels_;
    engine::Ref<SpellManager> spells_;
    engine::Ref<engine::Button> upgrade_;
};
