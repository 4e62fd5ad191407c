#pragma once
// The three equipped slots under the card grid: the holders the cards' scene part makes (bow,
// armour, spell; a screen may have fewer) and the card view shown in each. Owned by the soul
// armory, which says which card a slot shows and with which template; included only by the
// soul cards' own sources (and their tests).
//
//   slots.AddHolder(holder);                               // the scene part, once per slot
//   slots.Rebuild(worn, prefab, eternal, onCard);          // every worn card's view anew
//   slots.Show(slot, prefab, card, eternal);               // one slot's view anew
//   if (Card* view = slots.CardView(slot)) ...
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine
class Card;
class Item;

class ArmoryEquippedSlots {
public:
    static constexpr size_t Count = 3;
    using ItemRef = std::shared_ptr<Item>;

    // ---- the holders ----
    void ClearHolders() { holders_.clear(); }
    void AddHolder(engine::RectTransform* holder);
    int HolderCount() const { return static_cast<int>(holders_.size()); }
    // None past the screen's holders.
    engine::RectTransform* Holder(int slot) const;

    // ---- the views ----
    engine::GameObject* View(int slot) const;
    Card* CardView(int slot) const;
    bool Shows(int slot) const { return View(slot) != nullptr; }
    // Every shown card view, slot by slot.
    void ForEachCardView(const std::function<void(int slot, Card& view)>& each) const;

    // The slot's view destroyed, then the card's made from the template under its holder
    // (none without a template or holder). An eternal-wave view hides its soul power and
    // wears the card's equipped rarity.
    void Show(int slot, engine::GameObject* prefab, const ItemRef& card, bool eternalWave);
    // Every view destroyed, then each worn card shown in its slot; onCard follows each
    // worn card's view, shown or not.
    void Rebuild(const std::array<ItemRef, Count>& worn, engine::GameObject* prefab, bool eternalWave,
                 const std::function<void(const ItemRef&)>& onCard);

private:
    void DestroyView(size_t slot);
    void DestroyViews();
    void MakeView(size_t slot, engine::GameObject* prefab, const ItemRef& card, bool eternalWave);

    std::vector<engine::Ref<engine::RectTransform>> holders_;
    std::array<engine::Ref<engine::GameObject>, Count> views_;
};
