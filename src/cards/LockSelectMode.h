#pragma once
// Lock-select mode: whether it is on, and each card toggled in it with its lock from before
// the mode, so leaving it any way but the end-lock button puts every lock back, and a save
// made while it is on stores only confirmed locks. On the screen, the grid's cells and the
// equipped slots' views show a lock circle while it is on; the end-lock button keeps the
// changes and saves them. Owned by the soul armory, which is its Host on the screen's
// calls; included only by the soul cards' own sources (and their tests).
//
//   mode.Start();
//   mode.Toggle(card);                       // its lock from before the mode is kept
//   mode.Revert([&](const ItemRef& c) { ...show c's lock... });  mode.End();
//   mode.Enter(host);  mode.ToggleCell(cell);  mode.Leave(host, /*apply*/ true);
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ArmoryButtons;
class ArmoryEquippedSlots;
class Card;
class InventoryCardUI;
class Item;

class LockSelectMode {
public:
    using ItemRef = std::shared_ptr<Item>;

    // What the screen's calls ask of the armory.
    class Host {
    public:
        virtual const ArmoryButtons& Buttons() const = 0;
        virtual const std::vector<InventoryCardUI*>& InventoryCells() const = 0;
        // The worn cards, and the equipped slots with the card view each shows.
        virtual const std::array<ItemRef, 3>& WornCards() const = 0;
        virtual const ArmoryEquippedSlots& EquippedSlots() const = 0;
        virtual int GetCurrentEquippedSlotIndex(const ItemRef& card) const = 0;
        virtual ItemRef SelectedCard() const = 0;
        virtual bool IsCardViewVisible() const = 0;
        virtual void EndMultiSelectMode() = 0;
        virtual void UpdateExtractAllButtonState() = 0;
        virtual void SaveAllCardLoadouts() = 0;

    protected:
        ~Host() = default;
    };

    bool Active() const { return active_; }
    size_t ChangedCount() const { return before_.size(); }
    // On, with nothing changed yet.
    void Start();
    // Off, the changes forgotten (kept as they stand on the cards).
    void End();
    // The card's lock flipped; its lock from before the mode is remembered once.
    void Toggle(const ItemRef& card);
    // Every changed card's lock put back, in the order changed, `shown` told of each.
    void Revert(const std::function<void(const ItemRef&)>& shown);
    // `save` runs with the changed cards' locks from before the mode, then they are shown again.
    void SaveWithoutPending(const std::function<void()>& save);

    // --- on the screen ---
    // Multi-select ends; every cell and worn slot shows its circle with its lock.
    void Enter(Host& host);
    void ToggleCell(InventoryCardUI* cell);
    void ToggleSlot(Host& host, int slot);
    // Kept (the icons follow, then saved) or put back; the circles go and the buttons return.
    // Does nothing while the mode is off.
    void Leave(Host& host, bool apply);
    // The stored armory never holds a lock the player has not confirmed.
    void SaveConfirmed(Host& host);

private:
    bool active_ = false;
    std::vector<std::pair<ItemRef, bool>> before_;
};
