// The account side of the cloud bridge: the browser sign-in to a player account,
// linking this device's guest to it, signing in to an account whose cloud save
// becomes the truth, the two-sided comparison the player decides on, applying
// the decision, and signing out to a guest again.
#include <exception>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "services/CloudPrefsBridgeBody.h"
#include "services/ServicesClient.h"

using namespace CloudSaveFormat;
using namespace CloudSaveSummaries;
using namespace CloudLoadDecisions;

namespace {

using Snapshot = CloudPrefsBridgeBody::Snapshot;
using Preview = CloudPrefsBridgeBody::CloudSaveAccountPreview;
using SignInResult = CloudPrefsBridgeBody::CloudSaveSignInResult;

// Decides which of AccountFlow's two sources gets the answer: the first two kinds deliver a
// preview, kAuthoritative a sign-in result.
enum FlowKind { kLink = 0, kExisting = 1, kAuthoritative = 2 };

constexpr std::string_view kLoadFailed = "Cloud save could not be loaded. Check your connection and try again.";
constexpr std::string_view kPatchFailed = "Patch reset could not clear Cloud Save. Check your connection and try again.";
// The screens that show these offer to try again (Yes / Sign In): each ends in that question.
constexpr std::string_view kSignInTimedOut = "Lumeon account sign-in timed out.\nTry signing in again?";
constexpr std::string_view kSignInCancelled = "Lumeon account sign-in cancelled.\nTry signing in again?";
constexpr std::string_view kLinkTimedOut = "Lumeon account link timed out.\nTry linking again?";
constexpr std::string_view kLinkCancelled = "Lumeon account link cancelled.\nTry linking again?";

// Why a browser sign-in gave no token, as the player is told.
std::string_view NoTokenText(const ServicesClient* client, bool link) {
    // A missing token looks the same whether the player cancelled or the time ran out, so the
    // client's flag tells the two apart. Without a client, the text for a timeout is used.
    if (client && client->AccountSignInCancelled()) return link ? kLinkCancelled : kSignInCancelled;
    return link ? kLinkTimedOut : kSignInTimedOut;
}
constexpr std::string_view kNoLinkedAccount = "This sign-in did not return a linked Lumeon account.";
constexpr std::string_view kChooseAfterSignIn = "Signed in. Choose which save should win.";

}  // namespace

// --- records ----------------------------------------------------------------------------

CloudPrefsBridgeBody::CloudSaveAccountPreview CloudPrefsBridgeBody::SetPendingCloudSaveResolution(const Snapshot& local,
                                                                                          const Snapshot& remote,
                                                                                          std::optional<std::string> message,
                                                                                          std::optional<SaveSlot> slot) {
    // Raising a conflict replaces the one before it, which CompleteResolution relies on when the
    // cloud changes during the decision.
    CloudSaveAccountPreview preview = BuildCloudSavePreview(local, remote, std::move(message));
    conflict_.Raise(local, remote, slot ? *slot : SaveSlotManager::CurrentSlot(), preview);
    return preview;
}

void CloudPrefsBridgeBody::ClearPendingCloudSaveResolution() {
    conflict_.Clear();
}

// Not just a builder: it also drops the pending choice, so that after a failed flow the player
// cannot answer a comparison that no longer holds. BuildFailedCloudSignInResult leaves the choice
// alone.
CloudPrefsBridgeBody::CloudSaveAccountPreview CloudPrefsBridgeBody::BuildFailedCloudPreview(std::optional<std::string> message) {
    ClearPendingCloudSaveResolution();
    Preview p;
    p.Status = CloudSaveAccountFlowStatus::Failed;
    p.Message = message ? *message : std::string("Cloud Save failed.");
    return p;
}

CloudPrefsBridgeBody::CloudSaveSignInResult CloudPrefsBridgeBody::BuildFailedCloudSignInResult(std::optional<std::string> message) {
    SignInResult r;
    r.Message = message ? *message : std::string("Cloud Save sign-in failed.");
    return r;
}

CloudPrefsBridgeBody::CloudSaveSignInResult CloudPrefsBridgeBody::BuildSuccessfulCloudSignInResult(bool restoredCloudSave,
                                                                                          bool createdInitialCloudSave,
                                                                                          bool restartRequired) {
    // AuthoritativeBody sets exactly one of restored and created when it gets here. A sign-in that
    // ends in a pending choice builds its own result with neither.
    SignInResult r;
    r.Success = true;
    r.RestoredCloudSave = restoredCloudSave;
    r.CreatedInitialCloudSave = createdInitialCloudSave;
    r.RestartRequired = restartRequired;
    r.Message = restartRequired ? "Cloud Save enabled.\nPlease restart the game." : "Cloud Save enabled.";
    return r;
}

// --- the three account flows ----------------------------------------------------------------

engine::Task<CloudPrefsBridgeBody::CloudSaveAccountPreview> CloudPrefsBridgeBody::BeginLinkCurrentDeviceCloudSaveAsync() {
    // The public entry points of the flows share this pattern. While paused they tidy up for local
    // play and answer at once; otherwise they start a routine and return a task which that routine
    // completes later through its copy of the source.
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("BeginLinkCurrentDevice");
        Preview p;
        p.Message = std::string(PausedMessage);
        return engine::Task<Preview>::FromResult(std::move(p));
    }
    engine::TaskCompletionSource<Preview> preview;
    StartRoutine(AccountFlow(kLink, preview, {}, false));
    return preview.GetTask();
}

