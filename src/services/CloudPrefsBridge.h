#pragma once
// The cloud-save synchroniser of the save store. This build pauses cloud save with a
// build switch: the bridge never connects, loads or uploads, its two start-up signals
// complete at once, the opt-in always reads false and the game runs on the local store.
// What the rest of the game relies on is here: the opt-in keys, the signals, the key
// classes the save store asks about, and account calls that fail with a message.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/CloudSaveAccountRecords.h"
#include "app/save/CloudSaveKeys.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"

class CloudPrefsBridge : public SingletonBehaviour<CloudPrefsBridge> {
public:
    // The build switch: on (paused) unless the settings file's "cloud_save" is "on". Read at
    // its first use and fixed for the run; tests override it, and an engine reset clears that.
    static bool CloudSavePausedForRelease();
    static void SetCloudSavePausedForTests(std::optional<bool> paused);
    static constexpr std::string_view CloudSaveSettingKey = "cloud_save";

    // The bridge's keys (app/save/CloudSaveKeys.h).
    static constexpr auto& CloudSaveOptInPrefKey = CloudSaveKeys::OptIn;
    static constexpr auto& CloudSavePromptDismissedPrefKey = CloudSaveKeys::PromptDismissed;
    static constexpr auto& CloudSaveLastWriteTicksKey = CloudSaveKeys::LastWriteTicks;
    static constexpr auto& LegacyCloudSaveOptInSnapshotKey = CloudSaveKeys::LegacyOptInSnapshot;
    static constexpr auto& DeprecatedCloudSavePlaytimeSecondsKey = CloudSaveKeys::DeprecatedPlaytimeSeconds;
    static constexpr auto& CloudSaveManifestKey = CloudSaveKeys::Manifest;
    static constexpr auto& CloudSaveKeyMapKey = CloudSaveKeys::KeyMap;
    static constexpr auto& CloudSaveDeviceIdPrefKey = CloudSaveKeys::DeviceId;
    static constexpr std::string_view PausedMessage = "Cloud Save is paused for this release.";

    // The account flows' records (app/save/CloudSaveAccountRecords.h).
    using CloudSaveAccountFlowStatus = ::CloudSaveAccountFlowStatus;
    using CloudSaveConflictChoice = ::CloudSaveConflictChoice;
    using CloudSaveAccountPreview = ::CloudSaveAccountPreview;

    // The manifest item "settings_cloudsave_manifest_v2" (CloudSaveFormat.cpp).
    struct CloudSaveManifest {
        int schema = 2;
        int revision = 0;
        std::string deviceId;
        std::string playerId;
        int64_t updatedTicks = 0;
        int keyCount = 0;
        std::string contentHash;
        // Exactly {"schema":..,"revision":..,"deviceId":..,"playerId":..,"updatedTicks":..,"keyCount":..,"contentHash":..}.
        std::string ToJson() const;
        // Unknown members ignored, missing ones at their defaults; none when the text is not a JSON object.
        static std::optional<CloudSaveManifest> Parse(std::string_view json);
    };

    // How far a save got (CloudSaveSummaries.cpp).
    struct SaveProgressInfo {
        bool HasData = false;
        bool HasWorld = false;
        int World = 0;
        bool HasWave = false;
        int Wave = 0;
        int64_t ProgressScore() const { return HasWorld ? int64_t{World} * 100000 + (HasWave ? Wave : 0) : 0; }
    };

    using CloudSaveSignInResult = ::CloudSaveSignInResult;

    // One deferred upload of one slot.
    struct CapturedSnapshotFlush {
        std::string Reason;
        SaveSlot Slot = SaveSlot::Normal;
        std::map<std::string, std::string> Snapshot;
        std::vector<std::string> PendingDeletedKeys;
    };


    // Settings of the scene object.
    bool verboseLogs = true;
    // Period of the auto-flush loop; below 2 ms it runs every 2 ms.
    float ppFlushIntervalSeconds = 10.0f;
    // The pause and resume hooks may flush or load.
    bool flushOnPause = true;
    // Key prefixes that sync, in this order.
    std::vector<std::string> allowedPrefixes = {"save_",     "player_", "settings_", "progress_",
                                                "buff_",     "currency_", "stats_",  "allowedPrefixes_",
                                                "key_",      "ew_reward_"};

