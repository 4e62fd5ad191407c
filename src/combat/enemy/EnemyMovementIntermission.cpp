// The eternal boss's two thresholds: an intermission while its adds fight, and a
// wave of adds that shield it while they live.
#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "state/RunRequests.h"

using engine::BigDouble;

// --- thresholds ------------------------------------------------------------------------

bool EnemyBody::TryStartEternalIntermission(const BigDouble& previousHealth) {
    // Only an eternal boss with a positive maximum reacts, and a hit landing during a running
    // intermission cannot start another phase.
    if (!isEternalBoss || eternalPhaseActive || !(bossHealth > BigDouble::Zero)) return false;
    // The first threshold is tried before the second and returns at once, so one hit opens at most
    // one phase. With thresholds 0.6 and 0.3 and bossHealth 1000, a hit from 700 to 200 opens the
    // first phase and puts health back to 600. The second then waits for a later hit.
    if (!eternalFirstPhaseTriggered &&
        CrossesHealthThreshold(bossHealth, eternalPhaseThreshold, previousHealth, currentHealth)) {
        // Set before the phase starts, because a phase without adds can finish within the call;
        // the flag keeps this threshold from firing twice.
        eternalFirstPhaseTriggered = true;
        StartEternalIntermission(bossHealth * BigDouble(engine::Mathf::Clamp01(eternalPhaseThreshold)));
        return true;
    }
    if (!eternalSecondPhaseTriggered &&
        CrossesHealthThreshold(bossHealth, eternalSecondPhaseThreshold, previousHealth, currentHealth)) {
        eternalSecondPhaseTriggered = true;
        // Health goes to the exact threshold, so damage beyond it is dropped: 0.3 of 1000 gives
        // 300 however hard the hit was.
        BigDouble h = bossHealth * BigDouble(engine::Mathf::Clamp01(eternalSecondPhaseThreshold));
        if (eternalSecondPhaseReturnWithAdds) StartEternalShieldWave(h);
        else StartEternalIntermission(h);
        return true;
    }
    return false;
}

// Takes the boss out of the fight while its adds live. The state to restore is saved before it is
// overwritten, and the wave begins last because it may end the intermission on the spot.
void EnemyBody::StartEternalIntermission(BigDouble health) {
    // Ends the tracking of an earlier wave first, so its routine and death callbacks cannot change
    // the counts of the new one.
    CleanupEternalPhaseSubscriptions();
    eternalPhaseActive = true;
    if (TargetManager::Instance) TargetManager::Instance->HandleTargetUnavailable(this);
    // FinishEternalIntermission puts these four values back, so they must be read before the lines
    // below change them.
    eternalSavedCanAttack = canAttack;
    eternalSavedInvincible = isInvincible;
    eternalSavedTag = gameObject()->tag();
    eternalSavedLayer = gameObject()->layer();
    currentHealth = health;
    SyncTwinThreatSharedHealth();
    RefreshHealthBar(true);
    SetVelocity({});
    canAttack = false;
    SetAnimatorCanAttack(false);
    // Only the animator's bool says dead; the isDead member stays false, so the wave routines keep
    // running. PhysicsStep also reads this bool and holds the velocity at zero.
    SetAnimatorIsDead(true);
    if (auto* collider = GetComponent<engine::Collider2D>()) collider->SetEnabled(false);
    isInvincible = true;
    gameObject()->SetTag("Untagged");
    // Hidden after the refresh above, which has already brought the bar to the new health.
    if (healthBar) healthBar->gameObject()->SetActive(false);
    if (indicatorManager) indicatorManager->SetTemporarilyHidden(true);
    PlayEternalAppearanceSound();
    // Must stay last: with no usable template or a count of zero it calls
    // FinishEternalIntermission at once, which needs the saved values and undoes the changes
    // above.
    BeginEternalAddWave(true);
}

