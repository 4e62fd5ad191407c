#pragma once
// The compare view beside the detail view: the view and the content its card goes in (the
// cards' scene part hands them over, else they are found under the card view by the name
// "CompareView"), the copy of the equipped card it shows, and whether the extract, upgrade
// and compare buttons it covers were shown, given back once it closes. Its Compare button
// (the screen's, else the equip button's neighbour of that name, else a copy of the equip
// button beside it) shows only for a card whose kind has another card worn, outside the Lvl
// Up mode. Owned by the soul armory, which is its Host on the screen's calls; included only
// by the soul cards' own sources (and their tests).
//
//   compare.FindViews(cardView);
//   compare.RememberCovered({extract, upgrade, compareButton});
//   if (!compare.Open(cardTemplate, equipped)) ...close...;
//   compare.CloseView();  if (auto was = compare.TakeCovered()) ...show them again...
//   compare.Setup(host);  compare.RefreshButton(host, card);  compare.Toggle(host);
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "cards/RememberedVisibility.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine
class ArmoryButtons;
class Item;

class ArmoryCompareView {
public:
    using ItemRef = std::shared_ptr<Item>;
    using Covered = RememberedVisibility<3>::Shown;  // extract, upgrade, compare

    // What the screen's calls ask of the armory.
    class Host {
    public:
        virtual ArmoryButtons& Buttons() = 0;
        virtual const ArmoryButtons& Buttons() const = 0;
        virtual const std::array<ItemRef, 3>& WornCards() const = 0;
        virtual ItemRef SelectedCard() const = 0;
        virtual bool IsCardViewVisible() const = 0;
        virtual bool IsInUpgradeMode() const = 0;
        // The detail view's neighbours found (this view among them) where none were handed over.
        virtual void EnsureDetailViewReferences() = 0;
        // The template the equipped slots' views take.
        virtual engine::GameObject* ResolveCardStatsPrefab() const = 0;
        // Kept with the armory's other taps.
        virtual void KeepScreenTap(engine::Subscription tap) = 0;

    protected:
        ~Host() = default;
    };

    // --- on the screen ---
    // The neighbours found, the Compare button found or made and bound, both hidden.
    void Setup(Host& host);
    // The worn card of the card's kind when it is another card.
    static bool TryGetComparableEquippedItem(const Host& host, const ItemRef& card, ItemRef& equipped);
    // Shown for a comparable card outside the Lvl Up mode; the view closes otherwise.
    void RefreshButton(Host& host, const ItemRef& card);
    // The Compare button's tap: open beside the detail view's card, or closed again.
    void Toggle(Host& host);
    void OpenForSelected(Host& host);
    // Hidden, its card gone, and the buttons it covered shown again while they still fit.
    void Close(Host& host);

    void SetView(engine::GameObject* view, engine::RectTransform* container);
    engine::GameObject* View() const { return view_.get(); }
    engine::RectTransform* Container() const { return container_.get(); }
    engine::GameObject* CardInstance() const { return instance_.get(); }

    // The view under the card view, and its scroll content (else the view itself), where none
    // was handed over.
    void FindViews(engine::GameObject* cardView);
    static engine::GameObject* FindChildRecursive(engine::GameObject* root, const std::string& name);
    bool Visible() const;
    void Hide() const;
    // Shown with a copy of the template showing the equipped card; false when the copy has no
    // card view (the copy is gone again, the view still shown).
    bool Open(engine::GameObject* cardTemplate, const ItemRef& equipped);
    // Hidden, its card gone.
    void CloseView();

    // What the view covered, remembered at its first opening and given back once.
    bool CoveredStored() const { return covered_.Stored(); }
    void RememberCovered(const Covered& shown) { covered_.Remember(shown); }
    std::optional<Covered> TakeCovered() { return covered_.Take(); }

private:
    static void CreateButton(ArmoryButtons& buttons);
    static void PositionButton(const ArmoryButtons& buttons);
    void HideCoveredButtons(Host& host);
    void RestoreCoveredButtons(Host& host);

    engine::Ref<engine::GameObject> view_;
    engine::Ref<engine::RectTransform> container_;
    engine::Ref<engine::GameObject> instance_;
    RememberedVisibility<3> covered_;
};
