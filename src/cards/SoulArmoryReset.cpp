// The inventory-only reload, the armory's reset when a new eternal wave begins, the codex
// gift for owned legendaries and the count of a card's stat lines.
#include <algorithm>
#include <cctype>

#include "cards/ArmorySaveRecords.h"
#include "cards/ArtifactStacks.h"
#include "app/data/TextTrim.h"
#include "cards/CardSaveKeys.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/Log.h"
#include "engine/data/JsonRecord.h"
#include "cards/LegendaryCodexManager.h"

using engine::BigDouble;
using ItemRef = SoulArmoryManagerBody::ItemRef;

namespace {
using MyGame::text::IsBlank;
}  // namespace

void SoulArmoryManagerBody::LoadInventory() {
    inventory_.Clear();
    loadouts_.Wear(Loadout{});
    if (!CardSaveKeys::SoulArmoryInventory.Has()) {
        UpdateSoulPowerText(BigDouble(0.0));
        newCards_.Restart();
        return;
    }
    ArmorySaveData record;
    const std::string text = CardSaveKeys::SoulArmoryInventory.Get();
    if (!IsBlank(text)) {
        auto read = engine::json::FromText<ArmorySaveData>(text);
        if (read)
            record = std::move(*read.value);
        else
            engine::Log::Warning("SoulArmory: 'SoulArmoryInventory' is unreadable, read as empty: " + read.error);
    }
    UpdateSoulPowerText(CardRecords::ParseBigDoubleOrZero(record.totalSoulPower.empty() ? "0" : record.totalSoulPower));
    for (const ItemData& d : record.inventoryItems) inventory_.Add(std::make_shared<Item>(CreateItemFromData(d)));
    for (const ItemData& d : record.equippedItems) {
        auto card = std::make_shared<Item>(CreateItemFromData(d));
        const int slot = d.slotIndex >= 0 && d.slotIndex <= 2 ? d.slotIndex : GetSlotIndexFromItem(card.get());
        if (slot < 0)
            inventory_.Add(card);
        else
            loadouts_.SetWorn(static_cast<size_t>(slot), card);  // a later record for the slot wins
    }
    inventory_.ConsolidateStacks();
    RebuildNewlyAcquiredOrderCounter();
}

void SoulArmoryManagerBody::ResetForPrestige() {
    // Artifact cards are shared by both slots: they stay, merged into stacks.
    std::vector<ItemRef> artifacts;
    for (const ItemRef& card : inventory_.Items()) ArtifactStacks::AddOrMergeArtifactItem(&artifacts, card);
    for (const Loadout& loadout : loadouts_.Saved())
        for (const ItemRef& card : loadout) ArtifactStacks::AddOrMergeArtifactItem(&artifacts, card);
    for (const ItemRef& card : loadouts_.Worn()) ArtifactStacks::AddOrMergeArtifactItem(&artifacts, card);

    RemoveCurrentLoadoutStatsIfApplied();
    inventory_.Clear();
    loadouts_.Reset(std::max(1, NumberOfCardLoadouts()));
    loadouts_.Wear(Loadout{});
    inventory_.AddAll(artifacts);
    soulPower_.Set(BigDouble(0.0));

    SaveAllCardLoadouts();
    UpdateInventoryDisplay(false);
    RebuildEquippedSlots(false);
    UpdateSoulPowerText(BigDouble(0.0));
    OnCardLoadoutChanged().Raise();
}

void SoulArmoryManagerBody::AddAllLegendariesToCodex() {
    if (IsEternalWaveActive()) return;
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    if (!codex) return;
    // Only the single prefix counts: cards with prefixes only in their list are left out.
    for (const ItemRef& card : EnumerateOwnedItemsUnique()) {
        if (card->rarity != Rarity::Legendary || card->legendaryPrefix == LegendaryPrefix::None) continue;
        codex->DiscoverPrefix(card->legendaryPrefix);
        codex->AddXp(card->legendaryPrefix, 1);
    }
}
