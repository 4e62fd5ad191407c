#pragma once
// The cloud bridge's player accounts: the browser sign-in to a player account, linking
// this device's guest to it, signing in to an account whose cloud save becomes the truth,
// the two-sided comparison the player decides on, applying the decision, signing out to a
// guest again, and whether the account is linked. One flow at a time; the start-up's guest
// session comes first. Owned by the bridge, its Host, which runs the routines and hands in
// the loads, uploads and the pending save choice; included only by the bridge's own
// sources and tests.
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

class ServicesClient;

class CloudAccountFlows {
public:
    using Snapshot = std::map<std::string, std::string>;
    using Payload = std::map<std::string, std::string>;

    static constexpr std::string_view PausedMessage = "Cloud Save is paused for this release.";
    static constexpr std::string_view BusyMessage = "Cloud Save is already processing another account action.";
    static constexpr int LpaSignInTimeoutSeconds = 90;
    static constexpr double LpaSignInPollSeconds = 0.15;

    class Host {
    public:
        virtual engine::RoutineHandle StartFlowRoutine(engine::Routine routine) = 0;
        virtual const CloudPrefsBridgeTuning& FlowTuning() const = 0;
        virtual bool IsCloudSaveReady() const = 0;
        virtual bool IsSignedIn() const = 0;
        virtual void Log(const std::string& text) const = 0;
        virtual void FireStateChanged() = 0;
        virtual void StartAutoFlushLoop() = 0;
        virtual void StopAutoFlushLoop() = 0;
        virtual void HookAuthEvents() = 0;
        virtual void CompleteSignals() = 0;
        virtual void CompleteReleasePausedLocalMode(const std::string& reason) = 0;
        // The opt-in's write stamp, committed.
        virtual void StampCloudWrite() = 0;
        // Set before an authoritative restore: nothing uploads until the game restarts.
        virtual void SetRestartRequiredBeforeWrites(bool required) = 0;
        virtual engine::Task<bool> EnsureAnySessionAsync() = 0;
        virtual engine::Task<CloudSnapshotLoadResult> LoadCloudSnapshotResultAsync() = 0;
        virtual engine::Task<bool> ApplyPatchCloudResetBeforeLoadAsync(std::optional<Snapshot> preloadedRemote) = 0;
        virtual engine::Task<bool> ApplySnapshotWithFreezeAsync(Snapshot snapshot, bool preserveCriticalLocalProgress) = 0;
        virtual engine::Task<bool> SaveCloudSnapshot(Payload payload, CloudSaveWriteMode mode,
                                                     std::optional<Snapshot> conflictLocalSnapshotOverride,
                                                     std::optional<SaveSlot> conflictSlotOverride,
                                                     std::vector<std::string> extraCloudDeletes,
                                                     std::optional<SaveSlot> scopeSlot) = 0;
        virtual engine::Task<bool> DeleteCloudKeysMissingFromSnapshotAsync(Snapshot desired, Snapshot previousRemote,
                                                                           std::optional<SaveSlot> scopeSlot) = 0;
        virtual const CloudKnownState& Known() const = 0;
        virtual CloudPendingConflict& Conflict() = 0;
        virtual CloudCapturedUploads& CapturedUploads() = 0;
        virtual CloudSaveAccountPreview SetPendingCloudSaveResolution(const Snapshot& local, const Snapshot& remote,
                                                                      std::optional<std::string> message,
                                                                      std::optional<SaveSlot> slot) = 0;
        virtual void ClearPendingCloudSaveResolution() = 0;

    protected:
        ~Host() = default;
    };

    CloudAccountFlows();

    // An account flow runs (a link, a sign-in): the start, the pause hooks and the loop hold back.
    bool Linking() const { return linking_; }
    // The player's identities include the player account's.
    bool Linked() const { return linked_; }
    // Signed out, or gone local: the link is no longer known.
    void ForgetLink() { linked_ = false; }
    void EndForLocalPlay() {
        linking_ = false;
        linked_ = false;
    }
    // The start-up's guest session: every flow waits for it before it begins.
    void TrackInitialSession(engine::Task<bool> session) { initialSession_ = std::move(session); }
    const engine::Task<bool>& InitialSession() const { return initialSession_; }

    // An id for info lines: itself in debug builds, "(hidden)" in release.
    static std::string LoggedId(std::string_view id);
    // The waiting browser sign-in as the player reads it: where to go and the code to type
    // there, in three short lines when compact; empty when none waits.
    static std::string SignInPrompt(const ServicesClient* client, bool compact = false);

