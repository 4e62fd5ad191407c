#pragma once
// The records an equipment collection keeps and draws with: an item the player knows
// (with its level and progress), a draw level's chance rows and one draw's result.
#include <memory>
#include <utility>
#include <vector>

#include "armory/Armor.h"
#include "armory/Bow.h"

template <class Item>
struct ItemInstance {
    std::shared_ptr<const Item> item;
    int progress = 0;
    int level = 0;  // 0: known, not owned
    int maxProgress = 4;
    bool isNewlyAcquired = false;

    ItemInstance() = default;
    ItemInstance(std::shared_ptr<const Item> i, int p, int l, int m) : item(std::move(i)), progress(p), level(l), maxProgress(m) {}
};
using BowInstance = ItemInstance<Bow>;
using ArmorInstance = ItemInstance<Armor>;

template <class R>
struct RaritySpawnChance {
    R rarity{};
    float chance = 0;  // a weight, authored as a percentage
};
template <class R>
struct SpawnConfiguration {
    R rarity{};  // a label only
    std::vector<RaritySpawnChance<R>> spawnChances;
};
template <class Item, class R>
struct ItemDrawResult {
    std::shared_ptr<const Item> item;
    std::vector<RaritySpawnChance<R>> dropPool;
};
