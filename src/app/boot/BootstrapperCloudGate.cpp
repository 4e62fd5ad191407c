// The boot's cloud-save gate: while the game scene loads with its activation held, it
// asks a new player about cloud save, gets an opted-in player's account and cloud data
// ready before any manager reads its save, and lets the player fall back to local play
// at every step. A step that fails leaves the local save as it was.
#include <algorithm>

#include "app/boot/Bootstrapper.h"
#include "app/boot/CloudSaveGateHooks.h"
#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/Reachability.h"

namespace {

using H = CloudSaveGateHooks;
using Choice = BootstrapGateChoice;

constexpr const char* kAskText = "Use Cloud Save?";
constexpr const char* kServicesDownText =
    "Cloud Save cannot reach the game services right now.\nThis device save is kept and syncs once they answer.";

// Deadlines are measured on the real-time clock, so a changed time scale cannot stretch or shorten
// them.
double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

// A hook that was never filled in counts as not opted in.
bool OptedIn() { return H::isOptedIn && H::isOptedIn(); }

// The result of a task that completed without fault.
template <class T>
bool TryGetResult(const engine::Task<T>& task, T& out) {
    // A default-constructed task is not valid, so a flow whose hook is absent ends up here as a
    // failure. The out value is left untouched in that case.
    if (!task.Valid() || !task.IsCompletedSuccessfully()) return false;
    out = task.Result();
    return true;
}

}  // namespace

// Settles the save question before the boot allows activation. A release pause, a disabled gate or
// a dismissed prompt ends it without a question; otherwise a player who has not opted in gets the
// prompt loop, and an opted-in one gets the connect loop. Both loops keep the bar moving while
// they wait.
engine::Routine Bootstrapper::RunCloudSaveGate(std::shared_ptr<engine::AsyncOperation> loadOp) {
    if (H::applyReleasePause && H::applyReleasePause()) {
        SetCloudGateVisible(false);
        engine::Log::Info("[Bootstrapper] Cloud Save paused for release; continuing local boot.");
        co_return;
    }
    // Without the bridge's calls the boot plays locally.
    if (!enableCloudSaveGate || !H::isOptedIn || !H::connectAndLoad) co_return;

    EnsureCloudGateUi();
    SetCloudGateVisible(true);
    gateShownProgress = 0;

    if (!OptedIn()) {
        // A player who has already answered the question is not asked again at each start.
        if (H::isPromptDismissed && H::isPromptDismissed()) {
            SetCloudGateVisible(false);
            co_return;
        }
        SetCloudGateCloudSavePrompt(kAskText);
        // Cleared after the prompt is set up, so a choice left from an earlier screen is not taken
        // as the answer to this one.
        gateChoice = Choice::None;
        // Button handlers only record a choice, and this loop polls it once per frame. It is left
        // only by returning, so the code after it runs for opted-in players alone.
        while (true) {
            gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
            if (gateChoice == Choice::SignInExisting) {
                // Consumed before the flow starts. If the flow comes back unresolved, the loop
                // waits for a new press on the screen the flow left up, where an old value would
                // start the sign-in again at once.
                gateChoice = Choice::None;
                if (HasInternetConnection()) {
                    auto resolved = std::make_shared<bool>(false);
                    co_await RunExistingAccountFlow(loadOp, resolved);
                    if (*resolved) {
                        SetCloudGateVisible(false);
                        co_return;
                    }
                } else {
                    SetCloudGateCloudSavePrompt("Cloud Save needs an internet connection.");
                }
            } else if (gateChoice == Choice::LocalPlay) {
                DisableCloudSaveForLocalBoot();
                SetCloudGateVisible(false);
                co_return;
            }
            co_await engine::NextFrame{};
        }
    }

    // Each turn is one full attempt: connection, connect, then the matching screen. Every "try
    // again" path comes back to the top, so the internet check is repeated before each new
    // connect.
    while (true) {
        if (!HasInternetConnection()) {
            SetCloudGateRetry("Cloud Save is active. Internet connection is required.");
            co_await WaitForRetryChoice(loadOp);
            // The wait returns with LocalPlay still set, or with the choice cleared after a retry,
            // so this test separates the two outcomes.
            if (gateChoice == Choice::LocalPlay) {
                DisableCloudSaveForLocalBoot();
                SetCloudGateVisible(false);
                co_return;
            }
            continue;
        }
        SetCloudGateBusy("Cloud Save active. Checking account...");
        auto connected = std::make_shared<bool>(false);
        co_await StartCloudSaveAndWait(loadOp, connected);
        if (*connected) {
            SetCloudGateVisible(false);
            co_return;
        }
        // A guest without an account needs one; anything else (no answer, a bad download, a
        // failed reset) is the services' trouble and must not cost the player the opt-in.
        const bool needsAccount = H::isSignedIn && H::isSignedIn() && H::isPlayerAccountLinked && !H::isPlayerAccountLinked() &&
                                  !(H::isLinking && H::isLinking());
        // Example: signed in, not linked and no link in progress means an account is needed. A
        // connect that timed out before signing in, or while a link is running, lands on the
        // services screen instead.
        if (!needsAccount) {
            SetCloudGateServicesDown(kServicesDownText);
            gateChoice = Choice::None;
            while (gateChoice != Choice::RetryCloud && gateChoice != Choice::PlayUnsynced) {
                gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
                co_await engine::NextFrame{};
            }
            // Unlike the LocalPlay branches, this one does not call DisableCloudSaveForLocalBoot,
            // which is what keeps the opt-in.
            if (gateChoice == Choice::PlayUnsynced) {
                // Opted in still: the next start (or resume) tries the services again.
                engine::Log::Warning("[Bootstrapper] Cloud Save services did not answer; playing this device save, "
                                     "Cloud Save stays on.");
                SetCloudGateVisible(false);
                co_return;
            }
            gateChoice = Choice::None;
            continue;
        }
        SetCloudGateAccountRequired("Cloud Save needs your Lumeon account.");
        // Back is not accepted here, because there is no earlier gate screen to return to.
        co_await WaitForAccountChoice(loadOp, false);
        if (gateChoice == Choice::LocalPlay) {
            DisableCloudSaveForLocalBoot();
            SetCloudGateVisible(false);
            co_return;
        }
        if (gateChoice == Choice::SignInExisting) {
            // Consumed so that the choice does not outlive the flow it started.
            gateChoice = Choice::None;
            auto resolved = std::make_shared<bool>(false);
            co_await RunExistingAccountFlow(loadOp, resolved);
            if (*resolved) {
                SetCloudGateVisible(false);
                co_return;
            }
        }
        // Not resolved, or the link choice: connect again.
    }
}

