/*
 * Answers the static questions about cloud save (the pause switch, the opt-in, the dismissed
 * prompt), fills the hook tables through which the save layer and the shell reach the bridge, and
 * runs the component from Awake to quit. The instance methods for loads, uploads and accounts pass
 * `*this` on to loader_, uploader_ and accounts_, which hold the state of that work. A sign-in
 * leads to a refresh of the link flag, and StartAutoFlushLoop decides from that flag and the other
 * conditions whether changes go up by themselves. State changes are queued and raised from Update.
 * A path that ends in local play completes the start-up signals and lifts the boot freeze, since
 * other rooms wait for both.
 */
#include "services/CloudPrefsBridgeBody.h"

#include <exception>
#include <memory>

#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/boot/CloudSaveGateHooks.h"
#include "app/save/SaveHooks.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/data/WallClock.h"
#include "services/ServicesClient.h"
#include "engine/net/NetSettings.h"

using namespace CloudSaveFormat;
using namespace CloudSaveSummaries;

namespace {
// Fixed at first use for the run; a test's override wins, and an engine reset drops both.
std::optional<bool> pausedForRelease;
// Empty means no override. A stored false is a real override that turns cloud save on for a test,
// so the value is tested for presence before it is read.
std::optional<bool> pausedForTests;
// Both values live outside the bridge and would outlast it. After a reset the next call reads the
// settings file anew.
engine::ResetHook switchReset("CloudPrefsBridge.Switch", [] {
    pausedForRelease.reset();
    pausedForTests.reset();
});
}  // namespace

// The override is looked up at each call and is never copied into pausedForRelease. Clearing it
// therefore brings back the value read from the settings, or causes the first read if there was
// none yet.
bool CloudPrefsBridge::CloudSavePausedForRelease() {
    if (pausedForTests) return *pausedForTests;
    // Paused is the fallback: only the exact text "on" gives false, and any other text leaves
    // cloud save paused.
    if (!pausedForRelease)
        pausedForRelease = engine::SettingsFile::Text(engine::SettingsFile::Current(), CloudSaveSettingKey, "paused") != "on";
    return *pausedForRelease;
}

// Passing nullopt removes the override. The stored opt-in and a running bridge are not touched;
// they meet the new value at their next check.
void CloudPrefsBridge::SetCloudSavePausedForTests(std::optional<bool> paused) { pausedForTests = paused; }

namespace {

const MyGame::SaveTable<> saves("CloudSave",
                                 {CloudSaveKeys::OptIn, CloudSaveKeys::PromptDismissed, CloudSaveKeys::LastWriteTicks,
                                  CloudSaveKeys::LegacyOptInSnapshot, CloudSaveKeys::DeprecatedPlaytimeSeconds,
                                  CloudSaveKeys::Manifest, CloudSaveKeys::KeyMap, CloudSaveKeys::DeviceId,
                                  CloudSaveKeys::SyncedManifestLock, CloudSaveKeys::SyncedContentHash});

// Saves the store only if there was a key to delete. An error is logged and goes no further,
// because the callers have already committed the new opt-in key, and GetCloudSaveOptIn reads that
// one first: a leftover old key cannot overrule it.
void ClearLegacyCloudSaveOptInSnapshotKey() {
    try {
        if (MyGame::PPAdapter::HasKey(CloudPrefsBridgeBody::LegacyCloudSaveOptInSnapshotKey)) {
            MyGame::PPAdapter::DeleteKey(CloudPrefsBridgeBody::LegacyCloudSaveOptInSnapshotKey);
            MyGame::PPAdapter::Save();
        }
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[cloudsave] Could not clear legacy opt-in snapshot key: ") + e.what());
    }
}



}  // namespace

CloudPrefsBridgeBody::CloudPrefsBridgeBody() = default;

// A copy carries the settings; its signals and queues start fresh.
CloudPrefsBridgeBody::CloudPrefsBridgeBody(const CloudPrefsBridgeBody& other)
    : Cloneable(other) {}

