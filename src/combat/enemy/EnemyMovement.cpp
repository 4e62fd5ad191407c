/*
 * Prepares an enemy for each life, gives it its health, answers questions about its state and
 * hands it back to its pool. Awake stores the template numbers once. Each OnEnable then runs
 * ResetForSpawn, which puts those numbers back, and starts InitializeHealthBar, which waits one
 * frame before it scales the health to the world. Settings that belong to one spawn therefore go
 * in after the enemy is switched on and before that routine resumes. OnDisable undoes
 * registrations, listeners and effects, so that the same object can live again. References to
 * managers sit in one static record, and each enemy copies them from there.
 */
#include "combat/enemy/EnemyBody.h"

#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/pools/SpawnProfiler.h"
#include "app/save/SaveSlotManager.h"
#include "combat/archer/Archer.h"
#include "combat/archer/TargetManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMath.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "combat/feedback/ScreenShake.h"
#include "economy/EssenceText.h"
#include "economy/GoldManager.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "eternal/EternalRunModifierService.h"
#include "flask/FlaskManager.h"
#include "pets/passives/PetPassiveRuntime.h"
#include "progression/SkillTreeManager.h"
#include "state/RunRequests.h"

using engine::BigDouble;

namespace {

// References shared by every enemy, found once and again when their object is gone.
struct Shared {
    engine::Ref<RunRequests> spawner;
    engine::Ref<LifeManager> life;
    engine::Ref<Archer> archer;
    engine::Ref<GoldManager> gold;
    engine::Ref<DualVolumeControl> audio;
    engine::Ref<ScreenShake> shake;
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> castle;
    engine::Ref<EssenceText> essenceText;
};

// A function-local static is built on first use, so the record exists whichever caller comes
// first, the startup hook included.
Shared& S() {
    static Shared s;
    return s;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EnemyBody.Reset",
                              [] { EnemyBody::ResetStatics(); });

}  // namespace

void EnemyBody::ResetStatics() {
    // Assigning an empty record drops references held from an earlier run; the next
    // ResolveSharedReferences looks them all up again.
    S() = Shared{};
    showDamageText = true;
    s_damageTextParent.reset();
    ResetSpawnSoundThrottle();
}

// Fills empty slots and leaves live ones alone, so the two tag searches run just while their
// object is missing. A manager that does not exist yet leaves its slot empty, and the next call
// tries again.
void EnemyBody::ResolveSharedReferences() {
    Shared& s = S();
    if (!s.spawner) s.spawner = RunRequests::Current();
    if (!s.life) s.life = LifeManager::Instance;
    if (!s.archer) s.archer = Archer::Instance;
    if (!s.gold) s.gold = GoldManager::Instance;
    if (!s.audio) s.audio = DualVolumeControl::Instance;
    if (!s.shake) s.shake = ScreenShake::Instance;
    if (!s.canvas) s.canvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!s.castle) s.castle = engine::GameObject::FindWithTag("castle");
    if (!s.essenceText) s.essenceText = EssenceText::Instance;
}

// Runs in Awake and again on every spawn, because a pooled enemy can outlive a manager whose
// reference it copied earlier. The essence text is not copied; SharedEssenceText reads it from the
// record.
void EnemyBody::TakeSharedReferences() {
    ResolveSharedReferences();
    const Shared& s = S();
    enemySpawner = s.spawner;
    lifeManager = s.life;
    archer = s.archer;
    goldManager = s.gold;
    soundPlayer = s.audio;
    screenShake = s.shake;
    mainCanvas = s.canvas;
    castleTransform = s.castle;
}

bool EnemyBody::IsEternalWaveActive() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

// --- lifecycle -------------------------------------------------------------------

