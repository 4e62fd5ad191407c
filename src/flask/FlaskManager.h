#pragma once
// The soul flask: souls from kills, bosses and time away fill its charges; each charge
// pays one card draw. It sets the soul bank's bounds (souls per charge from expected
// play at the current world and flask level, charges from the level), shows the souls as
// one slider per charge with a glow, a flash and a force field, and answers the soul
// chance of a kill. The eternal slot's flask takes no souls from kills, bosses or time.
//
// Rebuilt with the game scene; the soul bank it feeds survives scene loads.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "flask/FlaskLevelConfig.h"
#include "spells/Spell.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
class Slider;
class Toggle;
class Transform;
}  // namespace engine

class Card;
class SoulBank;
class SpellManager;

class FlaskManager : public SingletonBehaviour<FlaskManager> {
public:
    static constexpr float SoulParticleChancePerHauntingVelliskPoint = 0.01f;

    // What rooms above this floor (or not built yet) answer; an empty one is skipped.
    struct Hooks {
        // The run's soul event: whether it scales particles, and how many it expects to drop.
        std::function<bool()> soulEventScalingActive;
        std::function<int()> expectedSoulEventDrops;
        // A tap on the flask with a full charge, when something else takes the draw.
        std::function<void()> drawRequested;
        // The milestones: true when their three-card intro took this tap.
        std::function<bool()> introSpawnThreeCardsDialogue;
        std::function<void(int)> notifySoulsReleased;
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

    // --- the card draw (FlaskCardDraw.cpp) ---
    float initialCardBatchDelay = 0.42f;
    float cardSpawnInterval = 0;
    float postCardBatchDelay = 0.15f;
    int displayedLevel = 1;
    std::vector<engine::Ref<Card>> spawnedCards;
    std::vector<RaritySpawnChances> eternalRarityChances;
    bool increaseLegendaryChanceForLongChargeDurations = true;
    float lateGameLegendaryChancePercent = 8;
    float legendaryChanceMaxBonusAtMinutes = 60;
    int dragonRerollCost = 1;
    int eternalGoldMinutesCommon = 30, eternalGoldMinutesUncommon = 60, eternalGoldMinutesRare = 120,
        eternalGoldMinutesEpic = 240, eternalGoldMinutesLegendary = 480;
    float spiritMothCardPreviewDuration = 0.7f;
    float spiritMothCardRevealDelay = 0.15f;
    float spiritMothCardFadeDuration = 0.2f;
    engine::Ref<engine::GameObject> spawnPanel;
    engine::Ref<engine::GameObject> legendPanel;
    engine::Ref<engine::Label> legendText;
    engine::Ref<engine::Button> levelLeftButton, levelRightButton;
    engine::Ref<engine::Slider> xpProgressSlider;
    engine::Ref<engine::Label> xpPercentageText;
    engine::Ref<engine::RectTransform> normalcardContainer;
    engine::Ref<engine::RectTransform> gambleCardContainer;
    engine::Ref<engine::GameObject> cardTemplate, eternalCardStatsTemplate, gambleCardTemplate, cardStatsTemplate;
    engine::Ref<engine::GameObject> spawnEffect, mothSpawnEffect;
    engine::Ref<engine::GameObject> flaskObject;
    engine::Ref<engine::RectTransform> inventoryButton;
    engine::Ref<engine::RectTransform> pendingCardSaveTarget;
    engine::Ref<engine::RectTransform> spiritMothCardAnchor, spiritMothCardStartPoint, spiritMothCardDropTarget;
    engine::Ref<engine::Button> rerollButton;
    engine::Ref<engine::GameObject> rerollContainer;
    std::string soulPowerTextPoolKey = "SoulPowerFloatingText";