// --- opt-in ------------------------------------------------------------------------

CloudPrefsBridge* CloudPrefsBridge::EnsureInstance() {
    // Instance is read again after AddComponent because this method does not set it: the new
    // component claims the slot in its own Awake.
    if (Instance) return Instance;
    auto* go = engine::GameObject::Create("CloudPrefsBridge");
    go->AddComponent<CloudPrefsBridgeBody>();
    return Instance;
}

namespace {
// The save layer's calls into the bridge.
void FillSaveHooks() {
    // These hooks capture nothing and look the bridge up at each call, so they can be filled
    // before a bridge exists and still hold after it is gone. This one needs no bridge at all, as
    // the stamp is static and checks the opt-in itself.
    SaveHooks::localWriteHappened = [] { CloudPrefsBridgeBody::MarkLocalCloudSaveWrite(); };
    SaveHooks::isKeyCloudManaged = [](std::string_view key) {
        return CloudPrefsBridgeBody::Instance && CloudPrefsBridgeBody::Running()->IsKeyCloudManaged(key);
    };
    // The capture has to be queued while the slot being left is still the current one; after the
    // switch the same call would capture the other slot.
    SaveHooks::beforeSlotSwitch = [] {
        CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::Running();
        if (bridge && CloudPrefsBridgeBody::IsCloudSaveOptedIn()) bridge->QueueCurrentSlotSnapshotFlush("slot-switch");
    };
}

// The shell's cloud-save screens (the boot's gate, the options' account section).
void FillGateHooks() {
    using B = CloudPrefsBridgeBody;
    using H = CloudSaveGateHooks;
    // True tells the shell that the pause applies and that the stored opt-in and prompt are
    // already set for local play.
    H::applyReleasePause = [] {
        if (!B::CloudSavePausedForRelease()) return false;
        B::ApplyReleaseCloudSavePauseForLocalPlay();
        return true;
    };
    H::isPaused = [] { return B::CloudSavePausedForRelease(); };
    H::isOptedIn = [] { return B::IsCloudSaveOptedIn(); };
    H::isPromptDismissed = [] { return B::IsCloudSavePromptDismissed(); };
    H::setOptIn = [](bool on) { B::SetCloudSaveOptIn(on); };
    H::setPromptDismissed = [](bool dismissed) { B::SetCloudSavePromptDismissed(dismissed); };
    // A live bridge also has a loop, a boot freeze and waiting signals to end. Without one, only
    // the two stored flags have to change.
    H::disableForLocalPlay = [] {
        if (B::Instance) {
            B::Running()->DisableCloudSaveForLocalPlay();
            return;
        }
        B::SetCloudSaveOptIn(false);
        B::SetCloudSavePromptDismissed(true);
    };
    H::hasBridge = [] { return B::Instance != nullptr; };
    H::ensureBridge = [] { B::EnsureInstance(); };
    // Null without a bridge. The event belongs to the bridge, so the caller must test the pointer
    // and not keep it beyond the bridge's life.
    H::stateChanged = []() -> engine::Event<>* { return B::Instance ? &B::Running()->StateChanged() : nullptr; };
    // The state questions below answer false or empty text without a bridge and do not make one,
    // so a screen can ask them at any time.
    H::isCloudSaveReady = [] { return B::Instance && B::Running()->IsCloudSaveReady(); };
    H::isSignedIn = [] { return B::Instance && B::Running()->IsSignedIn(); };
    H::isPlayerAccountLinked = [] { return B::Instance && B::Running()->IsPlayerAccountsLinked(); };
    H::isLinking = [] { return B::Instance && B::Running()->IsLinking(); };
    H::playerId = [] { return B::Instance ? B::Running()->PlayerId() : std::string(); };
    H::signInPrompt = [](bool compact) { return CloudAccountFlows::SignInPrompt(ServicesClient::Instance, compact); };
    H::cancelSignIn = [] {
        if (ServicesClient::Instance) ServicesClient::Instance->CancelAccountSignIn();
    };
    H::pendingConflict = [] {
        return B::Instance ? B::Running()->PendingCloudSaveConflictPreview() : std::optional<CloudSaveAccountPreview>();
    };
    // Flows the player starts go through EnsureRunning. Resolving a conflict, saving by hand and
    // refreshing the link answer false without a bridge instead, since there is then no conflict,
    // upload or link state to work on.
    H::connectAndLoad = [] { return B::EnsureRunning()->ConnectAndLoadAsync(); };
    H::signInAuthoritative = [](bool restart) { return B::EnsureRunning()->SignInAuthoritativeCloudSaveAsync(restart); };
    H::beginLink = [] { return B::EnsureRunning()->BeginLinkCurrentDeviceCloudSaveAsync(); };
    H::completeResolution = [](CloudSaveConflictChoice choice) {
        return B::Instance ? B::Running()->CompletePendingCloudSaveResolutionAsync(choice)
                           : engine::Task<bool>::FromResult(false);
    };
    H::signOutToGuest = [] { return B::EnsureRunning()->SignOutToGuestAsync(); };
    H::manualCloudSave = [] { return B::Instance ? B::Running()->ManualCloudSave() : engine::Task<bool>::FromResult(false); };
    H::refreshAccountLink = [] {
        return B::Instance ? B::Running()->RefreshLpaFlagAsync() : engine::Task<bool>::FromResult(false);
    };
    H::whenReady = [] { return B::WhenReady(); };
    H::whenSnapshotApplied = [] { return B::WhenSnapshotApplied(); };
}
}  // namespace

