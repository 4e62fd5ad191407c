/*
 * Runs the connect, load and apply sequence between the cloud and the save store as routines
 * started through the host. Connect gets a session, settles a due patch reset and then loads;
 * LoadAndApply freezes the store, weighs both saves and applies the cloud, keeps the device or
 * leaves the choice to the player. The apply itself is queued for the main thread, and the routine
 * waits for it on the snapshot signal. Exit paths must complete the signals and lift the boot
 * freeze, or waiters would hang on a frozen store.
 */
#include "services/CloudLoader.h"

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
#include "app/save/CloudSaveKeys.h"
#include "services/CloudAccountFlows.h"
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

using Snapshot = CloudLoader::Snapshot;
using Host = CloudLoader::Host;

// A task with a fresh, unfinished state. Copies share that state, so completing the member also
// releases whoever took a copy earlier.
engine::Task<bool> PendingSignal() { return engine::Task<bool>(std::make_shared<engine::Task<bool>::State>()); }

using GateHold = CloudGateHold;

// May be called again for the same signal: a completed one is left alone. The value is in place
// before the state finishes. It is true after failed loads as well, so a signal says that waiting
// is over, not that the cloud was applied.
void Complete(const engine::Task<bool>& signal) {
    auto state = signal.state();
    if (!state || state->completed) return;
    state->value.emplace(true);
    state->Finish();
}

using MyGame::text::IsBlank;

std::optional<std::string_view> Find(const Snapshot& snapshot, std::string_view key) {
    auto it = snapshot.find(std::string(key));
    if (it == snapshot.end()) return std::nullopt;
    return std::string_view(it->second);
}

bool BothHaveWorld(const CloudSaveSummaries::SaveProgressInfo& a, const CloudSaveSummaries::SaveProgressInfo& b) {
    return a.HasWorld && b.HasWorld;
}

CloudSaveSummaries::SaveProgressInfo ProgressOf(const Snapshot& snapshot) {
    return BuildProgressInfo(snapshot, CountUserSaveKeys(snapshot) > 0);
}

}  // namespace

// --- the signals and the boot freeze ----------------------------------------------------

CloudLoader::CloudLoader() : ready_(PendingSignal()), snapshot_(PendingSignal()) {}

void CloudLoader::CompleteSignals() {
    Complete(ready_);
    CompleteSnapshotSignal();
}

void CloudLoader::CompleteSnapshotSignal() {
    Complete(snapshot_);
    // Waiters that took a signal a later apply cycle replaced go on with this one.
    for (const auto& replaced : replacedSnapshotSignals_) Complete(replaced);
    replacedSnapshotSignals_.clear();
}

// An unfinished signal is set aside rather than dropped, because its waiters would otherwise never
// wake. The caller must take its copy of snapshot_ after this call to wait for the new cycle.
void CloudLoader::BeginSnapshotCycle() {
    if (!snapshot_.IsCompleted()) replacedSnapshotSignals_.push_back(snapshot_);
    snapshot_ = PendingSignal();
}

// The flag is set even if the store was frozen already. It makes FlushBeforeApply postpone its
// upload and tells UnfreezeBootIfActive that there is something to release.
void CloudLoader::BeginBootFreeze() {
    // Nobody reads or writes what the first cloud apply may replace: writes made meanwhile
    // are staged and land over it when the freeze ends.
    if (!PP::IsReadFrozen()) PP::FreezeReads(true);
    if (!PP::IsWriteFrozen()) PP::FreezeWrites(true);
    bootFreezeActive_ = true;
}

// The first run clears the flag and later ones return at once, so exit paths can call this without
// asking whether another has done so.
void CloudLoader::UnfreezeBootIfActive(Host& host) {
    if (!bootFreezeActive_) return;
    // The flag goes and the line is written even when a release throws (the error goes on).
    struct Finally {
        CloudLoader& loader;
        Host& host;
        ~Finally() {
            loader.bootFreezeActive_ = false;
            host.Log(std::string("[cloudsave] boot unfreeze \u2192 read=") + (PP::IsReadFrozen() ? "True" : "False") +
                     ", write=" + (PP::IsWriteFrozen() ? "True" : "False"));
        }
    } finally{*this, host};
    if (PP::IsReadFrozen()) PP::FreezeReads(false);
    if (PP::IsWriteFrozen()) PP::FreezeWrites(false);
}

// --- connect -----------------------------------------------------------------------

engine::Task<bool> CloudLoader::ConnectAndLoad(Host& host) {
    // Both refusals come before the opt-in is stored, so a call turned away here does not change
    // the player's setting.
    if (CloudPrefsBridge::CloudSavePausedForRelease()) {
        host.CompleteReleasePausedLocalMode("ConnectAndLoad");
        return engine::Task<bool>::FromResult(false);
    }
    if (host.IsLinking()) return engine::Task<bool>::FromResult(false);
    CloudPrefsBridge::SetCloudSaveOptIn(true);
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(Connect(host, done));
    return done.GetTask();
}

