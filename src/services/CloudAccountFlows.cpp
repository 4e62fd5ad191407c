/*
 * Runs the link, sign-in, save-choice and sign-out flows of the cloud save as coroutines started
 * on the Host. The entry calls return a task at once, and a routine completes it later through a
 * TaskCompletionSource. AccountFlow puts the three account flows behind one gate and runs a body
 * that gets a session, settles the account and reads the cloud side. The body then parks a choice
 * in the Host, applies the cloud save or uploads this device's. CompleteResolution later carries
 * out a parked choice. The flows share linked_, which the identity refresh rewrites, so it has to
 * be read after that refresh.
 */
#include "services/CloudAccountFlows.h"

#include <exception>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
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

using Snapshot = CloudAccountFlows::Snapshot;
using Preview = CloudSaveAccountPreview;
using SignInResult = CloudSaveSignInResult;
using Host = CloudAccountFlows::Host;

using GateHold = CloudGateHold;

// Selects the body, the log text and the result type in AccountFlow: kAuthoritative completes the
// sign-in source, the other two complete the preview source.
enum FlowKind { kLink = 0, kExisting = 1, kAuthoritative = 2 };

// Used for a failed first or second read, and also when FindCloudSnapshotMismatch rejects a
// snapshot during an authoritative sign-in; in that case the log carries the actual reason.
constexpr std::string_view kLoadFailed = "Cloud save could not be loaded. Check your connection and try again.";
constexpr std::string_view kPatchFailed = "Patch reset could not clear Cloud Save. Check your connection and try again.";
// The screens that show these offer to try again (Yes / Sign In): each ends in that question.
constexpr std::string_view kSignInTimedOut = "Lumeon account sign-in timed out.\nTry signing in again?";
constexpr std::string_view kSignInCancelled = "Lumeon account sign-in cancelled.\nTry signing in again?";
constexpr std::string_view kLinkTimedOut = "Lumeon account link timed out.\nTry linking again?";
constexpr std::string_view kLinkCancelled = "Lumeon account link cancelled.\nTry linking again?";

// Why a browser sign-in gave no token, as the player is told.
std::string_view NoTokenText(const ServicesClient* client, bool link) {
    // Only a cancel recorded on the client gets the cancelled wording. A missing client, or an
    // empty token for another reason, gets the timeout wording.
    if (client && client->AccountSignInCancelled()) return link ? kLinkCancelled : kSignInCancelled;
    return link ? kLinkTimedOut : kSignInTimedOut;
}
constexpr std::string_view kNoLinkedAccount = "This sign-in did not return a linked Lumeon account.";
constexpr std::string_view kChooseAfterSignIn = "Signed in. Choose which save should win.";

}  // namespace

// --- records ----------------------------------------------------------------------------

CloudAccountFlows::CloudAccountFlows() : initialSession_(engine::Task<bool>::FromResult(true)) {}

// With NDEBUG defined the log gets a fixed word in place of the id; other builds log the id
// itself. The void cast keeps the unused parameter from raising a warning.
std::string CloudAccountFlows::LoggedId(std::string_view id) {
#ifdef NDEBUG
    (void)id;
    return "(hidden)";
#else
    return std::string(id);
#endif
}

// Has a side effect besides building the result: the pending choice is dropped, so a failed flow
// leaves no older choice to be answered. A missing message gives the default text, while an empty
// string is kept as it is.
CloudSaveAccountPreview CloudAccountFlows::BuildFailedCloudPreview(Host& host, std::optional<std::string> message) {
    host.ClearPendingCloudSaveResolution();
    Preview p;
    p.Status = CloudSaveAccountFlowStatus::Failed;
    p.Message = message ? *message : std::string("Cloud Save failed.");
    return p;
}

// Sets the message and leaves the other fields at their defaults. Unlike BuildFailedCloudPreview
// it does not touch the pending choice.
CloudSaveSignInResult CloudAccountFlows::BuildFailedCloudSignInResult(std::optional<std::string> message) {
    SignInResult r;
    r.Message = message ? *message : std::string("Cloud Save sign-in failed.");
    return r;
}

CloudSaveSignInResult CloudAccountFlows::BuildSuccessfulCloudSignInResult(bool restoredCloudSave,
                                                                                          bool createdInitialCloudSave,
                                                                                          bool restartRequired) {
    SignInResult r;
    r.Success = true;
    r.RestoredCloudSave = restoredCloudSave;
    r.CreatedInitialCloudSave = createdInitialCloudSave;
    r.RestartRequired = restartRequired;
    r.Message = restartRequired ? "Cloud Save enabled.\nPlease restart the game." : "Cloud Save enabled.";
    return r;
}

// --- the three account flows ----------------------------------------------------------------

engine::Task<CloudSaveAccountPreview> CloudAccountFlows::BeginLinkCurrentDevice(Host& host) {
    // While the release pauses cloud saves no routine is started. The host completes its local
    // mode and the caller gets an already finished task, so awaiting it does not wait for
    // anything.
    if (CloudPrefsBridge::CloudSavePausedForRelease()) {
        host.CompleteReleasePausedLocalMode("BeginLinkCurrentDevice");
        Preview p;
        p.Message = std::string(PausedMessage);
        return engine::Task<Preview>::FromResult(std::move(p));
    }
    // The routine receives a copy of this source and completes the very task returned below, so
    // copies have to share one state.
    engine::TaskCompletionSource<Preview> preview;
    // The empty braces stand in for the sign-in source, which AccountFlow does not complete for
    // this kind.
    host.StartFlowRoutine(AccountFlow(host, kLink, preview, {}, false));
    return preview.GetTask();
}

