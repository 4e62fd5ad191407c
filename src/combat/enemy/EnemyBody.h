#pragma once
// The enemy component: the state and helpers behind the face in EnemyMovement.h.
// Included only by the enemy's own sources (and their tests). Enemies come from
// pools: every enable is a new spawn and starts from a clean state; the health
// is set one frame later.
//
// The class is split by concern over several sources:
//   EnemyMovement.cpp        waking, spawning, health set-up and scaling, death event
//   EnemyMovementDamage.cpp  the damage intake, armour penetration, damage numbers
//   EnemyMovementDeath.cpp   death, rewards and the death presentation
//   EnemyMovementMotion.cpp  walking, engagement, facing, draw order, castle contacts
//   EnemyMovementBars.cpp    health bar and status icons
// Hooks that later combat features fill are grouped at the end of the class.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/OptionsManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "armory/SpellRarity.h"

namespace engine {
class GameObject;
class Animator;
class AudioSource;
class AnimatorController;
class LineRenderer;
class Material;
class ParticleSystem;
class Rigidbody2D;
class SpriteRenderer;
class Transform;
}  // namespace engine

class Archer;
class DualVolumeControl;
class RunRequests;
class EssenceText;
class FlaskManager;
class FloatingHealthBar;
class GoldManager;
class LifeManager;
class ScreenShake;
class SkillTreeManager;
class StatusIndicatorManager;

class EnemyBody final : public engine::Cloneable<EnemyBody, EnemyMovement> {
public:
    // Every enemy is an EnemyBody: the face has no other implementation.
    static EnemyBody* Of(EnemyMovement* enemy) { return static_cast<EnemyBody*>(enemy); }
    static const EnemyBody* Of(const EnemyMovement* enemy) { return static_cast<const EnemyBody*>(enemy); }
    // --- constants ---
    static constexpr float BASE_DODGE_PER_WORLD = 0.00028f;
    static constexpr float ACCURACY_REDUCTION_PER_POINT = 0.00003f;
    static constexpr float NORMAL_DODGE_CAP = 0.12f;
    static constexpr float BOSS_ELITE_DODGE_CAP = 0.18f;
    static constexpr float BossHitGoldProcWindowSeconds = 1.0f;
    static constexpr int MaxBossHitGoldProcsPerWindow = 2;
    static constexpr int BigOrEliteGoldMultiplier = 5;
    static constexpr int FirstBossEssenceDropWorldNumber = 5;
    static constexpr const char* NormalDeathTag = "NormalDeathParticle";
    static constexpr const char* FrozenDeathTag = "NormalDeathParticleFrozen";
    static constexpr const char* LightningDeathTag = "LightningDeathParticle";

