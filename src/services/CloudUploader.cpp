/*
 * Sends the save to the cloud, removes cloud items that no longer belong to it and hands
 * conflicting saves to the player. Changes come either from the live store through FlushPP or from
 * queued captures of one slot through FlushCaptured; both take flushGate_ in turn and end in
 * SaveSnapshot, which writes under saveGate_. An upload goes out in batches that count only once
 * the last one commits, together with the manifest and the deletes. The public calls that return a
 * task start a routine on the host and pass it a completion source, so each way out of such a
 * routine has to set the result or its caller waits forever. When the cloud has changed in the
 * meantime, HandleConflict loads it and either arranges a retry or leaves the choice to the
 * player.
 */
#include "services/CloudUploader.h"

#include <algorithm>
#include <exception>
#include <set>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/save/PatchResetBootstrap.h"
#include "app/save/SaveChange.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/data/Hash.h"
#include "engine/core/Log.h"
#include "engine/data/WallClock.h"
#include "app/save/CloudSaveKeys.h"
#include "services/CloudGateHold.h"
#include "services/CloudLoadDecisions.h"
#include "services/CloudPrefsBridge.h"
#include "services/CloudSaveFormat.h"
#include "services/CloudSaveSummaries.h"
#include "services/ServicesClient.h"

using namespace CloudSaveFormat;
using namespace CloudSaveSummaries;
using namespace CloudLoadDecisions;

namespace {

using Snapshot = CloudUploader::Snapshot;
using Host = CloudUploader::Host;

using GateHold = CloudGateHold;

}  // namespace

// --- the upload of changes ------------------------------------------------------------

engine::Task<bool> CloudUploader::FlushPPToCloud(Host& host, std::string reason) {
    // The routine gets a copy of this source, and both copies stand for the same task: the result
    // set there completes the task returned here.
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(FlushPP(host, std::move(reason), done));
    return done.GetTask();
}

