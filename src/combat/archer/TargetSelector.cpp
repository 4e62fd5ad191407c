/*
 * Turns a press or tap into a change of the archer's mark. Update drops presses that land on UI
 * and converts the rest to a world point; HandleTapAt offers that point to the collectors, to
 * enemies under it, to enemies nearby and lastly to the ground, stopping at the first that takes
 * it. Both enemy searches fill hits_, so BestCandidate must read one result before the next query
 * runs.
 */
#include "combat/archer/TargetSelector.h"

#include <limits>

#include "app/ui/CollectorInput.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/EventSystem.h"

// Tests run from the highest rank down, so an enemy with several flags gets the top one: an elite
// boss is 5, not 3.
int TargetSelector::GetTargetPriority(const EnemyMovement* enemy) {
    if (!enemy) return 0;
    if (enemy->isBoss) return 5;
    if (enemy->isSpecialEnemy) return 4;
    if (enemy->isEventEnemy || enemy->isElite) return 3;
    if (enemy->isBigEnemy || enemy->isPortal || enemy->canSplit) return 2;
    return 1;
}

void TargetSelector::Update() {
    if (!TargetManager::Instance) return;
    const bool touched = engine::Input::touchCount() > 0;
    bool tap = engine::Input::GetMouseButtonDown(0);
    if (!tap && touched) tap = engine::Input::GetTouch(0).phase == engine::TouchPhase::Began;
    if (!tap) return;
    engine::Vector2 screen = touched ? engine::Input::GetTouch(0).position : engine::Input::mousePosition();
    bool overUi = touched ? engine::EventSystem::IsPointerOverUI(engine::Input::GetTouch(0).fingerId)
                          : engine::EventSystem::IsPointerOverUI();
    if (overUi) return;
    engine::Camera* camera = cam ? cam.get() : engine::Camera::main();
    if (!camera) return;
    engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    HandleTapAt({world.x, world.y});
}

void TargetSelector::HandleTapAt(engine::Vector2 world) {
    TargetManager* marks = TargetManager::Instance;
    if (!marks) return;
    if (CollectorInput::Instance && CollectorInput::Instance->TryCollect(world)) return;
    int count = engine::Physics2D::OverlapPoint(world, hits_, enemyMask);
    if (EnemyMovement* direct = BestCandidate(count, world, true)) {
        marks->SetTarget(direct);
        return;
    }
    count = engine::Physics2D::OverlapCircle(world, magnetRadius, hits_, enemyMask);
    if (EnemyMovement* near = BestCandidate(count, world, false)) {
        marks->SetTarget(near);
        return;
    }
    // A tap that hits neither an enemy nor the ground leaves the mark as it is.
    if (engine::Physics2D::OverlapPoint(world, groundMask)) marks->ClearTarget();
}

EnemyMovement* TargetSelector::BestCandidate(int count, engine::Vector2 point, bool direct) const {
    EnemyMovement* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    const float bias = direct ? directPriorityCenterBias : magnetPriorityDistanceBias;
    for (int i = 0; i < count; ++i) {
        engine::Collider2D* c = hits_[static_cast<size_t>(i)];
        auto* enemy = c ? c->gameObject()->GetComponentInParent<EnemyMovement>() : nullptr;
        if (!enemy || !enemy->IsTargetable()) continue;
        // Direct hits already contain the point, so their centres decide; near misses are measured
        // to the collider's closest point.
        engine::Vector2 to = direct ? c->bounds().center : c->ClosestPoint(point);
        float priority = useTargetPriority ? static_cast<float>(GetTargetPriority(enemy)) : 0.0f;
        // The lowest score wins, and rank makes up for distance: with a bias of 0.2, a boss 1.0
        // away scores 1.0 - 5 * 0.2 = 0 and beats a plain enemy 0.3 away, which scores 0.1.
        float score = engine::Vector2::Distance(point, to) - bias * priority;
        if (score < bestScore) {
            bestScore = score;
            best = enemy;
        }
    }
    return best;
}
