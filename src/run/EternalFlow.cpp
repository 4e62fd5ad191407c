// The eternal run inside the spawner: the preparation phase with its practice dummies,
// the reset before a new eternal run, the boss wave's adds, and the castle's fall, revive
// and the way home.
#include "run/EternalFlow.h"

#include <algorithm>
#include <cctype>

#include "app/audio/DualVolumeControl.h"
#include "app/boot/SceneReloadTransition.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveChange.h"
#include "app/save/SaveSlotManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "eternal/PrestigeManager.h"
#include "flask/FlaskBuff.h"
#include "flask/SoulBank.h"
#include "rewards/offline/OfflineEarningsManager.h"
#include "run/EternalPracticeIntro.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

using engine::GameObject;

namespace {

void StopBossMusic() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
}

void HideAutoProgressToggle(const SpawnerSceneRefs& scene) {
    if (scene.autoProgressToggle) scene.autoProgressToggle->gameObject()->SetActive(false);
}

}  // namespace

// --- the preparation phase ----------------------------------------------------------------

bool EternalFlow::ShouldStartIntro(const Host& host) {
    // The pending mark alone is not enough: the run must be boosted and the eternal slot in use.
    return host.FlowPrestigeBoost() && host.EternalSlotActive() && EternalPracticeIntro::Pending();
}

// True means the preparation phase is on, also when it was on already. False comes before anything
// is changed, so the caller can go on to the waves as if it had not asked.
bool EternalFlow::BeginIntro(Host& host) {
    if (host.IntroActive()) return true;
    if (!host.IntroHasDummy() || !host.EventSceneRefs().spawnBossButton) return false;
    // The wave loop and the boss wave stop before the field is cleared, or they could put new
    // enemies among the practice dummies.
    host.StopWaveLoop();
    host.StopBossWave();
    host.EnterIntro();
    host.SetWaitingForPlayer(false);
    host.SetEventWave(4, false);
    host.SetBossTimerActive(false);
    host.ResetBossTimerFill(true);
    host.ShowBossTimer(false);
    StopBossMusic();
    host.ClearField();
    // Dummies from an earlier phase go first, so StartIntroDummies below begins with an empty
    // place.
    host.DespawnIntroDummies();
    host.ClearCombat(false);
    host.ShowEventBossButton(true);
    host.EnableBossButtonWithStartLabel();
    ShowPreparationWorldText(host);
    host.StartIntroDummies();
    return true;
}

// The pending mark is kept unless the caller asks to consume it. The callers here that reset,
// pause or leave the run pass false, so an interrupted preparation phase can come up again.
void EternalFlow::StopIntro(Host& host, bool consumePendingFlag) {
    host.StopIntro();
    if (consumePendingFlag) EternalPracticeIntro::SetPending(false);
}

void EternalFlow::ShowPreparationWorldText(Host& host) {
    // Running text routines are stopped first, or a world line or wave banner still in progress
    // could write over the preparation text.
    host.StopWorldAndWaveTexts();
    host.StopWaveSkipBanner();
    const SpawnerSceneRefs& scene = host.EventSceneRefs();
    if (scene.worldStageText) {
        scene.worldStageText->SetText("<b>Preparation Phase</b>");
        scene.worldStageText->gameObject()->SetActive(true);
    }
    if (scene.stageText) scene.stageText->gameObject()->SetActive(false);
    if (scene.waveText) scene.waveText->gameObject()->SetActive(false);
}

// --- the reset before a new eternal run ---------------------------------------------------

