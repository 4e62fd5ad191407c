#pragma once
// The board client: the state and steps behind the face in leaderboards/LeaderboardManager.h.
// Included only by the leaderboards' own sources (and their tests and benchmarks).
//
// The class is split by concern over several sources:
//   LeaderboardManager.cpp            start-up, sign-in gate, submission block, status lines
//   LeaderboardSubmission.cpp         scores, the retry without metadata, probes, catch-up
//   LeaderboardBoards.cpp             the panel
//   LeaderboardDiagnostics.cpp        the diagnostics report's lines about the client
//
// Its parts own their state and are handed what they need by call:
//   LeaderboardBossBuildRecorder.h    the boss fight's card tracking and the build snapshot
//   LeaderboardMetadataCodec.h        the build as score metadata and back (plain functions)
//   LeaderboardSpeedrunBrackets.h     the panel's speedrun brackets, their dropdown, header and clock
//   LeaderboardDiagnosticsReport.h    the "Copy Debug Info" button, the copying, the report's line format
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
                                     public LeaderboardEternalRewards::Host {
public:
    // Every board client is a LeaderboardManagerBody: the face has no other implementation.
    static LeaderboardManagerBody* Of(LeaderboardManager* manager) { return static_cast<LeaderboardManagerBody*>(manager); }
    static LeaderboardManagerBody* Running() { return Of(Instance); }

    // ---- save keys ----
    static constexpr MyGame::SaveKey<int> PermanentSubmissionBlockKey{"lb.permanentSubmissionBlock", 0};
    static constexpr MyGame::SaveKey<std::string_view> PermanentSubmissionBlockSourceKey{
        "lb.permanentSubmissionBlockSource", "unknown"};
    static constexpr std::string_view PermanentSubmissionBlockFileName = "leaderboard_submit_blocked.flag";
    // The raw names under which the block has been kept: unscoped, normal slot, eternal slot.
    static constexpr std::array<std::string_view, 6> PermanentSubmissionBlockPreferenceKeys = {
        PermanentSubmissionBlockKey,            PermanentSubmissionBlockSourceKey,
        "save_lb_permanentSubmissionBlock",     "save_lb_permanentSubmissionBlockSource",
        "save_eternal_lb_permanentSubmissionBlock", "save_eternal_lb_permanentSubmissionBlockSource"};
    static constexpr std::array<std::string_view, 3> PermanentSubmissionBlockFlagPreferenceKeys = {
        "lb.permanentSubmissionBlock", "save_lb_permanentSubmissionBlock", "save_eternal_lb_permanentSubmissionBlock"};
    static constexpr MyGame::SaveKey<int> InitialScoreKey{"lb.initialScore", 0, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<std::string_view> PlayerNameKey{"playerName", "", MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<int> StandardBestCompletedLinearKey{"lb.standardBestCompletedLinear", 0};
    static constexpr MyGame::SaveKey<int> LastSubmittedLinearKey{"lb.lastSubmittedLinear", 0};
    static constexpr std::string_view LastSubmittedLinearPrefix = "lb.lastSubmittedLinear.";
    static constexpr MyGame::SaveKey<std::string_view> EwCompletedWindowKey{"ew_score_completed_window", "",
                                                                            MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<int> EwCompletedLinearKey{"ew_score_completed_linear", 0, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<std::string_view> EwCompletedLeaderboardKey{"ew_score_completed_lb", "",
                                                                                 MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<std::string_view> EwSubmittedWindowKey{"ew_score_submitted_window", "",
                                                                            MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<int> EwSubmittedLinearKey{"ew_score_submitted_linear", 0, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<std::string_view> EwSubmittedLeaderboardKey{"ew_score_submitted_lb", "",
                                                                                 MyGame::SaveScope::Global};
    static constexpr std::string_view WorldNumberKey = "WorldNumber";

    // ---- constants ----
    static constexpr int INITIAL_SCORE = 1;
    static constexpr size_t MAX_PLAYER_NAME_LEN = 12;
    static constexpr int64_t SPEEDRUN_SCORE_BASE_MS = LeaderboardSpeedrunBrackets::SPEEDRUN_SCORE_BASE_MS;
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

    // ---- submission block ----
    // Removes the permanent block: its keys in every form and the marker file.
    static void ClearPermanentSubmissionBlockForTesting(std::string_view source);
    static void PermanentlyBlockSubmissionsForTesting(std::string_view source);
    // The stored block, restored from the marker file when only the file is left.
    static bool HasPermanentSubmissionBlock();
    static bool HasPermanentSubmissionBlockPreference();
    // Blocking needs allowReleaseLeaderboardSubmissionBlock; without it the flag is cleared.
    void SetSubmissionBlockedForTesting(bool blocked);
    // Asked before every score submission.
    bool ShouldBlockScoreSubmission();
    bool IsScoreSubmissionBlockedForDiagnostics() const;
    bool ShouldShowLeaderboardDiagnostics() const {
        return enableLeaderboardDiagnostics && showLeaderboardDiagnosticsInRelease;
    }

    // ---- status lines (one per kind of attempt, "none" at first) ----
    struct StatusLines {
        std::string standardSubmit = "none", speedrunSubmit = "none", eternalSubmit = "none",
                    standardSelfFetch = "none", standardPageFetch = "none", standardCatchUp = "none",
                    eternalFetch = "none", diagnosticsCopy = "none", metadataBuild = "none";
    };
    const StatusLines& status() const { return status_; }
    // "yyyy-MM-ddTHH:mm:ssZ" of the wall clock.
    static std::string DiagnosticsUtcNow();
    void RecordSubmitDiagnostic(std::string_view context, std::string_view leaderboardId, double score, bool success,
                                std::string_view detail);
    void RecordMetadataBuildDiagnostic(std::string_view status);

    // ---- scores (LeaderboardSubmission.cpp) ----
    void SubmitScore(int linearWorldNumber, bool refreshAfter) override;
    void RememberLocalStandardCompletedLinear(int linearWorldNumber);
    static int GetLocalLinearWorld();
    static int GetLocalCompletedLinearWorld();
    static int GetLastSubmittedLinear(std::string_view leaderboardId);
    static void UpdateLastSubmittedLinear(int linearWorldNumber, std::string_view leaderboardId);
    static int GetLegacyLastSubmittedLinear();
    static std::string BuildLastSubmittedLinearKey(std::string_view leaderboardId);
    // A board score as a world: rounded half to even, never negative.
    static int RoundBoardScore(double score);
    static double SpeedrunScoreForElapsed(int64_t elapsedMs);
    // The own entry as a board read it: its build goes again when the board lacks it (once a
    // slot visit per board, player and world).
    void BackfillOwnBuildMetadata(const std::string& leaderboardId, const BoardEntry& entry);
    // Started at start-up, after a scene load and after a sign-in change.
    void TriggerCatchUpAndRefresh();
    bool catchUpInProgress() const { return catchUpInProgress_; }

    // Eternal progress markers.
    void RecordEternalWaveBossCompleted(int linearWorldNumber);
    static void RememberEternalWaveCompletedProgress(const EternalWaveWindow& window, std::string_view leaderboardId,
                                                     int linearWorldNumber);
    static void RememberEternalWaveSubmittedProgress(const EternalWaveWindow& window, std::string_view leaderboardId,
                                                     int linearWorldNumber);
    static int GetSavedEternalWaveCompletedLinear(const EternalWaveWindow& window);
    // The weekday board of a window type; empty for none.
    std::string EternalWaveLeaderboardIdFor(const EternalWaveWindow& window) const;

    // "windowId", "slot", "startUtc", "endUtc" of a window.
    static LeaderboardMetadataMap BuildEternalWaveMetadata(const EternalWaveWindow& window);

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
    static std::string FormatEternalWaveWindowType(int type);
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
    // The window a score would go to now and its board; never an ended one.
    bool TryGetEternalWaveSubmissionContext(EternalWaveWindow& window, std::string& leaderboardId) const;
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
    // The note the build recorder leaves on the diagnostics' metadata line.
    LeaderboardBossBuildRecorder::Note MetadataBuildNote();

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

    // What one add of a score came to.
    struct SubmitOutcome {
        bool ok = false;
        bool queued = false;  // not answered yet: the services client sends it later
        ServiceFailure failure;
    };

    engine::Routine StartupRoutine();
    engine::Routine EnsureFallbackAuth();
    engine::Routine EnsureLeaderboardServicesReady(std::shared_ptr<bool> ready);
    engine::Routine SubmitScoreRoutine(int linear, bool refreshAfter);
    engine::Routine SubmitEternalWaveScore(int linear, std::shared_ptr<bool> done);
    engine::Routine TryCatchUpActiveEternalWave(EternalWaveWindow window, std::string board);
    static int GetEternalWaveCatchUpScore(const EternalWaveWindow& window);
    engine::Routine AddPlayerScoreWithMetadata(std::string leaderboardId, double score, int linearWorldNumber,
                                               bool retryWithoutMetadata, std::string context,
                                               std::shared_ptr<SubmitOutcome> out);
    engine::Routine AddPlayerScoreWithOptionalMetadataRetry(std::string leaderboardId, double score,
                                                            std::string metadata, std::string context,
                                                            bool retryWithoutMetadata,
                                                            std::shared_ptr<SubmitOutcome> out);
    engine::Routine TryFetchStandardRemoteScore(std::string context, std::shared_ptr<std::optional<int>> out);
    engine::Routine TryConfirmStandardSubmittedScore(int attempted, std::string context, std::shared_ptr<bool> out);
    engine::Routine TryCatchUpStandard(std::shared_ptr<bool> out);
    engine::Routine CatchUpAndRefreshRoutine();
    engine::Routine SubmitSpeedrunScore(int bracketIndex, SpeedrunLeaderboardDefinition bracket, double score,
                                        int linearWorldNumber, std::shared_ptr<bool> done);
    engine::Routine TryBackfillOwnBossCardMetadata(std::string leaderboardId, BoardEntry entry,
                                                   std::shared_ptr<bool> out);
    // The same for the running window's board: the window's keys and the build of the wave.
    engine::Routine TryBackfillOwnEternalWaveBossCardMetadata(EternalWaveWindow window, std::string leaderboardId,
                                                              BoardEntry entry, std::shared_ptr<bool> out);
    // A speedrun score for the win, when one is due; null when none.
    std::shared_ptr<bool> SubmitSpeedrunIfNeeded(int worldNumber);
    void LogLeaderboardSubmitException(std::string_view context, std::string_view leaderboardId, double score,
                                       const ServiceFailure& failure, const std::string& metadata);
    static std::string FormatLeaderboardValidationDetails(const ServiceFailure& failure);
    void ClearPermanentSubmissionBlockOnReleaseStartupIfNeeded();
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
    bool releaseSubmissionBlockWarningLogged_ = false;
    bool permanentSubmissionBlockWarningLogged_ = false;
    bool catchUpInProgress_ = false;
    bool eternalWaveCatchUpInProgress_ = false;
    bool wasOnline_ = false;
    StatusLines status_;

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
    engine::Routine AppendStandardRemoteDiagnostics(std::shared_ptr<std::string> report);
    engine::Routine AppendEternalWaveRemoteDiagnostics(std::shared_ptr<std::string> report);
    engine::SubscriptionSet panelSubs_;
    engine::Subscription bossSpawnedSub_, bossDefeatedSub_, gameOverSub_, slotChangedSub_;
};
