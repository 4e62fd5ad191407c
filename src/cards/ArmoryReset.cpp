/*
 * Reads the armory back from its inventory record, empties it while keeping the artifact cards, or
 * passes owned legendaries to the codex. All of this works on the Host handed in, changing its
 * inventory, loadouts and soul power in place. Both rebuilding paths clear what they replace
 * before filling it again, and the reset has to collect the artifacts before that clearing.
 */
#include "cards/ArmoryReset.h"

#include <algorithm>

#include "app/data/TextTrim.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/ArtifactStacks.h"
#include "cards/CardInventory.h"
#include "cards/CardLoadouts.h"
#include "cards/CardRecords.h"
#include "cards/CardSaveKeys.h"
#include "cards/LegendaryCodexManager.h"
#include "cards/NewCardOrder.h"
#include "cards/SoulArmoryManager.h"
#include "cards/SoulPowerBalance.h"
#include "engine/core/Log.h"
#include "engine/data/JsonRecord.h"

using engine::BigDouble;
using Loadout = CardLoadouts::Loadout;

namespace {
using MyGame::text::IsBlank;
}  // namespace

void ArmoryReset::LoadInventory(Host& host) {
    host.Inventory().Clear();
    // Only the worn set is emptied; the saved loadouts are not touched by this reload.
    host.Loadouts().Wear(Loadout{});
    if (!CardSaveKeys::SoulArmoryInventory.Has()) {
        host.UpdateSoulPowerText(BigDouble(0.0));
        host.NewCardMarks().Restart();
        return;
    }
    ArmorySaveData record;
    const std::string text = CardSaveKeys::SoulArmoryInventory.Get();
    // Blank or unreadable text leaves the record at its defaults, so the armory ends up empty with
    // a total of 0.
    if (!IsBlank(text)) {
        auto read = engine::json::FromText<ArmorySaveData>(text);
        if (read)
            record = std::move(*read.value);
        else
            engine::Log::Warning("SoulArmory: 'SoulArmoryInventory' is unreadable, read as empty: " + read.error);
    }
    host.UpdateSoulPowerText(CardRecords::ParseBigDoubleOrZero(record.totalSoulPower.empty() ? "0" : record.totalSoulPower));
    for (const ItemData& d : record.inventoryItems) host.Inventory().Add(std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(d)));
    for (const ItemData& d : record.equippedItems) {
        auto card = std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(d));
        // A stored slot of 0 to 2 is taken as it stands; another value, such as -1 or 3, falls
        // back to the slot derived from the card. If that is negative too, the card goes to the
        // inventory.
        const int slot = d.slotIndex >= 0 && d.slotIndex <= 2 ? d.slotIndex : CardRecords::GetSlotIndexFromItem(card.get());
        if (slot < 0)
            host.Inventory().Add(card);
        else
            host.Loadouts().SetWorn(static_cast<size_t>(slot), card);  // a later record for the slot wins
    }
    host.Inventory().ConsolidateStacks();
    host.RebuildNewlyAcquiredOrderCounter();
}

void ArmoryReset::ResetForPrestige(Host& host) {
    // Artifact cards are shared by both slots: they stay, merged into stacks.
    std::vector<ItemRef> artifacts;
    for (const ItemRef& card : host.Inventory().Items()) ArtifactStacks::AddOrMergeArtifactItem(&artifacts, card);
    for (const Loadout& loadout : host.Loadouts().Saved())
        for (const ItemRef& card : loadout) ArtifactStacks::AddOrMergeArtifactItem(&artifacts, card);
    for (const ItemRef& card : host.Loadouts().Worn()) ArtifactStacks::AddOrMergeArtifactItem(&artifacts, card);

    // Has to run while the worn cards are still in place, since the lines below empty them.
    host.RemoveCurrentLoadoutStatsIfApplied();
    host.Inventory().Clear();
    // At least one loadout remains: a count of 0 becomes 1.
    host.Loadouts().Reset(std::max(1, host.NumberOfCardLoadouts()));
    host.Loadouts().Wear(Loadout{});
    host.Inventory().AddAll(artifacts);
    host.SoulPower().Set(BigDouble(0.0));

    // Comes after the inventory, loadouts and soul power are all reset, so the save does not see
    // the old cards.
    host.SaveAllCardLoadouts();
    host.UpdateInventoryDisplay(false);
    host.RebuildEquippedSlots(false);
    host.UpdateSoulPowerText(BigDouble(0.0));
    SoulArmoryManager::OnCardLoadoutChanged().Raise();
}

void ArmoryReset::AddAllLegendariesToCodex(Host& host) {
    if (SoulArmoryManager::IsEternalWaveActive()) return;
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    if (!codex) return;
    // Only the single prefix counts: cards with prefixes only in their list are left out.
    for (const ItemRef& card : host.EnumerateOwnedItemsUnique()) {
        if (card->rarity != Rarity::Legendary || card->legendaryPrefix == LegendaryPrefix::None) continue;
        codex->DiscoverPrefix(card->legendaryPrefix);
        codex->AddXp(card->legendaryPrefix, 1);
    }
}
