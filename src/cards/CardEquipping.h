#pragma once
// Equipping and unequipping soul cards from the detail view: equip puts the shown card in its
// kind's slot of the worn loadout (the card there first comes out with its stats), unequip
// takes it out, each then saves; in the deleted-cards view the button restores the card, in
// the eternal slot it applies it (an artifact goes to the upgrade tab's offer panel). No state
// of its own: the armory is its Host, handed on each call. Included only by the soul cards'
// own sources (and their tests).
#include <memory>

#include "cards/CardLoadouts.h"

class ArmoryButtons;
class ArmoryGrid;
class ArmoryHooks;
class Item;

class CardEquipping {
public:
    using ItemRef = std::shared_ptr<Item>;

    class Host {
    public:
        virtual CardLoadouts& Loadouts() = 0;
        virtual const ArmoryButtons& Buttons() const = 0;
        virtual const ArmoryHooks& Hooks() const = 0;
        virtual ArmoryGrid& Grid() = 0;
        virtual ItemRef SelectedCard() const = 0;
        virtual int GetCurrentEquippedSlotIndex(const ItemRef& card) const = 0;
        virtual void EndLockSelectMode(bool apply) = 0;
        virtual void EnsureLoadoutCapacity(int count) = 0;
        virtual void ApplyStatsToSystems(const ItemRef& card, bool archerRows) = 0;
        virtual void RemoveStatsFromSystems(const ItemRef& card) = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual void RebuildEquippedSlots(bool applyStats) = 0;
        virtual void ClearSingleSelectionAndPreview() = 0;
        virtual void SaveAllCardLoadouts() = 0;
        virtual bool RestoreDeletedCard(const ItemRef& card) = 0;
        virtual bool TryApplyEternalInventoryItem(const ItemRef& card, bool updateUi) = 0;

    protected:
        ~Host() = default;
    };

    // The equip button: the shown card equipped (or restored, or applied), the view closed, saved.
    static void OnEquipButton(Host& host);
    // The unequip button (none in the eternal slot): the shown worn card out, the view closed, saved.
    static void OnUnequipButton(Host& host);
    // Into the worn loadout's slot, its stats in; the grid and the slots redrawn. Not saved.
    static void Equip(Host& host, const ItemRef& card, int slot);
    // The worn loadout's card of the slot out with its stats. Not saved.
    static void Unequip(Host& host, int slot);
    // An artifact is used from the upgrade tab, where the offer panel flies out of the flask.
    static void OpenArtifactOffer(Host& host);
};
