// The eternal run inside the spawner: the preparation phase with its practice dummies,
// the reset before a new eternal run, the boss wave's adds and the rush when its last
// boss falls, and the castle's fall, revive and the way home.
#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/boot/SceneReloadTransition.h"
#include "app/save/SaveChange.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "eternal/PrestigeManager.h"
#include "flask/FlaskBuff.h"
#include "flask/SoulBank.h"
#include "rewards/EventManager.h"
#include "rewards/offline/OfflineEarningsManager.h"
#include "run/EnemySpawnerBody.h"
#include "run/PrestigeRevivePanel.h"
#include "state/RunSaves.h"

using engine::GameObject;

// --- the preparation phase ----------------------------------------------------------------

bool EnemySpawnerBody::ShouldStartEternalDummyIntro() const {
    return isPrestigeBoost && IsEternalWaveActive() && EternalPracticeIntro::Pending();
}

// Returns true if the intro already runs, without restarting it. Returns false if the dummy
// template or the boss button is missing; that test comes before the first change, so the current
// flow is left as it was.
bool EnemySpawnerBody::BeginEternalDummyIntro() {
    if (intro.Active()) return true;
    if (!intro.HasDummyTemplate() || !spawnBossButton) return false;
    StopRoutine(spawnWavesCoroutine);
    // An emptied handle no longer refers to the stopped routine. ResumeEternalWaveFlow asks both
    // wave handles whether they are running before it starts a new loop.
    spawnWavesCoroutine = {};
    StopRoutine(spawnBossWaveCoroutine);
    spawnBossWaveCoroutine = {};
    intro.Enter();
    waitingForPlayerAfterBoss = false;
    battleBoss = false;
    waveInWorld = 4;
    bossTimerActive = false;
    ResetBossTimerFillVisuals(true);
    ShowBossTimerDisplay(false);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
    // The field is emptied of enemies, old dummies and projectiles before StartDummies runs, so
    // the sweep cannot take the new dummies with it.
    ClearAllEnemies();
    intro.DespawnAll();
    ClearCombatProjectilesAndEffects(false);
    SetBossButtonVisible(true);
    // No null test is needed here because the method has already refused to start without the
    // button.
    spawnBossButton->interactable = true;
    SetBossButtonStartLabel();
    ShowEternalPreparationWorldText();
    intro.StartDummies(*this);
    return true;
}

// Passing false stops the dummies but leaves the pending flag alone, so
// ShouldStartEternalDummyIntro can still ask for the intro later. Passing true uses the flag up.
void EnemySpawnerBody::StopEternalDummyIntro(bool consumePendingFlag) {
    intro.Stop(*this);
    if (consumePendingFlag) EternalPracticeIntro::SetPending(false);
}

void EnemySpawnerBody::ShowEternalPreparationWorldText() {
    // The text routines are stopped first, since one still running could write over the fixed
    // message or hide it.
    StopRoutine(texts.WorldStageRoutine());
    texts.WorldStageRoutine() = {};
    StopRoutine(texts.WaveRoutine());
    texts.WaveRoutine() = {};
    StopWaveSkipBannerRoutine();
    if (worldStageText) {
        worldStageText->SetText("<b>Preparation Phase</b>");
        worldStageText->gameObject()->SetActive(true);
    }
    if (stageText) stageText->gameObject()->SetActive(false);
    if (waveText) waveText->gameObject()->SetActive(false);
}

// --- the reset before a new eternal run ---------------------------------------------------

void EnemySpawnerBody::PrepareForPrestigeReset() {
    // Raised before the teardown and still set on return; whoever calls this must expect the flag
    // to outlast the method.
    suppressSaveData = true;
    StopEternalDummyIntro(false);
    // The loop goes over pointers so that the reset reaches the stored handles themselves. Looping
    // over copies would stop the routines but leave the old handles in place.
    for (engine::RoutineHandle* r : {&spawnWavesCoroutine, &spawnBossWaveCoroutine, &goblin.Routine(),
                                     &events.Routine(), &events.IntroTextRoutine(), &texts.WaveRoutine(), &texts.WorldStageRoutine()}) {
        StopRoutine(*r);
        *r = {};
    }
    StopWaveSkipBannerRoutine();
    bossTimerActive = false;
    ShowBossTimerDisplay(false);
    ResetBossTimerFillVisuals(true);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
    isEventActive = false;
    waitingForPlayerAfterBoss = false;
    flowPausedByRevivePanel = false;
    events.Drop();
    battleBoss = true;
    ClearAllEnemies();
    ClearCombatProjectilesAndEffects(false);
    HideEternalBossRewardText();
    if (BossFightScreen) BossFightScreen->SetActive(false);
    SetBossButtonVisible(false);
}

