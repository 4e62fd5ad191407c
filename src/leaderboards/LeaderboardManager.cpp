/*
 * Hosts the board client's parts and connects them to the run, the save slots and the panel. Awake
 * claims the single instance, Start launches a routine that signs in, loads the player and the
 * slot's build, then either shows the offline state or submits and refreshes. Boss events feed the
 * build recorder and, in the eternal slot, the score submitter. Update drives the timers and
 * watches for a change of sign-in. The parts call back through the host methods at the end, which
 * mostly forward to a sibling part or start a routine on this component.
 */
#include "leaderboards/LeaderboardManagerBody.h"

#include <string>

#include "app/save/GameResetter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardResetHooks.h"
#include "leaderboards/LeaderboardUI.h"
#include "state/RunView.h"

namespace {

using LB = LeaderboardManagerBody;
using Submitter = LeaderboardScoreSubmitter;

const MyGame::SaveTable<> saves(
    "Leaderboard",
    {Submitter::PermanentSubmissionBlockKey, Submitter::PermanentSubmissionBlockSourceKey, Submitter::InitialScoreKey, LeaderboardSignIn::PlayerNameKey,
     Submitter::StandardBestCompletedLinearKey, Submitter::LastSubmittedLinearKey,
     MyGame::SaveKeyFamily{Submitter::LastSubmittedLinearPrefix, MyGame::SaveType::Int},
     MyGame::SaveKeyFamily{LeaderboardBossBuildRecorder::LastBossCardMetadataKey, MyGame::SaveType::Text}, Submitter::EwCompletedWindowKey,
     Submitter::EwCompletedLinearKey, Submitter::EwCompletedLeaderboardKey, Submitter::EwSubmittedWindowKey, Submitter::EwSubmittedLinearKey,
     Submitter::EwSubmittedLeaderboardKey,
     // The eternal rewards of ended windows, under today's and earlier builds' names.
     MyGame::SaveKeyFamily{"ew_reward_", MyGame::SaveType::Record, MyGame::SaveScope::Global},
     MyGame::SaveKeyFamily{"ew.reward.", MyGame::SaveType::Record, MyGame::SaveScope::Global},
     // Every eternal score marker is shared by both slots, not only the six above.
     MyGame::SaveKeyFamily{"ew_score_", MyGame::SaveType::Text, MyGame::SaveScope::Global}});

}  // namespace

// The subscriptions are static so that they outlive this call. Neither handler captures a manager:
// the first works without one, the second does nothing while no instance exists.
void SubscribeLeaderboardToResetPanel() {
    static engine::Subscription progressReset, testBoost;
    progressReset = GameResetter::OnProgressReset().Subscribe(
        [] { LeaderboardScoreSubmitter::ClearPermanentSubmissionBlockForTesting("GameResetter.ResetGameProgress"); });
    testBoost = GameResetter::OnTestBoostBlockChanged().Subscribe([](bool enabled) {
        if (LeaderboardManagerBody::Instance) LeaderboardManagerBody::Running()->SetSubmissionBlockedForTesting(enabled);
    });
}

// ---- the boss fight's build ----

void LeaderboardManagerBody::HandleLeaderboardBossSpawned(int worldNumber) { bossBuild_.StartBossCardTracking(worldNumber); }

// The eternal record is written only when the current slot is the eternal one. The build tracking
// ends as a win in either slot, with the world just beaten.
void LeaderboardManagerBody::HandleLeaderboardBossDefeated(int worldNumber) {
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) submitter_.RecordEternalWaveBossCompleted(Tuning(), worldNumber);
    bossBuild_.StopBossCardTracking(true, worldNumber, Tuning().bossCardMajorityThreshold);
}

// An aborted fight stops the tracking as not won, so the world number is a plain 0 and names no
// world.
void LeaderboardManagerBody::HandleLeaderboardBossFightAborted() {
    bossBuild_.StopBossCardTracking(false, 0, Tuning().bossCardMajorityThreshold);
}

// The argument is ignored: the recorder reads the current slot itself. The build on display is
// hidden because it may belong to the slot just left.
void LeaderboardManagerBody::HandleLeaderboardSaveSlotChanged(SaveSlot) {
    bossBuild_.ReloadForCurrentSlot();
    boardPanel_.HideBuild(*this);
}

// ---- life ----

LeaderboardManager* LeaderboardManager::Create() {
    return engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
}