engine::Task<CloudPrefsBridgeBody::CloudSaveAccountPreview> CloudPrefsBridgeBody::BeginExistingAccountCloudSaveAsync() {
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("BeginExistingAccount");
        Preview p;
        p.Message = std::string(PausedMessage);
        return engine::Task<Preview>::FromResult(std::move(p));
    }
    engine::TaskCompletionSource<Preview> preview;
    StartRoutine(AccountFlow(kExisting, preview, {}, false));
    return preview.GetTask();
}

engine::Task<CloudPrefsBridgeBody::CloudSaveSignInResult> CloudPrefsBridgeBody::SignInAuthoritativeCloudSaveAsync(
    bool requireRestartAfterApply) {
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("SignInAuthoritative");
        return engine::Task<SignInResult>::FromResult(BuildFailedCloudSignInResult(std::string(PausedMessage)));
    }
    engine::TaskCompletionSource<SignInResult> signIn;
    // The preview source is left empty: for this kind AccountFlow answers only through signIn.
    StartRoutine(AccountFlow(kAuthoritative, {}, signIn, requireRestartAfterApply));
    return signIn.GetTask();
}

// The frame around the three flow bodies. It waits for the initial session, takes the gate, runs
// the body for the kind and passes its answer on. Once the gate is taken, an exception caught here
// also becomes a failed answer, so the screen that waits gets a reply.
engine::Routine CloudPrefsBridgeBody::AccountFlow(int kind, engine::TaskCompletionSource<Preview> preview,
                                              engine::TaskCompletionSource<SignInResult> signIn, bool requireRestart) {
    // Waiting for the start-up session first keeps the flow from opening another one beside it.
    // The task is copied so that the wait stays on this one even if the member changes.
    const engine::Task<bool> initial = initialAuthTask_;
    co_await initial;
    // Refused, not queued: the check and the take happen with no wait between them.
    if (authGate_) {
        // The refused caller gets its busy answer in the form its kind expects; the flow already
        // running is not disturbed.
        if (kind == kAuthoritative)
            signIn.TrySetResult(BuildFailedCloudSignInResult(std::string(BusyMessage)));
        else {
            Preview busy;
            busy.Message = std::string(BusyMessage);
            preview.TrySetResult(std::move(busy));
        }
        co_return;
    }
    // Keeps the gate taken until this routine ends, whichever way it ends.
    GateHold gate(authGate_);
    isLinking_ = true;
    FireStateChanged();
    // Cleared for this run, so that a wish left by an earlier sign-in cannot start the loop after
    // this one has failed.
    if (kind == kAuthoritative) startLoopOnFlowExit_ = false;
    try {
        if (kind == kAuthoritative) {
            // The body answers into a source of its own, and the caller's is completed from it
            // here, while the gate is still held.
            engine::TaskCompletionSource<SignInResult> body;
            StartRoutine(AuthoritativeBody(requireRestart, body));
            const engine::Task<SignInResult> ran = body.GetTask();
            signIn.TrySetResult(co_await ran);
        } else {
            engine::TaskCompletionSource<Preview> body;
            if (kind == kLink)
                StartRoutine(LinkBody(body));
            else
                StartRoutine(ExistingAccountBody(body));
            const engine::Task<Preview> ran = body.GetTask();
            preview.TrySetResult(co_await ran);
        }
    } catch (const std::exception& e) {
        if (kind == kAuthoritative) {
            engine::Log::Error(std::string("[cloudsave] Authoritative sign-in failed: ") + e.what());
            signIn.TrySetResult(BuildFailedCloudSignInResult("Lumeon account sign-in failed."));
        } else if (kind == kLink) {
            engine::Log::Error(std::string("[cloudsave] BeginLinkCurrentDeviceCloudSave failed: ") + e.what());
            preview.TrySetResult(BuildFailedCloudPreview("Lumeon account link failed."));
        } else {
            engine::Log::Error(std::string("[cloudsave] BeginExistingAccountCloudSave failed: ") + e.what());
            preview.TrySetResult(BuildFailedCloudPreview("Lumeon account sign-in failed."));
        }
    }
    // Has to be cleared before the loop is started, because StartAutoFlushLoop stops the loop
    // while an account flow is active. After the two preview flows the loop is not started here:
    // the player still has to choose, and CompleteResolution starts it afterwards.
    isLinking_ = false;
    if (kind == kAuthoritative && startLoopOnFlowExit_) StartAutoFlushLoop();
    FireStateChanged();
}

engine::Task<CloudPrefsBridgeBody::CloudSnapshotLoadResult> CloudPrefsBridgeBody::ReadCloudSideAsync() {
    engine::TaskCompletionSource<CloudSnapshotLoadResult> done;
    StartRoutine(ReadCloudSide(done));
    return done.GetTask();
}

// Reads the cloud twice. The first read feeds the patch reset, which may remove cloud data; the
// second shows what is left, and only that one is handed on. A failure at any of the three steps
// gets a text meant for the player.
engine::Routine CloudPrefsBridgeBody::ReadCloudSide(engine::TaskCompletionSource<CloudSnapshotLoadResult> done) {
    const engine::Task<CloudSnapshotLoadResult> first = LoadCloudSnapshotResultAsync();
    CloudSnapshotLoadResult loaded = co_await first;
    if (!loaded.Success) {
        loaded.Error = std::string(kLoadFailed);
        done.TrySetResult(std::move(loaded));
        co_return;
    }
    // The snapshot just loaded goes along, so the reset can judge the cloud from it.
    const engine::Task<bool> reset = ApplyPatchCloudResetBeforeLoadAsync(loaded.Snapshot);
    const bool resetOk = co_await reset;
    if (!resetOk) {
        CloudSnapshotLoadResult failed;
        failed.Error = std::string(kPatchFailed);
        done.TrySetResult(std::move(failed));
        co_return;
    }
    const engine::Task<CloudSnapshotLoadResult> second = LoadCloudSnapshotResultAsync();
    CloudSnapshotLoadResult again = co_await second;
    if (!again.Success) again.Error = std::string(kLoadFailed);
    done.TrySetResult(std::move(again));
}

