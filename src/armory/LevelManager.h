#pragma once
// The draw levels of bows, armours (capes), spells and pets, and the pet paragon level
// past the last pet level. Every drawn item adds points; a level's requiredPoints take
// it to the next one. A level's row lists the rarities a draw at that level may give,
// and every draw manager picks its chance row by draw level − 1 (its last row serving
// all higher levels).
//
// Every pair (level, points) is a slot key of the save store, so the two save slots keep
// separate levels; the guarded save never lets a stored pair go backwards. The first
// load waits for the cloud snapshot; draws wait for WhenLevelDataReady().
//
//   LevelManager::Instance->AddSpellPoints(5);                    // a new spell
//   int row = LevelManager::Instance->currentSpellLevel - 1;      // chance row
//   auto open = LevelManager::Instance->GetUnlockedSpellRarities();
//   sub = LevelManager::Instance->SpellLevelUpEvent.Subscribe([](int newLevel) { ... });
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "armory/ItemRarity.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "armory/PetRarity.h"
#include "armory/SpellRarity.h"

namespace engine {
class Label;
class Slider;
}  // namespace engine

struct BowLevelData {
    int level = 1;
    int requiredPoints = 100;
    std::vector<BowRarity> unlockedBowRarities;
};
struct ArmorLevelData {
    int level = 1;
    int requiredPoints = 100;
    std::vector<ArmorRarity> unlockedArmorRarities;
};
struct SpellLevelData {
    int level = 1;
    int requiredPoints = 100;
    std::vector<SpellRarity> unlockedSpellRarities;
};
struct PetLevelData {
    int level = 1;
    int requiredPoints = 100;
    std::vector<PetRarity> unlockedPetRarities;
};

class LevelManager : public SingletonBehaviour<LevelManager> {
public:
    static constexpr int DefaultPetRequiredPointsCurve[12] = {46, 95, 179, 280, 947, 1613, 2246, 2800, 4000, 4600, 6666, 8280};

    std::vector<BowLevelData> bowLevels;
    std::vector<ArmorLevelData> armorLevels;
    std::vector<SpellLevelData> spellLevels;
    std::vector<PetLevelData> petLevels;

    int currentBowLevel = 1, currentBowPoints = 0;
    int currentArmorLevel = 1, currentArmorPoints = 0;
    int currentSpellLevel = 1, currentSpellPoints = 0;
    int currentPetLevel = 1, currentPetPoints = 0;

    int petParagonBasePoints = 100;
    int petParagonPointsGrowth = 25;
    float petParagonStoneBonusPerLevel = 0.02f;
    float petParagonStoneBonusCap = 0.5f;
    int currentPetParagonLevel = 0, currentPetParagonPoints = 0;
    int awakeningMythicUnlockPetLevel = 7;

    engine::Ref<engine::Slider> bowLevelSlider, armorLevelSlider, spellLevelSlider, petLevelSlider;
    engine::Ref<engine::Label> bowLevelText, bowProgressText;
    engine::Ref<engine::Label> armorLevelText, armorProgressText;
    engine::Ref<engine::Label> spellLevelText, spellProgressText;
    engine::Ref<engine::Label> petLevelText, petProgressText;

    // Raised once per level gained, with the level just reached.
    engine::Event<int> BowLevelUpEvent, ArmorLevelUpEvent, SpellLevelUpEvent, PetLevelUpEvent;

    bool levelDataLoaded = false;
    SaveSlot loadedSaveSlot = SaveSlot::Normal;

    // --- points ----------------------------------------------------------------------
    // Added as given (no sign check), levels raised as far as they reach, shown, saved.
    void AddBowPoints(int points);
    void AddArmorPoints(int points);
    void AddSpellPoints(int points);
    // Only points above 0; at the last pet level they go on into paragon points.
    void AddPetPoints(int points);
    // Raises the paragon level as far as the points reach (no save, no display refresh).
    void AddPetParagonPoints(int points);

    // --- rarities ----------------------------------------------------------------------
    // The current (or a given) level's row only; empty for an empty table.
    std::vector<BowRarity> GetUnlockedBowRarities() const { return GetUnlockedBowRaritiesForLevel(currentBowLevel); }
    std::vector<ArmorRarity> GetUnlockedArmorRarities() const {
        return GetUnlockedArmorRaritiesForLevel(currentArmorLevel);
    }
    std::vector<SpellRarity> GetUnlockedSpellRarities() const {
        return GetUnlockedSpellRaritiesForLevel(currentSpellLevel);
    }
    std::vector<BowRarity> GetUnlockedBowRaritiesForLevel(int level) const;
    std::vector<ArmorRarity> GetUnlockedArmorRaritiesForLevel(int level) const;
    std::vector<SpellRarity> GetUnlockedSpellRaritiesForLevel(int level) const;
    // Pets: every rarity open up to the level (Common to Legendary, without holes).
    std::vector<PetRarity> GetUnlockedPetRarities() { return GetUnlockedPetRaritiesForLevel(currentPetLevel); }
    std::vector<PetRarity> GetUnlockedPetRaritiesForLevel(int level);

    // --- pets ------------------------------------------------------------------------
    bool IsPetLevelAtCap() const;
    int GetRequiredPetPointsForCurrentLevel();
    int GetRequiredPetParagonPointsForCurrentLevel() const { return ParagonRequirement(currentPetParagonLevel); }
    int ParagonRequirement(int paragonLevel) const;
    float GetPetParagonStoneMultiplier() const;
    bool IsAwakeningMythicEnabledForCurrentPetLevel() const;
    // Repairs the pet rows (missing rows, requirements below 1, empty or broken rarity lists).
    void EnsurePetLevelsIntegrity();
    static std::vector<PetRarity> DefaultPetUnlocks(int level);

    // --- load and save ---------------------------------------------------------------
    // Completed (with true) after the first load; continuations run later, never inline.
    engine::Task<bool> WhenLevelDataReady() const { return levelDataReady_.GetTask(); }
    bool IsLevelDataLoaded() const { return levelDataLoaded; }
    // The guarded save: nothing while writes are suppressed or a slot switch runs; before
    // the first load only with allowBeforeInitialLoad; unless allowRegression, a pair never
    // goes below the stored one (level first, points second) and a manager holding another
    // slot's values does not write.
    void SaveLevelData(bool allowBeforeInitialLoad, bool allowRegression);
    void LoadLevelData();
    // Empty tables get one row of 100 points; the pet rows are repaired.
    void InitializeLevels();
    // Reads the store, marks the data loaded for the current slot, completes the ready task.
    void CompleteLoad();
    void UpdateUI();

    // Full reset of every draw level (game reset): levels 1, points 0, paragon 0, saved.
    void ResetLevels();
    // The same, only in the eternal slot (a new eternal run).
    void ResetForPrestige();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    LevelManager();
    LevelManager(const LevelManager& other);

private:
    // A game reset reaches every level manager, woken or not.
    void ListenForProgressReset();
    void MovePetPointsIntoParagonAtCap();
    void RunPetLevelUps();
    engine::Routine StartupRoutine();
    engine::Routine ReloadAfterCloudSnapshot();

    engine::TaskCompletionSource<bool> levelDataReady_;
    engine::Subscription progressResetSub_;
    engine::Subscription cloudSub_;
};
