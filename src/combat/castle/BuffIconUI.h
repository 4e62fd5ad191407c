#pragma once
// One icon of the buff bar: a picture, an optional draining fill and an
// optional badge with a count or a short text.
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

class BuffIconUI : public engine::Behaviour<BuffIconUI> {
public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> durationFill;
    engine::Ref<engine::Label> stackText;
    engine::Ref<engine::GameObject> stackBadge;
    float scaleMultiplier = 1;

    void SetIcon(const std::string& spriteName);
    void SetFill01(float v);
    void SetStacks(int n);
    void SetSmallText(const std::string& t);
    void SetScaleMultiplier(float multiplier, bool animate, float duration);
    void PlayPulse();

    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void StopPulse();
};
