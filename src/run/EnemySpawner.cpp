#include "run/EnemySpawner.h"

#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemySpawner.Reset",
                              [] { EnemySpawner::Instance = nullptr; });
}  // namespace

void EnemySpawner::Awake() { Instance = this; }

void EnemySpawner::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void EnemySpawner::StartGame() {
    if (runLoop_.Running() || !isActiveAndEnabled()) return;
    runLoop_ = StartRoutine(RunLoop());
}

engine::Routine EnemySpawner::RunLoop() {
    for (;;) co_await engine::WaitForSeconds(waveInterval);
}
