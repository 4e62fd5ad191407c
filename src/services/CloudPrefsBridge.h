#pragma once
// The cloud-save synchroniser of the save store. This build pauses cloud save with a
// build switch: the bridge never connects, loads or uploads, its two start-up signals
// complete at once, the opt-in always reads false and the game runs on the local store.
// What the rest of the game relies on is here: the opt-in keys, the signals, the key
// classes the save store asks about, and account calls that fail with a message.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/CloudSaveKeys.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"

class CloudPrefsBridge : public SingletonBehaviour<CloudPrefsBridge> {
public:
    // The build switch; on in this build and never changed at run time.
    static const bool CloudSavePausedForRelease;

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

    enum class CloudSaveAccountFlowStatus { Failed = 0, Ready = 1, NeedsResolution = 2, AccountAlreadyLinked = 3 };
    enum class CloudSaveConflictChoice { UseCloud = 0, UseLocal = 1 };

    struct CloudSaveAccountPreview {
        CloudSaveAccountFlowStatus Status = CloudSaveAccountFlowStatus::Failed;
        std::string Message;
        int LocalKeyCount = 0;
        int RemoteKeyCount = 0;
        bool LocalHasData = false;
        bool RemoteHasData = false;
        bool LocalNewer = false;
        bool RemoteNewer = false;
        std::string LocalSummary, RemoteSummary;
        std::string LocalUpdatedText, RemoteUpdatedText;
        std::string LocalDetails, RemoteDetails;
        std::string DecisionHint;
        bool Success() const {
            return Status == CloudSaveAccountFlowStatus::Ready || Status == CloudSaveAccountFlowStatus::NeedsResolution;
        }
    };

    struct CloudSaveSignInResult {
        bool Success = false;
        std::string Message;
        bool RestartRequired = false;
        bool RestoredCloudSave = false;
        bool CreatedInitialCloudSave = false;
    };

    // One deferred upload of one slot.
    struct CapturedSnapshotFlush {
        std::string Reason;
        SaveSlot Slot = SaveSlot::Normal;
        std::map<std::string, std::string> Snapshot;
        std::vector<std::string> PendingDeletedKeys;
    };


    // Settings of the scene object.
    bool verboseLogs = true;
    // Key prefixes that sync, in this order.
    std::vector<std::string> allowedPrefixes = {"save_",     "player_", "settings_", "progress_",
                                                "buff_",     "currency_", "stats_",  "allowedPrefixes_",
                                                "key_",      "ew_reward_"};

    engine::Event<> StateChanged;
    engine::Event<> CloudSnapshotApplied;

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
    bool IsCloudSaveReady() const;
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
    void OnApplicationQuit() override;
    void OnDestroy() override;

    CloudPrefsBridge();
    CloudPrefsBridge(const CloudPrefsBridge& other);

private:
    void CompleteReleasePausedLocalMode(const std::string& reason);
    void CompleteSignals();
    void FireStateChanged();
    void FireCloudSnapshotApplied();
    void Log(const std::string& text) const;
    void DrainMainThreadQueue();

    engine::Task<bool> tcsReady_;
    engine::Task<bool> tcsSnapshot_;
    std::deque<CapturedSnapshotFlush> capturedSnapshotFlushQueue_;
    std::mutex queueLock_;
    std::deque<std::function<void()>> mainThreadQueue_;
    bool duplicate_ = false;
};
