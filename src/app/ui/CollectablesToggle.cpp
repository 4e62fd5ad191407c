/*
 * Slides a panel, and optionally a second one with it, between a standard and a toggled position,
 * and keeps the choice in the save. Start restores the saved state without animation;
 * ToggleCollector animates, flips isToggled_ and saves straight away. The fold button belongs to
 * the toggled position and fades in once the slide there has finished.
 */
#include "app/ui/CollectablesToggle.h"

#include "app/save/PPAdapter.h"
#include "app/ui/ShellSaveKeys.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

using MyGame::PPAdapter;

namespace {
const MyGame::SaveTable<> saves("Shell", {ShellSaveKeys::CollectorFolded});
}  // namespace

engine::PanelGroup* CollectablesToggle::ButtonFader() const {
    engine::Button* button = toggleButton.get();
    if (!button) return nullptr;
    auto* group = button->GetComponent<engine::PanelGroup>();
    return group ? group : button->gameObject()->AddComponent<engine::PanelGroup>();
}

void CollectablesToggle::HideFoldButton() {
    if (engine::PanelGroup* fader = ButtonFader()) {
        // A fade still running would go on writing alpha after the reset, so it is killed first.
        engine::Tween::Kill(fader);
        fader->alpha = 0;
        fader->gameObject()->SetActive(false);
    }
}

void CollectablesToggle::Start() {
    HideFoldButton();
    if (auto* second = secondaryRect.get()) {
        if (autoConfigureSecondary) {
            secondaryStandardAnchoredPos = second->anchoredPosition;
            // The second panel gets the main panel's shift: if that goes from (0, -200) to (0,
            // 100), a second one at (50, -80) goes to (50, 220).
            secondaryToggledAnchoredPos = secondaryStandardAnchoredPos + (toggledAnchoredPos - standardAnchoredPos);
        }
        secondaryConfigured_ = true;
    }
    const auto& folded = ShellSaveKeys::CollectorFolded;
    // The stored value is the inverse of isToggled_: 0 means toggled, anything else standard. With
    // nothing stored, startFolded decides.
    isToggled_ = folded.Has() ? folded.Get() == 0 : !startFolded;
    if (auto* panel = collectorRect.get()) panel->anchoredPosition = isToggled_ ? toggledAnchoredPos : standardAnchoredPos;
    if (secondaryConfigured_ && secondaryRect)
        secondaryRect->anchoredPosition = isToggled_ ? secondaryToggledAnchoredPos : secondaryStandardAnchoredPos;
    if (isToggled_) {
        if (engine::PanelGroup* fader = ButtonFader()) {
            fader->gameObject()->SetActive(true);
            fader->alpha = 1;
        }
    }
}

void CollectablesToggle::ToggleCollector() {
    engine::RectTransform* panel = collectorRect.get();
    if (!panel) return;
    const bool raise = !isToggled_;
    if (!raise) HideFoldButton();
    engine::Tween::Kill(panel);
    auto move = engine::Tweens::AnchorPos(*panel, raise ? toggledAnchoredPos : standardAnchoredPos, transitionDuration);
    if (raise) {
        move.OnComplete([this] {
            if (engine::PanelGroup* fader = ButtonFader()) {
                fader->gameObject()->SetActive(true);
                fader->alpha = 0;
                engine::Tweens::Fade(*fader, 1, fadeDuration);
            }
        });
    }
    if (secondaryConfigured_ && secondaryRect) {
        engine::Tween::Kill(secondaryRect.get());
        engine::Tweens::AnchorPos(*secondaryRect, raise ? secondaryToggledAnchoredPos : secondaryStandardAnchoredPos,
                                  transitionDuration);
    }
    // The state is recorded when the slide starts, not when it ends, so a second call in mid-slide
    // heads back the other way.
    isToggled_ = raise;
    ShellSaveKeys::CollectorFolded.Set(raise ? 0 : 1);
    PPAdapter::Save();
}

void CollectablesToggle::OnToggleButtonClicked() {
    HideFoldButton();
    ToggleCollector();
}
