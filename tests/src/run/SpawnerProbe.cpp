#include "src/run/SpawnerProbe.h"

#include "engine/core/GameObject.h"
#include "run/EnemySpawnerBody.h"

namespace spawnerprobe {

EnemySpawner* Running() { return EnemySpawnerBody::Running(); }
EnemySpawner* AddRun(engine::GameObject* go) { return go->AddComponent<EnemySpawnerBody>(); }
int CurrentEnemyCount(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->CurrentEnemyCount(); }
int RevivePanelsShown(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->revivePanelsShown; }
int YellowEliteRewardDropsToday(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->badLuck.YellowDropsToday(); }
int AttackUpgradeLevel(EnemySpawner* run) { return EnemySpawnerBody::Of(run)->GetAttackUpgradeLevel(); }
void ClearAllEnemies(EnemySpawner* run) { EnemySpawnerBody::Of(run)->ClearAllEnemies(); }
void ResetCastleThorns(EnemySpawner* run) { EnemySpawnerBody::Of(run)->ResetCastleThorns(); }
void ClearManualEvent(EnemySpawner* run) { EnemySpawnerBody::Of(run)->activeManualEventId.reset(); }
int ExpectedSoulEventParticleDropCount(EnemySpawner* run) {
    return EnemySpawnerBody::Of(run)->GetExpectedSoulEventParticleDropCount();
}

}  // namespace spawnerprobe
