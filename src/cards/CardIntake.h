#pragma once
// A card arriving in the armory and an artifact card used up: an arrival is made whole
// (base soul power, id, an artifact's kind and lock), tells the codex its legendary prefix
// outside the eternal slot, joins a stack or the inventory, and is either taken at once (an
// eternal card with the take-at-once switch on) or marked new. No state of its own: the
// armory is its Host, handed on each call. Included only by the soul cards' own sources
// (and their tests).
//
//   CardIntake::Add(host, card, /*allowAutoActivate=*/true);
//   if (CardIntake::ConsumeSingleStackUnit(host, artifact)) ...   // the last one: gone from everywhere
#include <memory>
#include <vector>

#include "cards/Item.h"

class CardInventory;
class NewCardOrder;

class CardIntake {
public:
    using ItemRef = std::shared_ptr<Item>;

    class Host {
    public:
        virtual CardInventory& Inventory() = 0;
        virtual NewCardOrder& NewCardMarks() = 0;
        virtual std::vector<ItemRef> EnumerateOwnedItemsUnique() const = 0;
        virtual void MarkItemAsNewlyAcquired(const ItemRef& card) = 0;
        virtual void RebuildNewlyAcquiredOrderCounter() = 0;
        virtual bool IsEternalAutoActivateEnabled() const = 0;
        virtual bool CanApplyEternalInventoryItem(const ItemRef& card, bool includeArtifacts) const = 0;
        virtual bool TryApplyEternalInventoryItem(const ItemRef& card, bool updateUi) = 0;
        virtual void RemoveItemFromAllLoadouts(const ItemRef& card, bool removeActiveStats) = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual void RefreshVisibleNewCardIndicators() = 0;
        virtual void SaveAllCardLoadouts() = 0;
        virtual void SaveAllCardLoadoutsPreservingPendingLocks() = 0;

    protected:
        ~Host() = default;
    };

    static void Add(Host& host, const ItemRef& card, bool allowAutoActivate);
    // One of the stack used; true when it was the last and the card is gone.
    static bool ConsumeSingleStackUnit(Host& host, const ItemRef& card);
    // An eternal card taken as often as it applies; true when it was taken at all.
    static bool TryAutoActivateEternalInventoryItem(Host& host, const ItemRef& card);
    static void ClearNewCardState(Host& host, const ItemRef& card);
    static void DismissAllNewCardIndicators(Host& host);
};
