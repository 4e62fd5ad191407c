/*
 * A press raises the purchase tick at once and schedules the start of repeating; from then on the
 * per-frame update raises further ticks at an interval that moves from startInterval to
 * endInterval. Release clears both flags and cancels a start still waiting.
 */
#include "progression/HoldToPurchaseButton.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

void HoldToPurchaseButton::OnCloned(const engine::CloneMap& map) { btn = map.Map(btn); }

void HoldToPurchaseButton::Awake() {
    if (!btn) btn = GetComponent<engine::Button>();
}

bool HoldToPurchaseButton::Interactable() const { return !btn || btn->IsInteractable(); }

void HoldToPurchaseButton::OnPointerDown(engine::PointerEventData&) {
    if (!Interactable()) return;
    isPointerDown = true;
    isHolding = false;
    holdTime = 0;
    PerformAction();
    CancelInvoke(RepeatStartInvoke);
    Invoke(RepeatStartInvoke, initialDelay, [this] { StartHolding(); });
}

void HoldToPurchaseButton::StartHolding() {
    if (!isPointerDown) return;
    isHolding = true;
    currentInterval = startInterval;
    nextPurchaseTime = engine::Time::unscaledTime() + currentInterval;
}

void HoldToPurchaseButton::Update() {
    if (!isPointerDown || !isHolding || !Interactable()) return;
    holdTime += engine::Time::unscaledDeltaTime();
    float t = fadeInTime <= 0 ? 1.0f : std::clamp(holdTime / fadeInTime, 0.0f, 1.0f);
    // With the defaults, 0.4 s of holding gives t = 0.5 and an interval of 0.3 - 0.25 * 0.5 =
    // 0.175 s.
    currentInterval = startInterval + (endInterval - startInterval) * t;
    float now = engine::Time::unscaledTime();
    if (now >= nextPurchaseTime) {
        PerformAction();
        // Counted from now, so a long frame yields one purchase, not a burst of catch-up ones.
        nextPurchaseTime = now + currentInterval;
    }
}

void HoldToPurchaseButton::OnPointerUp(engine::PointerEventData&) { Release(); }
void HoldToPurchaseButton::OnPointerExit(engine::PointerEventData&) { Release(); }

void HoldToPurchaseButton::Release() {
    isPointerDown = false;
    isHolding = false;
    CancelInvoke(RepeatStartInvoke);
}