// This device's save against the cloud's, left for the player to choose between.
engine::Routine CloudPrefsBridgeBody::OfferChoice(std::string message, engine::TaskCompletionSource<Preview> done) {
    // The device side first: the cloud read may run the release's reset.
    const Snapshot local = BuildLocalPreviewSnapshot();
    // Neither save is applied to the other here. The routine ends with a failed preview or with a
    // pending conflict, and CompleteResolution acts on the player's answer.
    const engine::Task<CloudSnapshotLoadResult> reading = ReadCloudSideAsync();
    const CloudSnapshotLoadResult cloud = co_await reading;
    if (!cloud.Success) {
        done.TrySetResult(BuildFailedCloudPreview(cloud.Error));
        co_return;
    }
    done.TrySetResult(SetPendingCloudSaveResolution(local, cloud.Snapshot, std::move(message), std::nullopt));
}

namespace {
// Shared first steps of every flow body.
void Prepare(CloudPrefsBridgeBody& bridge) {
    // The opt-in comes first because IsCloudSaveReady is false without it. The loop stops before
    // the session can change, so no upload runs in the middle of the flow. The client has to exist
    // before HookAuthEvents, which subscribes to nothing without one.
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    bridge.StopAutoFlushLoop();
    bridge.ClearPendingCloudSaveResolution();
    ServicesClient::EnsureInstance();
    bridge.HookAuthEvents();
}
}  // namespace

// Keeps the session's player and adds the account to it, whereas the two sign-in flows can move
// the session to the account's player. A device that is already linked skips the browser and goes
// straight to the choice.
engine::Routine CloudPrefsBridgeBody::LinkBody(engine::TaskCompletionSource<Preview> done) {
    Prepare(*this);
    const engine::Task<bool> session = EnsureAnySessionAsync();
    co_await session;
    ServicesClient* client = ServicesClient::Instance;
    std::string message = "Account linked. Confirm upload before Cloud Save starts.";
    if (!isLpaLinked_) {
        // False lets a player account session that is still alive be used again, so the player may
        // not need the browser at all.
        const engine::Task<std::string> tokenTask = GetPlayerAccountTokenForCloudSaveAsync(false);
        const std::string token = co_await tokenTask;
        if (token.empty()) {
            done.TrySetResult(BuildFailedCloudPreview(std::string(NoTokenText(client, true))));
            co_return;
        }
        const engine::Task<CloudResult<bool>> linking = client->LinkAccount(false);
        const CloudResult<bool> linked = co_await linking;
        if (!linked.Succeeded()) {
            const CloudFailure& f = linked.failure;
            // Gets a status of its own instead of Failed, so that the screen can offer signing in.
            // That is why the preview is filled by hand and not by BuildFailedCloudPreview.
            if (f.kind == CloudFailureKind::AccountAlreadyLinked) {
                Preview p;
                p.Status = CloudSaveAccountFlowStatus::AccountAlreadyLinked;
                p.Message = "This Lumeon account already has a cloud save. Sign in instead, then choose Cloud or this device.";
                done.TrySetResult(std::move(p));
            } else if (f.kind == CloudFailureKind::Network) {
                engine::Log::Error(fmt::format("[cloudsave] LPA link socket error: {}", f.status));
                done.TrySetResult(BuildFailedCloudPreview("Lumeon account link failed. Please retry."));
            } else {
                engine::Log::Error("[cloudsave] BeginLinkCurrentDeviceCloudSave failed: " + f.message);
                done.TrySetResult(BuildFailedCloudPreview("Lumeon account link failed."));
            }
            co_return;
        }
        // The success of the link call is not enough: the identities are read again, and the flow
        // goes on only if the account shows up among them.
        const engine::Task<bool> refreshed = RefreshAccountLinkAsync();
        co_await refreshed;
        if (!isLpaLinked_) {
            done.TrySetResult(BuildFailedCloudPreview("The Lumeon account could not be linked."));
            co_return;
        }
    } else {
        message = "This device is already linked. Choose which save should win.";
    }
    // OfferChoice takes over the source and completes it. An answer set here after this line could
    // get in ahead of the real one.
    StartRoutine(OfferChoice(std::move(message), done));
}

