#pragma once
// The bonus goblin's odds: a roll every goblinCheckInterval of game time whose chance
// grows by the base while no goblin comes, and the routine that rolls. The base is 0.01
// until the skill tree first recalculates; from then on 0.0069 plus the tree's goblin
// effects. A goblin placed (by a roll or through a portal) starts the odds over. The
// spawner is the Host, handed on each call: it says whether a roll may place one and
// places it; this part keeps the numbers and runs the rolls. Included only by the run's
// own sources (and their tests).
#include <algorithm>

#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
}
struct SpawnerTuning;

class BonusGoblinOdds {
public:
    static constexpr float InitialChance = 0.01f;
    static constexpr float BaseChance = 0.0069f;

    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        // An eternal run, or one held for its revive panel: no goblin, and the odds start over.
        virtual bool InEternalRun() const = 0;
        virtual bool IsRunOver() const = 0;
        virtual bool IsBossTimerRunning() const = 0;
        // The template's pool (or a copy) under the world root; none when nothing was placed.
        virtual engine::GameObject* PlaceFromPool(engine::GameObject* prefab, engine::Vector3 position) = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& routine) = 0;

    protected:
        ~Host() = default;
    };

    // One goblin at a random end of its lane (nothing without a template).
    static void Spawn(Host& host);
    // The rolls begin again from the base on the host.
    void StartRolling(Host& host);
    // One roll; false once the rolling has to stop.
    bool Roll(Host& host);

    // The base the next roll's chance starts from and grows by.
    float Chance() const { return chance_; }
    // The next roll's chance.
    float Current() const { return current_; }
    void SetChance(float chance) { chance_ = chance; }
    void Increase(float amount) { chance_ = std::clamp(chance_ + amount, 0.0f, 1.0f); }
    void ResetToBase() { chance_ = BaseChance; }

    // The rolls begin again from the base (the time since the last growth is kept).
    void BeginFromBase() { current_ = chance_; }
    // A goblin came: the next roll has the base chance and a full wait to grow.
    void StartOver() {
        current_ = chance_;
        sinceIncrease_ = 0;
    }
    void ClearSinceIncrease() { sinceIncrease_ = 0; }
    bool Due(float roll) const { return roll < current_; }
    // A roll that placed nothing: the time counts toward the next growth.
    void NoteMissedRoll(float checkInterval, float increaseInterval) {
        sinceIncrease_ += checkInterval;
        if (sinceIncrease_ >= increaseInterval) {
            current_ = std::clamp(current_ + chance_, 0.0f, 1.0f);
            sinceIncrease_ = 0;
        }
    }

    // The rolling routine, run on the spawner.
    engine::RoutineHandle& Routine() { return routine_; }

private:
    engine::Routine Rolls(Host& host);

    float chance_ = InitialChance;
    float current_ = InitialChance;
    float sinceIncrease_ = 0;
    engine::RoutineHandle routine_;
};