// The host is held by reference across every wait, so it must outlive the routine. Each way out
// has to set `done`, or the caller's task would never finish.
engine::Routine CloudLoader::Connect(Host& host, engine::TaskCompletionSource<bool> done) {
    // A second connect waits for the running one instead of loading beside it. It then usually
    // finds the work done in the test below.
    if (startupRunning_) {
        engine::WaitUntil free([this] { return !startupRunning_; });
        co_await free;
    }
    // Holds the flag for the rest of the routine, so the early returns need no release of their
    // own.
    GateHold gate(startupRunning_);
    bool result = false;
    try {
        // Ready alone is not enough: while the store is frozen, the first apply has not finished
        // its work and the full path must run.
        if (host.IsCloudSaveReady() && !PP::IsReadFrozen() && !PP::IsWriteFrozen()) {
            CompleteSignals();
            done.TrySetResult(true);
            co_return;
        }
        ServicesClient::EnsureInstance();
        host.Log("[cloudsave] InitLgs - Environment='production' (configured='auto')");
        host.HookAuthEvents();
        // The order is fixed: the player info and the link flag are asked of a session, and the
        // link test below relies on the refreshed flag.
        const engine::Task<bool> session = host.BeginInitialSession();
        co_await session;
        const engine::Task<bool> info = host.SafeRefreshPlayerInfoAsync();
        co_await info;
        const engine::Task<bool> linked = host.RefreshLpaFlagAsync();
        co_await linked;
        if (!host.IsPlayerAccountsLinked()) {
            host.Log("[cloudsave] Cloud Save requires a linked Lumeon Player Account.");
            // Without a link the game goes on with the device save. Waiters are let go and the
            // freeze is lifted, so the writes staged since boot land.
            CompleteSignals();
            UnfreezeBootIfActive(host);
            host.FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
        // Must run before the load, or a cloud save from before the reset would be applied to the
        // device first. True also covers the case that no reset was due; no snapshot is passed, so
        // the routine loads its own.
        const engine::Task<bool> reset = ApplyPatchCloudResetBeforeLoad(host, std::nullopt);
        const bool resetOk = co_await reset;
        if (!resetOk) {
            host.StopAutoFlushLoop();
            CompleteSignals();
            UnfreezeBootIfActive(host);
            host.FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
        if (!host.FlowTuning().autoLoadOnStart || !host.IsCloudSaveReady()) {
            host.Log("[cloudsave] Start: Skipping initial cloud load (disabled or not signed in).");
            // Only the snapshot signal is completed here. The ready signal follows below, on the
            // path shared with a finished load.
            CompleteSnapshotSignal();
            UnfreezeBootIfActive(host);
        } else {
            host.Log("[cloudsave] Start: Session ready, loading initial cloud snapshot (freeze)...");
            const engine::Task<bool> applied = LoadAndApplyWithFreeze(host);
            // True does not mean that the cloud save was applied: keeping the device save or
            // waiting for the player's choice is true as well. False stands for a load that
            // failed, did not match its manifest or threw.
            const bool ok = co_await applied;
            if (!ok) {
                host.StopAutoFlushLoop();
                CompleteSignals();
                UnfreezeBootIfActive(host);
                host.FireStateChanged();
                done.TrySetResult(false);
                co_return;
            }
        }
        host.Log(fmt::format("[cloudsave] Start complete. IsSignedIn={} PlayerId={} LPA_Linked={}", host.IsSignedIn() ? "True" : "False",
                        CloudAccountFlows::LoggedId(host.PlayerId()), host.IsPlayerAccountsLinked() ? "True" : "False"));
        // Comes after the reset and the load, so whoever waits for readiness finds the decision
        // about the save already made.
        Complete(ready_);
        host.StartAutoFlushLoop();
        // Started and not awaited: the connect is complete without this upload.
        engine::Task<bool> drained = host.ProcessCapturedSnapshotFlushQueueAsync();
        (void)drained;
        // Asked again, because the sign-in may have changed during the waits above.
        result = host.IsCloudSaveReady();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] ConnectAndLoad error (continuing offline): ") + e.what());
        // An exception must release waiters and the freeze just as the ordinary exits do, or the
        // game could not go on offline.
        CompleteSignals();
        UnfreezeBootIfActive(host);
        result = false;
    }
    done.TrySetResult(result);
}

engine::Task<bool> CloudLoader::EnsureAnySession(Host& host) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(EnsureAnySessionRoutine(host, done));
    return done.GetTask();
}

engine::Routine CloudLoader::EnsureAnySessionRoutine(Host& host, engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::Instance;
    if (!client) {
        done.TrySetResult(false);
        co_return;
    }
    if (anySessionGate_) {
        engine::WaitUntil free([this] { return !anySessionGate_; });
        co_await free;
    }
    GateHold gate(anySessionGate_);
    // Tested after the wait, since the routine that held the gate may have signed in meanwhile.
    // With guests not allowed, this only reports the present state.
    if (client->SignedIn() || !host.FlowTuning().allowGuest) {
        done.TrySetResult(client->SignedIn());
        co_return;
    }
    // The client waits out an unreachable service for ever; the start may not (it holds
    // the boot freeze), so it goes on locally after a while and the next connect tries again.
    const engine::Task<bool> signIn = client->EnsureSignedIn();
    // A timeout of zero or less still waits one second. Real time is used, so a paused or slowed
    // game clock does not stretch the wait.
    const double until = engine::Time::realtimeSinceStartupAsDouble() + std::max(1.0f, host.FlowTuning().guestSignInTimeoutSeconds);
    // The task is captured by value, which shares its state with the copy tested below.
    engine::WaitUntil answered([signIn, until] {
        return signIn.IsCompleted() || engine::Time::realtimeSinceStartupAsDouble() >= until;
    });
    co_await answered;
    // Completion is tested before the result is read, because the wait may have ended on the
    // deadline with no result there.
    if (signIn.IsCompletedSuccessfully() && signIn.Result())
        host.Log("[cloudsave] Signed in anonymously (guest).");
    else
        engine::Log::Error(signIn.IsCompleted() ? "[cloudsave] Anonymous sign-in failed: the services refused the sign-in"
                                                : "[cloudsave] Anonymous sign-in failed: the services did not answer in time");
    // Reports the client's state, not the outcome of the task.
    done.TrySetResult(client->SignedIn());
}

