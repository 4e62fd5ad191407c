/*
 * Awake gathers the button and the labels and images below it once, and UpdateVisuals then writes
 * one of two fixed colors to each. The colors replace whatever was authored: with the defaults, a
 * red label turns white as soon as Awake runs.
 */
#include "app/ui/ButtonVisualStateUpdater.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

void ButtonVisualStateUpdater::Awake() {
    button = GetComponent<engine::Button>();
    texts.clear();
    images.clear();
    for (engine::Label* l : gameObject()->GetComponentsInChildren<engine::Label>(true)) texts.emplace_back(l);
    for (engine::Image* i : gameObject()->GetComponentsInChildren<engine::Image>(true)) images.emplace_back(i);
    UpdateVisuals();
}

void ButtonVisualStateUpdater::UpdateVisuals() {
    const engine::Button* b = button.get();
    // Without a button there is no state to show, so all colors stay as they are.
    if (!b) return;
    const bool on = b->interactable;
    for (auto& t : texts)
        if (engine::Label* l = t.get()) l->color = on ? enabledTextColor : disabledTextColor;
    for (auto& i : images) {
        engine::Image* image = i.get();
        if (image && image->gameObject() != gameObject()) image->color = on ? enabledImageColor : disabledImageColor;
    }
}
