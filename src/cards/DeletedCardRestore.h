#pragma once
// The deleted-card history's rules around its list: the restore window (the designer's days,
// at least one), what the grid says of the time left, the writes (none while a slot switch
// blocks them, expired entries dropped on load and before each record) and the restore, which
// pays back exactly what the extraction paid (gold in the eternal slot) before the card comes
// back; a card past its window, lost or already owned again only leaves the list. Also the
// deleted-cards button, which turns the grid's deleted view on and off. No state of its own:
// the armory is its Host, handed on each call. Included only by the soul cards' own sources
// (and their tests).
#include <memory>
#include <string>

#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"

class ArmoryButtons;
class ArmoryGrid;
class CardInventory;
class DeletedCardHistory;
class Item;
struct SoulArmoryTuning;

class DeletedCardRestore {
public:
    using ItemRef = std::shared_ptr<Item>;

    class Host {
    public:
        virtual const SoulArmoryTuning& ArmoryTuning() const = 0;
        virtual DeletedCardHistory& History() = 0;
        virtual const DeletedCardHistory& DeletedCards() const = 0;
        virtual bool IsShowingDeletedCards() const = 0;
        virtual const engine::BigDouble& TotalSoulPower() const = 0;
        virtual void UpdateSoulPowerText(const engine::BigDouble& total) = 0;
        virtual CardInventory& Inventory() = 0;
        virtual bool InventoryContainsItemByIdentity(const ItemRef& card) const = 0;
        virtual bool IsItemEquippedInAnyLoadout(const ItemRef& card) const = 0;
        virtual void SaveAllCardLoadouts() = 0;
        // the screen
        virtual const ArmoryButtons& Buttons() const = 0;
        virtual ArmoryGrid& Grid() = 0;
        virtual void EndLockSelectMode(bool apply) = 0;
        virtual void ClearSingleSelectionAndPreview() = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual void UpdateFilterButtonVisuals() = 0;
        virtual void UpdateDeletedCardsButtonState() = 0;

    protected:
        ~Host() = default;
    };

    static engine::TimeSpan Window(const SoulArmoryTuning& tuning);
    // "1d 23h left", "Expired", or nothing outside the deleted view or for a card not listed.
    static std::string RemainingTimeLabel(const Host& host, const ItemRef& card);

    // The stored list afresh, its expired entries dropped (and written when any went).
    static void Load(Host& host);
    // Nothing while a slot switch blocks writes.
    static void Save(Host& host);
    // True when any entry went.
    static bool PurgeExpired(Host& host, bool saveIfChanged);
    static void Record(Host& host, const ItemRef& item, const engine::BigDouble& soulPowerRefund,
                       const engine::BigDouble& goldRefund, bool eternalReward, bool saveImmediately);
    // True when the card came back (paid for); its entry goes either way once found.
    static bool Restore(Host& host, const ItemRef& card);

    // The deleted-cards button: the grid between its cards and the deleted ones.
    static void ToggleDeletedView(Host& host);
};