// --- load --------------------------------------------------------------------------

engine::Task<CloudSnapshotLoadResult> CloudLoader::LoadCloudSnapshotResult(Host& host) {
    engine::TaskCompletionSource<CloudSnapshotLoadResult> done;
    host.StartFlowRoutine(LoadCloudSnapshot(host, done));
    return done.GetTask();
}

engine::Routine CloudLoader::LoadCloudSnapshot(Host& host, engine::TaskCompletionSource<CloudSnapshotLoadResult> done) {
    CloudSnapshotLoadResult result;
    ServicesClient* client = ServicesClient::Instance;
    // Not being ready gives a success with an empty snapshot, not an error. A caller that must
    // tell this from an empty cloud checks readiness first, as PatchReset does.
    if (!host.IsCloudSaveReady() || !client) {
        result.Success = true;
        done.TrySetResult(std::move(result));
        co_return;
    }
    const engine::Task<CloudResult<std::vector<CloudItem>>> load = client->LoadCloudItems();
    CloudResult<std::vector<CloudItem>> items = co_await load;
    if (!items.Succeeded()) {
        // A failed load carries a text even if the services sent none, so the log line and the
        // caller have something to show.
        result.Error = items.failure.message.empty() ? std::string("the cloud items could not be loaded") : items.failure.message;
        engine::Log::Error("[cloudsave] Load failed: " + result.Error);
        done.TrySetResult(std::move(result));
        co_return;
    }
    std::vector<CloudLoadedItem> loaded;
    loaded.reserve(items.value->size());
    // Keys and values are moved out of the answer, which is not used again. An empty write lock
    // becomes none, so it cannot pass for a real revision.
    for (CloudItem& item : *items.value)
        loaded.push_back({std::move(item.key), std::move(item.value),
                          item.writeLock.empty() ? std::nullopt : std::optional<std::string>(std::move(item.writeLock))});
    result.Snapshot = ConvertCloudItemsToSnapshot(loaded);
    // From here on the known manifest and its lock describe this load, and LoadAndApply reads them
    // right after. A failed load returns earlier and leaves the former ones standing.
    host.KnownState().TakeLoad(loaded, result.Snapshot);
    host.Log(fmt::format("[cloudsave] Load \u2013 {} keys loaded", result.Snapshot.size()));
    result.Success = true;
    done.TrySetResult(std::move(result));
}

// --- the save choice and the flush before an apply -------------------------------------

engine::Task<bool> CloudLoader::FlushPendingLocalChangesBeforeCloudApply(Host& host) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(FlushBeforeApply(host, done));
    return done.GetTask();
}

engine::Routine CloudLoader::FlushBeforeApply(Host& host, engine::TaskCompletionSource<bool> done) {
    // A deleted key is a change too: applying the cloud before the deletion was uploaded could
    // bring the key back.
    if (!PP::IsDirty() && !PP::HasPendingDeletedKeys()) {
        done.TrySetResult(true);
        co_return;
    }
    // During the boot freeze the apply may go ahead, because writes made meanwhile are staged and
    // land over the cloud save later. True therefore means "go on" here, not "uploaded".
    if (bootFreezeActive_) {
        host.Log("[cloudsave] Local PP has unsynced changes during boot freeze. Deferring flush until after initial cloud apply.");
        done.TrySetResult(true);
        co_return;
    }
    engine::Log::Warning("[cloudsave] Local PP has unsynced changes before cloud apply. Flushing local first.");
    const engine::Task<bool> flushing = host.FlushPPToCloudAsync("before-cloud-apply");
    const bool ok = co_await flushing;
    // The state decides, not the answer alone: if the upload reports failure but nothing is left
    // unsynced, the apply overwrites nothing new and may proceed.
    if (!ok && (PP::IsDirty() || PP::HasPendingDeletedKeys())) {
        engine::Log::Warning("[cloudsave] Skipping cloud apply because local changes could not be flushed safely.");
        CompleteSnapshotSignal();
        UnfreezeBootIfActive(host);
        host.FireStateChanged();
        done.TrySetResult(false);
        co_return;
    }
    done.TrySetResult(true);
}

// --- apply -------------------------------------------------------------------------

engine::Task<bool> CloudLoader::LoadAndApplyWithFreeze(Host& host) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(LoadAndApply(host, done));
    return done.GetTask();
}

// Releases just the freezes the caller took itself. Exceptions end here, so the routine still
// reaches the lines that set its result.
void CloudLoader::ReleaseFreezes(bool reads, bool writes) {
    try {
        if (reads && PP::IsReadFrozen()) PP::FreezeReads(false);
        if (writes && PP::IsWriteFrozen()) PP::FreezeWrites(false);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[cloudsave] Releasing the save store's freeze failed: ") + e.what());
    }
}

