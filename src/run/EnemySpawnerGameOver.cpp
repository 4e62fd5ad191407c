// The castle fell on the normal run: halt, clear the field, keep the world and
// wave, and pick the run up again once the castle's feedback is over.
#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "combat/castle/LifeManager.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"
#include "run/EnemySpawnerBody.h"
#include "state/RunSaves.h"

void EnemySpawnerBody::GameOver() {
    const bool bossFightWasActive = IsBossFightActive();
    OnGameOverTriggered().Raise();
    if (DamageMeterManager::Instance) DamageMeterManager::Instance->ResetMeter();

    gameOver = true;
    StopRoutine(spawnWavesCoroutine);
    spawnWavesCoroutine = {};
    StopRoutine(bossFight.Routine());
    bossFight.Routine() = {};

    if (bossFightWasActive) {
        ResetBossFightStateForManualRetry("game_over", true);
        // The fight's own closing steps no longer run; the boss music must not
        // outlive it into farming.
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
    }
    if (IsManualEventRunning() && events.RoutineRunning()) events.StopRoutineAndFadeBack(*this, 1.0f);

    ClearAllEnemies();
    ClearCombatProjectilesAndEffects(false);
    if (lifeManager) lifeManager->ActivateInvulnerability();

    bossClock.SetActive(false);
    if (waveInWorld < 1) waveInWorld = 1;
    ResetNormalBossWinStreak();

    isPrestigeBoost = false;
    EndEternalBoostAtGameOver();

    flow.SetAutoContinue(true);
    RunSaves::AutoContinueAfterBoss.Set(true);
    MyGame::PPAdapter::Save();
    if (autoProgressToggle) {
        autoProgressToggle->SetIsOnWithoutNotify(true);
        autoProgressToggle->gameObject()->SetActive(false);
    }
    StopPrestigeBoostEffect();

    SaveData();
    events.EndAllAtGameOver(*this);
    RestoreBossButtonState();
}

void EnemySpawnerBody::CompleteGameOverRecovery() {
    gameOver = false;
    RestoreBossButtonState();
    if (!spawnWavesCoroutine.Running() && !bossFight.Running() && flow.AutoContinue() &&
        !flow.WaitingForPlayer())
        StartSpawnWavesSafe();
}
