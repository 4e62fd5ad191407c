#pragma once
// Test reads and nudges of the run's state that the spawner's face does not show. Only
// SpawnerProbe.cpp includes the run's body, so a change to the body rebuilds that file
// rather than every test that counts enemies or ends a fight.
class EnemySpawner;
struct SpawnerTuning;
struct SpawnerSceneRefs;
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
// The run's designer record in place, for fixtures that change one number.
SpawnerTuning& TuningOf(EnemySpawner* run);
// Its scene objects in place, for fixtures that swap one.
SpawnerSceneRefs& SceneRefsOf(EnemySpawner* run);
// Where the run stands, set as a fixture needs it (the face only reads these).
void SetWorldNumber(EnemySpawner* run, int world);
void SetWaveInWorld(EnemySpawner* run, int wave);
void SetWorldRoot(EnemySpawner* run, engine::GameObject* root);
void SetGameOver(EnemySpawner* run, bool gameOver);
void SetEventActive(EnemySpawner* run, bool active);
void SetPrestigeBoost(EnemySpawner* run, bool boost);
void SetPrestigeSuspended(EnemySpawner* run, bool suspended);

}  // namespace spawnerprobe