    engine::Event<> StateChanged;
    engine::Event<> CloudSnapshotApplied;

    using Snapshot = std::map<std::string, std::string>;
    // Cloud key to value, in key order.
    using Payload = std::map<std::string, std::string>;
    // A loaded cloud item as the services client gives it.
    struct LoadedItem {
        std::string key;
        std::string value;
        std::optional<std::string> writeLock;
    };

    static constexpr int MAX_BAD_KEY_LOG = 50;
    static constexpr int MAX_ITEMS_PER_BATCH = 20;
    static constexpr int MAX_APPROX_BYTES_PER_BATCH = 300000;
    static constexpr int MAX_SINGLE_ITEM_BYTES = 250000;
    // Keys that fail the cloud's filter travel hashed, listed in the key map.
    bool enableHashMapping = true;

    // --- formats (CloudSaveFormat.cpp): pure functions over maps and the known cloud state.
    static bool MatchesCloudKeyFilter(std::string_view key);
    static std::string Sha1Hex(std::string_view text);
    std::optional<std::string> ReasonForKey(std::string_view key) const;
    bool TryGetCloudStorageKey(std::string_view key, std::string& cloudKey, bool& isMapped) const;
    Payload BuildFilteredPayloadFromSnapshot(const Snapshot& snapshot, int& droppedCount,
                                             std::optional<SaveSlot> scopeSlot = std::nullopt);
    void LogBadKeyOnce(const std::string& key, const std::string& reason);
    static std::map<std::string, std::string> ParseCloudKeyMap(std::string_view mapText, bool reverse);
    static std::map<std::string, std::string> ParseCloudKeyMap(const Snapshot& snapshot, bool reverse);
    static std::string SerializeCloudKeyMap(const std::map<std::string, std::string>& map);
    std::map<std::string, std::string> BuildMergedCloudKeyMap(const std::map<std::string, std::string>& current,
                                                              std::optional<SaveSlot> scopeSlot) const;
    bool HasPreservedCloudKeyMapEntries(std::optional<SaveSlot> scopeSlot) const;
    void CaptureCloudKeyMap(const Snapshot& snapshot);
    void CaptureSavedCloudKeyMap(const Payload& payload);
    // Mapped cloud keys read back under their save keys; the hashed keys and the map leave.
    static Snapshot ReadBackMappedKeys(Snapshot snapshot);
    static Snapshot ConvertCloudItemsToSnapshot(const std::vector<LoadedItem>& items);
    void CaptureCloudItems(const std::vector<LoadedItem>& items);
    void CaptureCloudManifest(const Snapshot& snapshot);
    void ApplySavedWriteLocks(const std::map<std::string, std::string>& locks);
    static Snapshot StripCloudSaveLocalMetadata(const Snapshot& snapshot);
    CloudSaveManifest BuildCloudSaveManifest(const Payload& payload, int64_t updatedTicks) const;
    static int CountUserPayloadKeys(const Payload& payload);
    static std::string BuildPayloadContentHash(const Payload& payload);
    static std::string BuildSnapshotContentHash(const Snapshot& snapshot);
    static std::string GetOrCreateCloudSaveDeviceId();
    static bool IsOwnedByCloudScope(std::string_view key, std::optional<SaveSlot> scopeSlot);
    static bool IsOwnedByCurrentCloudScope(std::string_view key) { return IsOwnedByCloudScope(key, std::nullopt); }
    // 2 x (key + value) in UTF-16 code units.
    static int ApproxBytes(std::string_view key, std::string_view value);
    static int ApproxBytes(const Payload& payload);
    // Items over MAX_SINGLE_ITEM_BYTES leave the payload, each with a warning and one for all.
    static int DropOversizeItems(Payload& payload);
    // Batches of at most maxItems and about maxBytes, cut one at a time in the payload's order.
    class PayloadChunker {
    public:
        PayloadChunker(const Payload& source, int maxItems, int maxBytes);
        // The next batch; false when none is left.
        bool Next(Payload& batch);

