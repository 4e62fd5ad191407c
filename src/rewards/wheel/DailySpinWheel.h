/*
 * Keeps the reward wheel's slots, scene bindings, saved state and motion settings in one
 * component, mostly as public fields that a scene builder fills in before the component is
 * activated. Static entry points take ticket and unlock rewards, while the instance methods handle
 * the panel, the spins and the award. Spinning and announcing run as separate routines with their
 * own handles, and both work from the same slot list, so an index picked for a spin has to keep
 * meaning the same slot until its reward has been shown.
 */
#pragma once
// The reward wheel: spin tickets (from quest rewards) buy spins; a spin picks a slot by
// weight, turns the wheel onto it with eased curves, a landing jitter, a late wobble and a
// spring pointer that ticks at every peg, then pays the slot and pops its announcement.
// A second press mid-spin finishes it at once. Everything runs on unscaled time.
// Hidden and unusable in the eternal slot. Tickets and the open button are kept in the
// current slot's store, so quest rewards reach them whether or not a wheel is on screen.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "economy/EconomySaveKeys.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class ParticleSystem;
class RectTransform;
}  // namespace engine

class DailySpinWheel : public SingletonBehaviour<DailySpinWheel> {
public:
    // These names alias EconomySaveKeys, so the key text lives in one place. Changing a key's text
    // there leaves values already saved under the old text unread.
    static constexpr std::string_view TicketBalanceKey = EconomySaveKeys::SpinTicketBalance;
    static constexpr std::string_view OpenPanelUnlockedKey = EconomySaveKeys::SpinOpenPanelUnlocked;
    static constexpr std::string_view LastRewardKey = EconomySaveKeys::SpinLastRewardId;
    static constexpr std::string_view LastRewardSummaryKey = EconomySaveKeys::SpinLastRewardSummary;
    static constexpr std::string_view SpinsUsedKey = EconomySaveKeys::SpinSpinsUsed;
    static constexpr std::string_view LastResetKey = EconomySaveKeys::SpinLastResetUtc;
    static constexpr std::string_view LastSpinTicketRewardResetKey = EconomySaveKeys::SpinLastTicketRewardResetUtc;
    static constexpr float PointerPegWrapThreshold = 0.0001f;

    // The numbers are part of the data format: the "type" of a slot in wheel.json is cast straight
    // to this enum. Append new kinds at the end, because renumbering would turn existing slots
    // into other rewards.
    enum class RewardType { SoulShards = 0, SpinTickets = 1, SummoningScrolls = 2, BondingStones = 3, GoldMinutes = 4,
                            AwakeningStones = 5 };
    enum class SpinCurveMode { SinglePrimary = 0, RandomPick = 1, RandomBlend = 2 };

    // The defaults form a complete slot, 100 SoulShards at weight 1, which the scene part uses by
    // itself when the data gives no usable list. The scene references start out empty and are
    // filled once the wedges have been built.
    struct RewardSlot {
        std::string id = "reward";
        engine::Ref<engine::RectTransform> segmentRoot;
        engine::Ref<engine::Image> icon;
        std::string iconSpriteOverride;
        engine::Color iconColor = engine::Color::White();
        engine::Ref<engine::Label> amountLabel;
        RewardType rewardType = RewardType::SoulShards;
        int rewardAmount = 100;
        // Relative to the other slots, not a percentage: if weights 1, 1 and 2 are used as they
        // stand, the third slot takes 2 of 4 parts, or half the spins.
        float weight = 1;

        std::string GetDisplayLabel() const;
        std::string GetSummary() const;
        std::string GetAnnouncementText() const { return GetSummary(); }
        static std::string FormatGoldDurationLabel(int totalMinutes);
    };

    static const char* RewardTypeName(RewardType type);
    // The default curves are handed out by const reference and copied into the members below, so a
    // wheel can be given another curve without touching the shared default.
    static const engine::AnimationCurve& DefaultSpinCurve();
    static const engine::AnimationCurve& DefaultSpinCurveAlt();
    static const engine::AnimationCurve& DefaultRewardScaleCurve();
    static const engine::AnimationCurve& DefaultRewardAlphaCurve();
    static const engine::AnimationCurve& DefaultSurpriseCurve();

    // --- content and bindings ---
    std::vector<RewardSlot> rewardSlots;
    // The whole wheel screen, which is a separate object from the one carrying this component.
    // Hiding it therefore leaves the component active.
    engine::Ref<engine::GameObject> panelRoot;
    engine::Ref<engine::Button> openPanelButton, spinButton, closeButton;
    engine::Ref<engine::RectTransform> wheelGraphic;
    engine::Ref<engine::Label> spinsRemainingLabel, lastRewardLabel;
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> spinSfx, rewardSfx;
    // Sprite names, looked up by text. BondingStoneSymbol and AwakeningSoulPowerIcon are drawn and
    // registered by the scene part under exactly these names, so rename both sides together.
    std::string soulShardsIcon = "SoulShardCurrency", spinTicketIcon = "TicketSymbol", summoningScrollIcon,
                bondingStoneIcon = "BondingStoneSymbol", awakeningStoneIcon = "AwakeningSoulPowerIcon",
                goldTimeIcon = "goldcoin_0";
    float rewardIconScaleMultiplier = 1.8f;
    float goldIconScaleMultiplier = 0.5f;

    // --- state ---
    int ticketBalance = 0;
    bool isOpenPanelUnlocked = false;
    std::string lastRewardId, lastRewardSummary;
    bool isSpinning = false, quickSpinRequested = false;
    int spinsUsedToday = 0;
    // MinValue sorts before any later date, so a comparison with a real reset time finds a fresh
    // wheel older than it.
    engine::DateTime lastResetUtc = engine::DateTime::MinValue;
    engine::DateTime lastSpinTicketRewardResetUtc = engine::DateTime::MinValue;

