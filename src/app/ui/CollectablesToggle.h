#pragma once
// Slides the pickup collector's panel between folded and raised and remembers
// the choice per save slot ("CollectorFolded"). The fold button shows only
// while the panel is raised and settled.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class PanelGroup;
class RectTransform;
}  // namespace engine

class CollectablesToggle : public engine::Behaviour<CollectablesToggle> {
public:
    engine::Ref<engine::RectTransform> collectorRect;
    engine::Vector2 standardAnchoredPos{0, 0};
    engine::Vector2 toggledAnchoredPos{0, 68};
    engine::Ref<engine::RectTransform> secondaryRect;
    bool autoConfigureSecondary = true;
    engine::Vector2 secondaryStandardAnchoredPos{};
    engine::Vector2 secondaryToggledAnchoredPos{};
    engine::Ref<engine::Button> toggleButton;  // the fold button
    float transitionDuration = 0.5f;
    float fadeDuration = 0.2f;
    bool startFolded = true;
    // The scene's subscriptions of its controls to this toggle; they end with it.
    engine::SubscriptionSet sceneBindings;

    bool isToggled() const { return isToggled_; }
    void ToggleCollector();
    void OnToggleButtonClicked();

    void Start() override;

private:
    engine::PanelGroup* ButtonFader() const;
    void HideFoldButton();

    bool isToggled_ = false;
    bool secondaryConfigured_ = false;
};