// The boss stays in the fight here: eternalPhaseActive is not set, so neither CheckEternalReturn
// nor FinishEternalIntermission acts on this wave. Survivors of an earlier wave are no longer
// tracked and lend no shield.
void EnemyBody::StartEternalShieldWave(BigDouble health) {
    CleanupEternalPhaseSubscriptions();
    currentHealth = health;
    SyncTwinThreatSharedHealth();
    RefreshHealthBar(true);
    SetVelocity({});
    bool hasTemplates = std::any_of(eternalAddPrefabs.begin(), eternalAddPrefabs.end(),
                                    [](const engine::Ref<engine::GameObject>& t) { return static_cast<bool>(t); });
    // Leaves before the shield is switched on, since without adds no death would ever switch it
    // off.
    if (!hasTemplates || EternalAddCountForWave() <= 0) return;
    if (!eternalAddShieldActive && !isDead) {
        // Active but still empty: GrantEternalAddShield fills it as adds appear and does nothing
        // unless this flag is set.
        eternalAddShieldActive = true;
        eternalAddShield = 0;
        // Each living add is worth a fixed share of the maximum health: 0.05 of 1000 gives 50 per
        // add.
        eternalAddShieldPerAdd = bossHealth * BigDouble(engine::Mathf::Clamp01(eternalAddShieldPercentPerAdd));
    }
    BeginEternalAddWave(false);
}

// --- waves -----------------------------------------------------------------------------

int EnemyBody::EternalAddCountForWave() const {
    if (!eternalAddCountScalesByWorld) return std::max(0, eternalAddCount);
    int interval = std::max(1, eternalAddWorldInterval);
    int world = std::max(1, enemySpawner ? enemySpawner->WorldNumber() : 1);
    // Integer division, raised to at least 1 so that the first step adds nothing and steps - 1 is
    // never negative. With interval 10, worlds 1 to 19 give 1 step and world 20 gives 2.
    int steps = enemySpawner ? std::max(1, world / interval) : 1;
    // With a start of 3 and 2 more per interval, world 25 at interval 10 has 2 steps and gets 3 +
    // 2 * 1 = 5 adds.
    int n = std::max(0, eternalAddStartCount) + std::max(0, eternalAddCountPerWorldInterval) * (steps - 1);
    // A maximum below 1 means no cap.
    if (eternalAddMaxCount >= 1) n = std::min(n, eternalAddMaxCount);
    return n;
}

// How many adds may still live when the boss returns. Zero turns the early return off, so the last
// add must die. Otherwise it is at least 1: a fraction of 0.25 gives 2 for 10 adds, and for 3 adds
// 0.75 rounds down to 0 and is raised to 1.
int EnemyBody::EternalReturnThresholdFor(int addCount) const {
    if (!(eternalFirstPhaseReturnRemainingAddFraction > 0.0f) || addCount <= 0) return 0;
    float f = std::min(1.0f, eternalFirstPhaseReturnRemainingAddFraction);
    return std::max(1, static_cast<int>(std::floor(f * static_cast<float>(addCount))));
}

void EnemyBody::BeginEternalAddWave(bool intermission) {
    bool hasTemplates = std::any_of(eternalAddPrefabs.begin(), eternalAddPrefabs.end(),
                                    [](const engine::Ref<engine::GameObject>& t) { return static_cast<bool>(t); });
    if (!hasTemplates || EternalAddCountForWave() <= 0) {
        // No add will die to end the intermission, so it has to end here.
        if (intermission) FinishEternalIntermission();
        return;
    }
    // The routine's handle is kept so that CleanupEternalPhaseSubscriptions can stop a wave that
    // is still waiting or spawning.
    if (eternalAddSpawnDelay > 0.0f && CanRunCoroutines())
        eternalSpawnRoutine_ = StartRoutine(DelayedEternalAddWave(intermission, eternalAddSpawnDelay));
    else if (CanRunCoroutines())
        eternalSpawnRoutine_ = StartRoutine(SpawnEternalAddWave(intermission));
}

engine::Routine EnemyBody::DelayedEternalAddWave(bool intermission, float delay) {
    co_await engine::WaitForSeconds(std::max(0.0f, delay));
    // The boss may have died or left the intermission during the wait.
    if (isDead || (intermission && !eternalPhaseActive)) co_return;
    co_await SpawnEternalAddWave(intermission);
}

void EnemyBody::PrepareEternalAddWave(bool intermission, int count) {
    eternalSpawnedAdds.clear();
    eternalAddDeathSubs_.clear();
    eternalAddsRemaining = 0;
    eternalAddsSpawnedThisWave = 0;
    eternalAddsFullySpawned = false;
    eternalAddsToSpawnThisWave = count;
    // A first value from the planned count; CompleteEternalAddWave works it out again from the
    // adds that really appeared. CheckEternalReturn ignores it until then.
    eternalIntermissionReturnAddThreshold = intermission ? EternalReturnThresholdFor(count) : 0;
}

