/*
 * Declares a behaviour that shows one pet equipment slot from scene references, tuning values and
 * cached state. Initialize takes the slot's index and a click callback, and Bind takes a slot
 * record and the requirement text. The pulse is a routine whose handle is stored in pulseRoutine_,
 * next to the subscription held in click_. Two cached highlight colours are paired with flags that
 * tell whether they were captured.
 */
#pragma once
// One equipment slot on the pet screen: the equipped pet's icon, the lock with its
// requirement, a pulsing highlight while the slot is a choice target, and a marker on an
// open empty slot. A tap on a locked slot shows its requirement in a tooltip.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"
#include "pets/PetRecords.h"

namespace engine {
class Button;
class GameObject;
class Graphic;
class Image;
class Label;
class RectTransform;
}  // namespace engine

class PetSlotView : public engine::Behaviour<PetSlotView>, public engine::IPointerClickHandler {
public:
    engine::Ref<engine::Button> slotButton;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::GameObject> lockedStateRoot;
    engine::Ref<engine::Label> requirementLabel;
    engine::Ref<engine::Image> selectionFeedbackImage;
    engine::Ref<engine::GameObject> emptySlotPingSignal;
    engine::Vector2 emptySlotPingAnchoredPosition{45, 45};
    // Seconds, like the two pulse timings below.
    float lockedTooltipDuration = 1.5f;
    engine::Color lockedTooltipBackground{0.08f, 0.08f, 0.08f, 0.9f};
    engine::Color lockedTooltipTextColor{0.98f, 0.96f, 0.9f, 1};
    float pulseFadeDuration = 0.35f;
    float pulsePause = 1.25f;
    float pulseMinAlpha = 0.2f;
    float pulseMaxAlpha = 0.95f;
    engine::Color fallbackHighlightTint{0.95f, 0.8f, 0.35f, 1};

    int slotIndex = 0;
    std::function<void(int)> onClicked;
    bool isHighlightActive = false;
    engine::Color cachedHighlightColor = engine::Color::White();
    // White is also a possible real colour, so this flag, not the colour's value, tells whether
    // one was captured.
    bool hasCachedHighlightColor = false;
    engine::Ref<engine::Graphic> fallbackHighlightGraphic;
    engine::Color cachedFallbackGraphicColor = engine::Color::White();
    bool hasCachedFallbackGraphicColor = false;
    bool isUnlocked = false;
    // Holds its own copy of the text, since Bind takes it by reference.
    std::string cachedRequirementText;

    void Initialize(int index, std::function<void(int)> clickHandler);
    // The slot record comes as a pointer, so the signature allows a call without one.
    void Bind(const PetEquipmentSlot* slotData, const std::string& requirementText);
    void SetHighlight(bool active);
    void HandleClick();
    // Returns a non-owning pointer, which is null when no marker is assigned.
    engine::GameObject* EmptySlotPingSignal() const { return emptySlotPingSignal.get(); }

    void OnPointerClick(engine::PointerEventData& e) override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void RefreshPingSignal(bool wanted);
    void StartPulse();
    void StopPulse();
    engine::Graphic* FallbackGraphic();
    void SetHighlightAlpha(float alpha);
    engine::Routine PulseSelectionFeedback();

    engine::RoutineHandle pulseRoutine_;
    // Holds the subscription as a member, so it can be dropped when the view goes.
    engine::Subscription click_;
};
