#pragma once
// The board panel: the standard board in pages of 100 with its leagues, the eternal view of
// the weekday window, the view switch in the panel's header, the five-minute refresh cycle
// with its back-off, the rows (names escaped after their cuts), a row's build opening in the
// viewer, and renaming. Owned by the board client, which is its Host and is handed in on
// every call; included only by the leaderboards' own sources.
//
// The panel's own widgets (the rank screen's tabs, the pull to refresh) reach the running
// client's panel through Controls.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardScoreSubmitter.h"
#include "leaderboards/LeaderboardTuning.h"
#include "leaderboards/RankTier.h"
#include "services/ServicesRecords.h"

class LeaderboardBuildViewer;
class LeaderboardManager;
class LeaderboardSignIn;
class LeaderboardUI;
namespace engine {
class GameObject;
class RectTransform;
class ScrollView;
class Transform;
}  // namespace engine

class LeaderboardBoardPanel {
public:
    static constexpr int BUCKET_SIZE = 100;
    static constexpr float RenameCooldownSeconds = 300;
    // Which board the panel shows.
    enum class LeaderboardView { Standard, EternalWave };

    // What the panel uses of the board client, asked at each call.
    class Host {
    public:
        virtual const LeaderboardTuning& PanelTuning() const = 0;
        // The face, whose events other rooms follow.
        virtual LeaderboardManager& PanelFace() = 0;
        virtual LeaderboardSignIn& PanelSignIn() = 0;
        // The scores' catch-up and backfill run before a board is read; the fetches write their
        // status lines there too.
        virtual LeaderboardScoreSubmitter& PanelScores() = 0;
        virtual LeaderboardScoreSubmitter::Host& PanelScoresHost() = 0;
        // The diagnostics button follows the bound panel (none: it goes).
        virtual void PanelBindDiagnostics(LeaderboardUI* ui) = 0;
        // The speedrun brackets fill their dropdown for the bound panel.
        virtual void PanelBindBrackets(LeaderboardUI* ui) = 0;
        // A view was shown: the brackets draw their clock again (and read their board in the standard one).
        virtual void PanelViewShown(bool standard) = 0;
        // Every refresh also walks the ended eternal windows for their rewards.
        virtual void PanelResolveRewards() = 0;
        // The viewer of a row's build; made on first use when create is set.
        virtual LeaderboardBuildViewer* PanelBuildViewer(bool create) = 0;
        virtual engine::RoutineHandle StartPanelRoutine(engine::Routine routine) = 0;
        virtual void StopPanelRoutine(engine::RoutineHandle& handle) = 0;

    protected:
        ~Host() = default;
    };

    // The running client's panel as its widgets see it.
    class Controls {
    public:
        // The running client's, or none before it exists.
        static Controls* Running();
        // Switches the view and fetches its board.
        virtual void ShowBoardTab(LeaderboardView view) = 0;
        virtual LeaderboardView ShownBoardTab() const = 0;
        // After every view switch (the rank screen's tabs colour themselves by it).
        virtual engine::Event<LeaderboardView>& BoardTabChanged() = 0;
        // A pull at the top of a list: fresh pages now; false when the client is going away.
        virtual bool PullRefresh() = 0;

    protected:
        ~Controls() = default;
    };

    // ---- binding and views ----
    // Binds the panel of the scene just built; rebinding drops the old handlers.
    void BindPanel(Host& host, LeaderboardUI* ui);
    LeaderboardUI* panel() const { return ui_.get(); }
    void SetView(Host& host, LeaderboardView view, bool refresh);
    LeaderboardView boardView() const { return boardView_; }
    // The panel's own view switch: each acts only on turning on, never while the code sets them.
    void OnStandardToggleChanged(Host& host, bool isOn);
    void OnSpeedrunToggleChanged(Host& host, bool isOn);
    // The two toggles follow the view without raising their handlers.
    void SyncViewToggleState();
    engine::Event<LeaderboardView>& ViewChanged() { return viewChanged_; }

    // ---- the refresh cycle ----
    // Fresh pages now and the five-minute countdown from the start.
    void RefreshNow(Host& host);
    void StopRefreshRoutine(Host& host);
    void ShowOfflineState(Host& host);
    // The next standard page read goes to the player's own page and row.
    void NavigateToPlayerOnNextRefresh() { navigateToPlayerOnRefresh_ = scrollToPlayerAfterRedraw_ = true; }
    // The eternal view's header and clock (once a second).
    void UpdateEternalWaveHeaderAndTimer();

