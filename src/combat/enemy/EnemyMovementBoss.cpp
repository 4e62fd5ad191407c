// Boss mechanics: invincibility windows with regeneration, the dragon's phases,
// the eternal timer enrage and the shared health of twin bosses.
#include <algorithm>
#include <cmath>

#include "app/pools/PoolUtils.h"
#include "app/pools/PrimarySpriteRendererUtility.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/ParticleSystem.h"
#include "eternal/EternalRunModifierService.h"

using engine::BigDouble;

namespace {

// Every random window lasts this long; only the delay before it is drawn.
constexpr float RandomWindowSeconds = 2;

// Effects hang on the shield anchor when there is one, else on the enemy itself. The const_cast
// only serves to reach transform() through the const pointer.
engine::Transform* AnchorOf(const EnemyBody* enemy) {
    if (enemy->shieldAnchor) return &enemy->shieldAnchor->transform();
    return &const_cast<EnemyBody*>(enemy)->transform();
}

// Holds a shield or heal effect for the phase that showed it and gives it back when the
// phase ends, also when its routine is stopped with the enemy (a pool's warm-up enables and
// disables every copy once) so no copy goes back to its pool wearing the effect.
class EffectLease {
public:
    // A null effect is accepted, so callers can pass on a failed or unconfigured spawn without
    // testing it.
    explicit EffectLease(engine::GameObject* effect) : effect_(effect) {}
    // Not copyable: two leases on one effect would give it back twice.
    EffectLease(const EffectLease&) = delete;
    EffectLease& operator=(const EffectLease&) = delete;
    ~EffectLease() { Return(); }
    // May be called more than once. The reference is cleared after the first return, so the
    // destructor finds nothing left to give back.
    void Return() {
        if (engine::GameObject* e = effect_.get()) PoolUtils::DespawnOrDestroy(e);
        effect_.reset();
    }

private:
    engine::Ref<engine::GameObject> effect_;
};

}  // namespace

// --- beginning of a life -----------------------------------------------------------

void EnemyBody::StartBossLifeRoutines() {
    if (!isBoss) return;
    // A boss with dragon mechanics leaves here, so it gets neither the initial invincibility nor
    // the random windows below.
    if (UsesDragonPhaseMechanics()) {
        if (!dragonStartShieldTriggered && dragonStartShieldDuration > 0.0f) {
            // Marked before the start, so a second call while the mark stands does not raise a
            // second shield.
            dragonStartShieldTriggered = true;
            TryStart(DragonStartShield(dragonStartShieldDuration));
        }
        return;
    }
    if (bossInitialInvincibilityDuration > 0.0f) TryStart(BossInitialInvincibility(bossInitialInvincibilityDuration));
    if (enableInvincibilityBuff) {
        // All three delays count from the same moment, so these windows cannot overlap: the first
        // is over by second 11 at the latest (9 + 2) and the second begins at 13 at the earliest.
        // That matters because each one sets and clears the same isInvincible flag.
        TryStart(RandomInvincibilityWindow(7, 9));
        TryStart(RandomInvincibilityWindow(13, 15));
        TryStart(RandomInvincibilityWindow(35, 40));
    }
}

// Invincible for `seconds` of game time, or until death.
engine::Routine EnemyBody::HoldInvincible(float seconds) {
    isInvincible = true;
    float elapsed = 0;
    // Time is summed frame by frame, so the hold ends on the first frame that reaches the limit: 1
    // second at 0.3 second frames ends after four frames, at 1.2. Death is noticed at the next
    // frame.
    while (elapsed < seconds && !isDead) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    isInvincible = false;
}

// Besides being invincible, the boss gives up its tag and layer for the time, so lookups by its
// usual tag or layer do not match it.
engine::Routine EnemyBody::BossInitialInvincibility(float seconds) {
    gameObject()->SetTag("Untagged");
    int defaultLayer = engine::LayerMask::NameToLayer("Default");
    // A negative index means there is no such layer; the boss then stays on its own.
    if (defaultLayer >= 0) gameObject()->SetLayer(defaultLayer);
    co_await HoldInvincible(seconds);
    // Tag and layer come back from the stored originals, and only on an object that is still
    // active after the wait.
    if (gameObject()->activeInHierarchy()) {
        gameObject()->SetTag(_originalTag);
        gameObject()->SetLayer(_originalLayer);
    }
}

