// What the floors below ask of the run, wired before any of them is built (the cards
// and the spells subscribe to the boss fight's end when they wake).
#include "app/audio/DualVolumeControl.h"
#include "app/boot/LoadingScreen.h"
#include "app/boot/SceneParts.h"
#include "app/pools/TrailGroupPoolHelper.h"
#include "cards/SoulArmoryManager.h"
#include "combat/feedback/ScreenShake.h"
#include "engine/core/GameObject.h"
#include "run/RunHooks.h"
#include "run/EnemySpawner.h"
#include "spells/SpellManager.h"

namespace run {

void FillLowerFloorHooks() {
    SoulArmoryManager::SetBossFightEndedSource(&EnemySpawner::OnBossFightEnded);
    SpellManager::SetBossFightEndedSource(&EnemySpawner::OnBossFightEnded);
    DualVolumeControl::isEternalRun = [] { return EnemySpawner::Instance && EnemySpawner::Instance->IsPrestigeBoost(); };
    TrailGroupPoolHelper::detachParent = []() -> engine::Transform* {
        if (EnemySpawner::Instance)
            if (engine::GameObject* world = EnemySpawner::Instance->WorldRoot()) return &world->transform();
        if (ScreenShake::Instance)
            if (engine::GameObject* world = ScreenShake::Instance->worldTransform.get()) return &world->transform();
        return nullptr;
    };
    static engine::Subscription startGame;
    startGame = LoadingScreen::OnStartGame().Subscribe([] {
        if (EnemySpawner::Instance) EnemySpawner::Instance->StartGame();
    });
}

}  // namespace run

namespace {

MyGame::ScenePart runHooks("TD", 3, "RunHooks", [](engine::Scene&) { run::FillLowerFloorHooks(); });

}  // namespace
