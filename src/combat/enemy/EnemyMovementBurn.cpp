// Burn stacks that never decay while the enemy lives, their damage ten times a
// second, the burn that jumps on death, and the splitter's fan of children.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/audio/DualVolumeControl.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "combat/archer/Archer.h"
#include "combat/enemy/BurnStackIndicator.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/render/ParticleSystem.h"
#include "state/RunRequests.h"
#include "state/StatLedger.h"

using engine::BigDouble;
using engine::Vector2;
using engine::Vector3;

namespace {

// Adding and removing must use the same key, or the icon would stay in the row.
constexpr const char* BurnIconKey = "Burn";
constexpr float BurnTickSeconds = 0.1f;
// Used for both the tween and the wait, so the burst comes as the swelling ends.
constexpr float SplitSwellSeconds = 0.15f;
constexpr float SplitMinCastleDistance = 0.65f;

// Shared by every spread search: room for a full field without allocating.
std::vector<EnemyMovement*>& BurnSpreadBuffer() {
    // Built on first use and then kept. The content belongs to the latest search, so do not hold
    // on to it across another one.
    static std::vector<EnemyMovement*> buffer = [] {
        std::vector<EnemyMovement*> b;
        b.reserve(256);
        return b;
    }();
    return buffer;
}

}  // namespace

// --- burn ------------------------------------------------------------------------

bool EnemyBody::TryAddBurnStack(int stacks, bool allowSpreadOnDeath) {
    if (!CanReceiveDoT()) return false;
    // Tested before the count goes up, so the icon is requested only on the step from no stacks to
    // some.
    if (burnStacks <= 0 && indicatorManager) {
        if (engine::GameObject* icon = indicatorManager->AddIndicator(BurnIconKey, burnIndicatorPrefabName))
            if (auto* indicator = icon->GetComponent<BurnStackIndicator>()) indicator->Attach(this);
    }
    // Zero or a negative number still adds one stack.
    int n = std::max(1, stacks);
    Archer* a = archer ? archer.get() : Archer::Instance;
    // Rolled once per call, not per stack: a call with 3 stacks can give 4 at most.
    if (a && a->RollEmpoweredBurnExtraStack()) ++n;
    // Added in 64 bits and capped, so a huge count stays at the int maximum instead of
    // overflowing.
    burnStacks = static_cast<int>(std::min<long long>(static_cast<long long>(burnStacks) + n, std::numeric_limits<int>::max()));
    // Only ever raised here. A later stack that may not spread does not take the mark away.
    if (allowSpreadOnDeath) hasSpreadEligibleBurn = true;
    // One routine serves all stacks. Later calls just raise the count, which the routine reads
    // afresh at each tick.
    if (!isBurning) {
        isBurning = true;
        if (burnEffect) burnEffect->Play();
        TryStart(BurnRoutine());
    }
    UpdateBurnEffectVisual();
    return true;
}

// Starts a frame late and asks again whether damage over time is allowed, since the enemy may have
// changed in between.
engine::Routine EnemyBody::BurnRoutine() {
    co_await engine::NextFrame{};
    if (!CanReceiveDoT()) {
        isBurning = false;
        co_return;
    }
    for (;;) {
        if (isDead) co_return;
        // With no stacks left the routine clears up after itself, so that the next stack can start
        // a new one.
        if (burnStacks <= 0) {
            isBurning = false;
            if (indicatorManager) indicatorManager->RemoveIndicator(BurnIconKey);
            if (burnEffect) burnEffect->Stop();
            co_return;
        }
        // Invincibility skips the damage but not the tick; the stacks stay and go on hurting once
        // it ends.
        if (!isInvincible) {
            if (Archer* a = archer.get()) {
                // Synced before the damage is calculated below.
                a->SyncStats();
                // With 5 stacks and a multiplier of 2 this is 0.1 * 5 * 2 * 0.1 = 0.1, a tenth of
                // the archer's final damage per tick. At ten ticks a second that is about the full
                // damage each second.
                double factor = 0.1 * burnStacks * static_cast<double>(a->burnDamageMultiplier) * 0.1;
                TakeDamageNoText(a->CalculateFinalDamage() * BigDouble(factor), "Burn");
            }
        }
        co_await engine::WaitForSeconds(BurnTickSeconds);
    }
}

