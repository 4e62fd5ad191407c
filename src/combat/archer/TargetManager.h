#pragma once
// The enemy marked as the archer's target: set by a tap (locked) or by a pet
// (not locked), shown by a ring around it, and hopped on to another enemy when
// it dies as often as the skill tree allows (the tree's rows in the stat ledger).
#include "app/boot/SingletonBehaviour.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Collider2D;
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace engine

class EnemyMovement;

class TargetManager : public SingletonBehaviour<TargetManager> {
public:
    static constexpr int HopAttempts = 12;

    engine::Ref<engine::GameObject> markerPrefab;  // carries the ring's sprite
    float padding = 0.075f;
    engine::Color markerColor{1, 1, 1, 1};
    bool requireUnlock = true;
    engine::Ref<EnemyMovement> CurrentTarget;
    engine::Ref<engine::GameObject> markerGO;
    engine::Ref<engine::SpriteRenderer> markerSR;
    engine::Ref<engine::Collider2D> currentCollider;
    float spriteDiameter = 1;
    bool manualTargetLocked = false;
    // As the ledger last said (SyncStats).
    bool manualTargetingUnlocked = true;
    int targetHopDepth = 0;
    engine::RoutineHandle hopRoutine;
    int remainingHops = 0;

    void SetTarget(EnemyMovement* enemy);
    void SetTargetFromPassive(EnemyMovement* enemy);
    void ClearTarget();
    bool HasManualTargetLock() const;
    // Reads the tree's rows again when the ledger moved; a lock clears the target.
    void SyncStats();
    void HandleTargetUnavailable(EnemyMovement* enemy);
    bool IsHopping() const { return hopRoutine.Running(); }
    // The n-th nearest targetable enemy to a point (the farthest when there are fewer).
    static EnemyMovement* FindNthNearestTargetable(engine::Vector3 position, int n);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    uint64_t ledgerVersion_ = 0;
    void Mark(EnemyMovement* enemy, bool appear);
    void UpdateMarker(bool appear);
    void HideMarker();
    void OnMarkLost(engine::Vector3 lostAt);
    engine::Routine HopRoutine(engine::Vector3 lostAt);
    engine::Vector3 MarkerOrEnemyPosition(const EnemyMovement* enemy) const;
    float MarkerSize() const;

    engine::Subscription deathSub_;
    engine::TweenHandle markerScaleTween_;
};
