#pragma once
// One entry of the eternal wave's milestone road: a dot, a line down to the next entry, an
// icon (tappable), a lock icon while locked, and the title with its requirement line.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class RectTransform;
}  // namespace engine

class EternalWaveMilestoneItem : public engine::Behaviour<EternalWaveMilestoneItem> {
public:
    static constexpr const char* LockIconObjectName = "EternalWaveMilestoneLockIcon";
    // The requirement line under the title: small and blue.
    static constexpr const char* RequirementFormat = "<size=65%><color=#89A6FF>{0}</color></size>";
    // Without a picture of its own an entry shows this, tinted.
    static constexpr const char* FallbackIconSprite = "Knob";

    engine::Ref<engine::Image> dotImage, lineImage, iconImage;
    engine::Ref<engine::Label> labelText;
    engine::Ref<engine::PanelGroup> canvasGroup;
    engine::Ref<engine::Button> iconButton;
    engine::Ref<engine::GameObject> lockIconObject;
    float iconSize = 72;
    engine::Color lockedColor{0.35f, 0.38f, 0.44f, 1};
    engine::Color unlockedColor{0.27f, 0.9f, 0.79f, 1};
    float lockedAlpha = 0.55f;

    void Setup(const std::string& name, int requiredWorld, bool unlocked, bool isLast, const std::string& icon,
               const std::string& requirementLabel, std::function<void()> onIconClicked);
    void SetUnlocked(bool unlocked, bool animate);
    void Configure(engine::Color locked, engine::Color unlocked, float alpha);
    void ApplyState(engine::Color color, float alpha);
    // "Unlocked automatically" below world 2, else "Unlocked at World a, Stage b".
    static std::string BuildRequirementLabel(int world, const std::string& customLabel);

    int RequiredWorld() const { return requiredWorld_; }
    bool IsUnlocked() const { return isUnlocked_; }
    bool IsLastItem() const { return isLastItem_; }
    const std::string& MilestoneName() const { return milestoneName_; }
    const std::string& RequirementLabel() const { return requirementLabel_; }
    engine::RectTransform* IconRectTransform() const;

    void OnCloned(const engine::CloneMap& map) override;
    void OnDestroy() override;

private:
    engine::Routine AnimateUnlock(engine::Color target, float alpha);
    void EnsureIconImage();
    void EnsureLockIconObject();
    void ConfigureIconClickTarget();

    std::string milestoneName_, requirementLabel_;
    int requiredWorld_ = 1;
    bool isUnlocked_ = false, isLastItem_ = false, hasCustomIcon_ = false;
    std::function<void()> iconClickHandler_;
    engine::Subscription iconClick_;
    engine::RoutineHandle unlockRoutine_;
};
