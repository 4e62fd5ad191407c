/*
 * Keeps one enemy marked, with the ring on it, until it is cleared or the hops run out. An
 * accepted choice from SetTarget or SetTargetFromPassive ends in Mark, which subscribes to the
 * enemy's death; that event and the check in LateUpdate both lead to OnMarkLost, which clears the
 * mark or starts HopRoutine to find a successor. A tap outranks a pet's choice while its target
 * stays valid. Hop depth and the manual lock come from the stat ledger through SyncStats, which
 * both setters call before they decide.
 */
#include "combat/archer/TargetManager.h"

#include <algorithm>
#include <vector>

#include "combat/archer/Archer.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "state/StatLedger.h"

using engine::GameObject;
using engine::Vector3;

namespace {


constexpr float AppearScale = 2.5f;
constexpr float AppearScaleSeconds = 0.5f;
constexpr float AppearAlphaSeconds = 0.4f;

}  // namespace

void TargetManager::Awake() {
    if (!ClaimInstance()) return;
    GameObject* prefab = markerPrefab.get();
    auto* prefabSprite = prefab ? prefab->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (prefabSprite && prefabSprite->sprite) {
        spriteDiameter = std::max(1e-4f, prefabSprite->sprite->size().x);
        GameObject* marker = engine::Instantiate(prefab, Vector3{}, 0.0f);
        markerGO = marker;
        markerSR = marker->GetComponent<engine::SpriteRenderer>();
        markerSR->color = markerColor.WithAlpha(0);
        marker->SetActive(false);
    }
    SyncStats();
}

void TargetManager::OnDestroy() {
    // The death callback captures this, so the subscription must be gone before the object is.
    deathSub_.Reset();
    ReleaseInstance();
}

void TargetManager::OnCloned(const engine::CloneMap&) {
    // The copied references would point at the source's ring and target; a copy that kept them
    // could move or hide a ring that isn't its own.
    markerGO.reset();
    markerSR.reset();
    CurrentTarget.reset();
    currentCollider.reset();
    hopRoutine.reset();
}

// --- marking ------------------------------------------------------------------------

void TargetManager::SetTarget(EnemyMovement* enemy) {
    // Synced first, so that a lock gained since the last frame already refuses this tap.
    SyncStats();
    if (requireUnlock && !manualTargetingUnlocked) return;
    if (!enemy || !enemy->IsTargetable()) {
        ClearTarget();
        return;
    }
    // A hop still searching would later overwrite the player's choice.
    if (hopRoutine.Running()) StopRoutine(hopRoutine);
    manualTargetLocked = true;
    remainingHops = targetHopDepth;
    Mark(enemy, true);
}

void TargetManager::SetTargetFromPassive(EnemyMovement* enemy) {
    SyncStats();
    const bool locked = HasManualTargetLock();
    if (!enemy || !enemy->IsTargetable()) {
        if (!locked) ClearTarget();
        return;
    }
    if (locked) {
        // The player's choice stands; the same enemy only refreshes the ring.
        if (enemy == CurrentTarget.get()) UpdateMarker(false);
        return;
    }
    if (hopRoutine.Running()) StopRoutine(hopRoutine);
    manualTargetLocked = false;
    // While manual targeting is locked, a pet's mark gets no hops and ends with its enemy.
    remainingHops = (requireUnlock && !manualTargetingUnlocked) ? 0 : targetHopDepth;
    Mark(enemy, false);
}

void TargetManager::ClearTarget() {
    deathSub_.Reset();
    CurrentTarget.reset();
    currentCollider.reset();
    manualTargetLocked = false;
    remainingHops = 0;
    HideMarker();
}

// The flag alone isn't enough: once the enemy is gone or untargetable it no longer holds pets off,
// even before the loss is handled.
bool TargetManager::HasManualTargetLock() const {
    return manualTargetLocked && CurrentTarget && CurrentTarget->IsTargetable();
}

void TargetManager::SyncStats() {
    const StatLedger& l = StatLedger::Game();
    if (l.Version() == ledgerVersion_) return;
    ledgerVersion_ = l.Version();
    // Negative sums count as 0 and fractions are cut off, so 2.9 gives a depth of 2.
    targetHopDepth = std::max(0, static_cast<int>(l.Sum(Stat::TargetHopDepth, SourceKind::SkillTree)));
    const bool unlocked = !(l.Sum(Stat::ManualTargetingLocked, SourceKind::SkillTree) > 0.0f);
    if (unlocked == manualTargetingUnlocked) return;
    manualTargetingUnlocked = unlocked;
    if (!unlocked) ClearTarget();
}

void TargetManager::HandleTargetUnavailable(EnemyMovement* enemy) {
    if (!enemy || enemy != CurrentTarget.get()) return;
    OnMarkLost(MarkerOrEnemyPosition(enemy));
}

void TargetManager::Mark(EnemyMovement* enemy, bool appear) {
    deathSub_.Reset();
    CurrentTarget = enemy;
    currentCollider = enemy->GetComponent<engine::Collider2D>();
    deathSub_ = enemy->OnEnemyDeath.Subscribe([this](GameObject* dead) {
        Vector3 at = dead ? dead->transform().position() : markerGO ? markerGO->transform().position() : Vector3{};
        OnMarkLost(at);
    });
    UpdateMarker(appear);
}

Vector3 TargetManager::MarkerOrEnemyPosition(const EnemyMovement* enemy) const {
    if (markerGO) return markerGO->transform().position();
    return enemy ? enemy->transform().position() : Vector3{};
}

