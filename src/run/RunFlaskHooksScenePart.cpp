// The flask asks the run about its soul events: whether one scales the soul particles to
// the flask's charge, and how many particles it expects to drop.
#include "app/boot/SceneParts.h"
#include "flask/FlaskManager.h"
#include "run/EnemySpawnerBody.h"

namespace {

MyGame::ScenePart runFlaskHooks("TD", 203, "RunFlaskHooks", [](engine::Scene&) {
    // Read at the moment of the grant: the running spawner is the one that counts.
    FlaskManager::SetHook(&FlaskManager::Hooks::soulEventScalingActive, [] {
        EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
        return spawner && spawner->IsSoulEventSoulScalingActive();
    });
    FlaskManager::SetHook(&FlaskManager::Hooks::expectedSoulEventDrops, [] {
        EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
        return spawner ? spawner->GetExpectedSoulEventParticleDropCount() : 0;
    });
});

}  // namespace
