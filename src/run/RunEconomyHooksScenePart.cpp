// The economy reads the run's world through a hook (it sits on a lower floor): the kill
// quest asks for more kills in later worlds.
#include "app/boot/SceneParts.h"
#include "economy/CurrencyManager.h"
#include "run/EnemySpawner.h"

namespace {
MyGame::ScenePart runEconomyHooks("TD", 201, "RunEconomyHooks", [](engine::Scene&) {
    CurrencyManager::RunWorldNumber = [] { return EnemySpawner::Instance ? EnemySpawner::Instance->worldNumber : 1; };
});
}  // namespace