// --- losing the mark and hopping ------------------------------------------------------

void TargetManager::OnMarkLost(Vector3 lostAt) {
    manualTargetLocked = false;
    if (remainingHops < 1) {
        ClearTarget();
        return;
    }
    // A loss reported while a search is running must not pay for a second hop. Starting from a
    // depth of 2, the count goes 2, 1, 0, and the third loss clears the mark.
    if (hopRoutine.Running()) return;
    --remainingHops;
    deathSub_.Reset();
    CurrentTarget.reset();
    currentCollider.reset();  // the ring stays where the mark was lost
    hopRoutine = StartRoutine(HopRoutine(lostAt));
}

engine::Routine TargetManager::HopRoutine(Vector3 lostAt) {
    for (int attempt = 0; attempt < HopAttempts; ++attempt) {
        // targetHopDepth serves twice, as the number of hops granted and as the rank picked here:
        // with a depth of 2 the search takes the second nearest enemy. It tries once per frame,
        // for up to 12 frames.
        if (EnemyMovement* next = FindNthNearestTargetable(lostAt, targetHopDepth)) {
            hopRoutine.reset();
            Mark(next, false);
            co_return;
        }
        // Also after the last attempt: in the same frame the archer's search would see the same
        // empty field, so the fallback could never find anyone.
        co_await engine::NextFrame{};
    }
    hopRoutine.reset();
    // The ledger may have lowered the depth during the wait, so the rank is held to at least 1.
    // With no archer or no enemy, ClearTarget hides the ring that OnMarkLost left standing.
    EnemyMovement* fallback =
        Archer::Instance ? FindNthNearestTargetable(Archer::Instance->transform().position(), std::max(1, targetHopDepth))
                         : nullptr;
    if (fallback) Mark(fallback, false);
    else ClearTarget();
}

EnemyMovement* TargetManager::FindNthNearestTargetable(Vector3 position, int n) {
    struct Candidate {
        EnemyMovement* enemy;
        float distance;
    };
    std::vector<Candidate> candidates;
    for (GameObject* object : GameObject::FindGameObjectsWithTag("Enemy")) {
        auto* enemy = object->GetComponent<EnemyMovement>();
        if (!enemy || !enemy->IsTargetable()) continue;
        candidates.push_back({enemy, (object->transform().position() - position).SqrMagnitude()});
    }
    if (candidates.empty()) return nullptr;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    // Turns the rank into an index held within the list: of 3 candidates, n = 2 gives index 1, n =
    // 5 gives 2 (the farthest) and n = 0 gives 0.
    size_t index = n < 1 ? 0 : static_cast<size_t>(std::min<int>(n, static_cast<int>(candidates.size())) - 1);
    return candidates[index].enemy;
}

// --- the ring ---------------------------------------------------------------------------

void TargetManager::LateUpdate() {
    SyncStats();
    EnemyMovement* marked = CurrentTarget.get();
    if (!marked) return;
    engine::Collider2D* collider = currentCollider.get();
    // Becoming untargetable or losing the collider counts as a loss just as death does, and spends
    // a hop if one is left.
    if (marked->IsTargetable() && collider && collider->isActiveAndEnabled()) UpdateMarker(false);
    else HandleTargetUnavailable(marked);
}

float TargetManager::MarkerSize() const {
    engine::Vector2 size = currentCollider ? currentCollider->bounds().size() : engine::Vector2{};
    // Scales the ring to enclose the longer side: bounds of 1.2 by 0.8, padding 0.075 and a sprite
    // 0.5 wide give (1.2 + 0.15) / 0.5 = 2.7.
    return (std::max(size.x, size.y) + 2.0f * padding) / spriteDiameter;
}

void TargetManager::UpdateMarker(bool appear) {
    engine::Collider2D* collider = currentCollider.get();
    GameObject* marker = markerGO.get();
    engine::SpriteRenderer* sprite = markerSR.get();
    if (!collider || !marker || !sprite) return;
    engine::Vector2 centre = collider->bounds().center;
    engine::Transform& t = marker->transform();
    t.SetPosition({centre.x, centre.y, t.position().z});
    const float s = MarkerSize();
    if (appear) {
        engine::Tween::Kill(marker);
        engine::Tween::Kill(sprite);
        t.SetLocalRotationZ(0);
        t.SetLocalScale({AppearScale * s, AppearScale * s, 1});
        sprite->color = markerColor.WithAlpha(0);
        marker->SetActive(true);
        markerScaleTween_ = engine::Tweens::Scale(t, Vector3{s, s, 1}, AppearScaleSeconds).SetEase(engine::Ease::OutElastic, 1.2f, 0.4f);
        engine::Tweens::Fade(*sprite, markerColor.a, AppearAlphaSeconds);
        return;
    }
    if (!marker->activeSelf()) marker->SetActive(true);
    // LateUpdate comes here while the mark holds, so the scale is left to the opening tween until
    // that ends; afterwards the ring follows changes in the collider's size.
    if (!markerScaleTween_.IsActive()) t.SetLocalScale({s, s, 1});
    if (sprite->color.a < markerColor.a - 0.01f) sprite->color = markerColor;
}

void TargetManager::HideMarker() {
    GameObject* marker = markerGO.get();
    if (!marker) return;
    engine::Tween::Kill(marker);
    if (markerSR) engine::Tween::Kill(markerSR.get());
    marker->SetActive(false);
}
