/*
 * Holds the state of one run in parts (position, flow, boss fight, clocks, enemy register, spawns,
 * elites, events) and forwards nearly every call to the part that owns the matter. Most parts act
 * through `*this`, seen as their nested `Host` interface, so control goes from the outside into a
 * part and comes back through the overrides further down. Those overrides read and write the same
 * few members, which keeps parts that don't know each other in step. The designer numbers and
 * scene objects are fetched from two records at the moment of use, so they must be in place before
 * a part needs them. Routines asked for through the host calls run on this component.
 */
#pragma once
// The run loop's component: the state and helpers behind the face in
// EnemySpawner.h. Included only by the spawner's own sources, the run's scene
// part that makes it, and their tests.
#include "run/EnemySpawner.h"
#include "app/ui/GuidePointer.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "eternal/EternalSpawnPlans.h"
#include "engine/core/IdTable.h"
#include "run/BonusGoblinOdds.h"
#include "run/BossButton.h"
#include "run/BossButtonTapGuard.h"
#include "run/BossChoice.h"
#include "run/BossSpawns.h"
#include "run/BossFight.h"
#include "run/BossRewardTicket.h"
#include "run/BossTimer.h"
#include "run/BossTimerFillColour.h"
#include "run/BossWave.h"
#include "run/BossWinStreak.h"
#include "run/CrowdPressure.h"
#include "run/EliteBadLuck.h"
#include "run/ElitePortalChains.h"
#include "run/EliteRoster.h"
#include "run/EternalBoost.h"
#include "run/EternalBossCleanup.h"
#include "run/EternalFlow.h"
#include "run/EternalPlans.h"
#include "run/EternalPracticeIntro.h"
#include "run/FirstBossGuide.h"
#include "run/GameOverFlow.h"
#include "run/ManualEvents.h"
#include "run/EliteSpawns.h"
#include "run/EnemyList.h"
#include "run/EnemyRegister.h"
#include "run/FieldSpawns.h"
#include "run/OverflowPortal.h"
#include "run/RevivePrompt.h"
#include "run/RunFlow.h"
#include "run/RunNeighbours.h"
#include "run/RunPosition.h"
#include "run/RunTexts.h"
#include "run/SpawnerSceneRecord.h"
#include "run/SpawnerTuningRecord.h"
#include "run/StartupWarmup.h"
#include "run/WaveSkipFeedback.h"
#include "run/WaveLoop.h"
#include "run/WaveSkipQueue.h"
#include "state/EternalRunRequests.h"
#include "state/RunRequests.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class GameObject;
class SubtractiveRandom;
class Collider2D;
class Button;
class Toggle;
class Label;
class Image;
class Slider;
class Transform;
class Animator;
class SpriteRenderer;
class Light2D;
}

// Declared by name because this header handles enemies through pointers and `engine::Ref`. A
// source that calls into an enemy needs the full type included there.
class EnemyMovement;
class ElitePortalBurstFx;
class LifeManager;
class PortalEnemy;
class PrestigeRevivePanel;


// Its own source is EnemySpawner.cpp (statics, waking, starting, the frame, saving, joining
// and leaving the field); everything else is in its parts and in the modules it hosts.