    private:
        const Payload& source_;
        Payload::const_iterator at_;
        int maxItems_, maxBytes_;
    };
    static std::vector<Payload> ChunkPayload(const Payload& payload, int maxItems, int maxBytes);
    static std::string DescribeCloudSaveBatchKeys(const Payload& batch);
    static bool TryGetSnapshotInt(const Snapshot& snapshot, std::string_view key, int& value);
    static bool TryGetFirstSnapshotInt(const Snapshot& snapshot, int& value, std::initializer_list<std::string_view> keys);

    // What is known of the cloud since the last load or write.
    const std::map<std::string, std::string>& KnownCloudKeyMap() const { return knownCloudKeyMap_; }
    const std::map<std::string, std::optional<std::string>>& KnownCloudWriteLocks() const { return knownCloudWriteLocks_; }
    const std::optional<CloudSaveManifest>& LastCloudManifest() const { return lastCloudManifest_; }
    const std::optional<std::string>& LastCloudManifestWriteLock() const { return lastCloudManifestWriteLock_; }

    // --- summaries (CloudSaveSummaries.cpp) -------------------------------------------
    Snapshot BuildLocalPreviewSnapshot() const;
    static int CountUserSaveKeys(const Snapshot& snapshot);
    static std::optional<int64_t> TryGetSnapshotTicks(const Snapshot& snapshot);
    static std::optional<int64_t> TryGetRemoteCompleteTicks(const Snapshot& snapshot);
    static SaveProgressInfo BuildProgressInfo(const Snapshot& snapshot, bool hasData);
    static std::string BuildSaveSummary(std::string_view label, int keyCount, std::optional<int64_t> ticks);
    static std::string BuildUpdatedText(std::optional<int64_t> ticks);
    static std::string BuildSaveDetails(const std::optional<SaveProgressInfo>& info);
    static std::string BuildDecisionHint(const std::optional<SaveProgressInfo>& local,
                                         const std::optional<SaveProgressInfo>& remote,
                                         std::optional<int64_t> localTicks, std::optional<int64_t> remoteTicks);

    // --- static ---------------------------------------------------------------------
    static CloudPrefsBridge* EnsureInstance();
    static bool IsCloudSaveOptedIn();
    static bool GetCloudSaveOptIn();
    static void SetCloudSaveOptIn(bool enabled);
    static bool IsCloudSavePromptDismissed();
    static void SetCloudSavePromptDismissed(bool dismissed);
    // Opted in only: stamps "settings_cloudsave_last_write_ticks" (no flush).
    static void MarkLocalCloudSaveWrite();
    // Paused only: opt-in 0, prompt dismissed 1, flush, and the legacy opt-in copy removed.
    static void ApplyReleaseCloudSavePauseForLocalPlay();
    // Completed once start-up finished (at once while paused); a completed task without a bridge.
    static engine::Task<bool> WhenReady();
    static engine::Task<bool> WhenSnapshotApplied();

    static bool IsCloudSaveLocalMetadataKey(std::string_view key);
    static bool IsCloudSavePayloadMetadataKey(std::string_view key);
    static bool IsAlwaysSyncedKey(std::string_view key);
    static bool IsCriticalProgressKey(std::string_view key);
    static std::string GetCanonicalProgressKey(std::string_view key);

