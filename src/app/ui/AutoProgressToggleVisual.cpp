/*
 * Mirrors the toggle's state in its icon: a change picks the sprite and sets shouldRotate, which
 * Update reads to turn the icon.
 */
#include "app/ui/AutoProgressToggleVisual.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

void AutoProgressToggleVisual::Awake() {
    if (!toggle) toggle = GetComponent<engine::Toggle>();
    if (!iconImage) iconImage = GetComponentInChildren<engine::Image>(true);
    if (auto* t = toggle.get()) {
        changed_ = t->onValueChanged.Subscribe([this](bool on) { OnToggleChanged(on); });
        // Applied once by hand, so the icon matches a toggle that never changes after loading.
        OnToggleChanged(t->isOn());
    }
}

// The handler captures this, so it must not outlive the component.
void AutoProgressToggleVisual::OnDestroy() { changed_.Reset(); }

void AutoProgressToggleVisual::OnToggleChanged(bool isOn) {
    shouldRotate = isOn;
    if (auto* icon = iconImage.get()) {
        const std::string& sprite = isOn ? loopSprite : pauseSprite;
        if (!sprite.empty()) icon->spriteName = sprite;
        icon->transform().SetLocalRotationZ(0);
    }
}

void AutoProgressToggleVisual::Update() {
    if (!shouldRotate) return;
    // Subtracting turns it clockwise: at 180 degrees per second, a 0.5 s step takes 0 to -90.
    if (auto* icon = iconImage.get())
        icon->transform().SetLocalRotationZ(icon->transform().localRotationZ() - rotationSpeed * engine::Time::deltaTime());
}
