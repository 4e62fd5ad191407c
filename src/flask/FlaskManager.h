#pragma once
// The soul flask: souls from kills, bosses and time away fill its charges; each charge
// pays one card draw. It sets the soul bank's bounds (souls per charge from expected
// play at the current world and flask level, charges from the level), shows the souls as
// one slider per charge with a glow, a flash and a force field, and answers the soul
// chance of a kill. The eternal slot's flask takes no souls from kills, bosses or time.
//
// Rebuilt with the game scene; the soul bank it feeds survives scene loads.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "flask/FlaskLevelConfig.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Slider;
}  // namespace engine

class CastleFlaskStats;
class SoulBank;

class FlaskManager : public SingletonBehaviour<FlaskManager> {
public:
    static constexpr float SoulParticleChancePerHauntingVelliskPoint = 0.01f;
    static constexpr const char* SoulBloomStatId = "soul_bloom";
    static constexpr const char* SoulParticleChanceStatId = "soul_particle_chance";

    // What rooms above this floor (or not built yet) answer; an empty one is skipped.
    struct Hooks {
        // The run's soul event: whether it scales particles, and how many it expects to drop.
        std::function<bool()> soulEventScalingActive;
        std::function<int()> expectedSoulEventDrops;
        // The castle of the scene, for the offline soul chance.
        std::function<CastleFlaskStats*()> castle;
        // A tap on the flask with a full charge: the card draw.
        std::function<void()> drawRequested;
    };
    static inline Hooks hooks;

    // --- pacing and capacity ---
    bool useDynamicSoulChargeCapacity = true;
    float expectedWavesPerMinute = 3.25f;
    float expectedSoulDropChance = 0.2f;
    float expectedWavesPerBossCycle = 4;
    bool includeBossSoulRewardsInChargePacing = true;
    int minimumSoulChargeCapacity = 2;
    float dynamicSoulCapacityRefreshInterval = 1;
    std::vector<float> defaultMinutesPerChargeByLevel{0.5f, 1.5f, 3, 5, 8, 12, 18, 25, 35, 45, 60, 60, 60};
    float bossSoulRewardStartPercent = 50;
    float bossSoulRewardMinimumPercent = 1;
    float bossSoulRewardDecayPercentPerWorldNumber = 1;
    std::vector<FlaskLevelConfig> levelConfigs;
    int currentLevel = 1;
    int spawnCounterThisLevel = 0;
    int unlockedSlots = 1;
    int lastDynamicSoulCapacityWorldNumber = -1;
    int lastDynamicSoulCapacityLevel = -1;
    float lastDynamicSoulCapacityMinutes = -1;
    float dynamicSoulCapacityRefreshTimer = 0;
    int eternalMaxSoulBankCharges = 4;
    float legendaryPityBonusPercent = 0;

    // --- soul events ---
    bool scaleSoulEventParticlesByChargeCapacity = true;
    float soulEventTargetChargeProgress = 1;
    int soulEventFallbackExpectedSoulDrops = 60;
    float soulEventParticleGrantCarry = 0;

    // --- the gauge (scene objects; any may be missing) ---
    engine::Ref<engine::Slider> soulSlider;
    std::vector<engine::Ref<engine::Slider>> sideSliders;  // each under its own parent, shown while its charge exists
    engine::Ref<engine::Button> sliderButton;
    engine::Ref<engine::GameObject> globeFullEffect;
    engine::Ref<engine::GameObject> soulForceField;
    bool forceFieldIsActive = true;
    engine::Ref<engine::Image> soulFeedbackImage;
    float baseAlpha = 1.0f / 255.0f;
    float flashAddition = 9.0f / 255.0f;
    float currentAddedAlpha = 0;
    float fadeInDuration = 0.2f, waitBeforeFade = 0.4f, fadeOutDuration = 0.4f;
    engine::Ref<engine::Image> brightnessFeedbackImage;
    float flashBrightnessAddition = 40.0f / 255.0f;
    engine::Color baseBrightnessColor{160.0f / 255.0f, 160.0f / 255.0f, 160.0f / 255.0f, 1};
    engine::Color _targetFullBrightnessColor{224.0f / 255.0f, 224.0f / 255.0f, 224.0f / 255.0f, 1};
    bool _isBrightnessLockedWhite = false;
    engine::Vector2 notEnoughSoulsTooltipOffset{0, 0};
    bool isSpawning = false;
    int spiritMothAnimationLockDepth = 0;
    bool manualSpawnInProgress = false;
    bool enableLegacyFlaskOnboardingPointer = false;
    engine::Ref<engine::GameObject> pointerTemplate;
    engine::Ref<engine::RectTransform> pointerAnchor;
    engine::Ref<engine::GameObject> pointerInstance;
    bool wantsOnboardingPointer = false;
    // The scene's buttons around the flask (its buff panel's opener).
    engine::SubscriptionSet sceneBindings;

