// The board panel: the standard view in pages of 100 with leagues, the eternal view of the
// weekday window, the refresh cycle, the rows. Other players' names reach a label only
// escaped, after the row's cuts on the plain text.
#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardBoardPanel.h"
#include "leaderboards/LeaderboardEternalRewards.h"
#include "leaderboards/LeaderboardManager.h"
#include "leaderboards/LeaderboardSignIn.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "leaderboards/LeaderboardUI.h"
#include "services/ServicesClient.h"

namespace {

// The largest int. It serves as the last page index while the total is unknown, and as the cap
// when 64-bit ranks and totals are narrowed to int.
constexpr int kNoLastPage = 2147483647;
// The ceiling of the doubling delay in NotePageFetch.
constexpr double kLongestPageRetrySeconds = 60;

// A total the page did not report reads "?" in status lines.
std::string TotalText(std::optional<int> total) { return total ? std::to_string(*total) : "?"; }

// Scores in status lines: "0.###".
std::string BoardScoreText(double score) {
    // Three fixed decimals guarantee a point, so stripping zeros stops there: "100.000" becomes
    // "100" and "12.500" becomes "12.5". A tiny negative such as -0.0001 is printed as "-0.000"
    // and ends as "0".
    std::string s = fmt::format("{:.3f}", score);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The entry's rank counts from 0, so the line shows it plus one.
std::string SelfFetchLine(const char* what, const std::string& board, const BoardEntry& own) {
    return fmt::format("{} {} leaderboard={} score={} rank={}", LeaderboardScoreSubmitter::DiagnosticsUtcNow(), what, board,
                       BoardScoreText(own.score), own.rank + 1);
}

// Writes only on a difference, so callers that run every second or every frame don't touch an
// unchanged label. A null label is skipped.
void SetLabel(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

void SetInteractable(engine::Button* button, bool on) {
    if (button) button->interactable = on;
}

// Goes from the last child to the first, because each immediate destruction shortens the list
// being walked.
void DestroyChildren(engine::Transform& parent) {
    for (int i = parent.childCount() - 1; i >= 0; --i) engine::DestroyImmediate(parent.GetChild(i)->gameObject());
}

void SetShown(engine::Button* button, bool on) {
    if (button && button->gameObject()->activeSelf() != on) button->gameObject()->SetActive(on);
}

}  // namespace

// ---- formatting ----

int LeaderboardBoardPanel::GetLastPageIndexFromTotal(int total) {
    if (total < 1) return 0;
    // Division rounded up, then made an index: 100 players give page 0, 101 give page 1 and 250
    // give page 2.
    return std::max(0, (total + BUCKET_SIZE - 1) / BUCKET_SIZE - 1);
}

// Ranks count from 1 here, and anything lower is read as 1. The upper bounds are inclusive: 300 is
// Emerald and 301 is Platinum.
RankTier LeaderboardBoardPanel::GetTierForRankFallback(int rank) {
    rank = std::max(1, rank);
    if (rank <= 100) return RankTier::Diamond;
    if (rank <= 300) return RankTier::Emerald;
    if (rank <= 500) return RankTier::Platinum;
    if (rank <= 700) return RankTier::Gold;
    if (rank <= 1000) return RankTier::Silver;
    return RankTier::Bronze;
}

// The ranges handed in through SetTierForRank win. When there are none, or they answer false for
// this rank, the built-in table decides, so every rank gets a tier.
RankTier LeaderboardBoardPanel::GetTierForRank(int rank) const {
    rank = std::max(1, rank);
    RankTier tier = RankTier::Bronze;
    if (tierForRank_ && tierForRank_(rank, tier)) return tier;
    return GetTierForRankFallback(rank);
}

// The sprite name is built from the enum's numeric value, so renumbering RankTier would pick other
// sprites. A tier with the value 2 asks for "RankedBanner_2".
std::string LeaderboardBoardPanel::GetTierSpriteTag(RankTier tier) {
    return fmt::format("<sprite name=\"RankedBanner_{}\">", static_cast<int>(tier));
}

// The colours come from the row template when there is one, so the league images match the rows
// drawn from it. Without a panel or template a default row supplies them.
engine::Color LeaderboardBoardPanel::GetLeagueColorForTier(RankTier tier) const {
    if (LeaderboardUI* ui = panel())
        if (engine::GameObject* row = ui->rowPrefab.get())
            if (auto* r = row->GetComponent<LeaderboardRowUI>()) return r->LeagueColor(tier);
    return LeaderboardRowUI().LeagueColor(tier);
}

// Ten waves make a world, and the score is used as a count from 0: 25 gives 25 / 10 + 1 and 25 %
// 10 + 1, so "3-6". Scores that round to 1 or less, and those that are not finite, read "1-1". The
// upper limit is tested before the cast, since converting a double outside the int range is
// undefined.
std::string LeaderboardBoardPanel::FormatStandardWorldScore(double score) {
    if (!std::isfinite(score)) score = 1;
    const double rounded = std::nearbyint(score);
    const int s = rounded >= 2147483647.0 ? 2147483647 : std::max(1, static_cast<int>(std::max(rounded, 1.0)));
    const int n = s > 1 ? s : 0;
    return fmt::format("{}-{}", n / 10 + 1, n % 10 + 1);
}

// Unlike the standard score, this one counts from 1, so one is taken off before the split: 25
// becomes 24 and reads "3-5". Everything below 2 reads "1-1". Both ends are limited before the
// cast to int.
std::string LeaderboardBoardPanel::FormatEternalWaveScore(double score) {
    if (!std::isfinite(score)) score = 0;
    const double rounded = std::nearbyint(score);
    const int a = rounded >= 2147483647.0 ? 2147483647 : rounded <= -2147483647.0 ? -2147483647 : static_cast<int>(rounded);
    const int n = a >= 2 ? a - 1 : 0;
    return fmt::format("{}-{}", n / 10 + 1, n % 10 + 1);
}

// A negative span reads as zero. Hours are not folded into days: 90061 seconds give "25:01:01".
std::string LeaderboardBoardPanel::FormatDuration(engine::TimeSpan span) {
    const int64_t ticks = std::max<int64_t>(0, span.Ticks());
    const int64_t seconds = ticks / engine::TimeSpan::TicksPerSecond;
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string LeaderboardBoardPanel::FormatShortUtc(engine::DateTime t) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Only a local time is converted; a time of another kind is printed with the fields it has.
    if (t.Kind() == engine::DateTimeKind::Local) t = t.ToUniversalTime();
    return fmt::format("{} {} {:02}:{:02} UTC", kMonths[std::clamp(t.Month(), 1, 12) - 1], t.Day(), t.Hour(), t.Minute());
}

// Being offline outranks a known count. An unknown count reads "-", which keeps it apart from a
// reported zero.
std::string LeaderboardBoardPanel::PlayersCountText(std::optional<int> count, bool online) {
    if (!online) return "Leaderboard: Sign in required";
    if (!count) return "- players competing";
    if (*count == 1) return "1 player competing";
    return fmt::format("{} players competing", std::max(0, *count));
}

// Rounds down, so 299.9 seconds read "04:59", and an overdue refresh reads "00:00" rather than a
// negative time.
std::string LeaderboardBoardPanel::CountdownText(float seconds) {
    const int s = static_cast<int>(std::floor(std::max(0.0f, seconds)));
    return fmt::format("Autorefresh in {:02}:{:02}", s / 60, s % 60);
}

// 1 is the top of the list and 0 the bottom. With 100 rows in a content height of 5000 and a
// viewport of 1000, a row is 50 high; index 50 gives 1 - 50 * 46 / 4000 = 0.425. The first five
// rows need no scrolling, and near the end the clamp holds the result at 0.
float LeaderboardBoardPanel::ScrollToPlayerPosition(int index, int entries, float content, float viewport) {
    if (entries <= 0 || content <= viewport) return 1;
    if (index < 5) return 1;
    return std::clamp(1 - (content / static_cast<float>(entries)) * static_cast<float>(index - 4) / (content - viewport), 0.0f, 1.0f);
}

bool LeaderboardBoardPanel::TryResolveEternalWaveWindowForDisplay(EternalWaveWindow& window, bool& active, engine::DateTime& now) {
    // The time is written on every path, also when no window is found, because callers use it for
    // the clock and for their once-a-second check.
    if (!TrustedTime::TryGetUtcNow(now, false)) now = TrustedTime::UtcNow();
    if (EternalWaveSchedule::TryGetActiveWindow(now, window)) {
        active = true;
        return true;
    }
    active = false;
    // A past window without an id counts as none, so the callers can rely on an id for an ended
    // window.
    return EternalWaveSchedule::TryGetMostRecentlyEndedWindow(now, window) && !window.Id.empty();
}

std::string LeaderboardBoardPanel::EternalWaveHeaderText(const EternalWaveWindow* window, bool active) {
    if (!window) return "Eternal Wave";
    return "Eternal Wave - " + LeaderboardScoreSubmitter::FormatEternalWaveWindowType(static_cast<int>(window->Type)) + " (" +
           (active ? "Active" : "Archived") + ")";
}

std::string LeaderboardBoardPanel::EternalWaveTimerText(const EternalWaveWindow* window, bool active, engine::DateTime now) {
    if (!window) return "No Eternal Wave window";
    if (active) return "Ends in " + FormatDuration(window->EndUtc - now);
    std::string text = "Last ended: " + FormatShortUtc(window->EndUtc);
    engine::DateTime next;
    EternalWaveWindowType nextType = EternalWaveWindowType::None;
    // The part about the next window is left out when the schedule has no next start.
    if (EternalWaveSchedule::TryGetNextWindowStart(now, next, nextType))
        text += " | Next " + LeaderboardScoreSubmitter::FormatEternalWaveWindowType(static_cast<int>(nextType)) + " in " + FormatDuration(next - now);
    return text;
}

// ---- binding and views ----

void LeaderboardBoardPanel::BindPanel(Host& host, LeaderboardUI* ui) {
    // The old handlers go first, as they hold this panel and its host. The row lists are only
    // forgotten here, not destroyed: they refer to rows of the panel bound before.
    panelSubs_.Clear();
    spawnedRows_.clear();
    speedrunRows_.clear();
    ui_ = ui;
    if (!ui) {
        // Without a panel the diagnostics are unbound too, and the methods that draw find no panel
        // and do nothing.
        host.PanelBindDiagnostics(nullptr);
        engine::Log::Warning("LeaderboardManager: no LeaderboardUI found in scene.");
        return;
    }
    host.PanelBindDiagnostics(ui);
    const bool online = LeaderboardSignIn::IsOnline();
    // The handlers reach the client as the panel does, through its host (the client holds both).
    Host* client = &host;
    // One helper for every button: it subscribes a member function that takes the host, and
    // enables the button by the online state at the time of binding. Buttons missing from the
    // panel are skipped. The handler captures the host's address, so the host must outlive the
    // subscription.
    auto hook = [this, client, online](engine::Button* button, void (LeaderboardBoardPanel::*handler)(Host&)) {
        if (!button) return;
        panelSubs_ += button->onClick.Subscribe([this, client, handler] { (this->*handler)(*client); });
        button->interactable = online;
    };
    // The panel refers to the countdown labels, not to their buttons, so the button is looked up
    // from the label upwards.
    engine::Button* refresh = ui->refreshTextButton ? ui->refreshTextButton->gameObject()->GetComponentInParent<engine::Button>() : nullptr;
    engine::Button* eternalRefresh = ui->speedrunRefreshTextButton
                                         ? ui->speedrunRefreshTextButton->gameObject()->GetComponentInParent<engine::Button>()
                                         : nullptr;
    hook(refresh, &LeaderboardBoardPanel::RefreshNow);
    // Both labels may sit under the same button. Hooking it twice would start two refreshes for
    // one press.
    if (eternalRefresh != refresh) hook(eternalRefresh, &LeaderboardBoardPanel::RefreshNow);
    hook(ui->previousPageButton.get(), &LeaderboardBoardPanel::NavigateToPreviousPage);
    hook(ui->nextPageButton.get(), &LeaderboardBoardPanel::NavigateToNextPage);
    hook(ui->firstPageButton.get(), &LeaderboardBoardPanel::NavigateToFirstPage);
    hook(ui->lastPageButton.get(), &LeaderboardBoardPanel::NavigateToLastPage);
    hook(ui->findPlayerButton.get(), &LeaderboardBoardPanel::NavigateToPlayer);
    hook(ui->nameChangeButton.get(), &LeaderboardBoardPanel::OnNameChangeButtonClicked);
    // Rebinding drops the old handlers with panelSubs_, so a second bind never doubles them.
    auto hookToggle = [this, client, online](engine::Toggle* toggle, void (LeaderboardBoardPanel::*handler)(Host&, bool)) {
        if (!toggle) return;
        panelSubs_ += toggle->onValueChanged.Subscribe([this, client, handler](bool on) { (this->*handler)(*client, on); });
        toggle->interactable = online;
    };
    hookToggle(ui->standardViewToggle.get(), &LeaderboardBoardPanel::OnStandardToggleChanged);
    hookToggle(ui->speedrunViewToggle.get(), &LeaderboardBoardPanel::OnSpeedrunToggleChanged);
    KeepVisibleInBothViews(*ui);
    // The field accepts eight characters more than a name may have; OnNameInputEndEdit trims the
    // spaces and cuts the rest to the limit.
    if (engine::InputField* field = ui->nameInputField.get()) field->characterLimit = static_cast<int>(LeaderboardSignIn::MAX_PLAYER_NAME_LEN) + 8;
    // Forced, because the flag may already say hidden while the field of the newly bound panel is
    // still showing; unforced, the call would return at once.
    SetRenameInputVisible(host, false, true);
    host.PanelBindBrackets(ui);
    navigateToPlayerOnRefresh_ = true;
    scrollToPlayerAfterRedraw_ = true;
    // The view chosen before survives a rebind. No fetch is started here.
    SetView(host, boardView_, false);
    // Comes after SetView, which writes labels and buttons of its own, so that the offline texts
    // are the ones left standing.
    if (!online) ShowOfflineState(host);
}

void LeaderboardBoardPanel::SetView(Host& host, LeaderboardView view, bool refresh) {
    // Set before anything else, since the helpers called below read boardView_ to decide what to
    // show.
    boardView_ = view;
    LeaderboardUI* ui = panel();
    if (ui) {
        if (engine::GameObject* s = ui->standardContainer.get()) s->SetActive(view == LeaderboardView::Standard);
        if (engine::GameObject* e = ui->speedrunContainer.get()) e->SetActive(view == LeaderboardView::EternalWave);
        for (engine::Button* b : {ui->previousPageButton.get(), ui->nextPageButton.get(), ui->firstPageButton.get(),
                                  ui->lastPageButton.get(), ui->findPlayerButton.get()})
            SetShown(b, view == LeaderboardView::Standard);
    }
    if (view == LeaderboardView::EternalWave) {
        // The page tier belongs to the standard board alone. Clearing it tells its listeners that
        // no league page is shown and hides the league images.
        SetCurrentStandardPageTier(host, std::nullopt);
        UpdateLeagueTierImages(host, std::nullopt);
    } else {
        // Coming back to the standard view leads to the player's own page and row again, not to
        // the page last browsed.
        navigateToPlayerOnRefresh_ = true;
        scrollToPlayerAfterRedraw_ = true;
        UpdateNavigationButtons(host);
    }
    if (ui) {
        // The bracket dropdown and its two lines appear only in the standard view, and only when
        // brackets are configured.
        const bool brackets = view == LeaderboardView::Standard && !host.PanelTuning().speedrunLeaderboards.empty();
        if (engine::Dropdown* dropdown = ui->speedrunBracketDropdown.get()) dropdown->gameObject()->SetActive(brackets);
        for (engine::Label* line : {ui->standardSpeedrunHeader.get(), ui->standardSpeedrunTimer.get()})
            if (line) line->gameObject()->SetActive(brackets);
    }
    SyncViewToggleState();
    // No clock second equals -1, so the header below is written at once even if it was already
    // drawn in this second.
    shownHeaderSecond_ = -1;
    UpdateEternalWaveHeaderAndTimer();
    host.PanelViewShown(view == LeaderboardView::Standard);
    // Listeners are told once the containers, toggles and header match the new view, and before a
    // refresh begins.
    viewChanged_.Raise(view);
    if (refresh) RefreshNow(host);
}

void LeaderboardBoardPanel::OnStandardToggleChanged(Host& host, bool isOn) {
    // Turning a toggle off is ignored: a switch turns one off and the other on, and acting on both
    // would set the view twice. The flag keeps changes made by SyncViewToggleState from coming
    // back here as presses.
    if (isOn && !suppressViewToggleCallback_) SetView(host, LeaderboardView::Standard, true);
}

void LeaderboardBoardPanel::OnSpeedrunToggleChanged(Host& host, bool isOn) {
    if (isOn && !suppressViewToggleCallback_) SetView(host, LeaderboardView::EternalWave, true);
}

void LeaderboardBoardPanel::SyncViewToggleState() {
    LeaderboardUI* ui = panel();
    if (!ui) return;
    const bool eternal = boardView_ == LeaderboardView::EternalWave;
    engine::Toggle* on = eternal ? ui->speedrunViewToggle.get() : ui->standardViewToggle.get();
    engine::Toggle* off = eternal ? ui->standardViewToggle.get() : ui->speedrunViewToggle.get();
    suppressViewToggleCallback_ = true;
    // The one turning on goes first: a group that keeps one toggle on would otherwise turn the other back on.
    if (on) on->SetIsOnWithoutNotify(true);
    if (off) off->SetIsOnWithoutNotify(false);
    suppressViewToggleCallback_ = false;
}

// The players count and the standard refresh sit above both views: a label left under the
// standard container moves up beside it, where it stays.
void LeaderboardBoardPanel::KeepVisibleInBothViews(LeaderboardUI& ui) {
    engine::GameObject* standard = ui.standardContainer.get();
    if (!standard) return;
    // The standard container is hidden in the eternal view and would hide its children too, so
    // they move to its parent, or to the panel itself when it has none. A label that has moved is
    // no longer a child of the container, so a later bind leaves it alone.
    engine::Transform* target = standard->transform().parent() ? standard->transform().parent() : &ui.transform();
    engine::Label* refresh = ui.refreshTextButton.get();
    engine::Button* refreshButton = refresh ? refresh->gameObject()->GetComponentInParent<engine::Button>() : nullptr;
    // The refresh button moves as a whole when there is one; otherwise only its label does.
    for (engine::GameObject* go : {ui.serverLabel ? ui.serverLabel->gameObject() : nullptr,
                                   refreshButton ? refreshButton->gameObject() : refresh ? refresh->gameObject() : nullptr})
        if (go && go->GetComponent<engine::RectTransform>() && go->transform().IsChildOf(&standard->transform()))
            go->transform().SetParent(target, true);
}

void LeaderboardBoardPanel::ShowOfflineState(Host& host) {
    if (LeaderboardUI* ui = panel()) {
        SetLabel(ui->serverLabel.get(), PlayersCountText(std::nullopt, false));
        SetLabel(ui->refreshTextButton.get(), "-");
        SetLabel(ui->speedrunRefreshTextButton.get(), "-");
        SetLabel(ui->speedrunBracketLabel.get(), "Eternal Wave");
        SetLabel(ui->speedrunTimerText.get(), "--:--:--");
        for (engine::Button* b : {ui->previousPageButton.get(), ui->nextPageButton.get(), ui->firstPageButton.get(),
                                  ui->lastPageButton.get(), ui->findPlayerButton.get()})
            SetInteractable(b, false);
    }
    SetCurrentStandardPageTier(host, std::nullopt);
    UpdateLeagueTierImages(host, std::nullopt);
    // The rank is dropped but the last total is kept, so listeners receive no rank together with
    // the total last read.
    latestStandardRank_.reset();
    host.PanelFace().ProgressionLeaderboardUpdated().Raise(std::nullopt, lastKnownStandardTotalPlayers_);
}

// ---- labels ----

void LeaderboardBoardPanel::SetPlayersCountLabel(std::optional<int> count) {
    if (LeaderboardUI* ui = panel()) SetLabel(ui->serverLabel.get(), PlayersCountText(count, LeaderboardSignIn::IsOnline()));
}

void LeaderboardBoardPanel::UpdateCountdownUI(float seconds) {
    LeaderboardUI* ui = panel();
    if (!ui) return;
    // Offline there is no countdown to show, whatever seconds are passed in. AutoRefresh uses this
    // to leave "-" behind when its loop ends.
    const std::string text = LeaderboardSignIn::IsOnline() ? CountdownText(seconds) : "-";
    SetLabel(ui->refreshTextButton.get(), text);
    SetLabel(ui->speedrunRefreshTextButton.get(), text);
}

void LeaderboardBoardPanel::UpdateLeagueTierImages(Host& host, std::optional<RankTier> tier) {
    LeaderboardUI* ui = panel();
    // With the setting off the images are left exactly as the scene has them, neither hidden nor
    // coloured.
    if (!ui || !host.PanelTuning().showLeagueTierImages) return;
    const bool shown = tier && LeaderboardSignIn::IsOnline() && boardView_ == LeaderboardView::Standard;
    for (const auto& ref : ui->leagueTierImages) {
        engine::Image* image = ref.get();
        if (!image) continue;
        if (image->gameObject()->activeSelf() != shown) image->gameObject()->SetActive(shown);
        if (shown) image->color = GetLeagueColorForTier(*tier);
    }
}

void LeaderboardBoardPanel::UpdateNavigationButtons(Host& host) {
    LeaderboardUI* ui = panel();
    if (!ui || boardView_ != LeaderboardView::Standard) return;
    const bool online = LeaderboardSignIn::IsOnline();
    // While the total is unknown, Next and Last stay enabled. NavigateToLastPage then works
    // through pendingJumpToLastPage_, which waits for a page that reports the total.
    const int last = lastKnownStandardTotalPlayers_ ? GetLastPageIndexFromTotal(*lastKnownStandardTotalPlayers_) : kNoLastPage;
    SetInteractable(ui->previousPageButton.get(), online && currentStandardPageIndex_ > 0);
    SetInteractable(ui->firstPageButton.get(), online && currentStandardPageIndex_ > 0);
    SetInteractable(ui->nextPageButton.get(), online && currentStandardPageIndex_ < last);
    SetInteractable(ui->lastPageButton.get(), online && currentStandardPageIndex_ < last);
    SetInteractable(ui->findPlayerButton.get(), online);
    UpdatePageRangeLabel(host);
}

void LeaderboardBoardPanel::UpdatePageRangeLabel(Host& host) {
    LeaderboardUI* ui = panel();
    // Without a total above zero no range can be named, so the label falls back to "-" and the
    // tier is cleared.
    if (LeaderboardSignIn::IsOnline() && lastKnownStandardTotalPlayers_ && *lastKnownStandardTotalPlayers_ > 0) {
        const int first = BUCKET_SIZE * currentStandardPageIndex_ + 1;
        // The end is cut to the total: page index 2 of 250 players reads 201-250.
        const int last = std::min(*lastKnownStandardTotalPlayers_, BUCKET_SIZE * currentStandardPageIndex_ + BUCKET_SIZE);
        const RankTier firstTier = GetTierForRank(first);
        // The tier of the page's first rank stands for the whole page. It is published before the
        // panel is checked, so listeners hear of it even when no panel is bound.
        SetCurrentStandardPageTier(host, firstTier);
        UpdateLeagueTierImages(host, firstTier);
        if (!ui) return;
        std::string text;
        if (host.PanelTuning().showLeagueInPageLabel) {
            text = GetTierSpriteTag(firstTier);
            // A second tag appears only when the page spans two leagues. The built-in table
            // changes league at multiples of 100, where pages end too, so this takes ranges from
            // SetTierForRank that split a page.
            if (const RankTier lastTier = GetTierForRank(last); lastTier != firstTier) text += "-" + GetTierSpriteTag(lastTier);
            text += fmt::format(" Rank {}-{}", first, last);
        } else {
            text = fmt::format("Rank {}-{}", first, last);
        }
        SetLabel(ui->pageRangeLabel.get(), text);
        return;
    }
    SetCurrentStandardPageTier(host, std::nullopt);
    UpdateLeagueTierImages(host, std::nullopt);
    if (ui) SetLabel(ui->pageRangeLabel.get(), "-");
}

void LeaderboardBoardPanel::UpdateEternalWaveHeaderAndTimer() {
    LeaderboardUI* ui = panel();
    if (!ui) return;
    // Keeps the bracket dropdown hidden if something turned it on while the eternal view is shown.
    if (boardView_ == LeaderboardView::EternalWave)
        if (engine::Dropdown* dropdown = ui->speedrunBracketDropdown.get(); dropdown && dropdown->gameObject()->activeSelf())
            dropdown->gameObject()->SetActive(false);
    if ((!ui->speedrunBracketLabel && !ui->speedrunTimerText) || !LeaderboardSignIn::IsOnline()) return;
    EternalWaveWindow window;
    bool active = false;
    engine::DateTime now;
    const bool found = TryResolveEternalWaveWindowForDisplay(window, active, now);
    // Texts change once a second: nothing is built on the frames between.
    const int second = static_cast<int>(now.Ticks() / engine::TimeSpan::TicksPerSecond % 86400);
    // The second of the day, 0 to 86399, serves as the key. Setting shownHeaderSecond_ to -1
    // forces the next call to write.
    if (second == shownHeaderSecond_) return;
    shownHeaderSecond_ = second;
    SetLabel(ui->speedrunBracketLabel.get(), EternalWaveHeaderText(found ? &window : nullptr, active));
    SetLabel(ui->speedrunTimerText.get(), EternalWaveTimerText(found ? &window : nullptr, active, now));
}

void LeaderboardBoardPanel::SetCurrentStandardPageTier(Host& host, std::optional<RankTier> tier) {
    // Listeners are told only of real changes, so the repeated calls during one page read raise at
    // most one event for the same tier.
    if (tier == currentStandardPageTier_) return;
    currentStandardPageTier_ = tier;
    host.PanelFace().StandardPageTierChanged().Raise(tier);
}

void LeaderboardBoardPanel::NotifyProgressionLeaderboardSnapshotChanged(Host& host) {
    host.PanelFace().ProgressionLeaderboardUpdated().Raise(latestStandardRank_, lastKnownStandardTotalPlayers_);
}

// ---- navigation ----

void LeaderboardBoardPanel::NavigateToPreviousPage(Host& host) {
    if (!host.PanelSignIn().initialised() || !LeaderboardSignIn::IsOnline() || boardView_ != LeaderboardView::Standard) return;
    // Browsing by hand cancels the pending jumps. Left set, navigateToPlayerOnRefresh_ would make
    // FetchStandard replace the chosen page with the player's own. This happens even on the first
    // page, where the press changes nothing else.
    navigateToPlayerOnRefresh_ = scrollToPlayerAfterRedraw_ = pendingJumpToLastPage_ = false;
    if (currentStandardPageIndex_ <= 0) return;
    --currentStandardPageIndex_;
    host.StartPanelRoutine(ScrollToTopAfterRefresh());
    RefreshNow(host);
}

void LeaderboardBoardPanel::NavigateToNextPage(Host& host) {
    if (!host.PanelSignIn().initialised() || !LeaderboardSignIn::IsOnline() || boardView_ != LeaderboardView::Standard) return;
    navigateToPlayerOnRefresh_ = scrollToPlayerAfterRedraw_ = pendingJumpToLastPage_ = false;
    // With an unknown total the limit is the largest int, so Next keeps working page by page.
    const int last = lastKnownStandardTotalPlayers_ ? GetLastPageIndexFromTotal(*lastKnownStandardTotalPlayers_) : kNoLastPage;
    if (currentStandardPageIndex_ >= last) return;
    ++currentStandardPageIndex_;
    host.StartPanelRoutine(ScrollToTopAfterRefresh());
    RefreshNow(host);
}

void LeaderboardBoardPanel::NavigateToFirstPage(Host& host) {
    if (!host.PanelSignIn().initialised() || !LeaderboardSignIn::IsOnline() || boardView_ != LeaderboardView::Standard) return;
    navigateToPlayerOnRefresh_ = scrollToPlayerAfterRedraw_ = pendingJumpToLastPage_ = false;
    // No early return here: a press on the first page still reads it again and scrolls to the top.
    currentStandardPageIndex_ = 0;
    host.StartPanelRoutine(ScrollToTopAfterRefresh());
    RefreshNow(host);
}

void LeaderboardBoardPanel::NavigateToLastPage(Host& host) {
    if (!host.PanelSignIn().initialised() || !LeaderboardSignIn::IsOnline() || boardView_ != LeaderboardView::Standard) return;
    navigateToPlayerOnRefresh_ = scrollToPlayerAfterRedraw_ = false;
    if (lastKnownStandardTotalPlayers_) {
        pendingJumpToLastPage_ = false;
        currentStandardPageIndex_ = GetLastPageIndexFromTotal(*lastKnownStandardTotalPlayers_);
        host.StartPanelRoutine(ScrollToTopAfterRefresh());
    } else {
        // The last page can't be computed yet. The page index stays as it is, and FetchStandard
        // makes the jump after a read that brings the total.
        pendingJumpToLastPage_ = true;
    }
    RefreshNow(host);
}

void LeaderboardBoardPanel::NavigateToPlayer(Host& host) {
    if (!host.PanelSignIn().initialised() || !LeaderboardSignIn::IsOnline() || boardView_ != LeaderboardView::Standard) return;
    pendingJumpToLastPage_ = false;
    // Both flags are needed: the first picks the page that holds the player, the second scrolls to
    // the row once that page is drawn.
    navigateToPlayerOnRefresh_ = scrollToPlayerAfterRedraw_ = true;
    RefreshNow(host);
}

engine::Routine LeaderboardBoardPanel::ScrollToTopAfterRefresh() {
    // A fixed short wait, not tied to the fetch: it moves the list up without waiting for the new
    // rows. The panel is looked up after the wait, as it may have been replaced meanwhile.
    co_await engine::WaitForSeconds(0.1f);
    if (LeaderboardUI* ui = panel())
        if (engine::ScrollView* s = ui->scrollView.get()) s->SetVerticalNormalizedPosition(1);
}

engine::Routine LeaderboardBoardPanel::ScrollToPlayerAfterFrame(Host& host, std::vector<BoardEntry> entries) {
    // Waits a frame so that the content has its new height. The entries are taken by value because
    // the page they came from can be gone by the time the routine resumes.
    co_await engine::NextFrame{};
    LeaderboardUI* ui = panel();
    engine::ScrollView* scroll = ui ? ui->scrollView.get() : nullptr;
    if (!scroll || !scroll->content() || !host.PanelSignIn().playerId()) co_return;
    int index = -1;
    // The first entry with the player's id wins; when the page has none, the scroll position is
    // left alone.
    for (size_t i = 0; i < entries.size() && index < 0; ++i)
        if (entries[i].playerId == *host.PanelSignIn().playerId()) index = static_cast<int>(i);
    if (index < 0) co_return;
    const float content = scroll->content()->rect().height;
    const float view = scroll->viewport() ? scroll->viewport()->rect().height : 0;
    // A list that fits needs no scrolling, and the division by content minus viewport would have
    // nothing to divide by.
    if (content <= view) co_return;
    scroll->SetVerticalNormalizedPosition(ScrollToPlayerPosition(index, static_cast<int>(entries.size()), content, view));
}

// ---- the refresh cycle ----

void LeaderboardBoardPanel::RefreshNow(Host& host) {
    if (host.PanelSignIn().duplicate() || !host.PanelSignIn().initialised() || !LeaderboardSignIn::IsOnline()) return;
    // The full interval is set before the fetch starts, so that a failing page can only pull the
    // next attempt closer through NotePageFetch.
    nextRefreshTime_ = engine::Time::timeAsDouble() + host.PanelTuning().autoRefreshSec;
    StartRefreshRoutine(host, true);
    host.PanelResolveRewards();
}

void LeaderboardBoardPanel::StartRefreshRoutine(Host& host, bool immediate) {
    if (!LeaderboardSignIn::IsOnline()) return;
    // The running cycle is stopped first, so there is one countdown at a time and presses in quick
    // succession don't pile up cycles.
    StopRefreshRoutine(host);
    refreshRoutine_ = host.StartPanelRoutine(AutoRefresh(host, immediate));
}

void LeaderboardBoardPanel::StopRefreshRoutine(Host& host) {
    if (refreshRoutine_) host.StopPanelRoutine(refreshRoutine_);
    // Cleared in any case, so a second stop finds no handle and does nothing.
    refreshRoutine_.reset();
}

void LeaderboardBoardPanel::NotePageFetch(bool networkFailure) {
    // An answered page, or a failure that is not transient, ends the back-off, and the normal
    // countdown applies. Repeated transient failures wait 2, 4, 8, 16, 32 and then 60 seconds.
    if (!networkFailure) {
        pageRetryDelay_ = 0;
        return;
    }
    // While the view is shown a page the services did not answer is asked again, sooner
    // each time at first, then at most a minute apart.
    pageRetryDelay_ = pageRetryDelay_ <= 0 ? 2 : std::min(kLongestPageRetrySeconds, pageRetryDelay_ * 2);
    // The smaller time wins, so a retry can come before the countdown ends but can't postpone it.
    nextRefreshTime_ = std::min(nextRefreshTime_, engine::Time::timeAsDouble() + pageRetryDelay_);
}

engine::Routine LeaderboardBoardPanel::AutoRefresh(Host& host, bool immediate) {
    if (immediate) co_await FetchAndRedraw(host);
    // After a transient failure the delay is above zero and the retry time set by NotePageFetch
    // must stand. Otherwise the countdown starts from the end of the fetch, not from its
    // beginning.
    if (pageRetryDelay_ <= 0) nextRefreshTime_ = engine::Time::timeAsDouble() + host.PanelTuning().autoRefreshSec;
    while (LeaderboardSignIn::IsOnline()) {
        UpdateCountdownUI(static_cast<float>(nextRefreshTime_ - engine::Time::timeAsDouble()));
        if (engine::Time::timeAsDouble() >= nextRefreshTime_) {
            // Moved ahead before the fetch: NotePageFetch takes the minimum with this time, and an
            // overdue value would win and cause another fetch on the next pass, without any
            // back-off.
            nextRefreshTime_ = engine::Time::timeAsDouble() + host.PanelTuning().autoRefreshSec;
            host.PanelResolveRewards();  // a window may have ended since the last pass
            co_await FetchAndRedraw(host);
            if (pageRetryDelay_ <= 0) nextRefreshTime_ = engine::Time::timeAsDouble() + host.PanelTuning().autoRefreshSec;
        }
        // The clock is looked at once a second, so a refresh may start up to about a second late.
        co_await engine::WaitForSeconds(1);
    }
    // Reached only when the player is no longer online, where the labels turn to "-".
    UpdateCountdownUI(0);
}

engine::Routine LeaderboardBoardPanel::FetchAndRedraw(Host& host) {
    if (!LeaderboardSignIn::IsOnline() || !LeaderboardSignIn::LeaderboardApi()) co_return;
    // The view is read when the fetch starts. A view switch with refresh restarts the cycle and so
    // comes here with the new view.
    if (boardView_ == LeaderboardView::EternalWave) {
        co_await FetchEternalWave(host);
        co_return;
    }
    // Outside the Eternal slot the standard score is caught up before the board is read, so the
    // page can include it. A catch-up already under way is waited for first. In the Eternal slot
    // the board is read without this step.
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) {
        while (host.PanelScores().catchUpInProgress()) co_await engine::NextFrame{};
        auto submitted = std::make_shared<bool>(false);
        co_await host.PanelScores().TryCatchUpStandard(host.PanelScoresHost(), submitted);
    }
    co_await FetchStandard(host);
}

std::optional<int> LeaderboardBoardPanel::TryGetGlobalTotalFromPage(const BoardPage& page) {
    // A total that was not reported stays unknown instead of becoming 0, since an unknown total
    // keeps Next and Last enabled. A reported one is limited to 0 and the largest int.
    if (!page.total) return std::nullopt;
    return static_cast<int>(std::clamp<int64_t>(*page.total, 0, kNoLastPage));
}

engine::Routine LeaderboardBoardPanel::FetchStandard(Host& host) {
    // Reads in a fixed order: the own entry, its backfill, then the page. The own entry comes
    // first because its rank may decide which page is asked for.
    LeaderboardUI* ui = panel();
    if (!ui || !ui->scrollView || !ui->ownRankContainer) co_return;
    const std::string board = host.PanelTuning().standardLeaderboardId;
    if (board.empty()) {
        engine::Log::Warning("[LB] Standard leaderboard ID not set.");
        co_return;
    }
    ServicesClient* client = LeaderboardSignIn::LeaderboardApi();
    if (!client) co_return;
    // Both status lines say pending before the first wait, so the diagnostics show which step a
    // stalled read has reached.
    host.PanelScores().statusLines().standardSelfFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " pending leaderboard=" + board;
    host.PanelScores().statusLines().standardPageFetch = fmt::format("{} pending leaderboard={} page={}", LeaderboardScoreSubmitter::DiagnosticsUtcNow(), board, currentStandardPageIndex_);
    engine::Task<ServiceResult<BoardEntry>> ownAsk = client->OwnEntry(board);
    ServiceResult<BoardEntry> ownRes = co_await ownAsk;
    std::optional<BoardEntry> own;
    if (ownRes.Succeeded()) {
        own = *ownRes.value;
        host.PanelScores().statusLines().standardSelfFetch = SelfFetchLine("ok", board, *own);
        // The board's entry gets its build back first, so the row drawn is the one sent.
        auto backfilled = std::make_shared<bool>(false);
        co_await host.PanelScores().TryBackfillOwnBossCardMetadata(host.PanelScoresHost(), board, *own, backfilled);
        // The entry is read again only if the backfill changed it. If that second read fails, the
        // first answer stays in use.
        if (*backfilled) {
            // The client is asked for again after each wait, since the sign-in may have changed in
            // between; without one the read ends here.
            client = LeaderboardSignIn::LeaderboardApi();
            if (!client) co_return;
            engine::Task<ServiceResult<BoardEntry>> again = client->OwnEntry(board);
            ServiceResult<BoardEntry> againRes = co_await again;
            if (againRes.Succeeded()) {
                own = *againRes.value;
                host.PanelScores().statusLines().standardSelfFetch = SelfFetchLine("ok-after-backfill", board, *own);
            }
        }
    } else {
        // Having no entry on the board is an ordinary answer and gets a status line but no
        // warning. Other failures are logged.
        if (ownRes.failure.MissingEntry()) {
            host.PanelScores().statusLines().standardSelfFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " missing leaderboard=" + board;
        } else {
            host.PanelScores().statusLines().standardSelfFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " failed leaderboard=" + board + " error=" + ownRes.failure.message;
            engine::Log::Warning("LB-Error (Self): " + ownRes.failure.message);
        }
        // In both cases the rank is withdrawn and listeners are told at once, without waiting for
        // the page.
        latestStandardRank_.reset();
        NotifyProgressionLeaderboardSnapshotChanged(host);
    }
    // Without an own entry the flag stays set, so a later refresh tries again. The rank counts
    // from 0: 250 leads to page index 2, which shows ranks 201 to 300.
    if (navigateToPlayerOnRefresh_ && own) {
        navigateToPlayerOnRefresh_ = false;
        scrollToPlayerAfterRedraw_ = true;
        currentStandardPageIndex_ = static_cast<int>(std::min<int64_t>(own->rank / BUCKET_SIZE, kNoLastPage));
    }
    // Widened before the multiplication, so a large page index can't overflow an int.
    const int64_t offset = static_cast<int64_t>(BUCKET_SIZE) * currentStandardPageIndex_;
    client = LeaderboardSignIn::LeaderboardApi();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardPage>> pageAsk = client->Page(board, offset, BUCKET_SIZE);
    ServiceResult<BoardPage> pageRes = co_await pageAsk;
    // The panel may have been unbound or replaced during the waits, so the pointer from the start
    // is not used for drawing.
    ui = panel();
    if (!ui) co_return;
    if (!pageRes.Succeeded()) {
        host.PanelScores().statusLines().standardPageFetch = fmt::format("{} failed leaderboard={} page={} error={}", LeaderboardScoreSubmitter::DiagnosticsUtcNow(), board,
                                                currentStandardPageIndex_, pageRes.failure.message);
        engine::Log::Warning("LB-Error (Page): " + pageRes.failure.message);
        NotePageFetch(pageRes.failure.Transient());
        // The count reads unknown and the rows are cleared, but lastKnownStandardTotalPlayers_ is
        // kept, so the page buttons keep their limits while the page is retried.
        SetPlayersCountLabel(std::nullopt);
        Redraw(host, {}, static_cast<int>(offset), std::nullopt, ui->scrollView.get(), ui->ownRankContainer.get(), spawnedRows_, false);
        UpdateNavigationButtons(host);
        co_return;
    }
    NotePageFetch(false);
    const BoardPage& page = *pageRes.value;
    const std::optional<int> total = TryGetGlobalTotalFromPage(page);
    SetPlayersCountLabel(total);
    // A page without a total leaves the last known one in place for navigation, while the players
    // label already shows "-".
    if (total) lastKnownStandardTotalPlayers_ = total;
    host.PanelScores().statusLines().standardPageFetch = fmt::format("{} ok leaderboard={} page={} offset={} results={} total={}", LeaderboardScoreSubmitter::DiagnosticsUtcNow(),
                                            board, currentStandardPageIndex_, offset, page.entries.size(), TotalText(total));
    // Turns the rank that counts from 0 into the one shown, capped before it is narrowed to int.
    if (own) latestStandardRank_ = static_cast<int>(std::min<int64_t>(own->rank + 1, kNoLastPage));
    else latestStandardRank_.reset();
    NotifyProgressionLeaderboardSnapshotChanged(host);
    UpdateNavigationButtons(host);
    Redraw(host, page.entries, static_cast<int>(offset), own, ui->scrollView.get(), ui->ownRankContainer.get(), spawnedRows_, false);
    UpdatePageRangeLabel(host);
    if (pendingJumpToLastPage_) {
        // Cleared before the jump, so the refresh started below can't ask for another one.
        pendingJumpToLastPage_ = false;
        if (!lastKnownStandardTotalPlayers_) {
            engine::Log::Warning("[LB] Cannot jump to the last page because the leaderboard API does not report the total player count.");
            co_return;
        }
        const int last = GetLastPageIndexFromTotal(*lastKnownStandardTotalPlayers_);
        // With 950 players the last index is 9. If that page is the one just drawn, no second read
        // is needed.
        if (last != currentStandardPageIndex_) {
            currentStandardPageIndex_ = last;
            host.StartPanelRoutine(ScrollToTopAfterRefresh());
            RefreshNow(host);
        }
    }
}

engine::Routine LeaderboardBoardPanel::FetchEternalWave(Host& host) {
    LeaderboardUI* ui = panel();
    if (!ui || !ui->speedrunScrollView || !ui->speedrunOwnRankContainer) co_return;
    host.PanelScores().statusLines().eternalFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " pending context";
    // Makes the header name the window now being read, even within a second already drawn.
    shownHeaderSecond_ = -1;
    UpdateEternalWaveHeaderAndTimer();
    EternalWaveWindow window;
    bool active = false;
    engine::DateTime now;
    const bool found = TryResolveEternalWaveWindowForDisplay(window, active, now);
    // The board id depends on the window, so it stays empty when no window was found and the check
    // below catches both cases.
    const std::string board = found ? LeaderboardScoreSubmitter::EternalWaveLeaderboardIdFor(host.PanelTuning(), window) : std::string();
    if (!found || MyGame::text::IsBlank(board) || window.Type == EternalWaveWindowType::None) {
        host.PanelScores().statusLines().eternalFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " invalid-context";
        // Nothing can be asked for, so the list is emptied. The back-off is left untouched, as no
        // page was requested.
        Redraw(host, {}, 0, std::nullopt, ui->speedrunScrollView.get(), ui->speedrunOwnRankContainer.get(), speedrunRows_, true);
        SetPlayersCountLabel(std::nullopt);
        co_return;
    }
    // An ended window shows the board as it stood at its end.
    if (!active) co_await FetchArchivedEternalWave(host, window, board);
    else co_await FetchActiveEternalWave(host, window, board);
}

engine::Routine LeaderboardBoardPanel::FetchActiveEternalWave(Host& host, EternalWaveWindow window, std::string board) {
    // The window and board are passed by value, so they stay valid across all the waits of this
    // routine.
    host.PanelScores().statusLines().eternalFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " pending-active leaderboard=" + board + " window=" + window.Id;
    // The run's progress reaches this window's board before it is shown.
    co_await host.PanelScores().TryCatchUpActiveEternalWave(host.PanelScoresHost(), window, board);
    ServicesClient* client = LeaderboardSignIn::LeaderboardApi();
    if (!client) co_return;
    // The configured size is forced into the range from 1 to the services' page limit, so a zero
    // or oversized setting still makes a valid request.
    const int limit = std::clamp(host.PanelTuning().eternalWaveMaxEntries, 1, ServicesClient::kMaxPageLimit);
    engine::Task<ServiceResult<BoardEntry>> ownAsk = client->OwnEntry(board);
    engine::Task<ServiceResult<BoardPage>> pageAsk = client->Page(board, 0, limit);
    ServiceResult<BoardEntry> ownRes = co_await ownAsk;
    ServiceResult<BoardPage> pageRes = co_await pageAsk;
    if (!pageRes.Succeeded()) {
        engine::Log::Warning("[LB] Eternal Wave page fetch failed (" + board + "): " + pageRes.failure.message);
        host.PanelScores().statusLines().eternalFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " failed-page leaderboard=" + board + " window=" + window.Id +
                               " error=" + pageRes.failure.message;
        // The rows are not redrawn here, so the list from the last good read stays visible while
        // the retry runs.
        NotePageFetch(pageRes.failure.Transient());
        SetPlayersCountLabel(std::nullopt);
        co_return;
    }
    std::optional<BoardEntry> own;
    // The page is shown even if the own entry could not be read; the own row is then simply
    // absent. Only failures other than a missing entry are logged.
    if (ownRes.Succeeded()) own = *ownRes.value;
    else if (!ownRes.failure.MissingEntry())
        engine::Log::Warning("[LB] Eternal Wave self fetch failed (" + board + "): " + ownRes.failure.message);
    if (own) {
        auto backfilled = std::make_shared<bool>(false);
        co_await host.PanelScores().TryBackfillOwnEternalWaveBossCardMetadata(host.PanelScoresHost(), window, board, *own, backfilled);
        client = LeaderboardSignIn::LeaderboardApi();
        // After a backfill both the entry and the page are read again, so the own row and the list
        // show the same build. Whichever second read fails leaves its first answer in place.
        if (*backfilled && client) {
            engine::Task<ServiceResult<BoardEntry>> ownAgain = client->OwnEntry(board);
            engine::Task<ServiceResult<BoardPage>> pageAgain = client->Page(board, 0, limit);
            ServiceResult<BoardEntry> ownRes2 = co_await ownAgain;
            ServiceResult<BoardPage> pageRes2 = co_await pageAgain;
            if (ownRes2.Succeeded()) own = *ownRes2.value;
            if (pageRes2.Succeeded()) pageRes = std::move(pageRes2);
        }
    }
    // Looked up after the last wait, just before drawing.
    LeaderboardUI* ui = panel();
    if (!ui) co_return;
    NotePageFetch(false);
    const BoardPage& page = *pageRes.value;
    const std::optional<int> total = TryGetGlobalTotalFromPage(page);
    host.PanelScores().statusLines().eternalFetch = fmt::format("{} ok-active leaderboard={} window={} self={} results={} total={}", LeaderboardScoreSubmitter::DiagnosticsUtcNow(),
                                       board, window.Id, own ? BoardScoreText(own->score) : "missing", page.entries.size(),
                                       TotalText(total));
    engine::Log::Info(fmt::format("[LB] Eternal Wave fetch: leaderboard={}, window={}, results={}, total={}.", board, window.Id,
                                  page.entries.size(), TotalText(total)));
    SetPlayersCountLabel(total);
    // The eternal view has no pages: the offset is 0 and the rows count from rank 1.
    Redraw(host, page.entries, 0, own, ui->speedrunScrollView.get(), ui->speedrunOwnRankContainer.get(), speedrunRows_, true);
}

engine::Routine LeaderboardBoardPanel::FetchArchivedEternalWave(Host& host, EternalWaveWindow window, std::string board) {
    ServicesClient* client = LeaderboardSignIn::LeaderboardApi();
    // An archived window takes an extra step: first the list of the board's versions, then the
    // page and own entry of the version that belongs to this window.
    if (!client || board.empty()) co_return;
    engine::Task<ServiceResult<std::vector<BoardVersion>>> asked = client->Versions(board, LeaderboardEternalRewards::EternalWaveVersionsLimit);
    ServiceResult<std::vector<BoardVersion>> versions = co_await asked;
    LeaderboardUI* ui = panel();
    if (!ui) co_return;
    // A missing entry is let through here and treated as an empty list of versions; only other
    // failures stop the read.
    if (!versions.Succeeded() && !versions.failure.MissingEntry()) {
        // Unanswered is not "none": the list stays and the view asks again soon.
        engine::Log::Warning("[LB] Eternal Wave versions fetch failed (" + board + "): " + versions.failure.message);
        host.PanelScores().statusLines().eternalFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " failed-context error=" + versions.failure.message;
        NotePageFetch(versions.failure.Transient());
        SetPlayersCountLabel(std::nullopt);
        co_return;
    }
    std::string versionId;
    if (versions.Succeeded())
        for (const BoardVersion& v : *versions.value)
            if (!v.id.empty() && LeaderboardEternalRewards::DoesVersionBelongToWindow(v, window)) {
                // The first version that belongs to the window is taken, and versions without an
                // id are passed over.
                versionId = v.id;
                break;
            }
    host.PanelScores().statusLines().eternalFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " pending-archived leaderboard=" + board + " window=" + window.Id +
                           " version=" + versionId;
    if (versionId.empty()) {
        // Not archived (yet): the empty list, never a wait.
        NotePageFetch(false);
        engine::Log::Warning("[LB] No archived Eternal Wave version found for " + window.Id + " (" + board + ").");
        host.PanelScores().statusLines().eternalFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " missing-archive-version leaderboard=" + board + " window=" + window.Id;
        Redraw(host, {}, 0, std::nullopt, ui->speedrunScrollView.get(), ui->speedrunOwnRankContainer.get(), speedrunRows_, true);
        SetPlayersCountLabel(std::nullopt);
        co_return;
    }
    // Both reads name the version, so the rank and the list come from the same archived board and
    // not from the live one.
    engine::Task<ServiceResult<BoardEntry>> ownAsk = client->VersionOwnEntry(board, versionId);
    engine::Task<ServiceResult<BoardPage>> pageAsk =
        client->VersionPage(board, versionId, 0, std::clamp(host.PanelTuning().eternalWaveMaxEntries, 1, ServicesClient::kMaxPageLimit));
    ServiceResult<BoardEntry> ownRes = co_await ownAsk;
    ServiceResult<BoardPage> pageRes = co_await pageAsk;
    ui = panel();
    if (!ui) co_return;
    if (!pageRes.Succeeded()) {
        engine::Log::Warning("[LB] Eternal Wave archived page fetch failed (" + board + ", version " + versionId + "): " +
                             pageRes.failure.message);
        host.PanelScores().statusLines().eternalFetch = LeaderboardScoreSubmitter::DiagnosticsUtcNow() + " failed-archived-page leaderboard=" + board + " window=" + window.Id +
                               " version=" + versionId + " error=" + pageRes.failure.message;
        // As with the live board, the rows already shown stay. Only a transient failure shortens
        // the wait for the next attempt.
        NotePageFetch(pageRes.failure.Transient());
        SetPlayersCountLabel(std::nullopt);
        co_return;
    }
    std::optional<BoardEntry> own;
    if (ownRes.Succeeded()) own = *ownRes.value;
    else if (!ownRes.failure.MissingEntry())
        engine::Log::Warning("[LB] Eternal Wave archived self fetch failed (" + board + ", version " + versionId + "): " +
                             ownRes.failure.message);
    NotePageFetch(false);
    const std::optional<int> total = TryGetGlobalTotalFromPage(*pageRes.value);
    host.PanelScores().statusLines().eternalFetch = fmt::format("{} ok-archived leaderboard={} window={} version={} self={} results={} total={}",
                                       LeaderboardScoreSubmitter::DiagnosticsUtcNow(), board, window.Id, versionId,
                                       own ? BoardScoreText(own->score) : "missing", pageRes.value->entries.size(),
                                       TotalText(total));
    SetPlayersCountLabel(total);
    Redraw(host, pageRes.value->entries, 0, own, ui->speedrunScrollView.get(), ui->speedrunOwnRankContainer.get(), speedrunRows_, true);
}

// ---- rows ----

LeaderboardBuildViewer* LeaderboardBoardPanel::buildViewer(Host& host) {
    // Asks for the viewer to be made if there is none yet, so SpawnRow can use the result
    // directly.
    return host.PanelBuildViewer(true);
}

void LeaderboardBoardPanel::HideBuild(Host& host) {
    // Does not create a viewer merely to hide it.
    if (LeaderboardBuildViewer* viewer = host.PanelBuildViewer(false)) viewer->HideLeaderboardCardDetailPanel();
}

void LeaderboardBoardPanel::DrawStandardPageForBenchmark(Host& host, const std::vector<BoardEntry>& entries, int offset) {
    LeaderboardUI* ui = panel();
    if (!ui) return;
    // No own entry is passed, so the own row's container ends up empty.
    Redraw(host, entries, offset, std::nullopt, ui->scrollView.get(), ui->ownRankContainer.get(), spawnedRows_, false);
}

void LeaderboardBoardPanel::ClearRows(engine::ScrollView* scroll, std::vector<engine::Ref<engine::GameObject>>& rows) {
    // Rows already destroyed elsewhere give null and are skipped. Afterwards anything else under
    // the content goes too, such as placeholders that were never in the list.
    for (auto& r : rows)
        if (engine::GameObject* g = r.get()) engine::DestroyImmediate(g);
    rows.clear();
    if (scroll && scroll->content()) DestroyChildren(scroll->content()->transform());
}

void LeaderboardBoardPanel::Redraw(Host& host, const std::vector<BoardEntry>& entries, int offset, const std::optional<BoardEntry>& own,
                                engine::ScrollView* scroll, engine::RectTransform* ownParent,
                                std::vector<engine::Ref<engine::GameObject>>& rows, bool eternalScores) {
    if (!scroll || !scroll->content()) return;
    // An open build belongs to a row that is about to be destroyed, so it is closed first.
    HideBuild(host);
    LeaderboardUI* ui = panel();
    // Leagues apply only when the standard list is drawn and its view is the one shown. The
    // eternal list therefore gets no tier, whatever the settings say.
    const bool standard = ui && scroll == ui->scrollView.get() && boardView_ == LeaderboardView::Standard;
    const bool marks = host.PanelTuning().showLeagueIndicators && standard;
    ClearRows(scroll, rows);
    const bool online = LeaderboardSignIn::IsOnline();
    for (size_t i = 0; i < entries.size(); ++i) {
        const BoardEntry& e = entries[i];
        const bool mine = online && host.PanelSignIn().playerId() && e.playerId == *host.PanelSignIn().playerId();
        // The rank follows from the position, not from the entry: with an offset of 200 the first
        // row is 201.
        const int rank = offset + static_cast<int>(i) + 1;
        std::optional<RankTier> tier;
        if (standard) tier = GetTierForRank(rank);
        // Null means no league marks, so SpawnRow needs no settings of its own for this. The
        // pointer refers to a local and must not be kept beyond the call.
        const RankTier* shown = marks && tier ? &*tier : nullptr;
        if (engine::GameObject* row = SpawnRow(host, e, &scroll->content()->transform(), mine, i % 2 == 0, rank, false, shown, eternalScores))
            rows.emplace_back(row);
    }
    if (ownParent) {
        // The own row is not in the list of rows, so it is removed here by emptying its container,
        // also when there is no new one to draw.
        DestroyChildren(ownParent->transform());
        if (own) {
            // The own row can lie outside the page, so its rank comes from the entry, which counts
            // from 0.
            const int rank = static_cast<int>(std::min<int64_t>(own->rank + 1, kNoLastPage));
            std::optional<RankTier> tier;
            if (standard) tier = GetTierForRank(rank);
            SpawnRow(host, *own, &ownParent->transform(), true, false, rank, true, marks && tier ? &*tier : nullptr, eternalScores);
        }
    }
    // The layout is rebuilt at once, as the scroll routine needs the heights of the new rows.
    engine::UiLayout::ForceRebuildLayoutImmediate(scroll->content());
    if (scrollToPlayerAfterRedraw_ && standard && online && !entries.empty() && host.PanelSignIn().playerId()) {
        const bool present = std::any_of(entries.begin(), entries.end(), [&host](const BoardEntry& e) { return e.playerId == *host.PanelSignIn().playerId(); });
        if (present) host.StartPanelRoutine(ScrollToPlayerAfterFrame(host, entries));
        // Used up by the first standard page with rows, even if the player is not on it. An empty
        // list, as after a failed read, keeps the request for the next redraw.
        scrollToPlayerAfterRedraw_ = false;
    }
}

engine::GameObject* LeaderboardBoardPanel::SpawnRow(Host& host, const BoardEntry& entry, engine::Transform* parent, bool own, bool even,
                                                 int rank, bool underline, const RankTier* tier, bool eternalScore) {
    LeaderboardUI* ui = panel();
    engine::GameObject* templ = ui ? ui->rowPrefab.get() : nullptr;
    if (!templ || !parent) return nullptr;
    engine::GameObject* go = engine::Instantiate(templ, parent);
    auto* row = go->GetComponent<LeaderboardRowUI>();
    if (!row) {
        // A template without the row component is unusable; the copy is destroyed so that it
        // leaves no blank gap in the list.
        engine::DestroyImmediate(go);
        return nullptr;
    }
    if (engine::Image* back = row->Background.get()) back->color = own ? host.PanelTuning().ownRowBg : even ? host.PanelTuning().evenRowColor : host.PanelTuning().oddRowColor;
    if (engine::Label* nameLabel = row->NameText.get()) {
        // The icon's space is reserved before the name is measured below, so the cut allows for
        // it.
        if (host.PanelTuning().showBossCardDetailsOnNameClick) LeaderboardBuildViewer::ReserveLeaderboardRowNameDetailIconSpace(*nameLabel);
        // The cuts work on the plain name; the escape comes after them, so no cut splits one.
        std::string name = entry.playerName.empty() ? "Unknown" : entry.playerName;
        if (row->MaxNameCharacters > 0) name = LeaderboardRowUI::TruncateWithDoubleDot(name, row->MaxNameCharacters);
        // The rank is padded to three places so that names line up: 7 gives "  7.  " and 42 gives
        // " 42.  ". Larger ranks simply take more room.
        const std::string prefix = fmt::format("{:>3}.  ", rank);
        std::string plain = prefix + name;
        if (row->AutoTruncateToWidth) plain = LeaderboardRowUI::TruncateToFitWidthSingleLine(*nameLabel, plain, "..");
        // If the width cut reached into the prefix, it no longer matches. The whole text is then
        // treated as the name part, escaped and left without underline.
        std::string rest = plain.size() >= prefix.size() && plain.compare(0, prefix.size(), prefix) == 0
                               ? plain.substr(prefix.size())
                               : plain;
        std::string markup = plain.compare(0, prefix.size(), prefix) == 0 ? prefix : std::string();
        const bool blankRest = rest.find_first_not_of(" \t") == std::string::npos;
        // The player's own row underlines the name alone, never the rank before it.
        if (own && underline && !blankRest && !markup.empty()) markup += "<u>" + engine::RichText::Escape(rest) + "</u>";
        else markup += engine::RichText::Escape(rest);
        // Rich text must be on for the underline tag to work, which is why the name is escaped
        // before it gets here.
        nameLabel->richText = true;
        nameLabel->SetText(markup);
        nameLabel->color = own ? host.PanelTuning().ownRowText : engine::Color::White();
    }
    if (engine::Label* score = row->WorldText.get()) {
        std::string text = eternalScore ? FormatEternalWaveScore(entry.score) : FormatStandardWorldScore(entry.score);
        if (row->MaxWorldCharacters > 0) text = LeaderboardRowUI::TruncateWithDoubleDot(text, row->MaxWorldCharacters);
        score->wordWrap = false;
        score->overflow = engine::TextOverflow::Ellipsis;
        // Bold and wrapping are set before the text is fitted, because they change the width being
        // measured.
        score->bold = true;
        if (row->AutoTruncateToWidth) text = LeaderboardRowUI::TruncateToFitWidthSingleLine(*score, text, "..");
        score->SetText(text);
        score->color = own ? host.PanelTuning().ownRowText : engine::Color{1, 0.96f, 0.84f, 1};
    }
    engine::Color tint = tier ? GetLeagueColorForTier(*tier) : engine::Color::White();
    // The own marker is left off for ranks 1 to 3. The tint is passed only with a tier; without
    // one the row gets null.
    row->SetOwnIndicator(own && rank > 3, tier ? &tint : nullptr);
    row->ApplyRankStyling(rank);
    row->ApplyLeagueStyling(tier);
    // The viewer receives the full, unescaped name rather than the one cut for the row, with the
    // same "Unknown" for an empty name.
    buildViewer(host)->ConfigureLeaderboardCardDetailButton(row, entry.playerName.empty() ? "Unknown" : entry.playerName,
                                                        rank, entry.metadata);
    return go;
}

// ---- renaming ----

std::string LeaderboardBoardPanel::RenameButtonText(float cooldown, bool inputShown, const std::string& idle) {
    // The cooldown outranks the other two texts. Seconds are cut, not rounded: 299.5 reads
    // "04:59", and the last fraction of a second reads "00:00".
    if (cooldown > 0) {
        const int s = static_cast<int>(cooldown);
        return fmt::format("Rename Cooldown\n{:02}:{:02}", s / 60, s % 60);
    }
    return inputShown ? "OK" : idle;
}

void LeaderboardBoardPanel::UpdateRenameButtonLabel(Host& host) {
    LeaderboardUI* ui = panel();
    engine::Button* button = ui ? ui->nameChangeButton.get() : nullptr;
    if (!button) return;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true))
        SetLabel(label, RenameButtonText(renameCooldownRemaining_, renameInputVisible_, host.PanelTuning().renameButtonIdleLabel));
}

