#pragma once
// The eternal stat tab's reset button: every bought level sold back for a full refund of the
// eternal souls, for 100 soul shards, after a question.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class ConfirmationPanel;
class CurrencyManager;
class EternalStatsManager;
class PrestigeManager;
namespace engine {
class Button;
}

class EternalStatsResetController : public engine::Behaviour<EternalStatsResetController> {
public:
    static constexpr int ResetSoulShardCost = 100;
    static constexpr const char* SoulShardSpriteTag = "<sprite name=\"SoulShardCurrency\"/>";

    engine::Ref<ConfirmationPanel> confirmationPanel;
    engine::Ref<EternalStatsManager> eternalStatsManager;
    engine::Ref<PrestigeManager> prestigeManager;
    engine::Ref<CurrencyManager> currencyManager;
    engine::Ref<engine::Button> resetButton;

    void RequestReset();
    void ConfirmReset();
    bool HasStatsToReset() const;
    bool HasResetCost() const;
    void ShowNotEnoughSoulShardsDialog();
    void UpdateResetButtonState();
    void ResolveReferences();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::SubscriptionSet subs_;
};
