/*
 * Passes the typed code to the manager and turns the outcome into a sound, a label and a change to
 * the field. The button and the late-payment event are heard from enable to disable, while the
 * answer to a press may arrive at any later time. Both routes end in ShowFeedback, which keeps a
 * single fade running.
 */
#include "economy/PromoCodeUI.h"

#include "app/audio/DualVolumeControl.h"
#include "economy/PromoCodeManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

// Uses the manager's own normalising, so both agree on what counts as blank.
bool Blank(const std::string& text) { return PromoCodeManager::Normalize(text).empty(); }

}  // namespace

void PromoCodeUI::Awake() {
    // Copied before an unchecked answer can overwrite the label.
    if (engine::Label* error = errorText.get()) errorSceneText_ = error->text();
}

void PromoCodeUI::Start() { HideBoth(); }

void PromoCodeUI::OnEnable() {
    if (engine::Button* button = redeemButton.get()) click_ = button->onClick.Subscribe([this] { OnRedeemPressed(); });
    if (PromoCodeManager* manager = PromoCodeManager::Instance) {
        late_ = manager->onLateRedeemed.Subscribe([this](int) {
            if (auto* sound = DualVolumeControl::Instance) sound->PlayCurrencyRewardSound();
            ShowFeedback(successText.get());
        });
    }
}

void PromoCodeUI::OnDisable() {
    late_.Reset();
    click_.Reset();
    HideBoth();
}

void PromoCodeUI::OnRedeemPressed() {
    engine::InputField* field = input.get();
    const std::string typed = field ? field->text() : std::string();
    if (Blank(typed)) {
        ShowFeedback(errorText.get());  // the field keeps what it has
        return;
    }
    PromoCodeManager* manager = PromoCodeManager::Instance;
    if (!manager) {
        ShowFeedback(errorText.get());
        return;
    }
    // The answer may come after this component is gone, so the callback holds a reference and
    // tests it before use.
    engine::Ref<PromoCodeUI> self(this);
    manager->Redeem(typed, [self](PromoCodeManager::Outcome outcome) {
        PromoCodeUI* ui = self.get();
        if (!ui) return;
        engine::InputField* field = ui->input.get();
        engine::Label* error = ui->errorText.get();
        switch (outcome) {
            case PromoCodeManager::Outcome::Redeemed:
                if (auto* sound = DualVolumeControl::Instance) sound->PlayCurrencyRewardSound();
                // An earlier unchecked answer may have left its message here; the next error must
                // show the label's own text.
                if (error) error->SetText(ui->errorSceneText_);
                ui->ShowFeedback(ui->successText.get());
                if (field) field->SetText("");
                break;
            case PromoCodeManager::Outcome::Refused:
                if (error) error->SetText(ui->errorSceneText_);
                ui->ShowFeedback(error);
                if (field) field->SetText("");
                break;
            case PromoCodeManager::Outcome::Unchecked:
                // The code waits to be asked again: the field keeps it.
                if (error) error->SetText(kUncheckedText);
                ui->ShowFeedback(error);
                break;
        }
    });
}

void PromoCodeUI::HideBoth() {
    if (engine::Label* s = successText.get()) s->gameObject()->SetActive(false);
    if (engine::Label* e = errorText.get()) e->gameObject()->SetActive(false);
}

void PromoCodeUI::ShowFeedback(engine::Label* label) {
    // An old fade left running would go on dimming its label and, at its end, hide the new one.
    StopRoutine(fade_);
    HideBoth();
    if (!label || !isActiveAndEnabled()) return;
    fade_ = StartRoutine(FadeOutRoutine(engine::Ref<engine::Label>(label)));
}

engine::Routine PromoCodeUI::FadeOutRoutine(engine::Ref<engine::Label> label) {
    HideBoth();
    if (engine::Label* l = label.get()) {
        l->gameObject()->SetActive(true);
        // The previous fade left the label transparent.
        l->color.a = 1;
    }
    co_await engine::WaitForSeconds(visibleDuration);
    // With a fade of 1 s and frames of 0.25 s, alpha goes 0.75, 0.5, 0.25, 0; a fade of 0 skips
    // the loop and hides the label at once.
    for (float t = 0; t < fadeDuration;) {
        t += engine::Time::deltaTime();
        // The label is looked up again each frame, as it may be destroyed between frames.
        if (engine::Label* l = label.get()) l->color.a = fadeDuration > 0 ? std::max(0.0f, 1 - t / fadeDuration) : 0;
        co_await engine::NextFrame{};
    }
    HideBoth();
}
