// The read side of the cloud bridge: connecting at start-up, the guest session,
// loading every cloud item, deciding whether the cloud save replaces the device's
// (or waits for the player), writing it into the save store on the main thread
// while the store is frozen, and the one-time cloud reset of a release.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/PatchResetBootstrap.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/BigDouble.h"
#include "engine/data/WallClock.h"
#include "services/CloudPrefsBridgeBody.h"
#include "services/ServicesClient.h"

using namespace CloudSaveFormat;
using namespace CloudSaveSummaries;
using namespace CloudLoadDecisions;

namespace {

using Snapshot = CloudPrefsBridgeBody::Snapshot;

// Finishes a signal by hand through its shared state. A task with no state or one that is already
// completed is left alone, so several exit paths may signal the same task. The value goes in
// before Finish, so the result is there once the task counts as finished.
void Complete(const engine::Task<bool>& signal) {
    auto state = signal.state();
    if (!state || state->completed) return;
    state->value.emplace(true);
    state->Finish();
}

using MyGame::text::IsBlank;

constexpr int64_t kFiveMinutesTicks = 5 * engine::TimeSpan::TicksPerMinute;
// A failed load is tried again at the next connect or resume, at the earliest after
// 30 s, doubling to half an hour.

std::optional<std::string_view> Find(const Snapshot& snapshot, std::string_view key) {
    auto it = snapshot.find(std::string(key));
    if (it == snapshot.end()) return std::nullopt;
    // The view points into the snapshot's own string, so it is good only while that snapshot lives
    // and the entry is unchanged. A key with an empty value still yields a view; only an absent
    // key gives nullopt.
    return std::string_view(it->second);
}

// LoadAndApply compares progress scores under this condition, so that a side without a world does
// not count as being behind.
bool BothHaveWorld(const CloudPrefsBridgeBody::SaveProgressInfo& a, const CloudPrefsBridgeBody::SaveProgressInfo& b) {
    return a.HasWorld && b.HasWorld;
}

// Computed afresh from the snapshot at each call. The second argument says whether the snapshot
// holds a user save at all, as opposed to nothing but other keys.
CloudPrefsBridgeBody::SaveProgressInfo ProgressOf(const Snapshot& snapshot) {
    return BuildProgressInfo(snapshot, CountUserSaveKeys(snapshot) > 0);
}

}  // namespace

// --- connect -----------------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::ConnectAndLoadAsync() {
    // A paused release finishes the local-mode set-up here and answers false at once. It comes
    // before the opt-in below, so a paused start does not switch cloud saving on.
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("ConnectAndLoad");
        return engine::Task<bool>::FromResult(false);
    }
    if (accounts_.Linking()) return engine::Task<bool>::FromResult(false);
    SetCloudSaveOptIn(true);
    engine::TaskCompletionSource<bool> done;
    // The routine gets its own copy of the completion source, which shares its state with the one
    // here. The task can therefore be handed out after the routine has started, even if it has
    // already finished by then.
    StartRoutine(Connect(done));
    return done.GetTask();
}

