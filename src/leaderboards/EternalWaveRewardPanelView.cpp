/*
 * Moves the view between its four states and shows the container of the current one. Refresh binds
 * to the running board client, asks it for a pending reward and picks the state; the client's
 * event, OnEnable and, while no client is bound, Update lead back to Refresh. A claim press goes
 * to the client first and shows the claimed headline only when that succeeds. ApplyState is the
 * one place that writes the state, so the pulse clock and the amount's scale restart with it.
 */
#include "leaderboards/EternalWaveRewardPanelView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "leaderboards/LeaderboardManager.h"

namespace {

void Show(engine::GameObject* g, bool on) {
    if (g && g->activeSelf() != on) g->SetActive(on);
}

// Each value must not contain its own tag, since the search starts again from the front after a
// replacement. The callers here pass numbers: "#{0} / {1}" with 3 and 120 gives "#3 / 120".
std::string Fill(std::string format, const std::string& a, const std::string& b = {}) {
    for (auto [tag, value] : {std::pair{std::string("{0}"), a}, std::pair{std::string("{1}"), b}})
        for (size_t at; (at = format.find(tag)) != std::string::npos;) format.replace(at, tag.size(), value);
    return format;
}

bool NamesTheStones(const std::string& format) {
    std::string lower(format);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("bonding stones") != std::string::npos;
}

}  // namespace

std::string EternalWaveRewardPanelView::GetRewardFormat() const {
    // An empty format counts as blank too, because all_of holds for an empty range.
    const bool blank = std::all_of(rewardFormat.begin(), rewardFormat.end(), [](unsigned char c) { return std::isspace(c); });
    return blank || NamesTheStones(rewardFormat) ? BondingStoneRewardFormat : rewardFormat;
}

void EternalWaveRewardPanelView::Bind() {
    LeaderboardManager* now = LeaderboardManager::Instance && LeaderboardManager::Instance->IsAlive() ? LeaderboardManager::Instance : nullptr;
    if (now == source_) return;
    // The old subscription goes before the pointer changes, so one client at most can call
    // Refresh.
    sourceSub_ = {};
    source_ = now;
    if (source_) sourceSub_ = source_->OnEternalWaveRewardStateChanged().Subscribe([this] { Refresh(); });
}

void EternalWaveRewardPanelView::OnEnable() {
    if (engine::Button* b = claimButton.get()) claimSub_ = b->onClick.Subscribe([this] { OnClaimClicked(); });
    Refresh();
}

void EternalWaveRewardPanelView::OnDisable() {
    claimSub_ = {};
    sourceSub_ = {};
    // Forgetting the client makes the next Bind subscribe again; with the pointer kept, Bind would
    // return early and the view would miss later events.
    source_ = nullptr;
    if (engine::Label* a = rewardAmountText.get()) a->transform().SetLocalScale({1, 1, 1});
}

void EternalWaveRewardPanelView::Refresh() {
    Bind();
    if (!source_) {
        ApplyState(State::OfflineOrResolving);
        return;
    }
    LeaderboardManager::PendingEternalWaveReward reward;
    // The state is applied before the texts are filled, and ApplyState writes no text for Pending:
    // this branch alone does.
    if (source_->TryGetPendingEternalWaveReward(reward)) {
        ApplyState(State::Pending);
        if (engine::Label* p = placementText.get()) p->SetText(Fill(placementFormat, std::to_string(reward.Rank), std::to_string(reward.TotalPlayers)));
        if (engine::Label* a = rewardAmountText.get()) {
            a->SetText(Fill(GetRewardFormat(), std::to_string(reward.RewardAmount)));
            a->color = pendingAccentColor;
        }
        if (engine::Button* b = claimButton.get()) {
            b->interactable = true;
            // PlayClaimFeedback fades this group to 0, so a later reward needs its alpha back.
            if (auto* group = b->gameObject()->GetComponent<engine::PanelGroup>()) group->alpha = 1;
        }
        if (engine::Label* l = claimButtonLabel.get()) l->SetText(claimLabel);
        return;
    }
    // A claimed reward is gone: the headline stays until the next refresh, which finds nothing.
    ApplyState(State::NoReward);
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
    if (!source_->ClaimPendingEternalWaveReward()) return;  // stays pending
    PlayClaimFeedback();
    // Applied after the claim call, so Claimed is the state that stands even if the client's event
    // ran Refresh during that call.
    ApplyState(State::Claimed);
}

void EternalWaveRewardPanelView::PlayClaimFeedback() {
    if (engine::Label* a = rewardAmountText.get()) a->transform().SetLocalScale({1, 1, 1});
    if (engine::Label* h = claimedHeadlineText.get()) {
        engine::Tween::Kill(h->gameObject());
        h->transform().SetLocalScale({0.5f, 0.5f, 1});
        // SetUpdate(true) runs the tween on unscaled time, so it also plays while the game is
        // paused.
        engine::Tweens::Scale(h->transform(), 1.0f, claimFeedbackDuration).SetEase(engine::Ease::OutBack).SetUpdate(true);
    }
    if (engine::Button* b = claimButton.get()) {
        if (auto* group = b->gameObject()->GetComponent<engine::PanelGroup>())
            engine::Tweens::Fade(*group, 0.0f, claimFeedbackDuration * 0.5f).SetUpdate(true);
        b->interactable = false;
    }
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
    // The phase runs from 0 to 2 and is folded at 1. With a duration of 0.8 and a clock of 1.2 the
    // phase is 1.5, t is 0.5 and a pulseScale of 1.06 gives a scale of 1.03. The floor of 0.05
    // prevents a division by zero.
    const float phase = std::fmod(pulseClock_ / std::max(0.05f, pulseDuration), 2.0f);
    const float t = phase <= 1 ? phase : 2 - phase;
    const float s = 1 + (pulseScale - 1) * (0.5f - 0.5f * std::cos(t * 3.14159265f));
    a->transform().SetLocalScale({s, s, 1});
}
