/*
 * Answers whether the marked enemy can be aimed at now, reading TargetManager's current mark and
 * changing nothing.
 */
#include "combat/archer/TargetHelper.h"

#include <limits>

#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"

EnemyMovement* TargetHelper::GetMarkedEnemy(float maxDistance, std::optional<engine::Vector3> reference) {
    TargetManager* manager = TargetManager::Instance;
    if (!manager) return nullptr;
    EnemyMovement* marked = manager->CurrentTarget.get();
    if (!marked || !marked->IsTargetable()) return nullptr;
    // Infinity skips the distance test, so the reference doesn't matter then; below, a distance
    // equal to the limit still counts as in range.
    if (maxDistance == std::numeric_limits<float>::infinity()) return marked;
    engine::Vector3 from = reference.value_or(engine::Vector3{});
    return engine::Vector3::Distance(marked->transform().position(), from) <= maxDistance ? marked : nullptr;
}
