/*
 * Performs one level-up on press and repeats it while the pointer stays down, at an interval that
 * moves from startInterval to endInterval. OnPointerDown schedules BeginContinuous, which opens
 * the repeat phase, and Update does the timed level-ups. Pointer up, pointer exit and disable all
 * end in Release, which resets the hold and the armory's sound scale and effect suppression.
 */
#include "cards/HoldToLvlUpButton.h"

#include <algorithm>

#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

void HoldToLvlUpButton::OnCloned(const engine::CloneMap& map) {
    btn = map.Map(btn);
    // A clone drops the armory set on its source and falls back to the running one.
    armory = nullptr;
}

void HoldToLvlUpButton::Awake() {
    if (!btn) btn = GetComponent<engine::Button>();
}

SoulArmoryManagerBody* HoldToLvlUpButton::Armory() const { return armory ? armory : SoulArmoryManagerBody::Running(); }

bool HoldToLvlUpButton::Interactable() const { return !btn || btn->IsInteractable(); }

float HoldToLvlUpButton::Clamp(float interval) const {
    SoulArmoryManagerBody* a = Armory();
    return a ? std::max(interval, a->MinimumContinuousUpgradeInterval()) : interval;
}

void HoldToLvlUpButton::OnPointerDown(engine::PointerEventData&) {
    if (!Interactable()) return;
    pointerDown = true;
    delayDone = false;
    holdTime = 0;
    if (SoulArmoryManagerBody* a = Armory()) a->PerformLvlUp();
    CancelInvoke(ContinuousStartInvoke);
    Invoke(ContinuousStartInvoke, initialDelay, [this] { BeginContinuous(); });
}

void HoldToLvlUpButton::BeginContinuous() {
    if (!pointerDown) return;
    delayDone = true;
    SetSuppression(true);
    UpdateSoundScale();
    curInterval = Clamp(startInterval);
    nextTime = engine::Time::time() + curInterval;
}

void HoldToLvlUpButton::Update() {
    if (!pointerDown || !Interactable()) return;
    holdTime += engine::Time::deltaTime();
    const float t = fadeInTime <= 0 ? 1.0f : std::clamp(holdTime / fadeInTime, 0.0f, 1.0f);
    // The time counts from the press, initial delay included. Going from 0.4 to 0.1 over 2
    // seconds, a hold of 1 second gives 0.25, unless the armory's minimum is higher.
    curInterval = Clamp(startInterval + (endInterval - startInterval) * t);
    UpdateSoundScale();
    const float now = engine::Time::time();
    if (delayDone && now >= nextTime) {
        if (SoulArmoryManagerBody* a = Armory()) a->PerformLvlUp();
        // Counted from now and not from the missed due time, so a long frame brings one level-up
        // and no burst.
        nextTime = now + curInterval;
    }
}

// The volume only falls while held: from the start scale to the end scale.
void HoldToLvlUpButton::UpdateSoundScale() {
    SoulArmoryManagerBody* a = Armory();
    if (!a || !delayDone) return;
    const float s = std::clamp(holdVolumeStartScale, 0.0f, 1.0f);
    const float target = std::min(s, std::clamp(holdVolumeEndScale, 0.0f, 1.0f));
    // Without the initial delay, so the volume fade starts together with the repeat phase.
    const float held = std::max(0.0f, holdTime - std::max(initialDelay, 0.0f));
    const float u = holdVolumeFadeOutTime <= 0 ? 1.0f : std::clamp(held / holdVolumeFadeOutTime, 0.0f, 1.0f);
    a->SetContinuousUpgradeSoundScale(s + (target - s) * u);
}

void HoldToLvlUpButton::SetSuppression(bool on) {
    if (on == suppressionActive) return;
    suppressionActive = on;
    if (SoulArmoryManagerBody* a = Armory()) a->SetCardViewUpgradeFxSuppressed(on);
}

void HoldToLvlUpButton::OnPointerUp(engine::PointerEventData&) { Release(true); }
void HoldToLvlUpButton::OnPointerExit(engine::PointerEventData&) { Release(true); }
void HoldToLvlUpButton::OnDisable() { Release(false); }

void HoldToLvlUpButton::Release(bool allowCue) {
    // Both flags must be read before ResetState clears them, or the release cue would never play.
    const bool held = delayDone || suppressionActive;
    const bool interactable = Interactable();
    ResetState();
    if (allowCue && held && playReleasePulse && interactable)
        if (SoulArmoryManagerBody* a = Armory()) a->PlayContinuousUpgradeReleaseCue();
}

void HoldToLvlUpButton::ResetState() {
    pointerDown = false;
    delayDone = false;
    nextTime = curInterval = holdTime = 0;
    CancelInvoke(ContinuousStartInvoke);
    if (SoulArmoryManagerBody* a = Armory()) a->ClearContinuousUpgradeSoundScale();
    SetSuppression(false);
}