// Needs no live bridge. The hooks are plain assignments, so a second call only replaces them with
// equal ones.
void CloudPrefsBridge::FillShellHooks() {
    FillSaveHooks();
    FillGateHooks();
}

// Not a pure read: through GetCloudSaveOptIn the first call can move an old opt-in to the new key
// and commit the store.
bool CloudPrefsBridge::IsCloudSaveOptedIn() {
    return !CloudSavePausedForRelease() && CloudPrefsBridgeBody::GetCloudSaveOptIn();
}

// The current key wins whenever it exists, even with 0, so a player who opted out is not opted in
// again by an old key. Only without it is the old key read. Example: no current key and an old
// value of 1 make the first call store 1 under the new key, delete the old one and return true;
// the next call finds the new key and stops there.
bool CloudPrefsBridgeBody::GetCloudSaveOptIn() {
    if (CloudSavePausedForRelease()) return false;
    if (CloudSaveOptInPrefKey.Has()) return CloudSaveOptInPrefKey.Get() == 1;
    bool legacy = false;
    // An old value that cannot be read counts as no: consent is not inferred from an error.
    try {
        legacy = MyGame::PPAdapter::GetInt(LegacyCloudSaveOptInSnapshotKey, 0) == 1;
    } catch (const std::exception&) {
        legacy = false;
    }
    if (!legacy) return false;
    SetCloudSaveOptIn(true);
    return true;
}

// The stored value can differ from the one asked for. On while running stores 1 and forgets the
// dismissed prompt; on while paused stores 0 and marks the prompt dismissed; off while running
// stores 0 and leaves the prompt flag as it was.
void CloudPrefsBridge::SetCloudSaveOptIn(bool enabled) {
    const bool stored = enabled && !CloudSavePausedForRelease();
    CloudSaveKeys::OptIn.Set(stored ? 1 : 0);
    if (stored)
        CloudSaveKeys::PromptDismissed.Delete();
    else if (CloudSavePausedForRelease())
        CloudSaveKeys::PromptDismissed.Set(1);
    // Committed before the old key goes, so an interruption between the two steps still leaves the
    // new answer stored.
    MyGame::CommitStore();
    ClearLegacyCloudSaveOptInSnapshotKey();
}

bool CloudPrefsBridge::IsCloudSavePromptDismissed() { return CloudSaveKeys::PromptDismissed.Get() == 1; }

