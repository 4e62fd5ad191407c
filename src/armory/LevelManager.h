#pragma once
// The draw levels of bows, armours, spells and pets, and the pet paragon level. Every
// pair (level, points) is a slot key of the save store, so the two save slots keep
// separate levels. So far this holds the levels and their reset; the draws, the loading
// and the level displays come with the collections.
#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class LevelManager : public SingletonBehaviour<LevelManager> {
public:

    int currentBowLevel = 1, currentBowPoints = 0;
    int currentArmorLevel = 1, currentArmorPoints = 0;
    int currentSpellLevel = 1, currentSpellPoints = 0;
    int currentPetLevel = 1, currentPetPoints = 0;
    int currentPetParagonLevel = 0, currentPetParagonPoints = 0;

    bool levelDataLoaded = false;
    SaveSlot loadedSaveSlot = SaveSlot::Normal;

    // Full reset of every draw level (game reset): levels 1, points 0, paragon 0, saved.
    void ResetLevels();
    // The guarded save: nothing while writes are suppressed or a slot switch runs; before
    // the first load only with allowBeforeInitialLoad; unless allowRegression, a pair never
    // goes below the stored one (level first, points second) and a manager holding another
    // slot's values does not write.
    void SaveLevelData(bool allowBeforeInitialLoad, bool allowRegression);
    void UpdateUI();

    void Awake() override;
    void OnDestroy() override;

    LevelManager();
    LevelManager(const LevelManager& other);

private:
    // A game reset reaches every level manager, woken or not.
    void ListenForProgressReset();
    engine::Subscription progressResetSub_;
};