// Sets up state only: no routine is started and no direct save is made here. The starting world
// comes from PrestigeManager, while the wave is fixed at 1.
void EnemySpawnerBody::StartPrestigeRunFromWorldOne() {
    isPrestigeBoost = true;
    additionalBossTimer = 0;
    worldNumber = PrestigeManager::GetPrestigeStartWorldNumber();
    waveInWorld = 1;
    SetAutoContinueAfterBoss(true);
}

// --- boss adds and the rush ---------------------------------------------------------------

bool EnemySpawnerBody::ShouldAbortPrestigeAddSpawn() const {
    // The fall of the last boss ends the adds only in an eternal wave; game over ends them in any
    // wave.
    return gameOver || (IsEternalWaveActive() && cleanup.BossDefeatedThisWave());
}

// Spawns the adds from the prepared plan, or by a formula if the plan is empty. The abort test is
// repeated after the waits because the boss may fall or the game may end while the coroutine is
// suspended.
engine::Routine EnemySpawnerBody::SpawnPrestigeAddsGradual() {
    if (ShouldAbortPrestigeAddSpawn()) co_return;
    std::vector<WaveSpawnEntry> entries = TakeEternalWavePlanEntries();
    if (!entries.empty()) {
        int nonBigSpawned = 0;
        for (const WaveSpawnEntry& entry : entries) {
            co_await WaitForNonBossSpawnSlotIfNeeded();
            if (ShouldAbortPrestigeAddSpawn()) co_return;
            if (EternalPlans::SpawnEntry(*this, &entry)) {
                RecoverOverflowStacksOnSuccessfulSpawn();
                // Spreads the load over frames: a big add takes a pause to itself, the others
                // share one per pair. For normal, normal, big, normal, the pauses follow the
                // second and the third. An entry that fails to spawn does not count.
                if (entry.SpawnType == EternalSpawnEntryType::Big) co_await engine::NextFrame{};
                else if (++nonBigSpawned % 2 == 0) co_await engine::NextFrame{};
            }
            if (ShouldAbortPrestigeAddSpawn()) co_return;
        }
        // A plan with entries replaces the formula entirely, even if some of its entries failed to
        // spawn.
        co_return;
    }
    const int big = worldNumber / 10;
    // Each big enemy takes the place of four normal ones. World 35 with baseEnemies 5 gives 3 big
    // and 35 + 5 - 12 = 28 normal. The lower bound of 0 covers a negative baseEnemies.
    const int normal = std::max(0, worldNumber + baseEnemies - 4 * big);
    for (int i = 0; i < big; ++i) {
        if (ShouldAbortPrestigeAddSpawn()) co_return;
        co_await WaitForNonBossSpawnSlotIfNeeded();
        if (ShouldAbortPrestigeAddSpawn()) co_return;
        if (SpawnBigEnemy()) RecoverOverflowStacksOnSuccessfulSpawn();
        co_await engine::NextFrame{};
    }
    for (int i = 0; i < normal; ++i) {
        if (ShouldAbortPrestigeAddSpawn()) co_return;
        co_await WaitForNonBossSpawnSlotIfNeeded();
        if (ShouldAbortPrestigeAddSpawn()) co_return;
        if (SpawnEnemy()) RecoverOverflowStacksOnSuccessfulSpawn();
        // Pauses after every second attempt. Unlike the plan branch, failed spawns count here.
        if (i % 2 == 1) co_await engine::NextFrame{};
    }
}

EnemyMovement* EnemySpawnerBody::SpawnEternalBossAdd(GameObject* addTemplate) {
    // Once the wave's last boss is down nothing more joins it, whoever asks.
    if (!addTemplate || ShouldAbortPrestigeAddSpawn()) return nullptr;
    const engine::Collider2D* area = portalSpawnPanel ? portalSpawnPanel.get() : spawnPanel.get();
    // Without a panel the add appears at the origin.
    const engine::Vector3 point = area ? GetRandomPointInCollider(area) : engine::Vector3{0, 0, 0};
    GameObject* object = SpawnViaPool(addTemplate, point, world.get());
    if (!object) return nullptr;
    AddEnemy(object, true);
    // The result can be null even though the object was spawned and registered, namely when the
    // template carries no EnemyMovement.
    return object->GetComponent<EnemyMovement>();
}