    // Links this device's guest to a player account through the browser sign-in; a
    // NeedsResolution preview asks the player which save wins.
    engine::Task<CloudSaveAccountPreview> BeginLinkCurrentDevice(Host& host);
    // Signs in to an account that already has a save; always a NeedsResolution preview on success.
    engine::Task<CloudSaveAccountPreview> BeginExistingAccount(Host& host);
    // The account's cloud save becomes the truth, unless this device has more progress:
    // then nothing is restored and the conflict is left for the player.
    engine::Task<CloudSaveSignInResult> SignInAuthoritative(Host& host, bool requireRestartAfterApply);
    // Applies the player's choice; false (the conflict kept or refreshed) when it could not.
    engine::Task<bool> CompletePendingResolution(Host& host, CloudSaveConflictChoice choice);
    engine::Task<bool> SignOutToGuest(Host& host);
    // The player account's access token, or empty after the 90 s wait.
    engine::Task<std::string> GetPlayerAccountToken(Host& host, bool forceInteractiveSignIn);
    engine::Task<std::string> WaitForLpaToken(Host& host, int timeoutSeconds);
    engine::Task<bool> SafeRefreshPlayerInfo(Host& host);
    // Reads the player's identities: linked when one is the player account's.
    engine::Task<bool> RefreshLpaFlag(Host& host);
    // The player's info afresh, then the flag: true when linked.
    engine::Task<bool> RefreshAccountLink(Host& host);
    // The cloud side of a comparison, read after the release's cloud reset; Error holds the
    // player's text when it could not be read.
    engine::Task<CloudSnapshotLoadResult> ReadCloudSide(Host& host);

    static CloudSaveSignInResult BuildFailedCloudSignInResult(std::optional<std::string> message);
    static CloudSaveSignInResult BuildSuccessfulCloudSignInResult(bool restoredCloudSave, bool createdInitialCloudSave,
                                                                  bool restartRequired);

private:
    // The pending choice goes with a failure.
    static CloudSaveAccountPreview BuildFailedCloudPreview(Host& host, std::optional<std::string> message);
    engine::Routine AccountFlow(Host& host, int kind, engine::TaskCompletionSource<CloudSaveAccountPreview> preview,
                                engine::TaskCompletionSource<CloudSaveSignInResult> signIn, bool requireRestart);
    engine::Routine ReadCloudSideRoutine(Host& host, engine::TaskCompletionSource<CloudSnapshotLoadResult> done);
    engine::Routine OfferChoice(Host& host, std::string message, engine::TaskCompletionSource<CloudSaveAccountPreview> done);
    engine::Routine LinkBody(Host& host, engine::TaskCompletionSource<CloudSaveAccountPreview> done);
    engine::Routine ExistingAccountBody(Host& host, engine::TaskCompletionSource<CloudSaveAccountPreview> done);
    engine::Routine AuthoritativeBody(Host& host, bool requireRestart, engine::TaskCompletionSource<CloudSaveSignInResult> done);
    engine::Routine AccountSignIn(Host& host, engine::TaskCompletionSource<std::string> done);
    engine::Routine SignInToLinkedAccount(Host& host, engine::TaskCompletionSource<std::string> done);
    engine::Routine CompleteResolution(Host& host, CloudSaveConflictChoice choice, engine::TaskCompletionSource<bool> done);
    engine::Routine SignOutToGuestRoutine(Host& host, engine::TaskCompletionSource<bool> done);
    engine::Routine GetToken(Host& host, bool force, engine::TaskCompletionSource<std::string> done);
    engine::Routine WaitForToken(int timeoutSeconds, engine::TaskCompletionSource<std::string> done);
    engine::Routine RefreshPlayerInfo(Host& host, engine::TaskCompletionSource<bool> done);
    engine::Routine RefreshLpaFlagRoutine(Host& host, engine::TaskCompletionSource<bool> done);
    engine::Routine RefreshAccountLinkRoutine(Host& host, engine::TaskCompletionSource<bool> done);

    engine::Task<bool> initialSession_;
    bool linking_ = false;
    bool linked_ = false;
    // One flow at a time: a second is refused while this is held.
    bool flowGate_ = false;
    // The authoritative sign-in ends by starting the upload loop when it restored or seeded.
    bool startLoopOnExit_ = false;
};