// A result of true means that an upload was committed. Every skip, such as a freeze or no local
// changes, also ends in false, so false alone does not mean that something failed.
engine::Routine CloudUploader::FlushPP(Host& host, std::string reason, engine::TaskCompletionSource<bool> done) {
    // Captured uploads wait on this same gate. Nothing may suspend between the end of the wait and
    // the hold below, or two uploads could both find the gate free.
    if (flushGate_) {
        engine::WaitUntil free([this] { return !flushGate_; });
        co_await free;
    }
    // Held until the routine ends, so the wait for an open change and the whole upload are
    // covered, whichever way the routine leaves.
    GateHold gate(flushGate_);
    if (MyGame::SaveChange::AnyOpen()) {
        // A change of several keys is still open (a draw's reveal): the store holds half of it,
        // and the snapshot waits for its last key.
        engine::WaitUntil closed([] { return !MyGame::SaveChange::AnyOpen(); });
        co_await closed;
    }
    bool result = false;
    try {
        // The loop runs once. It exists so that each break lands on the single place below that
        // sets the result.
        do {
            if (PP::IsReadFrozen() || PP::IsWriteFrozen()) {
                host.Log("[cloudsave] PP flush skipped \u2013 freeze active.");
                break;
            }
            if (!host.IsCloudSaveReady()) break;
            if (host.IsRestartRequiredBeforeWrites()) {
                host.Log("[cloudsave] PP flush skipped (" + reason + ") \u2013 restart required after sign-in.");
                break;
            }
            // The player has yet to choose between two saves. Uploading now would settle that
            // choice for them, so the periodic uploads stop as well.
            if (host.HasPendingCloudSaveConflict()) {
                host.StopAutoFlushLoop();
                host.FireStateChanged();
                host.Log("[cloudsave] PP flush skipped (" + reason + ") \u2013 pending conflict.");
                break;
            }
            // This list is read once and used to the end. A delete the game adds during the upload
            // is not in it and so is not cleared with it afterwards.
            const std::vector<std::string> deletes = PP::GetPendingDeletedKeys();
            if (!PP::IsDirty() && deletes.empty()) {
                host.Log("[cloudsave] PP flush skipped (" + reason + ") \u2013 no local changes.");
                break;
            }
            // The stamp comes before the save and the snapshot, so that both can carry it.
            host.StampCloudWrite();
            // The device's file holds all the cloud will: a start after a kill never finds its
            // own upload ahead of it.
            PP::Save();
            MyGame::CommitStore();
            const Snapshot snapshot = BuildLocalPreviewSnapshot();
            if (snapshot.empty()) {
                host.Log("[cloudsave] PP flush skipped \u2013 snapshot empty.");
                PP::ClearDirty();
                PP::Save();
                break;
            }
            int dropped = 0;
            Payload payload = BuildFilteredPayloadFromSnapshot(host.FlowTuning(), host.KnownState(), snapshot, dropped);
            if (payload.empty() && deletes.empty()) {
                host.Log("[cloudsave] PP flush skipped \u2013 after filtering, no eligible keys.");
                // Nothing here can travel, so the change mark is dropped. If it stayed, the upload
                // loop would go through the same empty work at every period.
                PP::ClearDirty();
                PP::Save();
                break;
            }
            // Pending deletes leave the cloud in the same step as the manifest that no longer counts them.
            std::vector<std::string> cloudDeletes;
            for (const std::string& key : deletes) {
                // The delete list speaks in cloud keys: a key that travels hashed has to be
                // deleted under its hash.
                std::string cloudKey;
                bool mapped = false;
                if (CloudKnownState::OwnsKeyInScope(key, std::nullopt) && TryGetCloudStorageKey(host.FlowTuning(), key, cloudKey, mapped))
                    cloudDeletes.push_back(cloudKey);
            }
            const std::string keyMap(CloudSaveKeys::KeyMap);
            // No key travels hashed any more: the map item goes too, unless the other slot still lists keys.
            if (!payload.count(keyMap) && !host.KnownState().Map().empty() && !host.KnownState().HasOtherScopeMappings(std::nullopt))
                cloudDeletes.push_back(keyMap);
            // Counted now because the payload is moved into the call below and can't be counted
            // for the log afterwards.
            const size_t itemCount = payload.size();
            // No snapshot or slot override is passed: if a conflict comes up, the handler takes
            // the live store and the current slot.
            const engine::Task<bool> saved = SaveCloudSnapshot(host, std::move(payload), CloudSaveWriteMode::Guarded,
                                                               std::nullopt, std::nullopt, std::move(cloudDeletes), std::nullopt);
            const bool ok = co_await saved;
            if (!ok) {
                // The change mark and every pending delete stay: the next upload sends it all again.
                engine::Log::Warning("[cloudsave] PP flush failed (" + reason + ")");
                break;
            }
            const std::vector<std::string>& doneKeys = deletes;
            // A write the game made while the batches were out is not in the cloud yet:
            // its mark stays for the next upload.
            Snapshot now = BuildLocalPreviewSnapshot();
            // The write stamp alone is no change by the player, so both sides are compared without
            // it. If only the stamp moved from 100 to 120 the two are equal; if a run value also
            // moved from 5 to 6, another upload is due.
            now.erase(std::string(CloudSaveKeys::LastWriteTicks));
            Snapshot sent = snapshot;
            sent.erase(std::string(CloudSaveKeys::LastWriteTicks));
            const bool changedMeanwhile = now != sent;
            if (!deletes.empty()) PP::ClearPendingDeletedKeys(doneKeys);
            // The order matters: the old mark is cleared first and then set again if something
            // changed during the upload. The other way round, the new change would lose its mark
            // and the next upload would be skipped.
            PP::ClearDirty();
            if (changedMeanwhile) PP::MarkDirtyForCloud();
            PP::Save();
            host.Log(fmt::format("[cloudsave] PP flush ok ({}) \u2013 {} keys, deleted={}, dropped={}", reason, itemCount,
                            doneKeys.size(), dropped));
            result = true;
        } while (false);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("[cloudsave] PP flush error ({}): {}", reason, e.what()));
        result = false;
    }
    done.TrySetResult(result);
}

// --- captured uploads of one slot -------------------------------------------------------

void CloudUploader::QueueCurrentSlotSnapshotFlush(Host& host, std::string reason) {
    if (!CloudPrefsBridge::IsCloudSaveOptedIn()) return;
    if (MyGame::text::IsBlank(reason)) reason = "captured-snapshot";
    if (PP::IsReadFrozen() || PP::IsWriteFrozen()) {
        host.Log("[cloudsave] Deferred snapshot flush skipped (" + reason + ") - freeze active.");
        return;
    }
    const bool dirty = PP::IsDirty();
    Snapshot snapshot = BuildLocalPreviewSnapshot();
    const bool deletes = PP::HasPendingDeletedKeys();
    if (!dirty && !deletes) return;
    CapturedSnapshotFlush flush;
    flush.Reason = std::move(reason);
    flush.Snapshot = std::move(snapshot);
    // The slot is stored with the data, because the current slot may be another one when the
    // capture is sent.
    flush.Slot = SaveSlotManager::CurrentSlot();
    if (deletes) flush.PendingDeletedKeys = PP::GetPendingDeletedKeys();
    if (flush.Snapshot.empty() && flush.PendingDeletedKeys.empty()) return;
    // The returned reference is read for the log before the drain starts, as a drain may pop the
    // entry.
    const CapturedSnapshotFlush& queued = host.CapturedUploads().Push(std::move(flush));
    host.Log(fmt::format("[cloudsave] Queued deferred snapshot flush ({}) - {} keys, deleted={}.", queued.Reason,
                    queued.Snapshot.size(), queued.PendingDeletedKeys.size()));
    // Nobody waits for this task. An entry that fails to go stays in the queue and is tried again
    // the next time a drain is started.
    engine::Task<bool> drained = ProcessCapturedSnapshotFlushQueue(host);
    (void)drained;
}