void EternalFlow::PrepareForReset(Host& host) {
    // Saves are held back before anything is torn down, so the half-cleared state below does not
    // reach the saved run.
    host.SuppressSaves();
    StopIntro(host, false);
    host.StopRunRoutinesForReset();
    host.StopWaveSkipBanner();
    host.SetBossTimerActive(false);
    host.ShowBossTimer(false);
    host.ResetBossTimerFill(true);
    StopBossMusic();
    host.SetEventActive(false);
    host.SetWaitingForPlayer(false);
    host.SetFlowPausedByRevivePanel(false);
    host.DropManualEvent();
    host.SetBattleBoss(true);
    host.ClearField();
    host.ClearCombat(false);
    host.HideEternalBossReward();
    if (GameObject* screen = host.EventSceneRefs().BossFightScreen.get()) screen->SetActive(false);
    host.ShowEventBossButton(false);
}

void EternalFlow::StartRunFromWorldOne(Host& host) {
    host.SetPrestigeBoost(true);
    host.ResetAdditionalBossTimer();
    // The start world comes from PrestigeManager and need not be 1. The wave set here does not
    // last: SpawnWaves moves an eternal run to wave 5.
    host.SetWorldAndWave(PrestigeManager::GetPrestigeStartWorldNumber(), 1);
    host.SetAutoContinue(true);
}

// --- boss adds ----------------------------------------------------------------------------

bool EternalFlow::ShouldAbortAdds(const Host& host) {
    // A fallen boss ends the adds only in the eternal slot; the end of the game ends them
    // anywhere.
    return host.PlanGameOver() || (host.EternalSlotActive() && host.BossDefeatedThisWave());
}

// Brings a boss wave's adds in over several frames, from the remembered plan if it has entries and
// otherwise by count. The abort check is repeated after each wait for a place, because the last
// boss may fall or the run end in the meantime.
engine::Routine EternalFlow::SpawnAddsGradual(Host& host) {
    if (ShouldAbortAdds(host)) co_return;
    std::vector<WaveSpawnEntry> entries = EternalPlans::TakeWaveEntries(host);
    if (!entries.empty()) {
        int nonBigSpawned = 0;
        for (const WaveSpawnEntry& entry : entries) {
            co_await host.WaitForSpawnSlot();
            if (ShouldAbortAdds(host)) co_return;
            if (EternalPlans::SpawnEntry(host, &entry)) {
                host.NoteSuccessfulSpawn();
                // Big enemies get a frame to themselves and the others share one in pairs, which
                // spreads the cost of spawning.
                if (entry.SpawnType == EternalSpawnEntryType::Big) co_await engine::NextFrame{};
                else if (++nonBigSpawned % 2 == 0) co_await engine::NextFrame{};
            }
            if (ShouldAbortAdds(host)) co_return;
        }
        co_return;
    }
    const int worldNumber = host.PlanWorldNumber();
    const int big = worldNumber / 10;
    // The same split as wave 4 in SpawnEnemyWave: world 12 with baseEnemies 10 gives 1 big and 18
    // normal. The floor at zero covers high worlds, where the big ones would take more than the
    // whole count.
    const int normal = std::max(0, worldNumber + host.PlanTuning().baseEnemies - 4 * big);
    for (int i = 0; i < big; ++i) {
        if (ShouldAbortAdds(host)) co_return;
        co_await host.WaitForSpawnSlot();
        if (ShouldAbortAdds(host)) co_return;
        if (host.SpawnCountedBig()) host.NoteSuccessfulSpawn();
        co_await engine::NextFrame{};
    }
    for (int i = 0; i < normal; ++i) {
        if (ShouldAbortAdds(host)) co_return;
        co_await host.WaitForSpawnSlot();
        if (ShouldAbortAdds(host)) co_return;
        if (host.SpawnCountedNormal()) host.NoteSuccessfulSpawn();
        // Pauses after each second enemy, at i = 1, 3, 5 and so on.
        if (i % 2 == 1) co_await engine::NextFrame{};
    }
}

