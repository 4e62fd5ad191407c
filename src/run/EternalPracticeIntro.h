#pragma once
// The eternal run's preparation phase: practice dummies (health 1, standing, no rewards,
// never registered) kept at a target count in the portal area, each away from the last,
// while the player gets ready. Keeps the dummy's template and the designer numbers,
// whether the phase runs, its refill routine, the dummies standing and the last place;
// the slot key saying the phase is still to come is read and written here too. The
// spawner is its Host, handed on each call, and runs the routine. Included only by the
// run's own sources (and their tests).
//
//   intro.Enter();                 // the phase is on; the spawner clears its field
//   intro.StartDummies(host);      // the refill loop begins
//   intro.Stop(host);              // the dummies go back to their pool
#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

class EternalPracticeIntro {
public:
    static constexpr const char* DummyPoolTag = "EternalIntroDummy_Runtime";

    class Host {
    public:
        // The portal area, else the spawn area; none when the scene has neither.
        virtual const engine::Collider2D* DummyArea() const = 0;
        // Whether `area` is the portal area (dummies keep clear of its portals there).
        virtual bool IsPortalArea(const engine::Collider2D* area) const = 0;
        virtual engine::Vector3 RandomPointIn(const engine::Collider2D* area) const = 0;
        virtual engine::Vector2 PortalPlaceIn(const engine::Collider2D* area, const engine::GameObject* prefab,
                                              engine::Vector2 fallback) const = 0;
        // The run's world root, parent of every dummy; none in bare fixtures.
        virtual engine::GameObject* WorldRoot() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& handle) = 0;

    protected:
        ~Host() = default;
    };

    // The slot key: the phase is still to come in this eternal run.
    static bool Pending();
    static void SetPending(bool pending);

    void SetDummyTemplate(engine::GameObject* dummy);
    bool HasDummyTemplate() const { return static_cast<bool>(dummyTemplate_); }
    int ConcurrentDummyCount() const { return concurrentDummyCount_; }
    void SetConcurrentDummyCount(int count) { concurrentDummyCount_ = count; }
    float PollInterval() const { return pollInterval_; }
    void SetPollInterval(float seconds) { pollInterval_ = seconds; }

    bool Active() const { return active_; }
    // The phase begins; its dummies come with StartDummies.
    void Enter() { active_ = true; }
    // The refill loop begins, with no last place to keep away from.
    void StartDummies(Host& host);
    // Ends the phase when anything of it is left: the loop stops and the dummies leave.
    void Stop(Host& host);
    // Every standing dummy back to its pool.
    void DespawnAll();

    // The dummies standing, for readers that check the field.
    const std::vector<engine::Ref<engine::GameObject>>& Dummies() const { return dummies_; }

private:
    engine::Routine RefillLoop(Host& host);
    int CountAliveDummies();
    static bool IsDummyAlive(const engine::GameObject* object);
    static void Despawn(engine::GameObject* object);
    void SpawnDummy(Host& host);
    engine::Vector2 PickPlace(Host& host) const;
    engine::GameObject* SpawnFromPool(Host& host, engine::Vector2 point);

    engine::Ref<engine::GameObject> dummyTemplate_;
    int concurrentDummyCount_ = 2;
    float pollInterval_ = 0;
    bool active_ = false;
    engine::RoutineHandle routine_;
    std::vector<engine::Ref<engine::GameObject>> dummies_;
    engine::Vector2 lastPlace_{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
};