    // --- what every step reads, first and together: a crowd of a thousand touches
    // these few lines of each enemy at every step, instead of a line here and there
    // over the whole object ---
    bool healthInitializedThisSpawn = false;
    bool canMove = true;
    bool canAttack = false;
    bool isMovingToPosition = false;
    bool isSpawning = false;
    bool isInvincible = false;
    bool eternalPhaseActive = false;
    bool isSnaredOrStunned = false;
    bool isSoaked = false;
    bool isKnockbackActive = false;
    bool freezingDebuffActive = false;
    bool isMovementSlowed = false;
    bool ignoreCastleForGraceTime = false;
    bool facingRight = true;
    float meleeExtraEngageRange = 0;
    float nextAttackTime = 0;
    float spawnMoveSpeedMultiplier = 1;
    float visualSpawnMoveSpeedMultiplier = 1;
    float crowdPressureMoveSpeedMultiplier = 1;
    float crowdPressureAnimationSpeedMultiplier = 1;
    float baseAnimSpeed = 1;
    float movementSlowMultiplier = 1;
    float freezingArrowSlowMultiplier = 1;
    engine::Ref<engine::GameObject> castleTransform;

private:
    // What the last melee reach answer was computed from: an enemy standing at the
    // wall asks every fixed step while neither shape moves.
    struct MeleeReachKey {
        const engine::Collider2D* own = nullptr;
        const engine::Collider2D* castle = nullptr;
        uint64_t ownStamp = 0, castleStamp = 0;
        std::array<float, 12> shapes{};  // offsets and shape settings of both, the reach, a zero
    };
    // The first collider of an object, found again only when the object changes or
    // the kept one goes (components are only ever appended).
    struct KeptCollider {
        const engine::GameObject* object = nullptr;
        engine::Ref<engine::Collider2D> collider;
    };
    // A component of this enemy's own object kept by plain pointer: it goes only by
    // leaving the object (whose count of removals then moves) or being destroyed, so
    // the many reads a step need no life token. A copy (a clone) starts empty.
    template <class T>
    struct KeptOwn {
        T* component = nullptr;
        uint32_t removals = 0;
        KeptOwn() = default;
        KeptOwn(const KeptOwn&) {}
        KeptOwn& operator=(const KeptOwn&) {
            component = nullptr;
            return *this;
        }
        T* Get(const engine::Component& owner);
    };
    // The spawn sound's source, and also that there is none, kept until a component of
    // the object is added or removed: most kinds have none, and every spawn asks. A copy
    // starts empty.
    struct KeptSource {
        engine::AudioSource* source = nullptr;
        uint32_t removals = 0;
        size_t count = 0;  // the object's components when it was looked for
        bool looked = false;
        KeptSource() = default;
        KeptSource(const KeptSource&) {}
        KeptSource& operator=(const KeptSource&) {
            source = nullptr;
            looked = false;
            return *this;
        }
    };
    mutable KeptCollider ownCollider_, castleCollider_;
    mutable MeleeReachKey meleeReachKey_{};
    mutable bool meleeReachKnown_ = false;
    mutable bool meleeReachAnswer_ = false;
    engine::Vector2 velocity_{};
    mutable KeptOwn<engine::SpriteRenderer> sprite_;
    mutable KeptOwn<engine::Animator> animator_;
    mutable KeptOwn<engine::Rigidbody2D> body_;
    mutable KeptOwn<engine::Collider2D> collider_;
    mutable KeptSource audio_;
    // The animator's "isDead" and "canAttack" by index, for the controller they came from.
    mutable std::shared_ptr<const engine::AnimatorController> animatorIdsFor_;
    mutable int isDeadId_ = -1, canAttackId_ = -1;

public:

    // --- kind and role flags ---

    // --- life and rewards ---
    bool introDummyHealthOverrideActive = false;
    engine::BigDouble introDummyHealthOverride = 0;
    bool deathEventSent = false;
    // Raised once per death with the enemy's object; listeners are dropped on every despawn.
    bool goldDropped = false;
    bool suppressGoldRewardOnDeath = false;
    bool suppressRewardsAndProgress = false;
    bool suppressSplitChildrenForCurrentDeath = false;
    bool grantFullFlaskChargeOnDeath = false;  // survives respawns
    std::string lastDamageSourceId;
    engine::Vector3 specialEnemyStartScale{0.027256545f, 0.027256545f, 0.027256545f};
    engine::Vector3 specialEnemyTargetScale{0.04877654f, 0.04877654f, 0.04877654f};

    // --- damage intake ---
    float globalArmorPenContribution = 0;
    std::string armorPenIndicatorPrefabName = "ArmorPenIndicator";
    float bossHitGoldProcWindowStart = -999;
    int bossHitGoldProcCountInWindow = 0;
    engine::Vector3 damageTextOffset{};

    // --- movement and engagement ---
    float baseAttackRate = 1;
    float nextMeleeDamageTime = 0;
    bool isMovingToAttackPosition = false;
    float targetAttackDistance = 0;
    engine::Vector2 spawnVelocity{};
    float spawnDuration = 0.5f;
    float spawnTimer = 0;
    bool spriteFacesRightWhenFlipXFalse = true;
    int frontColliderCount = 0;
    int backColliderCount = 0;
    engine::Vector3 minScale{}, maxScale{}, currentTargetScale{};

    // --- crowd control, boss and eternal state the intake and movement read ---
    float dragonDamageTakenMultiplier = 1;
    bool eternalAddShieldActive = false;
    engine::BigDouble eternalAddShield = 0;
    engine::Vector2 knockbackVelocity{};
    bool isBurning = false;

    // --- burn and splitting (EnemyMovementBurn.cpp) ---
    static constexpr float BurnSpreadRadius = 4;
    static constexpr float SplitChildSpeedMultiplier = 2;
    bool hasSpreadEligibleBurn = false;
    int maxBurnStacksForVisual = 50;
    std::string burnIndicatorPrefabName = "BurnIndicator";
    std::string splitExplosionPoolTag = "SplitExplosion";
    engine::Ref<engine::GameObject> explosionEffectPrefab;