// While paused even false is stored as dismissed, since an opt-in would be refused anyway.
// Otherwise false removes the key instead of writing 0.
void CloudPrefsBridge::SetCloudSavePromptDismissed(bool dismissed) {
    if (dismissed || CloudSavePausedForRelease())
        CloudSaveKeys::PromptDismissed.Set(1);
    else
        CloudSaveKeys::PromptDismissed.Delete();
    MyGame::CommitStore();
}

// Sets the stamp without committing it; StampLocalCloudWrite is the variant that commits. The time
// is UTC, so the device's time zone does not shift it.
void CloudPrefsBridgeBody::MarkLocalCloudSaveWrite() {
    if (!IsCloudSaveOptedIn()) return;
    CloudSaveLastWriteTicksKey.Set(engine::WallClock::UtcNow().TicksText());
}

// For callers about to build an upload: the stamp has to be in the store before the payload is put
// together. Without an opt-in no stamp is set, but the commit still happens.
void CloudPrefsBridgeBody::StampLocalCloudWrite() {
    MarkLocalCloudSaveWrite();
    MyGame::CommitStore();
}

// Does nothing unless paused. The opt-in is overwritten, not hidden: once the pause is lifted the
// key still reads 0, and the player has to opt in again.
void CloudPrefsBridgeBody::ApplyReleaseCloudSavePauseForLocalPlay() {
    if (!CloudSavePausedForRelease()) return;
    CloudSaveOptInPrefKey.Set(0);
    CloudSavePromptDismissedPrefKey.Set(1);
    MyGame::CommitStore();
    ClearLegacyCloudSaveOptInSnapshotKey();
}

// For an opted-in player the bridge is made here if needed, so that the task stands for the real
// start-up. Without a bridge and without an opt-in there is nothing to wait for, and the answer is
// a completed true.
engine::Task<bool> CloudPrefsBridge::WhenReady() {
    if (!Instance && IsCloudSaveOptedIn()) EnsureInstance();
    return Instance ? CloudPrefsBridgeBody::Running()->ReadySignal() : engine::Task<bool>::FromResult(true);
}

// The bridge is made first for the same reason: a room asking early must not get a completed task
// and read the local save before the cloud save has been applied.
engine::Task<bool> CloudPrefsBridge::WhenSnapshotApplied() {
    if (!Instance && IsCloudSaveOptedIn()) EnsureInstance();
    return Instance ? CloudPrefsBridgeBody::Running()->SnapshotSignal() : engine::Task<bool>::FromResult(true);
}

// --- state ---------------------------------------------------------------------------

bool CloudPrefsBridgeBody::IsSignedIn() const { return ServicesClient::Instance && ServicesClient::Instance->SignedIn(); }

std::string CloudPrefsBridgeBody::PlayerId() const {
    return ServicesClient::Instance ? ServicesClient::Instance->PlayerId() : std::string();
}

// The link is the flag last recorded, not a question to the services. After a sign-in this can
// stay false until RefreshLpaFlagAsync has finished.
bool CloudPrefsBridgeBody::IsCloudSaveReady() const {
    return !CloudSavePausedForRelease() && IsCloudSaveOptedIn() && IsSignedIn() && accounts_.Linked();
}

// --- boot freeze and the auto-flush loop ------------------------------------------------

void CloudPrefsBridgeBody::UnfreezeBootIfActive() { loader_.UnfreezeBootIfActive(*this); }

// The limits are applied to the double before the cast, because casting a value beyond int's range
// is undefined. Examples: 10 s gives 10000, 0 or a negative setting gives 2, and 100000 s is cut
// to one day, 86400000.
int CloudPrefsBridgeBody::AutoFlushPeriodMs() const {
    const double ms = static_cast<double>(Tuning().ppFlushIntervalSeconds) * 1000.0;
    return ms < 2 ? 2 : ms > 86400000 ? 86400000 : static_cast<int>(ms);
}

