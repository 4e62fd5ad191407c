#pragma once
// The armory's saved records. Fields, in this order, are the JSON keys: never reorder or
// rename. Cards are written once, in the inventory; loadouts name them by id.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/ItemData.h"
#include "engine/data/JsonRecord.h"

// "SoulArmoryInventory". equippedItems is written empty: only saves older than the
// loadouts carry the equipped cards there, with their slot in slotIndex.
struct ArmorySaveData {
    std::string totalSoulPower;  // big-number text; empty or missing reads as 0
    std::vector<ItemData> inventoryItems;
    std::vector<ItemData> equippedItems;
};
VELLISK_RECORD(ArmorySaveData, totalSoulPower, inventoryItems, equippedItems)

// One loadout: one id per slot ("" for an empty slot). The first schema embedded the
// cards themselves in equippedCardsInLoadout; it is written empty now.
struct CardLoadoutData {
    std::vector<std::string> equippedCardIds;
    std::vector<ItemData> equippedCardsInLoadout;
};
VELLISK_RECORD(CardLoadoutData, equippedCardIds, equippedCardsInLoadout)

// "allCardLoadouts". A text without schemaVersion is the first schema.
struct AllCardLoadoutsWrapper {
    int schemaVersion = 1;
    std::vector<CardLoadoutData> allLoadouts;
    int lastActiveLoadoutIndex = 0;
};
VELLISK_RECORD(AllCardLoadoutsWrapper, schemaVersion, allLoadouts, lastActiveLoadoutIndex)

// "SoulArmorySharedArtifacts": one record per artifact stack; slotIndex is its position.
struct SharedArtifactInventoryData {
    std::vector<ItemData> inventoryItems;
};
VELLISK_RECORD(SharedArtifactInventoryData, inventoryItems)

// One extracted card kept for its restore window, with what its extraction paid.
struct DeletedCardEntry {
    std::string deletedAtUtc;  // round-trip UTC text ("o")
    std::optional<ItemData> item;
    std::string soulPowerRefund;  // big-number text; 0 when it paid gold
    std::string goldRefund;       // big-number text; 0 when it paid soul power
    bool eternalReward = false;
    // Not saved: the card rebuilt from item on first use, then kept.
    mutable std::shared_ptr<Item> runtimeItem;
};
void to_json(engine::json::Json& j, const DeletedCardEntry& entry);
void from_json(const engine::json::Json& j, DeletedCardEntry& entry);

// "SoulArmoryDeletedCards", per slot: the history in extraction order.
struct DeletedCardHistoryData {
    std::vector<DeletedCardEntry> deletedCards;
};
VELLISK_RECORD(DeletedCardHistoryData, deletedCards)
