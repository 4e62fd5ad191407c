#include "services/StoreReviewPromptController.h"

#include "app/save/PPAdapter.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "StoreReviewPrompt.Reset",
                              [] { StoreReviewPromptController::ClearQueuedPrompt(); });
}

void StoreReviewPromptController::NotifyOrbEquippedByPlayer() {
    using MyGame::PPAdapter;
    if (PPAdapter::GetInt("StoreReviewPrompt_AskedAfterOrbEquip", 0) == 1 ||
        PPAdapter::GetInt("StoreReviewPrompt_RateClicked", 0) == 1 ||
        PPAdapter::GetInt("StoreReviewPrompt_Dismissed", 0) == 1)
        return;
    queued_ = true;
}
