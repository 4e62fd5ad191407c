/*
 * Runs the spawner's side of a run: it wakes from the save, takes enemies on and off the field,
 * and keeps the crowd's speed-up current each frame. AddEnemy puts an enemy in the register and
 * hooks its death; that hook leads through EnemyDefeated to RemoveEnemyInternal, which undoes the
 * join and, when the last wave-blocking enemy leaves, may raise the world-completed event and
 * save. Start, Update and the clearing of the shared pointers act just for the body that claimed
 * Instance in Awake. LoadData must come before anything that asks for the world, the wave or the
 * boss flag. The short methods towards the end are the calls other parts of the run make into this
 * one.
 */
#include "run/EnemySpawnerBody.h"

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"
#include "state/WorldStage.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "run/PrestigeRevivePanel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "state/RunSaves.h"

namespace {
// These events are reached through static functions and belong to no single spawner, so listeners
// left by an earlier run would still be called if they were not cleared here.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemySpawner.Reset", [] {
    EnemySpawnerBody::ForgetCurrentRun();
    EnemySpawnerBody::OnWorldNumberChanged().Clear();
    EnemySpawnerBody::OnBossSpawned().Clear();
    EnemySpawnerBody::OnBossDefeated().Clear();
    EnemySpawnerBody::OnGameOverTriggered().Clear();
    EnemySpawner::OnBossFightEnded().Clear();
    EnemySpawner::OnPrestigeSystemUnlocked().Clear();
});

// A saved value one of the body's parts keeps, read and written through the part's calls.
template <class T, class Get, class Set>
MyGame::SaveTable<EnemySpawnerBody>::FieldRow PartField(const MyGame::SaveKey<T>& key, Get get, Set set) {
    // The key and the accessors are captured by value because the row lives in a static table,
    // long after the PartField call has returned.
    return {MyGame::SaveRow(key), [key, set](EnemySpawnerBody& b) { set(b, key.Get()); },
            [key, get](const EnemySpawnerBody& b) { key.Set(get(b)); }};
}

// The first list pairs each key with a getter and a setter on the body's parts. The second holds
// bare keys without accessors: Awake, for one, reads and writes AutoContinueAfterBoss and
// PrestigePausedByRevive straight through their keys. A new value kept by a part needs a row in
// the first list.
const MyGame::SaveTable<EnemySpawnerBody> saves(
    "EnemySpawner",
    {PartField(
         RunSaves::WorldNumber, [](const EnemySpawnerBody& b) { return b.runPosition.World(); },
         [](EnemySpawnerBody& b, int v) { b.runPosition.SetWorld(v); }),
     PartField(
         RunSaves::WaveInWorld, [](const EnemySpawnerBody& b) { return b.runPosition.Wave(); },
         [](EnemySpawnerBody& b, int v) { b.runPosition.SetWave(v); }),
     PartField(
         RunSaves::AdditionalBossTimer, [](const EnemySpawnerBody& b) { return b.bossClock.Bonus(); },
         [](EnemySpawnerBody& b, float v) { b.bossClock.SetBonus(v); }),
     PartField(
         RunSaves::WavesSinceLastEvent, [](const EnemySpawnerBody& b) { return b.flow.WavesSinceLastEvent(); },
         [](EnemySpawnerBody& b, int v) { b.flow.SetWavesSinceLastEvent(v); }),
     PartField(
         RunSaves::BattleBoss, [](const EnemySpawnerBody& b) { return b.flow.BattleBoss(); },
         [](EnemySpawnerBody& b, bool v) { b.flow.SetBattleBoss(v); }),
     PartField(
         RunSaves::FirstBossTutorialDone, [](const EnemySpawnerBody& b) { return b.firstBossGuide.Done(); },
         [](EnemySpawnerBody& b, bool v) { b.firstBossGuide.SetDone(v); })},
    {RunSaves::NormalBossWinStreak, RunSaves::AutoContinueAfterBoss, RunSaves::IsPrestigeBoostActive,
     RunSaves::PrestigePausedByRevive, RunSaves::EternalWaveRevivePromptUsed, RunSaves::EternalWaveDummyIntroPending, RunSaves::PrestigeSystemUnlocked,
     RunSaves::BlueEliteMissedWavesNormal, RunSaves::BlueEliteMissedWavesEternal, RunSaves::YellowEliteMissedWavesNormal,
     RunSaves::YellowEliteMissedWavesEternal, RunSaves::YellowEliteDailyRewardCount, RunSaves::YellowEliteLastResetUtc});
}  // namespace