// --- the castle's fall, revive and the way home -------------------------------------------

void EnemySpawnerBody::SuspendPrestigeAndShowRevivePanel(LifeManager* life) {
    using MyGame::PPAdapter;
    ResetEternalModifierRuntimeState();
    ShowEternalDeathFeedback();
    // The panel is offered until MarkPrestigeRevivePromptUsed has set this flag; later deaths
    // revive without asking. Showing the panel does not set the flag.
    if (prestigeRevivePromptUsed) {
        AutoReviveAfterDeath(life);
        return;
    }
    gameOver = false;
    if (IsBossFightActive()) ResetBossFightStateForManualRetry("game_over", true);
    PauseFlowForRevivePanel();
    if (isPrestigeBoost) {
        // The run is parked rather than ended: prestigeSuspended remembers it in memory, while
        // both saved flags are false for as long as the panel waits. ResumeEternalWaveFlow sets
        // the boost again.
        isPrestigeBoost = false;
        prestigeSuspended = true;
        RunSaves::IsPrestigeBoostActive.Set(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        PPAdapter::Save();
    }
    SetAutoContinueAfterBoss(true);
    RunSaves::AutoContinueAfterBoss.Set(true);
    PPAdapter::Save();
    if (autoProgressToggle) autoProgressToggle->gameObject()->SetActive(false);
    ++revivePanelsShown;
    if (PrestigeRevivePanel* panel = prestigeRevivePanel.get()) {
        panel->Init(this, life);
        panel->Show();
    }
}

// Runs the whole cycle of death and revival in one call, with no panel. The game-over event and
// the meter reset come first, then the teardown, the healing and the restart.
void EnemySpawnerBody::AutoReviveAfterDeath(LifeManager* life) {
    OnGameOverTriggered().Raise();
    if (DamageMeterManager::Instance) DamageMeterManager::Instance->ResetMeter();
    // Held true during the teardown, so a check such as ShouldAbortPrestigeAddSpawn sees the game
    // as over.
    gameOver = true;
    PauseFlowForRevivePanel();
    // PauseFlowForRevivePanel is borrowed for its teardown and raises this flag, but no panel
    // follows.
    flowPausedByRevivePanel = false;
    // Without a LifeManager the healing is skipped and the waves still resume.
    if (life) {
        life->currentHealth = life->maxHealth;
        life->UpdateUI();
        life->ActivateInvulnerability(2.0f);
    }
    // Must be cleared before the restart, or the new wave flow would begin under a game over and
    // its adds would abort at once.
    gameOver = false;
    ResumeEternalWaveFlow();
}

void EnemySpawnerBody::PauseFlowForRevivePanel() {
    // Read before the steps below change the boss state, so that the end of the fight can still be
    // reported after the cleanup.
    const bool bossFightWasActive = IsBossFightActive();
    flowPausedByRevivePanel = true;
    StopEternalDummyIntro(false);
    StopRoutine(spawnWavesCoroutine);
    spawnWavesCoroutine = {};
    StopRoutine(spawnBossWaveCoroutine);
    spawnBossWaveCoroutine = {};
    bossTimerActive = false;
    ShowBossTimerDisplay(false);
    ResetBossTimerFillVisuals(true);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
    if (bossFightWasActive) NotifyBossFightEnded("game_over");
    // Only an event whose routine is still running is faded out and forgotten here. Its buttons
    // are then enabled again, since the event will not reach its own end.
    if (isEventActive && events.RoutineRunning()) {
        events.StopRoutineAndFadeBack(*this, 0.25f);
        events.ForgetActive();
        if (EventManager* portals = EventManager::Instance) portals->SetEventButtonsInteractable(true);
    }
    ClearAllEnemies();
    SetBossButtonVisible(false);
}

// Undoes both the pause and the suspension, in memory and in the save, for the panel's revive and
// the automatic one alike.
void EnemySpawnerBody::ResumeEternalWaveFlow() {
    using MyGame::PPAdapter;
    flowPausedByRevivePanel = false;
    prestigeSuspended = false;
    isPrestigeBoost = true;
    waitingForPlayerAfterBoss = false;
    battleBoss = true;
    // A revive also lifts the boss's hold on the castle's regeneration.
    ResetCastleEternalRegenDebuff();
    SetAutoContinueAfterBoss(true);
    RunSaves::AutoContinueAfterBoss.Set(true);
    RunSaves::IsPrestigeBoostActive.Set(true);
    RunSaves::PrestigePausedByRevive.Set(false);
    PPAdapter::Save();
    SetBossButtonVisible(false);
    if (autoProgressToggle) autoProgressToggle->gameObject()->SetActive(false);
    PlayPrestigeBoostEffect();
    // Starts a loop only if neither wave routine runs, so a second call cannot set two loops
    // spawning side by side. An inactive spawner starts none.
    if (!spawnWavesCoroutine.Running() && !spawnBossWaveCoroutine.Running() && isActiveAndEnabled())
        spawnWavesCoroutine = StartRoutine(SpawnWaves());
}

// Sets the flag in memory for the next death and writes it to the save at once.
void EnemySpawnerBody::MarkPrestigeRevivePromptUsed() {
    prestigeRevivePromptUsed = true;
    RunSaves::EternalWaveRevivePromptUsed.Set(true);
    MyGame::PPAdapter::Save();
}

void EnemySpawnerBody::ReenterPrestigeAfterRevive() {
    ResumeEternalWaveFlow();
    // Saved after resuming, so the spawner's data is written with the boost active again.
    SaveData();
}

void EnemySpawnerBody::ReturnToNormalRun() {
    // A second request during a running reload is dropped, so the slot switch is not carried out
    // twice.
    if (SceneReloadTransition::IsActive()) return;
    StopEternalDummyIntro(false);
    ResetEternalModifierRuntimeState();
    if (IsBossFightActive()) NotifyBossFightEnded("return_home");
    // The reload may call back after the spawner is gone. The reference lets the callback notice
    // that and still complete the steps that do not need the spawner.
    engine::Ref<EnemySpawnerBody> self(this);
    SceneReloadTransition::TryReloadCurrentScene([self] {
        using MyGame::PPAdapter;
        MyGame::SaveChange change;  // the way home is one commit
        if (FlaskBuff* buffs = FlaskBuff::Instance) buffs->ForcePersistCurrentState();
        EnemySpawnerBody* spawner = self.get();
        if (spawner) {
            // Runs before the fields below are cleared and before the slot changes, so the eternal
            // run is stored as it stood and in its own slot.
            spawner->SaveData();
            spawner->flowPausedByRevivePanel = false;
            spawner->prestigeSuspended = false;
            spawner->isPrestigeBoost = false;
        }
        RunSaves::IsPrestigeBoostActive.Set(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        PPAdapter::Save();
        OfflineEarningsManager::StampCurrentSlotForSwitch();
        // The order around this switch matters: the flags and the offline stamp belong to the slot
        // being left, the restored soul total to the normal one. Writes are suppressed last, so
        // the old scene cannot put eternal data into the normal slot while it waits to be
        // replaced.
        SaveSlotManager::UseSlot(SaveSlot::Normal, true);
        SoulBank::RestoreNormalTotalAfterEternalWave();
        SaveSlotManager::SuppressWritesUntilNextSceneLoad();
        if (spawner) spawner->StopPrestigeBoostEffect();
    });
}

void EnemySpawnerBody::ShowEternalFailFeedback(const std::string& message) {
    // An empty message counts as blank too, because all_of is true for an empty range. The
    // parameter is unsigned char because isspace is undefined for negative values.
    const bool blank = std::all_of(message.begin(), message.end(), [](unsigned char c) { return std::isspace(c); });
    // Stops the previous status message, so two routines do not compete for the same text.
    StopRoutine(texts.StatusRoutine());
    texts.StatusRoutine() = StartRoutine(ShowStatusText(blank ? std::string("Try Again") : message,
                                                        Tuning().eternalFailTextColor, Tuning().eternalFailTextDuration));
}

// If the tuned text is blank, the shared method shows "Try Again" instead.
void EnemySpawnerBody::ShowEternalTimeoutFeedback() { ShowEternalFailFeedback(Tuning().eternalTimerFailText); }