engine::Task<CloudSaveAccountPreview> CloudAccountFlows::BeginExistingAccount(Host& host) {
    if (CloudPrefsBridge::CloudSavePausedForRelease()) {
        host.CompleteReleasePausedLocalMode("BeginExistingAccount");
        Preview p;
        p.Message = std::string(PausedMessage);
        return engine::Task<Preview>::FromResult(std::move(p));
    }
    engine::TaskCompletionSource<Preview> preview;
    host.StartFlowRoutine(AccountFlow(host, kExisting, preview, {}, false));
    return preview.GetTask();
}

engine::Task<CloudSaveSignInResult> CloudAccountFlows::SignInAuthoritative(Host& host, bool requireRestartAfterApply) {
    if (CloudPrefsBridge::CloudSavePausedForRelease()) {
        host.CompleteReleasePausedLocalMode("SignInAuthoritative");
        return engine::Task<SignInResult>::FromResult(BuildFailedCloudSignInResult(std::string(PausedMessage)));
    }
    engine::TaskCompletionSource<SignInResult> signIn;
    host.StartFlowRoutine(AccountFlow(host, kAuthoritative, {}, signIn, requireRestartAfterApply));
    return signIn.GetTask();
}

// Common frame of the three account flows: wait for the initial session, refuse if another flow
// holds the gate, run the body for the kind, pass its result on and tidy up. Of the two sources
// only the one that matches the kind is completed.
engine::Routine CloudAccountFlows::AccountFlow(Host& host, int kind, engine::TaskCompletionSource<Preview> preview,
                                              engine::TaskCompletionSource<SignInResult> signIn, bool requireRestart) {
    // The constructor gives initialSession_ a finished task, so a flow started before it is
    // replaced does not wait. The local copy keeps the awaited task in this coroutine's frame even
    // if the member is assigned during the wait.
    const engine::Task<bool> initial = initialSession_;
    // The result is not looked at: a failed initial session does not end the flow, because the
    // bodies ask the host for a session themselves.
    co_await initial;
    // Refused, not queued: the check and the take happen with no wait between them.
    if (flowGate_) {
        if (kind == kAuthoritative)
            signIn.TrySetResult(BuildFailedCloudSignInResult(std::string(BusyMessage)));
        else {
            Preview busy;
            busy.Message = std::string(BusyMessage);
            preview.TrySetResult(std::move(busy));
        }
        co_return;
    }
    // The hold sits in the coroutine frame and is destroyed only when the flow ends, after the
    // last FireStateChanged.
    GateHold gate(flowGate_);
    linking_ = true;
    host.FireStateChanged();
    // Cleared so that an earlier successful run cannot start the loop for this one.
    // AuthoritativeBody sets it again only when it succeeds and needs no restart.
    if (kind == kAuthoritative) startLoopOnExit_ = false;
    try {
        if (kind == kAuthoritative) {
            // The body completes a source of its own instead of the caller's, so control comes
            // back here and the steps after the try block still run.
            engine::TaskCompletionSource<SignInResult> body;
            host.StartFlowRoutine(AuthoritativeBody(host, requireRestart, body));
            const engine::Task<SignInResult> ran = body.GetTask();
            signIn.TrySetResult(co_await ran);
        } else {
            engine::TaskCompletionSource<Preview> body;
            if (kind == kLink)
                host.StartFlowRoutine(LinkBody(host, body));
            else
                host.StartFlowRoutine(ExistingAccountBody(host, body));
            const engine::Task<Preview> ran = body.GetTask();
            preview.TrySetResult(co_await ran);
        }
    } catch (const std::exception& e) {
        // The exception's text goes to the log, and the caller gets a fixed message. Completing
        // the source here matters: otherwise the caller's task would never finish.
        if (kind == kAuthoritative) {
            engine::Log::Error(std::string("[cloudsave] Authoritative sign-in failed: ") + e.what());
            signIn.TrySetResult(BuildFailedCloudSignInResult("Lumeon account sign-in failed."));
        } else if (kind == kLink) {
            engine::Log::Error(std::string("[cloudsave] BeginLinkCurrentDeviceCloudSave failed: ") + e.what());
            preview.TrySetResult(BuildFailedCloudPreview(host, "Lumeon account link failed."));
        } else {
            engine::Log::Error(std::string("[cloudsave] BeginExistingAccountCloudSave failed: ") + e.what());
            preview.TrySetResult(BuildFailedCloudPreview(host, "Lumeon account sign-in failed."));
        }
    }
    // Lowered before the state change is fired, so listeners that ask during that call see the
    // flow as over.
    linking_ = false;
    // The loop starts only after linking_ is down. A body that failed, left a choice to the player
    // or needs a restart has not set the flag, so nothing is started for those ends.
    if (kind == kAuthoritative && startLoopOnExit_) host.StartAutoFlushLoop();
    host.FireStateChanged();
}

engine::Task<CloudSnapshotLoadResult> CloudAccountFlows::ReadCloudSide(Host& host) {
    engine::TaskCompletionSource<CloudSnapshotLoadResult> done;
    host.StartFlowRoutine(ReadCloudSideRoutine(host, done));
    return done.GetTask();
}

