#pragma once
// The armory's save and its load. A card is written once, in the inventory record
// ("SoulArmoryInventory", with the soul power and the stored entries that did not read);
// loadouts ("allCardLoadouts") name cards by id, and the load rebuilds one object per card
// that every slot naming it shares. Artifact cards go to the pool both slots share. Older
// records (worn cards stored whole, the first schema) are read and written back in the
// current form; a stored place naming a card that did not rebuild is kept. The eternal slot
// has one loadout, filled with starter cards where empty. No state of its own: the armory
// is its Host, handed on each call. Included only by the soul cards' own sources (and their
// tests).
#include <memory>
#include <string>

#include "cards/Item.h"
#include "engine/data/BigDouble.h"

class CardInventory;
class CardLoadouts;
class SoulPowerBalance;
struct SoulArmoryTuning;

class ArmorySave {
public:
    using ItemRef = std::shared_ptr<Item>;

    static constexpr int SchemaVersion = 2;

    class Host {
    public:
        virtual CardInventory& Inventory() = 0;
        virtual CardLoadouts& Loadouts() = 0;
        virtual SoulPowerBalance& SoulPower() = 0;
        virtual const SoulArmoryTuning& ArmoryTuning() const = 0;
        virtual int NumberOfCardLoadouts() const = 0;
        // False when the cards in hand are not the active slot's and could not be read again.
        virtual bool EnsureActiveSaveSlotLoadedForWrite(const std::string& reason) = 0;
        virtual void EnsureLoadoutCapacity(int count) = 0;
        virtual void UpdateSoulPowerText(const engine::BigDouble& total) = 0;
        virtual void LoadDeletedCardHistory() = 0;
        virtual void RebuildNewlyAcquiredOrderCounter() = 0;
        virtual void RebuildEquippedSlots(bool applyStats) = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual bool StatsApplied() const = 0;
        virtual void SetStatsApplied(bool applied) = 0;
        virtual void ApplyStatsToSystems(const ItemRef& card, bool archerRows) = 0;
        virtual void SaveAllCardLoadouts() = 0;

    protected:
        ~Host() = default;
    };

    // Nothing while a slot switch blocks writes or the cards are another slot's.
    static void Save(Host& host);
    static void Load(Host& host);
    // In the eternal slot: the worn loadout's empty slots get starter cards (saved at once).
    static void EnsureEternalStarterLoadout(Host& host);
    static ItemRef CreateEternalStarterItem(const Host& host, CardType type);
};