// One call gives one window: the delay is drawn once, and the routine ends with the window.
engine::Routine EnemyBody::RandomInvincibilityWindow(float minDelay, float maxDelay) {
    co_await engine::WaitForSeconds(engine::Random::Range(minDelay, maxDelay));
    // The effect is taken after the delay, so it shows only during the window itself. Without a
    // prefab the lease is empty and the boss is invincible all the same.
    EffectLease effect(SpawnShieldEffect());
    isInvincible = true;
    co_await engine::WaitForSeconds(RandomWindowSeconds);
    isInvincible = false;
    effect.Return();
}

engine::GameObject* EnemyBody::SpawnShieldEffect() {
    engine::GameObject* prefab = invincibilityEffectPrefab.get();
    if (!prefab) return nullptr;
    engine::Transform* anchor = AnchorOf(this);
    engine::GameObject* effect = PoolUtils::Spawn(prefab, anchor->position(), anchor->rotationZ(), anchor);
    if (!effect) return nullptr;
    // The effect is a child of the anchor, so a zero local position centres it there and lets it
    // follow.
    effect->transform().SetLocalPosition({});
    PrimarySpriteRendererUtility::SyncSpriteFromPrefab(effect, prefab);
    // Scaled from the prefab and not from the copy. A pooled copy may still carry its last scale,
    // and multiplying that would make it ten times larger at each reuse.
    effect->transform().SetLocalScale(prefab->transform().localScale() * 10.0f);
    return effect;
}

// --- regeneration ------------------------------------------------------------------

void EnemyBody::UpdateBossRegeneration() {
    // Regeneration runs only inside an invincibility window. Dragons are left out because they
    // heal through DragonLowHealthHeal.
    if (!isBoss || !isInvincible || isDead || UsesDragonPhaseMechanics()) return;
    if (!(currentHealth < bossHealth)) return;
    // The rate is in whole percent of full health per second: 5 percent of 1000 health over a 0.02
    // second frame gives 1000 * 0.001 = 1.
    BigDouble gain = bossHealth * BigDouble(unverwundbarkeitsRegenProzent / 100.0f * engine::Time::deltaTime());
    currentHealth = BigDouble::Min(bossHealth, currentHealth + gain);
    // The twin takes over the new value before the bar is drawn. The refresh asks for no flash, as
    // this is a gain and not a hit.
    SyncTwinThreatSharedHealth();
    RefreshHealthBar(false);
}

// True only for the change that goes from above the threshold to it or below. With a maximum of
// 1000 and a fraction of 0.5, 600 to 500 counts and 500 to 400 does not. A fraction of 0 gives a
// zero threshold and never counts.
bool EnemyBody::CrossesHealthThreshold(const BigDouble& maximum, float fraction, const BigDouble& before,
                                           const BigDouble& after) {
    BigDouble threshold = maximum * BigDouble(engine::Mathf::Clamp01(fraction));
    return threshold > BigDouble::Zero && before > threshold && !(after > threshold);
}

// --- the dragon ----------------------------------------------------------------------

engine::Routine EnemyBody::DragonStartShield(float seconds) {
    EffectLease effect(SpawnShieldEffect());
    co_await HoldInvincible(seconds);
    effect.Return();
}

// Needs the health from before the change, since a phase starts on the crossing and not on being
// low. Both thresholds are tested, so one heavy hit can start both phases.
void EnemyBody::TryStartDragonBossPhase(const BigDouble& previousHealth) {
    if (!isBoss || !UsesDragonPhaseMechanics() || isDead) return;
    // A hit that takes the last health starts no phase.
    if (!(bossHealth > BigDouble::Zero) || !(currentHealth > BigDouble::Zero)) return;
    if (!dragonDamageReductionTriggered &&
        CrossesHealthThreshold(bossHealth, dragonDamageReductionThreshold, previousHealth, currentHealth)) {
        // The trigger is spent by the crossing itself, even if no routine can run at that moment.
        dragonDamageReductionTriggered = true;
        if (CanRunCoroutines()) TryStart(DragonDamageReduction());
    }
    if (!dragonLowHealthHealTriggered &&
        CrossesHealthThreshold(bossHealth, dragonHealThreshold, previousHealth, currentHealth)) {
        dragonLowHealthHealTriggered = true;
        if (CanRunCoroutines() && dragonHealDuration > 0.0f && dragonHealPercentPerSecond > 0.0f)
            TryStart(DragonLowHealthHeal());
    }
}