engine::Routine CloudPrefsBridgeBody::Connect(engine::TaskCompletionSource<bool> done) {
    // A second connect waits for the running one instead of failing. When its turn comes it
    // usually meets the ready check below and ends without loading again.
    if (startupRunning_) {
        engine::WaitUntil free([this] { return !startupRunning_; });
        co_await free;
    }
    // Held by scope, so the flag covers the awaits below and the early co_returns need no release
    // of their own. Connects that are waiting depend on it being dropped.
    GateHold gate(startupRunning_);
    bool result = false;
    try {
        // Being signed in is not enough for the short way out: a store that is still frozen is
        // waiting for its snapshot, so that case takes the full path, which ends by releasing the
        // boot freeze.
        if (IsCloudSaveReady() && !PP::IsReadFrozen() && !PP::IsWriteFrozen()) {
            CompleteSignals();
            done.TrySetResult(true);
            co_return;
        }
        ServicesClient::EnsureInstance();
        Log("[cloudsave] InitLgs - Environment='production' (configured='auto')");
        HookAuthEvents();
        // The order matters: first a session, then the player info that needs it, then the link
        // flag tested below. The session task is handed to the account flows first and then
        // awaited from there, so both look at the same sign-in.
        accounts_.TrackInitialSession(EnsureAnySessionAsync());
        const engine::Task<bool> session = accounts_.InitialSession();
        co_await session;
        const engine::Task<bool> info = accounts_.SafeRefreshPlayerInfo(*this);
        co_await info;
        const engine::Task<bool> linked = RefreshLpaFlagAsync();
        co_await linked;
        if (!accounts_.Linked()) {
            Log("[cloudsave] Cloud Save requires a linked Lumeon Player Account.");
            // A guest session alone does not reach the cloud load. The signals and the boot freeze
            // are still released, so the game goes on with the device save while the caller gets
            // false.
            CompleteSignals();
            UnfreezeBootIfActive();
            FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
        // Must run before the load: otherwise the save that the reset is meant to remove could
        // first be applied to this device. When it answers false, the start ends with the auto
        // flush stopped, so the device save is not uploaded by that loop.
        const engine::Task<bool> reset = ApplyPatchCloudResetBeforeLoadAsync(std::nullopt);
        const bool resetOk = co_await reset;
        if (!resetOk) {
            StopAutoFlushLoop();
            CompleteSignals();
            UnfreezeBootIfActive();
            FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
        if (!autoLoadOnStart || !IsCloudSaveReady()) {
            Log("[cloudsave] Start: Skipping initial cloud load (disabled or not signed in).");
            // Without an initial load no snapshot will arrive, so its waiters and the boot freeze
            // are released here. The start then carries on to the ready signal and the auto flush
            // below.
            CompleteSnapshotSignal();
            UnfreezeBootIfActive();
        } else {
            Log("[cloudsave] Start: Session ready, loading initial cloud snapshot (freeze)...");
            const engine::Task<bool> applied = LoadAndApplyWithFreezeAsync();
            const bool ok = co_await applied;
            // False means a failed or unusable load. A load that kept the device save, or that
            // left the choice to the player, answers true and goes on to the ready signal.
            if (!ok) {
                StopAutoFlushLoop();
                CompleteSignals();
                UnfreezeBootIfActive();
                FireStateChanged();
                done.TrySetResult(false);
                co_return;
            }
        }
        Log(fmt::format("[cloudsave] Start complete. IsSignedIn={} PlayerId={} LPA_Linked={}", IsSignedIn() ? "True" : "False",
                        CloudAccountFlows::LoggedId(PlayerId()), accounts_.Linked() ? "True" : "False"));
        Complete(tcsReady_);
        StartAutoFlushLoop();
        // Not awaited: uploading the captured snapshots may take its time, and the connect result
        // does not depend on it.
        engine::Task<bool> drained = ProcessCapturedSnapshotFlushQueueAsync();
        (void)drained;
        result = IsCloudSaveReady();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] ConnectAndLoad error (continuing offline): ") + e.what());
        // The failure path has to let go of the same waiters as the normal one; otherwise the game
        // would stay frozen, waiting for a snapshot that is no longer coming.
        CompleteSignals();
        UnfreezeBootIfActive();
        result = false;
    }
    done.TrySetResult(result);
}

engine::Task<bool> CloudPrefsBridgeBody::EnsureAnySessionAsync() {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(EnsureAnySession(done));
    return done.GetTask();
}

engine::Routine CloudPrefsBridgeBody::EnsureAnySession(engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::Instance;
    if (!client) {
        done.TrySetResult(false);
        co_return;
    }
    // One sign-in at a time. The signed-in test after the gate is made afresh, so a caller that
    // waited here profits from the session the earlier one opened and does not start a second.
    if (anySessionGate_) {
        engine::WaitUntil free([this] { return !anySessionGate_; });
        co_await free;
    }
    GateHold gate(anySessionGate_);
    // With guests disallowed, this reports the present state and starts no sign-in.
    if (client->SignedIn() || !allowGuest) {
        done.TrySetResult(client->SignedIn());
        co_return;
    }
    // The client waits out an unreachable service for ever; the start may not (it holds
    // the boot freeze), so it goes on locally after a while and the next connect tries again.
    const engine::Task<bool> signIn = client->EnsureSignedIn();
    // The wait is at least one second whatever the setting: 0 gives 1 s, 20 gives 20 s. Running
    // out of time ends the wait, not the sign-in itself, which is not cancelled here.
    const double until = engine::Time::realtimeSinceStartupAsDouble() + std::max(1.0f, guestSignInTimeoutSeconds);
    // The task and the deadline are captured by value, so the condition does not depend on the
    // routine's locals.
    engine::WaitUntil answered([signIn, until] {
        return signIn.IsCompleted() || engine::Time::realtimeSinceStartupAsDouble() >= until;
    });
    co_await answered;
    if (signIn.IsCompletedSuccessfully() && signIn.Result())
        Log("[cloudsave] Signed in anonymously (guest).");
    else
        engine::Log::Error(signIn.IsCompleted() ? "[cloudsave] Anonymous sign-in failed: the services refused the sign-in"
                                                : "[cloudsave] Anonymous sign-in failed: the services did not answer in time");
    // The answer comes from the client and not from the task, so a session that exists by now
    // counts even if the awaited sign-in timed out.
    done.TrySetResult(client->SignedIn());
}

// --- load --------------------------------------------------------------------------

engine::Task<CloudPrefsBridgeBody::CloudSnapshotLoadResult> CloudPrefsBridgeBody::LoadCloudSnapshotResultAsync() {
    engine::TaskCompletionSource<CloudSnapshotLoadResult> done;
    StartRoutine(LoadCloudSnapshot(done));
    return done.GetTask();
}

engine::Routine CloudPrefsBridgeBody::LoadCloudSnapshot(engine::TaskCompletionSource<CloudSnapshotLoadResult> done) {
    CloudSnapshotLoadResult result;
    ServicesClient* client = ServicesClient::Instance;
    // Not being ready is reported as a success with an empty snapshot, not as an error. A caller
    // that must tell this from a cloud that is really empty has to check readiness first, as
    // PatchReset does.
    if (!IsCloudSaveReady() || !client) {
        result.Success = true;
        done.TrySetResult(std::move(result));
        co_return;
    }
    const engine::Task<CloudResult<std::vector<CloudItem>>> load = client->LoadCloudItems();
    CloudResult<std::vector<CloudItem>> items = co_await load;
    // On failure known_ is left as it was, so the manifest and lock of the previous load stay in
    // force.
    if (!items.Succeeded()) {
        result.Error = items.failure.message.empty() ? std::string("the cloud items could not be loaded") : items.failure.message;
        engine::Log::Error("[cloudsave] Load failed: " + result.Error);
        done.TrySetResult(std::move(result));
        co_return;
    }
    // Keys, values and locks are moved out of the answer, so items must not be read after this
    // loop. An empty write lock becomes nullopt, meaning that no lock is known.
    std::vector<LoadedItem> loaded;
    loaded.reserve(items.value->size());
    for (CloudItem& item : *items.value)
        loaded.push_back({std::move(item.key), std::move(item.value),
                          item.writeLock.empty() ? std::nullopt : std::optional<std::string>(std::move(item.writeLock))});
    result.Snapshot = ConvertCloudItemsToSnapshot(loaded);
    // Has to happen together with the load: LoadAndApply reads the manifest and its lock from
    // known_ right afterwards and takes them as belonging to this snapshot.
    known_.TakeLoad(loaded, result.Snapshot);
    Log(fmt::format("[cloudsave] Load \u2013 {} keys loaded", result.Snapshot.size()));
    result.Success = true;
    done.TrySetResult(std::move(result));
}

// --- the save choice and the flush before an apply -------------------------------------

CloudPrefsBridgeBody::CloudSaveAccountPreview CloudPrefsBridgeBody::SetPendingCloudSaveResolution(const Snapshot& local,
                                                                                          const Snapshot& remote,
                                                                                          std::optional<std::string> message,
                                                                                          std::optional<SaveSlot> slot) {
    CloudSaveAccountPreview preview = BuildCloudSavePreview(local, remote, std::move(message));
    // Both sides are stored along with the slot they belong to, because the player may answer
    // later. With no slot given, the current one is taken.
    conflict_.Raise(local, remote, slot ? *slot : SaveSlotManager::CurrentSlot(), preview);
    return preview;
}

void CloudPrefsBridgeBody::ClearPendingCloudSaveResolution() {
    conflict_.Clear();
}

engine::Task<bool> CloudPrefsBridgeBody::FlushPendingLocalChangesBeforeCloudApplyAsync() {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(FlushBeforeApply(done));
    return done.GetTask();
}

engine::Routine CloudPrefsBridgeBody::FlushBeforeApply(engine::TaskCompletionSource<bool> done) {
    // Pending deletions count as unsynced changes too. With the dirty flag alone, a key deleted on
    // the device could come back with the cloud save.
    if (!PP::IsDirty() && !PP::HasPendingDeletedKeys()) {
        done.TrySetResult(true);
        co_return;
    }
    // During boot the answer is true without an upload, and the change mark stays set.
    // LoadAndApply then weighs the device's changes against the cloud save itself.
    if (bootFreezeActive_) {
        Log("[cloudsave] Local PP has unsynced changes during boot freeze. Deferring flush until after initial cloud apply.");
        done.TrySetResult(true);
        co_return;
    }
    engine::Log::Warning("[cloudsave] Local PP has unsynced changes before cloud apply. Flushing local first.");
    const engine::Task<bool> flushing = FlushPPToCloudAsync("before-cloud-apply");
    const bool ok = co_await flushing;
    // A failed flush blocks the apply only while something is still unsynced. If the changes have
    // gone up in the meantime, the device has nothing left to lose and the apply may go on.
    if (!ok && (PP::IsDirty() || PP::HasPendingDeletedKeys())) {
        engine::Log::Warning("[cloudsave] Skipping cloud apply because local changes could not be flushed safely.");
        CompleteSnapshotSignal();
        UnfreezeBootIfActive();
        FireStateChanged();
        done.TrySetResult(false);
        co_return;
    }
    done.TrySetResult(true);
}

// --- apply -------------------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::LoadAndApplyWithFreezeAsync() {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(LoadAndApply(done));
    return done.GetTask();
}

