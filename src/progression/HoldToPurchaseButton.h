#pragma once
// Turns any button into a hold-to-repeat button: one tick on press, then
// ticks faster and faster while held. The start of repeating waits on game
// time; the repeats themselves run on real time. Leaving the button stops
// the hold at once.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
}

class HoldToPurchaseButton : public engine::Behaviour<HoldToPurchaseButton>,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerExitHandler {
public:
    static constexpr const char* RepeatStartInvoke = "HoldToPurchaseButton.StartHolding";

    engine::Event<> onPurchaseTick;
    float initialDelay = 0.2f;
    float startInterval = 0.3f;
    float endInterval = 0.05f;
    float fadeInTime = 0.8f;
    engine::Ref<engine::Button> btn;
    bool isPointerDown = false, isHolding = false;
    float holdTime = 0, nextPurchaseTime = 0, currentInterval = 0;

    void PerformAction() { onPurchaseTick.Raise(); }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void Awake() override;
    void Update() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void StartHolding();
    void Release();
    bool Interactable() const;
};
