#pragma once
// The owned pets as a column of cards: one highlighted card as the selection, or, in fusion
// marking, every card showing whether it may be picked and whether it is. Cards are made
// from the template as needed and never destroyed; a rebind reuses them in order.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "pets/PetRecords.h"

namespace engine {
class RectTransform;
}
class PetListItemView;

class PetListView : public engine::Behaviour<PetListView> {
public:
    using Predicate = std::function<bool(const PetInstanceRef&)>;
    using Callback = std::function<void(const PetInstanceRef&)>;

    engine::Ref<engine::RectTransform> contentRoot;
    engine::Ref<PetListItemView> itemPrefab;
    std::vector<engine::Ref<PetListItemView>> activeItems;
    PetInstanceRef currentSelected;
    Callback cachedOnSelected;
    bool allowSelectionHighlight = true;
    bool fusionModeActive = false;
    Predicate fusionEligibility, fusionSelection;

    void Bind(const std::vector<PetInstanceRef>& pets, Callback onSelected, const PetInstanceRef& preselect);
    void SetSelectedPet(const PetInstanceRef& pet);
    void SetFusionMode(bool active, Predicate eligibility, Predicate selectionPredicate);
    void RefreshFusionIndicators();
    PetListItemView* GetFirstVisibleItem() const;
    void HandleItemSelected(const PetInstanceRef& pet);

    void OnCloned(const engine::CloneMap& map) override;

private:
    void EnsureItemPool(size_t count);
    void ApplyFusionState(PetListItemView* item) const;
};
