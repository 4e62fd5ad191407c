#pragma once
// The read side of the cloud bridge: connecting at start-up under the boot freeze, the
// guest session, loading every cloud item, deciding whether the cloud save replaces the
// device's (or waits for the player), writing it into the save store on the main thread
// while the store is frozen, the manifest check, the one-time cloud reset of a release,
// and the two signals the rooms that load the save wait for. Owned by the bridge, its
// Host, which runs the routines and hands in the uploads, the account link and what is
// known of the cloud; included only by the bridge's own sources and tests.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/save/CloudSaveAccountRecords.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "services/CloudKnownState.h"
#include "services/CloudLoadBackoff.h"
#include "services/CloudPendingConflict.h"
#include "services/CloudPrefsBridgeTuning.h"
#include "services/CloudRecords.h"

class CloudLoader {
public:
    using Snapshot = std::map<std::string, std::string>;
    using Payload = std::map<std::string, std::string>;

    class Host {
    public:
        virtual engine::RoutineHandle StartFlowRoutine(engine::Routine routine) = 0;
        virtual const CloudPrefsBridgeTuning& FlowTuning() const = 0;
        virtual bool IsCloudSaveReady() const = 0;
        virtual bool IsSignedIn() const = 0;
        virtual std::string PlayerId() const = 0;
        virtual bool IsLinking() const = 0;
        virtual bool IsPlayerAccountsLinked() const = 0;
        virtual bool HasPendingCloudSaveConflict() const = 0;
        virtual void Log(const std::string& text) const = 0;
        virtual void FireStateChanged() = 0;
        virtual void FireCloudSnapshotApplied() = 0;
        virtual void EnqueueOnMainThread(std::function<void()> action) = 0;
        virtual void StartAutoFlushLoop() = 0;
        virtual void StopAutoFlushLoop() = 0;
        virtual void HookAuthEvents() = 0;
        virtual void CompleteReleasePausedLocalMode(const std::string& reason) = 0;
        virtual void StampCloudWrite() = 0;
        // The start-up's guest session, which the account flows wait for too.
        virtual engine::Task<bool> BeginInitialSession() = 0;
        virtual engine::Task<bool> SafeRefreshPlayerInfoAsync() = 0;
        virtual engine::Task<bool> RefreshLpaFlagAsync() = 0;
        virtual engine::Task<bool> FlushPPToCloudAsync(std::string reason) = 0;
        virtual engine::Task<bool> ProcessCapturedSnapshotFlushQueueAsync() = 0;
        virtual engine::Task<bool> SaveCloudSnapshot(Payload payload, CloudSaveWriteMode mode,
                                                     std::optional<Snapshot> conflictLocalSnapshotOverride,
                                                     std::optional<SaveSlot> conflictSlotOverride,
                                                     std::vector<std::string> extraCloudDeletes,
                                                     std::optional<SaveSlot> scopeSlot) = 0;
        virtual CloudSaveAccountPreview SetPendingCloudSaveResolution(const Snapshot& local, const Snapshot& remote,
                                                                      std::optional<std::string> message,
                                                                      std::optional<SaveSlot> slot) = 0;
        virtual CloudKnownState& KnownState() = 0;
        virtual CloudPendingConflict& Conflict() = 0;

    protected:
        ~Host() = default;
    };

    // Both signals pending.
    CloudLoader();

    // Completed once start-up finished; completed when the cloud save was applied or there was none.
    const engine::Task<bool>& ReadySignal() const { return ready_; }
    const engine::Task<bool>& SnapshotSignal() const { return snapshot_; }
    void CompleteSignals();
    // Completes the snapshot signal, and every earlier one a new apply cycle replaced.
    void CompleteSnapshotSignal();