    // --- the eternal slot's flask (FlaskEternal.cpp) ---
    struct EternalDrawPlan {
        bool Valid = false;
        Rarity BatchRarity = Rarity::Rare;
        bool IsMythicBatch = false;
        int CardCount = 3;
        bool IsLegendarySpellOffer = false;
        std::vector<CardType> CardTypes;
        std::vector<std::string> SpellNames;
        std::vector<bool> SpellUpgrades;
        std::vector<EternalMythicEffect> MythicEffects;
    };
    struct EternalSpellOfferEntry {
        std::string SpellName;
        bool IsUpgrade = false;
    };
    bool eternalUseFixedWorldNumber = true;
    int eternalFixedWorldNumber = 50;
    bool eternalHourlyRefillEnabled = true;
    float eternalHourlyRefillMinutes = 20;
    int eternalRefillChargesPerTick = 1;
    std::optional<engine::DateTime> eternalRefillEndUtc;
    engine::Ref<engine::GameObject> eternalRefillOverlayPanel;
    engine::Ref<engine::Label> eternalRefillCountdownText;
    std::string eternalRefillCountdownPrefix = "+1 charge in ";
    std::string eternalRefillReadyText = "Ready";
    float eternalRefillOverlayHorizontalPadding = 24, eternalRefillOverlayVerticalPadding = 10;
    engine::Vector2 eternalRefillOverlayMinSize{0, 0};
    bool applyEternalRefillOverlayStyle = true;
    engine::Color eternalRefillOverlayColor{0.08f, 0.1f, 0.14f, 0.78f};
    engine::Color eternalRefillCountdownColor{0.98f, 0.95f, 0.86f, 1};
    std::string lastEternalRefillOverlayText;
    bool wasEternalRefillOverlayVisible = false, eternalRefillStyleApplied = false;
    std::vector<EternalMythicEffect> eternalMythicEffects = DefaultEternalMythicEffects();
    int eternalLegendarySpellOptionCount = 3;
    std::vector<float> eternalLegendarySpellRollChances{100, 25, 15, 5};
    std::vector<SpellRef> eternalFirstRollLegendarySpellPool;
    float eternalLegendaryMythicChancePercent = 25;
    float eternalCommonRollMultiplier = 1, eternalUncommonRollMultiplier = 1.1f, eternalRareRollMultiplier = 1.25f,
          eternalEpicRollMultiplier = 1.4f, eternalLegendaryRollMultiplier = 1.6f;
    int eternalLegendarySpellRollIndex = 0;
    int eternalLegendaryCount = 0;

    static std::vector<EternalMythicEffect> DefaultEternalMythicEffects();
    // The world eternal cards roll their values at: a fixed world in the eternal slot.
    int GetEternalStatWorldNumber(int fallbackWorld) const;
    void GrantEternalCharges(int charges);
    void GrantEternalFullRefill();
    int GetEternalMaxSoulTotal() const;
    int GetEternalOpeningSoulTotal() const;
    bool IsEternalSoulBankFull() const;
    void SyncEternalRefillTimerWithChargeState();
    void TickEternalHourlyRefill();
    void TickEternalHourlyRefill(engine::DateTime now);
    // "19:05", "01:02:03".
    static std::string FormatRemainingCountdown(engine::TimeSpan remaining);
    void NormalizeEternalMythicEffectsConfig();
    int EternalLegendaryCount() const { return eternalLegendaryCount; }
    bool TryGetTimeUntilEternalDrawChargesFull(int missingSouls, engine::TimeSpan& time, engine::DateTime now) const;
    void UpdateEternalRefillOverlay(engine::DateTime now);
    void ResizeEternalRefillOverlayToText(bool force);
    void ClearEternalRefillTimer();
    void LoadEternalRefillTimer();
    static engine::DateTime EternalNow();