engine::Routine EnemyBody::DragonDamageReduction() {
    dragonDamageReductionActive = true;
    // The setting is a fraction here: 0.3 leaves a multiplier of 0.7, and anything from 1 up
    // leaves 0.
    dragonDamageTakenMultiplier = 1.0f - engine::Mathf::Clamp01(dragonDamageReductionPercent);
    EffectLease effect(SpawnShieldEffect());
    ShowStatusText("(Damage Reduction)", DragonDamageReductionTextColor, transform().position());
    float elapsed = 0;
    while (elapsed < dragonDamageReductionDuration && !isDead) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    // Reached on death as well as on time, so both fields are back to neutral whenever the loop
    // ends.
    dragonDamageReductionActive = false;
    dragonDamageTakenMultiplier = 1;
    effect.Return();
}

engine::Routine EnemyBody::DragonLowHealthHeal() {
    // The cap is a fraction of full health: 0.5 of 1000 stops the heal at 500.
    BigDouble cap = BigDouble::Min(bossHealth, bossHealth * BigDouble(engine::Mathf::Clamp01(dragonHealCapHealthPercent)));
    // A zero cap leaves before any effect is spawned.
    if (!(cap > BigDouble::Zero)) co_return;
    EffectLease effect(SpawnDragonHealEffect());
    float elapsed = 0;
    // Time, death or reaching the cap ends the heal, whichever comes first. Damage taken meanwhile
    // does not stop it while some health is left.
    while (elapsed < dragonHealDuration && !isDead && currentHealth > BigDouble::Zero && currentHealth < cap) {
        // Unlike the cap, this rate is in whole percent: 2 per second at a 0.05 second frame adds
        // 1000 * 0.001 = 1. The gain comes before the wait, so the first one falls in the frame
        // the routine starts.
        BigDouble gain = bossHealth * BigDouble(dragonHealPercentPerSecond / 100.0f * engine::Time::deltaTime());
        currentHealth = BigDouble::Min(BigDouble::Min(cap, bossHealth), currentHealth + gain);
        SyncTwinThreatSharedHealth();
        RefreshHealthBar(false);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    effect.Return();
}

engine::GameObject* EnemyBody::SpawnDragonHealEffect() {
    engine::GameObject* prefab = dragonHealEffectPrefab.get();
    if (!prefab) return nullptr;
    engine::Transform* anchor = AnchorOf(this);
    engine::GameObject* effect = PoolUtils::Spawn(prefab, anchor->position(), 0.0f, anchor);
    if (!effect) return nullptr;
    effect->transform().SetLocalPosition(dragonHealEffectLocalOffset);
    effect->transform().SetLocalRotationZ(0);
    // Based on the prefab's scale so reuse does not add up. The floor keeps a zero or negative
    // multiplier from hiding or mirroring the effect.
    effect->transform().SetLocalScale(prefab->transform().localScale() *
                                      std::max(0.01f, dragonHealEffectScaleMultiplier));
    engine::Color tint = dragonHealEffectTint;
    engine::Color faded = tint;
    faded.a = 0;
    // Same colour at both ends, with only the alpha running out to zero.
    engine::Gradient fade = engine::Gradient::Between(tint, faded);
    auto systems = effect->GetComponentsInChildren<engine::ParticleSystem>(true);
    for (engine::ParticleSystem* ps : systems) {
        ps->main.startColor = engine::MinMaxColor(tint);
        if (ps->colorOverLifetime.enabled) ps->colorOverLifetime.color = fade;
        if (ps->trails.enabled) ps->trails.colorOverTrail = fade;
        if (dragonHealEffectMaterialOverride) ps->material = dragonHealEffectMaterialOverride;
    }
    // Restarted in a second pass, once every system has its new colours. Clearing first drops
    // particles that were emitted with the earlier settings.
    for (engine::ParticleSystem* ps : systems) {
        ps->Clear(false);
        ps->Play(false);
    }
    return effect;
}

// --- timer enrage --------------------------------------------------------------------

void EnemyBody::StartBossTimerEnrage() {
    if (eternalEnrageActive || isDead || !isActiveAndEnabled() || !isBoss || !IsEternalWaveActive()) return;
    // Must come before the flag is set, because the reset clears that flag along with the stacks
    // and stops a leftover routine.
    ResetEternalEnrage();
    eternalEnrageActive = true;
    // From here to the snare, running crowd control is lifted: the raised flag only turns away new
    // attempts. Snare and slow must also be gone before the tint refresh, as both take precedence
    // over the base colour.
    SetSoakedState(false);
    ClearMovementSlow();
    freezingDebuffActive = false;
    freezingArrowSlowMultiplier = 1;
    ClearSnareImmediate();
    baseSpriteColor = bossTimerEnrageTint;
    RefreshCrowdControlTint();
    enrageRoutine_ = StartRoutine(EternalEnrageStacks());
}

// Adds a stack at once and then one each second until death or deactivation. The speeds are
// recomputed after every stack.
engine::Routine EnemyBody::EternalEnrageStacks() {
    while (!isDead && gameObject()->activeInHierarchy()) {
        ++eternalEnrageStacks;
        // Grows in a straight line: at a rate of 0.1 the third stack gives 1.3, not 1.1 cubed.
        eternalEnrageMultiplier = 1.0f + EternalEnrageStackRatePerSecond * static_cast<float>(eternalEnrageStacks);
        ApplyEternalEnrageSpeed();
        co_await engine::WaitForSeconds(1);
    }
}

void EnemyBody::ApplyEternalEnrageSpeed() {
    if (!eternalEnrageActive) return;
    // The base is captured once, and each stack divides that base. Dividing the current attackRate
    // would compound the stacks.
    if (!(baseAttackRate > 0.0f)) baseAttackRate = attackRate > 0.0f ? attackRate : 1.0f;
    // attackRate acts as a time between attacks, so dividing speeds it up: a base of 2 at
    // multiplier 1.5 becomes about 1.33.
    attackRate = baseAttackRate / std::max(1.0f, eternalEnrageMultiplier);
    // A held or soaked enemy keeps the animator speed it has; only the attack rate changes.
    if (isSoaked || isSnaredOrStunned) return;
    float attack = canAttack ? engine::Mathf::Clamp(GetEnemyAttackSpeedMultiplier(), 0.01f, 1.0f) : 1.0f;
    SetAnimatorSpeed(attack * eternalEnrageMultiplier * baseAnimSpeed);
}

// The multiplier as a bonus in percent: 1.25 reads as 25.
float EnemyBody::BossTimerEnrageAttackSpeedBonusPercent() const {
    return std::max(0.0f, (eternalEnrageMultiplier - 1.0f) * 100.0f);
}

void EnemyBody::ResetEternalEnrage() {
    // Stopped first, so no further stack can be added to the values cleared below.
    StopRoutine(enrageRoutine_);
    eternalEnrageActive = false;
    eternalEnrageStacks = 0;
    eternalEnrageMultiplier = 1;
    baseSpriteColor = defaultSpriteColor;
    RefreshCrowdControlTint();
}

// --- twins ---------------------------------------------------------------------------

void EnemyBody::ConfigureTwinThreatLinkedBoss(EnemyMovement* other) {
    // A boss linked to itself counts as no link. This sets one side only; the other boss needs its
    // own call before the link is accepted.
    twinThreatLinkedBoss = other == this ? nullptr : EnemyBody::Of(other);
    twinThreatLinkConfigured = static_cast<bool>(twinThreatLinkedBoss);
    twinThreatLinkSyncInProgress = false;
    twinThreatSharedHealthInitialized = false;
}

// Clearing one side is enough to break the pair, because the lookup demands that both point at
// each other.
void EnemyBody::ClearTwinLink() {
    twinThreatLinkedBoss.reset();
    twinThreatLinkConfigured = false;
    twinThreatLinkSyncInProgress = false;
    twinThreatSharedHealthInitialized = false;
}

bool EnemyBody::TryGetTwinThreatLinkedBoss(EnemyBody*& twin) const {
    twin = nullptr;
    if (!isBoss || !IsEternalWaveActive() || !EternalRunModifierService::IsTwinThreatActive()) return false;
    if (!twinThreatLinkConfigured) return false;
    EnemyBody* other = twinThreatLinkedBoss.get();
    if (!other || other == this) return false;
    if (!other->isBoss || other->isDead || !other->isActiveAndEnabled()) return false;
    // The link must be mutual. A twin that was reconfigured or cleared no longer points back and
    // is refused.
    if (!other->twinThreatLinkConfigured || other->twinThreatLinkedBoss.get() != this) return false;
    twin = other;
    return true;
}

void EnemyBody::TryInitializeTwinThreatSharedHealth() {
    // Merging twice would add up the already shared pool, so the mark is set on both bosses by the
    // first merge.
    if (twinThreatSharedHealthInitialized) return;
    EnemyBody* twin = nullptr;
    // If the twin has no health yet, nothing is marked, and a later call can still do the merge.
    if (!TryGetTwinThreatLinkedBoss(twin) || !twin->healthInitializedThisSpawn) return;
    auto contribution = [](const EnemyBody* e) {
        if (e->bossHealth > BigDouble::Zero) return e->bossHealth;
        return BigDouble::Max(BigDouble::One, e->currentHealth);
    };
    // Both bosses get the full sum: 1000 and 600 make one pool of 1600, shown as current and
    // maximum on each.
    BigDouble pool = BigDouble::Max(BigDouble::One, contribution(this) + contribution(twin));
    ApplyTwinThreatSharedHealth(pool, pool, twin);
}

void EnemyBody::ApplyTwinThreatSharedHealth(const BigDouble& current, const BigDouble& maximum, EnemyBody* twin) {
    BigDouble top = BigDouble::Max(BigDouble::One, maximum);
    BigDouble now = BigDouble::Min(top, BigDouble::Max(BigDouble::Zero, current));
    engine::Ref<EnemyBody> other = twin;
    // While these flags stand, SyncTwinThreatSharedHealth returns at once on either boss, so an
    // update cannot call itself through the twin.
    twinThreatLinkSyncInProgress = true;
    twin->twinThreatLinkSyncInProgress = true;
    for (EnemyBody* e : {this, twin}) {
        e->bossHealth = top;
        e->currentHealth = now;
        e->twinThreatSharedHealthInitialized = true;
    }
    // Both bosses already hold the new values when the first bar is drawn. The twin is tested
    // again before its own refresh.
    RefreshHealthBar(false);
    if (other) other->RefreshHealthBar(false);
    twinThreatLinkSyncInProgress = false;
    if (other) other->twinThreatLinkSyncInProgress = false;
}

void EnemyBody::SyncTwinThreatSharedHealth() {
    if (twinThreatLinkSyncInProgress) return;
    EnemyBody* twin = nullptr;
    if (!TryGetTwinThreatLinkedBoss(twin)) return;
    if (!twinThreatSharedHealthInitialized || !twin->twinThreatSharedHealthInitialized) return;
    BigDouble maximum = BigDouble::Max(BigDouble::One, BigDouble::Max(bossHealth, twin->bossHealth));
    // The calling boss's health wins, so call this right after changing it: at 300 here and 500 on
    // the twin, both end at 300.
    BigDouble current = BigDouble::Min(maximum, BigDouble::Max(BigDouble::Zero, currentHealth));
    engine::Ref<EnemyBody> other = twin;
    ApplyTwinThreatSharedHealth(current, maximum, twin);
    // An empty pool kills the twin from here; this boss's own death is left to the caller. The
    // isDead test keeps the two from killing each other in turn.
    if (!(current > BigDouble::Zero) && other && !other->isDead) other->Die();
}
