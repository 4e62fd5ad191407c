#pragma once
// What the archer works out and keeps while it plays: the totals SyncStats derives from
// its base values and the stat ledger, the marked-target stacks and the attack loop's
// state between frames (target, cooldowns, the freezing arrows, facing, the range line).
// Archer inherits it, so these keep their names.
#include <vector>

#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

class EnemyMovement;

struct ArcherState {
    // --- the totals, derived again by SyncStats ---
    engine::BigDouble attackDamage = engine::BigDouble::One;
    float totalCriticalChance = 0;
    float totalCriticalDamage = 0.2f;
    float totalFireRate = 1;
    float chainLightningChance = 0;
    float totalBurnChance = 0;
    float burnDamageMultiplier = 1;
    float empoweredBurnExtraStackChance = 0;
    float armorPenetrationBonus = 0;
    float shatteredGuardArmorPenOnHitPercent = 0;
    float arrowHasteProcChance = 0;
    float markedASCapFromSkillTree = 0;
    // The marked-target attack speed stacks: the archer's own state, not a source.
    float markedASActive = 0;
    float markedASTimer = 0;

    // --- the attack loop between frames (ArcherAttack.cpp) ---
    std::vector<engine::Collider2D*> sensed = std::vector<engine::Collider2D*>(256);
    float nextFacingTime = 0;
    engine::Ref<engine::GameObject> target;      // the enemy being shot at
    float fireCooldown = 0;
    float freezingArrowBuffEndTime = -1;
    float activeFreezingArrowSlowDuration = 1;
    float activeFreezingArrowAoeRadius = 0.25f;
    float activeFreezingArrowSlowMultiplier = 0.8f;
    float previousRange = -1;
    float previousYScale = -1;
    engine::Vector3 previousRangeOriginPos{};
    engine::Vector3 originalFirePointLocalPos{};
    bool facingLocked = false;
    bool facingLeft = false;
    int rangeCircleDraws = 0;  // how often the range line was rebuilt
    int arrowsReleased = 0;    // every arrow that left the bow, split arrows too
};