void LeaderboardBoardPanel::SetRenameInputVisible(Host& host, bool visible, bool force) {
    if (!force && visible == renameInputVisible_) return;
    // The field can't be opened during the cooldown, not even when forced; hiding it is still
    // allowed.
    if (visible && renameCooldownRemaining_ > 0) return;
    renameInputVisible_ = visible;
    LeaderboardUI* ui = panel();
    if (engine::InputField* field = ui ? ui->nameInputField.get() : nullptr) {
        field->gameObject()->SetActive(visible);
        field->interactable = visible && LeaderboardSignIn::IsOnline();
        // The text returns to the current name on both opening and closing, so an abandoned edit
        // does not come back.
        field->SetText(host.PanelSignIn().playerName());
        if (visible) field->Focus();
    }
    if (engine::Button* button = ui ? ui->nameChangeButton.get() : nullptr)
        button->interactable = renameCooldownRemaining_ <= 0 && LeaderboardSignIn::IsOnline();
    UpdateRenameButtonLabel(host);
}

void LeaderboardBoardPanel::TickRenameCooldown(Host& host, float deltaTime) {
    // Most frames end here. Only a running cooldown goes further.
    if (renameCooldownRemaining_ <= 0) return;
    renameCooldownRemaining_ = std::max(0.0f, renameCooldownRemaining_ - deltaTime);
    // True just once per cooldown, on the tick that reaches zero, which is when the button is
    // given back.
    if (renameCooldownRemaining_ <= 0 && ui_)
        if (engine::Button* b = ui_->nameChangeButton.get()) b->interactable = LeaderboardSignIn::IsOnline();
    UpdateRenameButtonLabel(host);
}

