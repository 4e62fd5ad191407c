#pragma once
// The x1 / x10 / x50 choice of how many levels one press of an upgrade button
// buys. Not saved: every scene load starts from the toggles as built.
#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

namespace engine {
class Image;
class Toggle;
}  // namespace engine

class UpgradeMultiplierSelector : public SingletonBehaviour<UpgradeMultiplierSelector> {
public:

    engine::Ref<engine::Toggle> x1Toggle, x10Toggle, x50Toggle;
    engine::Ref<engine::Image> x1Background, x10Background, x50Background;
    engine::Color highlightedColor = engine::Color::FromBytes(255, 235, 4);
    engine::Color normalColor = engine::Color::White();
    int multiplier = 1;
    // Raised on every toggle change; each upgrade button refreshes on it.
    engine::Event<int> OnMultiplierChanged;

    int GetMultiplier() const { return multiplier; }
    // Reads the toggles, colours the backgrounds and refreshes every upgrade button.
    void OnToggleChanged();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ReadToggles();
    void ColourBackgrounds();
    engine::SubscriptionSet toggleSubs_;
};
