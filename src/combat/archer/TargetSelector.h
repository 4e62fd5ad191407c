#pragma once
// Turns taps on the field into target marks: pickups first, then a direct hit
// on an enemy, then the best enemy near the tap; a tap on the ground clears
// the mark. Bosses and special enemies win over common ones.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class Camera;
class Collider2D;
}  // namespace engine

class EnemyMovement;

class TargetSelector : public engine::Behaviour<TargetSelector> {
public:
    engine::Ref<engine::Camera> cam;
    int enemyMask = 0;
    int groundMask = 0;
    float magnetRadius = 0.5f;
    bool useTargetPriority = true;
    float directPriorityCenterBias = 0.035f;
    float magnetPriorityDistanceBias = 0.05f;

    // Boss 5, special 4, event or elite 3, big, portal or splitter 2, any other 1, none 0.
    static int GetTargetPriority(const EnemyMovement* enemy);
    // The tap at a world point, after the screen and interface checks.
    void HandleTapAt(engine::Vector2 world);

    void Update() override;

private:
    EnemyMovement* BestCandidate(int count, engine::Vector2 point, bool direct) const;

    std::vector<engine::Collider2D*> hits_ = std::vector<engine::Collider2D*>(64);
};