// Reports a connection only if the task returned true in time, the bridge exists and says it is
// ready, and the save store is frozen for neither reading nor writing. A true result alone is not
// enough, as managers read their saves soon after the gate.
engine::Routine Bootstrapper::StartCloudSaveAndWait(std::shared_ptr<engine::AsyncOperation> loadOp,
                                                    std::shared_ptr<bool> connected) {
    *connected = false;
    // The opt-in is written before the connect starts, so the connect runs with cloud save
    // switched on.
    if (H::setOptIn) H::setOptIn(true);
    gateShownProgress = 0;
    // The configured time has a floor of one second: 20 stays 20, while 0 or a negative value
    // becomes 1.
    const double deadline = Now() + std::max(1.0f, cloudConnectTimeoutSeconds);
    engine::Task<bool> task = H::connectAndLoad();
    while (!task.IsCompleted() && Now() < deadline) {
        gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
        co_await engine::NextFrame{};
    }
    // A connect still running at the deadline is left to run on.
    bool ok = false;
    *connected = TryGetResult(task, ok) && ok && H::hasBridge && H::hasBridge() && H::isCloudSaveReady &&
                 H::isCloudSaveReady() && !PP::IsReadFrozen() && !PP::IsWriteFrozen();
}

// Signs in to an existing account and sorts the outcome by priority: no usable result, an open
// save conflict, a refused sign-in, a required restart, then success. The flag stays false on each
// failure, with a screen left up for the caller's next step.
engine::Routine Bootstrapper::RunExistingAccountFlow(std::shared_ptr<engine::AsyncOperation> loadOp,
                                                     std::shared_ptr<bool> resolved) {
    *resolved = false;
    SetCloudGateBusy("Opening Lumeon account sign in...");
    // Read before the sign-in starts, because the failure branches must know the earlier state: a
    // new player is put back to local play, while one who had opted in keeps that setting.
    const bool wasOptedIn = OptedIn();
    engine::Task<CloudSaveSignInResult> task = H::signInAuthoritative
                                                   ? H::signInAuthoritative(false)
                                                   : engine::Task<CloudSaveSignInResult>();
    gateShownProgress = 0;
    // Lives outside the loop, so what ShowSignInPrompt stores in it carries over from frame to
    // frame.
    std::string prompt;
    while (task.Valid() && !task.IsCompleted()) {
        gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
        ShowSignInPrompt(prompt, "Opening Lumeon account sign in...");
        co_await engine::NextFrame{};
    }
    CloudSaveSignInResult result;
    // Reached when the task faulted, was cancelled or never existed, so there is no message of its
    // own to show.
    if (!TryGetResult(task, result)) {
        if (!wasOptedIn) {
            if (H::setOptIn) H::setOptIn(false);
            if (H::setPromptDismissed) H::setPromptDismissed(true);
        }
        SetCloudGateAccountFailure(wasOptedIn, "Sign in failed. Use Cloud Save?");
        co_return;
    }
    // A device ahead of the cloud keeps its save until the player chooses; the sign-in then
    // answers with the choice still open.
    std::optional<CloudSaveAccountPreview> pending = H::pendingConflict ? H::pendingConflict() : std::nullopt;
    // An open conflict is checked before Success, since a sign-in can report failure merely
    // because the choice is still pending. Only a successful result that demands a restart goes
    // ahead of it.
    if (pending && !(result.Success && result.RestartRequired)) {
        co_await ResolveCloudSavePreview(loadOp, *pending, resolved);
        co_return;
    }
    if (!result.Success) {
        if (!wasOptedIn) {
            // The question counts as answered even though the prompt stays up.
            if (H::setOptIn) H::setOptIn(false);
            if (H::setPromptDismissed) H::setPromptDismissed(true);
        }
        SetCloudGateAccountFailure(wasOptedIn, result.Message);
        co_return;
    }
    if (result.RestartRequired) {
        SetCloudGateRestartRequired(result.Message);
        // The only way on is "Exit Game".
        gateShownProgress = 1;
        // This loop has no exit, so the gate never returns and the held scene is never activated
        // in this run.
        while (true) {
            gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
            co_await engine::NextFrame{};
        }
    }
    SetCloudGateBusy(result.Message);
    *resolved = true;
}

