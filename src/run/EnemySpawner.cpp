#include "run/EnemySpawner.h"

#include <algorithm>

#include "app/pools/PoolUtils.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemySpawner.Reset", [] {
    EnemySpawner::Instance = nullptr;
    EnemySpawner::OnWorldNumberChanged().Clear();
    EnemySpawner::OnBossSpawned().Clear();
    EnemySpawner::OnBossDefeated().Clear();
    EnemySpawner::OnGameOverTriggered().Clear();
});
}  // namespace

engine::Event<int>& EnemySpawner::OnWorldNumberChanged() {
    static engine::Event<int> e;
    return e;
}
engine::Event<int>& EnemySpawner::OnBossSpawned() {
    static engine::Event<int> e;
    return e;
}
engine::Event<int>& EnemySpawner::OnBossDefeated() {
    static engine::Event<int> e;
    return e;
}
engine::Event<>& EnemySpawner::OnGameOverTriggered() {
    static engine::Event<> e;
    return e;
}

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

// --- the enemies on the field ------------------------------------------------------

EnemyMovement* EnemySpawner::SpawnEnemy(engine::GameObject* enemyTemplate, engine::Vector3 position,
                                        bool blocksWaveProgress) {
    if (!enemyTemplate) return nullptr;
    engine::Transform* parent = world ? &world->transform() : nullptr;
    engine::GameObject* object = PoolUtils::Spawn(enemyTemplate, position, 0.0f, parent);
    if (!object) return nullptr;
    AddEnemy(object, blocksWaveProgress);
    return object->GetComponent<EnemyMovement>();
}

void EnemySpawner::AddEnemy(engine::GameObject* object, bool blocksWaveProgress) {
    if (!object) return;
    auto* enemy = object->GetComponent<EnemyMovement>();
    if (!enemy) return;
    if (world && object->transform().parent() != &world->transform()) object->transform().SetParent(&world->transform(), true);
    auto it = std::find_if(currentEnemies_.begin(), currentEnemies_.end(),
                           [enemy](const Tracked& t) { return t.enemy.get() == enemy; });
    if (it == currentEnemies_.end()) {
        currentEnemies_.push_back(Tracked{engine::Ref<EnemyMovement>(enemy), blocksWaveProgress, {}});
        it = currentEnemies_.end() - 1;
    }
    it->blocks = blocksWaveProgress;
    it->deathSub.Reset();
    it->deathSub = enemy->OnEnemyDeath.Subscribe([this](engine::GameObject* dead) { HandleEnemyKilled(dead); });
    float factor = enemy->isBoss ? 1.0f
                                 : std::max(0.01f, engine::Random::Range(minSpawnMoveSpeedFactor, maxSpawnMoveSpeedFactor));
    enemy->SetCrowdPressureSpeedMultipliers(1.0f, 1.0f);
    enemy->SetSpawnMoveSpeedMultiplier(factor);
}

void EnemySpawner::RemoveEnemyWithoutKill(engine::GameObject* object) {
    std::erase_if(currentEnemies_, [object](const Tracked& t) { return !t.enemy || t.enemy->gameObject() == object; });
}

int EnemySpawner::BlockingEnemyCount() const {
    return static_cast<int>(std::count_if(currentEnemies_.begin(), currentEnemies_.end(),
                                          [](const Tracked& t) { return t.enemy && t.blocks; }));
}

void EnemySpawner::HandleEnemyKilled(engine::GameObject* enemy) {
    ++killsThisRun;
    RemoveEnemyWithoutKill(enemy);
}

// --- rewards -------------------------------------------------------------------------

bool EnemySpawner::TryConsumePrestigeBossRewardTicket() {
    if (!prestigeBossRewardTicketActive) return true;
    if (prestigeBossRewardTicketClaimed) return false;
    prestigeBossRewardTicketClaimed = true;
    return true;
}

void EnemySpawner::RegisterYellowEliteRewardDrop() { ++yellowEliteDropsToday; }

// --- game over -----------------------------------------------------------------------

void EnemySpawner::GameOver() {
    OnGameOverTriggered().Raise();
    if (DamageMeterManager::Instance) DamageMeterManager::Instance->ResetMeter();
    gameOver = true;
    runLoop_ = {};
    StopAllRoutines();
    // Every enemy leaves the field without counting as a kill.
    std::vector<engine::Ref<EnemyMovement>> leaving;
    for (auto& t : currentEnemies_) leaving.push_back(t.enemy);
    currentEnemies_.clear();
    for (auto& e : leaving)
        if (e) e->Despawn();
    if (auto* life = engine::FindObjectOfType<LifeManager>()) life->ActivateInvulnerability(2.0f);
    waveInWorld = std::max(1, waveInWorld);
    isPrestigeBoost = false;
}

void EnemySpawner::CompleteGameOverRecovery() {
    gameOver = false;
    if (!runLoop_.Running() && isActiveAndEnabled()) runLoop_ = StartRoutine(RunLoop());
}

void EnemySpawner::SuspendPrestigeAndShowRevivePanel(LifeManager*) {
    gameOver = false;
    prestigeSuspended = true;
    isPrestigeBoost = false;
    ++revivePanelsShown;
}
