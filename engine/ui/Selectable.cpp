/*
 * Derives one state from the interactable flags, pointer flags and event system selection, and
 * fades the target graphic's tint towards that state's colour. Pointer handlers only set flags;
 * Update polls the state each frame and restarts the fade when the wanted colour changes. Enabling
 * snaps to the colour, and disabling clears the flags and the tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PanelGroup.h"

namespace engine {

Selectable::Selectable(const Selectable& o)
    : Component(o), interactable(o.interactable), transition(o.transition), colors(o.colors), targetGraphic_(o.targetGraphic_) {}

void Selectable::OnCloned(const CloneMap& map) { targetGraphic_ = map.Map(targetGraphic_); }

void Selectable::Awake() {
    // A graphic assigned beforehand is kept.
    if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const { return interactable && PanelGroup::EffectiveInteractable(gameObject()); }

// The order of the tests is the priority. A press counts only while the pointer is inside, so
// sliding off a held button drops the pressed look and sliding back restores it. Selected hides
// Highlighted.
Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_ && pointerInside_) return State::Pressed;
    if (EventSystem::currentSelectedGameObject() == gameObject()) return State::Selected;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

Color Selectable::TargetTint() const {
    if (transition != SelectableTransition::ColorTint) return Color::White();
    Color c;
    switch (currentState()) {
        case State::Normal: c = colors.normalColor; break;
        case State::Highlighted: c = colors.highlightedColor; break;
        case State::Pressed: c = colors.pressedColor; break;
        case State::Selected: c = colors.selectedColor; break;
        case State::Disabled: c = colors.disabledColor; break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::SnapTint() {
    fadeFrom_ = fadeTo_ = TargetTint();
    // Marks the fade as finished, so the next Update does not replay it.
    fadeElapsed_ = colors.fadeDuration;
    tintStarted_ = true;
    if (auto* g = targetGraphic()) g->SetTint(fadeTo_);
}

void Selectable::Update() {
    if (Engine::headlessStep()) return;  // a tint fade nobody sees
    Color target = TargetTint();
    Graphic* g = targetGraphic();
    if (!tintStarted_) {
        SnapTint();
        return;
    }
    if (target != fadeTo_) {
        // Starts from the tint now on screen, so a change of state in mid-fade does not jump.
        fadeFrom_ = g ? g->tint() : fadeTo_;
        fadeTo_ = target;
        fadeElapsed_ = 0;
    }
    fadeElapsed_ += Time::unscaledDeltaTime();
    // With a duration of 0.1, 0.05 seconds gives t = 0.5; a zero duration finishes at once without
    // dividing.
    float t = colors.fadeDuration > 0 ? fadeElapsed_ / colors.fadeDuration : 1.0f;
    if (g) g->SetTint(t >= 1 ? fadeTo_ : Color::Lerp(fadeFrom_, fadeTo_, t));
}

void Selectable::OnEnable() { SnapTint(); }

void Selectable::OnDisable() {
    // A pointer up or exit may not arrive while disabled, and a leftover flag would show as
    // pressed or highlighted on return.
    pointerInside_ = pointerDown_ = false;
    if (auto* g = targetGraphic()) g->SetTint(Color::White());
    tintStarted_ = false;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pointerDown_ = true;
}
// Clears without asking IsInteractable, so a widget disabled in mid-press does not stay pressed.
void Selectable::OnPointerUp(PointerEventData&) { pointerDown_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

}  // namespace engine