// Links an account, then hands the returned preview to the save choice, which sets the flag. If no
// usable preview comes back, the opt-in is cleared and the question is shown again.
engine::Routine Bootstrapper::RunLinkAccountFlow(std::shared_ptr<engine::AsyncOperation> loadOp,
                                                 std::shared_ptr<bool> resolved) {
    *resolved = false;
    SetCloudGateBusy("Opening Lumeon account link...");
    // The bridge is requested before the link begins, so that it is there for the link call.
    if (H::ensureBridge) H::ensureBridge();
    engine::Task<CloudSaveAccountPreview> task = H::beginLink ? H::beginLink() : engine::Task<CloudSaveAccountPreview>();
    gateShownProgress = 0;
    std::string prompt;
    while (task.Valid() && !task.IsCompleted()) {
        gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
        ShowSignInPrompt(prompt, "Opening Lumeon account link...");
        co_await engine::NextFrame{};
    }
    CloudSaveAccountPreview preview;
    const bool got = TryGetResult(task, preview);
    // An account that is already linked is turned away even if the preview reports success; its
    // message is then shown on the prompt.
    if (got && preview.Status != CloudSaveAccountFlowStatus::AccountAlreadyLinked && preview.Success()) {
        co_await ResolveCloudSavePreview(loadOp, preview, resolved);
        co_return;
    }
    if (H::setOptIn) H::setOptIn(false);
    SetCloudGateCloudSavePrompt(got ? preview.Message : "Account link failed. You can retry or play locally.");
}

