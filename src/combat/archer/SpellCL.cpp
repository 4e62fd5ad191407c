/*
 * Runs a chain of lightning strikes in which each link hits one enemy, spawns its successor there
 * and retires. A link starts in two steps: OnEnable wipes the state of its last use, then Arm
 * supplies start point, jump count and damage and opens the trigger. It ends either in
 * OnTriggerEnter2D, which strikes and schedules a delayed return, or in Update, once the animation
 * has run out unused. singleSpawns tells the two apart, and armed shuts both out before Arm and
 * after the return.
 */
#include "combat/archer/SpellCL.h"

#include <algorithm>
#include <random>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyStruck.h"
#include "combat/feedback/ScreenShake.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "eternal/EternalRunModifierService.h"
#include "spells/SpellManager.h"
#include "state/RunView.h"

namespace {

constexpr int kArcPoints = 7;

// The arc's jitter is cosmetic: its own stream, so the game's draws stay as they are.
float Jitter() {
    static std::minstd_rand rng(7);
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
}

void SetArcAlpha(engine::LineRenderer* arc, float alpha) {
    arc->startColor.a = alpha;
    arc->endColor.a = alpha * 0.9f;
}

}  // namespace

// --- life ------------------------------------------------------------------------------

// Each link copies the template for the next one, never the link before it.
void SpellCL::OnCloned(const engine::CloneMap& map) { map.KeepOriginal(chainLightningEffect); }

void SpellCL::Awake() {
    coll = GetComponent<engine::CircleCollider2D>();
    ani = GetComponent<engine::Animator>();
    parti = GetComponent<engine::ParticleSystem>();
    pooledId = GetComponent<PooledId>();
    arc = GetComponent<engine::LineRenderer>();
    glow = GetComponent<engine::SpriteRenderer>();
}

// A pooled object comes back with its old fields, so the jump count, damage and strike flags are
// reset here. Arm must come after enabling: values set earlier would be wiped, and the collider
// stays off until then.
void SpellCL::OnEnable() {
    armed = false;
    singleSpawns = 1;
    jumpsRemaining = 0;
    startPosition = endPosition = transform().position();
    endObject = nullptr;
    damage = 0;
    sourceId.clear();
    rarity.reset();
    StopRoutine(returnCoroutine);
    if (coll) coll->SetEnabled(false);
    if (ani) {
        // A strike switches the animator off, so it is turned on again and put back to its start;
        // otherwise Update could read the old finished time and return the link at once.
        ani->SetEnabled(true);
        ani->Rebind();
        ani->Evaluate(0);
    }
    if (parti) {
        parti->Stop(true, engine::StopBehavior::StopEmitting);
        parti->Clear(true);
    }
    arcAge_ = -1;
    if (arc) arc->SetPositionCount(0);
}

void SpellCL::OnDisable() {
    StopRoutine(returnCoroutine);
    endObject = nullptr;
    armed = false;
    jumpsRemaining = 0;
    if (coll) coll->SetEnabled(false);
    if (parti) {
        parti->Stop(true, engine::StopBehavior::StopEmitting);
        parti->Clear(true);
    }
    arcAge_ = -1;
    if (arc) arc->SetPositionCount(0);
}

// An explicit count replaces the default and its extras. The first link may take 5 + 2 extra = 7;
// SpawnNext then hands on what is left, so the extras aren't added again at each link. A
// never-ending chain needs at least 1, because a count of 0 leaves the trigger off and the link
// strikes nobody.
void SpellCL::Arm(engine::Transform* start, std::optional<int> overrideJumps, const engine::BigDouble& dmg,
                  std::string src, std::optional<SpellRarity> rar) {
    startPosition = (start ? *start : transform()).position();
    const ChainLightningConfig config = EternalRunModifierService::GetChainLightningConfig();
    int count = amountToChain;
    if (overrideJumps) count = *overrideJumps;
    else if (SpellManager* spells = SpellManager::Instance) count += std::max(0, spells->GetTotalChainLightningExtraChains());
    if (config.NeverEnding) count = std::max(count, 1);
    sourceId = std::move(src);
    jumpsRemaining = count;
    damage = dmg;
    rarity = rar;
    armed = true;
    if (coll) coll->SetEnabled(jumpsRemaining > 0);
}

