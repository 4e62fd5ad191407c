/*
 * Shows one equipment slot and reports taps on it. Initialize gives the view its index and click
 * handler, and Bind then sets the lock, requirement, icon and ping from the slot's data. An
 * unlocked slot passes clicks to the handler, while a locked one answers a tap with a tooltip. The
 * highlight runs apart from Bind: SetHighlight starts or stops one pulsing routine, which works on
 * the feedback image or, without one, tints a fallback graphic. Original colours are cached before
 * the first change so that stopping can restore them.
 */
#include "pets/PetSlotView.h"

#include <algorithm>

#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "app/data/TextTrim.h"

void PetSlotView::OnCloned(const engine::CloneMap& map) {
    // The references are mapped to the clone's own parts; otherwise the clone would go on changing
    // the widgets of the view it was copied from.
    slotButton = map.Map(slotButton);
    icon = map.Map(icon);
    lockedStateRoot = map.Map(lockedStateRoot);
    requirementLabel = map.Map(requirementLabel);
    selectionFeedbackImage = map.Map(selectionFeedbackImage);
    emptySlotPingSignal = map.Map(emptySlotPingSignal);
    fallbackHighlightGraphic = map.Map(fallbackHighlightGraphic);
    // The copied handler belongs to the source's owner, so a clone reports no clicks until
    // Initialize is called on it.
    onClicked = nullptr;
}

void PetSlotView::Awake() {
    if (engine::Button* b = slotButton.get()) click_ = b->onClick.Subscribe([this] { HandleClick(); });
}

// Stopping also clears isHighlightActive, so after the slot is enabled again the next
// SetHighlight(true) counts as a change and starts a new pulse.
void PetSlotView::OnDisable() { StopPulse(); }

void PetSlotView::OnDestroy() { click_.Reset(); }

void PetSlotView::Initialize(int index, std::function<void(int)> clickHandler) {
    onClicked = std::move(clickHandler);
    slotIndex = index;
}

void PetSlotView::HandleClick() {
    if (onClicked) onClicked(slotIndex);
}

// Null slot data counts as locked. The pet is read only from an unlocked slot, so a locked one
// shows neither icon nor ping, even if its data still names a pet.
void PetSlotView::Bind(const PetEquipmentSlot* slotData, const std::string& requirementText) {
    isUnlocked = slotData && slotData->isUnlocked;
    cachedRequirementText = requirementText;
    if (engine::Button* b = slotButton.get()) b->interactable = isUnlocked;
    if (engine::GameObject* root = lockedStateRoot.get()) root->SetActive(!isUnlocked);
    if (engine::Label* label = requirementLabel.get()) {
        // The conditional yields a temporary string, and binding it to a const reference keeps it
        // alive to the end of this block.
        const std::string& text = isUnlocked ? std::string() : requirementText;
        if (label->text() != text) label->SetText(text);
    }
    const PetRef pet = isUnlocked && slotData ? slotData->equippedPet : nullptr;
    if (engine::Image* i = icon.get()) {
        const bool show = pet && !pet->icon.empty();
        i->SetEnabled(show);
        i->spriteName = show ? pet->icon : std::string();
    }
    RefreshPingSignal(isUnlocked && !pet);
}

void PetSlotView::OnPointerClick(engine::PointerEventData&) {
    TooltipSystem* tooltips = TooltipSystem::Instance;
    if (isUnlocked || !tooltips) return;
    const std::string text = MyGame::text::IsBlank(cachedRequirementText) ? std::string("Locked") : cachedRequirementText;
    engine::Transform* anchor = slotButton ? &slotButton->transform() : &transform();
    tooltips->Show(text, anchor, lockedTooltipDuration, lockedTooltipBackground, lockedTooltipTextColor, 0.5f, {0, 0},
                   true, 0);
}

void PetSlotView::RefreshPingSignal(bool wanted) {
    engine::GameObject* marker = emptySlotPingSignal.get();
    if (!marker) return;
    if (auto* rt = engine::RectTransform::Of(marker)) rt->anchoredPosition = emptySlotPingAnchoredPosition;
    if (marker->activeSelf() != wanted) marker->SetActive(wanted);
}

// Asking again for a highlight that is already on does not restart the pulse; it only shows the
// image again if something has hidden it.
void PetSlotView::SetHighlight(bool active) {
    if (active != isHighlightActive) {
        if (active) StartPulse();
        else StopPulse();
    } else if (active) {
        if (engine::Image* img = selectionFeedbackImage.get(); img && !img->gameObject()->activeSelf())
            img->gameObject()->SetActive(true);
    }
}