    // --- crowd control (EnemyMovementCrowdControl.cpp) ---
    // isSnaredOrStunned is the immobilised flag, isSoaked the black-hole hold.
    enum class CrowdControlType { Slow = 0, Snare = 1, Stun = 2, Soak = 3 };
    static constexpr float MovementSlowHoldFraction = 0.25f;
    static constexpr float CrowdControlImmuneTextCooldown = 0.4f;
    CrowdControlType activeImmobilizeType = CrowdControlType::Snare;
    float immobilizeEndTime = 0;
    bool hasStoredSnareValues = false;
    float snareStoredSpeed = 0;
    float snareStoredAnimSpeed = 1;
    float knockbackEndTime = 0;
    float freezingArrowSlowUntil = 0;
    float movementSlowStartMultiplier = 1;
    float movementSlowStartTime = 0;
    float movementSlowDuration = 0;
    float movementSlowHoldDuration = 0;
    float movementSlowEndTime = 0;
    engine::Color movementSlowTint = engine::Color::White();
    engine::Color snareTint{0.6f, 0.8f, 1.0f, 1.0f};
    engine::Color baseSpriteColor = engine::Color::White();
    engine::Color defaultSpriteColor = engine::Color::White();
    float lastCrowdControlImmuneTextTime = -999;
    // Set by the eternal boss enrage; an enraged boss in the eternal slot refuses crowd control.
    bool eternalEnrageActive = false;

    // --- health bar ---
    engine::BigDouble _lastHpSent = -1;
    engine::BigDouble _lastShieldSent = -1;

    // --- shared references (found once for all enemies) ---
    // The options' damage-number switch.
    static inline bool& showDamageText = OptionsManager::showDamageText;
    static inline engine::Ref<engine::GameObject> s_damageTextParent;
    static inline const engine::Color DragonDamageReductionTextColor{0.45f, 0.84f, 1.0f, 1.0f};

    // Instance links to the shared objects, taken when the enemy wakes.
    engine::Ref<RunRequests> enemySpawner;
    engine::Ref<LifeManager> lifeManager;
    engine::Ref<Archer> archer;
    engine::Ref<GoldManager> goldManager;
    engine::Ref<DualVolumeControl> soundPlayer;
    engine::Ref<ScreenShake> screenShake;
    engine::Ref<engine::GameObject> mainCanvas;
    engine::Ref<FlaskManager> flaskManager;
    engine::Ref<SkillTreeManager> skillTreeManager;

    // ===================== set-up, scaling, targetability =====================
    bool IsTargetable() const override;
    // IsTargetable of an enemy known to be switched on.
    bool TargetableWhileOn() const {
        return !isDead && healthInitializedThisSpawn && !isInvincible && !IsInEternalIntermission();
    }
    bool CanReceiveDoT() const;
    void RaiseEnemyDeathOnce();
    float GetCurrentHealthRatio01() const override;
    engine::BigDouble GetReferenceMaxHealthForRatio() const;
    float BossLifeRegenDebuffPerHitPercent() const override;
    void SetFullFlaskChargeOnDeathReward(bool value) override { grantFullFlaskChargeOnDeath = value; }
    void SuppressGoldRewardForCurrentSpawn() override { suppressGoldRewardOnDeath = true; }
    void StartSpawnAnimation();
    engine::BigDouble ScaleHealth(const engine::BigDouble& baseHealth) const;
    // World growth of every non-normal kind, before the run-modifier factor.
    static engine::BigDouble ScaleHealthForWorld(const engine::BigDouble& baseHealth, int world);
    void ApplyHealthOverrideToCurrentType(const engine::BigDouble& health);
    // A role configured right after spawning fixes this spawn's health.
    void SetHealthOverrideForCurrentSpawn(const engine::BigDouble& health);
    bool IsInEternalIntermission() const { return isEternalBoss && eternalPhaseActive; }
    // The current save slot is the eternal slot.
    static bool IsEternalWaveActive();

