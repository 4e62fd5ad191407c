#pragma once
// The cloud-save synchroniser: the state and steps behind the face in
// services/CloudPrefsBridge.h. Included only by the bridge's own sources (and their
// tests and benchmarks).
//
// The formats and which save wins are functions of their own (CloudSaveFormat.h,
// CloudSaveSummaries.h, CloudLoadDecisions.h);
// the loads, the player accounts and the uploads are parts (CloudLoader, CloudAccountFlows,
// CloudUploader) that take the body as their host. CloudPrefsBridge.cpp holds the switch, the
// opt-in, the hooks, the frame and the calls that hand work to the parts.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/InstanceClaim.h"
#include "app/save/CloudSaveAccountRecords.h"
#include "app/save/CloudSaveKeys.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Routine.h"
#include "services/CloudAccountFlows.h"
#include "services/CloudCapturedUploads.h"
#include "services/CloudLoadDecisions.h"
#include "services/CloudKnownState.h"
#include "services/CloudLoader.h"
#include "services/CloudPendingConflict.h"
#include "services/CloudPrefsBridge.h"
#include "services/CloudSaveFormat.h"
#include "services/CloudSaveSummaries.h"
#include "services/CloudUploader.h"
#include "services/MainThreadQueue.h"
#include "services/CloudRecords.h"

class ServicesClient;