void EnemyBody::Awake() {
    woken_ = true;
    // The run's live count hears of these flags' changes by this object.
    for (LiveFlag* flag : {&isBoss, &isPortal, &isDead}) flag->SetOwner(gameObject()->GetInstanceID());
    // Arrows are never the castle or a sorting collider: an enemy's trigger calls
    // ignore them, so the crowd's arrow contacts are not delivered here at all.
    SetTriggerLayers(~engine::LayerMask::GetMask({"Arrow"}));
    // Tag and layer are taken before play can change them; ResetForSpawn and
    // ResetEternalPhaseState go back to these values.
    _originalTag = gameObject()->tag();
    _originalLayer = gameObject()->layer();
    baseIsEventEnemy = isEventEnemy;
    baseIsPassiveEventEnemy = isPassiveEventEnemy;
    TakeSharedReferences();
    if (!flaskManager) flaskManager = FlaskManager::Instance;
    if (!skillTreeManager) skillTreeManager = SkillTreeManager::Instance;
    if (!indicatorManager) indicatorManager = GetComponentInChildren<StatusIndicatorManager>(true);
    RefreshStatusIndicatorVisibility();
    baseAttackRate = attackRate;
    baseAnimSpeed = AnimatorSpeed();
    // The unscaled health values are kept because scaling must start from them on every spawn. A
    // base of 100 at world 2 grows to 256; scaling that result again on the next life would give
    // about 655.
    _baseMaxHealth = maxHealth;
    _baseBossHealth = bossHealth;
    _baseEliteHealth = eliteHealth;
    _baseEventHealth = eventHealth;
    _baseSplitHealth = splitEnemyHealth;
    _baseSpecialHealth = specialEnemyHealth;
    _baseSpeed = speed;
    engine::Vector3 s = transform().localScale();
    // Absolute values keep a mirrored template's sign out of the base: (-1, 1, 1) is stored as (1,
    // 1, 1). ResetForSpawn applies this scale first and settles the facing near its end.
    _baseScale = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    spawnMoveSpeedMultiplier = crowdPressureMoveSpeedMultiplier = crowdPressureAnimationSpeedMultiplier = 1;
    // The front zone's layer name is too long for a string's own buffer: room for it
    // is made here, once a copy, not in a step where the copy first walks into the zone.
    if (auto* sprite = GetComponent<engine::SpriteRenderer>())
        sprite->sortingLayerName.reserve(std::string_view("LayerFrontCollider").size());
}

void EnemyBody::OnEnable() {
    LiveFlag::Touch(gameObject()->GetInstanceID());  // the run's live count reads whether this enemy is on
    ResetForSpawn();
    // Routines left over are stopped before the new ones start; in the other order this call would
    // also stop InitializeHealthBar, and the enemy would never get its health for this spawn.
    StopAllRoutines();
    StartRoutine(InitializeHealthBar());
    if (isBoss) StartBossLifeRoutines();
    if (isEternalBoss) {
        if (soundPlayer) soundPlayer->PlayEternalBossAppearanceSound();
        ++eternalAppearanceSoundsPlayed;
    }
    if (isPassiveEventEnemy) ConfigurePassiveEventPatrol();
    ResetEternalEnrage();
    PlaySpawnSoundThrottled();
}

