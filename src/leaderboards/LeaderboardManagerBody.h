#pragma once
// The board client: the state and steps behind the face in leaderboards/LeaderboardManager.h.
// Included only by the leaderboards' own sources (and their tests and benchmarks).
//
// The class itself (LeaderboardManager.cpp) holds only its parts, its subscriptions to the
// run and the save slots, and the face's calls; it is every part's host. Its parts own their
// state and are handed what they need by call:
//   LeaderboardSignIn.h               the one client, start-up, the sign-in, the player's id and name
//   LeaderboardBoardPanel.h           the panel: pages, rows, the view switch, the refresh cycle, renaming
//   LeaderboardBossBuildRecorder.h    the boss fight's card tracking and the build snapshot
//   LeaderboardMetadataCodec.h        the build as score metadata and back (plain functions)
//   LeaderboardSpeedrunBrackets.h     the panel's speedrun brackets, their dropdown, header and clock
//   LeaderboardDiagnosticsReport.h    the "Copy Debug Info" button, the copying, the report and its lines
//   LeaderboardScoreSubmitter.h       scores, the block, catch-up, backfill, the markers, the status lines
//   LeaderboardEternalRewards.h       the eternal windows' rewards: the pending store, the claim, the resolving passes
//
// Everything runs on the main thread as routines on this component; a score that cannot be
// sent waits in the services client's queue (src/services) and goes later.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/save/SaveSlot.h"
#include "engine/core/Routine.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardBoardPanel.h"
#include "leaderboards/LeaderboardBossBuildRecorder.h"
#include "leaderboards/LeaderboardDiagnosticsReport.h"
#include "leaderboards/LeaderboardEternalRewards.h"
#include "leaderboards/LeaderboardManager.h"
#include "leaderboards/LeaderboardScoreSubmitter.h"
#include "leaderboards/LeaderboardSignIn.h"
#include "leaderboards/LeaderboardSpeedrunBrackets.h"

class ServicesClient;

