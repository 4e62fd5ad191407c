#pragma once
// Places loot chests dropped by elites; at most five are live, the oldest goes first.
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "economy/LootBox.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

class LootBoxManager : public SingletonBehaviour<LootBoxManager> {
public:
    static constexpr int MaxLiveChests = 5;

    struct PlacedChest {
        engine::Vector3 position;
        LootBox::LootBoxTier tier;
        engine::Ref<engine::GameObject> object;  // the chest on the field, when a template is set
        bool onField = false;
    };
    std::vector<PlacedChest> chests;
    // What a chest looks like on the field (tinted by tier); none: chests are only counted.
    engine::Ref<engine::GameObject> chestPrefab;
    engine::Color silverTint{0.78f, 0.82f, 0.9f, 1.0f};
    engine::Color goldTint{1.0f, 0.8f, 0.2f, 1.0f};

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