void CloudPrefsBridgeBody::ReleaseFreezes(bool reads, bool writes) {
    try {
        // The flags name the freezes the caller took itself, so one set by somebody else, such as
        // the boot, is left to its owner. Exceptions stop here, because the callers still have to
        // complete their task afterwards.
        if (reads && PP::IsReadFrozen()) PP::FreezeReads(false);
        if (writes && PP::IsWriteFrozen()) PP::FreezeWrites(false);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[cloudsave] Releasing the save store's freeze failed: ") + e.what());
    }
}

void CloudPrefsBridgeBody::NoteLoadFailed() { loadBackoff_.NoteFailed(engine::Time::realtimeSinceStartupAsDouble()); }

// Runs in fixed steps: upload pending changes, freeze the store, load the cloud, choose one
// branch, then release the freezes and start follow-up uploads. The branches are tried in order
// and later ones rely on the earlier ones having failed, so moving one changes which save wins.
// The result says whether the load came to a usable end, not whether the cloud save was applied:
// keeping the device save or asking the player also gives true.
engine::Routine CloudPrefsBridgeBody::LoadAndApply(engine::TaskCompletionSource<bool> done) {
    const engine::Task<bool> flushed = FlushPendingLocalChangesBeforeCloudApplyAsync();
    const bool mayApply = co_await flushed;
    if (!mayApply) {
        // Reported as a synced start all the same; the change mark keeps the upload due.
        engine::Log::Warning(
            "[cloudsave] Cloud load skipped: local changes could not be uploaded, nothing was applied and the device "
            "save stays unsynced until an upload succeeds.");
        CompleteSnapshotSignal();
        UnfreezeBootIfActive();
        done.TrySetResult(true);
        co_return;
    }
    // These remember which freezes this call set. If the boot has already frozen the store they
    // stay false, and UnfreezeBootIfActive does the release at the end.
    bool frozeR = false, frozeW = false;
    if (!PP::IsReadFrozen()) {
        PP::FreezeReads(true);
        frozeR = true;
    }
    if (!PP::IsWriteFrozen()) {
        PP::FreezeWrites(true);
        frozeW = true;
    }
    bool result = false;
    bool repair = false, uploadKept = false;
    try {
        const engine::Task<CloudSnapshotLoadResult> load = LoadCloudSnapshotResultAsync();
        CloudSnapshotLoadResult loaded = co_await load;
        std::string mismatch = loaded.Success ? FindCloudSnapshotMismatch(loaded.Snapshot) : std::string();
        const Snapshot device = BuildLocalPreviewSnapshot();
        const std::optional<CloudSaveManifest>& manifest = known_.Manifest();
        const bool ownManifest = manifest && manifest->deviceId == GetOrCreateCloudSaveDeviceId();
        // Which save wins is read from the services' revision of the manifest and the
        // content both sides last shared, never from the clocks of the devices.
        const std::optional<SyncedState> synced = LoadSyncedState();
        const std::string deviceHash = loaded.Success && mismatch.empty() ? DeviceContentHash() : std::string();
        // The lock is the services' revision mark of the manifest. It was refreshed by the load
        // just above, so it describes the cloud as it is now.
        const std::string cloudLock = known_.ManifestLock().value_or("");
        const bool bothHaveData = CountUserSaveKeys(device) > 0 && CountUserSaveKeys(loaded.Snapshot) > 0;
        // Equal content settles the matter whatever the locks or times say, so this is tested
        // first and switches the comparison by record off.
        const bool inStep = loaded.Success && mismatch.empty() && manifest && manifest->contentHash == deviceHash;
        // The comparison by record needs a usable cloud save, its manifest, the record of the last
        // sync and user data on both sides. If one is missing, the times and progress scores
        // decide further down.
        const bool byRecord = loaded.Success && mismatch.empty() && !inStep && synced && manifest && bothHaveData;
        // Say the record holds lock A and hash H1. Cloud lock B with device hash H1 means only the
        // cloud moved, so it is applied. Lock A with hash H2 means only the device moved, so it is
        // kept and uploaded. Lock B with hash H2 means both moved, and the lowered progress
        // decides.
        const bool cloudMoved = byRecord && cloudLock != synced->manifestLock;
        const bool deviceMoved = byRecord && deviceHash != synced->contentHash;
        std::vector<std::string> lowered;
        bool ask = false;
        bool ownLanded = false;
        if (byRecord && cloudMoved && deviceMoved) {
            // When both sides moved but the cloud lowers nothing, ask stays false and the cloud
            // save is applied without a question.
            lowered = FindLoweredDeviceProgress(device, loaded.Snapshot);
            ask = !lowered.empty();
            // This device's own upload landed but its answer never came back (the game was
            // killed or the line cut). An upload commits the store before it reads the save,
            // so the device went on from what it sent: no other device's save, nothing to ask.
            if (ask && ownManifest) {
                ask = false;
                ownLanded = true;
            }
        } else if (loaded.Success && mismatch.empty() && !byRecord && !inStep && bothHaveData) {
            lowered = FindLoweredDeviceProgress(device, loaded.Snapshot);
        }
        // The device save stays and goes up whole at the next upload.
        const auto keepDeviceAndRepair = [&] {
            // Only sets marks. The upload itself starts at the end of the routine, after the
            // freezes are released, and the dirty mark keeps the change due if that upload does
            // not happen.
            PP::MarkDirtyForCloud();
            cloudRepairRequested_ = true;
            repair = true;
        };
        if (!loaded.Success) {
            // Counts towards the back-off that ManualCloudLoadAndApply respects. The snapshot
            // signal is completed nevertheless, as its waiters must go on with the device save.
            NoteLoadFailed();
            CompleteSnapshotSignal();
        } else if (!mismatch.empty() && ownManifest && CountUserSaveKeys(device) > 0) {
            // This device's own upload never finished: the device save is what it was sending.
            loadBackoff_.NoteRead();
            engine::Log::Warning("[cloudsave] Cloud load not applied: " + mismatch +
                                 ". The manifest is this device's own; keeping this device save and uploading it whole.");
            keepDeviceAndRepair();
            CompleteSnapshotSignal();
            result = true;
        } else if (!mismatch.empty()) {
            engine::Log::Warning("[cloudsave] Cloud load not applied: " + mismatch +
                                 ". Keeping this device save; the load is tried again later.");
            // The mismatched manifest is not this device's own, or there is no device save to
            // send, so nothing here can repair the cloud. It is treated like a failed load and
            // waits for a later try.
            NoteLoadFailed();
            CompleteSnapshotSignal();
        } else if (loadBackoff_.NoteRead(); inStep) {
            // The test above also resets the back-off for the branches that follow, since the load
            // was usable in each of them. The record is renewed although nothing is applied: the
            // lock may have changed with the same content, and an old one would make the cloud
            // look moved at the next load.
            StoreSyncedState({cloudLock, deviceHash});
            CompleteSnapshotSignal();
            result = true;
        } else if (ownLanded) {
            engine::Log::Warning(
                "[cloudsave] Cloud apply skipped: the cloud save is this device's own last upload, which landed without "
                "an answer, and this device went on from it. Keeping this device save and scheduling cloud repair.");
            keepDeviceAndRepair();
            CompleteSnapshotSignal();
            result = true;
        } else if (byRecord && !cloudMoved) {
            // The cloud still holds what this device last shared: the device is as new or newer.
            if (deviceMoved) {
                engine::Log::Warning(
                    "[cloudsave] Cloud apply skipped: the cloud save is the one this device last synced and this device "
                    "changed since. Keeping this device save and scheduling cloud repair.");
                keepDeviceAndRepair();
            }
            // If the device has not moved either, nothing is marked or uploaded; both sides stay
            // as they are.
            CompleteSnapshotSignal();
            result = true;
        } else if (!byRecord && ShouldDeferCloudApplyForNewerLocalSnapshot(loaded.Snapshot)) {
            // The check has already set the dirty mark and the repair request when it answers
            // true, so only the local repair flag is left to set here.
            CompleteSnapshotSignal();
            repair = true;
            result = true;
        } else if (CountUserSaveKeys(loaded.Snapshot) == 0) {
            // An empty cloud does not replace the device save. Nothing is marked here either; the
            // regular flush is left to fill the cloud.
            Log("[cloudsave] Remote snapshot empty. Assuming new/migrating user. Will seed cloud later via auto-flush.");
            CompleteSnapshotSignal();
            result = true;
        } else if (ask || (!byRecord && CountUserSaveKeys(device) > 0 &&
                           ((BothHaveWorld(ProgressOf(device), ProgressOf(loaded.Snapshot)) &&
                             ProgressOf(loaded.Snapshot).ProgressScore() < ProgressOf(device).ProgressScore()) ||
                            !lowered.empty()))) {
            // The cloud save would take away what this device earned: the player decides, never the clock.
            const bool behindInWorld = BothHaveWorld(ProgressOf(device), ProgressOf(loaded.Snapshot)) &&
                                       ProgressOf(loaded.Snapshot).ProgressScore() < ProgressOf(device).ProgressScore();
            // Nothing has been applied at this point; both snapshots are put aside for the player.
            // The message depends on the cause: with scores of 500 on the device and 300 in the
            // cloud it speaks of less progress, otherwise it uses the general text about lowered
            // values.
            SetPendingCloudSaveResolution(
                device, loaded.Snapshot,
                behindInWorld ? std::string("The cloud save is newer but has less progress. Choose which save should be kept.")
                              : std::string(LowerProgressMessage),
                std::nullopt);
            // A running auto flush could overwrite the cloud save while the player is still
            // choosing between the two.
            StopAutoFlushLoop();
            std::string keys;
            // Names at most eight keys to keep the log line short: with 11 lowered keys it lists 8
            // and adds " and 3 more".
            for (size_t i = 0; i < lowered.size() && i < 8; ++i) keys += (i ? ", " : "") + lowered[i];
            if (lowered.size() > 8) keys += fmt::format(" and {} more", lowered.size() - 8);
            engine::Log::Warning("[cloudsave] Cloud apply paused for explicit resolution: the cloud save would lower "
                                 "this device's progress. local=" + BuildSaveDetails(ProgressOf(device)) +
                                 " remote=" + BuildSaveDetails(ProgressOf(loaded.Snapshot)) +
                                 (keys.empty() ? std::string() : " lowered=" + keys));
            FireStateChanged();
            CompleteSnapshotSignal();
            result = true;
        } else {
            // Has to come before the apply, while the device's own values can still be read, and
            // before the snapshot is moved away below.
            const bool kept = PreserveCriticalLocalProgressBeforeApply(loaded.Snapshot);
            BeginSnapshotCycle();
            // Fetched after the new cycle begins and before the step is queued, so the await below
            // waits for this very apply and not for an earlier, finished one.
            const engine::Task<bool> applied = tcsSnapshot_;
            ApplyAndMark(std::move(loaded.Snapshot));
            // The main-thread step released this call's read freeze before it signalled.
            frozeR = false;
            co_await applied;
            // Kept values make the device differ from the cloud, so they must stay marked for
            // upload. Without any, the device matches the cloud and a leftover dirty mark would
            // send the same save straight back.
            if (kept) {
                PP::MarkDirtyForCloud();
                StampLocalCloudWrite();
            } else {
                PP::ClearDirty();
            }
            PP::Save();
            // Runs after the apply, so the hash describes the new content. With kept values no
            // hash is recorded, because what the device holds is not yet what the cloud holds.
            StoreSyncedState({cloudLock, kept ? std::string() : DeviceContentHash()});
            uploadKept = kept;
            result = true;
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] LoadAndApplyWithFreezeAsync error: ") + e.what());
        CompleteSnapshotSignal();
        result = false;
    }
    // The uploads below start after the store is released, so they do not work against this call's
    // own freezes. They are not awaited, and the caller gets its result without waiting for them.
    ReleaseFreezes(frozeR, frozeW);
    UnfreezeBootIfActive();
    if (repair) TriggerPendingCloudRepair("newer-local-cloud-apply");
    if (uploadKept) {
        engine::Task<bool> up = FlushPPToCloudAsync("critical-progress-preserved");
        (void)up;
    }
    done.TrySetResult(result);
}