    // ===================== damage intake =====================
    void TakeDamage(const engine::BigDouble& damage, std::string_view sourceId, std::optional<SpellRarity> rarity = std::nullopt,
                    bool isCritical = false, std::optional<engine::Vector3> hitPosition = std::nullopt) override;
    void TakeDamageNoText(const engine::BigDouble& damage, std::string_view sourceId,
                          std::optional<SpellRarity> rarity = std::nullopt) override;
    void AddArmorPenetration(float value) override;
    void RemoveArmorPenetration(float value);
    void SetGlobalArmorPenContribution(float total);
    void ShowDamageText(const engine::BigDouble& amount, engine::Vector3 hitPosition, bool isCritical, bool isThorns);
    void ShowDodgeText(engine::Vector3 hitPosition);
    void ShowStatusText(std::string_view text, engine::Color color, engine::Vector3 hitPosition);
    // The shared layer the numbers live in, made under the main canvas on first use.
    engine::GameObject* ResolveDamageTextParent();
    // Dodge chance against this enemy now (0 without run loop, eternal stats or archer).
    float CurrentDodgeChance() const;

    // ===================== death =====================
    void Die();

    // ===================== health bar and icons =====================
    void RefreshHealthBar(bool allowFlash);
    bool ShouldDisplayHealthBar() const;
    void ApplyHealthBarVisibilityForProfile();
    engine::BigDouble GetHealthBarShieldAmount() const;
    void RefreshStatusIndicatorVisibility() override;

    // ===================== movement =====================
    void SetSpawnMoveSpeedMultiplier(float value) override;
    void MultiplySpawnMoveSpeedMultiplier(float value) override;
    void SetCrowdPressureSpeedMultipliers(float move, float animation) override;
    static float GlobalSpeedMul();
    void RecalculateSpeed();
    float GetMovementSpeedMultiplier() const;
    float GetEnemyAttackSpeedMultiplier() const;
    bool CanRunCoroutines() const;
    bool TryStart(engine::Routine routine, Component* host = nullptr);
    void EnterAttackState();
    void ExitAttackState();
    void Despawn() override;
    // Back to the pool it came from, or only switched off when there is none.
    void ReturnToPool() override;
    void SetFacing(bool right);
    bool IsWithinMeleeDistance() const;
    // Animation events, called by name from the enemy's animations.
    void StopMovementEvent();
    void ResumeMovementEvent();
    void SetSortingLayer(std::string_view layerName);
    bool OnAnimationEvent(std::string_view method, std::string_view argument) override;

    // The rigid body's velocity (zero when the enemy has none).
    engine::Vector2 Velocity() const;
    void SetVelocity(engine::Vector2 v);
    // The sprite renderer and the animator are the enemy's look; it sets them directly.
    std::string_view SortingLayerName() const;
    int SortingOrder() const;
    engine::SpriteRenderer* Sprite() const;
    engine::Animator* Anim() const;
    // The body's own first collider (switched off on death, on again on spawn) and its
    // spawn sound's source, if it has them.
    engine::Collider2D* OwnCollider() const;
    engine::AudioSource* SpawnSoundSource() const;
    float AnimatorSpeed() const;  // 1 without an animator
    void SetAnimatorSpeed(float speed);
    // Without an animator an enemy does not count as dead, nor as attacking.
    bool AnimatorIsDead() const;
    bool AnimatorIsDead(const engine::Animator& animator) const;
    bool AnimatorCanAttack() const;
    void SetAnimatorIsDead(bool value);
    void SetAnimatorCanAttack(bool value);
    void SetFlipX(bool value);

    bool spawnSoundPlayed = false;
    int spawnSoundsPlayed = 0;
    static void ResetSpawnSoundThrottle();

    // ===================== lifecycle =====================
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;
    void OnCloned(const engine::CloneMap& map) override;

    // Shared references, found again when their object is gone.
    static void ResolveSharedReferences();
    static void ResetStatics();