// Reads the cloud, lets the host run the patch reset against that snapshot, then reads again.
// Callers therefore get the cloud as it stands after the reset, not before it. On failure Error is
// replaced by a text meant for the player.
engine::Routine CloudAccountFlows::ReadCloudSideRoutine(Host& host, engine::TaskCompletionSource<CloudSnapshotLoadResult> done) {
    const engine::Task<CloudSnapshotLoadResult> first = host.LoadCloudSnapshotResultAsync();
    CloudSnapshotLoadResult loaded = co_await first;
    if (!loaded.Success) {
        loaded.Error = std::string(kLoadFailed);
        done.TrySetResult(std::move(loaded));
        co_return;
    }
    const engine::Task<bool> reset = host.ApplyPatchCloudResetBeforeLoadAsync(loaded.Snapshot);
    const bool resetOk = co_await reset;
    if (!resetOk) {
        // A new result is returned instead of the loaded one, so the snapshot from before the
        // failed reset does not reach the caller.
        CloudSnapshotLoadResult failed;
        failed.Error = std::string(kPatchFailed);
        done.TrySetResult(std::move(failed));
        co_return;
    }
    // This second read is made after each successful reset call, without asking whether the reset
    // changed something.
    const engine::Task<CloudSnapshotLoadResult> second = host.LoadCloudSnapshotResultAsync();
    CloudSnapshotLoadResult again = co_await second;
    if (!again.Success) again.Error = std::string(kLoadFailed);
    done.TrySetResult(std::move(again));
}

// This device's save against the cloud's, left for the player to choose between.
engine::Routine CloudAccountFlows::OfferChoice(Host& host, std::string message, engine::TaskCompletionSource<Preview> done) {
    // The device side first: the cloud read may run the release's reset.
    const Snapshot local = BuildLocalPreviewSnapshot();
    const engine::Task<CloudSnapshotLoadResult> reading = ReadCloudSide(host);
    const CloudSnapshotLoadResult cloud = co_await reading;
    if (!cloud.Success) {
        done.TrySetResult(BuildFailedCloudPreview(host, cloud.Error));
        co_return;
    }
    // The host holds both sides until the player answers. No slot is given, so CompleteResolution
    // falls back to the slot that is current when the choice is made, not the one current now.
    done.TrySetResult(host.SetPendingCloudSaveResolution(local, cloud.Snapshot, std::move(message), std::nullopt));
}

namespace {
// Shared first steps of every flow body.
void Prepare(Host& host) {
    // SignOutToGuestRoutine is the counterpart that sets this back to false.
    CloudPrefsBridge::SetCloudSaveOptIn(true);
    host.StopAutoFlushLoop();
    // A choice left from an earlier flow compares saves that may no longer be the right pair, so
    // it is dropped before the new flow builds its own.
    host.ClearPendingCloudSaveResolution();
    ServicesClient::EnsureInstance();
    host.HookAuthEvents();
}
}  // namespace

// Attaches the account to the player of the present session and then offers the choice of saves.
// If linked_ is already set, the token and link steps are skipped and only the message differs.
engine::Routine CloudAccountFlows::LinkBody(Host& host, engine::TaskCompletionSource<Preview> done) {
    Prepare(host);
    const engine::Task<bool> session = host.EnsureAnySessionAsync();
    // The result is ignored. What counts is linked_, which is read after this wait because it may
    // change while the session is being set up.
    co_await session;
    ServicesClient* client = ServicesClient::Instance;
    std::string message = "Account linked. Confirm upload before Cloud Save starts.";
    if (!linked_) {
        const engine::Task<std::string> tokenTask = GetPlayerAccountToken(host, false);
        const std::string token = co_await tokenTask;
        // Only emptiness is tested. The token is not handed to LinkAccount; it shows that an
        // account sign-in has been completed.
        if (token.empty()) {
            done.TrySetResult(BuildFailedCloudPreview(host, std::string(NoTokenText(client, true))));
            co_return;
        }
        const engine::Task<CloudResult<bool>> linking = client->LinkAccount(false);
        const CloudResult<bool> linked = co_await linking;
        if (!linked.Succeeded()) {
            const CloudFailure& f = linked.failure;
            // This case has a status of its own instead of Failed, so the caller can point the
            // player to signing in. BuildFailedCloudPreview is not needed to drop an old choice,
            // since Prepare has already done so.
            if (f.kind == CloudFailureKind::AccountAlreadyLinked) {
                Preview p;
                p.Status = CloudSaveAccountFlowStatus::AccountAlreadyLinked;
                p.Message = "This Lumeon account already has a cloud save. Sign in instead, then choose Cloud or this device.";
                done.TrySetResult(std::move(p));
            } else if (f.kind == CloudFailureKind::Network) {
                engine::Log::Error(fmt::format("[cloudsave] LPA link socket error: {}", f.status));
                done.TrySetResult(BuildFailedCloudPreview(host, "Lumeon account link failed. Please retry."));
            } else {
                engine::Log::Error("[cloudsave] BeginLinkCurrentDeviceCloudSave failed: " + f.message);
                done.TrySetResult(BuildFailedCloudPreview(host, "Lumeon account link failed."));
            }
            co_return;
        }
        // A successful link call is not enough to go on. linked_ is worked out again from the
        // client's identities, and the flow continues only if the account shows up there.
        const engine::Task<bool> refreshed = RefreshAccountLink(host);
        co_await refreshed;
        if (!linked_) {
            done.TrySetResult(BuildFailedCloudPreview(host, "The Lumeon account could not be linked."));
            co_return;
        }
    } else {
        message = "This device is already linked. Choose which save should win.";
    }
    // The source is handed on: OfferChoice completes it, and this routine ends without setting a
    // result itself.
    host.StartFlowRoutine(OfferChoice(host, std::move(message), done));
}