EnemyMovement* EternalFlow::SpawnBossAdd(Host& host, GameObject* addTemplate) {
    // Once the wave's last boss is down nothing more joins it, whoever asks.
    if (!addTemplate || ShouldAbortAdds(host)) return nullptr;
    const SpawnerSceneRefs& scene = host.EventSceneRefs();
    // The portal panel is preferred, then the general spawn panel; without either the add appears
    // at the origin.
    const engine::Collider2D* area = scene.portalSpawnPanel ? scene.portalSpawnPanel.get() : scene.spawnPanel.get();
    const engine::Vector3 point = area ? host.RandomPointIn(area) : engine::Vector3{0, 0, 0};
    GameObject* object = host.SpawnFromPool(addTemplate, point, host.WorldRoot());
    // The result can be null here as well as when the wave is over, so callers must check it
    // before use.
    if (!object) return nullptr;
    host.RegisterEnemy(object, true);
    return object->GetComponent<EnemyMovement>();
}

// --- the castle's fall, revive and the way home -------------------------------------------

void EternalFlow::SuspendAndShowRevivePanel(Host& host, LifeManager* life) {
    using MyGame::PPAdapter;
    host.ResetEternalModifiers();
    ShowFailFeedback(host, host.PlanTuning().eternalDeathFailText);
    // The revive panel is offered only until its prompt is used; after that a fall revives the
    // castle on its own.
    if (host.RevivePromptUsed()) {
        AutoReviveAfterDeath(host, life);
        return;
    }
    host.SetFlowGameOver(false);
    if (host.FlowBossFightActive()) host.ResetBossFightForRetry("game_over", true);
    PauseFlowForRevivePanel(host);
    if (host.FlowPrestigeBoost()) {
        // The run changes from boosted to suspended, so it still counts as eternal while the panel
        // is open. The saved flag is cleared too; if the game closes here,
        // EternalBoost::LoadOnWake sets it again when the eternal slot has a live session.
        host.SetPrestigeBoost(false);
        host.SetPrestigeSuspended(true);
        RunSaves::IsPrestigeBoostActive.Set(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        PPAdapter::Save();
    }
    host.SetAutoContinue(true);
    RunSaves::AutoContinueAfterBoss.Set(true);
    PPAdapter::Save();
    HideAutoProgressToggle(host.EventSceneRefs());
    host.ShowRevivePanel(life);
}

// Goes through the full fall and revive without a panel: listeners are told of the game over, the
// field is emptied, the castle is healed and shielded for two seconds, and the waves resume.
void EternalFlow::AutoReviveAfterDeath(Host& host, LifeManager* life) {
    RunView::OnGameOverTriggered().Raise();
    if (DamageMeterManager::Instance) DamageMeterManager::Instance->ResetMeter();
    host.SetFlowGameOver(true);
    PauseFlowForRevivePanel(host);
    // The pause set by the shared routine above is lifted at once, as no panel will come to lift
    // it.
    host.SetFlowPausedByRevivePanel(false);
    if (life) {
        life->currentHealth = life->maxHealth;
        life->UpdateUI();
        life->ActivateInvulnerability(2.0f);
    }
    // The game-over flag must be down before the waves resume, since the wave loop leaves as soon
    // as it sees it.
    host.SetFlowGameOver(false);
    ResumeWaveFlow(host);
}

void EternalFlow::PauseFlowForRevivePanel(Host& host) {
    // Read before the boss wave is stopped, so the notice below does not depend on what stopping
    // does to that state.
    const bool bossFightWasActive = host.FlowBossFightActive();
    host.SetFlowPausedByRevivePanel(true);
    StopIntro(host, false);
    host.StopWaveLoop();
    host.StopBossWave();
    host.SetBossTimerActive(false);
    host.ShowBossTimer(false);
    host.ResetBossTimerFill(true);
    StopBossMusic();
    if (bossFightWasActive) host.NotifyFlowBossFightEnded("game_over");
    host.PauseManualEventForRevivePanel();
    host.ClearField();
    host.ShowEventBossButton(false);
}

// Puts the run back to boosted, in memory and in the save, then restarts the waves. The restart
// comes last because StartSpawnWavesSafe turns away a start while the pause flag is up.
void EternalFlow::ResumeWaveFlow(Host& host) {
    using MyGame::PPAdapter;
    host.SetFlowPausedByRevivePanel(false);
    host.SetPrestigeSuspended(false);
    host.SetPrestigeBoost(true);
    host.SetWaitingForPlayer(false);
    host.SetBattleBoss(true);
    // A revive also lifts the boss's hold on the castle's regeneration.
    host.ResetCastleRegenDebuff();
    host.SetAutoContinue(true);
    RunSaves::AutoContinueAfterBoss.Set(true);
    RunSaves::IsPrestigeBoostActive.Set(true);
    RunSaves::PrestigePausedByRevive.Set(false);
    PPAdapter::Save();
    host.ShowEventBossButton(false);
    HideAutoProgressToggle(host.EventSceneRefs());
    host.PlayBoostEffect();
    host.ResumeWaveLoopIfIdle();
}

// Saved at once, so the used prompt does not have to wait for the next save of the run.
void EternalFlow::MarkRevivePromptUsed(Host& host) {
    host.NoteRevivePromptUsed();
    RunSaves::EternalWaveRevivePromptUsed.Set(true);
    MyGame::PPAdapter::Save();
}

void EternalFlow::ReenterAfterRevive(Host& host) {
    // Resumes first, so the save holds the running state and not the paused one.
    ResumeWaveFlow(host);
    host.SaveRun();
}

void EternalFlow::ReturnToNormalRun(Host& host) {
    // A reload already under way makes a second request do nothing.
    if (SceneReloadTransition::IsActive()) return;
    StopIntro(host, false);
    host.ResetEternalModifiers();
    if (host.FlowBossFightActive()) host.NotifyFlowBossFightEnded("return_home");
    // The host is the component: while the reference holds, so does the host.
    engine::Ref<engine::Component> self(&host.FlowComponent());
    // The raw pointer may be used only while the reference beside it holds; the callback checks
    // that before touching the host.
    Host* run = &host;
    SceneReloadTransition::TryReloadCurrentScene([self, run] {
        using MyGame::PPAdapter;
        MyGame::SaveChange change;  // the way home is one commit
        if (FlaskBuff* buffs = FlaskBuff::Instance) buffs->ForcePersistCurrentState();
        // If the host is gone by then, its own steps are skipped, but the flags are still cleared
        // and the slot is still switched.
        Host* spawner = self.get() ? run : nullptr;
        if (spawner) {
            // The run is saved while the eternal slot is still in use and the run still counts as
            // boosted; after the switch below it would land in the normal slot.
            spawner->SaveRun();
            spawner->SetFlowPausedByRevivePanel(false);
            spawner->SetPrestigeSuspended(false);
            spawner->SetPrestigeBoost(false);
        }
        RunSaves::IsPrestigeBoostActive.Set(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        PPAdapter::Save();
        // The stamp goes to the current slot, so it too has to come before the switch.
        OfflineEarningsManager::StampCurrentSlotForSwitch();
        SaveSlotManager::UseSlot(SaveSlot::Normal, true);
        SoulBank::RestoreNormalTotalAfterEternalWave();
        // Nothing the old scene still does may write eternal values into the normal slot, so
        // writes stay off until the next scene loads.
        SaveSlotManager::SuppressWritesUntilNextSceneLoad();
        if (spawner) spawner->StopBoostEffect();
    });
}

void EternalFlow::ShowFailFeedback(Host& host, const std::string& message) {
    // An empty message counts as blank too, since all_of is true for an empty range. The
    // characters are taken as unsigned char because isspace is undefined for negative values,
    // which bytes outside ASCII can have.
    const bool blank = std::all_of(message.begin(), message.end(), [](unsigned char c) { return std::isspace(c); });
    const SpawnerTuning& tuning = host.PlanTuning();
    host.ShowStatusLine(blank ? std::string("Try Again") : message, tuning.eternalFailTextColor, tuning.eternalFailTextDuration);
}