void SpellCL::Update() {
    // Nobody entered before the animation ended: this link is done.
    if (armed && ani && singleSpawns == 1 && ani->normalizedTime() >= 1 && !ani->IsInTransition()) {
        ReturnNow();
        return;
    }
    if (arcAge_ >= 0 && arc) {
        arcAge_ += engine::Time::deltaTime();
        if (arcAge_ >= arcFadeSeconds) {
            arc->SetPositionCount(0);
            arcAge_ = -1;
        } else {
            SetArcAlpha(arc, 1 - arcAge_ / std::max(arcFadeSeconds, 1e-3f));
        }
    }
}

// --- the strike ----------------------------------------------------------------------------

void SpellCL::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!armed || singleSpawns == 0 || !other) return;
    engine::GameObject* g = other->gameObject();
    if (!engine::LayerMask(EnemyLayer).Contains(g->layer())) return;
    EnemyMovement* enemy = g->GetComponent<EnemyMovement>();
    if (!enemy || !enemy->IsTargetable()) return;
    if (g->GetComponentInChildren<EnemyStruck>()) return;  // struck a moment ago

    endObject = g;
    const engine::Vector2 centre = other->bounds().center;
    endPosition = {centre.x, centre.y, g->transform().position().z};
    // The next link starts on this same enemy, so the mark has to be placed before SpawnNext for
    // the EnemyStruck test above to turn that link away.
    SpawnStruckMarker(&g->transform());

    const ChainLightningConfig config = EternalRunModifierService::GetChainLightningConfig();
    // The stored damage stays unscaled and is handed on as it is, so the fraction doesn't
    // compound: with 100 and a steady fraction of 0.5 each link passes on 50, not 50 and then 25.
    // A negative fraction counts as 0.
    enemy->TakeDamage(damage * engine::BigDouble(std::max(0.0f, config.DamageFraction)), sourceId, rarity, false);

    // Closed before the next link exists: a second enemy in this step finds it spent.
    if (ani) ani->SetEnabled(false);
    if (glow) glow->color.a = 0;  // the arc and the sparks show the strike from here
    if (coll) coll->SetEnabled(false);
    singleSpawns -= 1;

    // The strike uses up one jump, so the count is the most enemies the chain can hit: 3 goes to
    // 2, 1 and 0, and the link that reaches 0 spawns nothing. A never-ending chain keeps its
    // count.
    if (!config.NeverEnding) jumpsRemaining = std::max(0, jumpsRemaining - 1);
    if (jumpsRemaining >= 1) SpawnNext(&g->transform());

    ShowStrike();
    ReturnSelf(returnDelay);
}

void SpellCL::ShowStrike() {
    if (parti) {
        // Emitted where the arc starts and ends: the shape is moved to each point in turn.
        const engine::Vector3 keep = parti->shape.position;
        for (engine::Vector3 at : {startPosition, endPosition}) {
            parti->shape.position = transform().InverseTransformPoint(at);
            parti->Emit(1);
        }
        parti->shape.position = keep;
        parti->Play(true);
    }
    if (arc) {
        arc->SetPositionCount(kArcPoints);
        const engine::Vector3 d = endPosition - startPosition;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Unit vector at right angles to the arc: (3, 4) has length 5 and gives (-0.8, 0.6). When
        // start and end coincide it is zero, which avoids the division and leaves the points
        // unshifted.
        const engine::Vector3 normal = length > 1e-4f ? engine::Vector3{-d.y / length, d.x / length, 0} : engine::Vector3{};
        for (int i = 0; i < kArcPoints; ++i) {
            const float t = static_cast<float>(i) / (kArcPoints - 1);
            engine::Vector3 p = startPosition + d * t;
            // The two ends stay exact, so the arc touches both start and target. The sideways
            // shift grows with length up to a cap: at most 0.12 at length 1, and 0.3 from length
            // 2.5 up.
            if (i > 0 && i < kArcPoints - 1) p = p + normal * (Jitter() * 0.12f * std::min(length, 2.5f));
            arc->SetPosition(i, p);
        }
        SetArcAlpha(arc, 1);
        arcAge_ = 0;
    }
}

