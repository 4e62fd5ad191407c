#pragma once
// The reward of an ended eternal-wave window: "#3 / 120" with the stones, pulsing, and a
// claim button; or "Reward Claimed!", "No placement reward this window." or, before the
// board client is there, "Resolving results…". Follows the client's reward event. A
// container left empty is simply not shown (the event panel's box is only the pending one).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine
class LeaderboardManager;

class EternalWaveRewardPanelView : public engine::Behaviour<EternalWaveRewardPanelView> {
public:
    enum class State { OfflineOrResolving, NoReward, Pending, Claimed };
    static constexpr const char* BondingStoneRewardFormat = "+{0} <sprite name=\"BondingStoneSymbol\">";

    engine::Ref<engine::GameObject> pendingContainer, claimedContainer, noRewardContainer, offlineContainer;
    engine::Ref<engine::Label> placementText, rewardAmountText, claimButtonLabel, claimedHeadlineText, noRewardText,
        offlineText;
    engine::Ref<engine::Button> claimButton;
    std::string placementFormat = "#{0} / {1}";
    std::string rewardFormat = BondingStoneRewardFormat;
    std::string claimedHeadline = "Reward Claimed!";
    std::string noRewardMessage = "No placement reward this window.";
    std::string offlineMessage = "Resolving results\xE2\x80\xA6";
    std::string claimLabel = "Claim";
    engine::Color pendingAccentColor{1, 0.84f, 0, 1};
    engine::Color claimedAccentColor{0.35f, 0.85f, 0.45f, 1};
    engine::Color noRewardColor{0.7f, 0.7f, 0.7f, 1};
    engine::Color offlineColor{0.6f, 0.6f, 0.7f, 1};
    float pulseDuration = 0.8f;
    float pulseScale = 1.06f;
    float claimFeedbackDuration = 0.4f;

    State state() const { return state_; }
    void Refresh();
    void ForceState(State state) { ApplyState(state); }
    // The designer's format, unless blank or naming the stones in words: then the symbol's.
    std::string GetRewardFormat() const;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Bind();
    void ApplyState(State state);
    void OnClaimClicked();
    void PlayClaimFeedback();
    State state_ = State::OfflineOrResolving;
    LeaderboardManager* source_ = nullptr;
    engine::Subscription sourceSub_, claimSub_;
    float pulseClock_ = 0;
};
