#pragma once
// Places loot chests dropped by elites; at most five are live, the oldest goes first.
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "economy/LootBox.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

class LootBoxManager : public SingletonBehaviour<LootBoxManager> {
public:
    static constexpr int MaxLiveChests = 5;

    struct PlacedChest {
        engine::Vector3 position;
        LootBox::LootBoxTier tier;
    };
    std::vector<PlacedChest> chests;

    void SpawnLootBox(engine::Vector3 position, LootBox::LootBoxTier tier);

    // The loot-box thief state: the open streak and today's thief appearances.
    static constexpr MyGame::SaveKey<int> SpecialEnemyOpenStreakKey{"SpecialEnemy_OpenStreak", 0,
                                                                   MyGame::SaveScope::Global};
    int specialEnemyOpenStreak = 0;
    int specialEnemySpawnsToday = 0;
    int maxSpecialEnemySpawnsPerDay = 3;
    // A thief that escaped without releasing anything gives its appearance back.
    void RefundSpecialEnemySpawn(int previousOpenStreak);

    void Awake() override;
    void OnDestroy() override;
};
