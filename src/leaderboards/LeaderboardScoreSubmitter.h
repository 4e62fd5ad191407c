#pragma once
// The board client's scores: whether they may go at all (the permanent block and the test
// flag), each won boss wave to its board with the fight's build (the standard board, the
// running eternal window's weekday board, the speedrun bracket), the retry without the
// build, the read-back, the catch-up of a board that lost a score, the own entry's build
// sent again, the progress markers, and the status lines of every kind of attempt. A score
// that cannot be sent waits in the services client's queue (src/services) and goes later.
// Owned by the board client, its Host; included only by the leaderboards' own sources.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/save/SaveSlot.h"
#include "app/save/SaveTable.h"
#include "engine/core/Routine.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardBossBuildRecorder.h"
#include "leaderboards/LeaderboardMetadataCodec.h"
#include "leaderboards/LeaderboardSpeedrunBrackets.h"
#include "leaderboards/LeaderboardTuning.h"
#include "services/ServicesRecords.h"

class ServicesClient;

class LeaderboardScoreSubmitter {
public:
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

    static constexpr int INITIAL_SCORE = 1;
    static constexpr int64_t SPEEDRUN_SCORE_BASE_MS = LeaderboardSpeedrunBrackets::SPEEDRUN_SCORE_BASE_MS;

    class Host {
    public:
        // The block's test flag is a setting the test boost switches.
        virtual LeaderboardTuning& SubmitTuning() = 0;
        // The one client (a second one sends nothing).
        virtual bool SubmitterActive() const = 0;
        virtual bool SubmitInitialised() const = 0;
        virtual bool SubmitOnline() const = 0;
        virtual engine::Routine EnsureSubmitServicesReady(std::shared_ptr<bool> ready) = 0;
        virtual ServicesClient* SubmitApi() const = 0;
        // The fight's build a score carries.
        virtual LeaderboardBossBuildRecorder& SubmitBuild() = 0;
        virtual void StartSubmitRoutine(engine::Routine routine) = 0;
        // The panel after a score: fresh pages, or the offline state.
        virtual void RefreshBoards() = 0;
        virtual void ShowBoardsOffline() = 0;

    protected:
        ~Host() = default;
    };

    // ---- submission block ----
    // Removes the permanent block: its keys in every form and the marker file.
    static void ClearPermanentSubmissionBlockForTesting(std::string_view source);
    static void PermanentlyBlockSubmissionsForTesting(std::string_view source);
    // The stored block, restored from the marker file when only the file is left.
    static bool HasPermanentSubmissionBlock();
    static bool HasPermanentSubmissionBlockPreference();
    void ClearPermanentSubmissionBlockOnReleaseStartupIfNeeded(Host& host);
    // Blocking needs allowReleaseLeaderboardSubmissionBlock; without it the flag is cleared.
    void SetSubmissionBlockedForTesting(Host& host, bool blocked);
    // Asked before every score submission.
    bool ShouldBlockScoreSubmission(Host& host);
    static bool IsScoreSubmissionBlockedForDiagnostics(const LeaderboardTuning& tuning);

    // ---- status lines (one per kind of attempt, "none" at first) ----
    struct StatusLines {
        std::string standardSubmit = "none", speedrunSubmit = "none", eternalSubmit = "none",
                    standardSelfFetch = "none", standardPageFetch = "none", standardCatchUp = "none",
                    eternalFetch = "none", diagnosticsCopy = "none", metadataBuild = "none";
    };
    const StatusLines& status() const { return status_; }
    // The panel's fetches and the diagnostics copy write theirs here too.
    StatusLines& statusLines() { return status_; }
    // "yyyy-MM-ddTHH:mm:ssZ" of the wall clock.
    static std::string DiagnosticsUtcNow();
    void RecordSubmitDiagnostic(std::string_view context, std::string_view leaderboardId, double score, bool success,
                                std::string_view detail);
    void RecordMetadataBuildDiagnostic(std::string_view status);
    // The note the build recorder leaves on the metadata line.
    LeaderboardBossBuildRecorder::Note MetadataBuildNote();

