#pragma once
// Lets spells and pet agents aim at the player's mark.
#include <optional>

#include "engine/math/Vector.h"

class EnemyMovement;

class TargetHelper {
public:
    // The marked enemy when it is targetable and, unless maxDistance is
    // infinite, within maxDistance (3D) of the reference point (the origin by default).
    static EnemyMovement* GetMarkedEnemy(float maxDistance, std::optional<engine::Vector3> reference = std::nullopt);
};
