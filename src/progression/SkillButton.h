/*
 * Declares a tree node that is a shop button in play and a movable layout item in edit mode. Setup
 * binds it to a skill, the manager and the info panel; until then, enabling it and
 * RefreshUpgradeState do nothing. Refreshes read level, eligibility and affordability from the
 * manager and compare them with remembered values to decide on a pulse. A burst asked for while
 * the button is inactive is kept as a count for the next enable.
 */
#pragma once
// One node of the tree screen: icon, frame coloured by whether it can be bought, a dark
// overlay while it cannot, the level label and a soft pulse when the node first becomes
// reachable. A tap opens the info panel; a second tap within 0.3 s buys as many levels
// as essence and points allow.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
class Image;
class Label;
class LayoutElement;
class PanelGroup;
class RectTransform;
class ScrollView;
class GameObject;
}  // namespace engine
class PassiveSkill;
class SkillInfoPanel;
class SkillTreeManager;

class SkillButton : public engine::Behaviour<SkillButton>,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    static constexpr float ENLARGE_SCALE = 1.5f;

    engine::Ref<engine::Image> iconImage, overlayImage, frameImage, textPanel;
    engine::Ref<engine::Label> skillLevelText;
    engine::Ref<engine::Button> selectButton;
    engine::Ref<engine::RectTransform> scaleRoot;
    engine::Ref<engine::Image> pulseRingImage;

    engine::Color upgradeAccent{1.0f, 0.78431374f, 0.34117648f, 1};
    engine::Color lockedWhite{1, 1, 1, 1};
    engine::Color maxedColor{0.6156863f, 0.30588236f, 0.8666667f, 1};
    bool pulseOnlyIfNewlyUnlocked = true;
    // Also affects opening the panel: with pulseOnlyIfNewlyUnlocked off, an eligible node then
    // pulses even if it cannot be paid for.
    bool pulseOnAffordableChange = false;
    int pulsesPerBurst = 2;
    float pulseDuration = 0.45f;
    float pulseGap = 0.25f;
    float pulseScale = 1.08f;
    float pulseMaxAlpha = 0.3f;
    bool pulseOnPanelOpen = true;
    float firstPulseDelay = 0.1f;
    float quickSkillDoubleClickWindow = 0.3f;
    // Starts far in the past, so that a first tap right after launch, when the clock is near 0,
    // does not pass for the second of a pair.
    float lastQuickSkillClickTime = -10;

    void Setup(PassiveSkill* passiveSkill, SkillTreeManager* manager, SkillInfoPanel* infoPanel);
    void RefreshSkillLevel();
    void RefreshUpgradeState();
    void SetFrameColor(engine::Color color);
    void ResetFrameColor();
    bool IsEligibleByPrerequisites(const PassiveSkill* s) const;
    void StartPulseBurst(int count);
    // Pass false to keep a waiting burst for the next enable, as OnDisable does.
    void StopPulse(bool clearPending);
    // The tap: quick purchase on a second tap, else the info panel.
    void OnSelect();
    bool TryHandleQuickSkillUpgrade();

    PassiveSkill* skill() const { return skill_; }
    bool IsPulsing() const { return pulseRoutine_.Running(); }
    int PendingPulseBurstCount() const { return pendingPulseBurstCount_; }
    bool HasEverBeenEligible() const { return hasEverBeenEligible_; }

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void UpdateLevelLabel();
    void UpdateButtonAppearance(bool force);
    void ApplyTreeScale();
    void EnsurePulseRing();
    void AlignRingAndCapture();
    bool IsEditMode() const;
    engine::Routine PulseRoutine(int count);
    engine::Routine InitialPulseCheck();

    PassiveSkill* skill_ = nullptr;
    engine::Ref<SkillTreeManager> manager_;
    engine::Ref<SkillInfoPanel> infoPanel_;
    engine::Ref<engine::PanelGroup> fadingGroup_;
    engine::Ref<engine::LayoutElement> layoutElement_;
    engine::Ref<engine::ScrollView> parentScroll_;
    engine::Ref<engine::GameObject> originalParent_;
    engine::RoutineHandle pulseRoutine_;
    engine::RoutineHandle initialPulseRoutine_;
    engine::Subscription clickSub_;
    // The largest burst asked for while inactive, not the sum of the requests.
    int pendingPulseBurstCount_ = 0;
    bool setupDone_ = false;
    // State seen by the last appearance update; the unforced refresh looks for changes against it.
    bool lastEligibleByPrereqs_ = false;
    bool lastAffordable_ = false;
    bool hasEverBeenEligible_ = false;
    // The scale a pulse grows from and is set back to.
    engine::Vector3 pulseBaseLocalScale_{1, 1, 1};
    bool pulseBaseCaptured_ = false;
    // dragging_ marks a drag in progress; draggingForLayout_ adds that the button itself moves,
    // not the scroll view.
    bool dragging_ = false;
    bool draggingForLayout_ = false;
};