    // ---- scores ----
    // Never waits for the services: the score goes in a routine of the host.
    void SubmitScore(Host& host, int linearWorldNumber, bool refreshAfter);
    // Score 1 once per install, outside the eternal slot (the key is written first).
    void SubmitInitialScoreIfNeeded(Host& host);
    void RememberLocalStandardCompletedLinear(Host& host, int linearWorldNumber);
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
    void BackfillOwnBuildMetadata(Host& host, const std::string& leaderboardId, const BoardEntry& entry);
    engine::Routine TryBackfillOwnBossCardMetadata(Host& host, std::string leaderboardId, BoardEntry entry,
                                                   std::shared_ptr<bool> out);
    // The same for the running window's board: the window's keys and the build of the wave.
    engine::Routine TryBackfillOwnEternalWaveBossCardMetadata(Host& host, EternalWaveWindow window,
                                                              std::string leaderboardId, BoardEntry entry,
                                                              std::shared_ptr<bool> out);
    // Started at start-up, after a scene load and after a sign-in change; the boards refresh after.
    void TriggerCatchUpAndRefresh(Host& host);
    bool catchUpInProgress() const { return catchUpInProgress_; }
    bool eternalWaveCatchUpInProgress() const { return eternalWaveCatchUpInProgress_; }
    // The standard board's catch-up alone (the panel runs it before it reads the board).
    engine::Routine TryCatchUpStandard(Host& host, std::shared_ptr<bool> out);
    // The running window's board catches up with the eternal run's recorded progress.
    engine::Routine TryCatchUpActiveEternalWave(Host& host, EternalWaveWindow window, std::string board);

    // Eternal progress markers.
    void RecordEternalWaveBossCompleted(const LeaderboardTuning& tuning, int linearWorldNumber);
    static void RememberEternalWaveCompletedProgress(const EternalWaveWindow& window, std::string_view leaderboardId,
                                                     int linearWorldNumber);
    static void RememberEternalWaveSubmittedProgress(const EternalWaveWindow& window, std::string_view leaderboardId,
                                                     int linearWorldNumber);
    static int GetSavedEternalWaveCompletedLinear(const EternalWaveWindow& window);
    // The weekday board of a window type; empty for none.
    static std::string EternalWaveLeaderboardIdFor(const LeaderboardTuning& tuning, const EternalWaveWindow& window);
    // The window a score would go to now and its board; never an ended one.
    static bool TryGetEternalWaveSubmissionContext(const LeaderboardTuning& tuning, EternalWaveWindow& window,
                                                   std::string& leaderboardId);
    // "windowId", "slot", "startUtc", "endUtc" of a window.
    static LeaderboardMetadataMap BuildEternalWaveMetadata(const EternalWaveWindow& window);
    static std::string FormatEternalWaveWindowType(int type);

private:
    // What one add of a score came to.
    struct SubmitOutcome {
        bool ok = false;
        bool queued = false;  // not answered yet: the services client sends it later
        ServiceFailure failure;
    };
    engine::Routine SubmitScoreRoutine(Host& host, int linear, bool refreshAfter);
    engine::Routine SubmitEternalWaveScore(Host& host, int linear, std::shared_ptr<bool> done);
    static int GetEternalWaveCatchUpScore(const EternalWaveWindow& window);
    engine::Routine AddPlayerScoreWithMetadata(Host& host, std::string leaderboardId, double score, int linearWorldNumber,
                                               bool retryWithoutMetadata, std::string context,
                                               std::shared_ptr<SubmitOutcome> out);
    engine::Routine AddPlayerScoreWithOptionalMetadataRetry(Host& host, std::string leaderboardId, double score,
                                                            std::string metadata, std::string context,
                                                            bool retryWithoutMetadata,
                                                            std::shared_ptr<SubmitOutcome> out);
    engine::Routine TryFetchStandardRemoteScore(Host& host, std::string context, std::shared_ptr<std::optional<int>> out);
    engine::Routine TryConfirmStandardSubmittedScore(Host& host, int attempted, std::string context,
                                                     std::shared_ptr<bool> out);
    engine::Routine CatchUpAndRefreshRoutine(Host& host);
    engine::Routine SubmitSpeedrunScore(Host& host, SpeedrunLeaderboardDefinition bracket, double score,
                                        int linearWorldNumber, std::shared_ptr<bool> done);
    // A speedrun score for the win, when one is due; null when none.
    std::shared_ptr<bool> SubmitSpeedrunIfNeeded(Host& host, int worldNumber);
    static void LogLeaderboardSubmitException(std::string_view context, std::string_view leaderboardId, double score,
                                              const ServiceFailure& failure, const std::string& metadata);
    static std::string FormatLeaderboardValidationDetails(const ServiceFailure& failure);

    bool releaseSubmissionBlockWarningLogged_ = false;
    bool permanentSubmissionBlockWarningLogged_ = false;
    bool catchUpInProgress_ = false;
    bool eternalWaveCatchUpInProgress_ = false;
    StatusLines status_;
};
