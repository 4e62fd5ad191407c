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

namespace {

using Snapshot = CloudPrefsBridgeBody::Snapshot;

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
    return std::string_view(it->second);
}

bool BothHaveWorld(const CloudPrefsBridgeBody::SaveProgressInfo& a, const CloudPrefsBridgeBody::SaveProgressInfo& b) {
    return a.HasWorld && b.HasWorld;
}

CloudPrefsBridgeBody::SaveProgressInfo ProgressOf(const Snapshot& snapshot) {
    return BuildProgressInfo(snapshot, CountUserSaveKeys(snapshot) > 0);
}

}  // namespace

// --- connect -----------------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::ConnectAndLoadAsync() {
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("ConnectAndLoad");
        return engine::Task<bool>::FromResult(false);
    }
    if (isLinking_) return engine::Task<bool>::FromResult(false);
    SetCloudSaveOptIn(true);
    engine::TaskCompletionSource<bool> done;
    StartRoutine(Connect(done));
    return done.GetTask();
}

engine::Routine CloudPrefsBridgeBody::Connect(engine::TaskCompletionSource<bool> done) {
    if (startupRunning_) {
        engine::WaitUntil free([this] { return !startupRunning_; });
        co_await free;
    }
    GateHold gate(startupRunning_);
    bool result = false;
    try {
        if (IsCloudSaveReady() && !PP::IsReadFrozen() && !PP::IsWriteFrozen()) {
            CompleteSignals();
            done.TrySetResult(true);
            co_return;
        }
        ServicesClient::EnsureInstance();
        Log("[cloudsave] InitLgs - Environment='production' (configured='auto')");
        HookAuthEvents();
        initialAuthTask_ = EnsureAnySessionAsync();
        const engine::Task<bool> session = initialAuthTask_;
        co_await session;
        const engine::Task<bool> info = SafeRefreshPlayerInfoAsync();
        co_await info;
        const engine::Task<bool> linked = RefreshLpaFlagAsync();
        co_await linked;
        if (!isLpaLinked_) {
            Log("[cloudsave] Cloud Save requires a linked Lumeon Player Account.");
            CompleteSignals();
            UnfreezeBootIfActive();
            FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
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
            CompleteSnapshotSignal();
            UnfreezeBootIfActive();
        } else {
            Log("[cloudsave] Start: Session ready, loading initial cloud snapshot (freeze)...");
            const engine::Task<bool> applied = LoadAndApplyWithFreezeAsync();
            const bool ok = co_await applied;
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
                        LoggedId(PlayerId()), isLpaLinked_ ? "True" : "False"));
        Complete(tcsReady_);
        StartAutoFlushLoop();
        engine::Task<bool> drained = ProcessCapturedSnapshotFlushQueueAsync();
        (void)drained;
        result = IsCloudSaveReady();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] ConnectAndLoad error (continuing offline): ") + e.what());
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
    if (anySessionGate_) {
        engine::WaitUntil free([this] { return !anySessionGate_; });
        co_await free;
    }
    GateHold gate(anySessionGate_);
    if (client->SignedIn() || !allowGuest) {
        done.TrySetResult(client->SignedIn());
        co_return;
    }
    // The client waits out an unreachable service for ever; the start may not (it holds
    // the boot freeze), so it goes on locally after a while and the next connect tries again.
    const engine::Task<bool> signIn = client->EnsureSignedIn();
    const double until = engine::Time::realtimeSinceStartupAsDouble() + std::max(1.0f, guestSignInTimeoutSeconds);
    engine::WaitUntil answered([signIn, until] {
        return signIn.IsCompleted() || engine::Time::realtimeSinceStartupAsDouble() >= until;
    });
    co_await answered;
    if (signIn.IsCompletedSuccessfully() && signIn.Result())
        Log("[cloudsave] Signed in anonymously (guest).");
    else
        engine::Log::Error(signIn.IsCompleted() ? "[cloudsave] Anonymous sign-in failed: the services refused the sign-in"
                                                : "[cloudsave] Anonymous sign-in failed: the services did not answer in time");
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
    if (!IsCloudSaveReady() || !client) {
        result.Success = true;
        done.TrySetResult(std::move(result));
        co_return;
    }
    const engine::Task<CloudResult<std::vector<CloudItem>>> load = client->LoadCloudItems();
    CloudResult<std::vector<CloudItem>> items = co_await load;
    if (!items.Succeeded()) {
        result.Error = items.failure.message.empty() ? std::string("the cloud items could not be loaded") : items.failure.message;
        engine::Log::Error("[cloudsave] Load failed: " + result.Error);
        done.TrySetResult(std::move(result));
        co_return;
    }
    std::vector<LoadedItem> loaded;
    loaded.reserve(items.value->size());
    for (CloudItem& item : *items.value)
        loaded.push_back({std::move(item.key), std::move(item.value),
                          item.writeLock.empty() ? std::nullopt : std::optional<std::string>(std::move(item.writeLock))});
    result.Snapshot = ConvertCloudItemsToSnapshot(loaded);
    known_.TakeLoad(loaded, result.Snapshot);
    Log(fmt::format("[cloudsave] Load \u2013 {} keys loaded", result.Snapshot.size()));
    result.Success = true;
    done.TrySetResult(std::move(result));
}