engine::Task<bool> CloudUploader::ProcessCapturedSnapshotFlushQueue(Host& host) {
    // A drain that is already running looks at the queue again after each entry, so it also meets
    // one that was just added. True here says that a drain is under way, not that everything was
    // sent.
    if (host.CapturedUploads().Draining()) return engine::Task<bool>::FromResult(true);
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(DrainCaptures(host, done));
    return done.GetTask();
}

engine::Routine CloudUploader::DrainCaptures(Host& host, engine::TaskCompletionSource<bool> done) {
    // Marks the queue as draining for the life of this routine, which keeps
    // ProcessCapturedSnapshotFlushQueue from starting a second one.
    CloudCapturedUploads::DrainHold running(host.CapturedUploads());
    // Oldest first; the first that does not go ends the drain.
    while (!host.CapturedUploads().Empty()) {
        // Works on a copy, since the queue may change while the upload is out. For the same reason
        // the entry is later removed by its sequence number and not by its place.
        const CapturedSnapshotFlush head = host.CapturedUploads().Front();
        const engine::Task<bool> flushed = FlushCapturedSnapshotToCloud(host, head);
        const bool ok = co_await flushed;
        if (!ok) break;
        host.CapturedUploads().PopSent(head.Sequence);
    }
    // True only when nothing is left. With three entries of which the second fails, the first is
    // gone, two stay in their order and the answer is false.
    done.TrySetResult(host.CapturedUploads().Empty());
}

engine::Task<bool> CloudUploader::FlushCapturedSnapshotToCloud(Host& host, CapturedSnapshotFlush captured) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(FlushCaptured(host, std::move(captured), done));
    return done.GetTask();
}

engine::Routine CloudUploader::FlushCaptured(Host& host, CapturedSnapshotFlush captured, engine::TaskCompletionSource<bool> done) {
    if (flushGate_) {
        engine::WaitUntil free([this] { return !flushGate_; });
        co_await free;
    }
    GateHold gate(flushGate_);
    bool result = false;
    try {
        // A false result keeps the entry in the queue, so the captured save waits until the cloud
        // is ready, the restart is done or the conflict is settled.
        if (!host.IsCloudSaveReady() || host.IsRestartRequiredBeforeWrites() || host.HasPendingCloudSaveConflict()) {
            done.TrySetResult(false);
            co_return;
        }
        Snapshot local = captured.Snapshot;
        host.StampCloudWrite();
        // The capture may carry the stamp of its own time; the fresh one replaces it. The stamped
        // copy is also what the player is shown as this device's save if the write meets a
        // conflict.
        if (std::string stamp = CloudSaveKeys::LastWriteTicks.Get(); !stamp.empty())
            local[std::string(CloudSaveKeys::LastWriteTicks)] = stamp;
        int dropped = 0;
        Payload payload = BuildFilteredPayloadFromSnapshot(host.FlowTuning(), host.KnownState(), local, dropped, captured.Slot);
        const bool deletes = !captured.PendingDeletedKeys.empty();
        // Nothing to send counts as sent. With false the drain would stop at this entry each time,
        // and the entries behind it would never go.
        if (payload.empty() && !deletes) {
            done.TrySetResult(true);
            co_return;
        }
        std::vector<std::string> cloudDeletes;
        for (const std::string& key : captured.PendingDeletedKeys) {
            std::string cloudKey;
            bool mapped = false;
            if (TryGetCloudStorageKey(host.FlowTuning(), key, cloudKey, mapped)) cloudDeletes.push_back(cloudKey);
        }
        const size_t itemCount = payload.size();
        // The captured slot goes in twice: as the slot a conflict is about and as the scope within
        // which old cloud keys may be removed.
        const engine::Task<bool> saved = SaveCloudSnapshot(host, std::move(payload), CloudSaveWriteMode::Guarded, local,
                                                           captured.Slot, std::move(cloudDeletes), captured.Slot);
        const bool ok = co_await saved;
        const std::vector<std::string> doneKeys = ok ? captured.PendingDeletedKeys : std::vector<std::string>();
        const bool all = ok;
        if (all) {
            // Clears only the deletes captured for that slot. The change mark is left alone,
            // because it speaks for the live store, which may have moved on since the capture.
            if (deletes) PP::ClearPendingDeletedKeysForSlot(captured.Slot, doneKeys);
            host.Log(fmt::format("[cloudsave] Deferred snapshot flush ok ({}) - {} keys, deleted={}, dropped={}.", captured.Reason,
                            itemCount, doneKeys.size(), dropped));
            result = true;
        } else {
            engine::Log::Warning("[cloudsave] Deferred snapshot flush failed (" + captured.Reason + ").");
        }
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("[cloudsave] Deferred snapshot flush error ({}): {}", captured.Reason, e.what()));
        result = false;
    }
    done.TrySetResult(result);
}

