#pragma once
// Places loot chests dropped by elites; at most five are live, the oldest goes first.
#include <vector>

#include "economy/LootBox.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

class LootBoxManager : public engine::Behaviour<LootBoxManager> {
public:
    static inline LootBoxManager* Instance = nullptr;
    static constexpr int MaxLiveChests = 5;

    struct PlacedChest {
        engine::Vector3 position;
        LootBox::LootBoxTier tier;
    };
    std::vector<PlacedChest> chests;

    void SpawnLootBox(engine::Vector3 position, LootBox::LootBoxTier tier);

    void Awake() override;
    void OnDestroy() override;
};