engine::Routine CloudPrefsBridgeBody::AccountSignIn(engine::TaskCompletionSource<std::string> done) {
    // Empty text: signed in to the account's player. Otherwise what to tell the player.
    ServicesClient* client = ServicesClient::Instance;
    // True forces a new sign-in in the browser, so the player can pick the account instead of
    // silently getting the last one.
    const engine::Task<std::string> tokenTask = GetPlayerAccountTokenForCloudSaveAsync(true);
    const std::string token = co_await tokenTask;
    // The token is only tested for presence here; SignInWithAccount takes no argument and works
    // with what the client holds.
    if (token.empty()) {
        done.TrySetResult(std::string(NoTokenText(client, false)));
        co_return;
    }
    // The guest's session stays until the account's is in hand: signing in replaces it
    // only on success, so a failure leaves the guest (its board entries, its grants) working.
    const engine::Task<CloudResult<bool>> signing = client->SignInWithAccount();
    const CloudResult<bool> signedIn = co_await signing;
    if (!signedIn.Succeeded()) {
        if (signedIn.failure.kind == CloudFailureKind::Network) {
            engine::Log::Error(fmt::format("[cloudsave] LPA sign-in socket error: {}", signedIn.failure.status));
            done.TrySetResult(std::string("Lumeon account sign-in failed. Please retry."));
        } else {
            engine::Log::Error("[cloudsave] Lumeon account sign-in failed: " + signedIn.failure.message);
            done.TrySetResult(std::string("Lumeon account sign-in failed."));
        }
        co_return;
    }
    Log("[cloudsave] Lumeon account sign-in: the session now belongs to the account's player.");
    // The flag still describes the guest. It has to be read again for the player the session now
    // belongs to, or the check below would report a missing link.
    const engine::Task<bool> refreshed = RefreshAccountLinkAsync();
    co_await refreshed;
    done.TrySetResult(isLpaLinked_ ? std::string() : std::string(kNoLinkedAccount));
}

engine::Routine CloudPrefsBridgeBody::SignInToLinkedAccount(engine::TaskCompletionSource<std::string> done) {
    // Empty text: the session belongs to the account's player (already linked, or signed in now).
    const engine::Task<bool> session = EnsureAnySessionAsync();
    co_await session;
    const engine::Task<bool> refreshed = RefreshAccountLinkAsync();
    co_await refreshed;
    if (isLpaLinked_) {
        done.TrySetResult(std::string());
        co_return;
    }
    engine::TaskCompletionSource<std::string> signIn;
    StartRoutine(AccountSignIn(signIn));
    const engine::Task<std::string> signing = signIn.GetTask();
    done.TrySetResult(co_await signing);
}

engine::Routine CloudPrefsBridgeBody::ExistingAccountBody(engine::TaskCompletionSource<Preview> done) {
    // Signs in to the account but decides nothing about the saves: both sides are only laid before
    // the player.
    Prepare(*this);
    engine::TaskCompletionSource<std::string> signIn;
    StartRoutine(SignInToLinkedAccount(signIn));
    const engine::Task<std::string> signing = signIn.GetTask();
    // The text is the error channel: empty means success, and anything else goes to the player as
    // it is.
    if (const std::string failure = co_await signing; !failure.empty()) {
        done.TrySetResult(BuildFailedCloudPreview(failure));
        co_return;
    }
    StartRoutine(OfferChoice(std::string(kChooseAfterSignIn), done));
}