engine::Routine EnemyBody::SpawnEternalAddWave(bool intermission) {
    PrepareEternalAddWave(intermission, EternalAddCountForWave());
    RunRequests* spawner = enemySpawner ? enemySpawner.get() : RunRequests::Current();
    // Nothing can be spawned, so the state that waits on adds is undone: the intermission for one
    // kind of wave, the shield for the other.
    if (!spawner || eternalAddsToSpawnThisWave <= 0 || eternalAddPrefabs.empty()) {
        if (intermission) FinishEternalIntermission();
        else ClearEternalAddShield();
        co_return;
    }
    for (int i = 0; i < eternalAddsToSpawnThisWave; ++i) {
        // Asked again on every pass, because the stagger wait below gives the boss time to die or
        // return.
        if (isDead || (intermission && !eternalPhaseActive)) break;
        SpawnEternalAdd(i, intermission);
        // No wait follows the last add: 5 adds at 0.2 seconds take 4 waits, 0.8 seconds in all.
        if (eternalAddStaggerDelay > 0.0f && i + 1 < eternalAddsToSpawnThisWave && CanRunCoroutines())
            co_await engine::WaitForSeconds(eternalAddStaggerDelay);
    }
    CompleteEternalAddWave(intermission);
}

void EnemyBody::CompleteEternalAddWave(bool intermission) {
    eternalAddsFullySpawned = true;
    if (intermission) {
        // Empty template slots and failed spawns lower the real number. At a fraction of 0.5, 8
        // planned adds allow 4 survivors, but if only 4 appeared the limit must be 2, or the boss
        // would return with none of them killed.
        if (eternalAddsSpawnedThisWave > 0)
            eternalIntermissionReturnAddThreshold = EternalReturnThresholdFor(eternalAddsSpawnedThisWave);
        if (eternalAddsRemaining <= 0) {
            FinishEternalIntermission();
            return;
        }
    } else if (eternalAddsRemaining <= 0) {
        ClearEternalAddShield();
    }
    // Adds killed while others were still spawning may already have brought the count down to the
    // limit, and CheckEternalReturn turned those deaths away because the wave was not complete.
    CheckEternalReturn();
}

void EnemyBody::SpawnEternalAdd(int index, bool intermission) {
    // Templates are used in turn and wrap round: with 3 of them, index 3 takes slot 0 again. The
    // list must not be empty, which SpawnEternalAddWave checks. An empty slot uses up its turn
    // without an add.
    const auto& templ = eternalAddPrefabs[static_cast<size_t>(index) % eternalAddPrefabs.size()];
    if (!templ) return;
    RunRequests* spawner = enemySpawner ? enemySpawner.get() : RunRequests::Current();
    if (!spawner) return;
    EnemyBody* add = EnemyBody::Of(spawner->SpawnEternalBossAdd(templ.get()));
    if (!add) return;
    ++eternalAddsRemaining;
    ++eternalAddsSpawnedThisWave;
    // The add and its subscription are pushed together so that both lists share one index;
    // HandleEternalAddDeath relies on that.
    eternalSpawnedAdds.emplace_back(add);
    eternalAddDeathSubs_.push_back(
        add->OnEnemyDeath.Subscribe([this](engine::GameObject* object) { HandleEternalAddDeath(object); }));
    // The count already includes this add, so its share is part of the new capacity.
    if (!intermission) GrantEternalAddShield(eternalAddsRemaining);
}

void EnemyBody::HandleEternalAddDeath(engine::GameObject* object) {
    auto it = std::find_if(eternalSpawnedAdds.begin(), eternalSpawnedAdds.end(),
                           [object](const engine::Ref<EnemyBody>& a) { return a && a->gameObject() == object; });
    // An object that is not in the current wave changes nothing.
    if (it == eternalSpawnedAdds.end()) return;
    // The entry stays in the list after the death, so the indices of the other adds still match
    // their subscriptions.
    size_t i = static_cast<size_t>(it - eternalSpawnedAdds.begin());
    // Stop listening; the subscription goes when the raise is over (it is safe to drop now).
    if (i < eternalAddDeathSubs_.size()) eternalAddDeathSubs_[i].Reset();
    RemoveEternalAddShieldLinks(it->get());
    eternalAddsRemaining = std::max(0, eternalAddsRemaining - 1);
    // The dead add's share goes: with 50 per add and 2 left, a shield of 120 drops to 100, while
    // one worn down to 70 stays at 70.
    ClampEternalAddShield(eternalAddsRemaining);
    if (eternalAddsRemaining > 0) {
        CheckEternalReturn();
        return;
    }
    ClearEternalAddShield();
    RefreshHealthBar(true);
    // A boss already at zero health dies once its last add is gone; otherwise an intermission
    // still open ends here.
    if (!(currentHealth > BigDouble::Zero) && !isDead) Die();
    else if (eternalPhaseActive) FinishEternalIntermission();
}

