#include "armory/LevelManager.h"

#include <string_view>

#include "app/save/GameResetter.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {

struct Pair {
    std::string_view levelKey, pointsKey;
    int LevelManager::*level;
    int LevelManager::*points;
    int defaultLevel;
};

constexpr Pair kPairs[] = {
    {"currentBowLevel", "currentBowPoints", &LevelManager::currentBowLevel, &LevelManager::currentBowPoints, 1},
    {"currentArmorLevel", "currentArmorPoints", &LevelManager::currentArmorLevel, &LevelManager::currentArmorPoints, 1},
    {"currentSpellLevel", "currentSpellPoints", &LevelManager::currentSpellLevel, &LevelManager::currentSpellPoints, 1},
    {"currentPetLevel", "currentPetPoints", &LevelManager::currentPetLevel, &LevelManager::currentPetPoints, 1},
    {"currentPetParagonLevel", "currentPetParagonPoints", &LevelManager::currentPetParagonLevel,
     &LevelManager::currentPetParagonPoints, 0},
};


}  // namespace

LevelManager::LevelManager() { ListenForProgressReset(); }
LevelManager::LevelManager(const LevelManager& other) : SingletonBehaviour(other) { ListenForProgressReset(); }

void LevelManager::ListenForProgressReset() {
    progressResetSub_ = GameResetter::OnProgressReset().Subscribe([this] { ResetLevels(); });
}

void LevelManager::ResetLevels() {
    currentPetParagonLevel = currentPetParagonPoints = 0;
    currentBowLevel = currentArmorLevel = currentSpellLevel = currentPetLevel = 1;
    currentBowPoints = currentArmorPoints = currentSpellPoints = currentPetPoints = 0;
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    SaveLevelData(true, true);
    UpdateUI();
}

void LevelManager::SaveLevelData(bool allowBeforeInitialLoad, bool allowRegression) {
    using MyGame::PPAdapter;
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return;
    if (!levelDataLoaded && !allowBeforeInitialLoad) return;
    bool restored = false;
    if (!allowRegression) {
        if (loadedSaveSlot != SaveSlotManager::CurrentSlot()) return;
        for (const Pair& p : kPairs) {
            const int storedLevel = PPAdapter::GetInt(p.levelKey, p.defaultLevel);
            const int storedPoints = PPAdapter::GetInt(p.pointsKey, 0);
            int& level = this->*p.level;
            int& points = this->*p.points;
            if (level < storedLevel || (level == storedLevel && points < storedPoints)) {
                level = storedLevel;
                points = storedPoints;
                restored = true;
            }
        }
    }
    for (const Pair& p : kPairs) {
        PPAdapter::SetInt(p.levelKey, this->*p.level);
        PPAdapter::SetInt(p.pointsKey, this->*p.points);
    }
    PPAdapter::Save();
    if (restored) UpdateUI();
}

// The level bars and labels belong to the draw screens, which are not in the game yet.
void LevelManager::UpdateUI() {}

void LevelManager::Awake() {
    if (!ClaimInstance()) return;
}

void LevelManager::OnDestroy() {
    ReleaseInstance();
}