// Stops the visible burn but leaves the stacks alone. While there are stacks, the icon and the
// spread mark stay too, and TrySpreadBurnOnDeath needs both the stacks and the mark.
void EnemyBody::StopBurnEffect() {
    isBurning = false;
    if (burnEffect) burnEffect->Stop();
    // Stacks only end with the spawn: then the icon and the spread mark go too.
    if (burnStacks <= 0) {
        hasSpreadEligibleBurn = false;
        if (indicatorManager) indicatorManager->RemoveIndicator(BurnIconKey);
    }
}

void EnemyBody::UpdateBurnEffectVisual() {
    engine::ParticleSystem* effect = burnEffect.get();
    if (!effect) return;
    float stacks = static_cast<float>(burnStacks);
    // Ten particles a second per stack, levelling off at 500 from 50 stacks on.
    effect->emission.rateOverTime = engine::Mathf::Clamp(10.0f * stacks, 10.0f, 500.0f);
    // The divisor is at least 1, so a setting of zero cannot divide by zero.
    float t = engine::Mathf::Clamp(stacks / static_cast<float>(std::max(1, maxBurnStacksForVisual)), 0.0f, 1.0f);
    // Goes from orange to red: green falls from 0.5 to 0, and is 0.25 at half the visual maximum.
    effect->main.startColor = engine::Color{1.0f, 0.5f - 0.5f * t, 0.0f, 1.0f};
}

void EnemyBody::MultiplyBurnStacksForModifier(int multiplier) {
    // Factors below 2 are ignored, so this never lowers the count or clears it.
    if (multiplier < 2 || burnStacks <= 0 || isDead) return;
    long long product = static_cast<long long>(multiplier) * burnStacks;
    burnStacks = static_cast<int>(std::min<long long>(product, std::numeric_limits<int>::max()));
    UpdateBurnEffectVisual();
}

// Two things can jump: a single stack, and then a direct hit for a share of the archer's damage.
// The hit depends on the stack having been accepted.
void EnemyBody::TrySpreadBurnOnDeath() {
    const StatLedger& ledger = StatLedger::Game();
    if (!hasSpreadEligibleBurn || burnStacks <= 0) return;
    float chance = ledger.Sum(Stat::BurnSpreadChance, SourceKind::EternalStats);
    if (chance < 0.0f) return;
    chance = std::min(chance, 1.0f);
    // Zero is tested by itself because a roll of exactly 0 would otherwise pass. At a chance of
    // 0.25 a roll of 0.3 fails.
    if (chance == 0.0f || engine::Random::value() > chance) return;
    EnemyBody* next = FindBurnSpreadTarget();
    // The stack is passed on without the right to spread, so it does not carry the burn further by
    // its own account.
    if (!next || !next->TryAddBurnStack(1, false)) return;
    float share = ledger.Sum(Stat::BurnSpreadDamage, SourceKind::EternalStats);
    if (share < 0.0f) return;
    share = std::min(share, 1.0f);
    if (share == 0.0f) return;
    Archer* a = archer ? archer.get() : Archer::Instance;
    if (!a) return;
    // The share is a fraction: 0.5 deals half of the archer's final damage, placed at the target
    // and not at the dead enemy.
    next->TakeDamage(a->CalculateFinalDamage() * BigDouble(share), "Burn Spread", std::nullopt, false,
                     next->transform().position());
}

