#pragma once
// One row of the damage meter: a coloured bar sized by the source's share, its
// name on the left and the amount with the share on the right.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"

namespace engine {
class Image;
class Label;
class LayoutElement;
class RectTransform;
}  // namespace engine

class DamageBar : public engine::Behaviour<DamageBar> {
public:
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Label> nameLabel;
    engine::Ref<engine::Label> statLabel;
    engine::Ref<engine::LayoutElement> layoutElement;
    float minBarWidth = 6;
    float minRefreshInterval = 0.1f;
    float percentThreshold = 0.25f;  // percentage points
    float animationDuration = 0.2f;

    void Initialize(const std::string& sourceName, const engine::BigDouble& amount, const engine::BigDouble& totalDamage,
                    engine::Color barColor);
    float CurrentPercent() const { return _currentPercent; }
    // The width the fill is heading for (or has).
    float TargetWidth() const { return targetWidth_; }

    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Routine AnimateWidth(float startWidth, float targetWidth);
    engine::RectTransform* ParentRect();

    engine::Ref<engine::RectTransform> _parentRect;
    float _currentPercent = 0;
    double _lastRefreshTime = 0;
    engine::RoutineHandle _animationCoroutine;
    float targetWidth_ = 0;
};