engine::Graphic* PetSlotView::FallbackGraphic() {
    if (!fallbackHighlightGraphic) {
        engine::Graphic* g = nullptr;
        if (engine::Button* b = slotButton.get()) {
            g = b->gameObject()->GetComponent<engine::Image>();
            if (!g) g = b->targetGraphic();
        }
        if (!g) g = gameObject()->GetComponent<engine::Graphic>();
        fallbackHighlightGraphic = g;
    }
    engine::Graphic* g = fallbackHighlightGraphic.get();
    // The colour is taken once, before any tint. Reading it again during a pulse would store a
    // tinted colour as the original.
    if (g && !hasCachedFallbackGraphicColor) {
        cachedFallbackGraphicColor = g->color;
        hasCachedFallbackGraphicColor = true;
    }
    return g;
}

void PetSlotView::StartPulse() {
    isHighlightActive = true;
    if (engine::Image* img = selectionFeedbackImage.get()) {
        if (!hasCachedHighlightColor) {
            cachedHighlightColor = img->color;
            hasCachedHighlightColor = true;
        }
        img->gameObject()->SetActive(true);
    } else {
        FallbackGraphic();
    }
    // The old routine is stopped first, so that two pulses never write the same colour. A routine
    // is started only on a view that is active and enabled.
    StopRoutine(pulseRoutine_);
    if (isActiveAndEnabled()) pulseRoutine_ = StartRoutine(PulseSelectionFeedback());
}

void PetSlotView::StopPulse() {
    isHighlightActive = false;
    StopRoutine(pulseRoutine_);
    if (engine::Image* img = selectionFeedbackImage.get()) {
        if (hasCachedHighlightColor) img->color = cachedHighlightColor;
        img->gameObject()->SetActive(false);
    }
    // Reads the field directly and not through FallbackGraphic, so stopping never looks up or
    // caches a graphic that was not used.
    if (engine::Graphic* g = fallbackHighlightGraphic.get(); g && hasCachedFallbackGraphicColor)
        g->color = cachedFallbackGraphicColor;
}

// With a feedback image the value is its alpha. With the fallback it is the blend towards the
// tint: a red of 0.2 with a tint red of 1 at 0.5 gives 0.2 + 0.8 * 0.5 = 0.6.
void PetSlotView::SetHighlightAlpha(float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    if (engine::Image* img = selectionFeedbackImage.get()) {
        if (!hasCachedHighlightColor) {
            cachedHighlightColor = img->color;
            hasCachedHighlightColor = true;
        }
        img->color = engine::Color{cachedHighlightColor.r, cachedHighlightColor.g, cachedHighlightColor.b, a};
        return;
    }
    if (engine::Graphic* g = FallbackGraphic()) {
        const engine::Color& c = cachedFallbackGraphicColor;
        const engine::Color& t = fallbackHighlightTint;
        g->color = engine::Color{c.r + (t.r - c.r) * a, c.g + (t.g - c.g) * a, c.b + (t.b - c.b) * a, c.a + (t.a - c.a) * a};
    }
}

// One routine for the whole pulse (up, down, pause), so a pulsing slot starts no routine
// per cycle.
engine::Routine PetSlotView::PulseSelectionFeedback() {
    if (!selectionFeedbackImage && !FallbackGraphic()) co_return;
    // The two limits may be set in either order; the smaller is where the pulse starts.
    const float lo = std::clamp(std::min(pulseMinAlpha, pulseMaxAlpha), 0.0f, 1.0f);
    const float hi = std::clamp(std::max(pulseMinAlpha, pulseMaxAlpha), 0.0f, 1.0f);
    // The floor keeps the loop below running for at least one frame. With a fade and a pause of
    // zero, the endless loop would never reach a co_await and would hang the game.
    const float fade = std::max(0.05f, pulseFadeDuration);
    for (;;) {
        for (int half = 0; half < 2; ++half) {
            const float from = half == 0 ? lo : hi;
            const float to = half == 0 ? hi : lo;
            float elapsed = 0;
            while (elapsed < fade) {
                // Unscaled time keeps the pulse going at the same speed when game time is slowed
                // or stopped.
                elapsed += engine::Time::unscaledDeltaTime();
                SetHighlightAlpha(from + (to - from) * std::clamp(elapsed / fade, 0.0f, 1.0f));
                co_await engine::NextFrame{};
            }
        }
        if (pulsePause > 0) co_await engine::WaitForSecondsRealtime(pulsePause);
    }
}