    // --- instance -------------------------------------------------------------------
    // Not paused, opted in, signed in and the player account linked: every cloud read and
    // write waits for it.
    bool IsCloudSaveReady() const;
    bool IsSignedIn() const;
    // The signed-in player, or empty.
    std::string PlayerId() const;
    bool IsLinking() const { return isLinking_; }
    bool IsPlayerAccountsLinked() const { return isLpaLinked_; }
    bool IsBootFreezeActive() const { return bootFreezeActive_; }
    bool IsAutoFlushLoopRunning() const { return flushLoop_.Running(); }
    // The loop's period in milliseconds: the setting truncated, at least 2.
    int AutoFlushPeriodMs() const;
    // Ends the boot freeze this bridge took, if it still holds: releases what is frozen and
    // logs "[cloudsave] boot unfreeze → read=False, write=False".
    void UnfreezeBootIfActive();
    // Starts the loop when ready and nothing holds it back; stops it when not ready.
    void StartAutoFlushLoop();
    void StopAutoFlushLoop();
    // The game-services session's events, hooked once however often this is called.
    void HookAuthEvents();
    // The skill tree calls it after each save, without waiting. Paused: false at once.
    engine::Task<bool> ManualCloudSave();
    engine::Task<bool> ManualCloudLoadAndApply();
    // Uploads the current slot's changes; until uploads exist it keeps the local save and answers false.
    engine::Task<bool> FlushPPToCloudAsync(std::string reason);
    // Reads the player's identities: linked when one is the player account's.
    engine::Task<bool> RefreshLpaFlagAsync();
    // An id for info lines: itself in debug builds, "(hidden)" in release.
    static std::string LoggedId(std::string_view id);
    bool HasAllowedPrefix(std::string_view key) const;
    bool ShouldSyncKey(std::string_view key) const;
    // Whether a save key is synchronised; PP::ApplySnapshot asks it which local keys a
    // downloaded snapshot may remove.
    bool IsKeyCloudManaged(std::string_view key) const { return ShouldSyncKey(key); }

    // Opted in and not frozen: captures the current slot for a deferred upload.
    void QueueCurrentSlotSnapshotFlush(std::string reason);
    size_t QueuedSnapshotFlushCount() const { return capturedSnapshotFlushQueue_.size(); }

    // Paused: local mode with the reason "ConnectAndLoad", result false.
    engine::Task<bool> ConnectAndLoadAsync();
    void DisableCloudSaveForLocalPlay();
    engine::Task<CloudSaveAccountPreview> BeginLinkCurrentDeviceCloudSaveAsync();
    engine::Task<bool> CompletePendingCloudSaveResolutionAsync(CloudSaveConflictChoice choice);
    engine::Task<CloudSaveSignInResult> SignInAuthoritativeCloudSaveAsync(bool requireRestartAfterApply);

    // Work for the main thread, run in this bridge's next frame.
    void EnqueueOnMainThread(std::function<void()> action);

    int ExecutionOrder() const override { return -1000; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    CloudPrefsBridge();
    CloudPrefsBridge(const CloudPrefsBridge& other);

private:
    engine::Routine AutoFlushLoop(int periodMs);
    engine::Routine Connect(engine::TaskCompletionSource<bool> done);
    engine::Routine RefreshLpaFlag(engine::TaskCompletionSource<bool> done);
    void OnSignedIn();
    void OnSignedOut();
    void OnSessionExpired();
    void CompleteReleasePausedLocalMode(const std::string& reason);
    void CompleteSignals();
    void FireStateChanged();
    void FireCloudSnapshotApplied();
    void Log(const std::string& text) const;
    void DrainMainThreadQueue();

    std::map<std::string, std::string> knownCloudKeyMap_;
    std::map<std::string, std::optional<std::string>> knownCloudWriteLocks_;
    std::optional<CloudSaveManifest> lastCloudManifest_;
    std::optional<std::string> lastCloudManifestWriteLock_;
    engine::Task<bool> tcsReady_;
    engine::Task<bool> tcsSnapshot_;
    std::deque<CapturedSnapshotFlush> capturedSnapshotFlushQueue_;
    std::mutex queueLock_;
    std::deque<std::function<void()>> mainThreadQueue_;
    bool duplicate_ = false;
    bool bootFreezeActive_ = false;
    bool isLinking_ = false;
    bool isLpaLinked_ = false;
    bool restartRequiredBeforeWrites_ = false;
    bool writeConflictPending_ = false;
    bool startupRunning_ = false;
    engine::RoutineHandle flushLoop_;
    engine::Subscription signedInHook_, signedOutHook_, expiredHook_;
};