// In a row, failures one to three set waits of 30, 60 and 120 seconds. The seventh would be 1920
// and is held at 1800.
void CloudLoader::NoteLoadFailed() { backoff_.NoteFailed(engine::Time::realtimeSinceStartupAsDouble()); }

engine::Routine CloudLoader::LoadAndApply(Host& host, engine::TaskCompletionSource<bool> done) {
    // Goes before the cloud is read, so the load already contains what this upload wrote, and
    // before the freezes below.
    const engine::Task<bool> flushed = FlushPendingLocalChangesBeforeCloudApply(host);
    const bool mayApply = co_await flushed;
    if (!mayApply) {
        // Reported as a synced start all the same; the change mark keeps the upload due.
        engine::Log::Warning(
            "[cloudsave] Cloud load skipped: local changes could not be uploaded, nothing was applied and the device "
            "save stays unsynced until an upload succeeds.");
        CompleteSnapshotSignal();
        UnfreezeBootIfActive(host);
        // True keeps Connect on its normal path, which starts the auto flush loop; false would
        // stop it.
        done.TrySetResult(true);
        co_return;
    }
    // Remember which freezes this call took. At boot both stay false, and UnfreezeBootIfActive
    // does the releasing instead.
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
    // Uploads are only noted inside the try block and started after the freezes are gone.
    bool repair = false, uploadKept = false;
    try {
        const engine::Task<CloudSnapshotLoadResult> load = LoadCloudSnapshotResult(host);
        CloudSnapshotLoadResult loaded = co_await load;
        // A failed load leaves this text empty as well, so the tests below also look at Success
        // before they trust an empty mismatch.
        std::string mismatch = loaded.Success ? FindCloudSnapshotMismatch(loaded.Snapshot) : std::string();
        const Snapshot device = BuildLocalPreviewSnapshot();
        const std::optional<CloudSaveManifest>& manifest = host.KnownState().Manifest();
        const bool ownManifest = manifest && manifest->deviceId == GetOrCreateCloudSaveDeviceId();
        // Which save wins is read from the services' revision of the manifest and the
        // content both sides last shared, never from the clocks of the devices.
        const std::optional<SyncedState> synced = LoadSyncedState();
        // Taken after the load, because the payload is filtered with the known state that the load
        // has just renewed.
        const std::string deviceHash = loaded.Success && mismatch.empty() ? DeviceContentHash(host) : std::string();
        const std::string cloudLock = host.KnownState().ManifestLock().value_or("");
        const bool bothHaveData = CountUserSaveKeys(device) > 0 && CountUserSaveKeys(loaded.Snapshot) > 0;
        // Equal content settles the matter whatever the record says, even with no record at all.
        const bool inStep = loaded.Success && mismatch.empty() && manifest && manifest->contentHash == deviceHash;
        // The record can decide only if it exists, the cloud has a manifest and both sides hold
        // user keys. Otherwise the stamps and the progress scores are consulted further down.
        const bool byRecord = loaded.Success && mismatch.empty() && !inStep && synced && manifest && bothHaveData;
        // With lock A on record, a cloud at lock B and an unchanged device, the cloud is applied
        // without a question. With the lock still A, the device stays. If both moved, the values
        // themselves are compared.
        const bool cloudMoved = byRecord && cloudLock != synced->manifestLock;
        const bool deviceMoved = byRecord && deviceHash != synced->contentHash;
        std::vector<std::string> lowered;
        bool ask = false;
        bool ownLanded = false;
        if (byRecord && cloudMoved && deviceMoved) {
            lowered = FindLoweredDeviceProgress(device, loaded.Snapshot);
            // Two changed sides are no conflict as such: when the cloud lowers nothing on this
            // device, it is applied.
            ask = !lowered.empty();
            // This device's own upload landed but its answer never came back (the game was
            // killed or the line cut). An upload commits the store before it reads the save,
            // so the device went on from what it sent: no other device's save, nothing to ask.
            if (ask && ownManifest) {
                ask = false;
                ownLanded = true;
            }
        } else if (loaded.Success && mismatch.empty() && !byRecord && !inStep && bothHaveData) {
            // Without a usable record the losses are collected here, but they count only after the
            // stamp check below has not already kept the device.
            lowered = FindLoweredDeviceProgress(device, loaded.Snapshot);
        }
        // The device save stays and goes up whole at the next upload.
        const auto keepDeviceAndRepair = [&] {
            // The mark keeps an upload due even if the repair cannot start at the end of this
            // routine.
            PP::MarkDirtyForCloud();
            repairRequested_ = true;
            repair = true;
        };
        // The first branch that fits wins, so the order is part of the decision: failures and
        // mismatches first, then certain knowledge, then stamps, then the question to the player.
        // The last branch alone applies the cloud.
        if (!loaded.Success) {
            NoteLoadFailed();
            CompleteSnapshotSignal();
        } else if (!mismatch.empty() && ownManifest && CountUserSaveKeys(device) > 0) {
            // This device's own upload never finished: the device save is what it was sending.
            backoff_.NoteRead();
            engine::Log::Warning("[cloudsave] Cloud load not applied: " + mismatch +
                                 ". The manifest is this device's own; keeping this device save and uploading it whole.");
            keepDeviceAndRepair();
            CompleteSnapshotSignal();
            result = true;
        } else if (!mismatch.empty()) {
            engine::Log::Warning("[cloudsave] Cloud load not applied: " + mismatch +
                                 ". Keeping this device save; the load is tried again later.");
            // An unfinished write by another device counts as a failed load, so the resume hook
            // waits before it asks again. The result stays false.
            NoteLoadFailed();
            CompleteSnapshotSignal();
        } else if (backoff_.NoteRead(); inStep) {
            // The condition of this branch has already ended the retry wait, and it does so for
            // the branches below too. Storing the pair again matters when the cloud's lock moved
            // but its content still equals the device's.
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
            // If the device did not move either, nothing is marked and nothing is uploaded.
            CompleteSnapshotSignal();
            result = true;
        } else if (!byRecord && ShouldDeferCloudApplyForNewerLocalSnapshot(host, loaded.Snapshot)) {
            // The check has already marked the store and requested the repair; the local flag just
            // starts it at the end.
            CompleteSnapshotSignal();
            repair = true;
            result = true;
        } else if (CountUserSaveKeys(loaded.Snapshot) == 0) {
            host.Log("[cloudsave] Remote snapshot empty. Assuming new/migrating user. Will seed cloud later via auto-flush.");
            CompleteSnapshotSignal();
            result = true;
        } else if (ask || (!byRecord && CountUserSaveKeys(device) > 0 &&
                           ((BothHaveWorld(ProgressOf(device), ProgressOf(loaded.Snapshot)) &&
                             ProgressOf(loaded.Snapshot).ProgressScore() < ProgressOf(device).ProgressScore()) ||
                            !lowered.empty()))) {
            // The cloud save would take away what this device earned: the player decides, never the clock.
            const bool behindInWorld = BothHaveWorld(ProgressOf(device), ProgressOf(loaded.Snapshot)) &&
                                       ProgressOf(loaded.Snapshot).ProgressScore() < ProgressOf(device).ProgressScore();
            // Nothing is applied here: both snapshots are handed over for the choice. The world
            // message needs a world on both sides and a lower cloud score; losses found key by key
            // get the general text.
            host.SetPendingCloudSaveResolution(
                device, loaded.Snapshot,
                behindInWorld ? std::string("The cloud save is newer but has less progress. Choose which save should be kept.")
                              : std::string(LowerProgressMessage),
                std::nullopt);
            host.StopAutoFlushLoop();
            std::string keys;
            // The log names at most eight keys: with eleven lowered, it lists eight and adds " and
            // 3 more".
            for (size_t i = 0; i < lowered.size() && i < 8; ++i) keys += (i ? ", " : "") + lowered[i];
            if (lowered.size() > 8) keys += fmt::format(" and {} more", lowered.size() - 8);
            engine::Log::Warning("[cloudsave] Cloud apply paused for explicit resolution: the cloud save would lower "
                                 "this device's progress. local=" + BuildSaveDetails(ProgressOf(device)) +
                                 " remote=" + BuildSaveDetails(ProgressOf(loaded.Snapshot)) +
                                 (keys.empty() ? std::string() : " lowered=" + keys));
            host.FireStateChanged();
            CompleteSnapshotSignal();
            result = true;
        } else {
            // Works on the loaded copy, so it must run before that copy is moved into the apply
            // step.
            const bool kept = PreserveCriticalLocalProgressBeforeApply(loaded.Snapshot);
            BeginSnapshotCycle();
            // The copy is taken between the new cycle and the queued step. Earlier it could be an
            // already completed signal and the wait would end too soon; later, another cycle might
            // have replaced the member.
            const engine::Task<bool> applied = snapshot_;
            ApplyAndMark(host, std::move(loaded.Snapshot));
            // The main-thread step released this call's read freeze before it signalled.
            frozeR = false;
            co_await applied;
            // With kept values the device holds more than the cloud, so it has to stay marked for
            // upload. Otherwise the marks left by the apply itself are cleared, since that data
            // came from the cloud.
            if (kept) {
                PP::MarkDirtyForCloud();
                host.StampCloudWrite();
            } else {
                PP::ClearDirty();
            }
            PP::Save();
            // Kept values mean that the two sides are not equal yet, so only the cloud's lock is
            // recorded and no shared content hash.
            StoreSyncedState({cloudLock, kept ? std::string() : DeviceContentHash(host)});
            uploadKept = kept;
            result = true;
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] LoadAndApplyWithFreezeAsync error: ") + e.what());
        CompleteSnapshotSignal();
        result = false;
    }
    // The order is own freezes, boot freeze, uploads, result: an upload starts on a released
    // store, and whoever awaits the task finds it usable.
    ReleaseFreezes(frozeR, frozeW);
    UnfreezeBootIfActive(host);
    if (repair) TriggerPendingCloudRepair(host, "newer-local-cloud-apply");
    if (uploadKept) {
        engine::Task<bool> up = host.FlushPPToCloudAsync("critical-progress-preserved");
        (void)up;
    }
    done.TrySetResult(result);
}

