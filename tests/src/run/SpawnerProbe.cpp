/*
 * Forwards calls from tests to the parts of the run's body. Most functions take the EnemySpawner
 * pointer, turn it into the body through EnemySpawnerBody::Of and read or change one part; Running
 * and AddRun are where a test can get such a pointer. Tests thus need only the forward
 * declarations in the header.
 */
#include "src/run/SpawnerProbe.h"

#include "engine/core/GameObject.h"
#include "run/EnemySpawnerBody.h"

namespace spawnerprobe {

EnemySpawner* Running() { return EnemySpawnerBody::Running(); }
EnemySpawner* AddRun(engine::GameObject* go) { return go->AddComponent<EnemySpawnerBody>(); }
int CurrentEnemyCount(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->CurrentEnemyCount(); }
int RevivePanelsShown(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->revivePrompt.PanelsShown(); }
int YellowEliteRewardDropsToday(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->badLuck.YellowDropsToday(); }
int AttackUpgradeLevel(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->GetAttackUpgradeLevel(); }
void ClearAllEnemies(EnemySpawner* run) { EnemySpawnerBody::Of(run)->ClearAllEnemies(); }
void ResetCastleThorns(EnemySpawner* run) { EnemySpawnerBody::Of(run)->ResetCastleThorns(); }
// Works on the active event itself, whereas SetEventActive below sets the underway state.
void ClearManualEvent(EnemySpawner* run) { EnemySpawnerBody::Of(run)->events.ForgetActive(); }
int ExpectedSoulEventParticleDropCount(EnemySpawner* run) {
    return EnemySpawnerBody::Of(run)->GetExpectedSoulEventParticleDropCount();
}
// Returns a reference into the run, so writes change that run directly and the reference must not
// outlive it.
SpawnerTuning& TuningOf(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->EditTuning(); }
SpawnerSceneRefs& SceneRefsOf(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->EditSceneRefs(); }
void SetWorldNumber(EnemySpawner* run, int world) { EnemySpawnerBody::Of(run)->runPosition.SetWorld(world); }
void SetWaveInWorld(EnemySpawner* run, int wave) { EnemySpawnerBody::Of(run)->runPosition.SetWave(wave); }
// Writes the same fieldRoot that SceneRefsOf exposes, so the later write wins.
void SetWorldRoot(EnemySpawner* run, engine::GameObject* root) { EnemySpawnerBody::Of(run)->EditSceneRefs().fieldRoot = root; }
void SetGameOver(EnemySpawner* run, bool gameOver) { EnemySpawnerBody::Of(run)->flow.SetGameOver(gameOver); }
void SetEventActive(EnemySpawner* run, bool active) { EnemySpawnerBody::Of(run)->events.SetUnderway(active); }
void SetPrestigeBoost(EnemySpawner* run, bool boost) { EnemySpawnerBody::Of(run)->eternalBoost.SetActive(boost); }
// Separate from SetPrestigeBoost: a test that set both has to clear both.
void SetPrestigeSuspended(EnemySpawner* run, bool suspended) {
    EnemySpawnerBody::Of(run)->eternalBoost.SetSuspended(suspended);
}

}  // namespace spawnerprobe
