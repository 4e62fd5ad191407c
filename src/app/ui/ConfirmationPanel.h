#pragma once
// The shared yes/no dialog of the game scene, also used for a message with a
// single "OK" (no yes action given).
//
// One dialog at a time: a second Show while a dialog is up replaces it, and
// the first dialog's callbacks are dropped without being called. Callers that
// must learn the outcome keep that in mind.
//
// The answer's callback runs after the panel has been deactivated, on the
// tween system's next update, never inside the click.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class Image;
class Label;
class PanelGroup;
}  // namespace engine

class ConfirmationPanel : public engine::Behaviour<ConfirmationPanel> {
public:
    enum class DialogButtonStyle { Default = 0, Neutral = 1 };
    using Action = std::function<void()>;

    static constexpr engine::Color NeutralButtonColor{0.42f, 0.45f, 0.5f, 1};
    static constexpr engine::Color NeutralButtonTextColor{0.97f, 0.97f, 0.97f, 1};

    engine::Ref<engine::Label> titleText;
    engine::Ref<engine::Label> messageText;
    engine::Ref<engine::Button> yesButton;
    engine::Ref<engine::Button> noButton;
    engine::Ref<engine::PanelGroup> canvasGroup;

    void Show(const std::string& title, const std::string& message, Action yesAction, Action noAction,
              DialogButtonStyle buttonStyle = DialogButtonStyle::Default);
    void Show(const std::string& message, Action yesAction, Action noAction,
              DialogButtonStyle buttonStyle = DialogButtonStyle::Default);
    // The yes button stays disabled for timerDuration seconds of game time and
    // counts down on its label.
    void ShowWithTimer(const std::string& title, const std::string& message, float timerDuration, Action yesAction,
                       Action noAction, DialogButtonStyle buttonStyle = DialogButtonStyle::Default);
    void OnYesClicked();
    void OnNoClicked();

    void Awake() override;

private:
    struct ButtonLook {
        engine::Ref<engine::Label> label;
        std::string text;
        engine::Color textColor;
        engine::Ref<engine::Image> image;
        engine::Color imageColor;
    };
    static ButtonLook Remember(engine::Button* button);
    static void Restore(const ButtonLook& look);
    void StopCountdown();
    void Close(Action answer);
    engine::Routine Countdown(float seconds);

    Action onYes_, onNo_;
    ButtonLook yesLook_, noLook_;
    engine::RoutineHandle countdown_;
    engine::Subscription yesClick_, noClick_;
};
