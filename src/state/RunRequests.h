#pragma once
// What the field may ask of the run: take an enemy into the run's bookkeeping or
// let one go, spawn enemies for it (split children, eternal adds, a portal batch),
// take a boss-reward ticket, count an elite drop, and the castle falling or
// recovering. The run loop implements it; the field never includes the run.
#include "engine/math/Vector.h"
#include "state/RunView.h"

namespace engine {
class GameObject;
}
class EnemyMovement;

class RunRequests : public RunView {
public:
    static RunRequests* Current() { return current_; }

    // Registers an enemy that is already on the field and listens for its death.
    virtual void AddEnemy(engine::GameObject* enemy, bool blocksWaveProgress) = 0;
    virtual void RemoveEnemyWithoutKill(engine::GameObject* enemy) = 0;
    // One enemy from the template's pool (or a copy) under the world root, registered;
    // none when nothing could be placed.
    virtual EnemyMovement* SpawnEnemy(engine::GameObject* enemyTemplate, engine::Vector3 position,
                                      bool blocksWaveProgress) = 0;
    // The chest thief out of a robbed silver chest: placed at the chest under the world root,
    // carrying the open streak it took (given back if it escapes empty-handed) and holding
    // the wave until it is gone. False when nothing could be placed.
    virtual bool SpawnChestThief(engine::GameObject* thiefTemplate, engine::Vector3 position, int streakSnapshot) {
        (void)thiefTemplate, (void)position, (void)streakSnapshot;
        return false;
    }
    // An eternal boss's add: somewhere in the portal area (else the spawn area), registered
    // as holding the wave; none without a template or when nothing could be placed.
    virtual EnemyMovement* SpawnEternalBossAdd(engine::GameObject* addTemplate) {
        return SpawnEnemy(addTemplate, {0, 0, 0}, true);
    }
    // A staggered batch from the spawn area; the number actually planned.
    virtual int SpawnEnemyBatchFromSpawnPanelStaggered(engine::GameObject* prefab, int count, int immediateCount,
                                                       float minDelaySeconds, float maxDelaySeconds,
                                                       float minMoveSpeedMultiplier, float maxMoveSpeedMultiplier,
                                                       bool blocksWaveProgress, bool ignoreNonBossCap) = 0;
    // One boss reward per eternal boss pair while a ticket is in force.
    virtual bool TryConsumePrestigeBossRewardTicket() = 0;
    virtual void RegisterYellowEliteRewardDrop() = 0;

    // Begins a manual event, in the event portals' order: 0 goblin dungeon, 1 chaos,
    // 2 elite skullbreakers, 3 Eldrynox, 4 treasure chest.
    virtual void StartManualEvent(int) {}

    enum class CastleFall { GameOver, RevivePanel };
    // The castle's health reached zero: the run decides between game over and
    // holding an eternal run for the revive panel.
    virtual CastleFall CastleFell() = 0;
    // The game-over feedback is done; the run picks up again.
    virtual void CastleRecovered() = 0;

    // The skill tree's bonuses: the bonus goblin's spawn chance (clamped to 0..1) and extra
    // seconds on every boss timer, each set back to its base before the tree adds again.
    virtual void ResetGoblinSpawnChance() = 0;
    virtual void IncreaseGoblinSpawnChance(float amount) = 0;
    virtual void ResetBossTimerVariables() = 0;
    virtual void IncreaseBossTimer(float seconds) = 0;
    virtual float AdditionalBossTimer() const = 0;

protected:
    static void SetCurrent(RunRequests* run) {
        RunView::SetCurrent(run);
        current_ = run;
    }

private:
    static inline RunRequests* current_ = nullptr;
};
