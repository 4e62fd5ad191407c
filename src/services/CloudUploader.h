#pragma once
// The write side of the cloud bridge: uploads of the current slot's changes, deferred
// uploads of a slot captured before a slot switch, the one writer every cloud write goes
// through (guarded or forced batches staged under one upload id, the manifest and the
// deletes in the last), deletes, what a write conflict leaves for the player to decide,
// and the loop that uploads every flush period. One upload and one write at a time.
// Owned by the bridge, its Host, which runs the routines and hands in what is known of the
// cloud, the pending choice and the captured uploads; included only by the bridge's own
// sources and tests.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/save/CloudSaveAccountRecords.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "services/CloudCapturedUploads.h"
#include "services/CloudKnownState.h"
#include "services/CloudPendingConflict.h"
#include "services/CloudPrefsBridgeTuning.h"
#include "services/CloudRecords.h"

class CloudUploader {
public:
    using Snapshot = std::map<std::string, std::string>;
    using Payload = std::map<std::string, std::string>;

    class Host {
    public:
        virtual engine::RoutineHandle StartFlowRoutine(engine::Routine routine) = 0;
        virtual void StopFlowRoutine(engine::RoutineHandle& handle) = 0;
        virtual const CloudPrefsBridgeTuning& FlowTuning() const = 0;
        virtual bool IsCloudSaveReady() const = 0;
        virtual bool IsSignedIn() const = 0;
        virtual bool IsRestartRequiredBeforeWrites() const = 0;
        virtual bool HasPendingCloudSaveConflict() const = 0;
        virtual void Log(const std::string& text) const = 0;
        virtual void FireStateChanged() = 0;
        virtual void StartAutoFlushLoop() = 0;
        virtual void StopAutoFlushLoop() = 0;
        virtual void StampCloudWrite() = 0;
        // The next upload sends the device save whole.
        virtual void RequestCloudRepair() = 0;
        virtual engine::Task<CloudSnapshotLoadResult> LoadCloudSnapshotResultAsync() = 0;
        virtual engine::Task<CloudManifestCheck> HasCloudManifestChangedSinceLastLoadAsync() = 0;
        virtual CloudSaveAccountPreview SetPendingCloudSaveResolution(const Snapshot& local, const Snapshot& remote,
                                                                      std::optional<std::string> message,
                                                                      std::optional<SaveSlot> slot) = 0;
        virtual CloudKnownState& KnownState() = 0;
        virtual CloudPendingConflict& Conflict() = 0;
        virtual CloudCapturedUploads& CapturedUploads() = 0;

    protected:
        ~Host() = default;
    };

    // True when the changes and every pending delete reached the cloud.
    engine::Task<bool> FlushPPToCloud(Host& host, std::string reason);
    // Opted in and not frozen: captures the current slot for a deferred upload.
    void QueueCurrentSlotSnapshotFlush(Host& host, std::string reason);
    engine::Task<bool> ProcessCapturedSnapshotFlushQueue(Host& host);
    engine::Task<bool> FlushCapturedSnapshotToCloud(Host& host, CapturedSnapshotFlush captured);
    // Every batch of at most 20 items and ~300000 bytes, the manifest last; true when all were written.
    // The write is all or nothing as the next reader sees it: the batches before the last
    // are staged by the services under one upload id and the last one (with the manifest)
    // makes them current. The cloud then holds exactly the payload within the write's scope
    // (scopeSlot, else conflictSlotOverride, else the current slot): known cloud keys of that
    // scope the payload lacks, and the extra cloud keys given, go in the same step.
    engine::Task<bool> SaveCloudSnapshot(Host& host, Payload payload, CloudSaveWriteMode mode,
                                         std::optional<Snapshot> conflictLocalSnapshotOverride,
                                         std::optional<SaveSlot> conflictSlotOverride,
                                         std::vector<std::string> extraCloudDeletes, std::optional<SaveSlot> scopeSlot);
    // Known cloud keys of the scope that a write of these items would leave behind.
    static std::vector<std::string> StaleCloudKeys(const CloudPrefsBridgeTuning& tuning, const CloudKnownState& known,
                                                   const Payload& written, std::optional<SaveSlot> scopeSlot);
    // Always false: reloads the cloud and, when it holds user data, leaves the conflict pending.
    engine::Task<bool> HandleCloudSaveWriteConflict(Host& host, std::optional<Snapshot> localSnapshotOverride,
                                                    std::optional<SaveSlot> conflictSlotOverride);
    // The save keys done with (deleted, or already absent in the cloud).
    engine::Task<std::vector<std::string>> DeleteSpecificCloudKeys(Host& host, std::vector<std::string> keys);
    engine::Task<std::vector<std::string>> DeleteCapturedCloudKeys(Host& host, std::vector<std::string> keys);
    engine::Task<bool> DeleteCloudKeysMissingFromSnapshot(Host& host, Snapshot desired, Snapshot previousRemote,
                                                          std::optional<SaveSlot> scopeSlot);

    // The loop that uploads every period (real time) until stopped.
    bool LoopRunning() const { return loop_.Running(); }
    void StartLoop(Host& host, int periodMs);
    void StopLoop(Host& host);

private:
    engine::Routine AutoFlushLoop(Host& host, int periodMs);
    engine::Routine FlushPP(Host& host, std::string reason, engine::TaskCompletionSource<bool> done);
    engine::Routine DrainCaptures(Host& host, engine::TaskCompletionSource<bool> done);
    engine::Routine FlushCaptured(Host& host, CapturedSnapshotFlush captured, engine::TaskCompletionSource<bool> done);
    engine::Routine SaveSnapshot(Host& host, Payload payload, CloudSaveWriteMode mode, std::optional<Snapshot> localOverride,
                                 std::optional<SaveSlot> slotOverride, std::vector<std::string> extraDeletes,
                                 std::optional<SaveSlot> scopeSlot, engine::TaskCompletionSource<bool> done);
    engine::Routine HandleConflict(Host& host, std::optional<Snapshot> localOverride, std::optional<SaveSlot> slotOverride,
                                   engine::TaskCompletionSource<bool> done);
    engine::Routine DeleteKeys(Host& host, std::vector<std::string> keys, bool captured,
                               engine::TaskCompletionSource<std::vector<std::string>> done);
    engine::Routine DeleteMissing(Host& host, Snapshot desired, Snapshot previousRemote, std::optional<SaveSlot> scopeSlot,
                                  engine::TaskCompletionSource<bool> done);

    // One upload of changes (or of a captured slot) at a time, and one cloud write at a time.
    bool flushGate_ = false;
    bool saveGate_ = false;
    engine::RoutineHandle loop_;
};
