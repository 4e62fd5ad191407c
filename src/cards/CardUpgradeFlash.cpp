/*
 * Switches an overlay on and off with one hide timer, which both entry points stop first so that
 * an old timer cannot cut a new flash short.
 */
#include "cards/CardUpgradeFlash.h"

void CardUpgradeFlash::PlayUpgradeFlash(float duration) {
    Stop();
    if (duration <= 0.0f || !isActiveAndEnabled()) {
        Show(false);
        return;
    }
    Show(true);
    routine_ = StartRoutine(HideAfter(duration));
}

void CardUpgradeFlash::SetUpgradeFlashVisible(bool visible) {
    Stop();
    Show(visible);
}

void CardUpgradeFlash::OnCloned(const engine::CloneMap& map) {
    overlay = map.Map(overlay);
    // The copy has no timer of its own yet and must not hold its source's.
    routine_.reset();
}

void CardUpgradeFlash::Stop() {
    if (routine_.Running()) StopRoutine(routine_);
    routine_.reset();
}

void CardUpgradeFlash::Show(bool visible) {
    if (overlay) overlay->SetActive(visible);
}

engine::Routine CardUpgradeFlash::HideAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    routine_.reset();
    Show(false);
}