// May be called whenever one of its conditions could have changed. An account flow, a bridge that
// is not ready, a restart due or a pending conflict does not just prevent the start: it stops a
// loop that is running.
void CloudPrefsBridgeBody::StartAutoFlushLoop() {
    if (accounts_.Linking() || !IsCloudSaveReady() || loader_.RestartRequired() || HasPendingCloudSaveConflict()) {
        StopAutoFlushLoop();
        return;
    }
    // A frozen store only prevents a start and leaves a running loop alone. After the freeze this
    // has to be called again, as nothing here remembers the attempt.
    if (PP::IsReadFrozen() || PP::IsWriteFrozen() || uploader_.LoopRunning()) return;
    // The period is worked out once per start, so a changed flush interval takes effect at the
    // next start of the loop.
    uploader_.StartLoop(*this, AutoFlushPeriodMs());
    Log("[cloudsave] Auto-Flush loop started.");
}

void CloudPrefsBridgeBody::StopAutoFlushLoop() {
    if (!uploader_.LoopRunning()) return;
    uploader_.StopLoop(*this);
    Log("[cloudsave] Auto-Flush loop stopped.");
}

// --- the session's events ----------------------------------------------------------------

void CloudPrefsBridgeBody::HookAuthEvents() {
    // Without a client nothing is subscribed, so this must be called after the client has been
    // made. The handlers capture this; holding the subscriptions as members ties them to the
    // bridge's life.
    ServicesClient* client = ServicesClient::Instance;
    if (!client) return;
    // Replacing the subscriptions drops the old ones: a handler never runs twice for one event.
    signedInHook_ = client->SessionSignedIn.Subscribe([this] { OnSignedIn(); });
    signedOutHook_ = client->SessionSignedOut.Subscribe([this] { OnSignedOut(); });
    expiredHook_ = client->SessionExpired.Subscribe([this] { OnSessionExpired(); });
}

void CloudPrefsBridgeBody::OnSignedIn() {
    // An error escaping here would reach the services client's routine: it is logged instead.
    try {
        Log("[cloudsave] Event SignedIn \u2013 PlayerId=" + CloudAccountFlows::LoggedId(PlayerId()));
        // During start-up the loader is still in charge: lifting the freeze here would let the
        // game read the store before the cloud save is applied.
        if (!loader_.StartupRunning()) {
            UnfreezeBootIfActive();
            engine::Task<bool> refreshed = RefreshLpaFlagAsync();  // starts the loop once linked
            (void)refreshed;
        }
        FireStateChanged();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] SignedIn handler failed: ") + e.what());
    }
}

// The link is forgotten before the change is announced, so a screen that then asks
// IsCloudSaveReady gets false.
void CloudPrefsBridgeBody::OnSignedOut() {
    Log("[cloudsave] Event SignedOut");
    accounts_.ForgetLink();
    StopAutoFlushLoop();
    FireStateChanged();
}

// Unlike a sign-out this keeps the link flag: what has ended is the session, not the link between
// player and account.
void CloudPrefsBridgeBody::OnSessionExpired() {
    engine::Log::Warning("[cloudsave] Session expired \u2013 account sign-in required for Cloud Save.");
    try {
        StopAutoFlushLoop();
        FireStateChanged();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] Expired-session refresh failed: ") + e.what());
    }
}

// The opt-in goes off first, so whatever the later steps set off already finds cloud save
// disabled. The session and the account link are left alone; SignOutToGuestAsync is the way to end
// those.
void CloudPrefsBridgeBody::DisableCloudSaveForLocalPlay() {
    SetCloudSaveOptIn(false);
    SetCloudSavePromptDismissed(true);
    loader_.SetRestartRequired(false);
    StopAutoFlushLoop();
    UnfreezeBootIfActive();
    CompleteSignals();
    FireStateChanged();
}