    // ===================== hooks for later combat features =====================
    // Burn and splitting (EnemyMovementBurn.cpp).
    void SpreadBurnOnDeath() { TrySpreadBurnOnDeath(); }
    void StopBurnEffect();
    bool CanSpawnSplitChildren() const;
    // Starts the swell-and-split; false when it cannot run (then SplitNow).
    bool TryStartSplitSequence();
    // The split without the swell.
    void SplitNow() { SplitImmediateFallback(); }
    bool TryAddBurnStack(int stacks, bool allowSpreadOnDeath) override;
    void MultiplyBurnStacksForModifier(int multiplier) override;
    void UpdateBurnEffectVisual();
    void TrySpreadBurnOnDeath();
    EnemyBody* FindBurnSpreadTarget();
    // Releases the fan of children; also the suicide runner's explosion calls it.
    void SpawnSmallerEnemiesImproved();
    void SplitImmediateFallback();
    // Crowd control (EnemyMovementCrowdControl.cpp).
    // The physics step's share: slow shape, freezing expiry, knockback end.
    void AdvanceMovementSlow();
    bool HasFrozenDeathCrowdControl() const;
    void ClearCrowdControl();
    bool CanApplyCrowdControl(CrowdControlType type, engine::Vector3 hitPosition, bool showImmuneText);
    bool CanApplyCrowdControl(CrowdControlType type, bool showImmuneText);
    bool IsCrowdControlBlocked(CrowdControlType type) const;
    bool TryApplyStun(float seconds);
    bool TryApplyStun(float seconds, engine::Vector3 hitPosition) override;
    bool TryApplySnare(float seconds);
    bool TryApplySnare(float seconds, engine::Vector3 hitPosition) override;
    void ApplyStun(float seconds) { TryApplyStun(seconds); }
    void ApplySnare(float seconds) { TryApplySnare(seconds); }
    void SetSoakedState(bool soaked) override;
    bool IsSoaked() const override { return isSoaked; }
    void ApplyKnockback(engine::Vector2 direction, float speed, float seconds) override;
    bool TryApplyFreezingArrowDebuff(float seconds, float multiplier);
    bool TryApplyFreezingArrowDebuff(float seconds, float multiplier, engine::Vector3 hitPosition) override;
    void ApplyFreezingArrowDebuff(float seconds, float multiplier) { TryApplyFreezingArrowDebuff(seconds, multiplier); }
    bool TryApplyMovementSlow(float seconds, float speedMultiplier, engine::Color tint);
    bool TryApplyMovementSlow(float seconds, float speedMultiplier, engine::Color tint, engine::Vector3 hitPosition) override;
    bool CanApplySlow(engine::Vector3 hitPosition, bool showImmuneText) override {
        return CanApplyCrowdControl(CrowdControlType::Slow, hitPosition, showImmuneText);
    }
    void ApplyMovementSlow(float seconds, float speedMultiplier, engine::Color tint) {
        TryApplyMovementSlow(seconds, speedMultiplier, tint);
    }
    void ClearSnareImmediate();
    void RefreshCrowdControlTint();
    // Bosses (EnemyMovementBoss.cpp).
    static constexpr float EternalEnrageStackRatePerSecond = 0.05f;
    engine::Ref<engine::GameObject> shieldAnchor;
    std::shared_ptr<engine::Material> dragonHealEffectMaterialOverride;
    bool dragonStartShieldTriggered = false;
    bool dragonDamageReductionTriggered = false;
    bool dragonLowHealthHealTriggered = false;
    bool dragonDamageReductionActive = false;
    int eternalEnrageStacks = 0;
    float eternalEnrageMultiplier = 1;
    engine::Ref<EnemyBody> twinThreatLinkedBoss;
    bool twinThreatLinkConfigured = false;
    bool twinThreatLinkSyncInProgress = false;
    bool twinThreatSharedHealthInitialized = false;
    bool UsesDragonPhaseMechanics() const { return isDragonBoss && enableInvincibilityBuff; }
    void StartBossLifeRoutines();
    void StartBossTimerEnrage() override;
    bool IsBossTimerEnraged() const override { return eternalEnrageActive; }
    float BossTimerEnrageAttackSpeedBonusPercent() const override;
    void ConfigureTwinThreatLinkedBoss(EnemyMovement* other) override;
    bool TryGetTwinThreatLinkedBoss(EnemyBody*& twin) const;
    void TryInitializeTwinThreatSharedHealth();
    void SyncTwinThreatSharedHealth();
    void TryStartDragonBossPhase(const engine::BigDouble& previousHealth);
    // A hit crosses bossHealth x fraction when it takes health from above it to at or below it.
    static bool CrossesHealthThreshold(const engine::BigDouble& bossHealth, float fraction,
                                       const engine::BigDouble& before, const engine::BigDouble& after);
    engine::Routine BossInitialInvincibility(float seconds);
    // The per-frame share: regeneration while invincible.
    void UpdateBossRegeneration();
    void ClearTwinLink();
    void ResetEternalEnrage();
    // An immobilisation that ends on an enraged boss gives it its enrage speeds back.
    void ApplyEternalEnrageSpeed();
    // Eternal boss intermission and add shields.
    // What is left of a hit after the add shield absorbed what it could.
    engine::BigDouble ApplyEternalAddShield(const engine::BigDouble& damage);
    // (EnemyMovementIntermission.cpp)
    bool eternalFirstPhaseTriggered = false;
    bool eternalSecondPhaseTriggered = false;
    bool eternalSavedCanAttack = false;
    bool eternalSavedInvincible = false;
    std::string eternalSavedTag;
    int eternalSavedLayer = 0;
    std::vector<engine::Ref<EnemyBody>> eternalSpawnedAdds;
    int eternalAddsRemaining = 0;
    int eternalAddsToSpawnThisWave = 0;
    int eternalAddsSpawnedThisWave = 0;
    bool eternalAddsFullySpawned = false;
    int eternalIntermissionReturnAddThreshold = 0;
    engine::BigDouble eternalAddShieldPerAdd = 0;
    std::string lastPlayedAnimatorState;  // the state the return played
    int eternalAppearanceSoundsPlayed = 0;
    bool TryStartEternalIntermission(const engine::BigDouble& previousHealth);
    void KillTrackedAddsAndCleanupPhase() { KillTrackedEternalAddsForBossDeath(); }
    void KillTrackedEternalAddsForBossDeath();
    void CleanupEternalPhaseSubscriptions();
    void DieFromBossCleanup() override;
    // How many adds a wave brings, and how many may still live when the boss returns.
    int EternalAddCountForWave() const;
    int EternalReturnThresholdFor(int addCount) const;
    engine::BigDouble EternalAddShieldCapacity(int livingAdds);
    // Pulsing lines from the shielding adds to the boss.
    static constexpr float EternalAddShieldLinkVisualUpdateInterval = 0.05f;
    struct EternalAddShieldLinkVisual {
        engine::Ref<EnemyBody> Add;
        engine::Ref<engine::LineRenderer> Renderer;
    };
    std::vector<EternalAddShieldLinkVisual> eternalAddShieldLinks;
    void SyncEternalAddShieldLinks();
    void RefreshEternalAddShieldLinks();
    void RemoveEternalAddShieldLinks(const EnemyBody* add);
    void ClearEternalAddShieldLinks();
    void LateUpdate() override;
    // LateUpdate only lays out the shield links between boss and adds.
    unsigned ShownOnlyPhases() const override { return kLateUpdatePhase; }
    void ResetEternalPhaseState();
    // Special roles (EnemyMovementSpecial.cpp): the overflow portal and its releases,
    // event enemies, the intro dummy, patrols and the loot-box thief.
    engine::Vector2 leftPosition{}, rightPosition{}, currentTarget{};
    bool movingRight = true;
    int specialEnemySpawnStreakSnapshot = 0;
    bool isMovingAway = false;
    float moveAwayTimer = 0;
    float moveAwayDuration = 2.76f;
    bool specialEnemyEscapeHandled = false;
    engine::Ref<engine::GameObject> specialEnemyEscapeFallbackPrefab;
    float specialEnemyEscapeRewardFraction = 0.5f;
    float specialEnemyEscapeRewardFractionMax = 1.5f;
    int specialEnemyEscapeImmediateFallbackCount = 2;
    engine::Vector2 specialEnemyEscapeSpawnDelayRange{0.12f, 0.2f};
    engine::Vector2 specialEnemyEscapeMoveSpeedMultiplierRange{0.9f, 1.15f};
    int lastEscapeFallbackCount = 0;  // enemies the run loop placed or scheduled at the last escape
    void ConfigureAsOverflowPortal(const engine::BigDouble& health) override;
    void SetOverflowPortalMaxHealth(const engine::BigDouble& newMaxHealth, bool keepMissingHealth);
    void ConfigureAsOverflowPortalSpawn(const engine::BigDouble& health) override;
    void ConfigureAsOneShotEventEnemy() override;
    void ConfigureAsEternalIntroDummy(const engine::BigDouble& health, bool suppressRewards) override;
    void ConfigurePassiveEventPatrol() override;
    void SetSpecialEnemySpawnSnapshot(int snapshot) override { specialEnemySpawnStreakSnapshot = snapshot; }
    engine::Routine EndCastleGracePeriod(float seconds);
    // The thief's start: scale-in, fleeing and the castle grace period.
    void BeginSpecialEnemyFlee();
    void StepPassiveEventPatrol();
    void StepSpecialEnemyFlee();
    void HandleSpecialEnemyEscape();
    // Clears the role state of the previous spawn.
    void ResetSpecialRoleState();
    // Attacks on the castle (EnemyMovementAttack.cpp).
    // Launches a pooled shot at the castle; its hit size is fixed now, not on arrival.
    void PerformRangedAttack();
    void MeleeHitEvent();
    // A suicide runner's blast: a share of the castle's unbuffed maximum, then gone.
    void Explode();
    // The size of one hit of this enemy against the castle now.
    engine::BigDouble CalculateDamage() const override;
    // The hit event of an attack animation.
    void DealDamage();
    void TriggerScreenShake(const engine::BigDouble& rawDamage);
    void TriggerScreenShake();
    void PlayDragonStompSound();
    void PlayDragonAttackSound();
    void PlayDragonDeadSound();
    void PlayBossDeathSound();
    // A boss's hit before the percentage: 42 grown per world through five segments.
    static engine::BigDouble BossHitForWorld(int world);
    int rangedAttacksLaunched = 0;
    int meleeHitsDealt = 0;

