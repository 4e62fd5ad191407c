#pragma once
// The bar from a prerequisite's icon to the icon of the node that needs it, kept clear of
// both rims and coloured by the two nodes' state: locked, buyable, or both at their caps.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine
class PassiveSkill;
class SkillTreeManager;

class SkillDependencyLine : public engine::Behaviour<SkillDependencyLine> {
public:
    engine::Ref<engine::RectTransform> fromSkillIcon, toSkillIcon;
    PassiveSkill* fromSkill = nullptr;
    PassiveSkill* toSkill = nullptr;
    engine::Ref<SkillTreeManager> manager;
    engine::Ref<engine::Image> lineImage;
    float lineThickness = 2;
    float edgePadding = 6;
    bool autoHideWhenTooShort = true;
    engine::Color baseColor{1, 1, 1, 0.2f};
    engine::Color activeColor{0.21960784f, 0.8980392f, 0.54901963f, 1};
    engine::Color maxedColor{1, 0.81960785f, 0.4f, 1};
    float baseThickness = 2, activeThickness = 2.2f, maxedThickness = 2.8f;

    void RefreshVisualState();
    void ForceUpdatePosition();

    void OnEnable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Routine PlaceAfterLayout();
    engine::Ref<engine::RectTransform> parentRect_;
};