engine::Task<bool> CloudPrefsBridgeBody::ApplySnapshotWithFreezeAsync(Snapshot snapshot, bool preserveCriticalLocalProgress) {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(ApplyGiven(std::move(snapshot), preserveCriticalLocalProgress, done));
    return done.GetTask();
}

// Applies a snapshot that has already been chosen, so it makes no comparison and asks nothing. It
// takes the snapshot by value because the routine outlives the caller's copy across its await. The
// result says whether critical device values were kept and are being uploaded; false is therefore
// not a failure.
engine::Routine CloudPrefsBridgeBody::ApplyGiven(Snapshot snapshot, bool preserve, engine::TaskCompletionSource<bool> done) {
    snapshot = StripCloudSaveLocalMetadata(snapshot);
    const bool kept = preserve && PreserveCriticalLocalProgressBeforeApply(snapshot);
    bool frozeR = false, frozeW = false;
    if (!PP::IsReadFrozen()) {
        PP::FreezeReads(true);
        frozeR = true;
    }
    if (!PP::IsWriteFrozen()) {
        PP::FreezeWrites(true);
        frozeW = true;
    }
    // The new cycle has to begin before the task is fetched and the step is queued; otherwise the
    // await could see the finished signal of an earlier apply.
    BeginSnapshotCycle();
    const engine::Task<bool> applied = tcsSnapshot_;
    ApplyAndMark(std::move(snapshot));
    frozeR = false;  // released by the main-thread step
    co_await applied;
    if (kept) {
        PP::MarkDirtyForCloud();
        StampLocalCloudWrite();
    }
    PP::Save();
    // The device now holds the cloud save (plus, when kept, its own critical values, which go up next).
    StoreSyncedState({known_.ManifestLock().value_or(""), kept ? std::string() : DeviceContentHash()});
    ReleaseFreezes(frozeR, frozeW);
    UnfreezeBootIfActive();
    if (kept) {
        engine::Task<bool> up = FlushPPToCloudAsync("critical-progress-preserved");
        (void)up;
    }
    done.TrySetResult(kept);
}