// Goes further than DisableCloudSaveForLocalPlay: it also ends the account side and drops queued
// captures and a pending conflict. In a paused run both Awake and Start get here, so each step has
// to bear being repeated.
void CloudPrefsBridgeBody::CompleteReleasePausedLocalMode(const std::string& reason) {
    ApplyReleaseCloudSavePauseForLocalPlay();
    accounts_.EndForLocalPlay();
    loader_.SetRestartRequired(false);
    captured_.Clear();
    ClearPendingCloudSaveResolution();
    StopAutoFlushLoop();
    UnfreezeBootIfActive();
    CompleteSignals();
    Log("[cloudsave] " + reason + ": Cloud Save paused for release; running local-only.");
    FireStateChanged();
}

void CloudPrefsBridgeBody::CompleteSignals() { loader_.CompleteSignals(); }

// --- loads -----------------------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::ConnectAndLoadAsync() { return loader_.ConnectAndLoad(*this); }

engine::Task<bool> CloudPrefsBridgeBody::EnsureAnySessionAsync() { return loader_.EnsureAnySession(*this); }

engine::Task<CloudSnapshotLoadResult> CloudPrefsBridgeBody::LoadCloudSnapshotResultAsync() {
    return loader_.LoadCloudSnapshotResult(*this);
}

engine::Task<bool> CloudPrefsBridgeBody::LoadAndApplyWithFreezeAsync() { return loader_.LoadAndApplyWithFreeze(*this); }

engine::Task<bool> CloudPrefsBridgeBody::ApplySnapshotWithFreezeAsync(Snapshot snapshot, bool preserveCriticalLocalProgress) {
    return loader_.ApplySnapshotWithFreeze(*this, std::move(snapshot), preserveCriticalLocalProgress);
}

engine::Task<bool> CloudPrefsBridgeBody::ManualCloudLoadAndApply() { return loader_.ManualCloudLoadAndApply(*this); }

engine::Task<CloudPrefsBridgeBody::ManifestCheck> CloudPrefsBridgeBody::HasCloudManifestChangedSinceLastLoadAsync() {
    return loader_.HasCloudManifestChangedSinceLastLoad(*this);
}

engine::Task<bool> CloudPrefsBridgeBody::ApplyPatchCloudResetBeforeLoadAsync(std::optional<Snapshot> preloadedRemote) {
    return loader_.ApplyPatchCloudResetBeforeLoad(*this, std::move(preloadedRemote));
}

engine::Task<bool> CloudPrefsBridgeBody::BeginInitialSession() {
    // Recorded before it is returned, so that an account flow starting meanwhile can wait for this
    // session.
    accounts_.TrackInitialSession(EnsureAnySessionAsync());
    return accounts_.InitialSession();
}

// --- the save choice waiting for the player ---------------------------------------------

CloudPrefsBridgeBody::CloudSaveAccountPreview CloudPrefsBridgeBody::SetPendingCloudSaveResolution(const Snapshot& local,
                                                                                          const Snapshot& remote,
                                                                                          std::optional<std::string> message,
                                                                                          std::optional<SaveSlot> slot) {
    // Without a slot the current one is taken. The slot is kept with the two sides because the
    // player may have switched to another by the time of the decision.
    CloudSaveAccountPreview preview = BuildCloudSavePreview(local, remote, std::move(message));
    conflict_.Raise(local, remote, slot ? *slot : SaveSlotManager::CurrentSlot(), preview);
    return preview;
}

void CloudPrefsBridgeBody::ClearPendingCloudSaveResolution() {
    conflict_.Clear();
}

// --- player accounts ---------------------------------------------------------------

engine::Task<CloudSaveAccountPreview> CloudPrefsBridgeBody::BeginLinkCurrentDeviceCloudSaveAsync() {
    return accounts_.BeginLinkCurrentDevice(*this);
}

engine::Task<CloudSaveAccountPreview> CloudPrefsBridgeBody::BeginExistingAccountCloudSaveAsync() {
    return accounts_.BeginExistingAccount(*this);
}

engine::Task<CloudSaveSignInResult> CloudPrefsBridgeBody::SignInAuthoritativeCloudSaveAsync(bool requireRestartAfterApply) {
    return accounts_.SignInAuthoritative(*this, requireRestartAfterApply);
}