engine::Routine CloudAccountFlows::AccountSignIn(Host& host, engine::TaskCompletionSource<std::string> done) {
    // Empty text: signed in to the account's player. Otherwise what to tell the player.
    ServicesClient* client = ServicesClient::Instance;
    // Forced, so an account that is still signed in is signed out first and a new browser sign-in
    // is opened. LinkBody passes false and can reuse the present account.
    const engine::Task<std::string> tokenTask = GetPlayerAccountToken(host, true);
    const std::string token = co_await tokenTask;
    if (token.empty()) {
        done.TrySetResult(std::string(NoTokenText(client, false)));
        co_return;
    }
    // The guest's session stays until the account's is in hand: signing in replaces it
    // only on success, so a failure leaves the guest (its board entries, its grants) working.
    const engine::Task<CloudResult<bool>> signing = client->SignInWithAccount();
    const CloudResult<bool> signedIn = co_await signing;
    if (!signedIn.Succeeded()) {
        // Only a network failure asks the player to retry. Other kinds log the failure's message
        // and show the plain text.
        if (signedIn.failure.kind == CloudFailureKind::Network) {
            engine::Log::Error(fmt::format("[cloudsave] LPA sign-in socket error: {}", signedIn.failure.status));
            done.TrySetResult(std::string("Lumeon account sign-in failed. Please retry."));
        } else {
            engine::Log::Error("[cloudsave] Lumeon account sign-in failed: " + signedIn.failure.message);
            done.TrySetResult(std::string("Lumeon account sign-in failed."));
        }
        co_return;
    }
    host.Log("[cloudsave] Lumeon account sign-in: the session now belongs to the account's player.");
    // The session has changed hands, so linked_ still describes the former player until this
    // refresh. Reading it earlier could report a missing account after a good sign-in.
    const engine::Task<bool> refreshed = RefreshAccountLink(host);
    co_await refreshed;
    done.TrySetResult(linked_ ? std::string() : std::string(kNoLinkedAccount));
}

// Shared by the existing-account and the authoritative flow. It opens the browser sign-in only
// when the present session turns out not to be linked.
engine::Routine CloudAccountFlows::SignInToLinkedAccount(Host& host, engine::TaskCompletionSource<std::string> done) {
    // Empty text: the session belongs to the account's player (already linked, or signed in now).
    const engine::Task<bool> session = host.EnsureAnySessionAsync();
    co_await session;
    // linked_ may date from an earlier session, so it is refreshed before it decides whether the
    // browser step can be skipped.
    const engine::Task<bool> refreshed = RefreshAccountLink(host);
    co_await refreshed;
    if (linked_) {
        done.TrySetResult(std::string());
        co_return;
    }
    engine::TaskCompletionSource<std::string> signIn;
    host.StartFlowRoutine(AccountSignIn(host, signIn));
    const engine::Task<std::string> signing = signIn.GetTask();
    done.TrySetResult(co_await signing);
}

// Ends like LinkBody, with a choice left to the player, but gets there by moving the session to
// the account's player instead of attaching the account to the current one.
engine::Routine CloudAccountFlows::ExistingAccountBody(Host& host, engine::TaskCompletionSource<Preview> done) {
    Prepare(host);
    engine::TaskCompletionSource<std::string> signIn;
    host.StartFlowRoutine(SignInToLinkedAccount(host, signIn));
    const engine::Task<std::string> signing = signIn.GetTask();
    if (const std::string failure = co_await signing; !failure.empty()) {
        done.TrySetResult(BuildFailedCloudPreview(host, failure));
        co_return;
    }
    host.StartFlowRoutine(OfferChoice(host, std::string(kChooseAfterSignIn), done));
}