// Queues the apply for the main thread and returns at once; callers wait on the snapshot signal.
// Whether reads are to be released is settled now, not when the step runs, so the callers must
// freeze before they call this.
void CloudPrefsBridgeBody::ApplyAndMark(Snapshot snapshot) {
    const bool releaseReads = PP::IsReadFrozen();
    EnqueueOnMainThread([this, snapshot = std::move(snapshot), releaseReads]() mutable {
        try {
            snapshot = StripCloudSaveLocalMetadata(ReadBackMappedKeys(std::move(snapshot)));
            try {
                // Has its own try block, so a failure in the global keys does not stop the rest of
                // the save from being applied.
                MyGame::PPAdapter::ApplyGlobalKeysFromSnapshot(snapshot);
            } catch (const std::exception& e) {
                engine::Log::Warning(std::string("[cloudsave] Global keys could not be applied from the snapshot: ") + e.what());
            }
            PP::ApplySnapshot(snapshot);
        } catch (const std::exception& e) {
            // The exception ends here so that the signal below is still given; a routine awaiting
            // it would otherwise never resume and its freezes would stay on.
            engine::Log::Error(std::string("[cloudsave] Cloud snapshot apply failed: ") + e.what());
        }
        // Reads answer from the applied data before anyone hears of it: waiters and the
        // event's subscribers read the cloud save, not the view frozen at boot. Writes
        // stay staged and land over it when the apply path releases them.
        if (releaseReads) {
            while (PP::IsReadFrozen()) PP::FreezeReads(false);
        }
        CompleteSnapshotSignal();
        FireCloudSnapshotApplied();
    });
}

