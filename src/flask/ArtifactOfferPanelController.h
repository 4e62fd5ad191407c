#pragma once
// The eternal slot's artifact offer beside the soul flask: how many artifact cards the
// player holds and a button that uses one to refill the flask's current charge. It
// flies out of the flask shortly after a draw from the flask has emptied it, when the
// empty flask is pressed, and when the inventory's artifact card asks for it; it stays
// shut outside the eternal slot, while the offline-earnings panel shows and while a card
// draw runs. Flights and waits run on unscaled time.
#include <functional>
#include <string>

#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class GameObject;
class Label;
class PanelGroup;
class RectTransform;
}  // namespace engine
class FlaskManager;

class ArtifactOfferPanelController : public engine::Behaviour<ArtifactOfferPanelController> {
public:
    bool startOpen = false;
    bool closeWhenClickingOutside = false;
    bool requireEmptyDrawChargesToShow = true;
    bool animateFromFlask = true;
    bool animateCloseToFlask = true;
    float openDuration = 0.25f;
    float closeDuration = 0.18f;
    float openDelayAfterDrawResolve = 0.42f;
    float openStartScale = 0.35f;
    engine::Vector2 flaskStartOffset{};
    engine::Ease openEase = engine::Ease::OutCubic;
    engine::Ease closeEase = engine::Ease::InCubic;
    // Both placeholders take the count.
    std::string artifactChargesTemplate = "{0}/{0}";
    bool openOnSoulFlaskPress = true;
    // Unset: the flask's own draw button.
    engine::Ref<engine::Button> soulFlaskButton;
    // Unset: the panel's own rectangle.
    engine::Ref<engine::RectTransform> panelBoundsRect;
    engine::Ref<engine::Label> artifactChargesLeftText;
    engine::Ref<engine::Button> useArtifactButton;
    engine::Ref<engine::Button> closePanelButton;
    // Shown by the flask while the offer is there but the panel is shut.
    engine::Ref<engine::GameObject> openHintObject;
    engine::Ref<engine::PanelGroup> panelCanvasGroup;

    bool isOpen = false;
    bool isAnimating = false;
    bool manualCardSpawnActive = false;
    bool manualSpawnResolveSignalReceived = false;
    bool pendingOpenAfterManualSpawnResolve = false;
    bool pendingOpenDelayStarted = false;
    double pendingOpenDelayUntilUnscaledTime = 0;
    bool pendingOpenAfterOfflineRewardsClose = false;
    bool wasOfflineRewardsBlocking = false;

    // true: open whatever the flask's charges (the inventory's artifact card).
    void ShowPanelFromFlask(bool ignoreChargeStateGate);
    void OpenFromFlaskTimerStart();
    void ForceCloseImmediate();
    void OnUseArtifactPressed();
    void OnClosePanelPressed();
    void OnSoulFlaskPressed();
    void TogglePanel();
    void Refresh();

    bool CanOpenNow(bool ignoreChargeStateGate) const;
    bool IsDrawInProgress() const;
    static bool IsOfflinePanelBlocking();
    // Whether the offline-earnings panel stands open (its scene part fills this in).
    static inline std::function<bool()> offlinePanelOpen;
    static bool NoDrawChargesLeft();
    // The flask button's centre as a place of the panel (its anchored position).
    bool TryGetFlaskPosition(engine::Vector2& out) const;
    // The count label's text for a count: the template, or "{0}/{1}" when it is blank or bad.
    static std::string FormatCount(const std::string& pattern, int count);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetOpenState(bool open, bool force);
    void StopAnimation();
    void SetHintShown(bool shown);
    void TryBindFlaskButton();
    void UnbindFlaskButton();
    engine::Button* ResolveFlaskButton() const;
    bool ChargeConditionHolds() const { return !requireEmptyDrawChargesToShow || NoDrawChargesLeft(); }
    void Fly(engine::Vector2 to, engine::Vector3 scale, float alpha, float duration, engine::Ease ease, bool opening);
    void HandleOutsidePress();

    engine::Ref<engine::RectTransform> panel_;
    engine::Vector2 restPosition_{};
    engine::Vector3 restScale_{1, 1, 1};
    engine::Sequence anim_;
    engine::Ref<engine::Button> boundFlaskButton_;
    engine::Subscription flaskPress_, usePress_, closePress_, slotSub_, drawStartSub_, drawResolveSub_;
    int shownCount_ = -1;
    std::string shownTemplate_;
};
