#pragma once
// Spins the auto-progress toggle's icon while the toggle is on.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Image;
class Toggle;
}  // namespace engine

class AutoProgressToggleVisual : public engine::Behaviour<AutoProgressToggleVisual> {
public:
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::Image> iconImage;
    std::string loopSprite;   // shown while on
    std::string pauseSprite;  // shown while off
    float rotationSpeed = 180;  // degrees per second
    bool shouldRotate = false;

    void OnToggleChanged(bool isOn);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Subscription changed_;
};