// --- the one writer ---------------------------------------------------------------------

engine::Task<bool> CloudUploader::SaveCloudSnapshot(Host& host, Payload payload, CloudSaveWriteMode mode,
                                                       std::optional<Snapshot> conflictLocalSnapshotOverride,
                                                       std::optional<SaveSlot> conflictSlotOverride,
                                                       std::vector<std::string> extraCloudDeletes,
                                                       std::optional<SaveSlot> scopeSlot) {
    engine::TaskCompletionSource<bool> done;
    // Without a scope of its own, the write is limited to the slot the conflict would be about;
    // with neither given, the scope stays empty.
    host.StartFlowRoutine(SaveSnapshot(host, std::move(payload), mode, std::move(conflictLocalSnapshotOverride), conflictSlotOverride,
                              std::move(extraCloudDeletes), scopeSlot ? scopeSlot : conflictSlotOverride, done));
    return done.GetTask();
}

// Lists the cloud keys this device has a lock for, that belong to the scope and that the new
// payload no longer holds. With locks for a, b and the manifest and a payload holding only a, the
// result is b, provided b is a synced key of the scope.
std::vector<std::string> CloudUploader::StaleCloudKeys(const CloudPrefsBridgeTuning& tuning, const CloudKnownState& known,
                                                      const Payload& written, std::optional<SaveSlot> scopeSlot) {
    std::map<std::string, std::string> owners;
    // The known map leads from save key to cloud key; here it is turned round. A hashed key does
    // not show its slot, so ownership has to be judged by the save key behind it.
    for (const auto& [saveKey, cloudKey] : known.Map()) owners[cloudKey] = saveKey;
    std::vector<std::string> stale;
    for (const auto& entry : known.Locks()) {
        const std::string& key = entry.first;
        // The manifest is not part of the payload, as it is added to the write list separately, so
        // without this test it would look stale at every write.
        if (written.count(key) || key == CloudSaveKeys::Manifest.name || !ShouldSyncKey(tuning, key)) continue;
        // A missing reset marker reads as a release's reset to do: never take one away.
        if (key == PatchResetBootstrap::CloudResetReleaseTokenKey.name ||
            key == PatchResetBootstrap::CloudResetInternalTokenKey.name)
            continue;
        auto owner = owners.find(key);
        // A cloud key without an entry in the map travels under its own name and is judged by that
        // name.
        if (!CloudKnownState::OwnsKeyInScope(owner == owners.end() ? key : owner->second, scopeSlot)) continue;
        stale.push_back(key);
    }
    return stale;
}