engine::Task<bool> CloudPrefsBridgeBody::CompletePendingCloudSaveResolutionAsync(CloudSaveConflictChoice choice) {
    return accounts_.CompletePendingResolution(*this, choice);
}

engine::Task<bool> CloudPrefsBridgeBody::SignOutToGuestAsync() { return accounts_.SignOutToGuest(*this); }

engine::Task<bool> CloudPrefsBridgeBody::RefreshLpaFlagAsync() { return accounts_.RefreshLpaFlag(*this); }

// --- uploads -------------------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::FlushPPToCloudAsync(std::string reason) {
    return uploader_.FlushPPToCloud(*this, std::move(reason));
}

engine::Task<bool> CloudPrefsBridgeBody::ManualCloudSave() {
    if (CloudSavePausedForRelease()) return engine::Task<bool>::FromResult(false);
    return FlushPPToCloudAsync("manual");
}

void CloudPrefsBridgeBody::QueueCurrentSlotSnapshotFlush(std::string reason) {
    uploader_.QueueCurrentSlotSnapshotFlush(*this, std::move(reason));
}

engine::Task<bool> CloudPrefsBridgeBody::ProcessCapturedSnapshotFlushQueueAsync() {
    return uploader_.ProcessCapturedSnapshotFlushQueue(*this);
}

engine::Task<bool> CloudPrefsBridgeBody::SaveCloudSnapshot(Payload payload, CloudSaveWriteMode mode,
                                                           std::optional<Snapshot> conflictLocalSnapshotOverride,
                                                           std::optional<SaveSlot> conflictSlotOverride,
                                                           std::vector<std::string> extraCloudDeletes,
                                                           std::optional<SaveSlot> scopeSlot) {
    return uploader_.SaveCloudSnapshot(*this, std::move(payload), mode, std::move(conflictLocalSnapshotOverride),
                                       conflictSlotOverride, std::move(extraCloudDeletes), scopeSlot);
}

engine::Task<bool> CloudPrefsBridgeBody::DeleteCloudKeysMissingFromSnapshotAsync(Snapshot desired, Snapshot previousRemote,
                                                                                 std::optional<SaveSlot> scopeSlot) {
    return uploader_.DeleteCloudKeysMissingFromSnapshot(*this, std::move(desired), std::move(previousRemote), scopeSlot);
}

// --- main-thread queue -------------------------------------------------------------

void CloudPrefsBridgeBody::EnqueueOnMainThread(std::function<void()> action) { mainThread_.Push(std::move(action)); }

// The handlers run from the queue and not inside the caller, so a method can announce a change and
// still finish its steps. Two calls raise the event twice; they are not merged.
void CloudPrefsBridgeBody::FireStateChanged() {
    EnqueueOnMainThread([this] {
        try {
            StateChanged().Raise();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[cloudsave] StateChanged handler threw: ") + e.what());
        }
    });
}

void CloudPrefsBridgeBody::FireCloudSnapshotApplied() {
    EnqueueOnMainThread([this] {
        try {
            CloudSnapshotApplied().Raise();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[cloudsave] CloudSnapshotApplied handler threw: ") + e.what());
        }
    });
}

void CloudPrefsBridgeBody::DrainMainThreadQueue() {
    // An empty function ends the loop. An action queued by another action still runs in this same
    // drain, so one that kept queueing itself would hold up the frame. Errors are caught per
    // action, so one failure does not keep back the rest.
    while (std::function<void()> action = mainThread_.Take()) {
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Error(e.what());
        }
    }
}

// Only for progress messages: warnings and errors go to engine::Log directly and do not depend on
// this setting.
void CloudPrefsBridgeBody::Log(const std::string& text) const {
    if (Tuning().verboseLogs) engine::Log::Info(text);
}

// --- lifecycle ---------------------------------------------------------------------