class CloudPrefsBridgeBody final : public engine::Cloneable<CloudPrefsBridgeBody, CloudPrefsBridge>,
                                   private CloudAccountFlows::Host,
                                   private CloudUploader::Host,
                                   private CloudLoader::Host {
public:
    // Every bridge is a CloudPrefsBridgeBody: the face has no other implementation.
    static CloudPrefsBridgeBody* Of(CloudPrefsBridge* bridge) { return static_cast<CloudPrefsBridgeBody*>(bridge); }
    static CloudPrefsBridgeBody* Running() { return Of(Instance); }
    static CloudPrefsBridgeBody* EnsureRunning() { return Of(EnsureInstance()); }

    // The bridge's keys (app/save/CloudSaveKeys.h).
    static constexpr auto& CloudSaveOptInPrefKey = CloudSaveKeys::OptIn;
    static constexpr auto& CloudSavePromptDismissedPrefKey = CloudSaveKeys::PromptDismissed;
    static constexpr auto& CloudSaveLastWriteTicksKey = CloudSaveKeys::LastWriteTicks;
    static constexpr auto& LegacyCloudSaveOptInSnapshotKey = CloudSaveKeys::LegacyOptInSnapshot;
    static constexpr auto& DeprecatedCloudSavePlaytimeSecondsKey = CloudSaveKeys::DeprecatedPlaytimeSeconds;
    static constexpr auto& CloudSaveManifestKey = CloudSaveKeys::Manifest;
    static constexpr auto& CloudSaveKeyMapKey = CloudSaveKeys::KeyMap;
    static constexpr auto& CloudSaveDeviceIdPrefKey = CloudSaveKeys::DeviceId;

    // The account flows' records (app/save/CloudSaveAccountRecords.h).
    using CloudSaveAccountFlowStatus = ::CloudSaveAccountFlowStatus;
    using CloudSaveConflictChoice = ::CloudSaveConflictChoice;
    using CloudSaveAccountPreview = ::CloudSaveAccountPreview;

    // The manifest and a loaded item (services/CloudKnownState.h).
    using CloudSaveManifest = ::CloudSaveManifest;
    using LoadedItem = ::CloudLoadedItem;

    // How far a save got (services/CloudSaveSummaries.h).
    using SaveProgressInfo = CloudSaveSummaries::SaveProgressInfo;

    using CloudSaveSignInResult = ::CloudSaveSignInResult;

    using Snapshot = std::map<std::string, std::string>;

    // A cloud load (services/CloudKnownState.h).
    using CloudSnapshotLoadResult = ::CloudSnapshotLoadResult;

    using CloudSaveWriteMode = ::CloudSaveWriteMode;

    // One deferred upload of one slot (services/CloudCapturedUploads.h).
    using CapturedSnapshotFlush = ::CapturedSnapshotFlush;

    // Cloud key to value, in key order; how the keys travel is services/CloudSaveFormat.h.
    using Payload = CloudSaveFormat::Payload;

    // What is known of the cloud since the last load or write.
    const CloudKnownState& Known() const override { return known_; }

    // --- static ---------------------------------------------------------------------
    static bool GetCloudSaveOptIn();
    // Opted in only: stamps "settings_cloudsave_last_write_ticks" (no flush).
    static void MarkLocalCloudSaveWrite();
    // The stamp, then a flush of the preference store.
    static void StampLocalCloudWrite();
    // Paused only: opt-in 0, prompt dismissed 1, flush, and the legacy opt-in copy removed.
    static void ApplyReleaseCloudSavePauseForLocalPlay();

    // --- instance -------------------------------------------------------------------
    bool IsCloudSaveReady() const override;
    bool IsSignedIn() const override;
    std::string PlayerId() const override;
    bool IsLinking() const override { return accounts_.Linking(); }
    bool IsPlayerAccountsLinked() const override { return accounts_.Linked(); }
    bool IsBootFreezeActive() const { return loader_.BootFreezeActive(); }
    bool IsAutoFlushLoopRunning() const { return uploader_.LoopRunning(); }
    // The loop's period in milliseconds: the setting truncated, at least 2.
    int AutoFlushPeriodMs() const;
    // Ends the boot freeze this bridge took, if it still holds: releases what is frozen and
    // logs "[cloudsave] boot unfreeze → read=False, write=False".
    void UnfreezeBootIfActive();
    // Starts the loop when ready and nothing holds it back; stops it when not ready.
    void StartAutoFlushLoop() override;
    void StopAutoFlushLoop() override;
    // The game-services session's events, hooked once however often this is called.
    void HookAuthEvents() override;
    // Whether a save key is synchronised; PP::ApplySnapshot asks it which local keys a
    // downloaded snapshot may remove.
    bool IsKeyCloudManaged(std::string_view key) const { return CloudSaveFormat::ShouldSyncKey(Tuning(), key); }
    void DisableCloudSaveForLocalPlay();

    // --- connect, load and apply (the part CloudLoader) -----------------------------------
    engine::Task<bool> ConnectAndLoadAsync();
    engine::Task<bool> EnsureAnySessionAsync() override;
    engine::Task<CloudSnapshotLoadResult> LoadCloudSnapshotResultAsync() override;
    engine::Task<bool> LoadAndApplyWithFreezeAsync();
    engine::Task<bool> ApplySnapshotWithFreezeAsync(Snapshot snapshot, bool preserveCriticalLocalProgress) override;
    // The resume hook's reload.
    engine::Task<bool> ManualCloudLoadAndApply();
    using ManifestCheck = ::CloudManifestCheck;
    engine::Task<ManifestCheck> HasCloudManifestChangedSinceLastLoadAsync() override;
    // Loads that failed in a row, and when the resume hook may try again (real time).
    int FailedCloudLoads() const { return loader_.FailedLoads(); }
    // The loader's two start-up signals, which the face's WhenReady/WhenSnapshotApplied hand out.
    const engine::Task<bool>& ReadySignal() const { return loader_.ReadySignal(); }
    const engine::Task<bool>& SnapshotSignal() const { return loader_.SnapshotSignal(); }

    // --- uploads, deletes and conflicts (the part CloudUploader) ---------------------------
    // True when the changes and every pending delete reached the cloud.
    engine::Task<bool> FlushPPToCloudAsync(std::string reason) override;
    engine::Task<bool> ManualCloudSave() override;
    // Opted in and not frozen: captures the current slot for a deferred upload.
    void QueueCurrentSlotSnapshotFlush(std::string reason);
    size_t QueuedSnapshotFlushCount() const { return captured_.Count(); }
    engine::Task<bool> ProcessCapturedSnapshotFlushQueueAsync() override;
    // The one writer (CloudUploader::SaveCloudSnapshot).
    engine::Task<bool> SaveCloudSnapshot(Payload payload, CloudSaveWriteMode mode = CloudSaveWriteMode::Guarded,
                                         std::optional<Snapshot> conflictLocalSnapshotOverride = std::nullopt,
                                         std::optional<SaveSlot> conflictSlotOverride = std::nullopt,
                                         std::vector<std::string> extraCloudDeletes = {},
                                         std::optional<SaveSlot> scopeSlot = std::nullopt) override;
    engine::Task<bool> DeleteCloudKeysMissingFromSnapshotAsync(Snapshot desired, Snapshot previousRemote,
                                                               std::optional<SaveSlot> scopeSlot) override;

    // The release's cloud reset (CloudLoader; its markers are CloudLoadDecisions.h).
    engine::Task<bool> ApplyPatchCloudResetBeforeLoadAsync(std::optional<Snapshot> preloadedRemote) override;

    // --- player accounts and the conflict choice (the part CloudAccountFlows) -------------
    engine::Task<CloudSaveAccountPreview> BeginLinkCurrentDeviceCloudSaveAsync();
    engine::Task<CloudSaveAccountPreview> BeginExistingAccountCloudSaveAsync();
    engine::Task<CloudSaveSignInResult> SignInAuthoritativeCloudSaveAsync(bool requireRestartAfterApply);
    engine::Task<bool> CompletePendingCloudSaveResolutionAsync(CloudSaveConflictChoice choice);
    engine::Task<bool> SignOutToGuestAsync();
    // Reads the player's identities: linked when one is the player account's.
    engine::Task<bool> RefreshLpaFlagAsync() override;
    // False when unsynced device changes could not be uploaded (the cloud then must not be applied).
    engine::Task<bool> FlushPendingLocalChangesBeforeCloudApplyAsync();
    CloudSaveAccountPreview SetPendingCloudSaveResolution(const Snapshot& local, const Snapshot& remote,
                                                          std::optional<std::string> message,
                                                          std::optional<SaveSlot> slot) override;
    void ClearPendingCloudSaveResolution() override;
    bool HasPendingCloudSaveConflict() const override { return conflict_.Standing(); }
    std::optional<CloudSaveAccountPreview> PendingCloudSaveConflictPreview() const {
        return conflict_.ShownPreview();
    }
    std::optional<SaveSlot> PendingCloudSaveConflictSlot() const { return conflict_.Slot(); }
    bool IsRestartRequiredBeforeWrites() const override { return loader_.RestartRequired(); }

    // Work for the main thread, run in this bridge's next frame.
    void EnqueueOnMainThread(std::function<void()> action) override;

    int ExecutionOrder() const override { return -1000; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    CloudPrefsBridgeBody();
    CloudPrefsBridgeBody(const CloudPrefsBridgeBody& other);

private:
    void OnSignedIn();
    void OnSignedOut();
    void OnSessionExpired();
    void CompleteReleasePausedLocalMode(const std::string& reason) override;
    void CompleteSignals() override;
    void FireStateChanged() override;
    void FireCloudSnapshotApplied() override;
    void Log(const std::string& text) const override;
    void DrainMainThreadQueue();
    // What the account flows are handed.
    engine::RoutineHandle StartFlowRoutine(engine::Routine routine) override { return StartRoutine(std::move(routine)); }
    const CloudPrefsBridgeTuning& FlowTuning() const override { return Tuning(); }
    void StampCloudWrite() override { StampLocalCloudWrite(); }
    void SetRestartRequiredBeforeWrites(bool required) override { loader_.SetRestartRequired(required); }
    CloudPendingConflict& Conflict() override { return conflict_; }
    CloudCapturedUploads& CapturedUploads() override { return captured_; }
    void StopFlowRoutine(engine::RoutineHandle& handle) override { StopRoutine(handle); }
    void RequestCloudRepair() override { loader_.RequestRepair(); }
    engine::Task<bool> BeginInitialSession() override;
    engine::Task<bool> SafeRefreshPlayerInfoAsync() override { return accounts_.SafeRefreshPlayerInfo(*this); }
    CloudKnownState& KnownState() override { return known_; }

    CloudKnownState known_;
    CloudCapturedUploads captured_;
    MainThreadQueue mainThread_;
    CloudPendingConflict conflict_;
    CloudAccountFlows accounts_;
    CloudUploader uploader_;
    CloudLoader loader_;
    // Lost when a second bridge woke beside the first: it then does nothing.
    InstanceClaim claim_;
    engine::Subscription signedInHook_, signedOutHook_, expiredHook_;
};