void EnemyBody::CheckEternalReturn() {
    if (!eternalPhaseActive || !eternalAddsFullySpawned || eternalIntermissionReturnAddThreshold <= 0) return;
    if (eternalAddsRemaining > eternalIntermissionReturnAddThreshold) return;
    // Set before the call, which reads and resets it. With adds still alive, their subscriptions
    // must outlast the return so that later deaths are still counted.
    eternalKeepTrackingAfterReturn_ = eternalAddsRemaining > 0;
    FinishEternalIntermission();
}

void EnemyBody::PlayEternalAppearanceSound() {
    if (soundPlayer) soundPlayer->PlayEternalBossAppearanceSound();
    ++eternalAppearanceSoundsPlayed;
}

void EnemyBody::FinishEternalIntermission() {
    // Several paths end the intermission; after the first, further calls do nothing.
    if (!eternalPhaseActive) return;
    eternalPhaseActive = false;
    if (!eternalKeepTrackingAfterReturn_) CleanupEternalPhaseSubscriptions();
    eternalKeepTrackingAfterReturn_ = false;
    isInvincible = eternalSavedInvincible;
    canAttack = eternalSavedCanAttack;
    if (auto* collider = GetComponent<engine::Collider2D>()) collider->SetEnabled(true);
    gameObject()->SetTag(eternalSavedTag.empty() ? _originalTag : eternalSavedTag);
    gameObject()->SetLayer(eternalSavedLayer);
    // The profile decides whether the bar shows at all, so it is refreshed only if it came back
    // active.
    ApplyHealthBarVisibilityForProfile();
    if (healthBar && healthBar->gameObject()->activeSelf()) RefreshHealthBar(true);
    if (indicatorManager) indicatorManager->SetTemporarilyHidden(false);
    SetAnimatorIsDead(false);
    SetAnimatorCanAttack(canAttack);
    if (!eternalReturnStateName.empty()) lastPlayedAnimatorState = eternalReturnStateName;
    PlayEternalAppearanceSound();
    // Comes after the saved isInvincible is put back, so that the restore cannot overwrite what
    // this routine sets.
    if (bossInitialInvincibilityDuration > 0.0f) TryStart(BossInitialInvincibility(bossInitialInvincibilityDuration));
    SetVelocity({});
}

// --- shield ------------------------------------------------------------------------------

BigDouble EnemyBody::EternalAddShieldCapacity(int livingAdds) {
    if (livingAdds <= 0) return BigDouble::Zero;
    // ClearEternalAddShield zeroes the share per add, so it is derived here again when needed.
    if (!(eternalAddShieldPerAdd > BigDouble::Zero))
        eternalAddShieldPerAdd = bossHealth * BigDouble(engine::Mathf::Clamp01(eternalAddShieldPercentPerAdd));
    return eternalAddShieldPerAdd * BigDouble(livingAdds);
}

void EnemyBody::GrantEternalAddShield(int livingAdds) {
    if (livingAdds <= 0 || !eternalAddShieldActive) return;
    BigDouble capacity = EternalAddShieldCapacity(livingAdds);
    if (!(capacity > BigDouble::Zero)) return;
    // Sets the shield to full capacity instead of adding to it: a third add at 50 each makes it
    // 150, even if damage had brought it down to 40.
    eternalAddShield = capacity;
    // Comes after the shield is filled, because an empty shield would make this call remove the
    // links.
    SyncEternalAddShieldLinks();
    RefreshHealthBar(true);
}

void EnemyBody::ClampEternalAddShield(int livingAdds) {
    if (!eternalAddShieldActive || !(eternalAddShield > BigDouble::Zero)) return;
    BigDouble capacity = EternalAddShieldCapacity(livingAdds);
    if (!(eternalAddShield > capacity)) return;  // a worn-down shield keeps what it has
    eternalAddShield = capacity;
    RefreshHealthBar(true);
}

void EnemyBody::ClearEternalAddShield() {
    eternalAddShieldActive = false;
    eternalAddShield = 0;
    eternalAddShieldPerAdd = 0;
    ClearEternalAddShieldLinks();
}

// --- clean-up ------------------------------------------------------------------------------

