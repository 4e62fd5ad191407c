#pragma once
// The detail view of a tapped card: the card chosen to show, the view and the container its
// large card goes in (the cards' scene part hands them over), the card view shown there,
// whether it was made from the eternal inventory template, and the equipped row under it with
// whether that row was shown before the view hid it. A tap on a cell or a worn slot shows its
// card with the buttons that fit it (equip, unequip, extract, upgrade, restore in the
// deleted-cards view, apply in the eternal slot); the view fades in over the equipped row and
// gives the row back when it hides. Owned by the soul armory, which is its Host on the
// screen's calls; included only by the soul cards' own sources (and their tests).
//
//   detail.SetView(view, container);
//   detail.Show(host, card, /*useEternalTemplate*/ true);   // chosen, its view made and shown
//   detail.ChooseCell(host, cell);  detail.ChooseSlot(host, slot);  detail.Close(host);
//   if (engine::GameObject* shown = detail.ShownCardView()) ...
#include <array>
#include <memory>

#include "cards/RememberedVisibility.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine
class ArmoryButtons;
class ArmoryEquippedSlots;
class ArmoryGrid;
class ArmoryLvlUpScreen;
class Card;
class CardViewTemplates;
class DeletedCardHistory;
class InventoryCardUI;
class Item;
struct SoulArmoryTuning;

class ArmoryDetailView {
public:
    using ItemRef = std::shared_ptr<Item>;

    // What the screen's calls ask of the armory.
    class Host {
    public:
        virtual const SoulArmoryTuning& ScreenTuning() const = 0;
        virtual const ArmoryButtons& Buttons() const = 0;
        virtual const CardViewTemplates& Templates() const = 0;
        virtual ArmoryGrid& Grid() = 0;
        virtual const DeletedCardHistory& DeletedCards() const = 0;
        virtual const ArmoryLvlUpScreen& LvlUp() const = 0;
        virtual void OnAbortUpgradeClicked() = 0;
        virtual void CloseCompareView() = 0;
        virtual void RefreshCompareButtonState(const ItemRef& card) = 0;
        virtual void EndMultiSelectMode() = 0;
        virtual void ClearNewCardState(const ItemRef& card) = 0;
        virtual bool IsItemEquippedInAnyLoadout(const ItemRef& card) const = 0;
        virtual int GetCurrentEquippedSlotIndex(const ItemRef& card) const = 0;
        virtual bool CanApplyEternalInventoryItem(const ItemRef& card, bool includeArtifacts) const = 0;
        // The worn cards, and the slots' views (a slot shows the card its view was made for).
        virtual const std::array<ItemRef, 3>& WornCards() const = 0;
        virtual const ArmoryEquippedSlots& EquippedSlots() const = 0;

    protected:
        ~Host() = default;
    };

    // --- on the screen ---
    // The cell chosen alone and its card shown (the eternal template unless the deleted-cards
    // view shows); the chosen cell again closes the view.
    void ChooseCell(Host& host, InventoryCardUI* cell);
    // A worn slot's card shown (multi-select ends); the shown one again closes the view.
    void ChooseSlot(Host& host, int slot);
    // The card chosen, its view made from its template (a copy or from the template's pool)
    // and shown, with the buttons that fit it; nothing shown without a template or container.
    void Show(Host& host, const ItemRef& item, bool useEternalTemplate);
    // In: the equipped row hidden (its state remembered) and the view faded in; out: the
    // compare view closed, its buttons hidden and the row given back.
    void SetShown(Host& host, bool shown);
    // Hidden, nothing chosen, the made view cleared away.
    void Close(Host& host);
    // The grid's lone choice cleared too.
    void ClearChoice(Host& host);
    // The close button (refused in the Lvl Up mode): the detail buttons hide too.
    void OnCloseButton(Host& host);
    // The card view shown (the container's first child)'s card, if it has one.
    Card* ShownCard() const;

    // The card the player chose (in the grid or a slot), kept while the view shows it.
    const ItemRef& Selected() const { return selected_; }
    void Select(const ItemRef& card) { selected_ = card; }

    void SetView(engine::GameObject* view, engine::RectTransform* container);
    engine::GameObject* View() const { return view_.get(); }
    engine::RectTransform* Container() const { return container_.get(); }
    bool Visible() const;

    // The card view made for the shown card.
    engine::GameObject* Instance() const { return instance_.get(); }
    void SetInstance(engine::GameObject* instance);
    // The made view back to its pool (or destroyed), none shown.
    void ClearInstance();
    // The container's first child: the view the flash and the extraction play on.
    engine::GameObject* ShownCardView() const;

    bool UsesEternalTemplate() const { return usesEternalTemplate_; }
    void SetUsesEternalTemplate(bool uses) { usesEternalTemplate_ = uses; }

    // The equipped row the view covers: handed over, else the slots' holders' parent, else
    // the view's sibling named "EquippedView" (or the older "EquipedView").
    engine::GameObject* EquippedRoot() const { return equippedRoot_.get(); }
    void FindEquippedRoot(const ArmoryEquippedSlots& slots);
    void SetEquippedRoot(engine::GameObject* root);
    RememberedVisibility<1>& EquippedRowShown() { return equippedRowShown_; }

private:
    ItemRef selected_;
    engine::Ref<engine::GameObject> view_;
    engine::Ref<engine::RectTransform> container_;
    engine::Ref<engine::GameObject> instance_;
    bool usesEternalTemplate_ = false;
    engine::Ref<engine::GameObject> equippedRoot_;
    RememberedVisibility<1> equippedRowShown_;
};