// A guarded write is checked twice: the manifest is compared before anything is sent, and each
// item then carries the lock last known for it. The second check covers a change that lands in the
// cloud after the first.
engine::Routine CloudUploader::SaveSnapshot(Host& host, Payload payload, CloudSaveWriteMode mode, std::optional<Snapshot> localOverride,
                                               std::optional<SaveSlot> slotOverride, std::vector<std::string> extraDeletes,
                                               std::optional<SaveSlot> scopeSlot, engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::Instance;
    if (!host.IsCloudSaveReady() || !client) {
        done.TrySetResult(false);
        co_return;
    }
    // Trusted time where the services' clock is known: a device clock that runs off never
    // dates a cloud save ahead of or behind the others.
    const int64_t now = TrustedTime::UtcNow().Ticks();
    // A manifest that came in with the payload describes an earlier state. It is taken out here
    // and a new one is built below.
    payload.erase(std::string(CloudSaveKeys::Manifest));
    payload[std::string(CloudSaveKeys::LastWriteTicks)] = std::to_string(now);
    // Has to come before the manifest is built, so that the manifest describes the items that are
    // really sent.
    DropOversizeItems(payload);
    const CloudSaveManifest manifest = BuildCloudSaveManifest(host.KnownState(), payload, now);
    WriteList items(payload.begin(), payload.end());
    // Added last so that it travels in the committing batch.
    items.emplace_back(std::string(CloudSaveKeys::Manifest), manifest.ToJson());

    if (mode == CloudSaveWriteMode::Guarded) {
        const engine::Task<CloudManifestCheck> checking = host.HasCloudManifestChangedSinceLastLoadAsync();
        const CloudManifestCheck check = co_await checking;
        // A failed check is not the same as an unchanged cloud. The write stops, since it could
        // otherwise cover a save from another device.
        if (!check.ok) {
            engine::Log::Error("[cloudsave] Save failed: the cloud manifest could not be checked: " + check.error);
            done.TrySetResult(false);
            co_return;
        }
        // The answer is false however the conflict is handled, because nothing of this payload was
        // written.
        if (check.changed) {
            engine::Log::Warning("[cloudsave] Cloud manifest changed before save. Resolving automatic sync conflict.");
            const engine::Task<bool> handled = HandleCloudSaveWriteConflict(host, std::move(localOverride), slotOverride);
            co_await handled;
            done.TrySetResult(false);
            co_return;
        }
    }

    // flushGate_ is not enough here: SaveCloudSnapshot can also be called without a flush around
    // it, and two writes must not mix their batches or work from the same old locks.
    if (saveGate_) {
        engine::WaitUntil free([this] { return !saveGate_; });
        co_await free;
    }
    // A conflict is only noted inside the block and handled after it. The handler reloads the
    // cloud and may wait long, and by then the gate is free again.
    bool conflict = false;
    std::string conflictMessage;
    bool written = false;
    {
        GateHold gate(saveGate_);
        // The cloud holds exactly this write within its scope once it is current.
        std::vector<std::string> deletes = StaleCloudKeys(host.FlowTuning(), host.KnownState(), payload, scopeSlot);
        // A key that is both written and listed for deletion is kept, and each key goes on the
        // list once. With a payload holding a, stale key b and extra deletes a, b and c, the list
        // becomes b, c.
        for (std::string& key : extraDeletes)
            if (!payload.count(key) && key != CloudSaveKeys::Manifest.name &&
                std::find(deletes.begin(), deletes.end(), key) == deletes.end())
                deletes.push_back(std::move(key));
        // Small items split by count: 44 payload items and the manifest make 45, sent as 20, 20
        // and 5 with the manifest in the last batch. Larger items reach the byte limit earlier and
        // make more batches.
        const std::vector<WriteList> batches = ChunkWriteList(items, MAX_ITEMS_PER_BATCH, MAX_APPROX_BYTES_PER_BATCH);
        // One id for the upload: the services stage every batch but the last under it.
        const std::string uploadId = batches.size() > 1 ? engine::NewGuidHex() : std::string();
        int number = 0;
        bool failed = false;
        for (const WriteList& batch : batches) {
            // Asked again for each batch, because the player may sign out while an earlier one is
            // on its way. Stopping here leaves the batches already sent without a commit.
            if (!host.IsCloudSaveReady()) {
                failed = true;
                break;
            }
            ++number;
            const bool last = number == static_cast<int>(batches.size());
            int bytes = 0;
            std::vector<CloudSaveItem> send;
            send.reserve(batch.size());
            std::string keys;
            for (const auto& [key, value] : batch) {
                bytes += ApproxBytes(key, value);
                std::optional<std::string> lock;
                // The lock names the version this device last saw, so an item changed elsewhere is
                // refused as a conflict. In any other mode no lock is sent and the item is written
                // without that comparison.
                if (mode == CloudSaveWriteMode::Guarded) lock = host.KnownState().LockOf(key);
                send.push_back({key, value, std::move(lock)});
                keys += (keys.empty() ? "" : ", ") + key;
            }
            host.Log(fmt::format("[cloudsave] Save batch {} \u2013 {} items, ~{} bytes", number, batch.size(), bytes));
            CloudUploadPart part;
            part.uploadId = uploadId;
            // Batches count from 1. Only the last one carries the commit and the deletes, so new
            // values and removals take effect together.
            part.batch = number;
            part.commit = last;
            if (last) part.deletes = deletes;
            const engine::Task<CloudResult<std::vector<std::pair<std::string, std::string>>>> sent =
                client->SaveCloudItems(std::move(send), mode, std::move(part));
            CloudResult<std::vector<std::pair<std::string, std::string>>> answer = co_await sent;
            if (answer.Succeeded()) {
                if (!last) continue;  // staged: nothing is current before the commit
                std::map<std::string, std::string> locks(answer.value->begin(), answer.value->end());
                // Taken from the answer to the commit. The next guarded write sends these locks;
                // with the old ones it would run into a conflict with this device's own upload.
                host.KnownState().TakeSavedLocks(locks);
                for (const std::string& key : deletes) {
                    // A deleted key has to leave the known state, or StaleCloudKeys would list it
                    // again at the next write.
                    host.KnownState().Forget(key);
                    host.Log("[cloudsave] Deleted stale cloud key '" + key + "'.");
                }
                continue;
            }
            failed = true;
            const CloudFailure& f = answer.failure;
            if (f.kind == CloudFailureKind::WriteConflict) {
                conflict = true;
                conflictMessage = f.message;
            } else if (f.kind != CloudFailureKind::Network &&
                       (MyGame::text::ContainsIgnoringCase(f.message, ServicesClient::AccessTokenMissing) || !host.IsSignedIn())) {
                // A missing token or a sign-out during the upload is an ordinary end and gets only
                // a warning. The write still counts as failed, so the callers keep their marks and
                // queue entries.
                engine::Log::Warning("[cloudsave] Save skipped/aborted (benign): " + f.message);
            } else if (f.kind == CloudFailureKind::NotFound && mode == CloudSaveWriteMode::Guarded) {
                engine::Log::Warning(fmt::format(
                    "[cloudsave] Save batch {} hit NotFound. Refreshing cloud locks and retrying later. Keys: {}", number, keys));
                // A lock may stand for an item the cloud no longer has. The reload is awaited for
                // the fresh locks it brings, and its result is not looked at.
                const engine::Task<CloudSnapshotLoadResult> reload = host.LoadCloudSnapshotResultAsync();
                co_await reload;
                // Makes sure the next upload of the live store finds something to do. Without the
                // mark it could be skipped for lack of local changes.
                PP::MarkDirtyForCloud();
            } else {
                if (f.kind != CloudFailureKind::Network)
                    engine::Log::Warning(
                        fmt::format("[cloudsave] Save batch {} failed ({}): {}. Keys: {}", number, f.code, f.message, keys));
                engine::Log::Error("[cloudsave] Save failed: " + f.message);
            }
            // One failed batch ends the upload. The batches after it are not sent, the commit
            // among them, so the cloud keeps its former save.
            break;
        }
        if (!failed) {
            // Reached only after the commit. The known manifest and content must not move forward
            // for a write that broke off halfway, or the next revision would count on from one the
            // cloud never had.
            host.KnownState().TakeFinishedWrite(manifest, payload);
            host.Conflict().Settle();
            written = true;
            // What the device and the cloud now share; a captured write of another slot
            // leaves the record alone (the current slot was not written).
            if (!slotOverride || *slotOverride == SaveSlotManager::CurrentSlot())
                StoreSyncedState({host.KnownState().ManifestLock().value_or(""), manifest.contentHash});
        }
    }
    if (conflict) {
        engine::Log::Warning("[cloudsave] Save conflict detected during automatic sync: " + conflictMessage);
        const engine::Task<bool> handled = HandleCloudSaveWriteConflict(host, std::move(localOverride), slotOverride);
        co_await handled;
    }
    done.TrySetResult(written);
}

