#pragma once
// The milestone panel: the goal's title, progress text and bar, its reward, the claim button
// (lit and pulsing while a claim is possible), the floating reward and the reveal of a new
// goal. Owned by the track, which hands it what to show and the tuning per call; included
// only by the track's own sources (and their tests). Any scene object may be missing.
//
//   panel.Bind(views);                        // the "Milestones" scene part
//   panel.ShowGoal(goal, reveal, tuning);
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class RectTransform;
class Slider;
}  // namespace engine
struct MilestoneTuning;

class MilestonePanel {
public:
    struct Views {
        engine::Ref<engine::RectTransform> panelRoot;
        engine::Ref<engine::Label> milestoneTitleText, milestoneProgressText, rewardValueText, rewardPopupText;
        engine::Ref<engine::Slider> milestoneProgressSlider;
        engine::Ref<engine::Button> claimButton;
        engine::Ref<engine::PanelGroup> claimButtonCanvasGroup;
        engine::Ref<engine::Image> claimStateImage;
        engine::Ref<engine::GameObject> claimableAnimationGO;
    };
    // The current goal as the panel shows it.
    struct Goal {
        std::string title, progress;
        int target = 0, value = 0, reward = 0;
        bool claimable = false;
    };

    void Bind(Views views) { views_ = std::move(views); }
    const Views& Bound() const { return views_; }
    // The panel's resting scale, and the reward popup's resting colour and place (hidden).
    void TakeRestingLooks();

    void ShowGoal(const Goal& goal, bool reveal, const MilestoneTuning& tuning);
    // No goal: the text alone, the bar hidden, the claim button dimmed (the pulse stopped first).
    void ShowEmpty(const char* text);
    void PlayClaimReadyAnimation(const MilestoneTuning& tuning);
    void StopClaimReadyAnimation(const MilestoneTuning& tuning);
    bool ClaimReadyActive() const { return claimReadyActive_; }
    void PlayRewardPopup(int reward, const MilestoneTuning& tuning);
    // The pulse and the popup stopped where they are (the track going away).
    void KillPulseAndPopup() {
        claimPulse_.Kill();
        rewardPopupTween_.Kill();
    }

private:
    void PlayReveal(const MilestoneTuning& tuning);

    Views views_;
    bool claimReadyActive_ = false;
    engine::Tween claimPulse_, rewardPopupTween_, revealTween_;
    engine::Vector3 panelBaseScale_{1, 1, 1};
    engine::Color rewardPopupBaseColor_ = engine::Color::White();
    engine::Vector2 rewardPopupBasePosition_{};
    bool rewardPopupConfigured_ = false;
};
