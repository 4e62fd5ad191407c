/*
 * Shows and hides a row of buttons by tweening the row's PanelGroup alpha and each button's x
 * position. Awake finds the group, collects the buttons and subscribes to the toggle; Start then
 * puts the row in the toggle's state without animation. Later changes also go through
 * ToggleVisibility, which does nothing when the row or its group is missing.
 */
#include "cards/FilterUIController.h"

#include "app/audio/DualVolumeControl.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace {
// Where a button starts its slide, right of its place.
constexpr float SlideInOffset = 300;
}  // namespace

void FilterUIController::Awake() {
    engine::RectTransform* row = filterButtonContainer.get();
    filterContainerCanvasGroup = row ? row->gameObject()->GetComponent<engine::PanelGroup>() : nullptr;
    // Returning here skips the subscription too, so without the group the toggle has no effect on
    // the row.
    if (!filterContainerCanvasGroup) {
        engine::Log::Error("Dem FilterButtonContainer fehlt eine CanvasGroup! (" + gameObject()->name() + ")");
        return;
    }
    RefreshFilterButtons();
    if (engine::Toggle* toggle = filterVisibilityToggle.get())
        toggleSub_ = toggle->onValueChanged.Subscribe([this](bool on) { ToggleVisibility(on, true); });
    else
        engine::Log::Error("FilterVisibilityToggle ist nicht zugewiesen!");
}

void FilterUIController::Start() {
    if (!filterContainerCanvasGroup) return;
    const engine::Toggle* toggle = filterVisibilityToggle.get();
    ToggleVisibility(toggle && toggle->isOn(), false);
}

void FilterUIController::RefreshFilterButtons() {
    filterButtons.clear();
    engine::RectTransform* row = filterButtonContainer.get();
    if (!row) return;
    engine::Transform& t = row->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject* child = t.GetChild(i)->gameObject();
        if (!child->GetComponent<engine::Button>()) continue;
        auto* rect = engine::RectTransform::Of(child);
        if (!rect) continue;
        // Each button needs a group of its own, because the slide-in fades the buttons one by one.
        if (!child->GetComponent<engine::PanelGroup>()) child->AddComponent<engine::PanelGroup>();
        filterButtons.emplace_back(rect);
    }
}

void FilterUIController::ToggleVisibility(bool show, bool animate) {
    engine::RectTransform* row = filterButtonContainer.get();
    engine::PanelGroup* rowGroup = filterContainerCanvasGroup.get();
    if (!row || !rowGroup) return;
    // Collected again on each call, so buttons added or removed since the last one are taken into
    // account.
    RefreshFilterButtons();
    // Only the movements stop: fades already under way and clicks still due go on.
    engine::Tween::Kill(rowGroup);
    for (const auto& b : filterButtons)
        if (b) engine::Tween::Kill(b.get());

    if (show) {
        row->gameObject()->SetActive(true);
        rowGroup->interactable = true;
        if (!animate) {
            rowGroup->alpha = 1;
            for (const auto& b : filterButtons) {
                if (!b) continue;
                b->anchoredPosition = {0, b->anchoredPosition.y};
                if (auto* g = b->gameObject()->GetComponent<engine::PanelGroup>()) g->alpha = 1;
            }
            return;
        }
        engine::Tweens::Fade(*rowGroup, 1.0f, animDuration * 0.5f);
        // The last button moves first with the lowest click; the first one ends the run.
        const int n = static_cast<int>(filterButtons.size());
        for (int i = 0; i < n; ++i) {
            engine::RectTransform* b = filterButtons[static_cast<size_t>(i)].get();
            if (!b) continue;
            // With 4 buttons and a stagger of 0.07, index 3 starts at once and index 0 waits 0.21
            // seconds.
            const float delay = animStagger * static_cast<float>(n - 1 - i);
            b->anchoredPosition = {SlideInOffset, b->anchoredPosition.y};
            engine::Tweens::AnchorPosX(*b, 0.0f, animDuration).SetEase(engine::Ease::OutCubic).SetDelay(delay);
            if (auto* g = b->gameObject()->GetComponent<engine::PanelGroup>()) {
                engine::Tween::Kill(g);  // a fade of an earlier slide-in gives way to this one
                // Keeps the button invisible at its offset place until its delay has passed.
                g->alpha = 0;
                engine::Tweens::Fade(*g, 1.0f, animDuration).SetDelay(delay);
            }
            // With the default values and 4 buttons, index 3 plays first at 0.9 and index 0 last
            // at 1.2, so the pitch rises through the run.
            const float pitch = startPitch - pitchDecrease * static_cast<float>(i);
            engine::Sequence::Create()
                .AppendInterval(delay)
                .AppendCallback([pitch] {
                    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayPitchedInventorySound(pitch);
                })
                .SetUpdate(true)
                .SetTarget(this);
        }
        return;
    }

    // Runs on each hide that gets this far, including the one from Start when the toggle is off.
    if (SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running()) armory->ResetFilter();
    // Switched off before the fade, so the buttons stop reacting while they are still visible.
    rowGroup->interactable = false;
    if (animate) {
        // The callback runs after this method has returned, so it holds a Ref and checks that the
        // row still exists.
        engine::Ref<engine::GameObject> rowObject = row->gameObject();
        engine::Tweens::Fade(*rowGroup, 0.0f, animDuration).OnComplete([rowObject] {
            if (rowObject) rowObject->SetActive(false);
        });
    } else {
        rowGroup->alpha = 0;
        row->gameObject()->SetActive(false);
    }
}

void FilterUIController::ResetAndHideFilters() {
    // A normal set would raise the toggle's event and start the animated hide; the row is to
    // vanish at once through the call below.
    if (engine::Toggle* toggle = filterVisibilityToggle.get()) toggle->SetIsOnWithoutNotify(false);
    ToggleVisibility(false, false);
}
