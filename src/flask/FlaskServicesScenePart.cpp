// What the services ask of the flask: the time until its draw charges are full (the
// full-draws notification) and closing the legendary codex before the rating prompt.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "flask/FlaskManager.h"
#include "flask/LegendaryInfoPanelController.h"
#include "services/NotificationManager.h"
#include "services/StoreReviewPromptController.h"

namespace {

MyGame::ScenePart flaskServices("TD", 22, "FlaskServicesHooks", [](engine::Scene&) {
    NotificationManager::timeUntilDrawChargesFull = [](engine::TimeSpan& left) {
        FlaskManager* flask = FlaskManager::Instance;
        return flask && flask->TryGetTimeUntilDrawChargesFull(left);
    };
    StoreReviewPromptController::hideCodexPanel = [] {
        for (LegendaryInfoPanelController* panel : engine::FindObjectsOfType<LegendaryInfoPanelController>(true))
            panel->HidePanel();
    };
});

}  // namespace