void SpellCL::SpawnNext(engine::Transform* from) {
    if (jumpsRemaining < 1 || !from) return;
    const engine::Vector3 at = from->position();
    engine::GameObject* next = nullptr;
    if (PoolManager* pools = PoolManager::Instance) {
        EnsureOwnPool();
        next = pools->SpawnFromPool(ResolvePoolTag(), at, 0.0f);
    }
    if (!next && chainLightningEffect) next = engine::Instantiate(chainLightningEffect.get(), at, 0.0f);
    if (!next) return;
    EnsureParentedToWorld(next);
    // Armed last, because OnEnable clears the jump count, damage and source when the object is
    // switched on.
    if (auto* link = next->GetComponent<SpellCL>()) link->Arm(from, jumpsRemaining, damage, sourceId, rarity);
}

void SpellCL::SpawnStruckMarker(engine::Transform* enemy) {
    if (!beenStruck || !enemy) return;
    const engine::Vector3 at = enemy->position();
    engine::GameObject* marker = nullptr;
    if (PoolManager* pools = PoolManager::Instance) {
        // A tag on the marker's own template wins over the configured one and is kept in
        // struckPoolTag for the pool check and the spawn below.
        if (auto* id = beenStruck->GetComponent<PooledId>(); id && !PoolManager::IsBlankTag(id->tag))
            struckPoolTag = id->tag;
        if (!pools->HasPool(struckPoolTag)) pools->EnsurePool(struckPoolTag, beenStruck.get(), struckPrewarm, true);
        marker = pools->SpawnFromPool(struckPoolTag, at, 0.0f);
    }
    if (!marker) marker = engine::Instantiate(beenStruck.get(), at, 0.0f);
    if (!marker) return;
    if (auto* struck = marker->GetComponent<EnemyStruck>()) struck->Arm(enemy);
    else marker->transform().SetParent(enemy, false);
}

// --- pools and the way back --------------------------------------------------------------------

std::string SpellCL::ResolvePoolTag() const {
    if (pooledId && !PoolManager::IsBlankTag(pooledId->tag)) return pooledId->tag;
    return fallbackPoolTag;
}

void SpellCL::EnsureOwnPool() {
    PoolManager* pools = PoolManager::Instance;
    if (!pools || !chainLightningEffect) return;
    const std::string tag = ResolvePoolTag();
    if (!pools->HasPool(tag)) pools->EnsurePool(tag, chainLightningEffect.get(), prewarm, true);
}

void SpellCL::ReturnSelf(float delay) {
    // Drops an earlier countdown, so that no second return fires on an object that may already be
    // in use again.
    StopRoutine(returnCoroutine);
    if (delay <= 0) {
        ReturnNow();
        return;
    }
    returnCoroutine = StartRoutine(ReturnAfter(delay));
}

engine::Routine SpellCL::ReturnAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // OnDisable stops returnCoroutine; with the handle emptied first, a return that disables this
    // object can't try to stop the routine it is running in.
    returnCoroutine = {};
    ReturnNow();
}

void SpellCL::ReturnNow() {
    armed = false;
    if (PoolManager* pools = PoolManager::Instance; pools && !PoolManager::IsShuttingDown)
        pools->ReturnToPool(gameObject());
    else
        engine::Destroy(gameObject());
}

engine::Transform* SpellCL::ResolveWorldParent() {
    if (RunView* run = RunView::Current(); run && run->WorldRoot()) return &run->WorldRoot()->transform();
    if (ScreenShake* shake = ScreenShake::Instance; shake && shake->worldTransform)
        return &shake->worldTransform->transform();
    return nullptr;
}

void SpellCL::EnsureParentedToWorld(engine::GameObject* object) {
    if (!object) return;
    engine::Transform* parent = ResolveWorldParent();
    if (parent && object->transform().parent() != parent) object->transform().SetParent(parent, true);
}