std::string CloudPrefsBridgeBody::FindCloudSnapshotMismatch(const Snapshot& remote) const {
    const auto manifestText = Find(remote, CloudSaveManifestKey);
    if (!manifestText || IsBlank(*manifestText)) {
        if (CountUserSaveKeys(remote) == 0 || CountUserSaveKeys(BuildLocalPreviewSnapshot()) == 0) return {};
        return "the cloud save has no manifest and this device has its own save";
    }
    const auto manifest = CloudSaveManifest::Parse(*manifestText);
    if (!manifest) return "the cloud manifest could not be read";
    // The manifest describes the last write, which covered one slot (and the shared keys):
    // the items of that scope must be exactly the ones it lists.
    const auto owners = CloudKnownState::ParseKeyMap(remote, true);
    const std::optional<SaveSlot> scopes[] = {std::nullopt, SaveSlot::Normal, SaveSlot::Eternal};
    int allCount = 0;
    for (size_t i = 0; i < std::size(scopes); ++i) {
        Payload items;
        for (const auto& [key, value] : remote) {
            if (IsCloudSavePayloadMetadataKey(key)) continue;
            // The reset markers travel with every write, whichever slot it covered.
            if (i > 0 && key != PatchResetBootstrap::CloudResetReleaseTokenKey.name &&
                key != PatchResetBootstrap::CloudResetInternalTokenKey.name) {
                auto owner = owners.find(key);
                if (!CloudKnownState::OwnsKeyInScope(owner == owners.end() ? key : owner->second, scopes[i])) continue;
            }
            items.emplace(key, value);
        }
        const int count = CountUserPayloadKeys(items);
        if (i == 0) allCount = count;
        if (count == manifest->keyCount && BuildPayloadContentHash(items) == manifest->contentHash) return {};
    }
    return fmt::format("{} cloud items do not match the manifest's {} items and content hash", allCount, manifest->keyCount);
}

// --- apply -------------------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::LoadAndApplyWithFreezeAsync() {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(LoadAndApply(done));
    return done.GetTask();
}

void CloudPrefsBridgeBody::ReleaseFreezes(bool reads, bool writes) {
    try {
        if (reads && PP::IsReadFrozen()) PP::FreezeReads(false);
        if (writes && PP::IsWriteFrozen()) PP::FreezeWrites(false);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[cloudsave] Releasing the save store's freeze failed: ") + e.what());
    }
}

