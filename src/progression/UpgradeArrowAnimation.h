#pragma once
// A small arrow of the upgrade panel that bobs up and down while it is shown.
#include "engine/anim/Ease.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class RectTransform;
}

class UpgradeArrowAnimation : public engine::Behaviour<UpgradeArrowAnimation> {
public:
    float moveOffset = 10;
    float moveDuration = 1;
    engine::Ease moveEase = engine::Ease::InOutSine;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::RectTransform> rect_;
    engine::Vector2 restPosition_{};
};