class LeaderboardManagerBody final : public engine::Cloneable<LeaderboardManagerBody, LeaderboardManager>,
                                     public LeaderboardBoardPanel::Host,
                                     public LeaderboardBoardPanel::Controls,
                                     public LeaderboardSpeedrunBrackets::Host,
                                     public LeaderboardDiagnosticsReport::Host,
                                     public LeaderboardEternalRewards::Host,
                                     public LeaderboardScoreSubmitter::Host {
public:
    // Every board client is a LeaderboardManagerBody: the face has no other implementation.
    static LeaderboardManagerBody* Of(LeaderboardManager* manager) { return static_cast<LeaderboardManagerBody*>(manager); }
    static LeaderboardManagerBody* Running() { return Of(Instance); }
    using LeaderboardView = LeaderboardBoardPanel::LeaderboardView;

    // The settings to change in place (tests; the scene part assigns them whole).
    LeaderboardTuning& tuning() { return MutableTuning(); }

    // ---- the parts ----
    LeaderboardSignIn& signIn() { return signIn_; }
    const LeaderboardSignIn& signIn() const { return signIn_; }
    LeaderboardBoardPanel& boardPanel() { return boardPanel_; }
    const LeaderboardBoardPanel& boardPanel() const { return boardPanel_; }
    LeaderboardScoreSubmitter& submitter() { return submitter_; }
    const LeaderboardScoreSubmitter& submitter() const { return submitter_; }
    LeaderboardEternalRewards& eternalRewards() { return eternalRewards_; }
    const LeaderboardEternalRewards& eternalRewards() const { return eternalRewards_; }
    LeaderboardSpeedrunBrackets& brackets() { return brackets_; }
    const LeaderboardSpeedrunBrackets& brackets() const { return brackets_; }
    LeaderboardDiagnosticsReport& diagnostics() { return diagnostics_; }
    // The fight's build and the slot's snapshot of it.
    LeaderboardBossBuildRecorder& bossBuild() { return bossBuild_; }
    const LeaderboardBossBuildRecorder& bossBuild() const { return bossBuild_; }

    // ---- the face's calls ----
    void SubmitScore(int linearWorldNumber, bool refreshAfter) override;
    bool TryGetPendingEternalWaveReward(PendingEternalWaveReward& reward) override;
    bool ClaimPendingEternalWaveReward() override;
    std::optional<int> latestStandardRank() const override { return boardPanel_.latestStandardRank(); }
    std::optional<int> lastKnownStandardTotalPlayers() const override { return boardPanel_.lastKnownStandardTotalPlayers(); }
    bool TryGetCurrentStandardPageTier(RankTier& tier) const override {
        tier = boardPanel_.currentStandardPageTier().value_or(RankTier::Bronze);
        return boardPanel_.currentStandardPageTier().has_value();
    }
    void SetTierForRank(std::function<bool(int rank, RankTier& tier)> ranges) override {
        boardPanel_.SetTierForRank(std::move(ranges));
    }
    void BindPanel(LeaderboardUI* ui) override { boardPanel_.BindPanel(*this, ui); }
    LeaderboardBuildViewer* buildViewer() override { return boardPanel_.buildViewer(*this); }

    // ---- the parts' steps the client starts, and what tests and benchmarks drive ----
    bool IsOnline() const { return LeaderboardSignIn::IsOnline(); }
    bool ShouldShowLeaderboardDiagnostics() const {
        return Tuning().enableLeaderboardDiagnostics && Tuning().showLeaderboardDiagnosticsInRelease;
    }
    // Started at start-up, after a scene load and after a sign-in change.
    void TriggerCatchUpAndRefresh() { submitter_.TriggerCatchUpAndRefresh(*this); }
    bool ShouldBlockScoreSubmission() { return submitter_.ShouldBlockScoreSubmission(*this); }
    void SetSubmissionBlockedForTesting(bool blocked) { submitter_.SetSubmissionBlockedForTesting(*this, blocked); }
    std::string EternalWaveLeaderboardIdFor(const EternalWaveWindow& window) const {
        return LeaderboardScoreSubmitter::EternalWaveLeaderboardIdFor(Tuning(), window);
    }
    // A pass over the ended windows (at most one runs); on every board refresh.
    void ResolveEternalWaveRewards() { eternalRewards_.ResolveEternalWaveRewards(*this); }
    LeaderboardUI* panel() const { return boardPanel_.panel(); }
    void RefreshNow() { boardPanel_.RefreshNow(*this); }
    LeaderboardView boardView() const { return boardPanel_.boardView(); }
    // The rank screen's tabs switch the view; each switch fetches its board.
    void ShowProgressionLeaderboard() { boardPanel_.SetView(*this, LeaderboardView::Standard, true); }
    void ShowEternalWaveLeaderboard() { boardPanel_.SetView(*this, LeaderboardView::EternalWave, true); }

    // ---- the run's and the slots' events ----
    void HandleLeaderboardBossSpawned(int worldNumber);
    void HandleLeaderboardBossDefeated(int worldNumber);
    void HandleLeaderboardBossFightAborted();
    void HandleLeaderboardSaveSlotChanged(SaveSlot slot);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine StartupRoutine();
    void OnSignInChanged();
    engine::Routine EnsureServicesReady(std::shared_ptr<bool> ready) {
        return signIn_.EnsureLeaderboardServicesReady(Tuning(), std::move(ready));
    }

    // ---- LeaderboardBoardPanel::Host ----
    const LeaderboardTuning& PanelTuning() const override { return Tuning(); }
    LeaderboardManager& PanelFace() override { return *this; }
    LeaderboardSignIn& PanelSignIn() override { return signIn_; }
    LeaderboardScoreSubmitter& PanelScores() override { return submitter_; }
    LeaderboardScoreSubmitter::Host& PanelScoresHost() override { return *this; }
    void PanelBindDiagnostics(LeaderboardUI* ui) override;
    void PanelBindBrackets(LeaderboardUI* ui) override;
    void PanelViewShown(bool standard) override;
    void PanelResolveRewards() override { ResolveEternalWaveRewards(); }
    LeaderboardBuildViewer* PanelBuildViewer(bool create) override;
    engine::RoutineHandle StartPanelRoutine(engine::Routine routine) override;
    void StopPanelRoutine(engine::RoutineHandle& handle) override;
    // ---- LeaderboardBoardPanel::Controls ----
    void ShowBoardTab(LeaderboardView view) override { boardPanel_.SetView(*this, view, true); }
    LeaderboardView ShownBoardTab() const override { return boardPanel_.boardView(); }
    engine::Event<LeaderboardView>& BoardTabChanged() override { return boardPanel_.ViewChanged(); }
    bool PullRefresh() override {
        if (!IsAlive()) return false;
        RefreshNow();
        return true;
    }
    // ---- LeaderboardSpeedrunBrackets::Host ----
    LeaderboardUI* BracketPanel() const override { return panel(); }
    std::vector<SpeedrunLeaderboardDefinition>& BracketDefinitions() override { return MutableTuning().speedrunLeaderboards; }
    bool EternalViewShown() const override { return boardView() == LeaderboardView::EternalWave; }
    void ShowEternalHeaderAndTimer() override { boardPanel_.UpdateEternalWaveHeaderAndTimer(); }
    void ShowEternalView() override { boardPanel_.SetView(*this, LeaderboardView::EternalWave, false); }
    void RefreshShownBoard() override { RefreshNow(); }
    ServicesClient* BracketBoardReader() const override;
    void StartBracketRoutine(engine::Routine routine) override;
    // ---- LeaderboardDiagnosticsReport::Host ----
    bool DiagnosticsShown() const override { return ShouldShowLeaderboardDiagnostics(); }
    const LeaderboardTuning& DiagnosticsTuning() const override { return Tuning(); }
    const LeaderboardSignIn& DiagnosticsSignIn() const override { return signIn_; }
    const LeaderboardBoardPanel& DiagnosticsPanel() const override { return boardPanel_; }
    const LeaderboardScoreSubmitter& DiagnosticsScores() const override { return submitter_; }
    bool DiagnosticsRewardsResolving() const override { return eternalRewards_.eternalWaveResolveInProgress(); }
    engine::Routine EnsureDiagnosticsServicesReady(std::shared_ptr<bool> ready) override {
        return EnsureServicesReady(std::move(ready));
    }
    void NoteDiagnosticsCopy(std::string outcome) override;
    engine::RoutineHandle StartDiagnosticsRoutine(engine::Routine routine) override;
    void StopDiagnosticsRoutine(engine::RoutineHandle& handle) override;
    // ---- LeaderboardEternalRewards::Host ----
    const LeaderboardTuning& RewardTuning() const override { return Tuning(); }
    bool RewardsMayAsk() const override;
    engine::Routine EnsureRewardServicesReady(std::shared_ptr<bool> ready) override {
        return EnsureServicesReady(std::move(ready));
    }
    ServicesClient* RewardsApi() const override { return LeaderboardSignIn::LeaderboardApi(); }
    std::string RewardBoardFor(const EternalWaveWindow& window) const override { return EternalWaveLeaderboardIdFor(window); }
    void StartRewardsRoutine(engine::Routine routine) override;
    void RewardsChanged() override { OnEternalWaveRewardStateChanged().Raise(); }
    // ---- LeaderboardScoreSubmitter::Host ----
    LeaderboardTuning& SubmitTuning() override { return MutableTuning(); }
    bool SubmitterActive() const override { return !signIn_.duplicate(); }
    bool SubmitInitialised() const override { return signIn_.initialised(); }
    bool SubmitOnline() const override { return IsOnline(); }
    engine::Routine EnsureSubmitServicesReady(std::shared_ptr<bool> ready) override {
        return EnsureServicesReady(std::move(ready));
    }
    ServicesClient* SubmitApi() const override { return LeaderboardSignIn::LeaderboardApi(); }
    LeaderboardBossBuildRecorder& SubmitBuild() override { return bossBuild_; }
    void StartSubmitRoutine(engine::Routine routine) override;
    void RefreshBoards() override { RefreshNow(); }
    void ShowBoardsOffline() override { boardPanel_.ShowOfflineState(*this); }

    LeaderboardSignIn signIn_;
    LeaderboardBossBuildRecorder bossBuild_;
    LeaderboardBoardPanel boardPanel_;
    LeaderboardSpeedrunBrackets brackets_;
    LeaderboardDiagnosticsReport diagnostics_;
    LeaderboardEternalRewards eternalRewards_;
    LeaderboardScoreSubmitter submitter_;
    engine::Subscription bossSpawnedSub_, bossDefeatedSub_, gameOverSub_, slotChangedSub_;
};