void LeaderboardManagerBody::Awake() {
    // A component that loses the claim is only marked here. Start, OnEnable, Update and OnDestroy
    // test that mark and return early, so a duplicate neither listens to the run nor gives up the
    // real instance.
    if (!ClaimInstance()) {
        signIn_.MarkDuplicate();
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
}

void LeaderboardManagerBody::Start() {
    if (signIn_.duplicate()) return;
    StartRoutine(StartupRoutine());
}

engine::Routine LeaderboardManagerBody::StartupRoutine() {
    submitter_.ClearPermanentSubmissionBlockOnReleaseStartupIfNeeded(*this);
    co_await signIn_.EnsureFallbackAuth(Tuning());
    signIn_.LoadPlayer();
    bossBuild_.LoadForCurrentSlot();
    // Read once, after the sign-in attempt, so that the state recorded by MarkStarted and the
    // branch below cannot disagree.
    const bool online = IsOnline();
    signIn_.MarkStarted(online);
    // Binding comes before the offline exits, so a panel that is already there gets wired whether
    // or not the services answer.
    if (LeaderboardUI* ui = panel()) BindPanel(ui);
    if (!online) {
        boardPanel_.ShowOfflineState(*this);
        co_return;
    }
    // The awaited routine reports through this shared flag. It starts false, so a routine that
    // ends without setting it counts as not ready.
    auto ready = std::make_shared<bool>(false);
    co_await EnsureServicesReady(ready);
    if (!*ready) {
        boardPanel_.ShowOfflineState(*this);
        co_return;
    }
    submitter_.SubmitInitialScoreIfNeeded(*this);
    TriggerCatchUpAndRefresh();
}

// The handlers capture this, so the subscriptions must not outlive the enabled component;
// OnDisable clears all four.
void LeaderboardManagerBody::OnEnable() {
    if (signIn_.duplicate()) return;
    bossSpawnedSub_ = RunView::OnBossSpawned().Subscribe([this](int w) { HandleLeaderboardBossSpawned(w); });
    bossDefeatedSub_ = RunView::OnBossDefeated().Subscribe([this](int w) { HandleLeaderboardBossDefeated(w); });
    gameOverSub_ = RunView::OnGameOverTriggered().Subscribe([this] { HandleLeaderboardBossFightAborted(); });
    slotChangedSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot s) { HandleLeaderboardSaveSlotChanged(s); });
}

void LeaderboardManagerBody::OnDisable() {
    bossSpawnedSub_ = {};
    bossDefeatedSub_ = {};
    gameOverSub_ = {};
    slotChangedSub_ = {};
    // With the subscriptions gone, no defeat or game-over event could end a fight in progress, so
    // it is closed here as not won.
    bossBuild_.StopBossCardTracking(false, 0, Tuning().bossCardMajorityThreshold);
}

void LeaderboardManagerBody::Update() {
    if (signIn_.duplicate()) return;
    // Frame time is added only while a fight is tracked, so time between fights does not count
    // towards the cards.
    if (bossBuild_.bossCardTrackingActive()) bossBuild_.AccumulateEquippedCards(engine::Time::deltaTime());
    if (panel()) brackets_.UpdateSpeedrunTimerUI(*this);
    boardPanel_.TickRenameCooldown(*this, engine::Time::deltaTime());
    // A pass that met an unanswered request asks again, backing off.
    eternalRewards_.RetryIfDue(*this, engine::Time::timeAsDouble());
    // The services client signs in by itself; the boards follow it in.
    if (signIn_.OnlineChanged()) OnSignInChanged();
}

// Reached from Update when the online state flips, in either direction. The player id is refreshed
// before the panel is bound again, so the binding works with the current one.
void LeaderboardManagerBody::OnSignInChanged() {
    signIn_.RefreshPlayerId();
    if (LeaderboardUI* ui = panel()) BindPanel(ui);  // the buttons follow the sign-in
    if (IsOnline()) {
        // Must precede the trigger below, since the request applies to the next refresh.
        boardPanel_.NavigateToPlayerOnNextRefresh();
        TriggerCatchUpAndRefresh();
    } else {
        // Stopped first, so that a refresh still under way does not draw over the offline state.
        boardPanel_.StopRefreshRoutine(*this);
        boardPanel_.ShowOfflineState(*this);
    }
}


void LeaderboardManagerBody::OnDestroy() {
    if (signIn_.duplicate()) return;
    ReleaseInstance();
}