    // The freeze the bridge's creation takes so nobody reads what the first apply may replace.
    void BeginBootFreeze();
    bool BootFreezeActive() const { return bootFreezeActive_; }
    // Ends the boot freeze, if it still holds: releases what is frozen and logs
    // "[cloudsave] boot unfreeze → read=False, write=False".
    void UnfreezeBootIfActive(Host& host);
    // A start-up connect runs: the session's sign-in event leaves the link to it.
    bool StartupRunning() const { return startupRunning_; }
    // After an authoritative restore nothing uploads until the game restarts.
    bool RestartRequired() const { return restartRequired_; }
    void SetRestartRequired(bool required) { restartRequired_ = required; }
    // The next upload sends the device save whole.
    void RequestRepair() { repairRequested_ = true; }
    bool RepairRequested() const { return repairRequested_; }
    int FailedLoads() const { return backoff_.Failed(); }

    // Paused: local mode with the reason "ConnectAndLoad", result false. Else signs in,
    // applies the cloud save under the boot freeze and starts the loop: true when ready.
    engine::Task<bool> ConnectAndLoad(Host& host);
    // A guest session unless one exists (or guests are not allowed); never fails.
    engine::Task<bool> EnsureAnySession(Host& host);
    // Every item of the player; Success false (and nothing captured) when any page failed.
    engine::Task<CloudSnapshotLoadResult> LoadCloudSnapshotResult(Host& host);
    // False only when the load or the apply failed; the device save then stays as it was.
    engine::Task<bool> LoadAndApplyWithFreeze(Host& host);
    // Applies a snapshot the caller loaded; true when critical device progress was kept.
    engine::Task<bool> ApplySnapshotWithFreeze(Host& host, Snapshot snapshot, bool preserveCriticalLocalProgress);
    // The resume hook: a reload unless a conflict is pending or the last failure's back-off runs.
    engine::Task<bool> ManualCloudLoadAndApply(Host& host);
    engine::Task<CloudManifestCheck> HasCloudManifestChangedSinceLastLoad(Host& host);
    // True when no reset is due or it was done; false when it could not be checked or done,
    // or the cloud carries a newer release's marker (then nothing is deleted or written).
    engine::Task<bool> ApplyPatchCloudResetBeforeLoad(Host& host, std::optional<Snapshot> preloadedRemote);

private:
    engine::Routine Connect(Host& host, engine::TaskCompletionSource<bool> done);
    engine::Routine EnsureAnySessionRoutine(Host& host, engine::TaskCompletionSource<bool> done);
    engine::Routine LoadCloudSnapshot(Host& host, engine::TaskCompletionSource<CloudSnapshotLoadResult> done);
    engine::Routine LoadAndApply(Host& host, engine::TaskCompletionSource<bool> done);
    engine::Routine ApplyGiven(Host& host, Snapshot snapshot, bool preserve, engine::TaskCompletionSource<bool> done);
    engine::Routine CheckManifest(Host& host, engine::TaskCompletionSource<CloudManifestCheck> done);
    engine::Routine PatchReset(Host& host, std::optional<Snapshot> preloaded, engine::TaskCompletionSource<bool> done);
    engine::Routine FlushBeforeApply(Host& host, engine::TaskCompletionSource<bool> done);
    // False when unsynced device changes could not be uploaded (the cloud then must not be applied).
    engine::Task<bool> FlushPendingLocalChangesBeforeCloudApply(Host& host);
    bool ShouldDeferCloudApplyForNewerLocalSnapshot(Host& host, const Snapshot& remote);
    void TriggerPendingCloudRepair(Host& host, const std::string& reason);
    // The content hash of the device save as an upload of it would carry it.
    static std::string DeviceContentHash(Host& host);
    // A fresh pending snapshot signal for an apply cycle; waiters of a pending old one
    // are completed together with it.
    void BeginSnapshotCycle();
    // The main-thread step that writes the snapshot into the save store.
    void ApplyAndMark(Host& host, Snapshot snapshot);
    static void ReleaseFreezes(bool reads, bool writes);
    void NoteLoadFailed();

    engine::Task<bool> ready_;
    engine::Task<bool> snapshot_;
    std::vector<engine::Task<bool>> replacedSnapshotSignals_;
    bool bootFreezeActive_ = false;
    bool restartRequired_ = false;
    bool repairRequested_ = false;
    // One start-up connect and one guest sign-in at a time.
    bool startupRunning_ = false;
    bool anySessionGate_ = false;
    CloudLoadBackoff backoff_;
};