void EnemyBody::CleanupEternalPhaseSubscriptions() {
    // The spawning stops before the lists are emptied. This method neither kills the adds nor
    // touches eternalPhaseActive; the callers see to that.
    StopRoutine(eternalSpawnRoutine_);
    eternalAddDeathSubs_.clear();
    eternalSpawnedAdds.clear();
    ClearEternalAddShield();
    eternalAddsRemaining = eternalAddsSpawnedThisWave = eternalAddsToSpawnThisWave = 0;
    eternalIntermissionReturnAddThreshold = 0;
    eternalAddsFullySpawned = false;
}

void EnemyBody::KillTrackedAdds(bool endIntermission) {
    // Unsubscribed first, so the deaths below do not reach HandleEternalAddDeath, which could end
    // the intermission or call Die on the boss.
    eternalAddDeathSubs_.clear();
    // A copy, so the loop does not depend on the member list while Die runs.
    std::vector<engine::Ref<EnemyBody>> adds = eternalSpawnedAdds;
    for (size_t i = adds.size(); i-- > 0;) {
        EnemyBody* add = adds[i].get();
        if (!add || add == this) continue;
        // Set before Die so that it is already in force when the add dies.
        add->suppressSplitChildrenForCurrentDeath = true;
        if (!add->isDead) add->Die();
    }
    CleanupEternalPhaseSubscriptions();
    // Only the flag falls; the collider, tag and health bar are not restored as
    // FinishEternalIntermission would do.
    if (endIntermission) eternalPhaseActive = false;
}

void EnemyBody::KillTrackedEternalAddsForBossDeath() {
    if (!isEternalBoss) return;
    KillTrackedAdds(true);
}

void EnemyBody::DieFromBossCleanup() {
    suppressSplitChildrenForCurrentDeath = true;
    if (!isDead) Die();
}

// --- link lines ------------------------------------------------------------------------------

namespace {

engine::Vector3 AnchorPoint(EnemyBody* e) {
    return e->shieldAnchor ? e->shieldAnchor->transform().position() : e->transform().position();
}

// Despawn returns bodies to a pool, so a reference that is not null may still name a dead or
// inactive add.
bool LinkableAdd(const EnemyBody* add) { return add && !add->isDead && add->isActiveAndEnabled(); }

}  // namespace

// Adds the links that are missing and leaves existing ones alone, so it can run after every
// spawned add.
void EnemyBody::SyncEternalAddShieldLinks() {
    if (!showEternalAddShieldLinks) return;
    if (!eternalAddShieldActive || !(eternalAddShield > BigDouble::Zero)) {
        ClearEternalAddShieldLinks();
        return;
    }
    for (const auto& ref : eternalSpawnedAdds) {
        EnemyBody* add = ref.get();
        if (!LinkableAdd(add)) continue;
        bool has = std::any_of(eternalAddShieldLinks.begin(), eternalAddShieldLinks.end(),
                               [add](const EternalAddShieldLinkVisual& l) { return l.Add.get() == add; });
        if (has) continue;
        engine::GameObject* object = engine::GameObject::Create("EternalAddShieldLink");
        object->transform().SetParent(&transform(), false);
        object->transform().SetLocalPosition({});
        object->transform().SetLocalRotationZ(0);
        object->transform().SetLocalScale({1, 1, 1});
        auto* line = object->AddComponent<engine::LineRenderer>();
        // RefreshEternalAddShieldLinks gives both ends as world positions, so the parent's
        // movement must not be applied on top.
        line->useWorldSpace = true;
        line->SetPositionCount(2);
        line->startWidth = line->endWidth = std::max(0.005f, eternalAddShieldLinkWidth);
        line->startColor = eternalAddShieldLinkColor;
        line->endColor = eternalAddShieldLinkPulseColor;
        line->sortingLayerName = eternalAddShieldLinkSortingLayer.empty() ? SortingLayerName() : eternalAddShieldLinkSortingLayer;
        line->sortingOrder = SortingOrder() + eternalAddShieldLinkSortingOrderOffset;
        // Stays off until the first refresh has placed its two points.
        line->SetEnabled(false);
        eternalAddShieldLinks.push_back({add, line});
    }
}