// Signs in and then settles the saves without asking where it can. A cloud save that takes nothing
// from this device is restored; one that would lower something becomes a pending choice; a cloud
// without user save keys receives this device's save. Only the first and last outcomes reach the
// shared end of the routine.
engine::Routine CloudPrefsBridgeBody::AuthoritativeBody(bool requireRestart, engine::TaskCompletionSource<SignInResult> done) {
    Prepare(*this);
    engine::TaskCompletionSource<std::string> signIn;
    StartRoutine(SignInToLinkedAccount(signIn));
    const engine::Task<std::string> signing = signIn.GetTask();
    if (const std::string failure = co_await signing; !failure.empty()) {
        done.TrySetResult(BuildFailedCloudSignInResult(failure));
        co_return;
    }
    const engine::Task<CloudSnapshotLoadResult> reading = ReadCloudSideAsync();
    const CloudSnapshotLoadResult cloud = co_await reading;
    if (!cloud.Success) {
        done.TrySetResult(BuildFailedCloudSignInResult(cloud.Error));
        co_return;
    }
    bool restored = false, created = false;
    // The count of user save keys decides, not whether the snapshot is empty.
    if (CountUserSaveKeys(cloud.Snapshot) > 0) {
        // Checked before anything is compared or applied: a snapshot that does not agree with
        // itself must not replace the device save.
        const std::string mismatch = FindCloudSnapshotMismatch(cloud.Snapshot);
        if (!mismatch.empty()) {
            engine::Log::Warning("[cloudsave] Authoritative sign-in did not restore: " + mismatch + ".");
            done.TrySetResult(BuildFailedCloudSignInResult(std::string(kLoadFailed)));
            co_return;
        }
        const Snapshot local = BuildLocalPreviewSnapshot();
        const SaveProgressInfo localInfo = BuildProgressInfo(local, CountUserSaveKeys(local) > 0);
        const SaveProgressInfo remoteInfo = BuildProgressInfo(cloud.Snapshot, true);
        // Scores are compared only when the device has data and both sides have a world, and a tie
        // favours the cloud. Example: 13 here against 12 in the cloud leaves the choice to the
        // player; 12 against 12 restores, provided nothing else would be lowered.
        const bool further = localInfo.HasData && localInfo.HasWorld && remoteInfo.HasWorld &&
                             localInfo.ProgressScore() > remoteInfo.ProgressScore();
        // As at a load: a restore never silently lowers a balance, a counter, a level or a
        // claimed set this device holds, whatever the world and wave say.
        const std::vector<std::string> lowered =
            localInfo.HasData ? FindLoweredDeviceProgress(local, cloud.Snapshot) : std::vector<std::string>{};
        if (further || !lowered.empty()) {
            // Nothing is restored, the player chooses.
            SetPendingCloudSaveResolution(local, cloud.Snapshot, std::string(kChooseAfterSignIn), std::nullopt);
            // The player may take any amount of time over the choice, so the rooms waiting for
            // start-up are released now, on the local save.
            CompleteSignals();
            FireStateChanged();
            std::string keys;
            // The log names at most eight keys. With 11 lowered keys it lists eight and ends in "
            // and 3 more".
            for (size_t i = 0; i < lowered.size() && i < 8; ++i) keys += (i ? ", " : "") + lowered[i];
            if (lowered.size() > 8) keys += fmt::format(" and {} more", lowered.size() - 8);
            Log(further ? std::string("[cloudsave] Authoritative sign-in left the choice to the player: this device reached "
                                      "higher progress.")
                        : "[cloudsave] Authoritative sign-in left the choice to the player: the cloud save would lower "
                          "this device's progress. lowered=" + keys);
            // Signed in, nothing restored or created: the caller shows the pending conflict.
            SignInResult choose;
            choose.Success = true;
            choose.Message = std::string(kChooseAfterSignIn);
            done.TrySetResult(std::move(choose));
            co_return;
        }
        // Set before the apply: the upload of kept critical values waits for the restart too.
        restartRequiredBeforeWrites_ = requireRestart;
        const engine::Task<bool> applying = ApplySnapshotWithFreezeAsync(cloud.Snapshot, true);
        // True means that critical values of this device were kept over the cloud's, so the store
        // now differs from the cloud.
        const bool kept = co_await applying;
        // These deletes were recorded against the save just replaced. Sent later, they would
        // remove keys from the restored cloud save.
        PP::ClearPendingDeletedKeys();
        // With kept values the dirty mark has to stay, or they would not go up. Without them the
        // store came from the cloud and there is nothing to send.
        if (!kept) PP::ClearDirty();
        PP::Save();
        restored = true;
    } else {
        // Stamped before the snapshot below is built, so that the first cloud save carries the
        // time of this write.
        StampLocalCloudWrite();
        int dropped = 0;
        Payload payload = BuildFilteredPayloadFromSnapshot(*this, known_, BuildLocalPreviewSnapshot(), dropped);
        const engine::Task<bool> writing = SaveCloudSnapshot(std::move(payload), CloudSaveWriteMode::ForceOverwrite);
        const bool ok = co_await writing;
        // Returns before the marks are cleared, so the unsent changes and deletes remain recorded
        // for a later upload.
        if (!ok) {
            done.TrySetResult(BuildFailedCloudSignInResult("Cloud Save setup failed. Check your connection and try again."));
            co_return;
        }
        PP::ClearPendingDeletedKeys();
        PP::ClearDirty();
        PP::Save();
        created = true;
    }
    ClearPendingCloudSaveResolution();
    restartRequiredBeforeWrites_ = requireRestart;
    // With a restart due, the running game still holds what it read before, and an upload could
    // put that over the cloud save. Without one the loop is wanted, but this body runs inside an
    // account flow, where a start would be refused; AccountFlow does it on the way out.
    if (requireRestart)
        StopAutoFlushLoop();
    else
        startLoopOnFlowExit_ = true;
    CompleteSignals();
    FireStateChanged();
    if (restored)
        Log(requireRestart ? "[cloudsave] Authoritative sign-in restored cloud save. Restart required."
                           : "[cloudsave] Authoritative sign-in restored cloud save during boot. Continuing without restart.");
    else
        Log(requireRestart ? "[cloudsave] Authoritative sign-in created initial cloud save. Restart required."
                           : "[cloudsave] Authoritative sign-in created initial cloud save during boot. Continuing without restart.");
    done.TrySetResult(BuildSuccessfulCloudSignInResult(restored, created, requireRestart));
}

// --- the player account's token ---------------------------------------------------------------

engine::Task<std::string> CloudPrefsBridgeBody::GetPlayerAccountTokenForCloudSaveAsync(bool forceInteractiveSignIn) {
    engine::TaskCompletionSource<std::string> done;
    StartRoutine(GetToken(forceInteractiveSignIn, done));
    return done.GetTask();
}

// Gets a token by reusing the account session or by a new browser sign-in. Empty text is the only
// sign of failure, for a sign-in that could not be opened as well as for one cancelled or timed
// out.
engine::Routine CloudPrefsBridgeBody::GetToken(bool force, engine::TaskCompletionSource<std::string> done) {
    ServicesClient* client = ServicesClient::EnsureInstance();
    if (force) {
        // A forced sign-in first ends the present account session. Otherwise WaitForToken would
        // find the client signed in and return the old account's token at once.
        if (client->AccountSignedIn()) {
            client->SignOutAccount();
            Log("[cloudsave] Interactive Lumeon Player Account sign-in: Lumeon Player Account signed out (wasSignedIn=True).");
        }
    } else if (client->AccountSignedIn()) {
        const engine::Task<CloudResult<bool>> refreshing = client->RefreshAccountToken();
        const CloudResult<bool> refreshed = co_await refreshing;
        if (refreshed.Succeeded())
            Log("[cloudsave] Refreshed existing Lumeon Player Account token.");
        else
            Log("[cloudsave] Existing Lumeon Player Account token refresh failed: " + refreshed.failure.message);
        // The client's state decides, not the result of the refresh: if the refresh failed but the
        // account still counts as signed in, its token is used. Only when the session is gone is
        // it cleared away and the browser opened.
        if (client->AccountSignedIn()) {
            Log("[cloudsave] Reusing existing Lumeon Player Account session.");
            done.TrySetResult(client->AccountAccessToken());
            co_return;
        }
        client->SignOutAccount();
    }
    const engine::Task<CloudResult<bool>> opening = client->StartAccountSignIn(false);
    const CloudResult<bool> opened = co_await opening;
    if (!opened.Succeeded()) {
        engine::Log::Warning("[cloudsave] The Lumeon account sign-in could not be started: " + opened.failure.message);
        done.TrySetResult(std::string());
        co_return;
    }
    // A successful start only means that the sign-in is open. The player finishes it in the
    // browser, so the token has to be waited for.
    const engine::Task<std::string> waiting = WaitForLpaTokenAsync(LpaSignInTimeoutSeconds);
    done.TrySetResult(co_await waiting);
}