engine::Task<bool> CloudLoader::ApplySnapshotWithFreeze(Host& host, Snapshot snapshot, bool preserveCriticalLocalProgress) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(ApplyGiven(host, std::move(snapshot), preserveCriticalLocalProgress, done));
    return done.GetTask();
}

// Applies a snapshot the caller has already chosen, without weighing it again. The task's result
// tells whether critical device values were kept, so false is the ordinary outcome and not a
// failure.
engine::Routine CloudLoader::ApplyGiven(Host& host, Snapshot snapshot, bool preserve, engine::TaskCompletionSource<bool> done) {
    snapshot = StripCloudSaveLocalMetadata(snapshot);
    // Runs on the stripped snapshot and before the freezes. With `preserve` false the device is
    // not consulted at all.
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
    // Same order as in LoadAndApply: new cycle, copy of its signal, then the queued step that
    // completes it.
    BeginSnapshotCycle();
    const engine::Task<bool> applied = snapshot_;
    ApplyAndMark(host, std::move(snapshot));
    frozeR = false;  // released by the main-thread step
    co_await applied;
    if (kept) {
        PP::MarkDirtyForCloud();
        host.StampCloudWrite();
    }
    PP::Save();
    // The device now holds the cloud save (plus, when kept, its own critical values, which go up next).
    StoreSyncedState({host.KnownState().ManifestLock().value_or(""), kept ? std::string() : DeviceContentHash(host)});
    ReleaseFreezes(frozeR, frozeW);
    UnfreezeBootIfActive(host);
    if (kept) {
        engine::Task<bool> up = host.FlushPPToCloudAsync("critical-progress-preserved");
        (void)up;
    }
    done.TrySetResult(kept);
}