class EnemySpawnerBody final : public engine::Cloneable<EnemySpawnerBody, EnemySpawner>,
                                public EternalRunRequests,
                                public EternalFlow::Host,
                                private EternalBoost::Host,
                                private EternalBossCleanup::Host,
                                private EternalPracticeIntro::Host,
                                private ManualEvents::Host,
                                private GameOverFlow::Host,
                                private BossSpawns::Host,
                                private BossWave::Host,
                                public BonusGoblinOdds::Host,
                                public OverflowPortal::Host,
                                public EliteSpawns::Host,
                                public FieldSpawns::Host,
                                public RunTexts::Host,
                                public StartupWarmup::Host,
                                public WaveLoop::Host,
                                public BossButton::Host,
                                public FirstBossGuide::Host {
    // The designer record and the scene objects: parts, each replaced whole (first, so every
    // other member is made after them).
    SpawnerTuningRecord tuning_;
    // Members are destroyed in reverse order of declaration, so the two records also outlive the
    // parts below them while the body is torn down. Moving them down the class would change both
    // ends of that order.
    SpawnerSceneRecord scene_;

public:
    // Every spawner is an EnemySpawnerBody: the face has no other implementation.
    static EnemySpawnerBody* Of(EnemySpawner* s) { return static_cast<EnemySpawnerBody*>(s); }
    // The running spawner as the body type. The cast leaves a null pointer null, so a caller that
    // can run before a spawner exists has to test the result.
    static EnemySpawnerBody* Running() { return Of(Instance); }
    // Where the run stands (the save table reads and writes it through the part's calls) and
    // the eternal run's flags; whether the run is over is the flow's, its field root the
    // scene record's.
    RunPosition runPosition;
    // Carries two flags that are read and set apart: active and suspended.
    // `SuspendPrestigeAndShowRevivePanel` and `ReenterPrestigeAfterRevive` belong to the stretch
    // where the difference matters, so test the flag you mean and don't derive one from the other.
    EternalBoost eternalBoost;
    // World and wave come straight from `runPosition`, the same place the event, plan and flow
    // hosts read. No second copy is kept in the body that could fall behind.
    int WorldNumber() const override { return runPosition.World(); }
    int WaveInWorld() const override { return runPosition.Wave(); }
    // The flag lives in the flow, and `SetFlowGameOver` writes it there. `IsRunOver`,
    // `EventGameOver` and `PlanGameOver` read the same flag, so a change reaches the bonus goblin,
    // the events and the plans at once.
    bool IsGameOver() const override { return flow.GameOver(); }
    // The bare flag, without a look at which save slot is active. `IsEternalRun` is the stricter
    // question.
    bool IsPrestigeBoost() const override { return eternalBoost.Active(); }
    bool IsPrestigeSuspended() const override { return eternalBoost.Suspended(); }
    // The records, read and replaced whole (the body's reads are direct calls: it is final).
    const SpawnerTuning& Tuning() const override { return tuning_.Get(); }
    // `Tuning()` hands out a const reference, so changing one number means copying the record,
    // editing the copy and passing it here. Code that took a number out earlier keeps the old
    // value until it reads again.
    void SetTuning(const SpawnerTuning& tuning) override { tuning_.Replace(tuning); }
    const SpawnerSceneRefs& SceneRefs() const override { return scene_.Get(); }
    // Replaces the whole set of scene objects. A raw pointer taken from `SceneRefs()` before this
    // call still names the old object, which is why the methods here fetch theirs anew each time
    // they need one.
    void SetSceneRefs(const SpawnerSceneRefs& refs) override { scene_.Replace(refs); }
    using TemplateList = SpawnerTuning::TemplateList;
    using PointDirection = SpawnerTuning::PointDirection;
    // RunView's reads of the records.
    engine::Collider2D* SpawnArea() const override { return SceneRefs().spawnPanel.get(); }
    // Can be null: the portal panel is optional, and `DummyArea` falls back to the plain spawn
    // panel when it is not set.
    engine::Collider2D* PortalSpawnArea() const override { return SceneRefs().portalSpawnPanel.get(); }
    int BaseEnemies() const override { return Tuning().baseEnemies; }
    // The designer's plain number. The gap the wave loop asks for is
    // `GetScaledBetweenEnemiesDelay`, which also takes in crowd pressure.
    float BetweenEnemies() const override { return Tuning().betweenEnemies; }
    float WaveInterval() const override { return Tuning().waveInterval; }
    // The records in place, for the test probe's fixtures only.
    SpawnerTuning& EditTuning() { return tuning_.EditInPlaceForTests(); }
    SpawnerSceneRefs& EditSceneRefs() { return scene_.EditInPlaceForTests(); }

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // ===================== kinds and records =====================
    using EnemyPrefabGroup = FieldSpawns::Group;
    using BossSpawnPoolType = ::BossSpawnPoolType;
    using ManualEventId = ManualEvents::Id;


    // ===================== the run's flow and the boss =====================
    // Where the flow stands between waves, the event of a cleared field and saves held back.
    RunFlow flow;
    // The fight under way: its routine, its boss and whether its end was told.
    BossFight bossFight;
    // The fight's clock and the skill tree's extra seconds.
    BossTimer bossClock;
    // Won fights in a row in the normal slot: the next world's starting wave.
    BossWinStreak winStreak;
    // The hold before the first boss and its hand.
    FirstBossGuide firstBossGuide;
    // The wave loop's routine; it runs the waves with the spawner as its host.
    WaveLoop waves;
    // The rush after an eternal wave's last boss and the kill of leftover eternal adds.
    EternalBossCleanup cleanup;

    // ===================== the eternal run's flow (EternalFlow.h, the spawner as its host) ==========
    // The preparation phase's practice dummies.
    EternalPracticeIntro intro;
    // The revive panel, its prompt used this run and how often it showed.
    RevivePrompt revivePrompt;

    // Begins without asking whether it should. `TryBeginEternalPracticeIntro` puts
    // `ShouldStartEternalDummyIntro` in front of it, so prefer that call when the conditions are
    // not already known to hold.
    bool BeginEternalDummyIntro() { return EternalFlow::BeginIntro(*this); }
    // `consumePendingFlag` decides whether the pending mark is used up along with the stop.
    // `StopEternalPracticeIntro` passes its `finish` argument in this place, so finishing and
    // consuming are one decision there.
    void StopEternalDummyIntro(bool consumePendingFlag) { EternalFlow::StopIntro(*this, consumePendingFlag); }
    bool ShouldStartEternalDummyIntro() const { return EternalFlow::ShouldStartIntro(*this); }
    // EternalRunRequests
    void PrepareForPrestigeReset() override { EternalFlow::PrepareForReset(*this); }
    void StartPrestigeRunFromWorldOne() override { EternalFlow::StartRunFromWorldOne(*this); }
    // One definition serves every base that declares this call with the same signature, so the way
    // home is the same whichever interface a caller holds. `ExitPrestigeAfterDeath` leads here as
    // well.
    void ReturnToNormalRun() override { EternalFlow::ReturnToNormalRun(*this); }
    // The text is read from the designer record when the feedback is shown, so a record replaced
    // in mid-run changes the next message.
    void ShowEternalTimeoutFeedback() override { EternalFlow::ShowFailFeedback(*this, Tuning().eternalTimerFailText); }
    void MultiplyBurnStacksOfActiveEnemies(int multiplier) override {
        // Works on the register rather than on a scene search, so an enemy that was placed but
        // never passed to `AddEnemy` is not reached.
        RunNeighbours::MultiplyBurnStacks(enemyRegister, multiplier);
    }
    // Boss adds.
    engine::Routine SpawnPrestigeAddsGradual() { return EternalFlow::SpawnAddsGradual(*this); }
    EnemyMovement* SpawnEternalBossAdd(engine::GameObject* addTemplate) override {
        return EternalFlow::SpawnBossAdd(*this, addTemplate);
    }
    // Death, revive and return.
    void SuspendPrestigeAndShowRevivePanel(LifeManager* life) { EternalFlow::SuspendAndShowRevivePanel(*this, life); }
    void MarkPrestigeRevivePromptUsed() override { EternalFlow::MarkRevivePromptUsed(*this); }
    void ReenterPrestigeAfterRevive() override { EternalFlow::ReenterAfterRevive(*this); }
    // Death needs no steps of its own here: leaving after the revive panel is the same as
    // returning by choice. A change to `ReturnToNormalRun` therefore changes both ways out.
    void ExitPrestigeAfterDeath() override { ReturnToNormalRun(); }

    // The manual events from the event portals, with where the run stood and the chaos tint.
    ManualEvents events;
    void StartManualEvent(int eventId) override { events.Start(*this, eventId); }
    int GetExpectedChaosEventSoulDropCount() const override {
        // Worked out from the designer record and the current world alone, so it can be asked
        // before any event has started. It is a forecast for this world and can differ once the
        // world number moves on.
        return ManualEvents::ExpectedChaosSoulDropCount(Tuning(), runPosition.World());
    }
    // A constant of the events part, unlike the essence reward below it, which comes from the
    // designer record. Changing the record does not change this count.
    int GetEliteSkullbreakerChestRewardCount() const override { return ManualEvents::SkullbreakerEliteCount; }
    int GetEldrynoxDragonEssenceReward() const override { return ManualEvents::EldrynoxDragonEssenceReward(Tuning()); }
    // Whether an event is marked as underway, the mark that `SetEventActive` writes.
    // `IsManualEventRunning` asks the part a different question, so the two are not
    // interchangeable.
    bool IsEventActive() const override { return events.Underway(); }
    bool IsSoulEventSoulScalingActive() const { return events.SoulScalingActive(); }
    // Asks the events part with the spawner as host, so the answer can depend on the state of the
    // event and the run. `GetExpectedChaosEventSoulDropCount` needs just the tuning and the world.
    int GetExpectedSoulEventParticleDropCount() const { return events.ExpectedSoulParticleDropCount(*this); }
    // The event object belongs to the flow and is handed out by reference. Listeners must
    // subscribe to this object; a copy would not be the one the flow raises.
    engine::Event<int>& WorldCompleted() override { return flow.WorldCompleted(); }

    // Wave-skip feedback waiting for the next world's first wave.
    WaveSkipQueue skipQueue;
    WaveSkipFeedback waveSkip;  // its texts, labels, burst and timings

    // ===================== scene objects made at run time =====================
    // The boss timer fill's colour before an enrage, and the boss button's visibility.
    BossTimerFillColour timerFillColour;
    BossButtonTapGuard tapGuard;

    // ===================== crowd pressure (not saved) =====================
    CrowdPressure pressure;

    // ===================== overflow portal =====================
    // The one portal that takes in spawns the full field refuses and releases its
    // own enemy on a timer: a part, with the spawner as its host.
    OverflowPortal overflowPortal;
    static bool CanQueueOverflowPortalGroup(EnemyPrefabGroup group) {
        // Elites and other groups are left out, so a refusal by the full field is final for them.
        // Adding a group here also changes what `TryQueueOverflowPortalSpawn` takes in.
        return group == EnemyPrefabGroup::Normal || group == EnemyPrefabGroup::Big;
    }
    // A spawn refused by the full field: true when an open portal took it in (nothing is placed).
    bool TryQueueOverflowPortalSpawn(engine::GameObject* prefab, EnemyPrefabGroup group) {
        // The group test comes first and cuts the expression short, so the portal is not asked
        // about a group it may not hold. False means the spawn was not taken and the caller still
        // has to deal with it.
        return CanQueueOverflowPortalGroup(group) && overflowPortal.TryQueueSpawn(*this, prefab);
    }
    bool TryOpenOverflowPortalForPressure() override { return overflowPortal.TryOpenForPressure(*this); }
    // Not const, because the part receives the spawner as a host it may act on. A const method
    // cannot ask this question.
    bool HasActiveOverflowPortal() { return overflowPortal.HasActive(*this); }
    // Takes the portal away without passing it off as a kill, so code that clears the field for
    // its own reasons does not raise the kill count. `reason` goes to the part along with the
    // request.
    void RemoveActiveOverflowPortalWithoutKill(std::string_view reason) { overflowPortal.RemoveWithoutKill(*this, reason); }

    // ===================== elites =====================
    // How they come (EliteSpawns, with the spawner as its host), the elites on the field by
    // kind with the checkpoints in a row that placed none, each first portal's running chain
    // with the flights between chain portals, and the bad luck with the yellow elite's day.
    using EliteRewardKind = EliteBadLuck::Kind;
    EliteRoster elites;
    ElitePortalChains portalChains;
    EliteBadLuck badLuck;
    int CountConfiguredEliteTypes() const { return EliteSpawns::CountConfiguredTypes(*this); }
    // At most three per wave, fewer when the designer set up fewer kinds: five configured kinds
    // give 3, two give 2, and none gives 0, which leaves the checkpoints nothing to place.
    int GetMidWaveEliteCap() const override { return std::min(3, CountConfiguredEliteTypes()); }
    // One checkpoint of a wave: rolls every unlocked kind not on the field; may place several.
    bool TrySpawnMidWaveElite(int& elitesSpawned, int maxElites) override {
        // `elitesSpawned` is the caller's own running count, passed by reference so that the
        // placements of one checkpoint count against `maxElites` at the next. Passing a fresh zero
        // each time would undo the cap for the wave.
        return EliteSpawns::TrySpawnMidWave(*this, elitesSpawned, maxElites);
    }
    engine::GameObject* SpawnWithPortal(engine::GameObject* prefab, engine::Vector2 position, engine::GameObject* parent) {
        // `parent` can be null: `SpawnWithPortalEffect` passes none and leaves the choice to the
        // part, while `SpawnThroughPortal` hands its caller's parent on.
        return EliteSpawns::SpawnWithPortal(*this, prefab, position, parent);
    }
    void StartElitePortalChain(engine::GameObject* anchor, engine::GameObject* prefab) {
        // Takes two objects that are easy to swap since their types are the same: the anchor is
        // the object the chain hangs on, the prefab is the template for what follows.
        EliteSpawns::StartChain(*this, anchor, prefab);
    }
    // A wave with `checkCount` checkpoints begins: which protected kinds could come now.
    void PrepareEliteBadLuckForWave(int checkCount) override { EliteSpawns::PrepareBadLuckForWave(*this, checkCount); }
    engine::Vector2 GetElitePortalSpawnPosition(const engine::Collider2D* area, const engine::GameObject* prefab,
                                                engine::Vector2 fallbackPosition) const {
        // Works out a place and spawns nothing, so it can be called from const code. The fallback
        // is the caller's, which means it should already be a usable position.
        return EliteSpawns::PortalPlace(*this, area, prefab, fallbackPosition);
    }

    // ===================== boss choice (not saved) =====================
    BossChoice bossChoice;

    // ===================== start-up (not saved; the spawner as its host) =====================
    StartupWarmup warmup;

    // ===================== text routines =====================
    RunTexts texts;

    // ===================== run state: queries and saving =====================
    void LoadData();
    // `SaveRun`, the call the hosted flows use, ends here, so saving from a flow and saving from
    // the spawner's own source take one path.
    void SaveData();
    // Static, since it depends on the save slot and not on this run. The win streak and the skip
    // queue are given the answer as an argument, so the slot is looked up again on each of their
    // calls.
    static bool IsNormalSlotActive();
    // Needs both the flag and the slot. With the flag on outside the eternal slot this is false,
    // the state that `ReturnToNormalRunAfterEternalTimeout` deals with when a timed fight ends.
    bool IsEternalRun() const override { return eternalBoost.Active() && IsEternalWaveActive(); }
    bool IsBossFightActive() const override;
    // Wave 4 answers false, wave 5 answers true. It reads the position alone and says nothing
    // about a fight having begun; ask `IsBossFightActive` for that.
    bool IsBossWavePending() const { return runPosition.Wave() > 4; }
    float GetWaveStartDelay() const override;
    bool GetAutoContinueAfterBoss() const { return flow.AutoContinue(); }
    void SetAutoContinueAfterBoss(bool value);
    // Feeds `ManualEventRoutineRunning`, which asks in addition whether the event's routine is
    // going. An event can pass this test and fail that one.
    bool IsManualEventRunning() const override { return events.Running(); }

    // ===================== start-up and the wave loop =====================
    void BeginEnemyPoolWarmupForCurrentWorld() { warmup.BeginPoolsForCurrentWorld(*this); }
    bool QueueStartUntilStartupWarmupComplete() override { return warmup.QueueStartUntilComplete(*this); }
    // The hosts' `StartWaveLoop` goes through this too. Starting waves by another path would
    // bypass the checks the loop part makes for itself.
    void StartSpawnWavesSafe() { waves.StartSafe(*this); }
    float GetScaledBetweenEnemiesDelay() const {
        // Recomputed at each call from the record and the current pressure, so a change in
        // crowding shows in the very next gap. Storing the result for a whole wave would freeze
        // the pressure at its start.
        return WaveLoop::BetweenEnemiesDelay(Tuning(), pressure.SpawnDelayMultiplier());
    }

    // ===================== boss fight (BossWave.h, the spawner as its host) =====================
    engine::RoutineHandle StartBossWaveLifecycle() { return BossWave::Start(*this); }
    // The reason travels as a view, not a copy. It has to outlive the call, which a string literal
    // does, and it must not be kept by anything that runs later.
    void NotifyBossFightEnded(std::string_view reason) { BossWave::NotifyEnded(*this, reason); }
    // The fight's routine is held in `bossFight`, so stopping depends on `BeginBossWave` having
    // stored the handle there.
    void StopCurrentBossFight() { BossWave::Stop(*this); }
    // Extra seconds go into the clock's bonus rather than into the time left.
    // `ResetBossTimerVariables` sets the whole bonus back to 0, not just the last amount added.
    void IncreaseBossTimer(float additionalTime) override { bossClock.AddBonus(additionalTime); }
    void ResetBossTimerVariables() override { bossClock.SetBonus(0); }
    float AdditionalBossTimer() const override { return bossClock.Bonus(); }
    // The bonus goblin: its odds and rolling routine are a part, with the spawner as its host.
    BonusGoblinOdds goblin;
    // Changes the odds held in the part and places nothing. `ResetGoblinSpawnChance` goes back to
    // the base chance, which drops whatever was added by this call.
    void IncreaseGoblinSpawnChance(float amount) override { goblin.Increase(amount); }
    void ResetGoblinSpawnChance() override { goblin.ResetToBase(); }
    // Goes straight to the part's spawn call; the chance is not consulted in this method.
    // `StartBonusGoblinRoutine` is the path that rolls, while this one serves the fixed early
    // goblin and `Dev_SpawnGoblinNow`.
    void SpawnGoblin() { BonusGoblinOdds::Spawn(*this); }
    void Dev_SpawnGoblinNow() { SpawnGoblin(); }
    // Goes through the fight, with the register as its second choice.
    // `FindFirstActiveBossFromList` skips the fight and looks at the register alone, so with two
    // bosses on the field the two calls may name different ones.
    EnemyMovement* GetCurrentBoss() const override { return BossWave::CurrentBoss(*this); }
    float GetCurrentBossEnrageAttackSpeedBonusPercent() const { return BossWave::EnrageBonusPercent(*this); }

    // ===================== boss choice (BossSpawns.h, the spawner as its host) =====================
    void SpawnBoss() { BossSpawns::Spawn(*this); }
    bool IsTwinThreatBossPairActive() const { return BossSpawns::TwinThreatActive(*this); }
    bool TryGetUpcomingBossPreview(engine::BigDouble& nextHp, engine::BigDouble& nextDmg, bool& isSpecial,
                                   int& nextWorld) override {
        return BossSpawns::Preview(*this, nextHp, nextDmg, isSpecial, nextWorld);
    }

    // ===================== enemy register =====================
    void EnemyDefeated(engine::GameObject* enemy);
    // `countKill` separates a death from a plain departure. Only counted kills belong in
    // `KillsThisRun` and its event, so an enemy taken away by a reset or a clearing must come
    // through with false.
    void RemoveEnemyInternal(engine::GameObject* enemy, bool countKill);
    // Not const; `BlockingEnemyCount` is the const read of the same set. The wave waits on these
    // enemies, not on everything alive, so a field can hold enemies and still let the wave move
    // on.
    bool HasProgressBlockingEnemies() { return enemyRegister.HasBlocking(); }
    void HandleProgressBlockingEnemiesCleared();
    // Fills the caller's buffer with plain pointers to enemies the register tracks. They are not
    // owned by the caller, so don't keep them past a point where enemies can leave the field.
    int GetActiveEnemies(std::vector<EnemyMovement*>* buffer) const override { return enemyRegister.GetActive(buffer); }
    EnemyMovement* FindFirstActiveBossFromList() const override { return enemyRegister.FindFirstActiveBoss(); }
    bool HasRemainingAliveBosses() const { return enemyRegister.HasAliveBoss(); }
    // Bosses are left out on purpose: this is the number held against the crowd cap, so a boss on
    // the field does not use up a place meant for ordinary enemies.
    int CountAliveNonBossEnemies() const override { return enemyRegister.CountAliveNonBoss(); }
    bool TryGetClosestEnemyToCastle(const engine::GameObject* castle, engine::Vector3& position,
                                    bool ignoreBossElitePortal) const {
        return enemyRegister.TryGetClosestTo(castle, position, ignoreBossElitePortal);
    }
    void ClearAllEnemies();
    void ClearCombatProjectilesAndEffects(bool resetCooldowns);
    bool IsRegistered(const engine::GameObject* enemy) const { return enemyRegister.IsRegistered(enemy); }

    // ===================== placement, the spawn family and unlocks =====================
    // A part, with the spawner as its host: the allowed lists, the staggered batches'
    // generation and the blocking batches still to come.
    FieldSpawns spawns;
    engine::Vector3 GetRandomPointInCollider(const engine::Collider2D* area) const { return FieldSpawns::RandomPointIn(area); }
    // Needs no spawner and is handed no host, so placing and registering are two steps. An enemy
    // that should count for waves, kills and the cap must also go to `AddEnemy`; `Register` and
    // `RegisterEnemy` are that same step for the hosts.
    static engine::GameObject* SpawnViaPool(engine::GameObject* prefab, engine::Vector3 position, engine::GameObject* parent) {
        return FieldSpawns::SpawnViaPool(prefab, position, parent);
    }
    static void EnsurePoolForRuntimeSpawn(engine::GameObject* prefab, int defaultSize) {
        FieldSpawns::EnsurePoolForRuntimeSpawn(prefab, defaultSize);
    }
    // Not to be confused with the overload that takes a template and a position: this one leaves
    // both to the spawns part and reports by bool. `SpawnCountedNormal` returns its result
    // unchanged.
    bool SpawnEnemy() { return spawns.SpawnEnemy(*this); }
    bool SpawnEnemyFromPrefab(engine::GameObject* prefab) override { return spawns.SpawnEnemyFromPrefab(*this, prefab); }
    bool SpawnBigEnemy() { return spawns.SpawnBigEnemy(*this); }
    // Takes the list from the caller, so it can draw from a narrowed pool, such as the wave's own
    // big templates, instead of the full designer list.
    bool SpawnBigEnemyFromList(const TemplateList* list) override { return spawns.SpawnBigEnemyFromList(*this, list); }
    bool SpawnNormalEnemyFromIndex(int index) {
        // Group and list have to match. Unlocks are looked up by group and index, so index 2 with
        // the wrong group would test another enemy's unlock world than the one being placed.
        return spawns.SpawnGroupEnemyFromIndex(*this, EnemyPrefabGroup::Normal, Tuning().enemyPrefabs, index);
    }
    // The same step for big enemies, with its own list. An index is a position in
    // `bigEnemyPrefabs` and means nothing in the normal list.
    bool SpawnBigEnemyFromIndex(int index) { return spawns.SpawnGroupEnemyFromIndex(*this, EnemyPrefabGroup::Big, Tuning().bigEnemyPrefabs, index); }
    // Takes no group or list, because elites have unlock rules of their own, asked through
    // `IsElitePrefabUnlockedForSpawn`.
    bool SpawnEliteEnemyFromIndex(int index) { return spawns.SpawnEliteEnemyFromIndex(*this, index); }
    engine::GameObject* SpawnEnemyFromSpawnPanelInternal(engine::GameObject* prefab, float moveSpeedMultiplier,
                                                         bool blocksWaveProgress, bool ignoreNonBossCap) {
        // `blocksWaveProgress` decides whether the wave must wait for this enemy,
        // `ignoreNonBossCap` whether a full field may refuse it. The two are independent, and
        // being adjacent bools they are easy to pass in the wrong order.
        return spawns.SpawnFromSpawnPanel(*this, prefab, moveSpeedMultiplier, blocksWaveProgress, ignoreNonBossCap);
    }
    int SpawnEnemyBatchFromSpawnPanel(engine::GameObject* prefab, int count, bool blocksWaveProgress) {
        // Has no parameter for ignoring the cap, unlike the staggered batch. The returned number
        // can be lower than `count`, so use it and not the request when counting what arrived.
        return spawns.SpawnBatch(*this, prefab, count, blocksWaveProgress);
    }
    int SpawnEnemyBatchFromSpawnPanelStaggered(engine::GameObject* prefab, int count, int immediateCount,
                                               float minDelaySeconds, float maxDelaySeconds,
                                               float minMoveSpeedMultiplier, float maxMoveSpeedMultiplier,
                                               bool blocksWaveProgress, bool ignoreNonBossCap) override {
        // Part of the batch may still be due when this returns, so the field alone does not show
        // what is coming. The spawns part keeps track of blocking batches still to come, which is
        // why batches should start here and not in a loop of delayed single spawns.
        return spawns.SpawnBatchStaggered(*this, prefab, count, immediateCount, minDelaySeconds, maxDelaySeconds,
                                          minMoveSpeedMultiplier, maxMoveSpeedMultiplier, blocksWaveProgress,
                                          ignoreNonBossCap);
    }
    int GetEnemyUnlockWorldNumber(EnemyPrefabGroup group, int prefabIndex) const {
        // Reads the designer record and nothing of the run, so the answer is the same in any
        // world. `IsEnemyPrefabUnlocked` is the matching test against a world.
        return FieldSpawns::UnlockWorldNumber(Tuning(), group, prefabIndex);
    }
    bool IsEnemyPrefabUnlocked(EnemyPrefabGroup group, int prefabIndex, int forWorldNumber) const {
        // The world is an argument, which lets a plan ask about a world other than the current
        // one. No host is passed, so the state of the run has no say in it.
        return FieldSpawns::IsUnlocked(Tuning(), group, prefabIndex, forWorldNumber);
    }
    bool IsEnemyPrefabUnlockedForSpawn(EnemyPrefabGroup group, int prefabIndex) const {
        // Gets the spawner as host, so the run itself, and not an argument, supplies the
        // conditions. Use this one for something about to be placed now.
        return FieldSpawns::IsUnlockedForSpawn(*this, group, prefabIndex);
    }
    bool IsEnemyPrefabUnlockedForPrewarm(EnemyPrefabGroup group, int prefabIndex) const override {
        // A separate question from spawning: pools are prepared ahead of need. Using the spawn
        // test for warming, or this one for spawning, would tie two decisions together that are
        // kept apart here.
        return FieldSpawns::IsUnlockedForPrewarm(*this, group, prefabIndex);
    }
    bool IsElitePrefabUnlockedForSpawn(int prefabIndex) const { return FieldSpawns::IsEliteUnlockedForSpawn(*this, prefabIndex); }
    void BuildAllowedEnemyPrefabPool(const TemplateList* prefabs, int requestedVariety, EnemyPrefabGroup group,
                                     TemplateList& output) {
        // The result is written into the caller's list. `WaveTemplates` hands out the lists the
        // spawns part keeps, so a pool built into one of those is what later picks draw from.
        spawns.BuildAllowedPool(*this, prefabs, requestedVariety, group, output);
    }

    // ===================== crowd pressure and the non-boss cap =====================
    bool IsNonBossCapFull() const { return CrowdPressure::CapFull(Tuning(), CountAliveNonBossEnemies()); }
    void AddOverflowStacks(int amount) override;
    void RecoverOverflowStacksOnSuccessfulSpawn();
    // The default is -1 because 0 is a real count, that of an empty field. A caller that has
    // already counted passes its number and spares a second count.
    void UpdateOverflowPressureDecay(float deltaTime, int aliveNonBoss = -1);  // -1: count now
    void UpdateCrowdPressureScaling(float deltaTime);
    int GetOverflowStageFromStacks() const { return pressure.StageFromStacks(Tuning()); }
    int GetCrowdPressureStageFromActiveCount(int aliveNonBoss = -1) const;  // -1: count now
    // The same -1 convention applies. `RefreshCrowdScaling` passes false for `force`, so the
    // hosts' refresh is the unforced kind.
    void RefreshOverflowScaling(bool force, int aliveNonBoss = -1);  // -1: count now
    void ApplyOverflowScalingToActiveEnemies();
    void ResetOverflowScalingState();
    // Draws anew at each call, so two calls for one enemy can give two speeds. Keep the result if
    // it is needed twice.
    float GetRandomNonBossSpawnSpeedMultiplier() const { return FieldSpawns::RandomNonBossSpeed(Tuning()); }
    engine::Routine WaitForNonBossSpawnSlotIfNeeded() { return WaveLoop::WaitForSpawnSlot(*this); }

    // ===================== texts (RunTexts, with the spawner as its host) =====================
    engine::Routine ShowWorldStageText(int linearWorldNumber) { return texts.ShowWorldStage(*this, linearWorldNumber); }
    // Returns a routine and shows nothing until it is started, as `ShowWaveTexts` does through
    // `StartRoutine`.
    engine::Routine ShowWaveText(int wave) { return texts.ShowWave(*this, wave); }
    engine::Routine ShowVictoryText() { return RunTexts::ShowVictory(*this); }
    engine::Routine ShowTimeIsUpText() { return RunTexts::ShowTimeIsUp(*this); }

    // ===================== boss button and auto-continue (BossButton.h), first-boss guide ===========
    void OnButtonClick() { BossButton::OnClick(*this); }
    // Leads to the fight from wherever the run stands now, without passing through the click
    // handler. Code that stands in for a real tap should use `OnButtonClick`, where the tap is
    // dealt with.
    void StartBossFightFromCurrentState() { BossButton::StartBossFight(*this); }
    void OnAutoContinueToggle(bool value) { BossButton::OnAutoContinueToggle(*this, value); }
    void SetupAutoProgressTooltip() {
        // Sets the tooltip up from the flow's current auto-continue state. That state is passed as
        // a value, so a later change of the setting is not carried over by this call.
        RunNeighbours::SetupAutoProgressTooltip(SceneRefs().autoProgressToggle.get(), flow.AutoContinue(), Tuning());
    }
    void RestoreBossButtonState() override { BossButton::RestoreState(*this); }
    void TrackBossButtonVisibility(bool force) override { BossButton::TrackVisibility(*this, force); }
    // Works on the scene objects alone. `EnableBossButtonWithStartLabel` is a separate call, so
    // setting this label must not be taken to mean that the button is ready to press.
    void SetBossButtonStartLabel() { BossButton::SetStartLabel(SceneRefs()); }
    void SetBossButtonLabel(std::string_view label) { BossButton::SetLabel(SceneRefs(), label); }
    void SetBossButtonVisible(bool visible) { BossButton::SetVisible(SceneRefs(), visible); }
    bool IsBossButtonVisible() const { return BossButton::IsVisible(SceneRefs()); }
    void TryEnterFirstBossTutorialHold() override { firstBossGuide.TryEnterHold(*this); }
    bool ShouldShowFirstBossPointer() const { return firstBossGuide.ShouldShowPointer(*this); }
    void ShowFirstBossPointer() override { firstBossGuide.ShowPointer(*this); }
    void HideFirstBossPointer() override { firstBossGuide.HidePointer(); }
    // Answers through three reference arguments and a bool. Read anchor, offset and direction
    // after a true result.
    bool TryGetFirstBossPointerPlacement(engine::GameObject*& anchor, engine::Vector2& offset, PointDirection& direction) const {
        return FirstBossGuide::TryGetPointerPlacement(*this, anchor, offset, direction);
    }

    // ===================== wave-skip feedback (queue only) =====================
    void QueueNormalWaveSkipFeedback(int targetWave) { skipQueue.Queue(IsNormalSlotActive(), runPosition.World(), targetWave); }
    void StopWaveSkipBannerRoutine();

    // --- the enemies on the field ---
    // Spawns one enemy from the template's pool (or a copy when it has none) under
    // the world root and registers it; none when nothing could be placed.
    EnemyMovement* SpawnEnemy(engine::GameObject* enemyTemplate, engine::Vector3 position,
                              bool blocksWaveProgress) override;
    bool SpawnChestThief(engine::GameObject* thiefTemplate, engine::Vector3 position, int streakSnapshot) override;
    // Takes an enemy into the run's bookkeeping and listens for its death.
    void AddEnemy(engine::GameObject* enemy, bool blocksWaveProgress) override;
    // Takes an enemy off the field's books without a counted kill. Clearing and resets need this,
    // since a counted removal would raise the kill event for an enemy nobody beat.
    void RemoveEnemyWithoutKill(engine::GameObject* enemy) override;
    // The register of enemies on the field (a part: the list, the wave-blocking ones, their
    // death hooks and the kept live count).
    EnemyRegister enemyRegister;
    // Everything the register holds, bosses included. `CountAliveNonBossEnemies` is the figure for
    // the cap and `BlockingEnemyCount` the one for wave progress, so choose by the question asked.
    int CurrentEnemyCount() const { return enemyRegister.Count(); }
    int KillsThisRun() const override { return enemyRegister.Kills(); }
    int BlockingEnemyCount() const { return enemyRegister.BlockingCount(); }
    // Every counted kill (the register raises it).
    engine::Event<>& OnEnemyKilled() { return enemyRegister.Killed(); }

    // --- rewards ---
    // One boss reward per eternal boss pair while a ticket is in force.
    BossRewardTicket rewardTicket;
    // Asking uses the ticket up, so this is not a test to make twice. Call it at the point where
    // the reward is really granted and act on that one answer.
    bool TryConsumePrestigeBossRewardTicket() override { return rewardTicket.TryConsume(); }
    void RegisterYellowEliteRewardDrop() override { badLuck.RegisterYellowDrop(Tuning()); }

    // --- game over (GameOverFlow.h, the spawner as its host) ---
    void GameOver() { GameOverFlow::Fall(*this); }
    // The castle's calls: an eternal run is held for the revive panel, any other run ends.
    CastleFall CastleFell() override;
    void CastleRecovered() override { GameOverFlow::Recover(*this); }

    void StartGame() override { waves.StartGame(*this); }
    // About the loop's routine, not about the run as a whole: a run waiting for the player or held
    // by the revive panel is described by the flow's flags instead.
    bool IsRunLoopRunning() const { return waves.Running(); }

    // ===================== calls into the other rooms (RunNeighbours.h) =====================
    // eternal run
    bool HasLiveEternalWaveSession() const { return RunNeighbours::HasLiveEternalWaveSession(); }
    bool IsEternalPathChoicePending() const override { return RunNeighbours::IsEternalPathChoicePending(); }
    void ShowEternalPathChoice() override { RunNeighbours::ShowEternalPathChoice(*this); }
    bool IsEternalPracticeIntroRunning() const { return intro.Active(); }
    // The right side runs just when the left is true, so nothing begins when the conditions are
    // not met. The result is true when the intro really began, and false covers both a refusal and
    // a failed start.
    bool TryBeginEternalPracticeIntro() override { return ShouldStartEternalDummyIntro() && BeginEternalDummyIntro(); }
    // The phase could not begin (no dummy or no button): it is not offered again.
    void ClearEternalPracticeIntroPending() override {
        // Writes the mark only when it is set, so repeated calls change nothing after the first.
        if (EternalPracticeIntro::Pending()) EternalPracticeIntro::SetPending(false);
    }
    // `finish` becomes the flag that consumes the pending mark. Stopping with false leaves the
    // mark alone, so the intro can be offered again.
    void StopEternalPracticeIntro(bool finish) override { StopEternalDummyIntro(finish); }
    engine::Routine RunEternalBossWaveAdds();
    // A timed fight outside the eternal slot with the eternal flag on: the run goes home.
    void ReturnToNormalRunAfterEternalTimeout();
    // The eternal run's seeded plans (EternalPlans.h), the spawner as their host.
    bool TrySpawnBossFromEternalPlan(bool isSpecial, bool spawnPair) {
        return EternalPlans::SpawnBossFromStoredPlan(*this, isSpecial, spawnPair);
    }
    // Hands the entries over as a vector of the caller's own. They are meant to be passed on to
    // `SpawnEternalWavePlanEntries`, so taking them and dropping the result would lose the wave's
    // plan.
    std::vector<WaveSpawnEntry> TakeEternalWavePlanEntries() override { return EternalPlans::TakeWaveEntries(*this); }
    engine::Routine SpawnEternalWavePlanEntries(std::vector<WaveSpawnEntry> entries) override {
        // The entries come by value and are moved on, since the routine goes on after this call
        // has returned. A reference to the caller's vector could be dead by the time a later entry
        // is placed.
        return EternalPlans::SpawnWaveEntries(*this, std::move(entries));
    }

    void RecordEternalWorldBeaten(int world) { RunNeighbours::RecordEternalWorldBeaten(world); }
    void EndEternalBoostAtGameOver() { RunNeighbours::EndEternalBoost(); }
    // The part is told whether the eternal flag is on and decides from that. Calling this in a
    // normal run is allowed for, so callers need no test of their own.
    void StartEternalSpeedrunClockIfNeeded() { RunNeighbours::StartEternalSpeedrunClockIfNeeded(eternalBoost.Active()); }
    void HideEternalBossRewardText() { RunNeighbours::HideEternalBossRewardText(); }
    void CheckEternalFeatureUnlocks() { RunNeighbours::CheckEternalFeatureUnlocks(); }
    int GetEternalUnlockWorldNumber() const { return RunNeighbours::EternalUnlockWorldNumber(); }
    void PlayPrestigeBoostEffect() {
        // A scene without this effect is valid: with no object set, nothing happens. Switching off
        // below makes the same test.
        if (engine::GameObject* effect = SceneRefs().prestigeBoostEffect.get()) effect->SetActive(true);
    }
    void StopPrestigeBoostEffect() {
        if (engine::GameObject* effect = SceneRefs().prestigeBoostEffect.get()) effect->SetActive(false);
    }
    // the goblin
    void StartBonusGoblinRoutine() { goblin.StartRolling(*this); }
    // Worlds 1 and 2 always show one at the start of wave 3.
    void SpawnBonusGoblin() override { SpawnGoblin(); }
    // the other rooms
    void NotifyMilestoneBossAttempted(int world) { RunNeighbours::NotifyMilestoneBossAttempted(world); }
    void NotifyMilestoneEventPortalCompleted() { RunNeighbours::NotifyMilestoneEventPortalCompleted(); }
    void SubmitCompletedWorldToLeaderboard(int world) { RunNeighbours::SubmitCompletedWorldToLeaderboard(world); }
    void ResetSpellCooldowns() { RunNeighbours::ResetSpellCooldowns(); }
    void ClearSpellProjectilesAndTraps() { RunNeighbours::ClearSpellProjectilesAndTraps(); }
    void ClearLightningStrikes() { RunNeighbours::ClearLightningStrikes(); }
    // The castle's life component comes from the scene record at call time, so the pointer passed
    // on is null when the record holds none.
    void ResetCastleThorns() { RunNeighbours::ResetCastleThorns(SceneRefs().lifeManager.get()); }
    void ResetCastleEternalRegenDebuff() { RunNeighbours::ResetCastleEternalRegenDebuff(SceneRefs().lifeManager.get()); }
    void ShowBossButtonTooltip(std::string_view text, float seconds) {
        RunNeighbours::ShowBossButtonTooltip(SceneRefs().spawnBossButton.get(), text, seconds);
    }
    int GetAttackUpgradeLevel() const { return RunNeighbours::AttackUpgradeLevel(); }
    bool OwnsBossGuidePointer() const { return RunNeighbours::OwnsBossGuidePointer(); }
    void StartBossTimerEnrageOn(EnemyMovement* boss) { RunNeighbours::StartBossTimerEnrageOn(boss); }
    float GetBossEnrageAttackSpeedBonusPercent(const EnemyMovement* boss) const {
        return RunNeighbours::BossEnrageAttackSpeedBonusPercent(boss);
    }
    // The caller says whether the dead boss was an eternal one, because that has to be settled
    // before the run's state changes around the death. The cleanup part decides whether a rush
    // follows.
    void ConsiderEternalBossRushAndAddCleanup(bool wasEternalBoss) { cleanup.ConsiderBossDeath(*this, wasEternalBoss); }
    void ResetEternalModifierRuntimeState() { RunNeighbours::ResetEternalModifierRuntimeState(); }
    void NotifyEternalBossWaveCompleted() { RunNeighbours::NotifyEternalBossWaveCompleted(); }
    void NotifyEternalModifierKill(bool isBoss) { RunNeighbours::NotifyEternalModifierKill(isBoss); }

private:
    // --- GameOverFlow::Host (also the calls below) ---
    RunFlow& Flow() override { return flow; }
    // This section is private, yet the parts can call it: access is checked against the interface
    // a call goes through, and each part holds its `Host`. Code that holds the body itself has to
    // use the public methods above.
    int CurrentWave() const override { return runPosition.Wave(); }
    void SetCurrentWave(int wave) override { runPosition.SetWave(wave); }
    bool WaveLoopRunning() const override { return IsRunLoopRunning(); }
    // Both must hold: an event that is running, and a routine behind it that has not ended. Fading
    // back makes sense for the routine, so the event's flag alone is not enough.
    bool ManualEventRoutineRunning() const override { return IsManualEventRunning() && events.RoutineRunning(); }
    void FadeBackManualEvent(float seconds) override { events.StopRoutineAndFadeBack(*this, seconds); }
    void EndManualEventsAtGameOver() override { events.EndAllAtGameOver(*this); }
    // Back to 1 in the normal slot, with the wave-skip celebration it would have shown.
    void ResetWinStreak() override {
        // The answer of `Reset` guards the clearing, so queued feedback survives when the streak
        // reports nothing to take back. Clearing without that test would drop a celebration that
        // is still due.
        if (winStreak.Reset(IsNormalSlotActive())) skipQueue.Clear();
    }
    // Goes out to the neighbours and does not itself write the flags in `eternalBoost`.
    // `SetPrestigeBoost` and `SetPrestigeSuspended` are the calls that do.
    void EndEternalBoost() override { EndEternalBoostAtGameOver(); }
    void RestoreBossButton() override { RestoreBossButtonState(); }
    // --- BossWave::Host (also the calls below) ---
    BossFight& Fight() override { return bossFight; }
    const BossFight& Fight() const override { return bossFight; }
    BossTimer& Clock() override { return bossClock; }
    BossTimerFillColour& TimerFillColour() override { return timerFillColour; }
    void SetCurrentWorld(int world) override { runPosition.SetWorld(world); }
    bool EternalSuspended() const override { return eternalBoost.Suspended(); }
    // The boss wave asks for a boss here and the choice is made in `BossSpawns`. The wave does not
    // need to know whether the boss came from a plan, a pair or the normal list.
    void PlaceWorldBoss() override { SpawnBoss(); }
    void RemoveOverflowPortal(std::string_view reason) override { RemoveActiveOverflowPortalWithoutKill(reason); }
    engine::Routine EternalBossWaveAdds() override { return RunEternalBossWaveAdds(); }
    void BeginCleanupWave() override { cleanup.BeginWave(*this); }
    void ClearCleanup() override { cleanup.Clear(*this); }
    // Tells about the present wave, so it relies on `BeginCleanupWave` having been called at its
    // start. Otherwise the answer could still be that of the wave before.
    bool CleanupRushedThisWave() const override { return cleanup.RushedThisWave(); }
    float CleanupVisualDelay() const override { return cleanup.VisualDelay(); }
    void EnrageBoss(EnemyMovement* boss) override { StartBossTimerEnrageOn(boss); }
    float BossEnrageBonusPercent(const EnemyMovement* boss) const override {
        return GetBossEnrageAttackSpeedBonusPercent(boss);
    }
    void ResetThorns() override { ResetCastleThorns(); }
    void ResetSpells() override { ResetSpellCooldowns(); }
    void ClearSpellEffects() override { ClearSpellProjectilesAndTraps(); }
    void NoteBossAttempted(int world) override { NotifyMilestoneBossAttempted(world); }
    // The time-up line and the victory line share one routine slot. The old routine is stopped
    // before the new handle is stored; in the other order the new line would be stopped and the
    // old one would run on with no handle left to end it.
    void ShowTimeIsUpLine() override {
        StopRoutine(texts.StatusRoutine());
        texts.StatusRoutine() = StartRoutine(ShowTimeIsUpText());
    }
    // The same order as in `ShowTimeIsUpLine`, on the same slot, so a victory replaces a time-up
    // line still showing instead of running beside it.
    void ShowVictoryLine() override {
        StopRoutine(texts.StatusRoutine());
        texts.StatusRoutine() = StartRoutine(ShowVictoryText());
    }
    void ReturnHomeAfterEternalTimeout() override { ReturnToNormalRunAfterEternalTimeout(); }
    void RecordEternalWorld(int world) override { RecordEternalWorldBeaten(world); }
    void NoteEternalBossWaveCompleted() override { NotifyEternalBossWaveCompleted(); }
    void SubmitWorld(int world) override { SubmitCompletedWorldToLeaderboard(world); }
    void WarmPoolsForWorld() override { BeginEnemyPoolWarmupForCurrentWorld(); }
    int EternalUnlockWorld() const override { return GetEternalUnlockWorldNumber(); }
    void QueueWaveSkipFeedback(int wave) override { QueueNormalWaveSkipFeedback(wave); }
    // Has to come before `StartingWaveAfterWin` when a fight is won. Read first, the starting wave
    // would reflect the earlier wins and leave out the one just made.
    void IncrementWinStreak() override { winStreak.Increment(IsNormalSlotActive()); }
    int StartingWaveAfterWin() const override { return winStreak.StartWave(IsNormalSlotActive()); }
    // Changes what is seen, through the scene objects. Label and visibility are separate calls, so
    // a button shown again keeps the text it had unless one of the text calls is made too.
    void SetBossButtonShown(bool shown) override { SetBossButtonVisible(shown); }
    void SetBossButtonText(std::string_view text) override { SetBossButtonLabel(text); }
    void SetBossButtonStartText() override { SetBossButtonStartLabel(); }
    // --- BonusGoblinOdds::Host ---
    const SpawnerTuning& DesignerRecord() const override { return Tuning(); }
    // A third form of the eternal question, answered by the boost part itself. `IsEternalBoost`
    // gives the bare active flag and `InEternalWaveRun` adds the save slot, so don't swap one for
    // another without checking what the asking part relies on.
    bool InEternalRun() const override { return eternalBoost.InRun(); }
    bool IsRunOver() const override { return flow.GameOver(); }
    bool IsBossTimerRunning() const override { return bossClock.Active(); }
    // Places under the field root and stops there: the new object is not registered by this call.
    // The part that asked has to follow with `Register` if the enemy should count.
    engine::GameObject* PlaceFromPool(engine::GameObject* prefab, engine::Vector3 position) override {
        return SpawnViaPool(prefab, position, SceneRefs().fieldRoot.get());
    }
    // (StartHostRoutine and StopHostRoutine serve every host: below, with the cleanup's.)
    // --- OverflowPortal::Host (also the calls above) ---
    const SpawnerSceneRefs& SceneObjects() const override { return SceneRefs(); }
    void RememberOverflowPortalSpawnPanel(engine::Collider2D* area) override;
    engine::GameObject* FieldRoot() const override { return SceneRefs().fieldRoot.get(); }
    bool IsEternalBoost() const override { return eternalBoost.Active(); }
    bool IsEventRunning() const override { return events.Underway(); }
    int CurrentWorld() const override { return runPosition.World(); }
    int PressureStacks() const override { return pressure.Stacks(); }
    bool IsCrowdFull() const override { return IsNonBossCapFull(); }
    // One stack per refused spawn. `RecoverPressureOnSpawn` is the counterpart, so a part that
    // reports refusals must also report its successes, or the pressure would lean to one side.
    void AddPressureStack() override { AddOverflowStacks(1); }
    void RecoverPressureOnSpawn() override { RecoverOverflowStacksOnSuccessfulSpawn(); }
    void RefreshCrowdScaling() override { RefreshOverflowScaling(false); }
    // (RandomPointIn and PortalPlaceIn: below, with the practice intro's.)
    void Register(engine::GameObject* enemy, bool blocksWaveProgress) override { AddEnemy(enemy, blocksWaveProgress); }
    void ForgetWithoutKill(engine::GameObject* enemy) override;
    // --- FieldSpawns::Host (also the calls above and below) ---
    bool InEternalWaveRun() const override { return IsEternalRun(); }
    // Passes through the group test above, so an elite or any other group gets false and the
    // spawns part goes on as for a plain refusal.
    bool TryQueueOverflow(engine::GameObject* prefab, EnemyPrefabGroup group) override {
        return TryQueueOverflowPortalSpawn(prefab, group);
    }
    void BlockingEnemiesCleared() override { HandleProgressBlockingEnemiesCleared(); }
    // No parent is given, which leaves the placement under a parent to the elite part. The events
    // use `SpawnThroughPortal` when they have a parent of their own.
    engine::GameObject* SpawnWithPortalEffect(engine::GameObject* prefab, engine::Vector2 position) override {
        return SpawnWithPortal(prefab, position, nullptr);
    }
    void StartPortalChain(engine::GameObject* anchor, engine::GameObject* prefab) override {
        StartElitePortalChain(anchor, prefab);
    }
    // The same test as `CanRunRoutines` under another host's name. It matters before
    // `StartHostRoutine`, because routines run on this component and depend on it being active and
    // enabled.
    bool CanRunHostRoutines() const override { return isActiveAndEnabled(); }
    // --- BossButton::Host and FirstBossGuide::Host (also the calls above and below) ---
    void StopManualEventForBossFight() override { events.StopForBossFight(*this); }
    BossButtonTapGuard& TapGuard() override { return tapGuard; }
    const BossButtonTapGuard& TapGuard() const override { return tapGuard; }
    bool FirstBossHoldActive() const override { return firstBossGuide.Active(); }
    void FinishFirstBossHold() override { firstBossGuide.Finish(); }
    // `world` is the linear number, split up for display: 23 shows as world 3, stage 3, since 22 /
    // 10 + 1 = 3 and 22 mod 10 + 1 = 3. Passing a number already split would show the wrong place.
    void ShowWorldLine(int world) override { StartRoutine(ShowWorldStageText(world)); }
    // --- WaveLoop::Host and StartupWarmup::Host (also the calls above and below) ---
    void ShowWaveTexts(int world, int wave) override {
        StartRoutine(ShowWorldStageText(world));
        StartRoutine(ShowWaveText(wave));
    }
    // Storing the handle is what ties the routine to the fight: `BossWaveRunning` and the stopping
    // of a fight go through `bossFight`. Starting the lifecycle without keeping the handle would
    // leave nothing to stop.
    void BeginBossWave() override { bossFight.Routine() = StartBossWaveLifecycle(); }
    // Returns the kept list itself, not a copy, so building into it changes what the wave draws
    // from. `big` picks between two separate lists; refreshing one leaves the other as it was.
    TemplateList& WaveTemplates(bool big) override { return big ? spawns.WaveAllowedBig() : spawns.WaveAllowed(); }
    void BuildWaveTemplatePool(bool big, TemplateList& output) override {
        const SpawnerTuning& t = Tuning();
        // List, variety and group change together in each branch. Mixing them would test the
        // unlocks of one group against the templates of the other, since an index is looked up by
        // group.
        if (big) BuildAllowedEnemyPrefabPool(&t.bigEnemyPrefabs, t.bigEnemyVariety, EnemyPrefabGroup::Big, output);
        else BuildAllowedEnemyPrefabPool(&t.enemyPrefabs, t.normalEnemyVariety, EnemyPrefabGroup::Normal, output);
    }
    float SpawnDelayMultiplier() const override { return pressure.SpawnDelayMultiplier(); }
    void ReloadSavedRun() override;
    // --- RunTexts::Host (also the calls above and below) ---
    bool NormalSlotActive() const override { return IsNormalSlotActive(); }
    WaveSkipQueue& SkipQueue() override { return skipQueue; }
    WaveSkipFeedback& SkipFeedback() override { return waveSkip; }
    // --- EliteSpawns::Host (also the calls above) ---
    engine::Transform& OwnTransform() override { return transform(); }
    bool IsEliteUnlockedForSpawn(int prefabIndex) const override { return IsElitePrefabUnlockedForSpawn(prefabIndex); }
    EliteRoster& Elites() override { return elites; }
    const EliteRoster& Elites() const override { return elites; }
    ElitePortalChains& PortalChains() override { return portalChains; }
    EliteBadLuck& BadLuck() override { return badLuck; }
    const EliteBadLuck& BadLuck() const override { return badLuck; }
    BonusGoblinOdds& Goblin() override { return goblin; }
    // Read access to the live list. Enemies join and leave through the register's own calls, which
    // also look after the blocking set and the death hooks.
    const EnemyList& FieldEnemies() const override { return enemyRegister.Enemies(); }
    engine::GameObject* PlaceFromPoolUnder(engine::GameObject* prefab, engine::Vector3 position,
                                           engine::GameObject* parent) override {
        return SpawnViaPool(prefab, position, parent);
    }

    void ApplyFirstBossGuideOnWake();
    static engine::GameObject* PickUniform(const TemplateList& list) { return FieldSpawns::PickUniform(list); }
    // Kept as a member, because a local one would be gone at the end of the method that made it
    // while the listener is meant to last.
    engine::Subscription worldCompletedSub_;
    // The boss button's click and the auto-continue toggle's change.
    engine::Subscription bossButtonClickSub_;
    engine::Subscription autoProgressToggleSub_;

    // --- the hosts of the eternal wave's parts (EnemySpawner.cpp) ---
    bool EternalSlotActive() const override { return IsEternalWaveActive(); }
    bool HasLiveEternalSession() const override { return HasLiveEternalWaveSession(); }
    bool BossWaveRunning() const override { return bossFight.Running(); }
    int CountTrackedNonBossEnemies() const override;
    void CollectTrackedNonBossEnemies(std::vector<engine::Ref<EnemyMovement>>& out) const override;
    // The portal panel is preferred and the plain spawn panel stands in when there is none. The
    // result is null if neither is set, so the caller has to allow for that.
    const engine::Collider2D* DummyArea() const override {
        const SpawnerSceneRefs& scene = SceneRefs();
        return scene.portalSpawnPanel ? scene.portalSpawnPanel.get() : scene.spawnPanel.get();
    }
    // Compares identity, which fits what `DummyArea` returns: the portal panel gives true, and the
    // fallback spawn panel gives false because the portal panel is then null.
    bool IsPortalArea(const engine::Collider2D* area) const override { return area == SceneRefs().portalSpawnPanel.get(); }
    engine::Vector3 RandomPointIn(const engine::Collider2D* area) const override { return GetRandomPointInCollider(area); }
    engine::Vector2 PortalPlaceIn(const engine::Collider2D* area, const engine::GameObject* prefab,
                                  engine::Vector2 fallback) const override {
        return GetElitePortalSpawnPosition(area, prefab, fallback);
    }
    engine::GameObject* WorldRoot() const override { return SceneRefs().fieldRoot.get(); }
    const SpawnerTuning& EventTuning() const override { return Tuning(); }
    const SpawnerSceneRefs& EventSceneRefs() const override { return SceneRefs(); }
    // The events, the plans and the bonus goblin each ask under their own names, but the values
    // come from the same members. Keep these overrides as plain reads; a cached copy in one would
    // let two parts disagree about the run.
    int EventWorldNumber() const override { return runPosition.World(); }
    int EventWaveInWorld() const override { return runPosition.Wave(); }
    // The flow's flag for the boss phase, set together with the wave by `SetEventWave`.
    // `IsBossFightActive` is a separate method, so the flag must not be taken as proof of a fight
    // under way.
    bool EventBattleBoss() const override { return flow.BattleBoss(); }
    bool EventGameOver() const override { return flow.GameOver(); }
    // EternalFlow::Host: a wave-loop reset ends the event.
    void SetEventActive(bool active) override { events.SetUnderway(active); }
    // Wave and boss flag are set in one call so that an event that puts the run back cannot
    // restore one and forget the other. The world is not touched.
    void SetEventWave(int wave, bool boss) override {
        runPosition.SetWave(wave);
        flow.SetBattleBoss(boss);
    }
    bool EventBossButtonVisible() const override { return IsBossButtonVisible(); }
    void ShowEventBossButton(bool visible) override { SetBossButtonVisible(visible); }
    // Switches the clock and not its display. `ShowBossTimer` handles what is seen, so ending a
    // fight cleanly takes both.
    void SetBossTimerActive(bool active) override { bossClock.SetActive(active); }
    void LeaveBossFightForEvent() override;
    // Stopping ends the waves but does not clear enemies or effects. `ClearField` and
    // `ClearCombat` are calls of their own, and a caller that wants an empty field has to make
    // them too.
    void StopWaveLoop() override { waves.Stop(*this); }
    void StartWaveLoop() override { StartSpawnWavesSafe(); }
    void ClearField() override { ClearAllEnemies(); }
    void ClearCombat(bool resetCooldowns) override { ClearCombatProjectilesAndEffects(resetCooldowns); }
    void ProtectCastle(float seconds) override;
    void CreditEventPortalMilestone() override { NotifyMilestoneEventPortalCompleted(); }
    bool HasBlockingEnemies() override { return HasProgressBlockingEnemies(); }
    engine::GameObject* SpawnThroughPortal(engine::GameObject* prefab, engine::Vector2 position,
                                           engine::GameObject* parent) override {
        return SpawnWithPortal(prefab, position, parent);
    }
    engine::GameObject* SpawnFromPool(engine::GameObject* prefab, engine::Vector3 position,
                                      engine::GameObject* parent) override {
        return SpawnViaPool(prefab, position, parent);
    }
    engine::GameObject* SpawnInSpawnArea(engine::GameObject* prefab, float moveSpeedMultiplier, bool blocksWaveProgress,
                                         bool ignoreNonBossCap) override {
        return SpawnEnemyFromSpawnPanelInternal(prefab, moveSpeedMultiplier, blocksWaveProgress, ignoreNonBossCap);
    }
    void EnsureRuntimePool(engine::GameObject* prefab, int defaultSize) override { EnsurePoolForRuntimeSpawn(prefab, defaultSize); }
    void RegisterEnemy(engine::GameObject* enemy, bool blocksWaveProgress) override { AddEnemy(enemy, blocksWaveProgress); }
    bool CanRunRoutines() const override { return isActiveAndEnabled(); }
    const SpawnerTuning& PlanTuning() const override { return Tuning(); }
    int PlanWorldNumber() const override { return runPosition.World(); }
    int PlanWaveInWorld() const override { return runPosition.Wave(); }
    bool PlanGameOver() const override { return flow.GameOver(); }
    // Turns the plans' bool into a group and keeps the world as an argument. Index 1 with `big`
    // true asks about the second big template, not the second normal one.
    bool IsEnemyTemplateUnlocked(bool big, int index, int forWorldNumber) const override {
        return IsEnemyPrefabUnlocked(big ? EnemyPrefabGroup::Big : EnemyPrefabGroup::Normal, index, forWorldNumber);
    }
    bool IsEliteTemplateUnlockedForSpawn(int index) const override { return IsElitePrefabUnlockedForSpawn(index); }
    int ConfiguredEliteTypes() const override { return CountConfiguredEliteTypes(); }
    bool SpawnNormalFromIndex(int index) override { return SpawnNormalEnemyFromIndex(index); }
    bool SpawnBigFromIndex(int index) override { return SpawnBigEnemyFromIndex(index); }
    bool SpawnEliteFromIndex(int index) override { return SpawnEliteEnemyFromIndex(index); }
    engine::Routine WaitForSpawnSlot() override { return WaitForNonBossSpawnSlotIfNeeded(); }
    // A spawn placed by the plans has to be reported here, since this is what lets the crowd
    // pressure ease. Without it, planned waves would add pressure on refusals and never give any
    // back.
    void NoteSuccessfulSpawn() override { RecoverOverflowStacksOnSuccessfulSpawn(); }
    float BetweenEnemiesDelay() const override { return GetScaledBetweenEnemiesDelay(); }
    BossSpawnPoolType StageBossPool(bool isSpecial, bool isMidBoss) const override {
        return BossSpawns::StagePool(isSpecial, isMidBoss);
    }
    const TemplateList& BossPool(BossSpawnPoolType type) override { return BossSpawns::Pool(Tuning(), type); }
    // Lets a plan fall back to a boss that exists when lists have gaps. The caller should check
    // the result before using it as an index, as a pool may hold no valid entry.
    int FirstValidBossIndex(const TemplateList* pool) const override { return BossSpawns::FirstValidIndex(pool); }
    std::vector<int> ValidBossIndices(const TemplateList* pool) const override { return BossSpawns::ValidIndices(pool); }
    int StandardBossIndexForWorld(int world, const TemplateList* pool) const override {
        return BossSpawns::StandardIndexForWorld(world, pool);
    }
    // `generator` belongs to the caller. With a seeded one, every draw moves it on, so adding a
    // draw or changing the order of these calls changes all later picks of the same plan.
    bool PickBossPairFromPool(const TemplateList* pool, engine::SubtractiveRandom* generator, int& first,
                              int& second) override {
        return BossSpawns::PickPairFromPool(pool, generator, first, second);
    }
    // Each index counts within the pool returned beside it. The two pools may differ, so first
    // index 0 and second index 0 can be two different bosses; comparing the indices alone proves
    // nothing.
    bool PickBossPairAcrossPools(BossSpawnPoolType preferred, engine::SubtractiveRandom* generator,
                                 BossSpawnPoolType& firstPool, int& first, BossSpawnPoolType& secondPool,
                                 int& second) override {
        return BossSpawns::PickPairAcrossPools(Tuning(), preferred, generator, firstPool, first, secondPool, second);
    }
    bool PickBossExcluding(const engine::GameObject* excluded, engine::SubtractiveRandom* generator,
                           BossSpawnPoolType& pool, int& index, engine::GameObject*& prefab) override;
    // Turns a stored pool and index back into a template through the current record. A plan made
    // under another record may point at a different boss, or at none.
    engine::GameObject* ResolveBossTemplate(BossSpawnPoolType pool, int index) override {
        return BossSpawns::ResolveFromPlan(Tuning(), pool, index);
    }
    engine::GameObject* PlaceBossAt(engine::GameObject* prefab, engine::Vector3 position) override {
        return BossSpawns::Place(*this, prefab, position);
    }
    // Takes the object and not its movement component. `GetCurrentBoss` builds on this, so a boss
    // placed without this call is found through the register alone.
    void SetCurrentBoss(engine::GameObject* boss) override { bossFight.SetBoss(boss); }
    bool TwinThreatPairActive() const override { return IsTwinThreatBossPairActive(); }
    void LinkTwinThreatPair(engine::GameObject* left, engine::GameObject* right) override;
    // --- BossSpawns::Host (also the calls above) ---
    bool SpawnBossFromEternalPlan(bool isSpecial, bool spawnPair) override {
        return TrySpawnBossFromEternalPlan(isSpecial, spawnPair);
    }
    BossRewardTicket& RewardTicket() override { return rewardTicket; }
    BossChoice& EternalPairs() override { return bossChoice; }
    bool FlowPrestigeBoost() const override { return eternalBoost.Active(); }
    // Writes the active flag and leaves the suspended one alone. Holding a run for the revive
    // panel and ending it need different combinations, so the flow sets both explicitly.
    void SetPrestigeBoost(bool boost) override { eternalBoost.SetActive(boost); }
    void SetPrestigeSuspended(bool suspended) override { eternalBoost.SetSuspended(suspended); }
    void SetFlowGameOver(bool over) override { flow.SetGameOver(over); }
    void SetFlowPausedByRevivePanel(bool paused) override { flow.SetPausedByRevivePanel(paused); }
    void SetWaitingForPlayer(bool waiting) override { flow.SetWaitingForPlayer(waiting); }
    void SetBattleBoss(bool boss) override { flow.SetBattleBoss(boss); }
    // Writes world, then wave, for a caller that moves the run to a new place. With (1, 1) the
    // boss wave is no longer pending, since 1 is not above 4; setting the world by itself would
    // say nothing about the wave.
    void SetWorldAndWave(int worldNumberNow, int wave) override {
        runPosition.SetWorld(worldNumberNow);
        runPosition.SetWave(wave);
    }
    // Goes through the spawner's own setter and not straight to the flow, so a change made by a
    // flow and one made by the player's toggle share a path.
    void SetAutoContinue(bool on) override { SetAutoContinueAfterBoss(on); }
    void ResetAdditionalBossTimer() override { bossClock.SetBonus(0); }
    // Tells the flow to hold saves back. `SaveRun` is a separate request, so a flow that needs its
    // state stored has to save before it suppresses.
    void SuppressSaves() override { flow.SuppressSaves(); }
    void SaveRun() override { SaveData(); }
    bool IntroActive() const override { return intro.Active(); }
    // Lets the flow check for a dummy template before it enters the phase. Entering without one
    // would begin a practice with nothing to practise on.
    bool IntroHasDummy() const override { return intro.HasDummyTemplate(); }
    void EnterIntro() override { intro.Enter(); }
    void StartIntroDummies() override { intro.StartDummies(*this); }
    // Removes the dummies while the phase itself may go on; `StopIntro` is the call that ends it.
    void DespawnIntroDummies() override { intro.DespawnAll(); }
    void StopIntro() override { intro.Stop(*this); }
    void StopBossWave() override;
    void StopRunRoutinesForReset() override;
    void ResumeWaveLoopIfIdle() override { waves.ResumeIfIdle(*this); }
    bool FlowBossFightActive() const override { return IsBossFightActive(); }
    void NotifyFlowBossFightEnded(std::string_view reason) override { NotifyBossFightEnded(reason); }
    // Carries whether the attempt should be reported, so a retry set up by the flow need not count
    // as a fresh try at the boss.
    void ResetBossFightForRetry(std::string_view reason, bool notifyAttempt) override {
        BossWave::ResetForRetry(*this, reason, notifyAttempt);
    }
    void ShowBossTimer(bool visible) override { BossWave::ShowTimer(SceneRefs(), visible); }
    void ResetBossTimerFill(bool hide) override { BossWave::ResetTimerFill(*this, hide); }
    bool BossDefeatedThisWave() const override { return cleanup.BossDefeatedThisWave(); }
    bool SpawnCountedNormal() override { return SpawnEnemy(); }
    bool SpawnCountedBig() override { return SpawnBigEnemy(); }
    // Given no host, unlike the other ways an event can end, so it works on the event's own state.
    // Fading the tint back or changing the run needs one of the calls that take the spawner.
    void DropManualEvent() override { events.Drop(); }
    void PauseManualEventForRevivePanel() override { events.StopForRevivePanel(*this); }
    void StopWorldAndWaveTexts() override;
    void StopWaveSkipBanner() override { StopWaveSkipBannerRoutine(); }
    void ShowStatusLine(std::string text, engine::Color color, float duration) override;
    void EnableBossButtonWithStartLabel() override;
    void HideEternalBossReward() override { HideEternalBossRewardText(); }
    void ResetEternalModifiers() override { ResetEternalModifierRuntimeState(); }
    void ResetCastleRegenDebuff() override { ResetCastleEternalRegenDebuff(); }
    void PlayBoostEffect() override { PlayPrestigeBoostEffect(); }
    void StopBoostEffect() override { StopPrestigeBoostEffect(); }
    // Reads the mark that `NoteRevivePromptUsed` sets. Check it before the panel is shown, and set
    // it when the offer is taken, or the same run could be offered again.
    bool RevivePromptUsed() const override { return revivePrompt.Used(); }
    void NoteRevivePromptUsed() override { revivePrompt.NoteUsed(); }
    void ShowRevivePanel(LifeManager* life) override;
    engine::Component& FlowComponent() override { return *this; }
    // The routine is moved, not copied, so its state has a single owner. Keep the returned handle
    // if the routine may have to be ended before it finishes.
    engine::RoutineHandle StartHostRoutine(engine::Routine routine) override { return StartRoutine(std::move(routine)); }
    // Receives the part's own handle by reference, so the stop acts on the variable the part keeps
    // and not on a copy.
    void StopHostRoutine(engine::RoutineHandle& handle) override { StopRoutine(handle); }
};
