#pragma once
// A draw button of the spell screen: its soul-shard price (or "FREE" while the intro guide
// offers the first draw), enabled only when the player can pay; a tap draws a fixed number
// of spells.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class Label;
}  // namespace engine
class SpellManager;

class DrawSpellButton : public engine::Behaviour<DrawSpellButton> {
public:
    static constexpr std::string_view FreeCostLabel = "FREE";

    int numberOfSpells = 1;
    int cost = 0;
    engine::Ref<engine::Label> costText;
    engine::Ref<SpellManager> spellManager;
    engine::Ref<engine::Button> button;
    bool lastIntroFreeState = false;

    void RefreshCostText();
    bool IsIntroGuidedDrawFree() const;
    int GetEffectiveCost() const;
    void HandleShardsChanged(int balance);
    void OnButtonClicked();
    void SetCost(int newCost);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void FindCostText();
    void ApplyCurrentBalance();
    engine::Subscription clickSub_, shardsSub_;
    bool followingShards_ = false;
    int shownCost_ = -1;
    bool shownFree_ = false;
};