// Returns the nearest targetable enemy within the radius, or null. Portals and this enemy itself
// are passed over.
EnemyBody* EnemyBody::FindBurnSpreadTarget() {
    auto& buffer = BurnSpreadBuffer();
    EnemyRegistry::GetActiveEnemies(&buffer, true);
    const Vector3 here = transform().position();
    EnemyBody* best = nullptr;
    // Distances are compared squared, which saves the root. The start value doubles as the range
    // limit, and an enemy exactly on it still counts.
    float bestDistance = BurnSpreadRadius * BurnSpreadRadius;
    for (EnemyMovement* found : buffer) {
        EnemyBody* other = EnemyBody::Of(found);
        if (!other || other == this || other->isPortal || !other->IsTargetable()) continue;
        float d = (other->transform().position() - here).SqrMagnitude();
        if (d <= bestDistance) {  // on a tie the later one wins
            bestDistance = d;
            best = other;
        }
    }
    return best;
}

// --- splitting -------------------------------------------------------------------

bool EnemyBody::TryStartSplitSequence() { return TryStart(SplitWithInflateAnimation()); }

// The children come before FinishSplitDeath, because they are built from this enemy's position and
// health and that call despawns it. With children suppressed, the death still runs to its end.
engine::Routine EnemyBody::SplitWithInflateAnimation() {
    engine::Tweens::Scale(transform(), transform().localScale() * 1.5f, SplitSwellSeconds).SetEase(engine::Ease::InOutBack);
    co_await engine::WaitForSeconds(SplitSwellSeconds);
    SplitExplosionEffect(true);
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlaySplitSound();
    if (!suppressSplitChildrenForCurrentDeath) SpawnSmallerEnemiesImproved();
    FinishSplitDeath();
}

// The same ending in a single call, without swelling, waiting or sound, so it needs no routine.
void EnemyBody::SplitImmediateFallback() {
    SplitExplosionEffect(false);
    if (!suppressSplitChildrenForCurrentDeath) SpawnSmallerEnemiesImproved();
    FinishSplitDeath();
}

// A configured pool is preferred and ends the method. The flag matters only for the prefab used in
// its place.
void EnemyBody::SplitExplosionEffect(bool playParticles) {
    const Vector3 at = transform().position();
    PoolManager* pools = PoolManager::Instance;
    if (pools && pools->HasPool(splitExplosionPoolTag)) {
        // Only for the eye, as a death's glow: a headless step leaves out a burst its pool would surely give.
        if (!engine::Engine::headlessStep() || !pools->NeverRunsDry(splitExplosionPoolTag))
            pools->SpawnFromPool(splitExplosionPoolTag, at, 0.0f);
        return;
    }
    engine::GameObject* prefab = explosionEffectPrefab.get();
    if (!prefab) return;
    engine::GameObject* effect = PoolUtils::Spawn(prefab, at, 0.0f, nullptr, 0, std::nullopt, true);
    if (!effect) return;
    float seconds = 2.0f;
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) {
        if (playParticles) particles->Play();
        // Long enough for the last particle: a duration of 1 second and lifetimes up to 0.5 keep
        // the effect for 1.5 seconds. Without a particle system it stays 2 seconds.
        seconds = particles->main.duration + particles->main.startLifetime.max;
    }
    PoolUtils::DespawnOrDestroy(effect, seconds);
}

void EnemyBody::FinishSplitDeath() {
    // A split pays one plain kill, whatever the splitter's rank.
    if (!goldDropped && !suppressRewardsAndProgress && !suppressGoldRewardOnDeath) {
        if (goldManager) goldManager->AddGold(false, false, false, false, 1.0f);
        // Marks the gold as paid, so a later path through the same death does not pay again.
        goldDropped = true;
    }
    if (!suppressRewardsAndProgress && CurrencyManager::Instance) CurrencyManager::Instance->EnemyDefeated();
    // Announced before the despawn, while the enemy is still in place for listeners.
    RaiseEnemyDeathOnce();
    Despawn();
}