std::string CloudPrefsBridgeBody::SignInPrompt(const ServicesClient* client, bool compact) {
    // Empty until a sign-in is pending and its code has arrived, so a screen can ask again and
    // again and show the text as soon as there is one.
    if (!client || !client->AccountSignInPending() || client->AccountSignInCode().empty()) return {};
    const std::string& code = client->AccountSignInCode();
    // The address breaks before its query so that each part fits the screen's line; the
    // two lines are typed as one.
    std::string url = client->AccountSignInUrl();
    // Works on a copy, so the client's address stays whole. Example: "page?code=AB" is shown as
    // "page" with "?code=AB" on the next line; an address without a question mark stays on one
    // line.
    if (const size_t query = url.find('?'); query != std::string::npos) url.insert(query, "\n");
    if (compact) return "Code " + code + " at\n" + url;
    // If no browser was opened, the text below asks the player to open the address, which also
    // works on another device.
    if (client->AccountSignInBrowserOpened())
        return "Enter the code " + code + " on the sign-in page\nthat opened in your browser:\n" + url;
    return "Open this address in a browser\nand enter the code " + code + ":\n" + url;
}

engine::Task<std::string> CloudPrefsBridgeBody::WaitForLpaTokenAsync(int timeoutSeconds) {
    engine::TaskCompletionSource<std::string> done;
    StartRoutine(WaitForToken(timeoutSeconds, done));
    return done.GetTask();
}

engine::Routine CloudPrefsBridgeBody::WaitForToken(int timeoutSeconds, engine::TaskCompletionSource<std::string> done) {
    ServicesClient* client = ServicesClient::EnsureInstance();
    // Measured in real time, so the limit also runs out while the game's own time stands still.
    const double start = engine::Time::realtimeSinceStartupAsDouble();
    for (;;) {
        // Tested before the time limit and the pending flag, so a sign-in that finishes during the
        // last pause still yields its token even if the time is up.
        if (client->AccountSignedIn()) {
            done.TrySetResult(client->AccountAccessToken());
            co_return;
        }
        // Cancelled by the player, or ended by the services (expired, wrong codes): no use waiting on.
        if (!client->AccountSignInPending() ||
            engine::Time::realtimeSinceStartupAsDouble() - start >= timeoutSeconds) {
            done.TrySetResult(std::string());
            co_return;
        }
        // The limit is checked only between pauses, so the wait can run over it by about one poll
        // interval.
        const engine::WaitForSecondsRealtime poll(static_cast<float>(LpaSignInPollSeconds));
        co_await poll;
    }
}

// --- refreshers and the flush before an apply ---------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::SafeRefreshPlayerInfoAsync() {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(RefreshPlayerInfo(done));
    return done.GetTask();
}

// Called for its effect on the client, whose identities RefreshLpaFlag reads afterwards. False
// means no session or a failed fetch; RefreshAccountLink goes on either way.
engine::Routine CloudPrefsBridgeBody::RefreshPlayerInfo(engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::Instance;
    if (!client || !client->SignedIn()) {
        done.TrySetResult(false);
        co_return;
    }
    const engine::Task<CloudResult<std::vector<PlayerIdentity>>> fetching = client->FetchPlayerInfo();
    const CloudResult<std::vector<PlayerIdentity>> info = co_await fetching;
    if (!info.Succeeded()) Log("[cloudsave] Skipped player info fetch: " + info.failure.message);
    done.TrySetResult(info.Succeeded());
}

engine::Task<bool> CloudPrefsBridgeBody::FlushPendingLocalChangesBeforeCloudApplyAsync() {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(FlushBeforeApply(done));
    return done.GetTask();
}

// Clears the way for a cloud apply. True means that the apply may go ahead, not that something was
// uploaded: it is also the answer when there is nothing to send or when the upload is put off.
engine::Routine CloudPrefsBridgeBody::FlushBeforeApply(engine::TaskCompletionSource<bool> done) {
    if (!PP::IsDirty() && !PP::HasPendingDeletedKeys()) {
        done.TrySetResult(true);
        co_return;
    }
    // During the boot freeze the upload waits until the first cloud apply is done. The change
    // marks are not touched here, so the changes stay known.
    if (bootFreezeActive_) {
        Log("[cloudsave] Local PP has unsynced changes during boot freeze. Deferring flush until after initial cloud apply.");
        done.TrySetResult(true);
        co_return;
    }
    engine::Log::Warning("[cloudsave] Local PP has unsynced changes before cloud apply. Flushing local first.");
    const engine::Task<bool> flushing = FlushPPToCloudAsync("before-cloud-apply");
    const bool ok = co_await flushing;
    // A failed flush blocks the apply only if something is still unsent. If the marks are gone by
    // now, the apply has nothing to overwrite.
    if (!ok && (PP::IsDirty() || PP::HasPendingDeletedKeys())) {
        engine::Log::Warning("[cloudsave] Skipping cloud apply because local changes could not be flushed safely.");
        // No apply will follow this time, so the rooms waiting for the snapshot are let go on the
        // local save and the freeze ends. Otherwise they would wait for an apply that has been
        // called off.
        CompleteSnapshotSignal();
        UnfreezeBootIfActive();
        FireStateChanged();
        done.TrySetResult(false);
        co_return;
    }
    done.TrySetResult(true);
}

