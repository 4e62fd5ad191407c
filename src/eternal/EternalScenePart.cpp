// The eternal wave's objects in the game scene: the stats holder, the mode's manager and
// the session's designer settings (data/eternal.json).
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "engine/core/GameObject.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/EternalWaveSettings.h"
#include "eternal/PrestigeManager.h"

namespace {
MyGame::ScenePart eternalStats("TD", 24, "EternalStats", [](engine::Scene&) {
    engine::GameObject::Create("EternalStatsManager")->AddComponent<EternalStatsManager>();
});
}  // namespace

namespace {
MyGame::ScenePart prestige("TD", 24, "Prestige", [](engine::Scene&) {
    if (!PrestigeManager::Instance) engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
});
}  // namespace

namespace {
MyGame::ScenePart settings("TD", 24, "EternalWaveSettings", [](engine::Scene&) {
    const MyGame::DataFile data("eternal.json");
    engine::GameObject* holder = engine::GameObject::Create("EternalWaveSettings");
    // Inactive while the fields are set: the settings reach the session when it wakes.
    holder->SetActive(false);
    auto* s = holder->AddComponent<EternalWaveSettings>();
    s->attemptsPerDay = data.Get("session.attemptsPerDay", s->attemptsPerDay, 1, 100000);
    s->sessionDurationHours = data.Get("session.durationHours", s->sessionDurationHours, 1.0 / 60.0, 24.0 * 7.0);
    s->disableScheduleInEditor = data.Get("session.disableScheduleInEditor", s->disableScheduleInEditor);
    holder->SetActive(true);
});
}  // namespace