    // Raised when a tap starts a draw, and when that draw is settled.
    static engine::Event<>& ManualCardSpawnStarted();
    static engine::Event<>& ManualCardSpawnResolved();

    // --- souls in ---
    // One soul particle's grant.
    void AddSoul();
    // The boss's souls at once.
    void AddSoulsFromBoss();
    // The boss's souls, animated (instant for now).
    engine::Routine AnimateAddSouls(int amount);
    void GrantFullDrawChargeReward();

    // --- the drop chance, boss souls, time away ---
    static float CalculateEffectiveSoulParticleChance(float baseChance, const CastleFlaskStats* castle,
                                                      float maxBeforeFlask,
                                                      std::optional<float> flaskMultiplierOverride);
    float GetBossSoulRewardPercent01ForWorld(int world) const;
    float GetBossSoulRewardPercentForCurrentWorld() const;
    int GetBossSoulRewardForCurrentWorld();
    float GetExpectedSoulIncomePerMinute(int world) const;
    double GetExpectedOfflineSoulIncomePerMinute(bool includeTemporarySoulChance) const;
    int CalculateOfflineSoulsForMinutes(double minutesAway, float efficiency, double temporarySoulChanceMinutes);
    bool TryGetTimeUntilDrawChargesFull(engine::TimeSpan& time);

    // --- charges, capacity, level ---
    bool CanAffordCardSpawn(int total) const;
    bool HasAvailableDrawCharge() const;
    bool AreDrawChargesDepleted() const { return !HasAvailableDrawCharge(); }
    bool IsGambleCardUnlocked() const;
    static bool IsEternalWaveActive();
    static bool HasAscendedOnce();
    bool ShouldUseDynamicSoulChargeCapacity() const;
    float GetCurrentMinutesPerCharge() const;
    int GetMaxVisibleSoulBankSlots() const;
    void SavePityBonus();
    void UnlockNextCharge();
    void ResetForPrestige();

    int GetPacingWorldNumber() const;
    int GetExpectedWaveEnemyKillCount(int world, int wave) const;
    float GetExpectedEnemyKillsPerMinute(int world) const;
    float GetMinutesPerChargeForLevelIndex(int index) const;
    int CalculateDynamicSoulChargeCapacity(int index) const;
    int RoundSoulChargeCapacity(double raw) const;
    int GetSoulChargeCapacityForLevelIndex(int index) const;
    void SetSoulChargeCapacity(int capacity, bool updateUi);
    void UpdateSliderMaxValueForLevel();
    void RefreshDynamicSoulCapacityIfNeeded(bool force);
    int GetTotalSlotsForLevel(int level) const;
    int GetEffectiveSoulBankMaxSlots(int baseSlots) const;
    void ApplyChargesForCurrentLevel(bool clampTotal, bool updateUi);

    // --- the gauge ---
    void ApplySliderMaxValues();
    void UpdateAllSliders(int total);
    void HandleSliderChanged(int total) { UpdateSoulPresentationForTotal(total, true); }
    void UpdateSoulPresentationForTotal(int total, bool updateButton);
    void UpdateGlobeSpawnEffect(int total);
    std::string GetSoulsTooltipText() const;
    void UpdateForceFieldState();
    void FlashSoulFeedback();
    void SetSliderButtonInteractable(bool interactable);
    void BeginSpiritMothAnimationLock();
    void EndSpiritMothAnimationLock();
    bool IsBusy() const { return isSpawning || spiritMothAnimationLockDepth > 0; }
    bool IsCardDrawLockedBySpiritMoth() const { return spiritMothAnimationLockDepth > 0; }
    bool IsManualCardSpawnInProgress() const { return manualSpawnInProgress; }
    bool IsPointerActive() const;
    engine::Routine DelayedUpdateSliders(float seconds);
    // A tap on the flask: a draw with a full charge, else the fill in percent (normal slot).
    void OnFlaskTapped();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    int GetCollectedSoulParticleGrant();
    void SubscribeToBank();
    void UnsubscribeFromBank();
    void ApplySpiritMothLockVisuals();
    void RefreshTooltip();
    void ShowPointer();
    void RemovePointer();
    void SyncPointerOwnership();
    engine::Transform* TooltipAnchor();

    SoulBank* bank_ = nullptr;
    engine::Subscription sliderSub_, presentationSub_, modifierSub_, clickSub_;
    engine::TweenHandle fadeOutTween_, alphaTween_, brightnessSequence_;
    bool globeShown_ = false;
    bool duplicate_ = false;
};