engine::Task<bool> CloudPrefsBridgeBody::ManualCloudLoadAndApply() {
    if (CloudSavePausedForRelease()) return engine::Task<bool>::FromResult(false);
    // A load during an open conflict could apply or raise something else while the player is still
    // deciding, so it is refused until the conflict is settled.
    if (!IsCloudSaveReady() || HasPendingCloudSaveConflict()) return engine::Task<bool>::FromResult(false);
    if (loadBackoff_.Waiting(engine::Time::realtimeSinceStartupAsDouble())) {
        Log(fmt::format("[cloudsave] resume: skip load (retry after {} failed loads waits)", loadBackoff_.Failed()));
        return engine::Task<bool>::FromResult(false);
    }
    return LoadAndApplyWithFreezeAsync();
}

engine::Task<CloudPrefsBridgeBody::ManifestCheck> CloudPrefsBridgeBody::HasCloudManifestChangedSinceLastLoadAsync() {
    engine::TaskCompletionSource<ManifestCheck> done;
    StartRoutine(CheckManifest(done));
    return done.GetTask();
}

// Asks for the manifest alone instead of loading the whole save. There are three outcomes: ok
// false with an error means unknown, ok true with changed false means nothing new, and changed
// true means a load is worthwhile.
engine::Routine CloudPrefsBridgeBody::CheckManifest(engine::TaskCompletionSource<ManifestCheck> done) {
    ManifestCheck check;
    ServicesClient* client = ServicesClient::Instance;
    if (!client) {
        check.error = "the services client is gone";
        done.TrySetResult(check);
        co_return;
    }
    const engine::Task<CloudResult<std::vector<CloudItem>>> load = client->LoadCloudItems({std::string(CloudSaveManifestKey)});
    CloudResult<std::vector<CloudItem>> items = co_await load;
    if (!items.Succeeded()) {
        check.error = items.failure.message.empty() ? std::string("the cloud manifest could not be read") : items.failure.message;
        done.TrySetResult(check);
        co_return;
    }
    check.ok = true;
    std::optional<std::string> lock;
    std::optional<CloudSaveManifest> manifest;
    for (const CloudItem& item : *items.value) {
        if (item.key != CloudSaveManifestKey.name) continue;
        // With no manifest in the cloud the lock stays nullopt. That equals a known lock that is
        // also missing, so a cloud that stays empty counts as unchanged, while a manifest that has
        // vanished counts as changed.
        if (!item.writeLock.empty()) lock = item.writeLock;
        if (!IsBlank(item.value)) manifest = CloudSaveManifest::Parse(item.value);
    }
    if (lock == known_.ManifestLock()) {
        done.TrySetResult(check);
        co_return;
    }
    // A new lock on this device's own manifest is no foreign change, for instance after an upload
    // whose answer was lost. The known state is brought up to date, so the next check finds equal
    // locks.
    if (manifest && manifest->deviceId == GetOrCreateCloudSaveDeviceId()) {
        known_.TakeManifest(std::move(manifest), std::move(lock));
        done.TrySetResult(check);
        co_return;
    }
    // known_ is deliberately not updated here: the change keeps being reported until a real load
    // takes over the new state.
    check.changed = true;
    done.TrySetResult(check);
}