// Built on the first call, so a static initialiser in another source file can reach it whatever
// order those files initialise in.
engine::Event<>& EnemySpawner::OnBossFightEnded() {
    static engine::Event<> e;
    return e;
}
engine::Event<>& EnemySpawner::OnPrestigeSystemUnlocked() {
    static engine::Event<> e;
    return e;
}


// --- waking, starting, the frame ----------------------------------------------------

void EnemySpawnerBody::Awake() {
    using MyGame::PPAdapter;
    // Runs even for a body that then fails to claim the instance, so loading must not rely on
    // being the current run.
    LoadData();
    badLuck.LoadAll(Tuning());
    // A second body stops here, before it publishes itself as the target of the run requests.
    if (!ClaimInstance()) return;
    RunRequests::SetCurrent(this);
    EternalRunRequests::SetCurrent(this);

    // Must come before the auto-continue test, the revive branch and the first-boss guide below,
    // since each of them asks whether the boost is active.
    eternalBoost.LoadOnWake(*this);

    bool pausedByRevive = RunSaves::PrestigePausedByRevive.Get();
    revivePrompt.Load();
    flow.SetAutoContinue(RunSaves::AutoContinueAfterBoss.Get());
    // Auto-continue may stay off just while the boost is active outside an eternal wave, the same
    // case in which Start shows the toggle. A saved false with no boost becomes true and is saved;
    // otherwise the player would have it off with no toggle to turn it on.
    if (IsEternalWaveActive() || (!eternalBoost.Active() && !flow.AutoContinue())) {
        flow.SetAutoContinue(true);
        // The flow's flag has no accessor row in the save table, so its key is written by hand
        // beside it.
        RunSaves::AutoContinueAfterBoss.Set(true);
        PPAdapter::Save();
    }

    // A boss fight cut off by leaving the game comes back as farming with the button.
    if (runPosition.FallBackToFarming()) {
        flow.SetBattleBoss(false);
        SetBossButtonVisible(true);
    }

    // A run left on the revive panel resumes here. The pause key is cleared and saved so the next
    // wake does not take this branch again. It follows the farming fallback on purpose: the boss
    // button that step may have shown is hidden again.
    if (pausedByRevive && eternalBoost.Active()) {
        flow.SetPausedByRevivePanel(false);
        flow.SetWaitingForPlayer(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        RunSaves::AutoContinueAfterBoss.Set(true);
        PPAdapter::Save();
        SetBossButtonVisible(false);
        if (engine::Toggle* toggle = SceneRefs().autoProgressToggle.get()) toggle->gameObject()->SetActive(false);
        flow.SetAutoContinue(true);
        PlayPrestigeBoostEffect();
    }

    events.RememberColours();
    ApplyFirstBossGuideOnWake();
    RestoreBossButtonState();
    TrackBossButtonVisibility(true);
    ResetOverflowScalingState();
    SetupAutoProgressTooltip();
}

void EnemySpawnerBody::ApplyFirstBossGuideOnWake() {
    if (firstBossGuide.HoldsOnWake(runPosition.Wave(), flow.BattleBoss(), eternalBoost.Active(), runPosition.World()))
        firstBossGuide.SetActive(true);
}

// The subscriptions are held in members and released in OnDisable, so turning the body off and on
// leaves one listener per control, not a growing pile.
void EnemySpawnerBody::OnEnable() {
    const SpawnerSceneRefs& scene = SceneRefs();
    if (engine::Button* button = scene.spawnBossButton.get())
        bossButtonClickSub_ = button->onClick.Subscribe([this] { OnButtonClick(); });
    if (engine::Toggle* toggle = scene.autoProgressToggle.get())
        autoProgressToggleSub_ = toggle->onValueChanged.Subscribe([this](bool on) { OnAutoContinueToggle(on); });
}

void EnemySpawnerBody::Start() {
    if (Instance != this) return;
    // Every wave refills these lists: sized once here, they never grow mid-run.
    const size_t templates = std::max(Tuning().enemyPrefabs.size(), Tuning().bigEnemyPrefabs.size());
    spawns.ReserveWaveLists(templates);
    if (engine::Toggle* toggle = SceneRefs().autoProgressToggle.get()) {
        bool show = eternalBoost.Active() && !IsEternalWaveActive();
        toggle->gameObject()->SetActive(show);
        // Set without notifying because OnEnable has already subscribed to the toggle; a plain set
        // would run OnAutoContinueToggle as if the player had pressed it.
        if (show) toggle->SetIsOnWithoutNotify(flow.AutoContinue());
    }
    BossWave::RememberTimerFill(*this);
    StartBonusGoblinRoutine();
    scene_.FallBackToCastle(LifeManager::Instance);
    // The handler ignores the world number it is given and reads the wave as it stands when the
    // event is raised, so unlocks are checked after wave 5 and not after waves 1 to 4.
    worldCompletedSub_ = flow.WorldCompleted().Subscribe([this](int) {
        if (runPosition.Wave() == 5) CheckEternalFeatureUnlocks();
    });
    warmup.Begin(*this);
    // The tuning is tested first, so with auto start switched off the warm-up's TakeAutoStart is
    // not called at all.
    if (Tuning().autoStartGameOnSceneStart && warmup.TakeAutoStart()) {
        StartRoutine(warmup.AutoStart(*this));
    }
}

void EnemySpawnerBody::Update() {
    if (Instance != this) return;
    TrackBossButtonVisibility(false);
    UpdateCrowdPressureScaling(engine::Time::deltaTime());
    // Repeated each frame while an event is underway, so a button shown by some other step in the
    // meantime does not stay up.
    if (events.Underway()) SetBossButtonVisible(false);
    if (firstBossGuide.Pointer() && !OwnsBossGuidePointer()) HideFirstBossPointer();
    // Without the legacy pointer both answers only hide it (the milestone guide points instead).
    if (Tuning().useLegacyFirstBossPointer && ShouldShowFirstBossPointer()) ShowFirstBossPointer();
    else HideFirstBossPointer();
}

void EnemySpawnerBody::OnDisable() {
    bossButtonClickSub_.Reset();
    autoProgressToggleSub_.Reset();
    StopWaveSkipBannerRoutine();
    StopEternalPracticeIntro(false);
    portalChains.StopAllFlights();
    HideFirstBossPointer();
}

// Repeats OnDisable's stops, then drops what outlasts a disable. worldCompletedSub_ is made in
// Start, not OnEnable, so releasing it in OnDisable would lose it for good after the first
// disable.
void EnemySpawnerBody::OnDestroy() {
    StopWaveSkipBannerRoutine();
    StopEternalPracticeIntro(false);
    portalChains.StopAllFlights();
    HideFirstBossPointer();
    worldCompletedSub_.Reset();
    // Each death hook captures this body, and an enemy can outlive it; a hook left in place would
    // call into a destroyed object.
    enemyRegister.UnhookAll();
    // A duplicate being destroyed must not clear the pointers of the body that really holds the
    // run.
    if (Instance == this) {
        Instance = nullptr;
        RunRequests::SetCurrent(nullptr);
        EternalRunRequests::SetCurrent(nullptr);
    }
}

// --- joining and leaving the field ------------------------------------------------

void EnemySpawnerBody::AddEnemy(engine::GameObject* enemy, bool blocksWaveProgress) {
    if (!enemy) return;
    // Enemies from SpawnEnemy already have the field root as parent, so this moves just those that
    // came in some other way.
    if (engine::GameObject* root = SceneRefs().fieldRoot.get(); root && enemy->transform().parent() != &root->transform())
        enemy->transform().SetParent(&root->transform(), true);
    enemyRegister.Add(enemy, blocksWaveProgress);
    // After the register has the enemy, so the crowd stage counts it and the multipliers handed to
    // it below are up to date. If the stage does not change, no walk over the field takes place,
    // and the newcomer gets its speed from those lines alone.
    RefreshOverflowScaling(false);
    auto* movement = enemy->GetComponent<EnemyMovement>();
    // An object without EnemyMovement stays registered, and may block the wave, but has no death
    // hook: it must be taken out by an explicit call.
    if (!movement) return;
    // Assigning replaces (and so unhooks) an earlier hook of the same enemy.
    enemyRegister.HookDeath(enemy->GetInstanceID(),
                            movement->OnEnemyDeath.Subscribe([this](engine::GameObject* dead) { EnemyDefeated(dead); }));
    movement->SetCrowdPressureSpeedMultipliers(pressure.MoveSpeedMultiplier(), pressure.AnimationSpeedMultiplier());
    movement->SetSpawnMoveSpeedMultiplier(movement->isBoss ? 1.0f : GetRandomNonBossSpawnSpeedMultiplier());
}

void EnemySpawnerBody::EnemyDefeated(engine::GameObject* enemy) { RemoveEnemyInternal(enemy, true); }

void EnemySpawnerBody::RemoveEnemyWithoutKill(engine::GameObject* enemy) { RemoveEnemyInternal(enemy, false); }

// The one exit for kills and quiet removals; countKill decides whether the kill count and the
// eternal modifiers hear of it. Everything else is the same for both, including the clearing of
// the wave.
void EnemySpawnerBody::RemoveEnemyInternal(engine::GameObject* enemy, bool countKill) {
    if (!enemy) return;
    // Unhooked first, so a death event raised later for the same enemy cannot come back here and
    // count it a second time.
    enemyRegister.UnhookDeath(enemy->GetInstanceID());
    auto* movement = enemy->GetComponent<EnemyMovement>();
    const bool isBoss = movement && movement->isBoss;
    const bool isEternalBoss = movement && movement->isEternalBoss;
    // Only its size is ever read.
    const bool wasBlocking = enemyRegister.DropBlocking(enemy);

    EliteSpawns::StopChain(*this, enemy);
    portalChains.StopFlightsOf(enemy);
    if (overflowPortal.IsActive(enemy)) overflowPortal.Release(*this);

    // Before the refresh and the boss question below, so neither of them still sees the leaver.
    enemyRegister.Remove(enemy);
    elites.Untrack(enemy);
    // Bosses are not part of the non-boss count, so one leaving cannot change the crowd stage.
    if (!isBoss) RefreshOverflowScaling(false);

    if (countKill) {
        enemyRegister.NoteKill();
        NotifyEternalModifierKill(isBoss);
    }
    if (isBoss) {
        // The leaver is already out of the register. With two bosses on the field, the first to
        // fall leaves the debuff in place while the other lives, and the second resets it.
        if (!enemyRegister.HasAliveBoss()) ResetCastleEternalRegenDebuff();
        ConsiderEternalBossRushAndAddCleanup(isEternalBoss);
    }
    // Both halves matter. With two blockers, the first to leave finds one remaining and does
    // nothing; the second empties the list and goes on. A non-blocking enemy leaving later also
    // finds the list empty, but wasBlocking is false, so the world is not completed twice.
    if (wasBlocking && enemyRegister.NoneBlocking()) HandleProgressBlockingEnemiesCleared();

    if (movement && movement->isEventEnemy) events.NoteEventEnemyGone(*this);
}

// Out of the register without a kill: no death hook, not counted, not blocking, no elite.
void EnemySpawnerBody::ForgetWithoutKill(engine::GameObject* object) {
    enemyRegister.ForgetWithoutKill(object);
    elites.Untrack(object);
}

void EnemySpawnerBody::HandleProgressBlockingEnemiesCleared() {
    // Asked again through HasBlocking, which first drops entries whose object was destroyed.
    if (enemyRegister.HasBlocking()) return;
    // An empty field is not yet a finished wave while blocking batches still wait to spawn. The
    // save that follows happens either way.
    if (spawns.PendingBlockingBatches() <= 0) flow.WorldCompleted().Raise(runPosition.World());
    SaveData();
}

void EnemySpawnerBody::ClearAllEnemies() {
    // Waiting batches are ended before the field is emptied, so that the clearing is not followed
    // by their arrivals.
    spawns.EndWaitingBatches();
    cleanup.Clear(*this);
    EliteSpawns::StopAllChains(*this);
    overflowPortal.Release(*this);
    ResetCastleEternalRegenDebuff();
    // Empty the register first: a despawn must not find itself still registered.
    std::vector<engine::Ref<engine::GameObject>> leaving = enemyRegister.TakeAll();
    // TakeAll also dropped the death hooks and the blocking list, so these despawns reach neither
    // the kill count nor the world-completed event through this body.
    for (auto& ref : leaving) {
        engine::GameObject* g = ref.get();
        // An entry whose object has died keeps its place in the list, so a null is expected here.
        if (!g) continue;
        auto* id = g->GetComponent<PooledId>();
        // Going back to a pool takes both a tag and a living pool manager. A pooled enemy leaves
        // through its own Despawn, a pooled object without EnemyMovement is returned directly, and
        // anything else is destroyed.
        if (id && !PoolManager::IsBlankTag(id->tag) && PoolManager::Instance) {
            if (auto* e = g->GetComponent<EnemyMovement>()) e->Despawn();
            else PoolManager::Instance->ReturnToPool(g);
        } else {
            engine::Destroy(g);
        }
    }
    spawns.ForgetPendingBatches();
    elites.Clear();
    events.ForgetEnemies();
    badLuck.ClearWave();
    // Last, because its forced refresh counts the crowd, which is zero only once the register is
    // empty.
    ResetOverflowScalingState();
}

void EnemySpawnerBody::ClearCombatProjectilesAndEffects(bool resetCooldowns) {
    ClearSpellProjectilesAndTraps();
    ClearLightningStrikes();
    if (resetCooldowns) ResetSpellCooldowns();
}

void EnemySpawnerBody::StopWaveSkipBannerRoutine() {
    StopRoutine(skipQueue.BannerRoutine());
    // BannerRoutine() hands out a reference to the stored handle, so this assignment empties it
    // and no later stop acts on the old routine.
    skipQueue.BannerRoutine() = {};
    waveSkip.HideWaveSkipLabels();
}

// The overflow portal's area, found by name once when the scene handed none.
void EnemySpawnerBody::RememberOverflowPortalSpawnPanel(engine::Collider2D* area) {
    scene_.RememberOverflowPortalSpawnPanel(area);
}

// --- run state: queries and saving --------------------------------------------------

void EnemySpawner::GetWorldAndStage(int linearWorldNumber, int& world, int& stage) {
    WorldStage::GetWorldAndStage(linearWorldNumber, world, stage);
}

bool EnemySpawnerBody::IsNormalSlotActive() { return SaveSlotManager::CurrentSlot() == SaveSlot::Normal; }

bool EnemySpawnerBody::IsBossFightActive() const {
    // The saved boss flag alone counts just from wave 5 on: set during wave 3, it gives false
    // unless the clock, the routine or a boss object says otherwise.
    return bossClock.Active() || bossFight.Running() || bossFight.HasBoss() || (flow.BattleBoss() && runPosition.Wave() > 4);
}

float EnemySpawnerBody::GetWaveStartDelay() const {
    const SpawnerTuning& t = Tuning();
    // The eternal interval wins whatever the wave. Otherwise wave 4 gets waveInterval and wave 5
    // bossWaveInterval; a negative tuning value ends up as 0.
    float delay = IsEternalWaveActive() ? t.eternalWaveInterval : runPosition.Wave() < 5 ? t.waveInterval : t.bossWaveInterval;
    return std::max(0.0f, delay);
}

void EnemySpawnerBody::SetAutoContinueAfterBoss(bool value) {
    flow.SetAutoContinue(value);
    if (engine::Toggle* toggle = SceneRefs().autoProgressToggle.get()) toggle->SetIsOnWithoutNotify(value);
}

// The saved run read again after the warm-up's cloud snapshot: a boss fight cut off by
// leaving comes back as farming with the button.
void EnemySpawnerBody::ReloadSavedRun() {
    // The load replaces the position Awake had already corrected and can bring a boss wave back,
    // so the fallback has to be repeated after it.
    LoadData();
    if (runPosition.FallBackToFarming()) {
        flow.SetBattleBoss(false);
        SetBossButtonVisible(true);
    }
}

void EnemySpawnerBody::LoadData() {
    using MyGame::PPAdapter;
    // Saved numbers come from outside the run: the wave maths holds only for worlds and waves in range.
    saves.Load(*this);
    // Directly after the load, before any caller can use the raw numbers.
    runPosition.KeepInRange();
    winStreak.Load(IsNormalSlotActive());
}

void EnemySpawnerBody::SaveData() {
    using MyGame::PPAdapter;
    // While saves are suppressed nothing is written, the win streak included; the values stay in
    // memory until a later call gets through.
    if (flow.SavesSuppressed()) return;
    saves.Save(*this);
    winStreak.Save(IsNormalSlotActive());
    // After the rows and the streak, so that both are set by the time the store is saved.
    PPAdapter::Save();
}

// --- the enemies on the field ------------------------------------------------------

EnemyMovement* EnemySpawnerBody::SpawnEnemy(engine::GameObject* enemyTemplate, engine::Vector3 position,
                                        bool blocksWaveProgress) {
    if (!enemyTemplate) return nullptr;
    engine::GameObject* root = SceneRefs().fieldRoot.get();
    engine::Transform* parent = root ? &root->transform() : nullptr;
    engine::GameObject* object = PoolUtils::Spawn(enemyTemplate, position, 0.0f, parent);
    if (!object) return nullptr;
    AddEnemy(object, blocksWaveProgress);
    // Null here means the object has no EnemyMovement, though it did spawn and join the register;
    // the two earlier nulls mean that nothing joined.
    return object->GetComponent<EnemyMovement>();
}

bool EnemySpawnerBody::SpawnChestThief(engine::GameObject* thiefTemplate, engine::Vector3 position, int streakSnapshot) {
    if (!thiefTemplate) return false;
    engine::GameObject* root = SceneRefs().fieldRoot.get();
    engine::Transform* parent = root ? &root->transform() : nullptr;
    engine::GameObject* object = PoolUtils::Spawn(thiefTemplate, position, 0.0f, parent);
    if (!object) return false;
    // Checked before AddEnemy, unlike in SpawnEnemy, so an object that cannot be a thief is handed
    // back without ever having been registered or blocking the wave.
    auto* thief = object->GetComponent<EnemyMovement>();
    if (!thief) {
        PoolUtils::DespawnOrDestroy(object);
        return false;
    }
    // Set after the spawn's reset and before its first frame, where the flight begins.
    thief->SetSpecialEnemySpawnSnapshot(streakSnapshot);
    thief->isSpecialEnemy = true;
    AddEnemy(object, true);
    return true;
}

// --- crowd pressure: the part keeps the stacks and factors, the register the crowd ---

void EnemySpawnerBody::AddOverflowStacks(int amount) {
    // The crowd is looked at again only when the part reports a change.
    if (pressure.Add(Tuning(), amount)) RefreshOverflowScaling(false);
}

void EnemySpawnerBody::RecoverOverflowStacksOnSuccessfulSpawn() {
    if (pressure.RecoverOnSpawn(Tuning())) RefreshOverflowScaling(false);
}

void EnemySpawnerBody::UpdateOverflowPressureDecay(float deltaTime, int aliveNonBoss) {
    if (pressure.Stacks() < 1) return;
    // A negative count means the caller has none at hand, so it is taken here; zero is a real
    // answer and is used as it is.
    if (aliveNonBoss < 0) aliveNonBoss = CountAliveNonBossEnemies();
    if (pressure.Decay(Tuning(), deltaTime, aliveNonBoss)) RefreshOverflowScaling(false, aliveNonBoss);
}

// Every frame: the crowd is counted once (a walk over the whole register) for both steps.
void EnemySpawnerBody::UpdateCrowdPressureScaling(float deltaTime) {
    const int alive = CountAliveNonBossEnemies();
    UpdateOverflowPressureDecay(deltaTime, alive);
    // Comes after the decay, so it sees the lowered stacks. It is still needed when nothing
    // decayed, because the crowd itself may have crossed into another stage.
    RefreshOverflowScaling(false, alive);
}

int EnemySpawnerBody::GetCrowdPressureStageFromActiveCount(int aliveNonBoss) const {
    // With the speed-up switched off the stage is 0, and the crowd is not even counted.
    if (!Tuning().enableCrowdPressureSpeedup) return 0;
    return CrowdPressure::CrowdStage(Tuning(), aliveNonBoss >= 0 ? aliveNonBoss : CountAliveNonBossEnemies());
}

void EnemySpawnerBody::RefreshOverflowScaling(bool force, int aliveNonBoss) {
    // The walk over the field happens only when Refresh reports true, which keeps the call cheap
    // enough for each frame, join and leave.
    if (pressure.Refresh(Tuning(), force, GetCrowdPressureStageFromActiveCount(aliveNonBoss)))
        ApplyOverflowScalingToActiveEnemies();
}

void EnemySpawnerBody::ApplyOverflowScalingToActiveEnemies() {
    const float move = pressure.MoveSpeedMultiplier(), animation = pressure.AnimationSpeedMultiplier();
    for (auto& ref : enemyRegister.Enemies()) {
        engine::GameObject* g = ref.get();
        if (!g || !g->activeInHierarchy()) continue;
        auto* e = g->GetComponent<EnemyMovement>();
        // Enemies skipped here keep the multipliers they were last given.
        if (!e || e->isDead || !e->isActiveAndEnabled() || e->isBoss) continue;
        e->SetCrowdPressureSpeedMultipliers(move, animation);
    }
}

void EnemySpawnerBody::ResetOverflowScalingState() {
    pressure.Reset();
    RefreshOverflowScaling(true);
}

// --- rewards -------------------------------------------------------------------------

RunRequests::CastleFall EnemySpawnerBody::CastleFell() {
    // During an eternal boost run a fallen castle suspends the run and offers the revive panel. In
    // any other run the game-over flag is set before GameOver() starts, so the steps in it already
    // find the flag set.
    if (eternalBoost.InRun()) {
        SuspendPrestigeAndShowRevivePanel(SceneRefs().lifeManager.get());
        return CastleFall::RevivePanel;
    }
    flow.SetGameOver(true);
    GameOver();
    return CastleFall::GameOver;
}


// --- the eternal wave's parts ask about the field -------------------------------------

namespace {
// A tracked enemy that a boss's fall sweeps away: on the field, enabled and no boss.
EnemyMovement* TrackedNonBoss(engine::GameObject* g) {
    // Wider than the register's live count, since neither isDead nor isPortal is tested. With
    // three live enemies, a dead one still active and enabled, a portal and a boss on the field,
    // this accepts five where CountAliveNonBoss gives three.
    if (!g || !g->activeInHierarchy()) return nullptr;
    auto* e = g->GetComponent<EnemyMovement>();
    return e && !e->isBoss && e->isActiveAndEnabled() ? e : nullptr;
}
}  // namespace

int EnemySpawnerBody::CountTrackedNonBossEnemies() const {
    int n = 0;
    for (const auto& ref : enemyRegister.Enemies())
        if (TrackedNonBoss(ref.get())) ++n;
    return n;
}

// Appends to out without clearing it. The caller gets its own list of refs, so it can despawn the
// enemies without walking a register that shrinks under it.
void EnemySpawnerBody::CollectTrackedNonBossEnemies(std::vector<engine::Ref<EnemyMovement>>& out) const {
    for (const auto& ref : enemyRegister.Enemies())
        if (EnemyMovement* e = TrackedNonBoss(ref.get())) out.emplace_back(e);
}

// --- the eternal run's boss wave and timeout ------------------------------------------------

engine::Routine EnemySpawnerBody::RunEternalBossWaveAdds() { co_await SpawnPrestigeAddsGradual(); }

void EnemySpawnerBody::ReturnToNormalRunAfterEternalTimeout() {
    // Told first, so listeners hear of the fight's end before the run is switched back.
    NotifyBossFightEnded("time_up");
    ReturnToNormalRun();
}

// --- the manual events' calls into the run ------------------------------------------------

void EnemySpawnerBody::LeaveBossFightForEvent() {
    StopCurrentBossFight();
    HideEternalBossRewardText();
}

void EnemySpawnerBody::ProtectCastle(float seconds) {
    if (LifeManager* castle = SceneRefs().lifeManager.get()) castle->ActivateInvulnerability(seconds);
}

// --- the eternal plans' calls into the boss choice ------------------------------------------

bool EnemySpawnerBody::PickBossExcluding(const engine::GameObject* excluded, engine::SubtractiveRandom* generator,
                                         BossSpawnPoolType& pool, int& index, engine::GameObject*& prefab) {
    BossSpawns::Candidate candidate;
    const bool picked = BossSpawns::PickExcluding(Tuning(), excluded, generator, candidate);
    // The three outputs are overwritten even when nothing was picked, so the returned bool must be
    // tested before they are used.
    pool = candidate.Type;
    index = candidate.Index;
    prefab = candidate.Prefab.get();
    return picked;
}

void EnemySpawnerBody::LinkTwinThreatPair(engine::GameObject* left, engine::GameObject* right) {
    // Both objects must exist, as they are used here without a null test.
    BossSpawns::LinkTwinPair(left->GetComponent<EnemyMovement>(), right->GetComponent<EnemyMovement>());
}

// --- the eternal flow's calls into the run ---------------------------------------------------

void EnemySpawnerBody::StopBossWave() {
    StopRoutine(bossFight.Routine());
    bossFight.Routine() = {};
}

void EnemySpawnerBody::StopRunRoutinesForReset() {
    // Pointers to the stored handles, so the loop can empty each one after stopping it. The status
    // line's routine is not in the list and keeps running through a reset.
    for (engine::RoutineHandle* r : {&waves.Routine(), &bossFight.Routine(), &goblin.Routine(), &events.Routine(),
                                     &events.IntroTextRoutine(), &texts.WaveRoutine(), &texts.WorldStageRoutine()}) {
        StopRoutine(*r);
        *r = {};
    }
}

void EnemySpawnerBody::StopWorldAndWaveTexts() {
    StopRoutine(texts.WorldStageRoutine());
    texts.WorldStageRoutine() = {};
    StopRoutine(texts.WaveRoutine());
    texts.WaveRoutine() = {};
}

void EnemySpawnerBody::ShowStatusLine(std::string text, engine::Color color, float duration) {
    // The previous line's routine is stopped first, so two routines never drive the status text at
    // once.
    StopRoutine(texts.StatusRoutine());
    texts.StatusRoutine() = StartRoutine(RunTexts::ShowStatus(*this, std::move(text), color, duration));
}

void EnemySpawnerBody::EnableBossButtonWithStartLabel() {
    SceneRefs().spawnBossButton->interactable = true;
    SetBossButtonStartLabel();
}

void EnemySpawnerBody::ShowRevivePanel(LifeManager* life) {
    // A null panel means there is none to show now. Init comes before Show, so the panel has its
    // run and castle by the time it appears.
    if (PrestigeRevivePanel* panel = revivePrompt.TakePanelToShow()) {
        panel->Init(this, life);
        panel->Show();
    }
}