// Puts back everything a former life may have changed, since a pooled object keeps its fields. A
// new field that changes during play needs its reset here, or its last value leaks into the next
// spawn.
void EnemyBody::ResetForSpawn() {
    engine::Tween::Kill(this);
    engine::Tween::Kill(gameObject());
    PerformanceRuntime::EnsureInitializedFromPrefs();
    EnemyRegistry::RegisterEnemy(this);
    hearsProfile_ = true;
    // The subscription is made once and kept across despawns; OnDisable silences it through
    // hearsProfile_ instead of dropping it. The handler captures this enemy's bare pointer, so
    // OnDestroy has to release it.
    if (!profileSub_.Active())
        profileSub_ = PerformanceRuntime::ProfileChanged().Subscribe([this](const EffectivePerformanceProfile&) {
            if (!hearsProfile_) return;
            ApplyHealthBarVisibilityForProfile();
            if (healthBar && healthBar->gameObject()->activeInHierarchy()) RefreshHealthBar(false);
        });
    TakeSharedReferences();
    transform().SetLocalScale(_baseScale);
    speed = _baseSpeed;
    isDead = false;
    maxHealth = _baseMaxHealth;
    bossHealth = _baseBossHealth;
    eliteHealth = _baseEliteHealth;
    eventHealth = _baseEventHealth;
    splitEnemyHealth = _baseSplitHealth;
    specialEnemyHealth = _baseSpecialHealth;

    spawnMoveSpeedMultiplier = visualSpawnMoveSpeedMultiplier = 1;
    crowdPressureMoveSpeedMultiplier = crowdPressureAnimationSpeedMultiplier = 1;
    deathEventSent = false;
    suppressSplitChildrenForCurrentDeath = false;
    goldDropped = false;
    isBigEnemy = false;
    suppressGoldRewardOnDeath = false;
    suppressRewardsAndProgress = false;
    healthInitializedThisSpawn = false;
    // An override lasts for one spawn. One set before the enemy is switched on is wiped here.
    introDummyHealthOverrideActive = false;
    introDummyHealthOverride = 0;
    isEventEnemy = baseIsEventEnemy;
    isPassiveEventEnemy = baseIsPassiveEventEnemy;
    bossHitGoldProcWindowStart = -999;
    bossHitGoldProcCountInWindow = 0;
    // Zero lets the first strike land at once: DealDamage turns a melee hit away while the time is
    // below nextMeleeDamageTime, and a value from the last life could hold it back.
    nextAttackTime = nextMeleeDamageTime = 0;
    isSpawning = false;
    spawnTimer = 0;
    isMovingToPosition = false;
    isMovingToAttackPosition = false;
    targetAttackDistance = 0;
    canMove = true;
    canAttack = false;
    // Each melee spawn rolls its own extra range, so a reused copy can differ from its last life.
    // With a maximum of 0.5 the roll lies between 0 and 0.5; a negative maximum counts as 0, and
    // ranged enemies get none.
    meleeExtraEngageRange = isRanged ? 0.0f : engine::Random::Range(0.0f, std::max(0.0f, meleeExtraEngageRangeMax));
    ClearTwinLink();
    ClearCrowdControl();
    armorPenDebuff = 0;
    globalArmorPenContribution = 0;
    frontColliderCount = backColliderCount = 0;
    isInvincible = false;
    dragonDamageTakenMultiplier = 1;
    dragonStartShieldTriggered = dragonDamageReductionTriggered = dragonLowHealthHealTriggered = false;
    dragonDamageReductionActive = false;
    lastDamageSourceId.clear();
    ResetEternalPhaseState();
    ResetSpecialRoleState();

    ClearStatusEffects();

    gameObject()->SetTag(_originalTag);
    gameObject()->SetLayer(_originalLayer);
    // Death switched the body's collider off; a copy coming back from its pool is hittable again.
    if (auto* collider = OwnCollider()) collider->SetEnabled(true);
    SetVelocity({});
    SetSortingLayer("layer1");

    SetAnimatorSpeed(baseAnimSpeed);
    SetAnimatorIsDead(false);
    SetAnimatorCanAttack(false);
    attackRate = baseAttackRate;
    FaceTowardsCastleOnSpawn();
    ApplyHealthBarVisibilityForProfile();
}

// Multipliers return to 1, which changes nothing, and holds are released. DealDamage and
// PerformRangedAttack both give up while isSoaked or isSnaredOrStunned is set, so a flag left over
// would keep a respawned enemy from attacking.
void EnemyBody::ClearCrowdControl() {
    movementSlowMultiplier = 1;
    isSnaredOrStunned = false;
    isSoaked = false;
    isKnockbackActive = false;
    knockbackVelocity = {};
    freezingDebuffActive = false;
    freezingArrowSlowMultiplier = 1;
    ClearCrowdControlState();
}

void EnemyBody::ResetEternalPhaseState() {
    // An intermission hid the body; the next spawn needs it back.
    if (eternalPhaseActive)
        if (auto* collider = GetComponent<engine::Collider2D>()) collider->SetEnabled(true);
    CleanupEternalPhaseSubscriptions();
    // Cleared after the test above, which needs the old value to know whether the collider must be
    // switched on. A second call, such as the spawn reset after OnDisable, then finds no phase to
    // undo.
    eternalPhaseActive = false;
    eternalAddShieldActive = false;
    eternalAddShield = 0;
    eternalAddShieldPerAdd = 0;
    eternalFirstPhaseTriggered = eternalSecondPhaseTriggered = false;
    eternalSavedCanAttack = eternalSavedInvincible = false;
    eternalSavedTag = _originalTag;
    eternalSavedLayer = _originalLayer;
}

void EnemyBody::ClearStatusEffects() {
    freezingDebuffActive = false;
    armorPenDebuff = 0;
    burnStacks = 0;
    isBurning = false;
    hasSpreadEligibleBurn = false;
    StopBurnEffect();  // with no stacks left it also takes the burn icon
    if (indicatorManager) {
        indicatorManager->RemoveIndicator("ArmorPen");
        // The last death hid the row; a new life shows it again.
        indicatorManager->SetTemporarilyHidden(false);
    }
    RefreshStatusIndicatorVisibility();
}

void EnemyBody::Start() {
    if (isPassiveEventEnemy) ConfigurePassiveEventPatrol();
    if (isSpecialEnemy) BeginSpecialEnemyFlee();
    if (isElite) {
        engine::Vector3 s = transform().localScale();
        maxScale = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
        minScale = maxScale * 0.5f;
        // Keeps the signs, unlike the two limits. A scale of (-2, 2, 1) gives a maxScale of (2, 2,
        // 1), a minScale of (1, 1, 0.5) and a target that is still mirrored.
        currentTargetScale = s;
        baseAttackRate = attackRate;
        baseAnimSpeed = AnimatorSpeed();
    }
}

