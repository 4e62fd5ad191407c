#include "progression/PurchaseAmountController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PurchaseAmountController.Reset",
                              [] { PurchaseAmountController::Instance = nullptr; });
}

void PurchaseAmountController::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    if (cycleButton) clickSub_ = cycleButton->onClick.Subscribe([this] { Cycle(); });
    ShowLabel();
}

void PurchaseAmountController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void PurchaseAmountController::Cycle() {
    StepIndex = (StepIndex + 1) % static_cast<int>(steps.size());
    ShowLabel();
    OnAmountChanged.Raise(CurrentAmount());
}

void PurchaseAmountController::ShowLabel() {
    if (label) label->SetText("x" + FormatStep(CurrentAmount()));
}