    // --- motion settings ---
    engine::AnimationCurve spinCurvePrimary = DefaultSpinCurve();
    engine::AnimationCurve spinCurveSecondary = DefaultSpinCurveAlt();
    SpinCurveMode spinCurveMode = SpinCurveMode::RandomPick;
    float spinCurveBlendRandomness = 1;
    float spinDurationSeconds = 4.5f;
    int minExtraRevolutions = 3, maxExtraRevolutions = 5;
    float landingJitterRatio = 0.03f;
    engine::AnimationCurve surpriseCurve = DefaultSurpriseCurve();
    float surpriseDegrees = 12;
    float surpriseChance = 1;
    bool surpriseRandomDirection = true;
    float surpriseDirection = 1;
    engine::Ref<engine::RectTransform> pointer;
    float pointerMaxDeflection = 18, pointerSpringStrength = 55, pointerDamper = 9, pointerRestAngle = 0;
    float pointerHitImpulse = 160, pointerImpulseSpeedScale = 0.0025f, pointerImpulseDirection = -1;
    float pointerSettleDuration = 0.75f;
    float bounceBaseVolume = 0.85f, bounceSpeedVolumeScale = 0.45f;
    float bounceBasePitch = 1, bounceSpeedPitchScale = 0.35f, bounceMinPitch = 0.95f, bounceRandomPitchJitter = 0.03f;
    int bounceAccentEvery = 6;
    float bounceAccentVolumeMul = 1.25f, bounceAccentPitchMul = 0.95f;
    float rewardAnnouncementDuration = 1.8f;
    engine::AnimationCurve rewardAnnouncementScaleCurve = DefaultRewardScaleCurve();
    engine::AnimationCurve rewardAnnouncementAlphaCurve = DefaultRewardAlphaCurve();
    engine::Ref<engine::RectTransform> rewardAnnouncementRoot;
    engine::Ref<engine::Label> rewardAnnouncementLabel;
    engine::Ref<engine::PanelGroup> rewardAnnouncementCanvasGroup;
    engine::Ref<engine::ParticleSystem> rewardAnnouncementParticles;
    engine::Vector3 rewardAnnouncementBaseScale{1, 1, 1};
    // What varies from spin to spin is kept in fields because EvaluateSpinProgress is const and
    // receives nothing but the time. The values must stay put while a spin runs, or the wheel
    // would jump from one curve to another.
    bool useSecondaryCurveThisSpin = false;
    float blendTThisSpin = 0;
    int bounceCount = 0;
    // The last tick's sound, as played.
    float lastTickVolume = 0, lastTickPitch = 0;

    // --- statics: quest rewards ---
    static void AddTicketsStatic(int amount);
    static void UnlockOpenPanelFromQuestStatic();

    // --- spins ---
    void RequestSpin();
    void TogglePanel();
    void ShowPanel(bool refresh);
    void HidePanel(bool stopEffects);
    // Clamps on reading: a stored balance of -2 reads as 0, while the field itself keeps -2. Code
    // that needs a usable count should come through here instead of reading ticketBalance.
    int TicketBalance() const { return ticketBalance < 0 ? 0 : ticketBalance; }
    // Both names below give the ticket count, so 3 tickets means 3 from either. spinsUsedToday
    // does not enter into them.
    int SpinsRemaining() const { return TicketBalance(); }
    int SpinsQuotaRemaining() const { return TicketBalance(); }
    void AddTicketsInternal(int amount);
    void ConsumeTickets(int amount);
    bool CanSpin() const;
    bool IsPanelVisible() const;
    const std::vector<RewardSlot>& RewardSlots() const { return rewardSlots; }
    int GetRandomRewardIndex() const;
    static float GetEffectiveSlotWeight(const RewardSlot* slot);
    void Award(const RewardSlot* slot);
    void ValidateSettings();

    void LoadState();
    void SaveState();
    void RefreshUI();
    void RefreshSegments();
    void UpdateSpinButtonState();
    static bool IsEternalSlot();

    // --- motion ---
    engine::Routine SpinRoutine();
    float EvaluateSpinProgress(float normalizedTime) const;
    // The caller owns deflection, velocity and previousPegProgress and has to pass the same
    // variables on each step. Fresh ones would restart the spring and lose track of the last peg
    // passed.
    void UpdatePointerSpring(float deltaTime, float segmentAngle, float normalizedWheelAngle, float& deflection,
                             float& velocity, float& previousPegProgress, float angularSpeed);
    void ResetPointer();
    void ShowRewardAnnouncement(const RewardSlot* slot);
    void StopRewardAnnouncement(bool deactivateRoot);
    void CacheRewardAnnouncementBaseScale();
    void UpdateRewardAnnouncementVisuals(float normalizedTime);
    void PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip);
    static float Repeat(float a, float m);
    float WheelAngle() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Takes an index because a routine outlives the call that starts it. A slot pointer would
    // dangle if rewardSlots were reallocated in between, while an index can be looked up again.
    engine::Routine AnnouncementRoutine(int slotIndex);
    void SetWheelAngle(float angle);
    const std::string& DefaultSpinLabel();

    engine::RoutineHandle spin_, announcement_;
    engine::SubscriptionSet buttons_;
    double nextRefresh_ = 0;
    // A separate flag, since an empty string could itself be the label that was read.
    bool defaultLabelRead_ = false;
    std::string defaultSpinLabel_;
    // TicketBalance() cannot return a negative number, so -1 differs from any real count and a
    // first comparison finds a change.
    int shownTickets_ = -1;
    float wheelAngle_ = 0;
};