void EnemyBody::SpawnSmallerEnemiesImproved() {
    RunRequests* spawner = enemySpawner ? enemySpawner.get() : RunRequests::Current();
    engine::GameObject* prefab = smallerEnemyPrefab.get();
    if (!spawner || spawner->IsGameOver() || !prefab || splitCount < 1) return;

    const Vector3 here = transform().position();
    const Vector2 castle = CastlePosition();
    const Vector2 away = Vector2{here.x - castle.x, here.y - castle.y}.Normalized();
    const float step = engine::Mathf::PI / static_cast<float>(splitCount);
    // The fan is a half circle centred on the direction away from the castle, cut into equal
    // sectors with one child in the middle of each. With 2 children and the castle straight below,
    // start is 0, step is 90 degrees, and the children get 45 and 135.
    const float start = std::atan2(away.y, away.x) - engine::Mathf::PI / 2.0f;
    engine::GameObject* root = spawner->WorldRoot();
    PoolManager* pools = PoolManager::Instance;
    auto* id = prefab->GetComponent<PooledId>();

    for (int i = 0; i < splitCount; ++i) {
        float theta = start + step * (static_cast<float>(i) + 0.5f);
        // Flattens the fan to nearly horizontal: 45 degrees gives (0.707, 0.049), about (0.998,
        // 0.070) once normalized. The distance r is therefore unaffected by the flattening.
        Vector2 v = Vector2{std::cos(theta), 0.07f * std::sin(theta)}.Normalized();
        float r = engine::Random::Range(0.5f, 0.69f);
        Vector2 target = Vector2{here.x, here.y} + v * r;
        float fromCastle = Vector2::Distance(target, castle);
        // Pushes a landing point that is too near outward by the missing distance: at 0.5 from the
        // castle it moves 0.15.
        if (fromCastle < SplitMinCastleDistance) target = target + away * (SplitMinCastleDistance - fromCastle);

        engine::GameObject* child = nullptr;
        if (id && pools && pools->HasPool(id->tag)) {
            child = pools->SpawnFromPool(id->tag, here, 0.0f);
            if (child && root && child->transform().parent() != &root->transform())
                child->transform().SetParent(&root->transform(), true);
        } else {
            child = PoolUtils::Spawn(prefab, here, 0.0f, root ? &root->transform() : nullptr, 0, std::nullopt, true);
        }
        // A failed spawn costs only this child; the others still come.
        if (!child) continue;
        spawner->AddEnemy(child, true);
        auto* small = child->GetComponent<EnemyBody>();
        if (small) {
            // Children never split again, which ends the chain after one generation.
            small->canSplit = false;
            // Each child gets half of the splitter's maximum, whatever the number: three children
            // of a 100 health enemy have 50 each.
            small->maxHealth = maxHealth / BigDouble(2);
            small->currentHealth = small->maxHealth;
            // Stays set during the flight and is cleared by the landing callback below.
            small->isMovingToPosition = true;
            if (!small->isBoss) {
                small->spawnMoveSpeedMultiplier = std::max(0.01f, SplitChildSpeedMultiplier * small->spawnMoveSpeedMultiplier);
                small->RecalculateSpeed();
            }
        }

        float seconds = engine::Random::Range(0.2f, 0.35f) * 0.5f;
        float lift = engine::Random::Range(0.1f, 0.3f);
        // The middle point is half way to the target and raised by the lift, which bends the path
        // into a small hop.
        Vector3 mid{here.x + 0.5f * v.x * r, here.y + 0.5f * v.y * r + lift, here.z};
        Vector3 end{target.x, target.y, 0.0f};
        float tilt = engine::Random::Range(-15.0f, 15.0f);
        // The tilt goes first so the landing's reset is the last word on the rotation.
        engine::Tweens::RotateZ(child->transform(), tilt, seconds);
        // The callback runs later, when the child may be gone, so it holds references and tests
        // them instead of using raw pointers.
        engine::Ref<EnemyBody> landing = small;
        engine::Ref<engine::GameObject> flyer = child;
        engine::Tweens::Path(child->transform(), {here, mid, end}, seconds, 10)
            .SetEase(engine::Ease::OutExpo)
            .OnComplete([landing, flyer] {
                if (EnemyBody* e = landing.get()) e->isMovingToPosition = false;
                if (engine::GameObject* g = flyer.get()) g->transform().SetLocalRotationZ(0);
            });
    }
}
