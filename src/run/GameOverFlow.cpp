// The castle fell on the normal run: halt, clear the field, keep the world and
// wave, and pick the run up again once the castle's feedback is over.
#include "run/GameOverFlow.h"

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "combat/castle/LifeManager.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"
#include "run/RunFlow.h"
#include "run/SpawnerSceneRefs.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

void GameOverFlow::Fall(Host& host) {
    const SpawnerSceneRefs& scene = host.SceneObjects();
    const bool bossFightWasActive = host.FlowBossFightActive();
    RunView::OnGameOverTriggered().Raise();
    if (DamageMeterManager::Instance) DamageMeterManager::Instance->ResetMeter();

    host.SetFlowGameOver(true);
    host.StopWaveLoop();
    host.StopBossWave();

    if (bossFightWasActive) {
        host.ResetBossFightForRetry("game_over", true);
        // The fight's own closing steps no longer run; the boss music must not
        // outlive it into farming.
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
    }
    if (host.ManualEventRoutineRunning()) host.FadeBackManualEvent(1.0f);

    host.ClearField();
    host.ClearCombat(false);
    if (scene.lifeManager) scene.lifeManager->ActivateInvulnerability();

    host.SetBossTimerActive(false);
    if (host.CurrentWave() < 1) host.SetCurrentWave(1);
    host.ResetWinStreak();

    host.SetPrestigeBoost(false);
    host.EndEternalBoost();

    host.Flow().SetAutoContinue(true);
    RunSaves::AutoContinueAfterBoss.Set(true);
    MyGame::PPAdapter::Save();
    if (scene.autoProgressToggle) {
        scene.autoProgressToggle->SetIsOnWithoutNotify(true);
        scene.autoProgressToggle->gameObject()->SetActive(false);
    }
    host.StopBoostEffect();

    host.SaveRun();
    host.EndManualEventsAtGameOver();
    host.RestoreBossButton();
}

void GameOverFlow::Recover(Host& host) {
    host.SetFlowGameOver(false);
    host.RestoreBossButton();
    const RunFlow& flow = host.Flow();
    if (!host.WaveLoopRunning() && !host.BossWaveRunning() && flow.AutoContinue() && !flow.WaitingForPlayer())
        host.StartWaveLoop();
}