// --- which save wins ------------------------------------------------------------------

std::string CloudPrefsBridgeBody::DeviceContentHash() {
    // Hashes what an upload would send, not the raw store, because the result is compared with the
    // manifest's content hash and with the last sync record. The filter here must stay in line
    // with the upload's, or equal saves would look different. The dropped count is required by the
    // call and not used.
    int dropped = 0;
    Payload payload = BuildFilteredPayloadFromSnapshot(*this, known_, BuildLocalPreviewSnapshot(), dropped);
    // As an upload writes it: items too large for the cloud stay home.
    std::erase_if(payload, [](const auto& item) { return ApproxBytes(item.first, item.second) > MAX_SINGLE_ITEM_BYTES; });
    return BuildPayloadContentHash(payload);
}

// Falls back on times when there is no usable sync record. It is more than a question: where it
// answers true it has also marked the store dirty and requested a repair, so it should be called
// once per decision.
bool CloudPrefsBridgeBody::ShouldDeferCloudApplyForNewerLocalSnapshot(const Snapshot& remote) {
    const Snapshot device = BuildLocalPreviewSnapshot();
    if (CountUserSaveKeys(device) == 0 || CountUserSaveKeys(remote) == 0) return false;
    const auto localTicks = TryGetSnapshotTicks(device);
    const auto remoteComplete = TryGetRemoteCompleteTicks(remote);
    if (!localTicks) return false;
    // With a local time of 1000, a complete cloud save of 1000 or 1200 ends the deferral, while
    // 900 or no complete time at all goes on to the checks below. A tie goes to the cloud.
    if (remoteComplete && *remoteComplete >= *localTicks) return false;
    const auto remoteSnapshot = TryGetSnapshotTicks(remote);
    if (ShouldKeepLocalAndRepairInterruptedOwnCloudWrite(known_, device, remote, localTicks, remoteSnapshot, remoteComplete)) {
        PP::MarkDirtyForCloud();
        cloudRepairRequested_ = true;
        engine::Log::Warning(
            "[cloudsave] Cloud apply skipped: local save is newer than the complete cloud manifest, but the manifest "
            "belongs to this device and remote progress is not ahead. Keeping local and scheduling cloud repair. local=" +
            BuildUpdatedText(localTicks) + " remoteSnapshot=" + BuildUpdatedText(remoteSnapshot) +
            " remoteManifest=" + BuildUpdatedText(remoteComplete));
        return true;
    }
    // Progress outweighs the newer time: with scores of 300 in the cloud and 200 on the device,
    // the cloud may go on. Equal scores keep the device save.
    if (ProgressOf(remote).ProgressScore() > ProgressOf(device).ProgressScore()) {
        engine::Log::Warning(
            "[cloudsave] Cloud apply continues without prompt: remote progress is ahead even though local metadata is "
            "newer. local=" + BuildSaveDetails(ProgressOf(device)) + " remote=" + BuildSaveDetails(ProgressOf(remote)));
        return false;
    }
    PP::MarkDirtyForCloud();
    StampLocalCloudWrite();
    cloudRepairRequested_ = true;
    engine::Log::Warning(
        "[cloudsave] Cloud apply skipped without prompt: local save is newer than the last complete cloud manifest. "
        "Keeping this device save and scheduling cloud repair.");
    return true;
}

void CloudPrefsBridgeBody::TriggerPendingCloudRepair(const std::string& reason) {
    if (!cloudRepairRequested_) return;
    // Cleared before the upload, so one request leads to at most one attempt. It is cleared even
    // when the cloud is not ready; the dirty mark set along with the request still keeps the
    // change due.
    cloudRepairRequested_ = false;
    if (!IsCloudSaveReady()) return;
    engine::Task<bool> up = FlushPPToCloudAsync(reason);
    (void)up;
}

// --- the patch cloud reset --------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::ApplyPatchCloudResetBeforeLoadAsync(std::optional<Snapshot> preloadedRemote) {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(PatchReset(std::move(preloadedRemote), done));
    return done.GetTask();
}