// --- write conflicts ----------------------------------------------------------------------

engine::Task<bool> CloudUploader::HandleCloudSaveWriteConflict(Host& host, std::optional<Snapshot> localSnapshotOverride,
                                                                       std::optional<SaveSlot> conflictSlotOverride) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(HandleConflict(host, std::move(localSnapshotOverride), conflictSlotOverride, done));
    return done.GetTask();
}

// Ends in one of three ways: the cloud can't be loaded, it holds no user save, or it holds one and
// the player has to choose. The task gives false in all three, since nothing is uploaded here.
engine::Routine CloudUploader::HandleConflict(Host& host, std::optional<Snapshot> localOverride, std::optional<SaveSlot> slotOverride,
                                                 engine::TaskCompletionSource<bool> done) {
    // Stopped first so that no periodic upload starts while the cloud is being loaded. Both retry
    // branches start the loop again; the branch that asks the player leaves it stopped.
    host.StopAutoFlushLoop();
    // Slot and local save are fixed before the load. If the player changes slots during the wait,
    // the choice is still about the save that met the conflict.
    const SaveSlot slot = slotOverride ? *slotOverride : SaveSlotManager::CurrentSlot();
    const Snapshot local = localOverride ? *localOverride : BuildLocalPreviewSnapshot();
    const engine::Task<CloudSnapshotLoadResult> load = host.LoadCloudSnapshotResultAsync();
    const CloudSnapshotLoadResult remote = co_await load;
    if (!remote.Success) {
        // The upload did not happen, so the mark is set again to bring the next one about once the
        // loop runs.
        PP::MarkDirtyForCloud();
        host.RequestCloudRepair();
        engine::Log::Warning(
            "[cloudsave] Automatic sync conflict detected, but remote snapshot could not be loaded. Will retry without "
            "opening resolver.");
        host.FireStateChanged();
        // Bookkeeping keys don't count, so a cloud with only a stamp and a manifest is treated as
        // empty. There is no second save to choose then, and a later guarded write can go with the
        // refreshed locks.
        host.StartAutoFlushLoop();
    } else if (CountUserSaveKeys(remote.Snapshot) < 1) {
        PP::MarkDirtyForCloud();
        engine::Log::Warning(
            "[cloudsave] Automatic sync conflict found an empty cloud snapshot. Refreshed locks; guarded sync will retry "
            "without force-overwriting cloud.");
        host.StartAutoFlushLoop();
        host.FireStateChanged();
    } else {
        // Both saves are handed over together with their slot. While the host reports the conflict
        // as pending, FlushPP and FlushCaptured send nothing.
        host.SetPendingCloudSaveResolution(local, remote.Snapshot,
                                      "Cloud Save changed on another device. Choose which save should be kept.", slot);
        engine::Log::Warning(fmt::format(
            "[cloudsave] Automatic sync conflict paused for explicit resolution (localKeys={}, remoteKeys={}).",
            CountUserSaveKeys(local), CountUserSaveKeys(remote.Snapshot)));
        host.FireStateChanged();
    }
    done.TrySetResult(false);
}