// --- the player's choice ------------------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::CompletePendingCloudSaveResolutionAsync(CloudSaveConflictChoice choice) {
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("CompletePendingResolution");
        return engine::Task<bool>::FromResult(false);
    }
    engine::TaskCompletionSource<bool> done;
    StartRoutine(CompleteResolution(choice, done));
    return done.GetTask();
}

engine::Routine CloudPrefsBridgeBody::CompleteResolution(CloudSaveConflictChoice choice, engine::TaskCompletionSource<bool> done) {
    // Without a pending conflict, or while the cloud cannot be reached, the answer is false and
    // the conflict stays as it is, so the player can choose again.
    if (!conflict_.Held() || !IsCloudSaveReady()) {
        done.TrySetResult(false);
        co_return;
    }
    bool result = false;
    try {
        // No timed upload may write to the cloud between the comparison below and the carrying out
        // of the choice.
        StopAutoFlushLoop();
        const engine::Task<CloudSnapshotLoadResult> load = LoadCloudSnapshotResultAsync();
        const CloudSnapshotLoadResult fresh = co_await load;
        if (!fresh.Success) {
            // The choice was not carried out, so the conflict stays open for another try.
            conflict_.KeepStanding();
            FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
        // The player decided on the cloud save as it was shown. If another device has saved since,
        // the content hashes differ and the choice is not carried out: the question is put again
        // with the fresh cloud side and the same slot.
        if (BuildSnapshotContentHash(fresh.Snapshot) != BuildSnapshotContentHash(conflict_.Remote())) {
            // Copied first, because raising the new conflict replaces the one this comes from.
            const Snapshot local = conflict_.Local();
            SetPendingCloudSaveResolution(local, fresh.Snapshot,
                                          "Cloud Save changed again. Review the latest cloud save before choosing.", conflict_.Slot());
            FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
        const SaveSlot current = SaveSlotManager::CurrentSlot();
        // The choice belongs to the slot in which the conflict arose, not to the one being played
        // now. If the player has switched since, active is false and the running store is neither
        // overwritten nor marked as uploaded.
        const SaveSlot slot = conflict_.Slot().value_or(current);
        const bool active = slot == current;
        if (choice == CloudSaveConflictChoice::UseCloud) {
            if (const std::string mismatch = FindCloudSnapshotMismatch(fresh.Snapshot); !mismatch.empty()) {
                engine::Log::Warning("[cloudsave] The cloud save was not applied: " + mismatch + ".");
                conflict_.KeepStanding();
                FireStateChanged();
                done.TrySetResult(false);
                co_return;
            }
            if (active) {
                const engine::Task<bool> applying = ApplySnapshotWithFreezeAsync(fresh.Snapshot, true);
                const bool kept = co_await applying;
                PP::ClearPendingDeletedKeys();
                if (!kept) PP::ClearDirty();
                PP::Save();
            } else {
                // The slot is not the one in play, so nothing is applied to the running store. Its
                // recorded deletes have to go, though, or they would later remove keys from the
                // cloud save the player chose.
                PP::ClearPendingDeletedKeysForSlot(slot);
            }
            Log("[cloudsave] Account conflict resolved: USE CLOUD.");
        } else {
            // The active slot goes up as it stands now, not as it stood when the conflict
            // arose: play since then is part of "this device".
            Snapshot local = active ? BuildLocalPreviewSnapshot() : conflict_.Local();
            StampLocalCloudWrite();
            // The snapshot was taken before the stamp was set, for either kind of slot, so the new
            // time is put in by hand. Otherwise the upload would carry the older time.
            if (std::string stamp = CloudSaveKeys::LastWriteTicks.Get(); !stamp.empty())
                local[std::string(CloudSaveLastWriteTicksKey)] = stamp;
            int dropped = 0;
            Payload payload = BuildFilteredPayloadFromSnapshot(*this, known_, local, dropped, slot);
            // The cloud keys of the slot that this device save lacks leave with the same write.
            const engine::Task<bool> writing =
                SaveCloudSnapshot(std::move(payload), CloudSaveWriteMode::ForceOverwrite, std::nullopt, slot, {}, slot);
            const bool ok = co_await writing;
            // The overwrite failed: the conflict stays open, and the dirty mark and recorded
            // deletes have not been cleared yet.
            if (!ok) {
                conflict_.KeepStanding();
                done.TrySetResult(false);
                co_return;
            }
            // Compares with the cloud as it stood before the write. The answer is not checked,
            // because the chosen save is already up by then.
            const engine::Task<bool> pruning = DeleteCloudKeysMissingFromSnapshotAsync(local, fresh.Snapshot, slot);
            co_await pruning;
            // For the active slot all marks can go, as its present state has just been uploaded.
            // For another slot only its own deletes are settled; changes in the slot being played
            // still have to go up.
            if (active) {
                PP::ClearPendingDeletedKeys();
                PP::ClearDirty();
                PP::Save();
            } else {
                PP::ClearPendingDeletedKeysForSlot(slot);
            }
            Log("[cloudsave] Account conflict resolved: USE LOCAL DEVICE.");
        }
        // The conflict must be cleared before the loop is started, since StartAutoFlushLoop
        // refuses while one is pending.
        ClearPendingCloudSaveResolution();
        // Captures queued before the decision could bring back the side that was just turned down.
        captured_.Clear();
        StartAutoFlushLoop();
        FireStateChanged();
        result = true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] CompletePendingCloudSaveResolution failed: ") + e.what());
        result = false;
    }
    done.TrySetResult(result);
}

// --- signing out ----------------------------------------------------------------------------

engine::Task<bool> CloudPrefsBridgeBody::SignOutToGuestAsync() {
    // Nothing has to be signed out for local play while paused, so this counts as done and answers
    // true, unlike the resolution above.
    if (CloudSavePausedForRelease()) {
        CompleteReleasePausedLocalMode("SignOutToGuest");
        return engine::Task<bool>::FromResult(true);
    }
    engine::TaskCompletionSource<bool> done;
    StartRoutine(SignOutToGuest(done));
    return done.GetTask();
}

// Ends the account first, then the session, and then turns cloud save off. The local save is not
// changed here: the player goes on with it as a guest.
engine::Routine CloudPrefsBridgeBody::SignOutToGuest(engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::EnsureInstance();
    bool result = false;
    try {
        const bool accountWasSignedIn = client->AccountSignedIn();
        client->SignOutAccount();
        Log(fmt::format("[cloudsave] Cloud Save off: Lumeon Player Account signed out (wasSignedIn={}).",
                        accountWasSignedIn ? "True" : "False"));
        if (client->SignedIn()) {
            // Read before the session ends, while it still names the player being signed out.
            const std::string previous = client->PlayerId();
            // The stored credentials go as well, so that the session opened below is not the
            // account's player again.
            client->SignOutSession(true);
            Log(fmt::format("[cloudsave] Cloud Save off: Authentication signed out (clearCredentials=True, previousPlayerId={}).",
                            LoggedId(previous)));
        }
        StopAutoFlushLoop();
        // The restart was required to protect a restored cloud save from uploads; with cloud save
        // off there are none to hold back.
        restartRequiredBeforeWrites_ = false;
        SetCloudSaveOptIn(false);
        // The player has just decided against cloud save, so the question counts as answered.
        SetCloudSavePromptDismissed(true);
        // Where guests are not allowed, the player stays signed out. Otherwise a new guest session
        // is opened.
        if (!client->SignedIn() && allowGuest) {
            const engine::Task<bool> session = EnsureAnySessionAsync();
            co_await session;
        }
        // The flag still belongs to the account that was left. Reading it again settles the link
        // for the guest, or sets it to false without a session.
        const engine::Task<bool> refreshed = RefreshAccountLinkAsync();
        co_await refreshed;
        FireStateChanged();
        result = true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] SignOutToGuest failed: ") + e.what());
        result = false;
    }
    done.TrySetResult(result);
}