void LeaderboardBoardPanel::OnNameChangeButtonClicked(Host& host) {
    LeaderboardUI* ui = panel();
    if (!ui || !ui->nameInputField || renameCooldownRemaining_ > 0) return;
    if (!renameInputVisible_) {
        // The first press only opens the field. Nothing is sent until a press finds it open.
        SetRenameInputVisible(host, true, false);
        return;
    }
    // Must be set before the routine starts, as the routine returns at once without it.
    renameSubmitRequested_ = true;
    host.StartPanelRoutine(OnNameInputEndEdit(host, ui->nameInputField->text()));
}

engine::Routine LeaderboardBoardPanel::OnNameInputEndEdit(Host& host, std::string newName) {
    LeaderboardUI* ui = panel();
    if (!host.PanelSignIn().initialised() || !LeaderboardSignIn::IsOnline() || !ui || !ui->nameInputField || !renameSubmitRequested_) co_return;
    // Used up straight away, so one press sends one request at most.
    renameSubmitRequested_ = false;
    bool closeAfter = renameInputVisible_;
    std::string name = newName;
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.erase(name.begin());
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    // The length is counted in bytes after trimming. The field shows the cut name, so the player
    // sees what would be sent.
    if (name.size() > LeaderboardSignIn::MAX_PLAYER_NAME_LEN) {
        name.resize(LeaderboardSignIn::MAX_PLAYER_NAME_LEN);
        ui->nameInputField->SetText(name);
    }
    // Letters, digits, hyphens and underscores are allowed; a space inside the name is refused. An
    // empty name passes, since all_of holds for an empty range, and then just closes the field
    // without a request.
    const bool valid = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    if (!valid) co_return;  // the field stays open to fix the name
    ServicesClient* client = LeaderboardSignIn::LeaderboardApi();
    if (!name.empty() && name != host.PanelSignIn().playerName() && client) {
        engine::Task<ServiceResult<std::string>> asked = client->ChangeName(name);
        ServiceResult<std::string> res = co_await asked;
        if (res.Succeeded()) {
            // The new name is stored before the field is closed, because SetRenameInputVisible
            // puts the stored name back into it.
            host.PanelSignIn().SetPlayerName(name);
            RefreshNow(host);
            // Only a successful rename starts the cooldown; after a failure the player can try
            // again at once. It is set before the field closes, so SetRenameInputVisible leaves
            // the button disabled.
            renameCooldownRemaining_ = RenameCooldownSeconds;
            if (LeaderboardUI* now = panel(); now && now->nameChangeButton) now->nameChangeButton->interactable = false;
        } else {
            engine::Log::Warning("[LB] Rename failed: " + res.failure.message);
        }
    }
    // Unforced, so nothing happens if the field was hidden during the wait. The label is refreshed
    // separately below for that case.
    if (closeAfter) SetRenameInputVisible(host, false, false);
    UpdateRenameButtonLabel(host);
}