void EnemyBody::RemoveEternalAddShieldLinks(const EnemyBody* add) {
    // Walks backwards so that erasing an entry does not shift one not yet visited.
    for (size_t i = eternalAddShieldLinks.size(); i-- > 0;) {
        if (eternalAddShieldLinks[i].Add.get() != add) continue;
        if (auto* line = eternalAddShieldLinks[i].Renderer.get()) engine::Destroy(line->gameObject());
        eternalAddShieldLinks.erase(eternalAddShieldLinks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void EnemyBody::ClearEternalAddShieldLinks() {
    for (auto& link : eternalAddShieldLinks)
        if (auto* line = link.Renderer.get()) engine::Destroy(line->gameObject());
    eternalAddShieldLinks.clear();
    eternalAddShieldLinkAppliedSortingLayer.clear();
    // The lowest int, written this way because 2147483648 does not fit an int. Together with the
    // emptied layer name it makes the next refresh apply the sorting again.
    eternalAddShieldLinkAppliedSortingOrder = -2147483647 - 1;
    nextEternalAddShieldLinkVisualUpdateTime = 0;
}

void EnemyBody::LateUpdate() {
    // Links left on a body that is no longer an eternal boss still need the refresh, which
    // switches them off.
    if (isEternalBoss || !eternalAddShieldLinks.empty()) RefreshEternalAddShieldLinks();
}

void EnemyBody::RefreshEternalAddShieldLinks() {
    bool show = showEternalAddShieldLinks && isEternalBoss && !isDead && eternalAddShieldActive &&
                eternalAddShield > BigDouble::Zero;
    if (!show) {
        for (auto& link : eternalAddShieldLinks)
            if (link.Renderer) link.Renderer->SetEnabled(false);
        return;
    }
    // Unscaled time keeps the refresh interval running when game time is slowed or stopped; the
    // pulse below follows game time.
    double now = engine::Time::unscaledTimeAsDouble();
    if (eternalAddShieldLinks.empty() || now < nextEternalAddShieldLinkVisualUpdateTime) return;
    nextEternalAddShieldLinkVisualUpdateTime = now + EternalAddShieldLinkVisualUpdateInterval;
    std::string layer = eternalAddShieldLinkSortingLayer.empty() ? std::string(SortingLayerName()) : eternalAddShieldLinkSortingLayer;
    int order = SortingOrder() + eternalAddShieldLinkSortingOrderOffset;
    bool resort = layer != eternalAddShieldLinkAppliedSortingLayer || order != eternalAddShieldLinkAppliedSortingOrder;
    eternalAddShieldLinkAppliedSortingLayer = layer;
    eternalAddShieldLinkAppliedSortingOrder = order;
    // Maps the sine from -1..1 to 0..1; a speed of zero or less holds the pulse at 0.
    float p = eternalAddShieldLinkPulseSpeed > 0.0f
                  ? (std::sin(engine::Time::time() * eternalAddShieldLinkPulseSpeed) + 1.0f) * 0.5f
                  : 0.0f;
    float width = std::max(0.005f, eternalAddShieldLinkWidth + p * eternalAddShieldLinkPulseWidth);
    engine::Color start = engine::Color::Lerp(eternalAddShieldLinkColor, eternalAddShieldLinkPulseColor, 0.35f * p);
    start.a *= 0.7f;
    // The boss end pulses more strongly than the add end: at p = 0 the blends are 0.45 and 0, at p
    // = 1 they are 1 and 0.35.
    engine::Color end = engine::Color::Lerp(eternalAddShieldLinkColor, eternalAddShieldLinkPulseColor, 0.45f + 0.55f * p);
    engine::Vector3 bossPoint = AnchorPoint(this) + eternalAddShieldLinkBossOffset;
    for (size_t i = eternalAddShieldLinks.size(); i-- > 0;) {
        auto& link = eternalAddShieldLinks[i];
        engine::LineRenderer* line = link.Renderer.get();
        EnemyBody* add = link.Add.get();
        // Drops links whose add died or was switched off without HandleEternalAddDeath removing
        // them.
        if (!line || !LinkableAdd(add)) {
            if (line) engine::Destroy(line->gameObject());
            eternalAddShieldLinks.erase(eternalAddShieldLinks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (resort) {
            if (line->sortingLayerName != layer) line->sortingLayerName = layer;
            if (line->sortingOrder != order) line->sortingOrder = order;
        }
        line->SetEnabled(true);
        line->SetPositionCount(2);
        line->startWidth = line->endWidth = width;
        line->startColor = start;
        line->endColor = end;
        // Point 0 is the add, so the start colour belongs to its end and the end colour to the
        // boss.
        line->SetPosition(0, AnchorPoint(add) + eternalAddShieldLinkAddOffset);
        line->SetPosition(1, bossPoint);
    }
}