void CloudLoader::ApplyAndMark(Host& host, Snapshot snapshot) {
    // Read when the step is queued, not when it runs. If reads were frozen then, the step
    // unfreezes until no read freeze is left, including the one from boot, so the caller must drop
    // its own claim to it.
    const bool releaseReads = PP::IsReadFrozen();
    // The step runs later, so the loader and the host must still exist then. The lambda is mutable
    // because it moves the snapshot out of its capture.
    host.EnqueueOnMainThread([this, &host, snapshot = std::move(snapshot), releaseReads]() mutable {
        try {
            snapshot = StripCloudSaveLocalMetadata(ReadBackMappedKeys(std::move(snapshot)));
            // Has a try block of its own: trouble with the global keys is logged and must not stop
            // the snapshot itself from being applied.
            try {
                MyGame::PPAdapter::ApplyGlobalKeysFromSnapshot(snapshot);
            } catch (const std::exception& e) {
                engine::Log::Warning(std::string("[cloudsave] Global keys could not be applied from the snapshot: ") + e.what());
            }
            PP::ApplySnapshot(snapshot);
        } catch (const std::exception& e) {
            // The error ends here, so the steps below still run. Otherwise reads would stay frozen
            // and the routine waiting for the signal would never wake.
            engine::Log::Error(std::string("[cloudsave] Cloud snapshot apply failed: ") + e.what());
        }
        // Reads answer from the applied data before anyone hears of it: waiters and the
        // event's subscribers read the cloud save, not the view frozen at boot. Writes
        // stay staged and land over it when the apply path releases them.
        if (releaseReads) {
            while (PP::IsReadFrozen()) PP::FreezeReads(false);
        }
        CompleteSnapshotSignal();
        host.FireCloudSnapshotApplied();
    });
}

engine::Task<bool> CloudLoader::ManualCloudLoadAndApply(Host& host) {
    if (CloudPrefsBridge::CloudSavePausedForRelease()) return engine::Task<bool>::FromResult(false);
    // An open save choice blocks a new load, which could otherwise replace the two saves the
    // player is choosing between.
    if (!host.IsCloudSaveReady() || host.HasPendingCloudSaveConflict()) return engine::Task<bool>::FromResult(false);
    // The retry wait holds back this entry alone; Connect calls LoadAndApplyWithFreeze directly.
    // After two failures in a row, a call within 60 seconds of the second is turned away.
    if (backoff_.Waiting(engine::Time::realtimeSinceStartupAsDouble())) {
        host.Log(fmt::format("[cloudsave] resume: skip load (retry after {} failed loads waits)", backoff_.Failed()));
        return engine::Task<bool>::FromResult(false);
    }
    return LoadAndApplyWithFreeze(host);
}

engine::Task<CloudManifestCheck> CloudLoader::HasCloudManifestChangedSinceLastLoad(Host& host) {
    engine::TaskCompletionSource<CloudManifestCheck> done;
    host.StartFlowRoutine(CheckManifest(host, done));
    return done.GetTask();
}

