/*
 * Moves a reusable goblin across its lane and settles what happens when it is tapped. Enabling it
 * calls ResetForSpawn, which picks the far edge from the current position, so the spawner must
 * place it before enabling it. Update then walks it until it arrives and is despawned, or until
 * KillGoblin sets isDead and hands control to the DeathSequence routine. That flag is shared by
 * both paths: it stops the walk and turns away further taps.
 */
#include "run/GoblinMovement.h"

#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolUtils.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace {
bool HasDieTrigger(engine::Animator* animator) {
    // The "die" trigger is touched only if the controller has it, so a goblin without that
    // animation still dies and pays.
    return animator && animator->HasController() && animator->controller()->FindParameter("die");
}
}  // namespace

engine::Event<>& GoblinMovement::OnGoblinFound() {
    static engine::Event<> event;
    return event;
}

void GoblinMovement::Awake() {
    baseSpeed = speed;
    baseLocalScale = transform().localScale();
    awoken_ = true;
    CacheHierarchyIfNeeded();
}

void GoblinMovement::CacheHierarchyIfNeeded() {
    // The children's active states are recorded once, as first seen, so later changes to them
    // never become the state to restore.
    if (!cachedHierarchy_.empty()) return;
    gameObject()->ForEachInSubtree([this](engine::GameObject* g) {
        if (g == gameObject()) return;
        cachedHierarchy_.emplace_back(g);
        cachedHierarchyActive_.push_back(g->activeSelf());
    });
}

void GoblinMovement::ResetForSpawn(bool playSpawnSound) {
    // Covers a reset that arrives before the engine's own Awake; without it the speed and scale
    // below would be the member defaults.
    if (!awoken_) Awake();
    // A death routine left from the previous life would otherwise pay and remove the goblin in its
    // new one.
    StopRoutine(deathRoutine_);
    isDead = false;
    speed = baseSpeed;

    const engine::Vector3 at = transform().position();
    // From x = -4 it heads right to 4.5; from x = 4, or exactly 0, it heads left to -4.5.
    movingLeftToRight = at.x < 0;
    targetPosition = {movingLeftToRight ? XEdge : -XEdge, LaneY};

    CacheHierarchyIfNeeded();
    for (size_t i = 0; i < cachedHierarchy_.size(); ++i)
        if (cachedHierarchy_[i]) cachedHierarchy_[i]->SetActive(cachedHierarchyActive_[i]);
    // The sign is dropped because facing is decided by direction alone, whatever way the stored
    // scale was turned.
    const float x = std::fabs(baseLocalScale.x);
    transform().SetLocalScale({movingLeftToRight ? x : -x, baseLocalScale.y, baseLocalScale.z});
    if (auto* animator = GetComponentInChildren<engine::Animator>(); HasDieTrigger(animator)) {
        animator->ResetTrigger("die");
        animator->Evaluate(0);
    }
    if (playSpawnSound)
        if (auto* source = GetComponent<engine::AudioSource>()) {
            source->Stop();
            source->Play();
        }
}

void GoblinMovement::OnDisable() {
    LeaveField();
    StopRoutine(deathRoutine_);
    if (auto* source = GetComponent<engine::AudioSource>()) source->Stop();
}

void GoblinMovement::Update() {
    if (isDead) return;
    const engine::Vector3 at = transform().position();
    const float dx = targetPosition.x - at.x, dy = targetPosition.y - at.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float step = speed * engine::Time::deltaTime();
    engine::Vector3 next{targetPosition.x, targetPosition.y, 0};
    // At speed 2 a 0.05 s frame gives a step of 0.1. With that much or less left, the goblin lands
    // on the target instead of overshooting, and a zero distance is never divided by.
    if (distance > step && distance > 0) next = {at.x + dx / distance * step, at.y + dy / distance * step, 0};
    transform().SetPosition(next);
    const float ndx = targetPosition.x - next.x, ndy = targetPosition.y - next.y;
    // Nobody caught it: it leaves with no reward.
    if (ndx * ndx + ndy * ndy < ArrivalDistance * ArrivalDistance) PoolUtils::DespawnOrDestroy(gameObject());
}

void GoblinMovement::KillGoblin() {
    if (isDead || !isActiveAndEnabled()) return;
    isDead = true;
    if (auto* animator = GetComponentInChildren<engine::Animator>(); HasDieTrigger(animator)) animator->SetTrigger("die");
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayGoblinDeathSound();
    deathRoutine_ = StartRoutine(DeathSequence());
}

engine::Routine GoblinMovement::DeathSequence() {
    co_await engine::WaitForSeconds(RewardDelaySeconds);
    // Only the gold depends on the slot; the quest credit and particles below happen in the
    // eternal slot too.
    if (GoldManager* gold = GoldManager::Instance; gold && SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) {
        engine::BigDouble paid = gold->AddGold(false, true, false, false, 1.0f);
        if (paid > engine::BigDouble(0)) gold->ShowGoldGain(paid, transform().position());
    }
    if (CurrencyManager* quests = CurrencyManager::Instance) quests->GoblinFound();
    PlayClickParticles();
    co_await engine::WaitForSeconds(RemovalDelaySeconds);
    // Cleared before the removal, so an OnDisable it sets off finds no routine to stop while this
    // one is still running.
    deathRoutine_ = {};
    PoolUtils::DespawnOrDestroy(gameObject());
}

void GoblinMovement::PlayClickParticles() {
    engine::GameObject* prefab = clickParticleSystem.get();
    if (!prefab) return;
    engine::Vector3 at = transform().position();
    at.y += ClickParticleRise;
    engine::GameObject* fx = PoolUtils::Spawn(prefab, at, 0);
    if (!fx) return;
    fx->transform().SetLocalScale({1, 1, 1});
    auto* ps = fx->GetComponent<engine::ParticleSystem>();
    // A particle born at the very end of the emission can still live out its longest lifetime;
    // without a particle system the delay is zero.
    PoolUtils::DespawnOrDestroy(fx, ps ? ps->main.duration + ps->main.startLifetime.max : 0.0f);
}
