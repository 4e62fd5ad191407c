/*
 * Keeps one card view per equipped slot by instantiating a template under that slot's holder and
 * destroying the old copy before a new one is made. Show redoes a single slot and Rebuild redoes
 * them all; both go through DestroyView and MakeView, so a slot whose view can't be made is left
 * empty. Readers get at the results by slot number, and numbers out of range give null.
 */
#include "cards/ArmoryEquippedSlots.h"

#include "cards/Card.h"
#include "cards/CardRecords.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void ArmoryEquippedSlots::AddHolder(engine::RectTransform* holder) { holders_.push_back(holder); }

// The limit is the number of holders added, while View is limited by Count, so a slot can be valid
// there and have no holder here. A slot of -1 gives null in both.
engine::RectTransform* ArmoryEquippedSlots::Holder(int slot) const {
    if (slot < 0 || slot >= HolderCount()) return nullptr;
    return holders_[static_cast<size_t>(slot)].get();
}

engine::GameObject* ArmoryEquippedSlots::View(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(Count)) return nullptr;
    return views_[static_cast<size_t>(slot)].get();
}

Card* ArmoryEquippedSlots::CardView(int slot) const {
    engine::GameObject* view = View(slot);
    return view ? view->GetComponent<Card>() : nullptr;
}

void ArmoryEquippedSlots::ForEachCardView(const std::function<void(int slot, Card& view)>& each) const {
    for (int i = 0; i < static_cast<int>(Count); ++i)
        if (Card* view = CardView(i)) each(i, *view);
}

void ArmoryEquippedSlots::Show(int slot, engine::GameObject* prefab, const ItemRef& card, bool eternalWave) {
    if (slot < 0 || slot >= static_cast<int>(Count)) return;
    const auto i = static_cast<size_t>(slot);
    DestroyView(i);
    MakeView(i, prefab, card, eternalWave);
}

void ArmoryEquippedSlots::Rebuild(const std::array<ItemRef, Count>& worn, engine::GameObject* prefab,
                                  bool eternalWave, const std::function<void(const ItemRef&)>& onCard) {
    // All slots are emptied first, so a slot with no worn card ends up without a view.
    DestroyViews();
    for (size_t i = 0; i < worn.size(); ++i) {
        const ItemRef& card = worn[i];
        if (!card) continue;
        MakeView(i, prefab, card, eternalWave);
        if (onCard) onCard(card);
    }
}

void ArmoryEquippedSlots::DestroyView(size_t slot) {
    if (views_[slot]) engine::Destroy(views_[slot].get());
    // Clearing the reference makes Shows false for the slot at once, and a repeated call finds
    // nothing to destroy.
    views_[slot] = nullptr;
}

void ArmoryEquippedSlots::DestroyViews() {
    for (size_t i = 0; i < Count; ++i) DestroyView(i);
}

void ArmoryEquippedSlots::MakeView(size_t slot, engine::GameObject* prefab, const ItemRef& card, bool eternalWave) {
    // A screen with fewer holders skips the missing views.
    if (!prefab || slot >= Count || slot >= holders_.size() || !holders_[slot]) return;
    engine::GameObject* copy = engine::Instantiate(prefab, &holders_[slot]->transform(), false);
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->SetActive(true);
    if (Card* view = copy->GetComponent<Card>()) {
        // The item's stats go in first, then the eternal-wave settings, and the card is shown last
        // with both in place.
        view->SetStatsFromItem(card);
        view->suppressSoulPowerDisplay = eternalWave;
        if (eternalWave) view->cardRarity = CardRecords::GetEquippedViewRarity(card.get());
        view->ShowCardImmediately();
    }
    views_[slot] = copy;
}
