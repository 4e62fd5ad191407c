#pragma once
// The Shop's promo field: Redeem checks the typed code and shows the success or
// the error label for visibleDuration, then fades it out over fadeDuration (game
// time); a second press restarts the fade on its label. Without an answer from
// the services the error label says so and the field keeps the code, which pays
// once they answer.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"

class PromoCodeUI : public engine::Component {
public:
    static constexpr const char* kUncheckedText = "Could not check the code. Try again later.";

    engine::Ref<engine::InputField> input;
    engine::Ref<engine::Button> redeemButton;
    engine::Ref<engine::Label> successText;
    engine::Ref<engine::Label> errorText;
    float visibleDuration = 1;
    float fadeDuration = 1;

    void OnRedeemPressed();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowFeedback(engine::Label* label);
    void HideBoth();
    engine::Routine FadeOutRoutine(engine::Ref<engine::Label> label);

    engine::RoutineHandle fade_;
    std::string errorSceneText_;  // the error label's own text, put back after the unchecked message
    engine::Subscription late_;
    engine::Subscription click_;
};