// Lets the player pick a save in up to two stages, then completes the choice. Example: UseCloud on
// a pick that would overwrite sets the side and opens the confirm screen; a second press leaves
// the loop, while Back returns to the cards.
engine::Routine Bootstrapper::ResolveCloudSavePreview(std::shared_ptr<engine::AsyncOperation> loadOp,
                                                      CloudSaveAccountPreview preview, std::shared_ptr<bool> resolved) {
    *resolved = false;
    // The preview is a by-value parameter and so lives in the coroutine's frame, which keeps this
    // address valid across the waits below.
    SetCloudGateConflictChoice(&preview);
    gateChoice = Choice::None;
    gateShownProgress = 0;
    CloudSaveConflictChoice side = CloudSaveConflictChoice::UseLocal;
    bool confirming = false;
    while (true) {
        gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
        // One copy is tested by all branches, so a single press is handled by one branch only.
        // Clearing it in each branch stops the first press from also confirming the overwrite on
        // the next frame.
        const Choice picked = gateChoice;
        if (!confirming && (picked == Choice::UseLocal || picked == Choice::UseCloud)) {
            side = picked == Choice::UseLocal ? CloudSaveConflictChoice::UseLocal : CloudSaveConflictChoice::UseCloud;
            gateChoice = Choice::None;
            // Nothing would be lost on this side, so the confirm screen is skipped.
            if (!CloudSaveConflictVisuals::WouldOverwrite(&preview, side)) break;
            SetCloudGateOverwriteConfirm(&preview, side);
            confirming = true;
        } else if (!confirming && picked == Choice::Back) {
            gateChoice = Choice::None;
            // Backing out of the first stage gives up cloud save for now: the opt-in is cleared
            // and the flag stays false.
            if (H::setOptIn) H::setOptIn(false);
            SetCloudGateCloudSavePrompt(kAskText);
            co_return;
        } else if (confirming && (picked == Choice::UseLocal || picked == Choice::UseCloud)) {
            // Either save button confirms here. The side stays as picked in the first stage and is
            // not read from this press.
            gateChoice = Choice::None;
            break;
        } else if (confirming && picked == Choice::Back) {
            gateChoice = Choice::None;
            SetCloudGateConflictChoice(&preview);
            confirming = false;
        }
        co_await engine::NextFrame{};
    }
    SetCloudGateBusy(side == CloudSaveConflictChoice::UseLocal ? "Uploading this device save..." : "Loading cloud save...");
    engine::Task<bool> task = H::completeResolution ? H::completeResolution(side) : engine::Task<bool>();
    gateShownProgress = 0;
    // There is no deadline here, unlike in the connect: the loop waits until the upload or
    // download has ended.
    while (task.Valid() && !task.IsCompleted()) {
        gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
        co_await engine::NextFrame{};
    }
    // Completion must return true and the cloud save must also report ready; otherwise the prompt
    // comes back and the caller sees an unresolved flow.
    bool ok = false;
    *resolved = TryGetResult(task, ok) && ok && H::isCloudSaveReady && H::isCloudSaveReady();
    if (!*resolved) SetCloudGateCloudSavePrompt("Cloud Save setup failed. Use Cloud Save?");
}

// Holds the boot until the device is online and offers no local fallback. When already online it
// returns without building the gate's screens.
engine::Routine Bootstrapper::RunReleaseOnlineGate(std::shared_ptr<engine::AsyncOperation> loadOp) {
    if (HasInternetConnection()) {
        SetCloudGateVisible(false);
        co_return;
    }
    EnsureCloudGateUi();
    SetCloudGateVisible(true);
    gateShownProgress = 0;
    while (true) {
        if (HasInternetConnection()) {
            SetCloudGateBusy("Connection restored.");
            // One frame is given up so that the restored message can be drawn before the gate is
            // hidden.
            co_await engine::NextFrame{};
            SetCloudGateVisible(false);
            co_return;
        }
        SetCloudGateBusy("Internet connection required.\nReconnect to continue.");
        gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
        co_await engine::NextFrame{};
    }
}

// Clears a stale choice first, then waits for one of two. RetryCloud is consumed here because the
// caller simply loops, while LocalPlay stays set for the caller to act on.
engine::Routine Bootstrapper::WaitForRetryChoice(std::shared_ptr<engine::AsyncOperation> loadOp) {
    gateChoice = Choice::None;
    while (true) {
        if (gateChoice == Choice::LocalPlay) co_return;  // left for the caller
        if (gateChoice == Choice::RetryCloud) {
            gateChoice = Choice::None;
            co_return;
        }
        gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
        co_await engine::NextFrame{};
    }
}

// Leaves the accepted choice in gateChoice, so the caller reads it there and clears it. Other
// values are ignored, Back among them unless allowBack is set.
engine::Routine Bootstrapper::WaitForAccountChoice(std::shared_ptr<engine::AsyncOperation> loadOp, bool allowBack) {
    gateChoice = Choice::None;
    while (true) {
        const Choice c = gateChoice;
        if (c == Choice::LocalPlay || c == Choice::SignInExisting || c == Choice::LinkAccount ||
            (allowBack && c == Choice::Back))
            co_return;
        gateShownProgress = AdvanceShownProgress(loadOp, gateShownProgress);
        co_await engine::NextFrame{};
    }
}

void Bootstrapper::DisableCloudSaveForLocalBoot() {
    // Without the hook this does nothing, and the boot simply goes on with the local save.
    if (H::disableForLocalPlay) H::disableForLocalPlay();
}

bool Bootstrapper::HasInternetConnection() { return engine::Reachability::IsReachable(); }

void Bootstrapper::ExitGame() {
    // Saved before quitting is requested, so pending changes are committed while the program is
    // still running.
    PP::Save();
    engine::Application::Quit();
}
