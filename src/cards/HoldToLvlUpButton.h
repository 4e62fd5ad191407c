#pragma once
// Sits on the armory's Lvl Up button: a press levels the selected card once, and holding
// keeps levelling, faster and faster, with a quieter sound and the card's per-level flash
// held back until release.
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
}
class SoulArmoryManagerBody;

class HoldToLvlUpButton : public engine::Behaviour<HoldToLvlUpButton>,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerExitHandler {
public:
    static constexpr const char* ContinuousStartInvoke = "HoldToLvlUpButton.Begin";

    SoulArmoryManagerBody* armory = nullptr;  // the live armory when unset
    float fadeInTime = 0.8f;
    float startInterval = 0.3f;
    float endInterval = 0.05f;
    float initialDelay = 0.2f;
    float holdVolumeStartScale = 0.7f;
    float holdVolumeEndScale = 0.5f;
    float holdVolumeFadeOutTime = 1.25f;
    bool playReleasePulse = true;

    engine::Ref<engine::Button> btn;
    bool pointerDown = false;
    bool delayDone = false;
    float holdTime = 0;
    float nextTime = 0;
    float curInterval = 0;
    bool suppressionActive = false;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    SoulArmoryManagerBody* Armory() const;
    bool Interactable() const;
    void BeginContinuous();
    float Clamp(float interval) const;
    void UpdateSoundScale();
    void SetSuppression(bool on);
    void Release(bool allowCue);
    void ResetState();
};
