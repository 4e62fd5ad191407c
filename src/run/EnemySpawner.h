#pragma once
// The run loop of the game scene, as the run's scene parts and tools see it:
// where the run stands, its designer numbers (SpawnerTuning), the scene objects
// it drives (SpawnerSceneRefs), and the few calls made on it from outside. The floors below reach
// the run through RunView/RunRequests only.
//
// The component itself is EnemySpawnerBody (run/EnemySpawnerBody.h): its state
// and helpers are private to the spawner's own sources. Add a call here only
// when another room needs it.
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"
#include "state/RunRequests.h"
#include "state/RunSaves.h"

namespace engine {
class GameObject;
class Collider2D;
}  // namespace engine

class EnemyMovement;

class EnemySpawner : public engine::Component,
                     public SingletonSlot<EnemySpawner>,
                     public RunRequests {
public:
    // --- where the run stands (read through RunView's calls) ---
    // Counted kills since this spawner woke.
    virtual int KillsThisRun() const = 0;
    // The highest world a save may hold; past it the wave maths would overflow.
    static constexpr int kMaxWorldNumber = RunSaves::kMaxWorldNumber;
    static constexpr const char* BossButtonLabelFightBoss = "FIGHT BOSS";
    // world = (n - 1) / 10 + 1, stage = (n - 1) mod 10 + 1, n taken as at least 1.
    static void GetWorldAndStage(int linearWorldNumber, int& world, int& stage);

    // OnWorldNumberChanged, OnBossSpawned, OnBossDefeated, OnGameOverTriggered: see RunView.
    // Once per started boss fight, however it ends.
    static engine::Event<>& OnBossFightEnded();
    // Once, when a won fight first reaches the eternal-wave unlock world.
    static engine::Event<>& OnPrestigeSystemUnlocked();

    // Starts the run; a second call while the loop runs does nothing.
    virtual void StartGame() = 0;
    virtual bool IsBossFightActive() const = 0;
    virtual int CountAliveNonBossEnemies() const = 0;
    virtual int GetActiveEnemies(std::vector<EnemyMovement*>* buffer) const = 0;
    // The boss on the field (the current one, else the first live one in the register).
    virtual EnemyMovement* GetCurrentBoss() const = 0;
    virtual EnemyMovement* FindFirstActiveBossFromList() const = 0;
    // The boss of the current world as the boss display predicts it, without a random draw.
    virtual bool TryGetUpcomingBossPreview(engine::BigDouble& nextHp, engine::BigDouble& nextDmg, bool& isSpecial,
                                           int& nextWorld) = 0;

    // --- the eternal run's revive panel and way home ---
    virtual void MarkPrestigeRevivePromptUsed() = 0;
    // The castle was refilled: the eternal run goes on with the boss wave of this world.
    virtual void ReenterPrestigeAfterRevive() = 0;
    virtual void ExitPrestigeAfterDeath() = 0;
    // Saves the run, switches to the normal slot and reloads; nothing while a reload runs.
    virtual void ReturnToNormalRun() = 0;

    // --- the designer record and the scene objects, each read and replaced whole ---
    // The run's scene parts build both and hand them over; the body keeps them in parts.
    virtual const SpawnerTuning& Tuning() const = 0;
    virtual void SetTuning(const SpawnerTuning& tuning) = 0;
    virtual const SpawnerSceneRefs& SceneRefs() const = 0;
    virtual void SetSceneRefs(const SpawnerSceneRefs& refs) = 0;

    // --- what the other rooms read (RunView) ---
    const std::shared_ptr<engine::LifeToken>& LifeTokenPtr() const override { return Component::LifeTokenPtr(); }
    // Where the run stands, whether it is over, the eternal flags, the world root, the spawn
    // areas and the wave numbers: the body answers from its parts.
    int WorldNumber() const override = 0;
    int WaveInWorld() const override = 0;
    bool IsGameOver() const override = 0;
    bool IsPrestigeBoost() const override = 0;
    bool IsPrestigeSuspended() const override = 0;
    // The start-up reset forgets the current run.
    static void ForgetCurrentRun() { RunRequests::SetCurrent(nullptr); }

protected:
    EnemySpawner() = default;
    EnemySpawner(const EnemySpawner&) = default;
};
