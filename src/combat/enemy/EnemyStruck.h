#pragma once
// A pooled marker put on an enemy struck by chain lightning; it goes back to its
// pool after a short delay of game time.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Transform;
}

class EnemyStruck : public engine::Behaviour<EnemyStruck> {
public:
    float destroyDelay = 0.4f;

    // Hangs the marker on the parent; a given delay (never below 0) replaces the stored one.
    void Arm(engine::Transform* parent, std::optional<float> delay = std::nullopt);

    void OnEnable() override;
    void OnDisable() override;

private:
    void RestartReturn();
    void ReturnNow();
    void Release();
    engine::Routine ReturnAfter(float seconds);
    engine::RoutineHandle returnRoutine_;
};
