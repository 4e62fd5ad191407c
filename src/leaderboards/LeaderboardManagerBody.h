#pragma once
// The board client: the state and steps behind the face in leaderboards/LeaderboardManager.h.
// Included only by the leaderboards' own sources (and their tests and benchmarks).
//
// The class is split by concern over several sources:
//   LeaderboardManager.cpp            start-up, the sign-in gate, the parts' hosts
//   LeaderboardBoards.cpp             the panel
//   LeaderboardDiagnostics.cpp        the diagnostics report's lines about the client
//
// Its parts own their state and are handed what they need by call:
//   LeaderboardBossBuildRecorder.h    the boss fight's card tracking and the build snapshot
//   LeaderboardMetadataCodec.h        the build as score metadata and back (plain functions)
//   LeaderboardSpeedrunBrackets.h     the panel's speedrun brackets, their dropdown, header and clock
//   LeaderboardDiagnosticsReport.h    the "Copy Debug Info" button, the copying, the report's line format
//   LeaderboardScoreSubmitter.h       scores, the block, catch-up, backfill, the markers, the status lines
//   LeaderboardEternalRewards.h       the eternal windows' rewards: the pending store, the claim, the resolving passes
//
// Everything runs on the main thread as routines on this component; a score that cannot be
// sent waits in the services client's queue (src/services) and goes later.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/save/SaveSlot.h"
#include "app/save/SaveTable.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"
#include "eternal/EternalWaveSchedule.h"
#include "cards/SoulCardTypes.h"
#include "leaderboards/LeaderboardBossBuildRecorder.h"
#include "leaderboards/LeaderboardBossCardMetadata.h"
#include "leaderboards/LeaderboardDiagnosticsReport.h"
#include "leaderboards/LeaderboardEternalRewards.h"
#include "leaderboards/LeaderboardScoreSubmitter.h"
#include "leaderboards/LeaderboardMetadataCodec.h"
#include "leaderboards/LeaderboardSpeedrunBrackets.h"
#include "leaderboards/LeaderboardManager.h"
#include "services/ServicesRecords.h"

class LeaderboardRowUI;
namespace engine {
class GameObject;
class Label;
class RectTransform;
class ScrollView;
}  // namespace engine
class ServicesClient;