// --- deletes --------------------------------------------------------------------------------

engine::Task<std::vector<std::string>> CloudUploader::DeleteSpecificCloudKeys(Host& host, std::vector<std::string> keys) {
    engine::TaskCompletionSource<std::vector<std::string>> done;
    host.StartFlowRoutine(DeleteKeys(host, std::move(keys), false, done));
    return done.GetTask();
}

// Differs from DeleteSpecificCloudKeys only in the flag: for captured keys the scope test is left
// out, as they may belong to a slot that is no longer the current one.
engine::Task<std::vector<std::string>> CloudUploader::DeleteCapturedCloudKeys(Host& host, std::vector<std::string> keys) {
    engine::TaskCompletionSource<std::vector<std::string>> done;
    host.StartFlowRoutine(DeleteKeys(host, std::move(keys), true, done));
    return done.GetTask();
}

engine::Routine CloudUploader::DeleteKeys(Host& host, std::vector<std::string> keys, bool captured,
                                             engine::TaskCompletionSource<std::vector<std::string>> done) {
    // Collects the local keys that need no further delete, under the names the caller used. When
    // the cloud is not ready the list goes back empty, so nothing is reported as done.
    std::vector<std::string> doneKeys;
    ServicesClient* client = ServicesClient::Instance;
    if (!host.IsCloudSaveReady() || !client) {
        done.TrySetResult(std::move(doneKeys));
        co_return;
    }
    const std::string tag = captured ? "captured cloud key" : "cloud key";
    const std::string Tag = captured ? "Captured cloud key" : "Cloud key";
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        // Empty and repeated keys are passed over, so a list of a, a and b leads to at most two
        // requests.
        if (key.empty() || !seen.insert(key).second) continue;
        std::string cloudKey;
        bool mapped = false;
        const bool hasCloudKey = TryGetCloudStorageKey(host.FlowTuning(), key, cloudKey, mapped);
        // Nothing in the cloud to delete for it (or it belongs to the other slot's scope).
        if (!hasCloudKey || (!captured && !CloudKnownState::OwnsKeyInScope(key, std::nullopt))) {
            doneKeys.push_back(key);
            continue;
        }
        const engine::Task<CloudResult<bool>> deleting = client->DeleteCloudItem(cloudKey);
        const CloudResult<bool> deleted = co_await deleting;
        if (deleted.Succeeded()) {
            doneKeys.push_back(key);
            host.KnownState().Forget(cloudKey);
            host.Log("[cloudsave] Deleted " + tag + " '" + cloudKey + "' for local key '" + key + "'.");
        } else if (deleted.failure.kind == CloudFailureKind::NotFound) {
            // An item that is already gone is what the delete wanted, so it counts as done;
            // otherwise the caller would keep asking for it. A real failure leaves the key out of
            // the list, and the loop goes on with the next one.
            doneKeys.push_back(key);
            host.KnownState().Forget(cloudKey);
            host.Log("[cloudsave] " + Tag + " '" + cloudKey + "' already absent for local key '" + key + "'.");
        } else {
            engine::Log::Warning("[cloudsave] Failed deleting " + tag + " '" + cloudKey + "' for local key '" + key +
                                 "': " + deleted.failure.message);
        }
    }
    done.TrySetResult(std::move(doneKeys));
}

