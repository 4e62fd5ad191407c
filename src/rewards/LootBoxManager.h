#pragma once
// The loot chests on the field: placed where an elite dies (at most five live; a sixth
// evicts the oldest), saved per save slot with their positions and tiers so they come back
// after a restart or a slot switch, forgotten as soon as one starts to open.
//
// It also keeps the chest thief's counters, shared by both slots: a silver opening lets the
// thief out with chance 0.15 x (openings since the last theft + 1); at most three thefts a
// day, refilled at 08:00 UTC (on trusted network time only: until the first sync no theft
// happens).
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "app/save/SaveTable.h"
#include "rewards/LootBox.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "engine/data/JsonRecord.h"
#include "engine/math/Vector.h"

class LootBoxManager : public SingletonBehaviour<LootBoxManager> {
public:
    static constexpr std::string_view PREF_OPEN_STREAK = "SpecialEnemy_OpenStreak";
    static constexpr std::string_view PREF_DAILY_COUNT = "SpecialEnemy_DailyCount";
    static constexpr std::string_view PREF_LAST_RESET = "SpecialEnemy_LastReset";
    static constexpr std::string_view PREF_LOOT_BOX_DATA = "LootBoxData";
    static constexpr MyGame::SaveKey<int> SpecialEnemyOpenStreakKey{PREF_OPEN_STREAK, 0, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<int> SpecialEnemyDailyCountKey{PREF_DAILY_COUNT, 3, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<std::string_view> SpecialEnemyLastResetKey{PREF_LAST_RESET, "",
                                                                               MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<std::string_view> LootBoxDataKey{PREF_LOOT_BOX_DATA, ""};

    // One saved chest; tier 0 Silver, 1 Gold (any value above 0 reads Gold).
    struct LootBoxData {
        float posX = 0, posY = 0, posZ = 0;
        int tier = 0;
    };
    struct LootBoxDataListWrapper {
        std::vector<LootBoxData> lootBoxes;
    };

    float specialEnemyBaseChance = 0.15f;
    int maxActiveLootBoxes = 5;
    int maxDailySpecialSpawns = 3;
    int resetHourUtc = 8;
    int resetMinuteUtc = 0;
    int opensSinceLastSpecial = 0;
    int specialsLeftToday = 0;
    SaveSlot loadedSaveSlot = SaveSlot::Normal;
    bool warnedMissingSecureTime = false;
    engine::Ref<engine::GameObject> lootBoxPrefab;
    std::vector<LootBoxData> lootBoxDataList;  // oldest first
    // Stored chests that do not read, as stored: every save writes them back after the others.
    std::vector<engine::json::Json> keptLootBoxEntries;
    std::string warnedLootBoxText_;  // the stored list last read with its warnings
    std::vector<engine::Ref<engine::GameObject>> activeLootBoxInstances;  // parallel to the list

    void SpawnLootBox(engine::Vector3 position) { SpawnLootBox(position, LootBox::LootBoxTier::Silver); }
    void SpawnLootBox(engine::Vector3 position, LootBox::LootBoxTier tier);
    // An opened chest stops being saved.
    void RemoveLootBox(engine::GameObject* boxInstance);
    // The theft decision for one silver opening; streakSnapshot is the streak before it.
    bool ShouldSpawnSpecialEnemy(int& streakSnapshot);
    // Gives back a theft that did not happen, or that ended without effect.
    void RefundSpecialEnemySpawn(int previousOpenStreak);
    // A new eternal session: refills the thefts (shared) and clears the eternal slot's chests.
    void ResetForPrestige();

    bool CanWriteActiveSaveSlot(std::string_view reason) const;
    bool EnsureActiveSaveSlotLoadedForWrite(std::string_view reason);

    // The next daily boundary after t (the same day's when t is before it).
    engine::DateTime NextReset(engine::DateTime t) const;
    void LoadDailyState();
    void SaveDailyState(const engine::DateTime* stampUtc, bool logWarning);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ReloadFromActiveSaveSlot();
    void LoadLootBoxData();
    void SaveLootBoxData();
    void SpawnAllSavedLootBoxes();
    void DespawnActiveLootBoxes();
    engine::GameObject* PlaceChest(engine::Vector3 position, LootBox::LootBoxTier tier);
    void HandleSaveSlotChanged(SaveSlot slot);
    engine::Routine InitDailyCounter();
    engine::Routine DailyResetWatcher();

    engine::Subscription slotChanged_;
};