class LeaderboardManagerBody final : public engine::Cloneable<LeaderboardManagerBody, LeaderboardManager>,
                                     public LeaderboardSpeedrunBrackets::Host,
                                     public LeaderboardDiagnosticsReport::Host,
                                     public LeaderboardEternalRewards::Host,
                                     public LeaderboardScoreSubmitter::Host {
public:
    // Every board client is a LeaderboardManagerBody: the face has no other implementation.
    static LeaderboardManagerBody* Of(LeaderboardManager* manager) { return static_cast<LeaderboardManagerBody*>(manager); }
    static LeaderboardManagerBody* Running() { return Of(Instance); }

    static constexpr MyGame::SaveKey<std::string_view> PlayerNameKey{"playerName", "", MyGame::SaveScope::Global};
    static constexpr size_t MAX_PLAYER_NAME_LEN = 12;
    // Which board the rank screen's board panel shows.
    enum class LeaderboardView { Standard, EternalWave };

    bool initialised() const { return initialised_; }
    const std::optional<std::string>& playerId() const { return playerId_; }
    const std::string& playerName() const { return playerName_; }
    bool fallbackSignedIn() const { return fallbackSignedIn_; }

    // ---- sign-in and readiness ----
    // Signed in for the boards (the cloud path is paused in this build).
    bool IsOnline() const;
    bool HasAuthenticatedLeaderboardSession(std::string* playerId = nullptr) const;
    // The services client, or none before it exists.
    ServicesClient* LeaderboardApi() const;

    bool ShouldShowLeaderboardDiagnostics() const {
        return enableLeaderboardDiagnostics && showLeaderboardDiagnosticsInRelease;
    }

    // ---- scores, the block and the status lines (the part; the body is its host) ----
    void SubmitScore(int linearWorldNumber, bool refreshAfter) override;
    LeaderboardScoreSubmitter& submitter() { return submitter_; }
    const LeaderboardScoreSubmitter& submitter() const { return submitter_; }
    // Started at start-up, after a scene load and after a sign-in change.
    void TriggerCatchUpAndRefresh() { submitter_.TriggerCatchUpAndRefresh(*this); }
    bool ShouldBlockScoreSubmission() { return submitter_.ShouldBlockScoreSubmission(*this); }
    void SetSubmissionBlockedForTesting(bool blocked) { submitter_.SetSubmissionBlockedForTesting(*this, blocked); }
    std::string EternalWaveLeaderboardIdFor(const EternalWaveWindow& window) const {
        return LeaderboardScoreSubmitter::EternalWaveLeaderboardIdFor(Tuning(), window);
    }

    // ---- eternal-wave rewards (the part; the body is its host) ----
    bool TryGetPendingEternalWaveReward(PendingEternalWaveReward& reward) override;
    bool ClaimPendingEternalWaveReward() override;
    LeaderboardEternalRewards& eternalRewards() { return eternalRewards_; }
    const LeaderboardEternalRewards& eternalRewards() const { return eternalRewards_; }
    // A pass over the ended windows (at most one runs); on every board refresh.
    void ResolveEternalWaveRewards() { eternalRewards_.ResolveEternalWaveRewards(*this); }

    // ---- the board panel (LeaderboardBoards.cpp) ----
    static constexpr int BUCKET_SIZE = 100;
    static constexpr float RenameCooldownSeconds = 300;
    void BindPanel(LeaderboardUI* ui) override;
    LeaderboardUI* panel() const;
    // Fresh pages now and the five-minute countdown from the start.
    void RefreshNow();
    void ShowOfflineState();
    void NavigateToPreviousPage();
    void NavigateToNextPage();
    void NavigateToFirstPage();
    void NavigateToLastPage();
    void NavigateToPlayer();
    int currentStandardPageIndex() const { return currentStandardPageIndex_; }
    const std::vector<engine::Ref<engine::GameObject>>& spawnedRows() const { return spawnedRows_; }
    const std::vector<engine::Ref<engine::GameObject>>& eternalRows() const { return speedrunRows_; }

    LeaderboardBuildViewer* buildViewer() override;
    void HideBuild();
    // Renaming: the first press opens the name field, the next sends the name; then 5 minutes of cooldown.
    void OnNameChangeButtonClicked();
    void SetRenameInputVisible(bool visible, bool force);
    bool renameInputVisible() const { return renameInputVisible_; }
    float renameCooldownRemaining() const { return renameCooldownRemaining_; }
    static std::string RenameButtonText(float cooldown, bool inputShown, const std::string& idle);
    // A page drawn as a fetch draws it (benchmarks and tests of the rows).
    void DrawStandardPageForBenchmark(const std::vector<BoardEntry>& entries, int offset);

    static int GetLastPageIndexFromTotal(int total);
    RankTier GetTierForRank(int rank) const;
    static RankTier GetTierForRankFallback(int rank);
    static std::string GetTierSpriteTag(RankTier tier);
    engine::Color GetLeagueColorForTier(RankTier tier) const;
    static std::string FormatStandardWorldScore(double score);
    static std::string FormatEternalWaveScore(double score);
    // The page's total when the services reported one.
    static std::optional<int> TryGetGlobalTotalFromPage(const BoardPage& page);
    static std::string FormatDuration(engine::TimeSpan span);
    static std::string FormatShortUtc(engine::DateTime utc);
    static std::string PlayersCountText(std::optional<int> count, bool online);
    static std::string CountdownText(float seconds);
    // The scroll position that puts the player's row about four rows below the top.
    static float ScrollToPlayerPosition(int index, int entries, float contentHeight, float viewportHeight);
    // The window the eternal view shows: active now, else the last ended one.
    static bool TryResolveEternalWaveWindowForDisplay(EternalWaveWindow& window, bool& active, engine::DateTime& now);
    static std::string EternalWaveHeaderText(const EternalWaveWindow* window, bool active);
    static std::string EternalWaveTimerText(const EternalWaveWindow* window, bool active, engine::DateTime now);

    // ---- speedrun brackets (the part; the body is its host) ----
    LeaderboardSpeedrunBrackets& brackets() { return brackets_; }
    const LeaderboardSpeedrunBrackets& brackets() const { return brackets_; }

    // ---- the diagnostics report (the button is the part's; the body writes the lines) ----
    LeaderboardDiagnosticsReport& diagnostics() { return diagnostics_; }
    void AppendAuthenticationDiagnostics(std::string& report) const;
    void AppendEternalWaveLocalDiagnostics(std::string& report) const;
    // The whole report (the probes ask the services).
    engine::Routine BuildLeaderboardDiagnosticsReport(std::shared_ptr<std::string> out);

    // ---- the boss fight's build (LeaderboardSnapshot.cpp) ----
    void HandleLeaderboardBossSpawned(int worldNumber);
    void HandleLeaderboardBossDefeated(int worldNumber);
    void HandleLeaderboardBossFightAborted();
    void HandleLeaderboardSaveSlotChanged(SaveSlot slot);
    // The fight's build and the slot's snapshot of it.
    LeaderboardBossBuildRecorder& bossBuild() { return bossBuild_; }
    const LeaderboardBossBuildRecorder& bossBuild() const { return bossBuild_; }

    // The rank screen's tabs switch the view; each switch fetches its board.
    void ShowProgressionLeaderboard() { SetView(LeaderboardView::Standard, true); }
    void ShowEternalWaveLeaderboard() { SetView(LeaderboardView::EternalWave, true); }
    void SetView(LeaderboardView view, bool refresh);
    LeaderboardView boardView() const { return boardView_; }
    // The panel's own view switch: each acts only on turning on, never while the code sets them.
    void OnStandardToggleChanged(bool isOn);
    void OnSpeedrunToggleChanged(bool isOn);
    // The two toggles follow the view without raising their handlers.
    void SyncViewToggleState();
    // After every view switch (the rank screen's tabs colour themselves by it).
    engine::Event<LeaderboardView> ViewChanged;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    // ---- LeaderboardSpeedrunBrackets::Host ----
    LeaderboardUI* BracketPanel() const override;
    std::vector<SpeedrunLeaderboardDefinition>& BracketDefinitions() override;
    bool EternalViewShown() const override;
    void ShowEternalHeaderAndTimer() override;
    void ShowEternalView() override;
    void RefreshShownBoard() override;
    ServicesClient* BracketBoardReader() const override;
    void StartBracketRoutine(engine::Routine routine) override;
    // ---- LeaderboardDiagnosticsReport::Host ----
    bool DiagnosticsShown() const override;
    engine::Routine WriteDiagnosticsReport(std::shared_ptr<std::string> out) override;
    void NoteDiagnosticsCopy(std::string outcome) override;
    engine::RoutineHandle StartDiagnosticsRoutine(engine::Routine routine) override;
    void StopDiagnosticsRoutine(engine::RoutineHandle& handle) override;
    // ---- LeaderboardEternalRewards::Host ----
    const LeaderboardTuning& RewardTuning() const override { return Tuning(); }
    bool RewardsMayAsk() const override;
    engine::Routine EnsureRewardServicesReady(std::shared_ptr<bool> ready) override {
        return EnsureLeaderboardServicesReady(std::move(ready));
    }
    ServicesClient* RewardsApi() const override { return LeaderboardApi(); }
    std::string RewardBoardFor(const EternalWaveWindow& window) const override { return EternalWaveLeaderboardIdFor(window); }
    void StartRewardsRoutine(engine::Routine routine) override;
    void RewardsChanged() override { OnEternalWaveRewardStateChanged.Raise(); }
    // ---- LeaderboardScoreSubmitter::Host ----
    LeaderboardTuning& SubmitTuning() override { return *this; }
    bool SubmitterActive() const override { return !duplicate_; }
    bool SubmitInitialised() const override { return initialised_; }
    bool SubmitOnline() const override { return IsOnline(); }
    engine::Routine EnsureSubmitServicesReady(std::shared_ptr<bool> ready) override {
        return EnsureLeaderboardServicesReady(std::move(ready));
    }
    ServicesClient* SubmitApi() const override { return LeaderboardApi(); }
    LeaderboardBossBuildRecorder& SubmitBuild() override { return bossBuild_; }
    void StartSubmitRoutine(engine::Routine routine) override;
    void RefreshBoards() override { RefreshNow(); }
    void ShowBoardsOffline() override { ShowOfflineState(); }

    engine::Routine StartupRoutine();
    engine::Routine EnsureFallbackAuth();
    engine::Routine EnsureLeaderboardServicesReady(std::shared_ptr<bool> ready);
    void LogLeaderboardServiceUnavailable();
    void OnSignInChanged();
    engine::Routine OnNameInputEndEdit(std::string newName);
    void UpdateRenameButtonLabel();
    engine::Routine AutoRefresh(bool immediate);
    engine::Routine FetchAndRedraw();
    engine::Routine FetchStandard();
    engine::Routine FetchEternalWave();
    // The window's archived version of its board: the page and one's own entry in it.
    engine::Routine FetchArchivedEternalWave(EternalWaveWindow window, std::string board);
    // The running window's live board, after its catch-up and the own build's backfill.
    engine::Routine FetchActiveEternalWave(EternalWaveWindow window, std::string board);
    engine::Routine ScrollToPlayerAfterFrame(std::vector<BoardEntry> entries);
    engine::Routine ScrollToTopAfterRefresh();
    void StartRefreshRoutine(bool immediate);
    void StopRefreshRoutine();
    void KeepVisibleInBothViews(LeaderboardUI& ui);
    void UpdateNavigationButtons();
    void UpdatePageRangeLabel();
    void UpdateCountdownUI(float seconds);
    void UpdateLeagueTierImages(std::optional<RankTier> tier);
    void SetPlayersCountLabel(std::optional<int> count);
    void UpdateEternalWaveHeaderAndTimer();
    void NotifyProgressionLeaderboardSnapshotChanged();
    void ClearRows(engine::ScrollView* scroll, std::vector<engine::Ref<engine::GameObject>>& rows);
    void Redraw(const std::vector<BoardEntry>& entries, int offset, const std::optional<BoardEntry>& own,
                engine::ScrollView* scroll, engine::RectTransform* ownParent,
                std::vector<engine::Ref<engine::GameObject>>& rows, bool eternalScores);
    engine::GameObject* SpawnRow(const BoardEntry& entry, engine::Transform* parent, bool own, bool even, int rank,
                                 bool underline, const RankTier* tier, bool eternalScore);
    // Back-off after a page the services did not answer: sooner than the countdown.
    void NotePageFetch(bool networkFailure);

    bool initialised_ = false;
    bool duplicate_ = false;
    std::optional<std::string> playerId_;
    std::string playerName_;
    bool fallbackSignedIn_ = false;
    bool leaderboardServiceUnavailableLogged_ = false;
    bool wasOnline_ = false;

    LeaderboardBossBuildRecorder bossBuild_;

    LeaderboardView boardView_ = LeaderboardView::Standard;
    engine::Ref<LeaderboardUI> ui_;
    int currentStandardPageIndex_ = 0;
    bool navigateToPlayerOnRefresh_ = true;
    bool scrollToPlayerAfterRedraw_ = false;
    bool pendingJumpToLastPage_ = false;
    double nextRefreshTime_ = 0;
    double pageRetryDelay_ = 0;
    engine::RoutineHandle refreshRoutine_;
    std::vector<engine::Ref<engine::GameObject>> spawnedRows_, speedrunRows_;
    int shownHeaderSecond_ = -1;
    bool renameInputVisible_ = false;
    bool renameSubmitRequested_ = false;
    float renameCooldownRemaining_ = 0;
    bool suppressViewToggleCallback_ = false;
    LeaderboardSpeedrunBrackets brackets_;
    LeaderboardDiagnosticsReport diagnostics_;
    LeaderboardEternalRewards eternalRewards_;
    LeaderboardScoreSubmitter submitter_;
    engine::Routine AppendStandardRemoteDiagnostics(std::shared_ptr<std::string> report);
    engine::Routine AppendEternalWaveRemoteDiagnostics(std::shared_ptr<std::string> report);
    engine::SubscriptionSet panelSubs_;
    engine::Subscription bossSpawnedSub_, bossDefeatedSub_, gameOverSub_, slotChangedSub_;
};
