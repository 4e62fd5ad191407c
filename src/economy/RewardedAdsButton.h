#pragma once
// The Shop's free reward buttons (one AdButtonConfig each): free draws of bows, armours,
// spells or pets and timed soul shards, with uses per period, daily (08:00 UTC), weekly
// (Monday 08:00 UTC) or minute-timer resets, a 60-minute cooldown between uses of a
// button allowing several, and ping badges on the buttons and the Shop tab. Counts and
// times are kept per save slot; nothing is read while the cloud snapshot is pending or
// the store is frozen ("Syncing..."). A use is counted only when its receiver took it.
// The game scene builds it (RewardButtonsScenePart.cpp); one is live (Instance).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "economy/AdButtonConfig.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "engine/data/DateTime.h"
#include "engine/math/Vector.h"

namespace engine {
class AudioSource;
}  // namespace engine
class CloudPrefsBridge;

class RewardedAdsButton : public SingletonBehaviour<RewardedAdsButton> {
public:
    static constexpr int adCooldownMinutes = 60;
    static constexpr const char* TimedRewardPingObjectName = "TimedRewardPingSignal";
    static constexpr const char* LegacyPetAdRewardKey = "PetAdReward";
    static constexpr const char* ScopedPetAdRewardKey = "AdsPetReward";
    static constexpr const char* LastResetPrefix = "LastResetTime_";
    static constexpr const char* LastAdPrefix = "LastAdTime_";

    // The receivers: each answers whether it took the grant. Filled by the scene part from
    // the bow, armour, spell and pet managers; the soul shards go to the currency book.
    struct Receivers {
        std::function<bool(int)> drawBows, drawArmors, drawSpells, drawPets;
        std::function<bool(int)> addSoulShards;
        // Why a kind of reward cannot be taken yet, shown on its button, which stays
        // locked meanwhile (pets before summoning opens); empty: it can. Asked every frame.
        std::function<std::string_view(RewardType)> lockedText;
    };
    Receivers receivers;

    std::vector<engine::Ref<engine::Label>> dailyCountdownTexts, weeklyCountdownTexts;
    std::vector<AdButtonConfig> adButtonConfigs;
    int freeCurrencyPingUnlockWorldNumber = 11;
    engine::Ref<engine::GameObject> shopTogglePingSignalGO;
    bool autoResolveShopTogglePingSignal = true;
    bool showTimedCurrencyRewardPing = true;
    engine::Vector2 timedRewardPingAnchor{1, 1};
    engine::Vector2 timedRewardPingAnchoredPosition{-18, -18};
    engine::Ref<engine::AudioSource> audioSource;

    // Tests: the current UTC time and whether it is network time. Empty: trusted time.
    std::function<bool(engine::DateTime& now, bool& secure)> clock;

    // --- rules, also for tests ---
    static std::string ResolveStorageKey(const std::string& configuredKey);
    static std::string GetStorageKey(const AdButtonConfig& cfg) { return ResolveStorageKey(cfg.buttonKey); }
    static engine::DateTime GetNextResetTime(engine::DateTime last, const AdButtonConfig& cfg);
    static int GetRewardAmount(const AdButtonConfig& cfg);
    // The stored instant under key; absent or unreadable (then deleted) gives false;
    // a time later than now reads as now.
    static bool TryReadTimestamp(const std::string& key, engine::DateTime now, engine::DateTime& out);
    static void WriteTimestamp(const std::string& key, engine::DateTime utc);

    // Forgets every button's count and times in the current slot (a new eternal session).
    void ResetForPrestige();
    void OnAdButtonClicked(size_t index);
    void HandleLimits();
    bool ArePrefsReadyNow();
    bool IsPingWanted(size_t index) const;
    // The pending rewarded request's token (0: none).
    uint32_t PendingAdRequestToken() const { return pendingAdRequestToken_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool TryGetCurrentUtc(bool logWarning, engine::DateTime& now, bool& secure);
    void HandleLimitsCore();
    void UpdateCounterText(size_t index, int count, engine::DateTime now, bool secure);
    void UpdateCountdowns(engine::DateTime now, bool secure);
    void SetButtonState(const AdButtonConfig& cfg, bool enabled);
    void DisableButtonsForMissingSecureTime();
    void ApplyPrefsSyncState();
    void RefreshPrefsGateState(bool force);
    bool EnsurePrefsReadyForAccess();
    void PerformAuthoritativeRefresh();
    void MigrateLegacyPetAdRewardKeys();
    std::vector<std::string> CaptureScopedKeysReadyForRawCleanup() const;
    void CleanupLegacyRawPortalPrefs(const std::vector<std::string>& configuredKeys);
    void ShowAd(size_t index);
    uint32_t BeginAdRequest();
    bool TryConsumePendingAdRequest(uint32_t token);
    void GrantAndSaveReward(size_t index);
    bool GrantReward(const AdButtonConfig& cfg);
    std::string_view LockedText(const AdButtonConfig& cfg) const;
    engine::Routine AnimateTextMash(size_t index);
    engine::Routine DailyResetWatcher();
    bool ShouldShowPingForConfig(const AdButtonConfig& cfg) const;
    bool IsPingWorldUnlocked(const AdButtonConfig& cfg) const;
    void SetPing(size_t index, bool on);
    void ApplyDirectPingAggregate(engine::GameObject* badge);
    void ApplyShopTogglePingAggregate();
    engine::GameObject* EnsureTimedRewardPingSignal(size_t index);
    void WireClicks();
    int StoredCount(const std::string& key) const;

    struct PingState {
        bool wanted = false;
        engine::Ref<engine::GameObject> badge;    // the badge it last drove
        engine::Ref<engine::GameObject> runtime;  // made or found at run time
    };
    std::vector<PingState> pings_;
    std::vector<engine::Subscription> clicks_;
    engine::Subscription networkReady_, adLoaded_;
    engine::Task<bool> snapshot_;
    const CloudPrefsBridge* snapshotBridge_ = nullptr;
    bool snapshotTaken_ = false;
    bool hasStarted_ = false;
    bool prefsReady_ = false;
    bool syncingStateShown_ = false;
    bool warnedTime_ = false;
    bool watcherTimedWait_ = false;
    uint32_t nextAdRequestToken_ = 0;
    uint32_t pendingAdRequestToken_ = 0;
    // Scratch of the per-frame labels: no allocation once a text stands.
    std::string keyScratch_, stampScratch_;
};
