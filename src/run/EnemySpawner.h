#pragma once
// The run loop of the game scene: worlds, waves and the enemies on the field.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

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

    void Awake() override;
    void OnDestroy() override;

    // Starts the run; a second call while the loop runs does nothing.
    void StartGame();
    bool IsRunLoopRunning() const { return runLoop_.Running(); }

private:
    // Waits until the waves are filled in by the run loop proper.
    engine::Routine RunLoop();
    engine::RoutineHandle runLoop_;
};
