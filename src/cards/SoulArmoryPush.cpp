// The three equipped slot views: the worn cards' views in their holders.
#include <algorithm>
#include <functional>
#include <string>

#include "cards/Card.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

using ItemRef = SoulArmoryManagerBody::ItemRef;

engine::GameObject* SoulArmoryManagerBody::ResolveCardStatsPrefab() const {
    return templates_.ForSlots(IsEternalWaveActive());
}

void SoulArmoryManagerBody::RebuildEquippedSlots(bool applyStats) {
    // Every old view is destroyed and its entry set to null first, so a slot without a worn card
    // ends up with no view.
    for (engine::Ref<engine::GameObject>& view : equippedCardInstances) {
        if (view) engine::Destroy(view.get());
        view = nullptr;
    }
    engine::GameObject* prefab = ResolveCardStatsPrefab();
    for (size_t i = 0; i < loadouts_.Worn().size(); ++i) {
        const ItemRef& card = loadouts_.Worn()[i];
        if (!card) continue;
        // A screen with fewer holders skips the missing views.
        if (prefab && i < equippedCardSlots.size() && equippedCardSlots[i]) {
            engine::GameObject* copy = engine::Instantiate(prefab, &equippedCardSlots[i]->transform(), false);
            copy->transform().SetLocalPosition({0, 0, 0});
            copy->SetActive(true);
            if (Card* view = copy->GetComponent<Card>()) {
                view->SetStatsFromItem(card);
                view->suppressSoulPowerDisplay = IsEternalWaveActive();
                // During a wave the displayed rarity replaces the one set from the item, so it
                // must come after SetStatsFromItem and before the card is shown.
                if (IsEternalWaveActive()) view->cardRarity = GetEquippedViewRarity(card.get());
                view->ShowCardImmediately();
            }
            equippedCardInstances[i] = copy;
        }
        // This stands outside the holder check, so a worn card counts even when it has no view.
        // Pass true only when the worn cards' stats aren't applied yet, or they are added twice.
        if (applyStats) ApplyStatsToSystems(card);
    }
    // The worn cards may have changed under an open detail view, so its compare button is worked
    // out again.
    if (IsCardViewVisible()) RefreshCompareButtonState(currentlySelectedItemInInventory);
}
