#pragma once
// A draw button of the bow or the cape tab: shows its soul-shard cost (or "FREE" while
// the onboarding guide offers the first draw), is clickable only while the shards
// cover the cost, and asks its collection for the draw.
#include <string>

#include "armory/ItemTraits.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

template <class Traits>
class DrawItemButton : public engine::Cloneable<DrawItemButton<Traits>> {
public:
    using Manager = typename Traits::Manager;
    static constexpr const char* FreeCostLabel = "FREE";

    int numberOfItems = 1;
    int cost = 0;  // negative counts as 0
    engine::Ref<engine::Label> costText;
    engine::Ref<Manager> manager;
    engine::Ref<engine::Button> button;

    void OnButtonClicked();
    void SetCost(int newCost);
    int GetEffectiveCost() const;
    bool IsIntroGuidedDrawFree() const;
    void RefreshCostText();
    void HandleShardsChanged(int currentShards);
    // The first label under an object whose name starts with "CostPanel" (any case).
    engine::Label* FindCostText() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    DrawItemButton() = default;
    DrawItemButton(const DrawItemButton& other);

private:
    // Its Update only brings the cost label and the button's look round when the guide's
    // free draw comes or goes; the click asks for the cost afresh.
    unsigned ShownOnlyPhases() const override { return engine::Component::kUpdatePhase; }
    engine::Routine WaitForCurrencyHolder();
    bool lastIntroFreeState_ = false;
    engine::Subscription clickSub_, shardsSub_;
};

using DrawBowButton = DrawItemButton<BowTraits>;
using DrawArmorButton = DrawItemButton<ArmorTraits>;
