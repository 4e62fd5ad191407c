#pragma once
// One enemy on the field, as the other rooms see it: what it is (EnemyKind), its
// designer numbers (EnemyTuning), its life, and the few calls the archer, the
// castle and the run loop make on it. Walkers, elites, big enemies, bosses, event
// enemies, the loot-box thief, split children and the portal are all this one
// component with different kinds and tuning.
//
// The component itself is EnemyBody (combat/enemy/EnemyBody.h): its run-time
// state and helpers are private to the enemy's own sources. Add a call here only
// when another room needs it.
#include <optional>
#include <string_view>

#include "combat/enemy/EnemyKind.h"
#include "combat/enemy/EnemyTuning.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "armory/SpellRarity.h"

namespace engine {
class ParticleSystem;
}

class FloatingHealthBar;
class StatusIndicatorManager;

class EnemyMovement : public engine::Component, public EnemyKind, public EnemyTuning {
public:
    // --- life ---
    engine::BigDouble currentHealth = 0;
    // Raised once per death with the enemy's object; listeners are dropped on every despawn.
    engine::Event<engine::GameObject*> OnEnemyDeath;
    bool IsDead() const { return isDead; }
    virtual bool IsTargetable() const = 0;
    virtual float GetCurrentHealthRatio01() const = 0;

    // --- hits and status ---
    float armorPenDebuff = 0;
    int burnStacks = 0;
    int BurnStacks() const { return burnStacks; }
    virtual void TakeDamage(const engine::BigDouble& damage, std::string_view sourceId,
                            std::optional<SpellRarity> rarity = std::nullopt, bool isCritical = false,
                            std::optional<engine::Vector3> hitPosition = std::nullopt) = 0;
    // A damage-over-time tick: no number, no dodge, no crit.
    virtual void TakeDamageNoText(const engine::BigDouble& damage, std::string_view sourceId,
                                  std::optional<SpellRarity> rarity = std::nullopt) = 0;
    virtual void AddArmorPenetration(float value) = 0;
    virtual bool TryAddBurnStack(int stacks, bool allowSpreadOnDeath) = 0;
    // A run modifier's doubling: only stacks already burning grow, capped at the int range.
    virtual void MultiplyBurnStacksForModifier(int multiplier) = 0;
    virtual bool TryApplyFreezingArrowDebuff(float seconds, float multiplier, engine::Vector3 hitPosition) = 0;
    virtual bool TryApplySnare(float seconds, engine::Vector3 hitPosition) = 0;
    virtual bool TryApplyStun(float seconds, engine::Vector3 hitPosition) = 0;
    // The black hole's hold: no walking, no attacks, until released.
    virtual void SetSoakedState(bool soaked) = 0;
    virtual bool IsSoaked() const = 0;
    virtual bool TryApplyMovementSlow(float seconds, float speedMultiplier, engine::Color tint,
                                      engine::Vector3 hitPosition) = 0;
    // Whether a slow would take hold now; the immune text shows only when asked for.
    virtual bool CanApplySlow(engine::Vector3 hitPosition, bool showImmuneText) = 0;
    virtual void RefreshStatusIndicatorVisibility() = 0;
    // A push away at `speed` for `seconds` (ignored for a dead enemy, a zero push or no body).
    virtual void ApplyKnockback(engine::Vector2 direction, float speed, float seconds) = 0;

    // --- bosses ---
    // The size of one hit of this enemy against the castle now.
    virtual engine::BigDouble CalculateDamage() const = 0;
    virtual float BossLifeRegenDebuffPerHitPercent() const = 0;
    virtual void ConfigureTwinThreatLinkedBoss(EnemyMovement* other) = 0;
    virtual void StartBossTimerEnrage() = 0;
    virtual bool IsBossTimerEnraged() const = 0;
    virtual float BossTimerEnrageAttackSpeedBonusPercent() const = 0;

    // --- the run loop's handling ---
    virtual void SetSpawnMoveSpeedMultiplier(float value) = 0;
    // On top of the spawn factor the run gave it (a portal's push on what it releases).
    virtual void MultiplySpawnMoveSpeedMultiplier(float value) = 0;
    virtual void SetCrowdPressureSpeedMultipliers(float move, float animation) = 0;
    virtual void Despawn() = 0;
    // The overflow portal: a standing portal with this health (at least 1), not elite, boss,
    // big or splitting; and what it releases: an elite-flagged walker with this health.
    virtual void ConfigureAsOverflowPortal(const engine::BigDouble& health) = 0;
    virtual void ConfigureAsOverflowPortalSpawn(const engine::BigDouble& health) = 0;
    // Manual events: a passive patroller (no attacks, walks its beat), a one-hit enemy,
    // no gold for this spawn, a full flask charge on death (kept across respawns).
    virtual void ConfigurePassiveEventPatrol() = 0;
    virtual void ConfigureAsOneShotEventEnemy() = 0;
    virtual void SuppressGoldRewardForCurrentSpawn() = 0;
    // The eternal run's practice dummy: standing, this health, no rewards or progress.
    virtual void ConfigureAsEternalIntroDummy(const engine::BigDouble& health, bool suppressRewards) = 0;
    // A death when the last boss of an eternal boss wave fell: as usual, without split children.
    virtual void DieFromBossCleanup() = 0;
    virtual void SetFullFlaskChargeOnDeathReward(bool value) = 0;
    // The chest thief carries the chest streak it took, given back if it escapes empty-handed.
    virtual void SetSpecialEnemySpawnSnapshot(int snapshot) = 0;
    // Back to the pool it came from, or only switched off when there is none.
    virtual void ReturnToPool() = 0;

    // --- the record as a whole ---
    const EnemyKind& Kind() const { return *this; }
    void SetKind(const EnemyKind& kind) { static_cast<EnemyKind&>(*this) = kind; }
    const EnemyTuning& Tuning() const { return *this; }
    void SetTuning(const EnemyTuning& tuning) { static_cast<EnemyTuning&>(*this) = tuning; }

    // --- parts of the enemy's object, wired when its template is made ---
    engine::Ref<FloatingHealthBar> healthBar;
    engine::Ref<StatusIndicatorManager> indicatorManager;
    engine::Ref<engine::ParticleSystem> burnEffect;

    // Last, beside the list slot below and the body's per-step fields that follow:
    // every step's reads of an enemy stay within a few lines.
    LiveFlag isDead = false;

protected:
    EnemyMovement() = default;
    EnemyMovement(const EnemyMovement&) = default;

private:
    friend class EnemyRegistry;
    // Its place in the registry's list, so leaving and the walks that close the gaps
    // need no lookup; checked against the entry's id before use. A copy starts out.
    struct RegistrySlot {
        int at = -1;
        RegistrySlot() = default;
        RegistrySlot(const RegistrySlot&) {}
        RegistrySlot& operator=(const RegistrySlot&) { return *this; }
    };
    RegistrySlot registrySlot_;
};