// True means the load may go on, because no reset is due, it was done earlier or it has just been
// done. False means the start must stop before loading. The pending reset is cleared only on the
// successful ways out, so a failed one is tried again at a later connect.
engine::Routine CloudPrefsBridgeBody::PatchReset(std::optional<Snapshot> preloaded, engine::TaskCompletionSource<bool> done) {
    std::string release, internal;
    if (!TryGetPatchCloudResetTarget(release, internal)) {
        done.TrySetResult(true);
        co_return;
    }
    if (!IsCloudSaveReady()) {
        done.TrySetResult(false);
        co_return;
    }
    Snapshot remote;
    if (preloaded) {
        // A caller that already holds the cloud save passes it in and saves a second load.
        remote = std::move(*preloaded);
    } else {
        const engine::Task<CloudSnapshotLoadResult> load = LoadCloudSnapshotResultAsync();
        CloudSnapshotLoadResult loaded = co_await load;
        if (!loaded.Success) {
            done.TrySetResult(false);
            co_return;
        }
        remote = std::move(loaded.Snapshot);
    }
    const std::string releaseMarkerKey(PatchResetBootstrap::CloudResetReleaseTokenKey.name);
    const std::string internalMarkerKey(PatchResetBootstrap::CloudResetInternalTokenKey.name);
    const std::string resolvedRelease = ResolvePatchResetMarker(&remote, releaseMarkerKey, release);
    const std::string resolvedInternal = ResolvePatchResetMarker(&remote, internalMarkerKey, internal);
    if (IsPatchResetTokenSatisfied(&remote, releaseMarkerKey, release) &&
        IsPatchResetTokenSatisfied(&remote, internalMarkerKey, internal)) {
        // Both markers must be satisfied to get here, which is the case when another device has
        // already done the reset. Wiping again would delete what was saved since, so only the
        // local markers are brought up to date.
        StoreLocalPatchResetMarkers(resolvedRelease, resolvedInternal);
        ClearPendingPatchCloudReset(release, internal);
        Log("[cloudsave] Patch reset cloud wipe already applied for this token.");
        done.TrySetResult(true);
        co_return;
    }
    // An older install must not wipe what a newer release's reset left: only a cloud
    // without a marker, or with an earlier release's, is reset.
    if (const auto cloudMarker = Find(remote, releaseMarkerKey); cloudMarker && HasText(*cloudMarker) && *cloudMarker != release) {
        const auto cloudIndex = ReleaseIndex(*cloudMarker), ownIndex = ReleaseIndex(release);
        // The comparison uses positions in the release order: a cloud marker at 3 with an own
        // release at 2 is refused, one at 1 is reset. A release that has no position is treated
        // like a newer one, since deleting cannot be undone.
        if (!cloudIndex || !ownIndex || *cloudIndex > *ownIndex) {
            engine::Log::Warning(
                "[cloudsave] Patch reset skipped: the cloud save carries the reset marker of a newer release. Nothing "
                "was deleted or written; this device stays local until it is updated.");
            done.TrySetResult(false);
            co_return;
        }
    }
    // A flush between the wipe and the new write could put old data back into the cloud, so the
    // loop stops first.
    StopAutoFlushLoop();
    Log(fmt::format("[cloudsave] Applying patch reset cloud wipe. release={}, internal={}", HasText(release) ? "True" : "False",
                    HasText(internal) ? "True" : "False"));
    ServicesClient* client = ServicesClient::Instance;
    const engine::Task<CloudResult<bool>> wipe = client->DeleteAllCloudData();
    CloudResult<bool> wiped = co_await wipe;
    if (!wiped.Succeeded()) {
        // Nothing to delete counts as a finished wipe. This also lets a retry succeed when an
        // earlier attempt wiped the cloud but failed to write afterwards.
        if (wiped.failure.kind != CloudFailureKind::NotFound) {
            engine::Log::Error("[cloudsave] Patch reset cloud wipe failed: " + wiped.failure.message);
            done.TrySetResult(false);
            co_return;
        }
        Log("[cloudsave] Patch reset cloud wipe found no existing cloud data.");
    }
    // The remembered items and locks belong to data that no longer exists, and an open conflict
    // has lost its cloud side. Both must go before the new payload is built from known_.
    known_.Clear();
    conflict_.Settle();
    // Stored before the payload is built, because the payload is taken from the local store and
    // has to carry the markers up. Without them in the cloud, the next device would wipe it again.
    StoreLocalPatchResetMarkers(resolvedRelease, resolvedInternal);
    StampLocalCloudWrite();
    int dropped = 0;
    Payload payload = BuildFilteredPayloadFromSnapshot(*this, known_, BuildLocalPreviewSnapshot(), dropped);
    const engine::Task<bool> written = SaveCloudSnapshot(std::move(payload), CloudSaveWriteMode::ForceOverwrite);
    const bool ok = co_await written;
    if (!ok) {
        done.TrySetResult(false);
        co_return;
    }
    // Comes after the confirmed write, so a failure above leaves the reset pending. The cloud now
    // holds a fresh copy of the device save, which leaves no old deletions or changes to send.
    ClearPendingPatchCloudReset(release, internal);
    PP::ClearPendingDeletedKeys();
    PP::ClearDirty();
    PP::Save();
    Log("[cloudsave] Patch reset cloud wipe applied and reset marker saved.");
    done.TrySetResult(true);
}