    // Death sequences (public so the split feature and tests can drive them).
    void HandleDeathEffectsAndCleanup();
    int GetDeathParticleCount(bool drop) const;
    bool CanDropBossEssenceAtCurrentWorld() const;
    int soulParticlesSpawned = 0;
    // Lifetimes of the pooled death effects (their particle duration plus start lifetime).
    float deathEffectSeconds = 1.0f;
    float soulParticleSeconds = 1.5f;  // particles released by this enemy's deaths
    // Always one of the death tags above (static text): a kill writes no text.
    std::string_view lastDeathEffectTag;

private:
    engine::Routine InitializeHealthBar();
    engine::Routine BossDeathSequence();
    engine::Routine AnimatedDeathSequence();
    void ApplyDamageInternal(engine::BigDouble damage, std::string_view sourceId, std::optional<SpellRarity> rarity,
                             bool showText, bool canBeDodged, bool isCritical, std::optional<engine::Vector3> hitPosition);
    void TryProcBossHitGold();
    engine::GameObject* TrySpawnDamageTextObject(engine::Vector3 hitPosition);
    engine::GameObject* SpawnDamageTextUnder(engine::GameObject* layer, engine::Vector3 worldPoint);
    void ResetForSpawn();
    void ClearStatusEffects();
    void TakeSharedReferences();
    void ImmediateDeath(int particleCount);
    void SpawnDeathParticles(int count);
    void PlayDeathEffect();
    void TrySpawnBossEssences();
    void DropDragonEssence();
    void ShowFloatingText(int amount);
    void ShowDragonEssenceText(int amount);
    // Fades the sprite and its shadow; the routine ends when the sprite's fade ends.
    engine::Routine FadeOut(float spriteSeconds, float shadowSeconds);
    // Pooled effects of a death; each answers whether something was placed.
    std::string_view SpawnDeathEffect(std::string_view tag);
    // An effect's "Spheres" child draws with the enemy's sorting.
    void ApplyEnemySortingTo(engine::GameObject* effect) const;
    bool SpawnSoulParticle(engine::Vector3 at);
    engine::GameObject* SpawnEssenceDrop(engine::Vector3 at);
    static void DespawnOrDestroy(engine::GameObject* object);
    static EssenceText* SharedEssenceText();
    static int SavedWorldNumber();
    int pendingDeathParticles_ = 0;
    void PhysicsStep(float dt);
    void MoveTowardsCastle();
    void MeleeRule();
    void RangedApproach();
    void AttackIfDue();
    void UpdateEliteRage();
    void SetWalkAnimatorSpeed(bool withCrowdPressure);
    void SetStandingAnimatorSpeed();
    void SetStandingAnimatorSpeed(engine::Animator* animator);
    void FaceTowardsCastleOnSpawn();
    void PlaySpawnSoundThrottled();
    void UpdateDrawOrder();
    void StartEliteScalePulse(engine::Vector3 target);
    engine::Vector3 CastlePosition() const;
    bool IsCastleCollider(engine::Collider2D* other) const;
    static MeleeReachKey MeleeReachKeyOf(const engine::Collider2D& own, const engine::Collider2D& castle, float reach);
    bool MeleeReachKeyHolds(const engine::Collider2D& own, const engine::Collider2D& castle, float reach) const;
    static engine::Collider2D* FirstCollider(const engine::GameObject* object, KeptCollider& kept);

