#include "leaderboards/EternalWaveRewardPanelView.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "leaderboards/LeaderboardManager.h"

namespace {

void Show(engine::GameObject* g, bool on) {
    if (g && g->activeSelf() != on) g->SetActive(on);
}

std::string Fill(std::string format, const std::string& a, const std::string& b = {}) {
    for (auto [tag, value] : {std::pair{std::string("{0}"), a}, std::pair{std::string("{1}"), b}})
        for (size_t at; (at = format.find(tag)) != std::string::npos;) format.replace(at, tag.size(), value);
    return format;
}

}  // namespace

void EternalWaveRewardPanelView::Bind() {
    LeaderboardManager* now = LeaderboardManager::Instance && LeaderboardManager::Instance->IsAlive() ? LeaderboardManager::Instance : nullptr;
    if (now == source_) return;
    sourceSub_ = {};
    source_ = now;
    if (source_) sourceSub_ = source_->OnEternalWaveRewardStateChanged.Subscribe([this] { Refresh(); });
}

void EternalWaveRewardPanelView::OnEnable() {
    if (engine::Button* b = claimButton.get()) claimSub_ = b->onClick.Subscribe([this] { OnClaimClicked(); });
    if (engine::Label* tiers = tiersText.get()) {
        std::string text = "Rewards:";
        if (LeaderboardManager* lb = LeaderboardManager::Instance)
            for (const auto& t : lb->GetEternalWaveRewardTiers())
                text += fmt::format("  {} <sprite name=\"BondingStoneSymbol\">{}", t.Label, t.BondingStones);
        tiers->SetText(text);
    }
    Refresh();
}

void EternalWaveRewardPanelView::OnDisable() {
    claimSub_ = {};
    sourceSub_ = {};
    source_ = nullptr;
}

void EternalWaveRewardPanelView::Refresh() {
    Bind();
    if (!source_) {
        ApplyState(State::OfflineOrResolving);
        return;
    }
    LeaderboardManager::PendingEternalWaveReward reward;
    if (source_->TryGetPendingEternalWaveReward(reward)) {
        ApplyState(State::Pending);
        if (engine::Label* p = placementText.get()) p->SetText(Fill(placementFormat, std::to_string(reward.Rank), std::to_string(reward.TotalPlayers)));
        if (engine::Label* a = rewardAmountText.get()) {
            a->SetText(fmt::format("+{} <sprite name=\"BondingStoneSymbol\">", reward.RewardAmount));
            a->color = pendingAccentColor;
        }
        if (engine::Button* b = claimButton.get()) b->interactable = true;
        return;
    }
    if (state_ != State::Claimed) ApplyState(State::NoReward);
}

void EternalWaveRewardPanelView::ApplyState(State state) {
    state_ = state;
    pulseClock_ = 0;
    if (engine::Label* a = rewardAmountText.get()) a->transform().SetLocalScale({1, 1, 1});
    Show(pendingContainer.get(), state == State::Pending);
    Show(claimedContainer.get(), state == State::Claimed);
    Show(noRewardContainer.get(), state == State::NoReward);
    Show(offlineContainer.get(), state == State::OfflineOrResolving);
    if (state == State::OfflineOrResolving) {
        if (engine::Label* t = offlineText.get()) {
            t->SetText(offlineMessage);
            t->color = offlineColor;
        }
        if (engine::Button* b = claimButton.get()) b->interactable = false;
    } else if (state == State::NoReward) {
        if (engine::Label* t = noRewardText.get()) {
            t->SetText(noRewardMessage);
            t->color = noRewardColor;
        }
    } else if (state == State::Claimed) {
        if (engine::Label* t = claimedHeadlineText.get()) {
            t->SetText(claimedHeadline);
            t->color = claimedAccentColor;
        }
    }
}

void EternalWaveRewardPanelView::OnClaimClicked() {
    if (!source_ || state_ != State::Pending) return;
    if (!source_->ClaimPendingEternalWaveReward()) return;
    if (engine::Button* b = claimButton.get()) b->interactable = false;
    ApplyState(State::Claimed);
}

void EternalWaveRewardPanelView::Update() {
    if (state_ != State::Pending) {
        if (!source_ && LeaderboardManager::Instance) Refresh();  // the client came up
        return;
    }
    engine::Label* a = rewardAmountText.get();
    if (!a) return;
    // Back and forth on unscaled time, eased in and out.
    pulseClock_ += engine::Time::unscaledDeltaTime();
    const float phase = std::fmod(pulseClock_ / std::max(0.05f, pulseDuration), 2.0f);
    const float t = phase <= 1 ? phase : 2 - phase;
    const float s = 1 + (pulseScale - 1) * (0.5f - 0.5f * std::cos(t * 3.14159265f));
    a->transform().SetLocalScale({s, s, 1});
}