engine::Task<bool> CloudUploader::DeleteCloudKeysMissingFromSnapshot(Host& host, Snapshot desired, Snapshot previousRemote,
                                                                             std::optional<SaveSlot> scopeSlot) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(DeleteMissing(host, std::move(desired), std::move(previousRemote), scopeSlot, done));
    return done.GetTask();
}

engine::Routine CloudUploader::DeleteMissing(Host& host, Snapshot desired, Snapshot previousRemote, std::optional<SaveSlot> scopeSlot,
                                                engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::Instance;
    if (previousRemote.empty() || !host.IsCloudSaveReady() || !client) {
        done.TrySetResult(true);
        co_return;
    }
    // Holds cloud keys, not save keys, so that it can be compared directly with the names found in
    // the cloud. A wanted save key that travels hashed is in here under its hash.
    std::set<std::string> wanted;
    bool anyMapped = false;
    for (const auto& entry : desired) {
        std::string cloudKey;
        bool mapped = false;
        if (TryGetCloudStorageKey(host.FlowTuning(), entry.first, cloudKey, mapped)) {
            wanted.insert(cloudKey);
            anyMapped |= mapped;
        }
    }
    // The key map is the only way back from a hash to its save key. It stays as long as this save
    // or the other scope still has hashed keys.
    if (anyMapped || host.KnownState().HasOtherScopeMappings(scopeSlot)) wanted.insert(std::string(CloudSaveKeys::KeyMap));
    // Built from the cloud's own snapshot and looked up by cloud key, so the owner can be found
    // even for hashed keys that this save no longer has.
    const auto owners = CloudKnownState::ParseKeyMap(previousRemote, true);
    bool all = true;
    for (const auto& entry : previousRemote) {
        const std::string& key = entry.first;
        // Keys that are not synced are left alone: their absence from the wanted set does not make
        // them stale.
        if (wanted.count(key) || !ShouldSyncKey(host.FlowTuning(), key)) continue;
        auto owner = owners.find(key);
        if (!CloudKnownState::OwnsKeyInScope(owner == owners.end() ? key : owner->second, scopeSlot)) continue;
        const engine::Task<CloudResult<bool>> deleting = client->DeleteCloudItem(key);
        const CloudResult<bool> deleted = co_await deleting;
        if (deleted.Succeeded()) {
            host.KnownState().Forget(key);
            host.Log("[cloudsave] Deleted stale cloud key '" + key + "'.");
        } else if (deleted.failure.kind == CloudFailureKind::NotFound) {
            host.KnownState().Forget(key);
            host.Log("[cloudsave] Stale cloud key '" + key + "' was already absent.");
        } else {
            // One failure turns the result to false, but the remaining keys are still tried.
            all = false;
            engine::Log::Warning("[cloudsave] Failed deleting stale cloud key '" + key + "': " + deleted.failure.message);
        }
    }
    done.TrySetResult(all);
}

// --- the upload loop -------------------------------------------------------------------------

void CloudUploader::StartLoop(Host& host, int periodMs) {
    // A second start while the loop runs changes nothing, its new period included.
    if (loop_.Running()) return;
    loop_ = host.StartFlowRoutine(AutoFlushLoop(host, periodMs));
}

void CloudUploader::StopLoop(Host& host) {
    // Ends the loop routine only. An upload it is waiting for was started as a routine of its own
    // through FlushPPToCloud.
    if (!loop_.Running()) return;
    host.StopFlowRoutine(loop_);
    loop_.reset();
}

engine::Routine CloudUploader::AutoFlushLoop(Host& host, int periodMs) {
    for (;;) {
        // Waits before the first upload, so nothing is sent at the moment of the start. The period
        // is turned into seconds as a fraction: 1500 ms waits 1.5 seconds, in real time and not in
        // scaled game time.
        const engine::WaitForSecondsRealtime period(static_cast<float>(periodMs) / 1000.0f);
        co_await period;
        engine::Task<bool> flushed = FlushPPToCloud(host, "interval");
        // The next period begins after the upload has ended. With a period of 30 seconds and an
        // upload that takes 5, the uploads start about 35 seconds apart and the loop never has two
        // under way.
        co_await flushed;
    }
}
