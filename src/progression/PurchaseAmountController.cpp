/*
 * Each click advances an index through the fixed steps, redraws the label and then raises the
 * change event with the new amount.
 */
#include "progression/PurchaseAmountController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace {
}

void PurchaseAmountController::Awake() {
    // When the claim fails, the button stays unwired and the label unset.
    if (!ClaimInstance()) return;
    if (cycleButton) clickSub_ = cycleButton->onClick.Subscribe([this] { Cycle(); });
    ShowLabel();
}

void PurchaseAmountController::OnDestroy() {
    ReleaseInstance();
}

void PurchaseAmountController::Cycle() {
    StepIndex = (StepIndex + 1) % static_cast<int>(steps.size());
    ShowLabel();
    OnAmountChanged.Raise(CurrentAmount());
}

void PurchaseAmountController::ShowLabel() {
    if (label) label->SetText("x" + FormatStep(CurrentAmount()));
}
