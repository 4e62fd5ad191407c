/*
 * Keeps the timing and sound state of level-up flashes: each BeginFlash measures its distance from
 * the one before, and a held-back flash waits as a single remembered card.
 */
#include "cards/UpgradeFxPacing.h"

#include <algorithm>

#include "cards/Item.h"
#include "cards/SoulArmoryTuning.h"

float UpgradeFxPacing::BeginFlash(float now, float waitOverride, const SoulArmoryTuning& tuning) {
    // Must be worked out before the timestamp is overwritten; a window of 0 turns the rapid delay
    // off.
    const bool rapid = tuning.rapidUpgradeFxWindow > 0 && now - lastTimestamp_ <= tuning.rapidUpgradeFxWindow;
    lastTimestamp_ = now;
    lastWait_ = waitOverride >= 0 ? waitOverride : (rapid ? tuning.rapidUpgradeFxDelay : tuning.upgradeAnimationDelay);
    lastWait_ = std::max(0.0f, lastWait_);
    return lastWait_;
}

bool UpgradeFxPacing::SetSuppressed(bool suppressed) {
    if (suppressed == suppressed_) return false;
    suppressed_ = suppressed;
    return true;
}

// A later card replaces the earlier one, so one release replays one flash.
void UpgradeFxPacing::HoldBack(const ItemRef& card) {
    heldBack_ = true;
    heldBackItem_ = card;
}

UpgradeFxPacing::ItemRef UpgradeFxPacing::TakeHeldBack() {
    const bool held = heldBack_;
    ItemRef card = std::move(heldBackItem_);
    heldBack_ = false;
    heldBackItem_ = nullptr;
    return held ? card : nullptr;
}

void UpgradeFxPacing::SetSoundScale(float scale) {
    useSoundScale_ = true;
    soundScale_ = std::clamp(scale, 0.0f, 1.0f);
}

void UpgradeFxPacing::ClearSoundScale() {
    useSoundScale_ = false;
    soundScale_ = 1;
}