    engine::BigDouble _baseMaxHealth = 5, _baseBossHealth = 50, _baseEliteHealth = 20, _baseEventHealth = 20,
                      _baseSplitHealth = 10, _baseSpecialHealth = 15;
    std::string _originalTag;
    int _originalLayer = 0;
    float _baseSpeed = 2;
    engine::Vector3 _baseScale{1, 1, 1};
    bool baseIsEventEnemy = false;
    bool baseIsPassiveEventEnemy = false;
    bool woken_ = false;
    engine::Rigidbody2D* Body() const;  // set every physics step
    void ResolveAnimatorIds(const engine::Animator& a) const;
    // Taken once per copy and kept while it sits in its pool: giving it back on
    // every despawn costs a walk of every enemy's listener.
    engine::Subscription profileSub_;
    bool hearsProfile_ = false;  // between enable and disable

    // Burn and splitting.
    engine::Routine BurnRoutine();
    engine::Routine SplitWithInflateAnimation();
    void SplitExplosionEffect(bool playParticles);
    void FinishSplitDeath();
    // Crowd control.
    // Timers, saved speeds and the tint back to a clean spawn (no speeds restored).
    void ClearCrowdControlState();
    bool TryImmobilize(float seconds, engine::Vector3 hitPosition, CrowdControlType type);
    engine::Routine ImmobilizeRoutine();
    void ClearMovementSlow();
    void ShowCrowdControlImmuneText(engine::Vector3 hitPosition);
    engine::SpriteRenderer* CrowdControlSprite() const;
    bool crowdControlTintApplied_ = false;
    int immobilizeGeneration_ = 0;  // bumped when an immobilisation is cleared or replaced
    void EndSnareState();
    // Bosses.
    engine::Routine RandomInvincibilityWindow(float minDelay, float maxDelay);
    engine::Routine DragonStartShield(float seconds);
    engine::Routine HoldInvincible(float seconds);
    engine::Routine DragonDamageReduction();
    engine::Routine DragonLowHealthHeal();
    engine::Routine EternalEnrageStacks();
    engine::GameObject* SpawnShieldEffect();
    engine::GameObject* SpawnDragonHealEffect();
    void ApplyTwinThreatSharedHealth(const engine::BigDouble& current, const engine::BigDouble& maximum,
                                     EnemyBody* twin);
    engine::RoutineHandle enrageRoutine_;
    // Eternal intermission and add shields.
    void StartEternalIntermission(engine::BigDouble health);
    void StartEternalShieldWave(engine::BigDouble health);
    void BeginEternalAddWave(bool intermission);
    engine::Routine DelayedEternalAddWave(bool intermission, float delay);
    engine::Routine SpawnEternalAddWave(bool intermission);
    void PrepareEternalAddWave(bool intermission, int count);
    void CompleteEternalAddWave(bool intermission);
    void SpawnEternalAdd(int index, bool intermission);
    void HandleEternalAddDeath(engine::GameObject* add);
    void CheckEternalReturn();
    void FinishEternalIntermission();
    void PlayEternalAppearanceSound();
    void GrantEternalAddShield(int livingAdds);
    void ClampEternalAddShield(int livingAdds);
    void ClearEternalAddShield();
    void KillTrackedAdds(bool endIntermission);
    engine::RoutineHandle eternalSpawnRoutine_;
    std::vector<engine::Subscription> eternalAddDeathSubs_;  // one per tracked add, same order
    bool eternalKeepTrackingAfterReturn_ = false;
    std::string eternalAddShieldLinkAppliedSortingLayer;
    int eternalAddShieldLinkAppliedSortingOrder = -2147483647 - 1;
    double nextEternalAddShieldLinkVisualUpdateTime = 0;
};