engine::Routine CloudLoader::CheckManifest(Host& host, engine::TaskCompletionSource<CloudManifestCheck> done) {
    CloudManifestCheck check;
    ServicesClient* client = ServicesClient::Instance;
    if (!client) {
        check.error = "the services client is gone";
        done.TrySetResult(check);
        co_return;
    }
    // Asks for the manifest item alone, so a check does not transfer the whole save.
    const engine::Task<CloudResult<std::vector<CloudItem>>> load = client->LoadCloudItems({std::string(CloudSaveKeys::Manifest)});
    CloudResult<std::vector<CloudItem>> items = co_await load;
    if (!items.Succeeded()) {
        check.error = items.failure.message.empty() ? std::string("the cloud manifest could not be read") : items.failure.message;
        done.TrySetResult(check);
        co_return;
    }
    // From here on the check counts as done. `changed` stays as it was until the last step, so the
    // early returns report no change.
    check.ok = true;
    std::optional<std::string> lock;
    std::optional<CloudSaveManifest> manifest;
    for (const CloudItem& item : *items.value) {
        if (item.key != CloudSaveKeys::Manifest.name) continue;
        if (!item.writeLock.empty()) lock = item.writeLock;
        if (!IsBlank(item.value)) manifest = CloudSaveManifest::Parse(item.value);
    }
    // Two missing locks are equal too: no manifest before and none now is no change.
    if (lock == host.KnownState().ManifestLock()) {
        done.TrySetResult(check);
        co_return;
    }
    // A new lock on this device's own manifest comes from its own upload. The known state takes it
    // over, so the next check compares against the new revision.
    if (manifest && manifest->deviceId == GetOrCreateCloudSaveDeviceId()) {
        host.KnownState().TakeManifest(std::move(manifest), std::move(lock));
        done.TrySetResult(check);
        co_return;
    }
    // The known state is left alone, so later checks keep reporting the change until a load takes
    // the new manifest in.
    check.changed = true;
    done.TrySetResult(check);
}

// --- which save wins ------------------------------------------------------------------

std::string CloudLoader::DeviceContentHash(Host& host) {
    int dropped = 0;
    // Uses the builder that PatchReset also uploads from, so the hash can be compared with the one
    // in a manifest. The count of dropped items is required by the call and not used here.
    Payload payload = BuildFilteredPayloadFromSnapshot(host.FlowTuning(), host.KnownState(), BuildLocalPreviewSnapshot(), dropped);
    // As an upload writes it: items too large for the cloud stay home.
    std::erase_if(payload, [](const auto& item) { return ApproxBytes(item.first, item.second) > MAX_SINGLE_ITEM_BYTES; });
    return BuildPayloadContentHash(payload);
}

bool CloudLoader::ShouldDeferCloudApplyForNewerLocalSnapshot(Host& host, const Snapshot& remote) {
    const Snapshot device = BuildLocalPreviewSnapshot();
    // With one side empty the stamps say nothing useful, and the later branches of LoadAndApply
    // deal with it.
    if (CountUserSaveKeys(device) == 0 || CountUserSaveKeys(remote) == 0) return false;
    const auto localTicks = TryGetSnapshotTicks(device);
    const auto remoteComplete = TryGetRemoteCompleteTicks(remote);
    if (!localTicks) return false;
    // Equal stamps let the cloud go on. A cloud without a complete stamp counts as older than a
    // stamped device.
    if (remoteComplete && *remoteComplete >= *localTicks) return false;
    const auto remoteSnapshot = TryGetSnapshotTicks(remote);
    if (ShouldKeepLocalAndRepairInterruptedOwnCloudWrite(host.KnownState(), device, remote, localTicks, remoteSnapshot, remoteComplete)) {
        // A true answer has side effects: the store is marked and a repair requested, which the
        // caller must then trigger.
        PP::MarkDirtyForCloud();
        repairRequested_ = true;
        engine::Log::Warning(
            "[cloudsave] Cloud apply skipped: local save is newer than the complete cloud manifest, but the manifest "
            "belongs to this device and remote progress is not ahead. Keeping local and scheduling cloud repair. local=" +
            BuildUpdatedText(localTicks) + " remoteSnapshot=" + BuildUpdatedText(remoteSnapshot) +
            " remoteManifest=" + BuildUpdatedText(remoteComplete));
        return true;
    }
    // More progress in the cloud outweighs the newer stamp of the device. An equal score does not,
    // and the device is kept below.
    if (ProgressOf(remote).ProgressScore() > ProgressOf(device).ProgressScore()) {
        engine::Log::Warning(
            "[cloudsave] Cloud apply continues without prompt: remote progress is ahead even though local metadata is "
            "newer. local=" + BuildSaveDetails(ProgressOf(device)) + " remote=" + BuildSaveDetails(ProgressOf(remote)));
        return false;
    }
    PP::MarkDirtyForCloud();
    // Unlike the case of the device's own interrupted write above, the device save also gets a new
    // stamp before it goes up.
    host.StampCloudWrite();
    repairRequested_ = true;
    engine::Log::Warning(
        "[cloudsave] Cloud apply skipped without prompt: local save is newer than the last complete cloud manifest. "
        "Keeping this device save and scheduling cloud repair.");
    return true;
}

void CloudLoader::TriggerPendingCloudRepair(Host& host, const std::string& reason) {
    if (!repairRequested_) return;
    // Cleared before the readiness test, so a request serves one attempt. If the cloud is not
    // ready, the change mark set along with the request keeps the upload due.
    repairRequested_ = false;
    if (!host.IsCloudSaveReady()) return;
    engine::Task<bool> up = host.FlushPPToCloudAsync(reason);
    (void)up;
}

// --- the patch cloud reset --------------------------------------------------------------

engine::Task<bool> CloudLoader::ApplyPatchCloudResetBeforeLoad(Host& host, std::optional<Snapshot> preloadedRemote) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(PatchReset(host, std::move(preloadedRemote), done));
    return done.GetTask();
}

