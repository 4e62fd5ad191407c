#pragma once
// A summon button of the summoning panel: its soul-shard price (the label it is handed), pressable
// only while the player can pay and summoning is open; while locked a tap (which arrives even
// on a disabled button) says at which world summoning opens.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
class Label;
}  // namespace engine
class CurrencyManager;
class PetManagerBody;

class DrawPetButton : public engine::Behaviour<DrawPetButton>, public engine::IPointerClickHandler {
public:
    int numberOfPets = 1;
    int cost = 0;
    engine::Ref<engine::Label> costText;
    engine::Ref<PetManagerBody> petManager;
    float lockedTooltipDuration = 1.8f;
    engine::Color lockedTooltipBackground{0.08f, 0.08f, 0.08f, 0.9f};
    engine::Color lockedTooltipTextColor{0.98f, 0.96f, 0.9f, 1};
    engine::Ref<CurrencyManager> currencyManager;
    engine::Ref<engine::Button> button;

    void OnButtonClicked();
    void SetCost(int newCost);
    void SetDrawCount(int newCount);
    void RefreshCostText();
    void UpdateButtonInteractivity(int current);
    bool IsPetSummoningUnlocked() const;
    void ShowLockedTooltip();
    std::string BuildLockedTooltipText() const;
    bool TrySubscribeToSoulShardChanges();
    void HandleSoulShardsChanged(int current);
    void HandleWorldNumberChanged(int world);

    void OnPointerClick(engine::PointerEventData& e) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Routine WaitForCurrencyManager();
    engine::Subscription clickSub_, worldSub_, shardsSub_;
};