void EnemyBody::OnDisable() {
    LiveFlag::Touch(gameObject()->GetInstanceID());
    if (TargetManager::Instance) TargetManager::Instance->HandleTargetUnavailable(this);
    PetPassiveRuntime::ClearEnemy(this);
    StopAllRoutines();
    engine::Tween::Kill(this);
    engine::Tween::Kill(gameObject());
    isSpawning = false;
    isMovingToPosition = false;
    SetVelocity({});
    hearsProfile_ = false;
    EnemyRegistry::UnregisterEnemy(this);
    ResetEternalPhaseState();
    ResetEternalEnrage();
    ClearTwinLink();
    // Listeners belong to one life; kept, they would also be called for the death of the next
    // enemy that uses this object.
    OnEnemyDeath.Clear();
    deathEventSent = false;
}

void EnemyBody::OnDestroy() {
    hearsProfile_ = false;
    profileSub_.Reset();
    EnemyRegistry::UnregisterEnemy(this);
}

// A copied reference still points at the template's parts. Mapping turns it to the matching part
// of the copy, so that an enemy does not drive the template's bar, icons or burn effect.
void EnemyBody::OnCloned(const engine::CloneMap& map) {
    healthBar = map.Map(healthBar);
    indicatorManager = map.Map(indicatorManager);
    burnEffect = map.Map(burnEffect);
    // Found again on the copy: a template's own renderer and animator are not the copy's.
    sprite_ = {};
    animator_ = {};
}

// --- health set-up ---------------------------------------------------------------

engine::Routine EnemyBody::InitializeHealthBar() {
    // The frame's wait gives whoever spawned the enemy time to set its kind or a health override
    // after OnEnable has reset it.
    co_await engine::NextFrame{};
    BigDouble h;
    // The first kind that matches decides, so a boss that is also flagged elite is scaled from its
    // boss health.
    if (isBoss) {
        // ResetForSpawn has just restored the common base speed, so the boss value must replace it
        // here, ahead of RecalculateSpeed below.
        speed = bossSpeed;
        bossHealth = ScaleHealth(_baseBossHealth);
        h = bossHealth;
    } else if (isElite) {
        eliteHealth = ScaleHealth(_baseEliteHealth);
        h = eliteHealth;
    } else if (isSpecialEnemy) {
        specialEnemyHealth = ScaleHealth(_baseSpecialHealth);
        h = specialEnemyHealth;
    } else if (isEventEnemy) {
        eventHealth = ScaleHealth(_baseEventHealth);
        h = eventHealth;
    } else if (canSplit) {
        splitEnemyHealth = ScaleHealth(_baseSplitHealth);
        h = splitEnemyHealth;
    } else {
        int w = enemySpawner ? enemySpawner->WorldNumber() : 1;
        // Plain walkers have their own growth of 1% per world, starting after world 1: a base of
        // 100 is 100 at world 1 and 102.01 at world 3.
        maxHealth = _baseMaxHealth * BigDouble::Pow(BigDouble(1.01), w - 1);
        h = maxHealth;
    }
    if (introDummyHealthOverrideActive) {
        // The override replaces the scaled value outright and is raised to at least 1, so 0.3
        // becomes 1. It is also written to the kind's own maximum; otherwise the health share
        // would be measured against the scaled one.
        h = introDummyHealthOverride > BigDouble::One ? introDummyHealthOverride : BigDouble::One;
        ApplyHealthOverrideToCurrentType(h);
    }
    currentHealth = h;
    healthInitializedThisSpawn = true;
    TryInitializeTwinThreatSharedHealth();
    RecalculateSpeed();
    // Drawn last, so that the bar is based on the health and maximum as the steps above left them.
    RefreshHealthBar(true);
}

// Despite the callee's name this serves elite, special, event and splitting enemies too. A base of
// 100 at world 10 takes eight factors of 1.6 and two of 1.25, about 6711.
BigDouble EnemyBody::ScaleHealthForWorld(const BigDouble& baseHealth, int world) {
    return EnemyMath::PredictBossHp(world, baseHealth);
}

