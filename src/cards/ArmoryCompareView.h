#pragma once
// The compare view beside the detail view: the view and the content its card goes in (the
// cards' scene part hands them over, else they are found under the card view by the name
// "CompareView"), the copy of the equipped card it shows, and whether the extract, upgrade
// and compare buttons it covers were shown, given back once it closes. Owned by the soul
// armory, which picks the card and puts the buttons back; included only by the soul cards'
// own sources (and their tests).
//
//   compare.FindViews(cardView);
//   compare.RememberCovered({extract, upgrade, compareButton});
//   if (!compare.Open(cardTemplate, equipped)) ...close...;
//   compare.CloseView();  if (auto was = compare.TakeCovered()) ...show them again...
#include <memory>
#include <optional>
#include <string>

#include "cards/RememberedVisibility.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine
class Item;

class ArmoryCompareView {
public:
    using ItemRef = std::shared_ptr<Item>;
    using Covered = RememberedVisibility<3>::Shown;  // extract, upgrade, compare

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
    engine::Ref<engine::GameObject> view_;
    engine::Ref<engine::RectTransform> container_;
    engine::Ref<engine::GameObject> instance_;
    RememberedVisibility<3> covered_;
};
