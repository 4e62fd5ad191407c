#pragma once
// Test reads and nudges of the run's state that the spawner's face does not show. Only
// SpawnerProbe.cpp includes the run's body, so a change to the body rebuilds that file
// rather than every test that counts enemies or ends a fight.
class EnemySpawner;
namespace engine {
class GameObject;
}

namespace spawnerprobe {

EnemySpawner* Running();
// A run of its own on `go` (the full body, as the game scene has it).
EnemySpawner* AddRun(engine::GameObject* go);
int CurrentEnemyCount(EnemySpawner* run);
int RevivePanelsShown(EnemySpawner* run);
int YellowEliteRewardDropsToday(EnemySpawner* run);
int AttackUpgradeLevel(EnemySpawner* run);
void ClearAllEnemies(EnemySpawner* run);
void ResetCastleThorns(EnemySpawner* run);
void ClearManualEvent(EnemySpawner* run);
int ExpectedSoulEventParticleDropCount(EnemySpawner* run);

}  // namespace spawnerprobe
