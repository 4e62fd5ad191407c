#pragma once
// What the other rooms read of the run: the world and wave, the run's flags, the
// timings gold per minute estimates from, and the run's events. The run loop
// (EnemySpawner) implements it and keeps the only copy of the state; everything
// under the run reads it here instead of including the loop.
//
// Current() is the live run, or none outside the game scene. A holder that keeps
// the run across frames keeps an engine::Ref<RunView>, which reads as null once the
// run's object is destroyed.
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Collider2D;
}  // namespace engine

class RunView {
public:
    static RunView* Current() { return current_; }

    // The run's events, with the world number where there is one.
    static engine::Event<int>& OnWorldNumberChanged();
    static engine::Event<int>& OnBossSpawned();
    static engine::Event<int>& OnBossDefeated();
    static engine::Event<>& OnGameOverTriggered();

    // The eternal slot is the one being played (a save-slot fact, no run needed).
    static bool IsEternalWaveActive();

    virtual ~RunView() = default;
    // The run's life token, so an engine::Ref<RunView> checks the run is alive.
    virtual const std::shared_ptr<engine::LifeToken>& LifeTokenPtr() const = 0;

    virtual int WorldNumber() const = 0;
    virtual int WaveInWorld() const = 0;
    // Root under which enemies and field objects live; may be absent.
    virtual engine::GameObject* WorldRoot() const = 0;
    virtual bool IsGameOver() const = 0;
    virtual bool IsEventActive() const = 0;
    // The eternal boost is on, or held while the revive panel is up.
    virtual bool IsPrestigeBoost() const = 0;
    virtual bool IsPrestigeSuspended() const = 0;
    // An eternal run is being played in the eternal slot.
    virtual bool IsEternalRun() const = 0;
    // Where enemies enter the field; the portal area may be absent.
    virtual engine::Collider2D* SpawnArea() const = 0;
    virtual engine::Collider2D* PortalSpawnArea() const = 0;
    // A boss fight runs; a manual event holds the same flag for its whole run.
    virtual bool IsBossFightActive() const { return false; }
    // What the event portals show as their rewards: the chaos event's expected souls, the
    // skullbreakers' chests and Eldrynox's dragon essence.
    virtual int GetExpectedChaosEventSoulDropCount() const { return 1; }
    virtual int GetEliteSkullbreakerChestRewardCount() const { return 3; }
    virtual int GetEldrynoxDragonEssenceReward() const { return 0; }
    // Raised when the field has no progress-blocking enemy left, with the world.
    virtual engine::Event<int>& WorldCompleted() { return noWorldCompleted_; }
    // The wave timings an estimate of gold per minute is built from.
    virtual int BaseEnemies() const = 0;
    virtual float BetweenEnemies() const = 0;
    virtual float WaveInterval() const = 0;

protected:
    // The run loop claims and releases the current run.
    static void SetCurrent(RunView* run) { current_ = run; }

private:
    static inline RunView* current_ = nullptr;
    engine::Event<int> noWorldCompleted_;
};