    // ---- pages ----
    void NavigateToPreviousPage(Host& host);
    void NavigateToNextPage(Host& host);
    void NavigateToFirstPage(Host& host);
    void NavigateToLastPage(Host& host);
    void NavigateToPlayer(Host& host);
    int currentStandardPageIndex() const { return currentStandardPageIndex_; }
    const std::vector<engine::Ref<engine::GameObject>>& spawnedRows() const { return spawnedRows_; }
    const std::vector<engine::Ref<engine::GameObject>>& eternalRows() const { return speedrunRows_; }
    // A page drawn as a fetch draws it (benchmarks and tests of the rows).
    void DrawStandardPageForBenchmark(Host& host, const std::vector<BoardEntry>& entries, int offset);

    // ---- a row's build ----
    LeaderboardBuildViewer* buildViewer(Host& host);
    void HideBuild(Host& host);

    // ---- renaming: the first press opens the name field, the next sends the name; then 5 minutes of cooldown ----
    void OnNameChangeButtonClicked(Host& host);
    void SetRenameInputVisible(Host& host, bool visible, bool force);
    // Every frame: the cooldown runs down and the button comes back after it.
    void TickRenameCooldown(Host& host, float deltaTime);
    bool renameInputVisible() const { return renameInputVisible_; }
    float renameCooldownRemaining() const { return renameCooldownRemaining_; }
    static std::string RenameButtonText(float cooldown, bool inputShown, const std::string& idle);

    // ---- the standard board as last read (the face hands these out) ----
    std::optional<int> latestStandardRank() const { return latestStandardRank_; }
    std::optional<int> lastKnownStandardTotalPlayers() const { return lastKnownStandardTotalPlayers_; }
    std::optional<RankTier> currentStandardPageTier() const { return currentStandardPageTier_; }
    void SetStandardPlacementForTesting(std::optional<int> rank, std::optional<int> total) {
        latestStandardRank_ = rank;
        lastKnownStandardTotalPlayers_ = total;
    }

    // ---- leagues and texts ----
    // The rank screen's placement ranges; the built-in table without.
    void SetTierForRank(std::function<bool(int rank, RankTier& tier)> ranges) { tierForRank_ = std::move(ranges); }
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

private:
    engine::Routine OnNameInputEndEdit(Host& host, std::string newName);
    void UpdateRenameButtonLabel(Host& host);
    engine::Routine AutoRefresh(Host& host, bool immediate);
    engine::Routine FetchAndRedraw(Host& host);
    engine::Routine FetchStandard(Host& host);
    engine::Routine FetchEternalWave(Host& host);
    // The window's archived version of its board: the page and one's own entry in it.
    engine::Routine FetchArchivedEternalWave(Host& host, EternalWaveWindow window, std::string board);
    // The running window's live board, after its catch-up and the own build's backfill.
    engine::Routine FetchActiveEternalWave(Host& host, EternalWaveWindow window, std::string board);
    engine::Routine ScrollToPlayerAfterFrame(Host& host, std::vector<BoardEntry> entries);
    engine::Routine ScrollToTopAfterRefresh();
    void StartRefreshRoutine(Host& host, bool immediate);
    void KeepVisibleInBothViews(LeaderboardUI& ui);
    void UpdateNavigationButtons(Host& host);
    void UpdatePageRangeLabel(Host& host);
    void UpdateCountdownUI(float seconds);
    void UpdateLeagueTierImages(Host& host, std::optional<RankTier> tier);
    void SetPlayersCountLabel(std::optional<int> count);
    void NotifyProgressionLeaderboardSnapshotChanged(Host& host);
    void SetCurrentStandardPageTier(Host& host, std::optional<RankTier> tier);
    void ClearRows(engine::ScrollView* scroll, std::vector<engine::Ref<engine::GameObject>>& rows);
    void Redraw(Host& host, const std::vector<BoardEntry>& entries, int offset, const std::optional<BoardEntry>& own,
                engine::ScrollView* scroll, engine::RectTransform* ownParent,
                std::vector<engine::Ref<engine::GameObject>>& rows, bool eternalScores);
    engine::GameObject* SpawnRow(Host& host, const BoardEntry& entry, engine::Transform* parent, bool own, bool even,
                                 int rank, bool underline, const RankTier* tier, bool eternalScore);
    // Back-off after a page the services did not answer: sooner than the countdown.
    void NotePageFetch(bool networkFailure);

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
    engine::SubscriptionSet panelSubs_;
    engine::Event<LeaderboardView> viewChanged_;
    std::optional<int> latestStandardRank_;
    std::optional<int> lastKnownStandardTotalPlayers_;
    std::optional<RankTier> currentStandardPageTier_;
    std::function<bool(int rank, RankTier& tier)> tierForRank_;
};