BigDouble EnemyBody::ScaleHealth(const BigDouble& baseHealth) const {
    int w = enemySpawner ? enemySpawner->WorldNumber() : 1;
    BigDouble h = ScaleHealthForWorld(baseHealth, w);
    // The run's multiplier is held at 0.01 or more, so a zero or negative one still leaves 1% of
    // the health: 500 becomes 5, not 0.
    return h * BigDouble(std::max(0.01f, EternalRunModifierService::GetEnemyHealthMultiplier(isBoss)));
}

void EnemyBody::ApplyHealthOverrideToCurrentType(const BigDouble& health) {
    if (isBoss) bossHealth = health;
    else if (isElite) eliteHealth = health;
    else if (isSpecialEnemy) specialEnemyHealth = health;
    else if (isEventEnemy) eventHealth = health;
    else if (canSplit) splitEnemyHealth = health;
    // Written for every kind, so code that reads the plain maximum sees the override as well.
    maxHealth = health;
}

// Just records the value; InitializeHealthBar applies it when it resumes. A call after that point
// does not change the current spawn's health.
void EnemyBody::SetHealthOverrideForCurrentSpawn(const BigDouble& health) {
    introDummyHealthOverrideActive = true;
    introDummyHealthOverride = health;
}

// --- queries ---------------------------------------------------------------------

bool EnemyBody::IsTargetable() const { return TargetableWhileOn() && isActiveAndEnabled(); }

bool EnemyBody::CanReceiveDoT() const { return !isDead && isActiveAndEnabled(); }

bool EnemyBody::CanRunCoroutines() const { return isActiveAndEnabled(); }

void EnemyBody::RaiseEnemyDeathOnce() {
    if (deathEventSent) return;
    // Set before the event is raised, so a listener that leads back here cannot raise it a second
    // time.
    deathEventSent = true;
    OnEnemyDeath.Raise(gameObject());
}

BigDouble EnemyBody::GetReferenceMaxHealthForRatio() const {
    if (isBoss) return bossHealth;
    if (isElite) return eliteHealth;
    if (isEventEnemy) return eventHealth;
    if (isSpecialEnemy) return specialEnemyHealth;
    if (canSplit) return splitEnemyHealth;
    return maxHealth;
}

float EnemyBody::GetCurrentHealthRatio01() const {
    BigDouble reference = GetReferenceMaxHealthForRatio();
    // A maximum of zero has no meaningful share, so it reads as empty and the division is skipped.
    // Otherwise 30 of 120 gives 0.25, and health above the maximum is clamped to 1.
    if (!(reference > BigDouble::Zero)) return 0.0f;
    return EnemyMath::Share01(currentHealth, reference);
}

float EnemyBody::BossLifeRegenDebuffPerHitPercent() const {
    return engine::Mathf::Clamp(bossLifeRegenDebuffPerHitPercent, 0.0f, 80.0f);
}

void EnemyBody::StartSpawnAnimation() {
    isSpawning = true;
    spawnTimer = 0;
    float r = engine::Random::Range(0.0f, 360.0f);  // used as radians, as the tuning was made
    // The direction has length 1, so this speed covers 0.1 units in spawnDuration seconds: 0.2 per
    // second for a duration of 0.5. The duration must not be zero.
    spawnVelocity = engine::Vector2{std::cos(r), std::sin(r)} * (0.1f / spawnDuration);
}

// The host decides how long the routine can live. OnDisable stops all routines on this enemy, so
// one that must outlast the despawn needs another host. A host that is switched off is refused
// with false.
bool EnemyBody::TryStart(engine::Routine routine, Component* host) {
    Component* target = host ? host : this;
    if (!target->isActiveAndEnabled()) return false;
    target->StartRoutine(std::move(routine));
    return true;
}

bool EnemyBody::CanSpawnSplitChildren() const {
    return enemySpawner && !enemySpawner->IsGameOver();
}

// Resolves again on each call, so a text object that appeared later is still found; the result is
// null while there is none.
EssenceText* EnemyBody::SharedEssenceText() {
    ResolveSharedReferences();
    return S().essenceText.get();
}

void EnemyBody::ReturnToPool() {
    engine::GameObject* self = gameObject();
    if (!self) return;
    PoolManager* pools = PoolManager::Instance;
    // Without a pool manager, or while it is shutting down, there is nowhere to return to, so the
    // object is destroyed.
    if (!pools || PoolManager::IsShuttingDown) {
        engine::Destroy(self);
        return;
    }
    if (GetComponent<PooledId>()) SpawnProfiler::RecordDespawn(self->name(), true);
    pools->ReturnToPool(self);
}