// ---- the eternal rewards' host ----

bool LeaderboardManagerBody::RewardsMayAsk() const { return !signIn_.duplicate() && signIn_.initialised() && IsOnline(); }

void LeaderboardManagerBody::StartRewardsRoutine(engine::Routine routine) { StartRoutine(std::move(routine)); }

bool LeaderboardManagerBody::TryGetPendingEternalWaveReward(PendingEternalWaveReward& reward) {
    return LeaderboardEternalRewards::TryGetPendingEternalWaveReward(reward);
}

// Listeners are told only when something was paid; a call that finds nothing waiting returns false
// and raises no event.
bool LeaderboardManagerBody::ClaimPendingEternalWaveReward() {
    const bool paid = LeaderboardEternalRewards::ClaimPendingEternalWaveReward();
    if (paid) OnEternalWaveRewardStateChanged().Raise();
    return paid;
}

// ---- the score submitter's host ----

void LeaderboardManagerBody::SubmitScore(int linearWorldNumber, bool refreshAfter) {
    submitter_.SubmitScore(*this, linearWorldNumber, refreshAfter);
}

void LeaderboardManagerBody::StartSubmitRoutine(engine::Routine routine) { StartRoutine(std::move(routine)); }

// ---- the panel's host ----

void LeaderboardManagerBody::PanelBindDiagnostics(LeaderboardUI* ui) {
    // A null panel means unbinding, which removes the button.
    if (ui) diagnostics_.EnsureLeaderboardDiagnosticsButton(*this, ui);
    else diagnostics_.DestroyLeaderboardDiagnosticsButton(*this);
}

void LeaderboardManagerBody::PanelBindBrackets(LeaderboardUI* ui) {
    brackets_.BindDropdown(*this, ui);
    brackets_.InitializeSpeedrunConfig(*this, ui);
}

// The remembered clock is dropped for both views. Only the standard view then reads its chosen
// board and updates the timer at once, without waiting for the next Update.
void LeaderboardManagerBody::PanelViewShown(bool standard) {
    brackets_.ForgetShownClock();
    if (!standard) return;
    brackets_.ReadChosenSpeedrunBoard(*this);
    brackets_.UpdateSpeedrunTimerUI(*this);
}

// An existing viewer is reused, so repeated calls do not add a second one. With create false and
// no viewer yet, the result is null.
LeaderboardBuildViewer* LeaderboardManagerBody::PanelBuildViewer(bool create) {
    LeaderboardBuildViewer* viewer = GetComponent<LeaderboardBuildViewer>();
    return viewer || !create ? viewer : gameObject()->AddComponent<LeaderboardBuildViewer>();
}

engine::RoutineHandle LeaderboardManagerBody::StartPanelRoutine(engine::Routine routine) { return StartRoutine(std::move(routine)); }

void LeaderboardManagerBody::StopPanelRoutine(engine::RoutineHandle& handle) { StopRoutine(handle); }

// Null while no client exists, so callers have to check before use.
LeaderboardBoardPanel::Controls* LeaderboardBoardPanel::Controls::Running() {
    return LeaderboardManagerBody::Instance ? LeaderboardManagerBody::Running() : nullptr;
}

// ---- the speedrun brackets' host ----

ServicesClient* LeaderboardManagerBody::BracketBoardReader() const {
    // Null until start-up has finished and the player is online; the condition is checked afresh
    // on each call.
    return signIn_.initialised() && IsOnline() ? LeaderboardSignIn::LeaderboardApi() : nullptr;
}

// The handle is dropped, so the brackets cannot stop this routine later, unlike the panel and
// diagnostics routines, whose handles are returned.
void LeaderboardManagerBody::StartBracketRoutine(engine::Routine routine) { StartRoutine(std::move(routine)); }

// ---- the diagnostics report's host ----

void LeaderboardManagerBody::NoteDiagnosticsCopy(std::string outcome) {
    // Replaces the previous line, so only the latest copy's outcome is kept, behind its UTC time.
    submitter_.statusLines().diagnosticsCopy = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " " + outcome;
}

engine::RoutineHandle LeaderboardManagerBody::StartDiagnosticsRoutine(engine::Routine routine) { return StartRoutine(std::move(routine)); }

void LeaderboardManagerBody::StopDiagnosticsRoutine(engine::RoutineHandle& handle) { StopRoutine(handle); }