void CloudPrefsBridgeBody::Awake() {
    // A second bridge loses the claim and stops here, and Start turns back on the same claim, so
    // only one bridge connects.
    if (!claim_.Record(ClaimInstance())) return;
    engine::DontDestroyOnLoad(gameObject());
    Log("[cloudsave] CloudPrefsBridge singleton ready.");
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("Awake");
        return;
    }
    if (!IsCloudSaveOptedIn()) return;  // the signals wait for the start step
    // The freeze begins here and not in Start, so that rooms starting up find the store already
    // frozen.
    loader_.BeginBootFreeze();
}

void CloudPrefsBridgeBody::Start() {
    if (claim_.Lost()) return;
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("Start");
        return;
    }
    // Asked again because the answer may have changed since Awake. That is also why this branch
    // lifts a freeze Awake may have begun: no load will follow to do it.
    if (!IsCloudSaveOptedIn() || accounts_.Linking()) {
        Log(accounts_.Linking() ? "[cloudsave] Start skipped because an account setup flow is active."
                       : "[cloudsave] Cloud Save opt-in disabled; running local-only.");
        CompleteSignals();
        UnfreezeBootIfActive();
        FireStateChanged();
        return;
    }
    try {
        // The load goes on after Start has returned; the catch covers what the call itself throws.
        // The game then still has to come up, so the signals complete and the freeze ends on the
        // local save.
        engine::Task<bool> started = ConnectAndLoadAsync();
        (void)started;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] Start error (continuing offline): ") + e.what());
        CompleteSignals();
        UnfreezeBootIfActive();
    }
}

void CloudPrefsBridgeBody::Update() { DrainMainThreadQueue(); }

void CloudPrefsBridgeBody::OnApplicationPause(bool paused) {
    // Saved locally before any check, since a paused app may be ended without further notice and
    // players without cloud save need it as well.
    PP::Save();
    if (!IsCloudSaveOptedIn() || !Tuning().flushOnPause || !ServicesClient::Instance) return;
    if (paused) {
        if (accounts_.Linking()) {
            Log("[cloudsave] pause: skip flush (linking)");
            return;
        }
        engine::Task<bool> flushed = FlushPPToCloudAsync("pause");
        (void)flushed;
    } else if (accounts_.Linking()) {
        Log("[cloudsave] resume: skip load (linking)");
    } else if (IsCloudSaveReady()) {
        // Going back into the game loads again, as another device may have saved meanwhile. With a
        // conflict pending that load is left out, because it would settle the question the player
        // has yet to answer.
        if (HasPendingCloudSaveConflict()) {
            Log("[cloudsave] resume: skip load (pending conflict)");
            return;
        }
        engine::Task<bool> loaded = ManualCloudLoadAndApply();
        (void)loaded;
    }
}

void CloudPrefsBridgeBody::OnApplicationQuit() {
    PP::Save();
    if (!IsCloudSaveOptedIn()) return;
    // When cloud save is not ready the flush is still called, but the quit is not held for it.
    if (!IsCloudSaveReady()) {
        engine::Task<bool> flushed = FlushPPToCloudAsync("quit");
        (void)flushed;
        return;
    }
    // The last changes go up before the process ends, so another device never goes on
    // from a save one flush period old; services that do not answer soon cost 2 s at most.
    // The upload starts once every component has heard the quit, so what they write on
    // their way out goes with it.
    auto upload = std::make_shared<std::optional<engine::Task<bool>>>();
    // Asked repeatedly while quitting: the first call starts the upload, and true means wait
    // longer. The task sits behind a shared pointer because a stored function object may be
    // copied, and the copies must see the same upload instead of starting their own.
    engine::Application::HoldQuitWhile(
        [this, upload] {
            if (!*upload) *upload = FlushPPToCloudAsync("quit");
            return !(*upload)->IsCompleted();
        },
        Tuning().quitUploadSeconds);
}

void CloudPrefsBridgeBody::OnDisable() { StopAutoFlushLoop(); }

void CloudPrefsBridgeBody::OnDestroy() {
    ReleaseInstance();
}