engine::Task<bool> CloudPrefsBridgeBody::RefreshAccountLinkAsync() {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(RefreshAccountLink(done));
    return done.GetTask();
}

// The first result is ignored: a failed fetch does not end the refresh, and the answer is the one
// from RefreshLpaFlag.
engine::Routine CloudPrefsBridgeBody::RefreshAccountLink(engine::TaskCompletionSource<bool> done) {
    const engine::Task<bool> info = SafeRefreshPlayerInfoAsync();
    co_await info;
    const engine::Task<bool> flag = RefreshLpaFlagAsync();
    done.TrySetResult(co_await flag);
}

engine::Task<bool> CloudPrefsBridgeBody::RefreshLpaFlagAsync() {
    engine::TaskCompletionSource<bool> done;
    StartRoutine(RefreshLpaFlag(done));
    return done.GetTask();
}

engine::Routine CloudPrefsBridgeBody::RefreshLpaFlag(engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::Instance;
    // Without a session a link cannot be confirmed, so it counts as not linked, which stops
    // uploads until a later refresh finds the account again. While paused this is expected and is
    // not logged.
    if (CloudSavePausedForRelease() || !client || !client->SignedIn()) {
        if (!CloudSavePausedForRelease()) Log("[cloudsave] RefreshLpaFlag \u2013 offline/not ready");
        isLpaLinked_ = false;
        StopAutoFlushLoop();
        FireStateChanged();
        done.TrySetResult(false);
        co_return;
    }
    const engine::Task<CloudResult<std::vector<PlayerIdentity>>> info = client->FetchPlayerInfo();
    const CloudResult<std::vector<PlayerIdentity>> read = co_await info;
    // A failed fetch does not end the check: the identities the client holds at that moment
    // decide.
    if (!read.Succeeded()) Log("[cloudsave] Skipped player info fetch: " + read.failure.message);
    bool linked = false;
    for (const PlayerIdentity& id : client->Identities()) {
        Log("[cloudsave] Identity typeId=" + id.typeId + " userId=" + LoggedId(id.userId));
        // An account identity without a user id does not count as a link. The test is worked out
        // before it is merged in, and a hit is kept: a linked account followed by another identity
        // still gives true.
        linked |= id.typeId == ServicesClient::AccountIdentityType && !id.userId.empty();
    }
    isLpaLinked_ = linked;
    Log(std::string("[cloudsave] RefreshLpaFlag \u2013 IsLpaLinked=") + (linked ? "True" : "False"));
    // Asked again because the session may have ended during the fetch. The start is right for an
    // unlinked player too, since StartAutoFlushLoop then finds the bridge not ready and stops the
    // loop.
    if (IsSignedIn())
        StartAutoFlushLoop();
    else
        StopAutoFlushLoop();
    FireStateChanged();
    done.TrySetResult(linked);
}
