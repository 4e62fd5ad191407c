#pragma once
// Earnings for time away: gold, flask souls and a few free bow, armour and spell draws, for
// the normal slot only. Time away runs from the later of the last logout stamp and the last
// claim stamp to now, on the network clock; nothing is paid until that clock has synced.
// The stamps are raw preference keys with the slot in their name (64-bit ticks as text).
// One manager survives scene loads; each game scene's copy hands it that scene's panel.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"

namespace engine {
class Button;
class GameObject;
class Label;
class RectTransform;
}  // namespace engine
struct Bow;
struct Armor;
struct Spell;

class OfflineEarningsManager : public SingletonBehaviour<OfflineEarningsManager> {
public:
    enum class OfflineState { Idle = 0, PendingReward = 1 };
    enum class OfflineItemType { Spell = 0, Bow = 1, Armor = 2 };

    static constexpr float BaseMaxOfflineHours = 6;
    static constexpr float AbsoluteMaxOfflineHours = 24;
    static constexpr float DefaultOfflineEquipmentButtonScale = 0.5f;
    static constexpr std::string_view OfflineV2LastLogoutTicksToken = "OfflineV2_LastLogoutTicks";
    static constexpr std::string_view OfflineV2LastLogoutSecureToken = "OfflineV2_LastLogoutSecure";
    static constexpr std::string_view OfflineV2LastProcessedTicksToken = "OfflineV2_LastProcessedTicks";
    static constexpr std::string_view OfflineV2LastProcessedSecureToken = "OfflineV2_LastProcessedSecure";
    static constexpr std::string_view OfflineV2MigrationCompleteKey = "__offline_v2_migrated__";
    static constexpr std::string_view LegacyLastLogoutKey = "LastLogoutTime";
    static constexpr std::string_view LegacyLastProcessedKey = "LastOfflineProcessedTime";
    static constexpr std::string_view LegacyLastLogoutSecureKey = "LastLogoutSecure";
    static constexpr std::string_view LegacyLastProcessedSecureKey = "LastOfflineProcessedSecure";

    // --- settings ---
    float maxOfflineHours = BaseMaxOfflineHours;
    float offlineSoulChargeEfficiency = 1;
    float offlineRewardRampMinutes = 15;
    float offlineRewardRampStartMultiplier = 0.25f;
    bool requireSecureNetworkTime = true;
    bool autoEnsureNetworkTimeHelper = true;
    bool acceptInsecureBaselineIfCurrentSecure = true;
    float initialSecureWaitTimeoutSec = 6;
    float postCheckRetryWindowSec = 30;
    float offlineEquipmentButtonScale = DefaultOfflineEquipmentButtonScale;
    std::string goldTextPoolKey = "GoldGainText";

    // --- scene bindings ---
    engine::Ref<engine::GameObject> offlineEarningsPanel;
    engine::Ref<engine::Label> idleTimeText, goldEarnedText, soulsEarnedText, claimBonusGoldButtonText;
    engine::Ref<engine::Button> claimGoldButton, claimBonusGoldButton;
    engine::Ref<engine::GameObject> offlineItemContentPanel, offlineItemListContent;
    // One card per drawn item: a label child "Name" and a label child "Badge"; spells use the
    // first, bows and armours the second (drawn at offlineEquipmentButtonScale).
    engine::Ref<engine::GameObject> itemCardPrefab, equipmentCardPrefab;
    engine::Ref<engine::GameObject> mainCanvas;

    // --- the pending result (memory only) ---
    engine::BigDouble calculatedGoldEarned = 0;
    engine::TimeSpan calculatedTimeAway;
    int earnedSouls = 0;
    std::map<std::shared_ptr<const Bow>, int> offlineSpawnedBows;
    std::map<std::shared_ptr<const Armor>, int> offlineSpawnedArmors;
    std::map<std::shared_ptr<Spell>, int> offlineSpawnedSpells;
    OfflineState offlineState = OfflineState::Idle;

    // --- cap ---
    void IncreaseMaxOfflineTime(float additionalHours);
    void ResetMaxOfflineTime() { maxOfflineHours = BaseMaxOfflineHours; }
    float GetEffectiveMaxOfflineHours() const;

    // --- claims ---
    void ClaimOfflineGold() { ProcessOfflineRewards(1); }
    void ClaimOfflineGoldWithBonus() { ProcessOfflineRewards(1.5); }
    // The x1.5 button: through the rewarded-action service (paid a frame later), or at
    // once when there is none. Further presses wait for the pending claim.
    void RequestBonusClaim();
    bool IsBonusClaimPending() const { return bonusClaimPending_; }
    void ProcessOfflineRewards(double goldMultiplier);
    static std::string BuildBonusClaimButtonText() { return "Claim \n<sprite name=\"goldcoin_0\"> +50%"; }

    // --- rules ---
    double GetRampedOfflineRewardMinutes(double minutes) const;
    double GetTemporarySoulChanceRewardMinutes(double rawMinutes, double rewardMinutes) const;
    static int OfflineDrawBatches(double minutes);
    static std::string FormatTimeSpan(engine::TimeSpan span);
    static bool IsEternalWaveMode();

    // --- clock and keys ---
    static engine::DateTime SecureUtcNow();
    static bool HasSecureNetworkNow();
    static std::string GetSlotTag(SaveSlot slot);
    static std::string BuildOfflineV2Key(std::string_view token, SaveSlot slot);
    static int64_t ReadTicksForSlot(SaveSlot slot, std::string_view token);
    static int ReadIntForSlot(SaveSlot slot, std::string_view token, int defaultValue);
    static void WriteTicksForSlot(SaveSlot slot, std::string_view token, int64_t ticks);
    static void WriteIntForSlot(SaveSlot slot, std::string_view token, int value);
    static bool TryParseLongFromRawPrefs(std::string_view key, int64_t& value);
    static bool TryParseIntFromRawPrefs(std::string_view key, int& value);
    static void StampNowForSlot(SaveSlot slot, std::string_view ticksToken, std::string_view secureToken, bool flush);
    static void DeleteLegacyOfflineKeys();
    static void DeleteOfflineV2Keys();
    static void StampCurrentSlotForSwitch();
    void EnsureLegacyOfflineMigrationForActiveSlot();
    void WriteLogoutSecure();

    // --- routines ---
    engine::Routine BootstrapAndCheckOffline();
    engine::Routine WaitForSecureClockReady();
    engine::Routine CheckOfflineEarnings();
    // One pass of the check without the frame's wait at its end.
    void CheckOfflineEarningsNow();

    void AdoptSceneBindingsFrom(const OfflineEarningsManager& other);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

private:
    void WireClaimButtons();
    void HidePanel();
    void SpawnOfflineItems(double minutes);
    void ClearTallies();
    void AdvanceFlaskBuffTimersForOffline(engine::TimeSpan away, engine::DateTime now);
    void StampBothPairs();

    engine::SubscriptionSet buttons_;
    engine::Subscription sceneLoaded_;
    bool duplicate_ = false;
    bool bonusClaimPending_ = false;
    std::string shownBonusText_;
};