void CloudPrefsBridgeBody::NoteLoadFailed() { loadBackoff_.NoteFailed(engine::Time::realtimeSinceStartupAsDouble()); }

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
        const std::string cloudLock = known_.ManifestLock().value_or("");
        const bool bothHaveData = CountUserSaveKeys(device) > 0 && CountUserSaveKeys(loaded.Snapshot) > 0;
        const bool inStep = loaded.Success && mismatch.empty() && manifest && manifest->contentHash == deviceHash;
        const bool byRecord = loaded.Success && mismatch.empty() && !inStep && synced && manifest && bothHaveData;
        const bool cloudMoved = byRecord && cloudLock != synced->manifestLock;
        const bool deviceMoved = byRecord && deviceHash != synced->contentHash;
        std::vector<std::string> lowered;
        bool ask = false;
        bool ownLanded = false;
        if (byRecord && cloudMoved && deviceMoved) {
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
            PP::MarkDirtyForCloud();
            cloudRepairRequested_ = true;
            repair = true;
        };
        if (!loaded.Success) {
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
            NoteLoadFailed();
            CompleteSnapshotSignal();
        } else if (loadBackoff_.NoteRead(); inStep) {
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
            CompleteSnapshotSignal();
            result = true;
        } else if (!byRecord && ShouldDeferCloudApplyForNewerLocalSnapshot(loaded.Snapshot)) {
            CompleteSnapshotSignal();
            repair = true;
            result = true;
        } else if (CountUserSaveKeys(loaded.Snapshot) == 0) {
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
            SetPendingCloudSaveResolution(
                device, loaded.Snapshot,
                behindInWorld ? std::string("The cloud save is newer but has less progress. Choose which save should be kept.")
                              : std::string(LowerProgressMessage),
                std::nullopt);
            StopAutoFlushLoop();
            std::string keys;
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
            const bool kept = PreserveCriticalLocalProgressBeforeApply(loaded.Snapshot);
            BeginSnapshotCycle();
            const engine::Task<bool> applied = tcsSnapshot_;
            ApplyAndMark(std::move(loaded.Snapshot));
            // The main-thread step released this call's read freeze before it signalled.
            frozeR = false;
            co_await applied;
            if (kept) {
                PP::MarkDirtyForCloud();
                StampLocalCloudWrite();
            } else {
                PP::ClearDirty();
            }
            PP::Save();
            StoreSyncedState({cloudLock, kept ? std::string() : DeviceContentHash()});
            uploadKept = kept;
            result = true;
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] LoadAndApplyWithFreezeAsync error: ") + e.what());
        CompleteSnapshotSignal();
        result = false;
    }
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

