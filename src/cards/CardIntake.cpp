/*
 * Takes an arriving card through repair, codex and stacking to one of two ends, use on the spot or
 * a new mark, and later takes that mark off again. Add carries on with the inventory entry that
 * ended up holding the card, which may be an older stack, and tries to use it before marking it.
 * Cards are changed in place through shared pointers, so inventory and loadouts see the same
 * change.
 */
#include "cards/CardIntake.h"

#include "cards/ArtifactStacks.h"
#include "cards/CardInventory.h"
#include "cards/CardRecords.h"
#include "cards/LegendaryCodexManager.h"
#include "cards/NewCardOrder.h"
#include "cards/SoulArmoryManager.h"

void CardIntake::Add(Host& host, const ItemRef& card, bool allowAutoActivate) {
    if (!card) return;
    CardRecords::EnsureBaseSoulPowerInitialized(*card);
    ArtifactStacks::NormalizeItemStackCount(card.get());
    CardRecords::EnsureItemEffectListsInitialized(*card);
    CardRecords::EnsureItemIdAssigned(*card);
    if (card->IsArtifact()) {
        card->cardType = CardType::Artifact;
        card->isArtifactCard = true;
        card->isLocked = true;
    }
    // The card's own prefix comes first, else the first affix that is not None: with affixes None,
    // A, B only A is discovered.
    if (!SoulArmoryManager::IsEternalWaveActive() && card->rarity == Rarity::Legendary) {
        LegendaryPrefix prefix = card->legendaryPrefix;
        if (prefix == LegendaryPrefix::None)
            for (const AppliedLegendaryAffix& a : card->legendaryAffixes)
                if (a.prefix != LegendaryPrefix::None) {
                    prefix = a.prefix;
                    break;
                }
        if (prefix != LegendaryPrefix::None) {
            if (LegendaryCodexManager* codex = LegendaryCodexManager::Instance) codex->DiscoverPrefix(prefix);
        }
    }
    // After a merge the incoming object is not added; entry is the stack that took it, so the
    // steps below act on a card the inventory holds.
    ItemRef entry = host.Inventory().MergeIntoStack(card);
    if (!entry) {
        host.Inventory().Add(card);
        entry = card;
    }
    // A single use is enough to end here, so units left over in the stack are not marked new.
    if (allowAutoActivate && TryAutoActivateEternalInventoryItem(host, entry)) return;
    host.MarkItemAsNewlyAcquired(entry);
    host.UpdateInventoryDisplay(false);
}

// A count of 3 becomes 2 and gives false; at 1 or less the card itself is removed.
bool CardIntake::ConsumeSingleStackUnit(Host& host, const ItemRef& card) {
    if (!card) return false;
    if (card->stackCount > 1) {
        --card->stackCount;
        return false;
    }
    // The caller's reference may be the very slot emptied below; this copy keeps the card alive
    // until the last check.
    const ItemRef keep = card;
    host.RemoveItemFromAllLoadouts(keep, true);
    host.Inventory().RemoveSameCard(keep);
    return !host.Inventory().Contains(keep.get());
}

bool CardIntake::TryAutoActivateEternalInventoryItem(Host& host, const ItemRef& card) {
    if (!SoulArmoryManager::IsEternalWaveActive() || !card || !host.IsEternalAutoActivateEnabled() || !host.Inventory().Contains(card.get()))
        return false;
    if (!host.CanApplyEternalInventoryItem(card, false)) return false;
    int uses = 0;
    // Both conditions are asked again before each use, since a use can take the card out or make
    // the next one inapplicable. The display is refreshed once, after the loop.
    while (host.Inventory().Contains(card.get()) && host.CanApplyEternalInventoryItem(card, false)) {
        if (!host.TryApplyEternalInventoryItem(card, false)) break;
        ++uses;
    }
    if (uses == 0) return false;
    host.UpdateInventoryDisplay(false);
    return true;
}

void CardIntake::ClearNewCardState(Host& host, const ItemRef& card) {
    if (!card || !card->isNewlyAcquired) return;
    // Compared before the order is zeroed below, or the glow could no longer be matched to this
    // card.
    if (card->newlyAcquiredOrder == host.NewCardMarks().Glow()) host.NewCardMarks().ClearGlow();
    card->isNewlyAcquired = false;
    card->newlyAcquiredOrder = 0;
    host.RefreshVisibleNewCardIndicators();
    host.SaveAllCardLoadouts();
}

void CardIntake::DismissAllNewCardIndicators(Host& host) {
    bool changed = false;
    for (const ItemRef& card : host.EnumerateOwnedItemsUnique())
        if (card->isNewlyAcquired || card->newlyAcquiredOrder != 0) {
            card->isNewlyAcquired = false;
            card->newlyAcquiredOrder = 0;
            changed = true;
        }
    // The glow goes even when no card carried a mark; the counter, indicators and save follow only
    // a real change.
    host.NewCardMarks().ClearGlow();
    if (!changed) return;
    host.RebuildNewlyAcquiredOrderCounter();
    host.RefreshVisibleNewCardIndicators();
    host.SaveAllCardLoadoutsPreservingPendingLocks();
}