    EternalDrawPlan BuildEternalDrawPlan();
    bool TryRollLegendarySpellOffer(std::vector<EternalSpellOfferEntry>& offers);
    bool TryBuildLegendarySpellOffers(SpellManager* sm, std::vector<EternalSpellOfferEntry>& offers);
    std::vector<SpellRef> FilterLegendarySpellPool(const std::vector<SpellRef>* source, SpellManager* sm,
                                                   bool onlyLocked) const;
    static void AddUniqueOffersFromPool(std::vector<EternalSpellOfferEntry>& offers, const std::vector<SpellRef>& pool,
                                        bool asUpgrade, int targetCount);
    static void FillOffersWithRandom(std::vector<EternalSpellOfferEntry>& offers, const std::vector<SpellRef>& pool,
                                     bool asUpgrade, int targetCount);
    float GetLegendarySpellOfferChanceForCurrentRoll() const;
    void AdvanceLegendarySpellOfferRoll();
    Rarity RollEternalFunRarity(bool& isMythicBatch);
    static std::vector<CardType> RollEternalCardTypes(int count, bool forceSpellOnly);
    std::vector<EternalMythicEffect> BuildMythicEffects(int count) const;
    EternalMythicEffect RollRandomMythicEffect() const;
    float GetEternalRollMultiplier(Rarity rarity) const;
    float GetEternalMythicChanceForLevel(int levelIndex) const;
    template <class T>
    static void ShuffleList(std::vector<T>& list) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i)
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(engine::Random::Range(0, i + 1))]);
    }
    // Sets a fresh card view up for slot `slot` of the batch's plan.
    void PrepareCardFromPlan(Card* card, const EternalDrawPlan& plan, int slot, const std::vector<StatType>& usedStats);
    void CountEternalSpellOffer(const EternalDrawPlan& plan);
    void LoadEternalLegendaryCounters();

    // --- the draw screen around the cards (FlaskDrawPanel.cpp) ---
    engine::Ref<engine::GameObject> loadoutTabBar;
    std::vector<engine::Ref<engine::Toggle>> loadoutTabToggles;
    std::map<const engine::Toggle*, std::string> loadoutTabDefaultLabels;
    engine::Color toggleOnColor{1, 1, 1, 1}, toggleOffColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color toggleOnTextColor{1, 1, 1, 1}, toggleOffTextColor{0.7f, 0.7f, 0.7f, 1};
    engine::Color bossTabTextColor{1, 0.65f, 0.2f, 1};
    engine::Ref<engine::Toggle> equippedPreviewToggle, xpPanelToggle;
    engine::Ref<engine::GameObject> equippedPreviewPanel, xpPanelContainer;
    engine::Ref<engine::RectTransform> equippedPreviewContainer;
    bool equippedPreviewVisible = false;
    float cardPanelLiftYWhenEquippedToggleOpen = 0, cardPanelLiftYWhenSpawnChancesToggleOpen = 0;
    std::vector<engine::Ref<engine::GameObject>> uiFadeTargets;
    float uiFadeDelay = 0.15f, uiFadeDuration = 0.35f;
    bool adaptCardSelectionLayoutForTablet = true;
    float tabletPortraitAspectThreshold = 0.6f;
    float tabletMinShortSidePixels = 700;
    float tabletCardLevelPanelScale = 0.6168688f;
    float tabletCardLevelPanelLeftOffset = 87.62964f;
    float tabletRerollContainerTopOffset = 1516;
    engine::Ref<engine::RectTransform> cardLevelPanelRect, rerollContainerRect;
    bool useThreeCardPortraitLayout = true;
    float portraitCardScale = 1;
    engine::Ref<engine::RectTransform> portraitTopSlot, portraitBottomLeftSlot, portraitBottomRightSlot;

    static const RaritySpawnChances& DefaultChances();
    static engine::Color RarityColor(Rarity rarity);
    // "808080": each channel rounded to 0..255, two upper-case digits.
    static std::string ColorToHex(engine::Color color);
    // "12.50%"; below 0 reads 0.00%.
    static std::string FormatDrawRateChance(float chance);
    // "0min", "30min", "1h", "1h 30min".
    static std::string FormatGoldDuration(int totalMinutes);
    int GetGoldMinutesForRarity(Rarity rarity) const;

    // The rarity roll.
    RaritySpawnChances GetRarityChancesForLevel(int levelIndex) const;
    RaritySpawnChances BuildEffectiveRarityChancesForLevel(int levelIndex, const RaritySpawnChances* source) const;
    static void RemoveChanceFromLowerRarities(RaritySpawnChances& chances, float amount);
    // Takes what it can from the chance; returns what is still to be taken.
    static float RemoveChance(float& chance, float amount);
    float GetLegendaryBaseChanceForCurrentDraw() const;
    static bool HasRarityUnlocked(const FlaskLevelConfig& config, Rarity rarity);
    Rarity GetRandomRarityWithPityAndLevel();
    void ApplyLegendaryPityBonusIfNeeded(bool legendaryDrawn, float baseLegendaryForLevel);
    int CurrentLevelIndex() const;

    // The draw.
    void SpawnCards();
    bool TryBeginCardDraw(bool playSpawnEffect, int& previousTotal, bool consumeSouls,
                          bool allowDuringSpiritMothAnimation, bool hideFlaskDuringDraw);
    engine::Routine SpawnCardsRoutine(int generation);
    void ShowSpawnPanel();
    void HideSpawnPanel();
    void ClearCardContainers();
    void ShowNotEnoughSoulsTooltip();
    void PlaySpawnEffect();
    void UpdateLegendUI(int levelToShow);
    void UpdateXPProgressText();
    void CheckForLevelUp();
    void ShowLevelUpText();
    void ResolveManualSpawnIfNeeded();
    static void RestartParticleSystem(engine::GameObject* effect);
    bool IsSpawnPanelOpen() const;
    // Each draw's number: steps of an earlier draw leave a later one's flags and cards alone.
    int DrawGeneration() const { return drawGeneration_; }

    // Keeping, the gamble card, the reroll.
    void SaveSelectedCard();
    void RedeemGoldCard(Card* goldCard);
    engine::Routine AnimateAndResolveGambleCard(engine::Ref<Card> gambleCard, bool isSuccess);
    engine::RectTransform* ResolveGambleAnimationTarget() const;
    void SpawnSoulPowerGainText(const engine::BigDouble& amount);
    void DealGambleCard(const engine::BigDouble& totalSoulPower);
    Card* CurrentGambleCard() const;
    void OnRerollButtonClicked();
    engine::Routine RerollUnlockedCards(int generation);
    engine::Routine SpawnCardsIntoSlots(int generation);
    engine::GameObject* ResolveSpawnCardTemplate(bool isEternal) const;

    // The Spirit Moth's free draw.
    engine::Routine RunSpiritMothAutoDrawSequence(float previewDurationOverride, float revealDelayOverride);
    engine::RectTransform* PrepareSpiritMothAutoCard(Card* card);
    engine::RectTransform* ResolveSpiritMothAnchor();
    static Card* GetRandomSpawnedCard(const std::vector<engine::Ref<Card>>& cards);
    void AbortSpiritMothAutoDraw();
    void PlayMothSpawnEffect();

    // The draw screen's pieces.
    void InitLoadoutTabToggles();
    void RefreshLoadoutTabUI();
    void HideLoadoutTabsForEternal();
    void SelectLoadout(int loadout);
    void InitViewToggles();
    void HandleXPPanelToggle(bool on);
    void HandleEquipPreviewToggle(bool on);
    void ToggleEquippedPreview();
    void PopulateEquippedPreview();
    void OpenXPPanel();
    void ResetViewToggles(bool includeLevelPanel);
    void UpdateToggleVisibility();
    void RefreshCardPanelLiftPosition();
    static bool ShouldUseTabletCardSelectionLayout(bool adapt, int width, int height, float minShortSide,
                                                   float aspectThreshold);
    bool ShouldUseTabletCardSelectionLayout() const;
    void ApplyCardSelectionResponsiveLayout();
    void RefreshCardSelectionResponsiveLayoutIfNeeded();
    bool CanUseThreeCardPortraitLayout() const;
    bool ShouldUsePortraitLayoutForTotalCount(int cards) const;
    void ApplyLayoutToCard(Card* card, int slot, bool portrait);
    void ApplyCardScale(Card* card, bool portrait, bool animate);
    void RefreshSpawnedCardLayout();
    void PrepareFadeTargets();
    void StartFadeInUI();
    void StopFadeInUI();
    void UpdateRerollButtonState(int dragonEssences);
    void DecreaseLevel();
    void IncreaseLevel();

    // Raised when a tap starts a draw, and when that draw is settled.
    static engine::Event<>& ManualCardSpawnStarted();
    static engine::Event<>& ManualCardSpawnResolved();

    // --- souls in ---
    // One soul particle's grant.
    void AddSoul();
    // The boss's souls at once.
    void AddSoulsFromBoss();
    // Souls counted into the flask over 1.42 s (boss kills, time away).
    engine::Routine AnimateAddSouls(int amount);
    void GrantFullDrawChargeReward();

    // --- the drop chance, boss souls, time away ---
    static float CalculateEffectiveSoulParticleChance(float baseChance, float maxBeforeFlask,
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
    void Start() override;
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

    void BeginEternalRefillTimer(engine::DateTime now);
    void EnsureEternalRefillTimer(engine::DateTime now);
    void SaveEternalRefillTimer();
    void InitEternalFlaskOnCreate();
    engine::TimeSpan EternalRefillInterval() const;
    engine::Routine FadeInUIRoutine();
    engine::Routine ProgressBarRoutine(int target);
    void SubscribeDrawScreen();
    void UnsubscribeDrawScreen();
    int CurrentDragonEssences() const;
    void FlyKeptCard(Card* card);

    engine::Subscription loadoutSub_, bossLoadoutSub_, essenceSub_;
    engine::SubscriptionSet drawBindings_, tabBindings_;
    engine::RoutineHandle uiFadeInRoutine_;
    engine::Vector2 cardPanelBasePosition_{0, 0};
    bool hasCardPanelBase_ = false;
    engine::Vector3 cardLevelPanelBaseScale_{1, 1, 1};
    engine::Vector2 cardLevelPanelBaseOffsetMin_{0, 0};
    engine::Vector2 rerollContainerBaseOffsetMax_{0, 0};
    bool hasCardLevelPanelBase_ = false, hasRerollContainerBase_ = false;
    int lastLayoutWidth_ = -1, lastLayoutHeight_ = -1;
    int drawGeneration_ = 0;
    Rarity batchRarity_ = Rarity::Rare;  // the eternal plan's, for the gold card
    engine::Ref<engine::RectTransform> mainCanvasRect_;
    SoulBank* bank_ = nullptr;
    engine::Subscription sliderSub_, presentationSub_, modifierSub_, clickSub_;
    engine::TweenHandle fadeOutTween_, alphaTween_, brightnessSequence_;
    bool globeShown_ = false;
    bool duplicate_ = false;
};
