#pragma once
// The armory read again or started over: the inventory-only reload (the soul power, the
// cards and the older record's worn cards, nothing saved), the reset when a new eternal wave
// begins (every card gone but the artifact cards, which both slots share, merged into
// stacks; the soul power to nothing; saved at once), and the codex gift for the owned
// legendaries. No state of its own: the armory is its Host, handed on each call. Included
// only by the soul cards' own sources (and their tests).
#include <memory>
#include <vector>

#include "cards/Item.h"
#include "engine/data/BigDouble.h"

class CardInventory;
class CardLoadouts;
class NewCardOrder;
class SoulPowerBalance;

class ArmoryReset {
public:
    using ItemRef = std::shared_ptr<Item>;

    class Host {
    public:
        virtual CardInventory& Inventory() = 0;
        virtual CardLoadouts& Loadouts() = 0;
        virtual SoulPowerBalance& SoulPower() = 0;
        virtual NewCardOrder& NewCardMarks() = 0;
        virtual std::vector<ItemRef> EnumerateOwnedItemsUnique() const = 0;
        virtual int NumberOfCardLoadouts() const = 0;
        // The total, the labels, then the event.
        virtual void UpdateSoulPowerText(const engine::BigDouble& total) = 0;
        virtual void RebuildNewlyAcquiredOrderCounter() = 0;
        virtual void RemoveCurrentLoadoutStatsIfApplied() = 0;
        virtual void SaveAllCardLoadouts() = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual void RebuildEquippedSlots(bool applyStats) = 0;

    protected:
        ~Host() = default;
    };

    static void LoadInventory(Host& host);
    static void ResetForPrestige(Host& host);
    // Outside the eternal slot: each owned legendary's single prefix found, one level each.
    static void AddAllLegendariesToCodex(Host& host);
};
