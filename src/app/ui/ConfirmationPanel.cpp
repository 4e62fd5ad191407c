/*
 * Runs a reusable dialog whose buttons are restyled for each question. Awake records how both
 * buttons look in the scene, and Show starts from that record before it applies the new texts,
 * callbacks and style, so one dialog's look does not leak into the next. Both clicks go through
 * Close, which ends any countdown, fades the group out, deactivates the panel and then runs the
 * chosen callback. ShowWithTimer adds a routine that holds the yes button back.
 */
#include "app/ui/ConfirmationPanel.h"

#include <cmath>

#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"

namespace {
constexpr const char* OkText = "OK";
}

ConfirmationPanel::ButtonLook ConfirmationPanel::Remember(engine::Button* button) {
    ButtonLook look;
    if (!button) return look;
    if (auto* label = button->GetComponentInChildren<engine::Label>(true)) {
        look.label = label;
        look.text = label->text();
        look.textColor = label->color;
    }
    if (auto* image = dynamic_cast<engine::Image*>(button->targetGraphic())) {
        look.image = image;
        look.imageColor = image->color;
    }
    return look;
}

void ConfirmationPanel::Restore(const ButtonLook& look) {
    if (auto* label = look.label.get()) {
        label->SetText(look.text);
        label->color = look.textColor;
    }
    if (auto* image = look.image.get()) image->color = look.imageColor;
}

void ConfirmationPanel::Awake() {
    if (!canvasGroup) canvasGroup = gameObject()->GetComponent<engine::PanelGroup>();
    // Taken before a Show can alter the buttons, since Restore treats these as the original look.
    yesLook_ = Remember(yesButton.get());
    noLook_ = Remember(noButton.get());
    if (auto* group = canvasGroup.get()) group->alpha = 0;
    if (auto* yes = yesButton.get()) yesClick_ = yes->onClick.Subscribe([this] { OnYesClicked(); });
    if (auto* no = noButton.get()) noClick_ = no->onClick.Subscribe([this] { OnNoClicked(); });
    gameObject()->SetActive(false);
}

void ConfirmationPanel::Show(const std::string& message, Action yesAction, Action noAction, DialogButtonStyle buttonStyle) {
    Show("", message, std::move(yesAction), std::move(noAction), buttonStyle);
}

void ConfirmationPanel::Show(const std::string& title, const std::string& message, Action yesAction, Action noAction,
                             DialogButtonStyle buttonStyle) {
    // A countdown left from an earlier ShowWithTimer would go on writing seconds on the yes label
    // of the new dialog.
    StopCountdown();
    if (auto* yes = yesButton.get()) {
        yes->interactable = true;
        yes->gameObject()->SetActive(true);
    }
    if (auto* no = noButton.get()) no->gameObject()->SetActive(true);
    // Undoes an earlier neutral style or OK label, so it must come before the restyling below.
    Restore(yesLook_);
    Restore(noLook_);
    if (buttonStyle == DialogButtonStyle::Neutral) {
        for (const ButtonLook* look : {&yesLook_, &noLook_}) {
            if (auto* image = look->image.get()) image->color = NeutralButtonColor;
            if (auto* label = look->label.get()) label->color = NeutralButtonTextColor;
        }
    }
    if (auto* label = titleText.get()) label->SetText(title);
    if (auto* label = messageText.get()) label->SetText(message);
    onYes_ = std::move(yesAction);
    onNo_ = std::move(noAction);
    // With no yes action the yes button goes and the no button becomes the OK; its click still
    // runs onNo_.
    if (!onYes_) {
        if (auto* yes = yesButton.get()) yes->gameObject()->SetActive(false);
        if (auto* label = noLook_.label.get()) label->SetText(OkText);
    }
    gameObject()->SetActive(true);
    if (auto* group = canvasGroup.get()) {
        engine::Tween::Kill(group);
        group->alpha = 0;
        engine::Tweens::Fade(*group, 1, 0).SetUpdate(true);
    }
}

void ConfirmationPanel::ShowWithTimer(const std::string& title, const std::string& message, float timerDuration,
                                      Action yesAction, Action noAction, DialogButtonStyle buttonStyle) {
    Show(title, message, std::move(yesAction), std::move(noAction), buttonStyle);
    // Comes after Show, which makes the button interactable and stops a running countdown.
    if (auto* yes = yesButton.get()) yes->interactable = false;
    countdown_ = StartRoutine(Countdown(timerDuration));
}

engine::Routine ConfirmationPanel::Countdown(float seconds) {
    float remaining = seconds;
    // For 2.5 seconds the label reads 3, 2, 1 and the button unlocks after three waits of a
    // second; zero or less unlocks it without waiting.
    while (remaining > 0) {
        if (auto* label = yesLook_.label.get())
            label->SetText(engine::text::FormatInt(static_cast<long long>(std::ceil(remaining))));
        co_await engine::WaitForSeconds(1);
        remaining -= 1;
    }
    if (auto* label = yesLook_.label.get()) label->SetText(yesLook_.text);
    if (auto* yes = yesButton.get()) yes->interactable = true;
    countdown_ = {};
}

void ConfirmationPanel::StopCountdown() {
    if (countdown_.Running()) StopRoutine(countdown_);
    countdown_ = {};
}

void ConfirmationPanel::OnYesClicked() { Close(onYes_); }
void ConfirmationPanel::OnNoClicked() { Close(onNo_); }

// Takes its own copy of the action, since a later Show overwrites onYes_ and onNo_ while the fade
// may still be pending.
void ConfirmationPanel::Close(Action answer) {
    StopCountdown();
    engine::PanelGroup* group = canvasGroup.get();
    engine::GameObject* self = gameObject();
    auto finish = [self, answer = std::move(answer)] {
        // Deactivated first, so a callback that calls Show again ends with the new dialog visible.
        self->SetActive(false);
        if (answer) answer();
    };
    if (!group) {
        finish();
        return;
    }
    // Ends a fade-in still pending from Show, which would otherwise compete for the same alpha.
    engine::Tween::Kill(group);
    engine::Tweens::Fade(*group, 0, 0).SetUpdate(true).OnComplete(std::move(finish));
}