void CloudPrefsBridgeBody::ApplyAndMark(Snapshot snapshot) {
    const bool releaseReads = PP::IsReadFrozen();
    EnqueueOnMainThread([this, snapshot = std::move(snapshot), releaseReads]() mutable {
        try {
            snapshot = StripCloudSaveLocalMetadata(ReadBackMappedKeys(std::move(snapshot)));
            try {
                MyGame::PPAdapter::ApplyGlobalKeysFromSnapshot(snapshot);
            } catch (const std::exception& e) {
                engine::Log::Warning(std::string("[cloudsave] Global keys could not be applied from the snapshot: ") + e.what());
            }
            PP::ApplySnapshot(snapshot);
        } catch (const std::exception& e) {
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
        if (!item.writeLock.empty()) lock = item.writeLock;
        if (!IsBlank(item.value)) manifest = CloudSaveManifest::Parse(item.value);
    }
    if (lock == known_.ManifestLock()) {
        done.TrySetResult(check);
        co_return;
    }
    if (manifest && manifest->deviceId == GetOrCreateCloudSaveDeviceId()) {
        known_.TakeManifest(std::move(manifest), std::move(lock));
        done.TrySetResult(check);
        co_return;
    }
    check.changed = true;
    done.TrySetResult(check);
}

// --- which save wins ------------------------------------------------------------------

std::optional<CloudPrefsBridgeBody::SyncedState> CloudPrefsBridgeBody::LoadSyncedState() {
    SyncedState state{CloudSaveKeys::SyncedManifestLock.Get(), CloudSaveKeys::SyncedContentHash.Get()};
    if (state.manifestLock.empty() && state.contentHash.empty()) return std::nullopt;
    return state;
}

void CloudPrefsBridgeBody::StoreSyncedState(const SyncedState& state) {
    CloudSaveKeys::SyncedManifestLock.Set(state.manifestLock);
    CloudSaveKeys::SyncedContentHash.Set(state.contentHash);
    MyGame::CommitStore();
}

std::string CloudPrefsBridgeBody::DeviceContentHash() {
    int dropped = 0;
    Payload payload = BuildFilteredPayloadFromSnapshot(*this, known_, BuildLocalPreviewSnapshot(), dropped);
    // As an upload writes it: items too large for the cloud stay home.
    std::erase_if(payload, [](const auto& item) { return ApproxBytes(item.first, item.second) > MAX_SINGLE_ITEM_BYTES; });
    return BuildPayloadContentHash(payload);
}

namespace {

std::optional<double> NumberOf(std::string_view text) {
    const std::string_view trimmed = MyGame::text::Trim(text);
    if (trimmed.empty()) return std::nullopt;
    const auto big = engine::BigDouble::Parse(trimmed);
    if (!big) return std::nullopt;
    const double value = big->ToDouble();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A JSON list of plain values (a set of claimed ids, names, ...): its members as texts.
std::optional<std::set<std::string>> ListMembers(std::string_view text) {
    const std::string_view trimmed = MyGame::text::Trim(text);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const auto list = nlohmann::json::parse(trimmed, nullptr, false);
    if (!list.is_array()) return std::nullopt;
    std::set<std::string> members;
    for (const auto& member : list) {
        if (member.is_structured()) return std::nullopt;
        members.insert(member.dump());
    }
    return members;
}

}  // namespace

std::vector<std::string> CloudPrefsBridgeBody::FindLoweredDeviceProgress(const Snapshot& device, const Snapshot& remoteSnapshot) {
    const Snapshot remote = StripCloudSaveLocalMetadata(ReadBackMappedKeys(remoteSnapshot));
    std::vector<std::string> lowered;
    for (const auto& [key, localValue] : device) {
        // Critical keys keep their higher device value on apply (PreserveCriticalLocalProgressBeforeApply).
        if (IsBlank(localValue) || IsCloudSavePayloadMetadataKey(key) || key.starts_with("settings_") || IsCriticalProgressKey(key) ||
            key == PatchResetBootstrap::CloudResetReleaseTokenKey.name ||
            key == PatchResetBootstrap::CloudResetInternalTokenKey.name)
            continue;
        const auto found = Find(remote, key);
        const auto localNumber = NumberOf(localValue);
        if (!found || IsBlank(*found)) {
            // Gone from the cloud: a count, a balance or a claim mark of this device would be lost.
            const bool holdsSomething =
                localNumber ? *localNumber > 0 : ListMembers(localValue).value_or(std::set<std::string>{}).size() > 0;
            if (holdsSomething) lowered.push_back(key);
            continue;
        }
        if (*found == localValue) continue;
        if (const auto remoteNumber = NumberOf(*found); localNumber && remoteNumber) {
            if (*remoteNumber < *localNumber) lowered.push_back(key);
            continue;
        }
        if (const auto localMembers = ListMembers(localValue)) {
            const auto cloudMembers = ListMembers(*found);
            if (!cloudMembers) continue;
            for (const std::string& member : *localMembers)
                if (!cloudMembers->count(member)) {
                    lowered.push_back(key);
                    break;
                }
        }
    }
    return lowered;
}


int64_t CloudPrefsBridgeBody::SumJsonIntField(std::string_view json, std::string_view fieldName) {
    if (json.empty()) return 0;
    const std::string needle = "\"" + std::string(fieldName) + "\"";
    int64_t sum = 0;
    for (size_t at = json.find(needle); at != std::string_view::npos; at = json.find(needle, at + 1)) {
        size_t i = at + needle.size();
        auto space = [&] {
            while (i < json.size() && (json[i] == ' ' || json[i] == '\t' || json[i] == '\n' || json[i] == '\r')) ++i;
        };
        space();
        if (i >= json.size() || json[i] != ':') continue;
        ++i;
        space();
        const size_t start = i;
        if (i < json.size() && json[i] == '-') ++i;
        const size_t digits = i;
        while (i < json.size() && json[i] >= '0' && json[i] <= '9') ++i;
        if (i == digits) continue;
        int64_t value = 0;
        auto [end, ec] = std::from_chars(json.data() + start, json.data() + i, value);
        if (ec == std::errc() && value > 0 && sum <= INT64_MAX - value) sum += value;
    }
    return sum;
}

std::optional<int64_t> CloudPrefsBridgeBody::GetCriticalProgressScore(std::string_view key, std::string_view value) {
    if (IsBlank(value)) return std::nullopt;
    if (GetCanonicalProgressKey(key).starts_with("current")) {
        std::string_view text = MyGame::text::Trim(value);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        int64_t parsed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return parsed;
    }
    const int64_t l = SumJsonIntField(value, "level"), c = SumJsonIntField(value, "cLvl"),
                  s = SumJsonIntField(value, "starLevel"), b = SumJsonIntField(value, "bondLevel"),
                  p = SumJsonIntField(value, "progress");
    const int64_t score = (l + c) * 1000000 + s * 100000 + b * 10000 + p;
    if (score <= 0) return std::nullopt;
    return score;
}

bool CloudPrefsBridgeBody::ShouldPreserveCriticalLocalValue(std::string_view key, std::string_view localValue,
                                                        std::optional<std::string_view> remoteValue) {
    if (IsBlank(localValue)) return false;
    if (!remoteValue || IsBlank(*remoteValue)) return true;
    if (localValue == *remoteValue) return false;
    const auto local = GetCriticalProgressScore(key, localValue);
    const auto remote = GetCriticalProgressScore(key, *remoteValue);
    return local && remote && *local > *remote;
}

bool CloudPrefsBridgeBody::PreserveCriticalLocalProgressBeforeApply(Snapshot& remote) const {
    const Snapshot device = BuildLocalPreviewSnapshot();
    if (device.empty()) return false;
    bool kept = false;
    for (const auto& [key, value] : device) {
        if (!IsCriticalProgressKey(key) || IsBlank(value)) continue;
        if (!ShouldPreserveCriticalLocalValue(key, value, Find(remote, key))) continue;
        remote[key] = value;
        engine::Log::Warning("[cloudsave] Preserved local critical progress key '" + key + "' during cloud apply.");
        kept = true;
    }
    return kept;
}

bool CloudPrefsBridgeBody::ShouldDeferCloudApplyForNewerLocalSnapshot(const Snapshot& remote) {
    const Snapshot device = BuildLocalPreviewSnapshot();
    if (CountUserSaveKeys(device) == 0 || CountUserSaveKeys(remote) == 0) return false;
    const auto localTicks = TryGetSnapshotTicks(device);
    const auto remoteComplete = TryGetRemoteCompleteTicks(remote);
    if (!localTicks) return false;
    if (remoteComplete && *remoteComplete >= *localTicks) return false;
    const auto remoteSnapshot = TryGetSnapshotTicks(remote);
    if (ShouldKeepLocalAndRepairInterruptedOwnCloudWrite(device, remote, localTicks, remoteSnapshot, remoteComplete)) {
        PP::MarkDirtyForCloud();
        cloudRepairRequested_ = true;
        engine::Log::Warning(
            "[cloudsave] Cloud apply skipped: local save is newer than the complete cloud manifest, but the manifest "
            "belongs to this device and remote progress is not ahead. Keeping local and scheduling cloud repair. local=" +
            BuildUpdatedText(localTicks) + " remoteSnapshot=" + BuildUpdatedText(remoteSnapshot) +
            " remoteManifest=" + BuildUpdatedText(remoteComplete));
        return true;
    }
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

bool CloudPrefsBridgeBody::ShouldKeepLocalAndRepairInterruptedOwnCloudWrite(const Snapshot& local, const Snapshot& remote,
                                                                        std::optional<int64_t> localTicks,
                                                                        std::optional<int64_t> remoteSnapshotTicks,
                                                                        std::optional<int64_t> remoteCompleteTicks) const {
    if (!localTicks) return false;
    if (remoteCompleteTicks && *remoteCompleteTicks >= *localTicks) return false;
    if (!known_.Manifest() || known_.Manifest()->deviceId != GetOrCreateCloudSaveDeviceId()) return false;
    if (remoteSnapshotTicks && *remoteSnapshotTicks > *localTicks && *remoteSnapshotTicks - *localTicks > kFiveMinutesTicks)
        return false;
    return ProgressOf(local).ProgressScore() >= ProgressOf(remote).ProgressScore();
}

void CloudPrefsBridgeBody::TriggerPendingCloudRepair(const std::string& reason) {
    if (!cloudRepairRequested_) return;
    cloudRepairRequested_ = false;
    if (!IsCloudSaveReady()) return;
    engine::Task<bool> up = FlushPPToCloudAsync(reason);
    (void)up;
}

// --- the patch cloud reset --------------------------------------------------------------

const std::vector<std::string_view>& CloudPrefsBridgeBody::ReleaseResetTokensInOrder() {
    // Append a new release's token at the end, never in between.
    static const std::vector<std::string_view> tokens = {PatchResetBootstrap::ReleaseResetToken};
    return tokens;
}

bool CloudPrefsBridgeBody::HasText(std::string_view value) { return !IsBlank(value); }

namespace {

std::string TargetToken(const PatchResetBootstrap::TextKey& pending, const PatchResetBootstrap::TextKey& marker) {
    std::string token = pending.Get();
    if (CloudPrefsBridgeBody::HasText(token)) return token;
    return marker.Get();
}

void StoreOptionalLocalPrefString(const PatchResetBootstrap::TextKey& key, std::string_view value) {
    if (!CloudPrefsBridgeBody::HasText(value))
        key.Delete();
    else
        key.Set(std::string(value));
}

void ClearPendingKey(const PatchResetBootstrap::TextKey& key, std::string_view applied) {
    if (CloudPrefsBridgeBody::HasText(applied) && key.Has() && key.Get() == applied) key.Delete();
}

// Where a token stands among the shipped releases; none for one this build does not know.
std::optional<size_t> ReleaseIndex(std::string_view token) {
    const auto& order = CloudPrefsBridgeBody::ReleaseResetTokensInOrder();
    auto it = std::find(order.begin(), order.end(), token);
    if (it == order.end()) return std::nullopt;
    return static_cast<size_t>(it - order.begin());
}

}  // namespace

bool CloudPrefsBridgeBody::TryGetPatchCloudResetTarget(std::string& releaseToken, std::string& internalToken) {
    releaseToken = TargetToken(PatchResetBootstrap::PendingCloudReleaseResetTokenKey, PatchResetBootstrap::CloudResetReleaseTokenKey);
    internalToken =
        TargetToken(PatchResetBootstrap::PendingCloudInternalResetTokenKey, PatchResetBootstrap::CloudResetInternalTokenKey);
    return HasText(releaseToken) || HasText(internalToken);
}

bool CloudPrefsBridgeBody::IsPatchResetTokenSatisfied(const Snapshot* remote, std::string_view markerKey, std::string_view token) {
    if (!HasText(token)) return true;
    if (!remote) return false;
    const auto marker = Find(*remote, markerKey);
    return marker && *marker == token;
}

std::string CloudPrefsBridgeBody::ResolvePatchResetMarker(const Snapshot* remote, std::string_view markerKey,
                                                      std::string_view token) {
    if (HasText(token)) return std::string(token);
    if (remote)
        if (const auto marker = Find(*remote, markerKey)) return std::string(*marker);
    return {};
}

void CloudPrefsBridgeBody::StoreLocalPatchResetMarkers(std::string_view releaseToken, std::string_view internalToken) {
    StoreOptionalLocalPrefString(PatchResetBootstrap::CloudResetReleaseTokenKey, releaseToken);
    StoreOptionalLocalPrefString(PatchResetBootstrap::CloudResetInternalTokenKey, internalToken);
    MyGame::CommitStore();
}

void CloudPrefsBridgeBody::ClearPendingPatchCloudReset(std::string_view releaseToken, std::string_view internalToken) {
    ClearPendingKey(PatchResetBootstrap::PendingCloudReleaseResetTokenKey, releaseToken);
    ClearPendingKey(PatchResetBootstrap::PendingCloudInternalResetTokenKey, internalToken);
    MyGame::CommitStore();
}

engine::Task<bool> CloudPrefsBridgeBody::ApplyPatchCloudResetBeforeLoadAsync(std::optional<Snapshot> preloadedRemote) {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(PatchReset(std::move(preloadedRemote), done));
    return done.GetTask();
}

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
        if (!cloudIndex || !ownIndex || *cloudIndex > *ownIndex) {
            engine::Log::Warning(
                "[cloudsave] Patch reset skipped: the cloud save carries the reset marker of a newer release. Nothing "
                "was deleted or written; this device stays local until it is updated.");
            done.TrySetResult(false);
            co_return;
        }
    }
    StopAutoFlushLoop();
    Log(fmt::format("[cloudsave] Applying patch reset cloud wipe. release={}, internal={}", HasText(release) ? "True" : "False",
                    HasText(internal) ? "True" : "False"));
    ServicesClient* client = ServicesClient::Instance;
    const engine::Task<CloudResult<bool>> wipe = client->DeleteAllCloudData();
    CloudResult<bool> wiped = co_await wipe;
    if (!wiped.Succeeded()) {
        if (wiped.failure.kind != CloudFailureKind::NotFound) {
            engine::Log::Error("[cloudsave] Patch reset cloud wipe failed: " + wiped.failure.message);
            done.TrySetResult(false);
            co_return;
        }
        Log("[cloudsave] Patch reset cloud wipe found no existing cloud data.");
    }
    known_.Clear();
    conflict_.Settle();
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
    ClearPendingPatchCloudReset(release, internal);
    PP::ClearPendingDeletedKeys();
    PP::ClearDirty();
    PP::Save();
    Log("[cloudsave] Patch reset cloud wipe applied and reset marker saved.");
    done.TrySetResult(true);
}
