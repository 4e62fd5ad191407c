#pragma once
// The detail view of a tapped card: the card chosen to show, the view and the container its
// large card goes in (the cards' scene part hands them over), the card view shown there, whether it was made from
// the eternal inventory template, and the equipped row under it with whether that row was
// shown before the view hid it. Owned by the soul armory, which fills and empties it;
// included only by the soul cards' own sources (and their tests).
//
//   detail.SetView(view, container);
//   detail.SetInstance(copy);  ...  detail.ClearInstance();   // back to its pool, or gone
//   if (engine::GameObject* shown = detail.ShownCardView()) ...
#include <memory>

#include "cards/RememberedVisibility.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine
class ArmoryEquippedSlots;
class Item;

class ArmoryDetailView {
public:
    using ItemRef = std::shared_ptr<Item>;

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