engine::Routine CloudLoader::PatchReset(Host& host, std::optional<Snapshot> preloaded, engine::TaskCompletionSource<bool> done) {
    std::string release, internal;
    // No token at all means that nothing has to be reset, which counts as success and lets the
    // load go on.
    if (!TryGetPatchCloudResetTarget(release, internal)) {
        done.TrySetResult(true);
        co_return;
    }
    if (!host.IsCloudSaveReady()) {
        done.TrySetResult(false);
        co_return;
    }
    Snapshot remote;
    if (preloaded) {
        remote = std::move(*preloaded);
    } else {
        const engine::Task<CloudSnapshotLoadResult> load = LoadCloudSnapshotResult(host);
        CloudSnapshotLoadResult loaded = co_await load;
        // Without knowing the cloud's markers it cannot be decided whether to wipe, so the reset
        // is left for a later connect.
        if (!loaded.Success) {
            done.TrySetResult(false);
            co_return;
        }
        remote = std::move(loaded.Snapshot);
    }
    const std::string releaseMarkerKey(PatchResetBootstrap::CloudResetReleaseTokenKey.name);
    const std::string internalMarkerKey(PatchResetBootstrap::CloudResetInternalTokenKey.name);
    // Resolved before the wipe, because afterwards the cloud's markers are gone.
    const std::string resolvedRelease = ResolvePatchResetMarker(&remote, releaseMarkerKey, release);
    const std::string resolvedInternal = ResolvePatchResetMarker(&remote, internalMarkerKey, internal);
    // Both must hold, and a blank token holds by itself: with only a release token set, the
    // cloud's release marker decides alone. The pending tokens may go now, since the cloud already
    // carries the result.
    if (IsPatchResetTokenSatisfied(&remote, releaseMarkerKey, release) &&
        IsPatchResetTokenSatisfied(&remote, internalMarkerKey, internal)) {
        StoreLocalPatchResetMarkers(resolvedRelease, resolvedInternal);
        ClearPendingPatchCloudReset(release, internal);
        host.Log("[cloudsave] Patch reset cloud wipe already applied for this token.");
        done.TrySetResult(true);
        co_return;
    }
    // An older install must not wipe what a newer release's reset left: only a cloud
    // without a marker, or with an earlier release's, is reset.
    if (const auto cloudMarker = Find(remote, releaseMarkerKey); cloudMarker && HasText(*cloudMarker) && *cloudMarker != release) {
        const auto cloudIndex = ReleaseIndex(*cloudMarker), ownIndex = ReleaseIndex(release);
        // With the cloud at position 0 and this release at 1, the reset goes on; the other way
        // round it stops. A token missing from the list on either side stops it too, because its
        // age cannot be told.
        if (!cloudIndex || !ownIndex || *cloudIndex > *ownIndex) {
            engine::Log::Warning(
                "[cloudsave] Patch reset skipped: the cloud save carries the reset marker of a newer release. Nothing "
                "was deleted or written; this device stays local until it is updated.");
            done.TrySetResult(false);
            co_return;
        }
    }
    // Stopped before the wipe, so that the loop does not write old data between the deletion and
    // the new save.
    host.StopAutoFlushLoop();
    host.Log(fmt::format("[cloudsave] Applying patch reset cloud wipe. release={}, internal={}", HasText(release) ? "True" : "False",
                    HasText(internal) ? "True" : "False"));
    ServicesClient* client = ServicesClient::Instance;
    const engine::Task<CloudResult<bool>> wipe = client->DeleteAllCloudData();
    CloudResult<bool> wiped = co_await wipe;
    if (!wiped.Succeeded()) {
        // Nothing to delete is as good as deleted: the fresh save with the markers still has to be
        // written.
        if (wiped.failure.kind != CloudFailureKind::NotFound) {
            engine::Log::Error("[cloudsave] Patch reset cloud wipe failed: " + wiped.failure.message);
            done.TrySetResult(false);
            co_return;
        }
        host.Log("[cloudsave] Patch reset cloud wipe found no existing cloud data.");
    }
    // The known manifest and locks belong to items that no longer exist. They must be gone before
    // the new payload is built and written.
    host.KnownState().Clear();
    host.Conflict().Settle();
    // Stored before the payload is built from the device, so the new cloud save can carry the
    // markers. The pending tokens stay until the write has succeeded.
    StoreLocalPatchResetMarkers(resolvedRelease, resolvedInternal);
    host.StampCloudWrite();
    int dropped = 0;
    Payload payload = BuildFilteredPayloadFromSnapshot(host.FlowTuning(), host.KnownState(), BuildLocalPreviewSnapshot(), dropped);
    const engine::Task<bool> written = host.SaveCloudSnapshot(std::move(payload), CloudSaveWriteMode::ForceOverwrite, std::nullopt, std::nullopt, {}, std::nullopt);
    const bool ok = co_await written;
    // The cloud may be empty now, but the pending tokens are still there. The next connect finds
    // no matching marker and runs the reset again.
    if (!ok) {
        done.TrySetResult(false);
        co_return;
    }
    ClearPendingPatchCloudReset(release, internal);
    // The cloud was rebuilt from the device's present state, so earlier deletions and change marks
    // have nothing left to send.
    PP::ClearPendingDeletedKeys();
    PP::ClearDirty();
    PP::Save();
    host.Log("[cloudsave] Patch reset cloud wipe applied and reset marker saved.");
    done.TrySetResult(true);
}
