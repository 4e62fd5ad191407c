#pragma once
// The run loop of the game scene: worlds, waves and the enemies on the field.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

#include <unordered_map>
#include <vector>

namespace engine {
class GameObject;
}

class EnemyMovement;
class LifeManager;

class EnemySpawner : public engine::Behaviour<EnemySpawner> {
public:
    // The live run loop, or none outside the game scene.
    static inline EnemySpawner* Instance = nullptr;

    int worldNumber = 1;
    int waveInWorld = 1;
    // Root under which spawned enemies and field objects live; may be absent.
    engine::Ref<engine::GameObject> world;
    bool gameOver = false;
    bool isEventActive = false;
    bool isPrestigeBoost = false;
    bool prestigeSuspended = false;

    int baseEnemies = 3;
    float betweenEnemies = 0.5f;
    float waveInterval = 3.0f;

    // Static events with the world number.
    static engine::Event<int>& OnWorldNumberChanged();
    static engine::Event<int>& OnBossSpawned();
    static engine::Event<int>& OnBossDefeated();
    static engine::Event<>& OnGameOverTriggered();

    void Awake() override;
    void OnDestroy() override;

    // --- the enemies on the field ---
    // Spawns one enemy from the template's pool (or a copy when it has none) under
    // the world root and registers it; none when nothing could be placed.
    EnemyMovement* SpawnEnemy(engine::GameObject* enemyTemplate, engine::Vector3 position, bool blocksWaveProgress);
    // Takes an enemy into the run's bookkeeping and listens for its death.
    void AddEnemy(engine::GameObject* enemy, bool blocksWaveProgress);
    void RemoveEnemyWithoutKill(engine::GameObject* enemy);
    int CurrentEnemyCount() const { return static_cast<int>(currentEnemies_.size()); }
    int BlockingEnemyCount() const;
    int killsThisRun = 0;
    // Spawn speed factor range of normal spawns.
    float minSpawnMoveSpeedFactor = 0.9f;
    float maxSpawnMoveSpeedFactor = 1.1f;

    // --- rewards ---
    // One boss reward per eternal boss pair while a ticket is in force.
    bool prestigeBossRewardTicketActive = false;
    bool prestigeBossRewardTicketClaimed = false;
    bool TryConsumePrestigeBossRewardTicket();
    int yellowEliteDropsToday = 0;
    void RegisterYellowEliteRewardDrop();

    // --- game over ---
    void GameOver();
    void CompleteGameOverRecovery();
    void SuspendPrestigeAndShowRevivePanel(LifeManager* life);
    int revivePanelsShown = 0;

    // Starts the run; a second call while the loop runs does nothing.
    void StartGame();
    bool IsRunLoopRunning() const { return runLoop_.Running(); }

private:
    // Waits until the waves are filled in by the run loop proper.
    engine::Routine RunLoop();
    engine::RoutineHandle runLoop_;
    void HandleEnemyKilled(engine::GameObject* enemy);
    struct Tracked {
        engine::Ref<EnemyMovement> enemy;
        bool blocks = false;
        engine::Subscription deathSub;
    };
    std::vector<Tracked> currentEnemies_;
};