// Lets the cloud win without asking, unless that would cost this device something. There are three
// successful ends: the cloud save is restored; the choice is parked because the cloud is behind;
// or, with no user save in the cloud, this device's save is uploaded as the first one. The
// result's restored and created flags tell them apart, and both stay unset for a parked choice.
engine::Routine CloudAccountFlows::AuthoritativeBody(Host& host, bool requireRestart, engine::TaskCompletionSource<SignInResult> done) {
    Prepare(host);
    engine::TaskCompletionSource<std::string> signIn;
    host.StartFlowRoutine(SignInToLinkedAccount(host, signIn));
    const engine::Task<std::string> signing = signIn.GetTask();
    if (const std::string failure = co_await signing; !failure.empty()) {
        done.TrySetResult(BuildFailedCloudSignInResult(failure));
        co_return;
    }
    const engine::Task<CloudSnapshotLoadResult> reading = ReadCloudSide(host);
    const CloudSnapshotLoadResult cloud = co_await reading;
    if (!cloud.Success) {
        done.TrySetResult(BuildFailedCloudSignInResult(cloud.Error));
        co_return;
    }
    bool restored = false, created = false;
    // The count of user save keys decides, not the size of the snapshot: a cloud that holds other
    // keys but no user save takes the upload branch.
    if (CountUserSaveKeys(cloud.Snapshot) > 0) {
        // Empty text means no mismatch was found. The test comes before the comparison and the
        // apply, so a rejected snapshot changes none of the device's save values.
        const std::string mismatch = FindCloudSnapshotMismatch(cloud.Snapshot);
        if (!mismatch.empty()) {
            engine::Log::Warning("[cloudsave] Authoritative sign-in did not restore: " + mismatch + ".");
            done.TrySetResult(BuildFailedCloudSignInResult(std::string(kLoadFailed)));
            co_return;
        }
        const Snapshot local = BuildLocalPreviewSnapshot();
        const SaveProgressInfo localInfo = BuildProgressInfo(local, CountUserSaveKeys(local) > 0);
        const SaveProgressInfo remoteInfo = BuildProgressInfo(cloud.Snapshot, true);
        // Scores are compared only when both sides have a world. A device score of 12 against 9 in
        // the cloud gives true; 9 against 9 gives false, so a tie does not hold up the restore by
        // itself.
        const bool further = localInfo.HasData && localInfo.HasWorld && remoteInfo.HasWorld &&
                             localInfo.ProgressScore() > remoteInfo.ProgressScore();
        // As at a load: a restore never silently lowers a balance, a counter, a level or a
        // claimed set this device holds, whatever the world and wave say.
        const std::vector<std::string> lowered =
            localInfo.HasData ? FindLoweredDeviceProgress(local, cloud.Snapshot) : std::vector<std::string>{};
        // Either reason is enough. A device with the lower score still gets the choice if a single
        // value it holds would drop.
        if (further || !lowered.empty()) {
            // Nothing is restored, the player chooses.
            host.SetPendingCloudSaveResolution(local, cloud.Snapshot, std::string(kChooseAfterSignIn), std::nullopt);
            // This path returns before the shared ending further down, so it completes the signals
            // and reports the state change itself.
            host.CompleteSignals();
            host.FireStateChanged();
            std::string keys;
            // The log names at most eight keys. With 11 lowered keys it lists the first eight,
            // separated by commas, and then adds " and 3 more".
            for (size_t i = 0; i < lowered.size() && i < 8; ++i) keys += (i ? ", " : "") + lowered[i];
            if (lowered.size() > 8) keys += fmt::format(" and {} more", lowered.size() - 8);
            host.Log(further ? std::string("[cloudsave] Authoritative sign-in left the choice to the player: this device reached "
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
        host.SetRestartRequiredBeforeWrites(requireRestart);
        const engine::Task<bool> applying = host.ApplySnapshotWithFreezeAsync(cloud.Snapshot, true);
        // True means the apply kept some values of this device that the cloud save does not have.
        const bool kept = co_await applying;
        PP::ClearPendingDeletedKeys();
        // Kept values still have to go up, so the dirty state must survive in that case; clearing
        // it would leave them without an upload. Pending deletions are dropped either way, as they
        // belong to the save that was just replaced.
        if (!kept) PP::ClearDirty();
        PP::Save();
        restored = true;
    } else {
        host.StampCloudWrite();
        int dropped = 0;
        Payload payload = BuildFilteredPayloadFromSnapshot(host.FlowTuning(), host.Known(), BuildLocalPreviewSnapshot(), dropped);
        const engine::Task<bool> writing = host.SaveCloudSnapshot(std::move(payload), CloudSaveWriteMode::ForceOverwrite, std::nullopt, std::nullopt, {}, std::nullopt);
        const bool ok = co_await writing;
        // The deletion and dirty marks are cleared only after a successful write. A failed one
        // returns here and leaves them in place, so the changes are still known as not uploaded.
        if (!ok) {
            done.TrySetResult(BuildFailedCloudSignInResult("Cloud Save setup failed. Check your connection and try again."));
            co_return;
        }
        PP::ClearPendingDeletedKeys();
        PP::ClearDirty();
        PP::Save();
        created = true;
    }
    host.ClearPendingCloudSaveResolution();
    // The restore branch has set this before its apply, but the upload branch has not, so the
    // shared ending sets it for both.
    host.SetRestartRequiredBeforeWrites(requireRestart);
    // The loop is not started from here, because linking_ is still up. The flag asks AccountFlow
    // to start it once the flow has been marked as over.
    if (requireRestart)
        host.StopAutoFlushLoop();
    else
        startLoopOnExit_ = true;
    host.CompleteSignals();
    host.FireStateChanged();
    if (restored)
        host.Log(requireRestart ? "[cloudsave] Authoritative sign-in restored cloud save. Restart required."
                           : "[cloudsave] Authoritative sign-in restored cloud save during boot. Continuing without restart.");
    else
        host.Log(requireRestart ? "[cloudsave] Authoritative sign-in created initial cloud save. Restart required."
                           : "[cloudsave] Authoritative sign-in created initial cloud save during boot. Continuing without restart.");
    done.TrySetResult(BuildSuccessfulCloudSignInResult(restored, created, requireRestart));
}

// --- the player account's token ---------------------------------------------------------------

engine::Task<std::string> CloudAccountFlows::GetPlayerAccountToken(Host& host, bool forceInteractiveSignIn) {
    engine::TaskCompletionSource<std::string> done;
    host.StartFlowRoutine(GetToken(host, forceInteractiveSignIn, done));
    return done.GetTask();
}

// Completes with the account's access token, or with empty text when the sign-in could not be
// opened, was cancelled or ran out of time. With force the present account is signed out first.
// Without it a signed-in account is refreshed and reused, and the browser is the fallback.
engine::Routine CloudAccountFlows::GetToken(Host& host, bool force, engine::TaskCompletionSource<std::string> done) {
    ServicesClient* client = ServicesClient::EnsureInstance();
    if (force) {
        if (client->AccountSignedIn()) {
            client->SignOutAccount();
            host.Log("[cloudsave] Interactive Lumeon Player Account sign-in: Lumeon Player Account signed out (wasSignedIn=True).");
        }
    } else if (client->AccountSignedIn()) {
        const engine::Task<CloudResult<bool>> refreshing = client->RefreshAccountToken();
        const CloudResult<bool> refreshed = co_await refreshing;
        if (refreshed.Succeeded())
            host.Log("[cloudsave] Refreshed existing Lumeon Player Account token.");
        else
            host.Log("[cloudsave] Existing Lumeon Player Account token refresh failed: " + refreshed.failure.message);
        // A failed refresh does not decide by itself. The client is asked again, and if the
        // account is still signed in its present token is used; otherwise the code goes on to a
        // new sign-in.
        if (client->AccountSignedIn()) {
            host.Log("[cloudsave] Reusing existing Lumeon Player Account session.");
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
    // A successful start only means the sign-in has been opened. The player finishes it outside
    // the game, so the token has to be waited for.
    const engine::Task<std::string> waiting = WaitForLpaToken(host, LpaSignInTimeoutSeconds);
    done.TrySetResult(co_await waiting);
}

// Builds the prompt from the client's present state. The text is empty when there is no client, no
// sign-in is pending or the code has not arrived, so callers can take empty as nothing to show.
std::string CloudAccountFlows::SignInPrompt(const ServicesClient* client, bool compact) {
    if (!client || !client->AccountSignInPending() || client->AccountSignInCode().empty()) return {};
    const std::string& code = client->AccountSignInCode();
    // The address breaks before its query so that each part fits the screen's line; the
    // two lines are typed as one.
    std::string url = client->AccountSignInUrl();
    // The break goes in at the question mark itself, so "page?code=AB" shows as "page" with
    // "?code=AB" below it. An address without a query stays on one line. The edit is made on a
    // local copy.
    if (const size_t query = url.find('?'); query != std::string::npos) url.insert(query, "\n");
    // Tested first, so the short form reads the same whether or not the browser was opened.
    if (compact) return "Code " + code + " at\n" + url;
    if (client->AccountSignInBrowserOpened())
        return "Enter the code " + code + " on the sign-in page\nthat opened in your browser:\n" + url;
    return "Open this address in a browser\nand enter the code " + code + ":\n" + url;
}

engine::Task<std::string> CloudAccountFlows::WaitForLpaToken(Host& host, int timeoutSeconds) {
    engine::TaskCompletionSource<std::string> done;
    host.StartFlowRoutine(WaitForToken(timeoutSeconds, done));
    return done.GetTask();
}

// Polls the client until the account is signed in, the sign-in is no longer pending or the time is
// up. Empty text covers the last two; NoTokenText later asks the client which of them it was.
engine::Routine CloudAccountFlows::WaitForToken(int timeoutSeconds, engine::TaskCompletionSource<std::string> done) {
    ServicesClient* client = ServicesClient::EnsureInstance();
    // Measured in real time, as is the wait between polls, so a paused or slowed game does not
    // stretch the timeout.
    const double start = engine::Time::realtimeSinceStartupAsDouble();
    for (;;) {
        // Success is tested before the pending state and the clock. A sign-in that completes
        // during the last wait still counts, and one that is no longer pending because it
        // succeeded is not taken for a cancel.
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
        // The clock is looked at only between waits, so the routine can end up to about one poll
        // interval after timeoutSeconds.
        const engine::WaitForSecondsRealtime poll(static_cast<float>(LpaSignInPollSeconds));
        co_await poll;
    }
}

// --- refreshers and the flush before an apply ---------------------------------------------------

engine::Task<bool> CloudAccountFlows::SafeRefreshPlayerInfo(Host& host) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(RefreshPlayerInfo(host, done));
    return done.GetTask();
}

// A failed fetch is logged and gives false, without changing linked_. The link flag is worked out
// separately in RefreshLpaFlagRoutine.
engine::Routine CloudAccountFlows::RefreshPlayerInfo(Host& host, engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::Instance;
    if (!client || !client->SignedIn()) {
        done.TrySetResult(false);
        co_return;
    }
    const engine::Task<CloudResult<std::vector<PlayerIdentity>>> fetching = client->FetchPlayerInfo();
    const CloudResult<std::vector<PlayerIdentity>> info = co_await fetching;
    if (!info.Succeeded()) host.Log("[cloudsave] Skipped player info fetch: " + info.failure.message);
    done.TrySetResult(info.Succeeded());
}

// --- the player's choice ------------------------------------------------------------------------

engine::Task<bool> CloudAccountFlows::CompletePendingResolution(Host& host, CloudSaveConflictChoice choice) {
    if (CloudPrefsBridge::CloudSavePausedForRelease()) {
        host.CompleteReleasePausedLocalMode("CompletePendingResolution");
        return engine::Task<bool>::FromResult(false);
    }
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(CompleteResolution(host, choice, done));
    return done.GetTask();
}

// Carries out the player's choice: read the cloud again, check that it is still the save the
// player was shown, then apply it or overwrite it with this device's. After a failed read, a
// mismatch or a failed write the conflict is kept standing and the result is false, so the choice
// can be made again.
engine::Routine CloudAccountFlows::CompleteResolution(Host& host, CloudSaveConflictChoice choice, engine::TaskCompletionSource<bool> done) {
    // With no held conflict, or a cloud that is not ready, the call gives false before the loop or
    // a save is touched.
    if (!host.Conflict().Held() || !host.IsCloudSaveReady()) {
        done.TrySetResult(false);
        co_return;
    }
    bool result = false;
    try {
        host.StopAutoFlushLoop();
        const engine::Task<CloudSnapshotLoadResult> load = host.LoadCloudSnapshotResultAsync();
        const CloudSnapshotLoadResult fresh = co_await load;
        if (!fresh.Success) {
            host.Conflict().KeepStanding();
            host.FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
        // Compares the contents with the cloud side the player was shown. If another device has
        // written since, the choice was made on old facts, so it is not carried out: the device
        // side and the slot carry over, the cloud side is replaced and the player is asked again.
        if (BuildSnapshotContentHash(fresh.Snapshot) != BuildSnapshotContentHash(host.Conflict().Remote())) {
            // A copy, because the call below replaces the conflict this side comes from.
            const Snapshot local = host.Conflict().Local();
            host.SetPendingCloudSaveResolution(local, fresh.Snapshot,
                                          "Cloud Save changed again. Review the latest cloud save before choosing.", host.Conflict().Slot());
            host.FireStateChanged();
            done.TrySetResult(false);
            co_return;
        }
        const SaveSlot current = SaveSlotManager::CurrentSlot();
        // A conflict without a slot counts for the current one. If the conflict names slot B while
        // the player is now in slot A, slot is B and active is false, and the steps below leave
        // the running save alone.
        const SaveSlot slot = host.Conflict().Slot().value_or(current);
        const bool active = slot == current;
        if (choice == CloudSaveConflictChoice::UseCloud) {
            if (const std::string mismatch = FindCloudSnapshotMismatch(fresh.Snapshot); !mismatch.empty()) {
                engine::Log::Warning("[cloudsave] The cloud save was not applied: " + mismatch + ".");
                host.Conflict().KeepStanding();
                host.FireStateChanged();
                done.TrySetResult(false);
                co_return;
            }
            // Only the active slot is applied to the running save. For another slot nothing is
            // applied here; just its pending deletions go, so they cannot later remove keys from
            // the cloud save that was chosen.
            if (active) {
                const engine::Task<bool> applying = host.ApplySnapshotWithFreezeAsync(fresh.Snapshot, true);
                const bool kept = co_await applying;
                PP::ClearPendingDeletedKeys();
                // As in the authoritative sign-in, values kept by the apply need the dirty state
                // for their upload.
                if (!kept) PP::ClearDirty();
                PP::Save();
            } else {
                PP::ClearPendingDeletedKeysForSlot(slot);
            }
            host.Log("[cloudsave] Account conflict resolved: USE CLOUD.");
        } else {
            // The active slot goes up as it stands now, not as it stood when the conflict
            // arose: play since then is part of "this device".
            Snapshot local = active ? BuildLocalPreviewSnapshot() : host.Conflict().Local();
            host.StampCloudWrite();
            // The held side of an inactive slot was captured before this write was stamped, so the
            // new stamp is copied in by hand. An empty stamp adds no key.
            if (std::string stamp = CloudSaveKeys::LastWriteTicks.Get(); !stamp.empty())
                local[std::string(CloudSaveKeys::LastWriteTicks)] = stamp;
            int dropped = 0;
            Payload payload = BuildFilteredPayloadFromSnapshot(host.FlowTuning(), host.Known(), local, dropped, slot);
            // The cloud keys of the slot that this device save lacks leave with the same write.
            const engine::Task<bool> writing =
                host.SaveCloudSnapshot(std::move(payload), CloudSaveWriteMode::ForceOverwrite, std::nullopt, slot, {}, slot);
            const bool ok = co_await writing;
            // The cloud did not take the device's save, so the conflict stays open and neither the
            // pending deletions nor the dirty state are cleared.
            if (!ok) {
                host.Conflict().KeepStanding();
                done.TrySetResult(false);
                co_return;
            }
            // Comes after the successful write: pruning first would take keys out of the cloud
            // before the new save is there. The result is not examined, so the choice counts as
            // settled once the write has succeeded.
            const engine::Task<bool> pruning = host.DeleteCloudKeysMissingFromSnapshotAsync(local, fresh.Snapshot, slot);
            co_await pruning;
            // The dirty state is cleared only when the active slot went up. Clearing it after
            // uploading another slot would drop the marks of changes in the running save that have
            // not been uploaded.
            if (active) {
                PP::ClearPendingDeletedKeys();
                PP::ClearDirty();
                PP::Save();
            } else {
                PP::ClearPendingDeletedKeysForSlot(slot);
            }
            host.Log("[cloudsave] Account conflict resolved: USE LOCAL DEVICE.");
        }
        // The pending choice and the captured uploads are cleared before the loop starts again, so
        // it does not begin with state from before the choice.
        host.ClearPendingCloudSaveResolution();
        host.CapturedUploads().Clear();
        host.StartAutoFlushLoop();
        host.FireStateChanged();
        result = true;
    } catch (const std::exception& e) {
        // The exception ends here, and the task is still completed below with false, so the caller
        // is not left waiting.
        engine::Log::Error(std::string("[cloudsave] CompletePendingCloudSaveResolution failed: ") + e.what());
        result = false;
    }
    done.TrySetResult(result);
}

// --- signing out ----------------------------------------------------------------------------

engine::Task<bool> CloudAccountFlows::SignOutToGuest(Host& host) {
    if (CloudPrefsBridge::CloudSavePausedForRelease()) {
        host.CompleteReleasePausedLocalMode("SignOutToGuest");
        // Reports success, unlike CompletePendingResolution: the game is already in local mode,
        // which is what signing out asks for.
        return engine::Task<bool>::FromResult(true);
    }
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(SignOutToGuestRoutine(host, done));
    return done.GetTask();
}

// Leaves the account in a fixed order: account, then session, then the loop and the settings, then
// a guest session if allowed, and last the link flag. The local save is not changed by the steps
// written here.
engine::Routine CloudAccountFlows::SignOutToGuestRoutine(Host& host, engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::EnsureInstance();
    bool result = false;
    try {
        // Read before the sign-out, since the log line below reports what the state was.
        const bool accountWasSignedIn = client->AccountSignedIn();
        client->SignOutAccount();
        host.Log(fmt::format("[cloudsave] Cloud Save off: Lumeon Player Account signed out (wasSignedIn={}).",
                        accountWasSignedIn ? "True" : "False"));
        if (client->SignedIn()) {
            // Copied before SignOutSession, because the log names the player who is leaving, not
            // the state afterwards.
            const std::string previous = client->PlayerId();
            client->SignOutSession(true);
            host.Log(fmt::format("[cloudsave] Cloud Save off: Authentication signed out (clearCredentials=True, previousPlayerId={}).",
                            LoggedId(previous)));
        }
        host.StopAutoFlushLoop();
        // A restart asked for by an earlier restore no longer holds back writes once the account
        // is left.
        host.SetRestartRequiredBeforeWrites(false);
        CloudPrefsBridge::SetCloudSaveOptIn(false);
        CloudPrefsBridge::SetCloudSavePromptDismissed(true);
        // A guest session is opened only when no session is left and the tuning allows guests.
        // Otherwise the refresh below finds no session and takes its offline branch.
        if (!client->SignedIn() && host.FlowTuning().allowGuest) {
            const engine::Task<bool> session = host.EnsureAnySessionAsync();
            co_await session;
        }
        // Needed even without a new session: linked_ would otherwise go on describing the account
        // that was just signed out.
        const engine::Task<bool> refreshed = RefreshAccountLink(host);
        co_await refreshed;
        host.FireStateChanged();
        result = true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[cloudsave] SignOutToGuest failed: ") + e.what());
        result = false;
    }
    done.TrySetResult(result);
}

engine::Task<bool> CloudAccountFlows::RefreshAccountLink(Host& host) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(RefreshAccountLinkRoutine(host, done));
    return done.GetTask();
}

// The first result is ignored on purpose of the order alone: RefreshLpaFlagRoutine fetches the
// identities again, and only its answer is returned.
engine::Routine CloudAccountFlows::RefreshAccountLinkRoutine(Host& host, engine::TaskCompletionSource<bool> done) {
    const engine::Task<bool> info = SafeRefreshPlayerInfo(host);
    co_await info;
    const engine::Task<bool> flag = RefreshLpaFlag(host);
    done.TrySetResult(co_await flag);
}

engine::Task<bool> CloudAccountFlows::RefreshLpaFlag(Host& host) {
    engine::TaskCompletionSource<bool> done;
    host.StartFlowRoutine(RefreshLpaFlagRoutine(host, done));
    return done.GetTask();
}

engine::Routine CloudAccountFlows::RefreshLpaFlagRoutine(Host& host, engine::TaskCompletionSource<bool> done) {
    ServicesClient* client = ServicesClient::Instance;
    // Without a session, or while paused, the link cannot be confirmed, so it counts as not linked
    // and the loop is stopped. Listeners are told here as well, because this path returns early.
    if (CloudPrefsBridge::CloudSavePausedForRelease() || !client || !client->SignedIn()) {
        if (!CloudPrefsBridge::CloudSavePausedForRelease()) host.Log("[cloudsave] RefreshLpaFlag \u2013 offline/not ready");
        linked_ = false;
        host.StopAutoFlushLoop();
        host.FireStateChanged();
        done.TrySetResult(false);
        co_return;
    }
    const engine::Task<CloudResult<std::vector<PlayerIdentity>>> info = client->FetchPlayerInfo();
    const CloudResult<std::vector<PlayerIdentity>> read = co_await info;
    if (!read.Succeeded()) host.Log("[cloudsave] Skipped player info fetch: " + read.failure.message);
    bool linked = false;
    // A failed fetch does not end the routine. The flag is then worked out from the identities the
    // client holds at this point.
    for (const PlayerIdentity& id : client->Identities()) {
        host.Log("[cloudsave] Identity typeId=" + id.typeId + " userId=" + LoggedId(id.userId));
        // Needs both the account type and a non-empty user id: an account entry with an empty id
        // gives false. The |= keeps an earlier match while the loop goes on to log the remaining
        // identities.
        linked |= id.typeId == ServicesClient::AccountIdentityType && !id.userId.empty();
    }
    linked_ = linked;
    host.Log(std::string("[cloudsave] RefreshLpaFlag \u2013 IsLpaLinked=") + (linked ? "True" : "False"));
    // The loop follows the host's own sign-in state, not the linked flag just computed, so the two
    // can differ.
    if (host.IsSignedIn())
        host.StartAutoFlushLoop();
    else
        host.StopAutoFlushLoop();
    host.FireStateChanged();
    done.TrySetResult(linked);
}
