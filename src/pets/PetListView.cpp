/*
 * Binds owned pets to pooled cards and routes taps back to the caller. Bind configures cards by
 * position; a tap then runs HandleItemSelected, which moves the highlight and calls the stored
 * callback. SetFusionMode keeps allowSelectionHighlight and fusionModeActive opposite, so the list
 * shows either a selection or fusion marks.
 */
#include "pets/PetListView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetListItemView.h"

// The clone drops the card references and callback, which belong to the source view, so its first
// Bind builds cards under its own content root.
void PetListView::OnCloned(const engine::CloneMap& map) {
    contentRoot = map.Map(contentRoot);
    activeItems.clear();
    cachedOnSelected = nullptr;
}

void PetListView::Bind(const std::vector<PetInstanceRef>& pets, Callback onSelected, const PetInstanceRef& preselect) {
    cachedOnSelected = std::move(onSelected);
    if (!itemPrefab || !contentRoot) {
        engine::Log::Warning("PetListView is missing references.");
        return;
    }
    // The pool only grows. Five cards bound to three pets switch off the last two; a later bind of
    // seven pets reuses all five and makes two more.
    EnsureItemPool(pets.size());
    for (size_t i = 0; i < activeItems.size(); ++i) {
        PetListItemView* item = activeItems[i].get();
        if (!item) continue;
        const bool on = i < pets.size();
        if (item->gameObject()->activeSelf() != on) item->gameObject()->SetActive(on);
        if (!on) continue;
        item->Configure(pets[i], [this](const PetInstanceRef& p) { HandleItemSelected(p); }, false);
        item->SetSelected(preselect && preselect == pets[i] && allowSelectionHighlight);
        // Runs after Configure because the fusion predicates are asked about the pet the card now
        // holds.
        ApplyFusionState(item);
    }
    currentSelected = allowSelectionHighlight ? preselect : nullptr;
}

void PetListView::EnsureItemPool(size_t count) {
    while (activeItems.size() < count) {
        engine::GameObject* copy = engine::Instantiate(itemPrefab->gameObject(), &contentRoot->transform(), false);
        copy->SetActive(true);
        activeItems.emplace_back(copy->GetComponent<PetListItemView>());
    }
}

void PetListView::HandleItemSelected(const PetInstanceRef& pet) {
    if (allowSelectionHighlight) SetSelectedPet(pet);
    if (cachedOnSelected) cachedOnSelected(pet);
}

void PetListView::SetSelectedPet(const PetInstanceRef& pet) {
    if (allowSelectionHighlight) {
        // An unchanged selection ends here, so a second tap on the highlighted card redraws
        // nothing, though HandleItemSelected still reports it.
        if (pet == currentSelected) return;
        currentSelected = pet;
        for (const auto& ref : activeItems)
            if (PetListItemView* item = ref.get(); item && item->gameObject()->activeSelf())
                item->SetSelected(pet && item->Instance() == pet);
        return;
    }
    currentSelected = nullptr;
    for (const auto& ref : activeItems)
        if (PetListItemView* item = ref.get(); item && item->gameObject()->activeSelf()) item->SetSelected(false);
}

void PetListView::SetFusionMode(bool active, Predicate eligibility, Predicate selectionPredicate) {
    fusionModeActive = active;
    fusionEligibility = std::move(eligibility);
    fusionSelection = std::move(selectionPredicate);
    // Turned off before SetSelectedPet so that the call takes its clearing branch and wipes every
    // active card, even when currentSelected is already null. Leaving fusion mode restores no
    // earlier selection.
    allowSelectionHighlight = !active;
    if (active) SetSelectedPet(nullptr);
    RefreshFusionIndicators();
}

void PetListView::RefreshFusionIndicators() {
    for (const auto& ref : activeItems) ApplyFusionState(ref.get());
}

void PetListView::ApplyFusionState(PetListItemView* item) const {
    if (!item) return;
    if (item->gameObject()->activeSelf() && fusionModeActive) {
        const PetInstanceRef& copy = item->Instance();
        // Without an eligibility test every pet may be picked; without a selection test none is
        // marked.
        const bool eligible = fusionEligibility ? fusionEligibility(copy) : true;
        const bool marked = fusionSelection ? fusionSelection(copy) : false;
        item->SetFusionState(true, eligible, marked);
    } else {
        item->SetFusionState(false, true, false);
    }
}

PetListItemView* PetListView::GetFirstVisibleItem() const {
    // activeInHierarchy also rules out cards under a hidden parent, so a hidden list yields null.
    for (const auto& ref : activeItems)
        if (PetListItemView* item = ref.get(); item && item->gameObject()->activeInHierarchy() && item->Instance())
            return item;
    return nullptr;
}
