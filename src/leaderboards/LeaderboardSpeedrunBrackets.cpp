// The speedrun brackets of the board panel (LeaderboardSpeedrunBrackets.h).
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/data/DateTime.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Label.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "leaderboards/LeaderboardSpeedrunBrackets.h"
#include "leaderboards/LeaderboardUI.h"
#include "services/ServicesClient.h"

namespace {

using MyGame::text::IsBlank;

// Takes a null label, and leaves a label alone when it already shows the text.
void SetText(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

}  // namespace

// Whole seconds, rounded down: 3,725,999 ms gives 3725 s and "01:02:05". A negative time shows as
// zero, and hours are not wrapped at a day, so 100 hours print as "100:00:00".
std::string LeaderboardSpeedrunBrackets::FormatSpeedrunTimerForLabel(int64_t milliseconds) {
    const int64_t seconds = std::max<int64_t>(0, milliseconds) / 1000;
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Gives the last bracket whose world is not above the given one, or -1 for an empty list. With
// brackets 10, 25 and 50, world 30 gives index 1, and world 5 gives index 0 because the first
// bracket also takes everything below it.
int LeaderboardSpeedrunBrackets::GetSpeedrunBracketIndexForWorld(const std::vector<SpeedrunLeaderboardDefinition>& brackets,
                                                                 int world) {
    if (brackets.empty()) return -1;
    if (world < 1) return 0;
    int index = 0;
    // The loop runs to the end and keeps the last match, which is the highest bracket only because
    // InitializeSpeedrunConfig sorts the list by world.
    for (size_t i = 0; i < brackets.size(); ++i)
        if (brackets[i].bracketWorld <= world) index = static_cast<int>(i);
    return index;
}

void LeaderboardSpeedrunBrackets::BindDropdown(Host& host, LeaderboardUI* ui) {
    // The old subscription goes first, so binding again never leaves two handlers, and a null
    // panel leaves none. The new handler holds this object and the host by reference; both must
    // outlive it.
    speedrunDropdownSub_ = {};
    if (engine::Dropdown* dropdown = ui ? ui->speedrunBracketDropdown.get() : nullptr)
        speedrunDropdownSub_ =
            dropdown->onValueChanged.Subscribe([this, &host](int i) { OnSpeedrunDropdownChanged(host, i); });
}

void LeaderboardSpeedrunBrackets::InitializeSpeedrunConfig(Host& host, LeaderboardUI* ui) {
    // A reference to the host's own list: the assignment and the sort below change what every
    // other method here reads through BracketDefinitions.
    std::vector<SpeedrunLeaderboardDefinition>& speedrunLeaderboards = host.BracketDefinitions();
    // The scene's own definitions win; without any, the designer data's stay.
    if (ui && !ui->speedrunLeaderboards.empty()) speedrunLeaderboards = ui->speedrunLeaderboards;
    // The sort must come before the options are built, since a dropdown index is used directly as
    // an index into this list. Brackets of equal world keep their given order.
    std::stable_sort(speedrunLeaderboards.begin(), speedrunLeaderboards.end(),
                     [](const auto& a, const auto& b) { return a.bracketWorld < b.bracketWorld; });
    engine::Dropdown* dropdown = ui ? ui->speedrunBracketDropdown.get() : nullptr;
    // While this is set, OnSpeedrunDropdownChanged ignores the dropdown, so rebuilding the options
    // cannot pass for a player's choice and overwrite the preferred bracket.
    suppressSpeedrunDropdownCallback_ = true;
    if (dropdown) {
        dropdown->ClearOptions();
        std::vector<std::string> options;
        for (const SpeedrunLeaderboardDefinition& d : speedrunLeaderboards)
            options.push_back(fmt::format("World {}", std::max(1, d.bracketWorld)));
        dropdown->AddOptions(options);
    }
    // This early way out has to lift the suppression too, or the dropdown would stay ignored.
    if (speedrunLeaderboards.empty()) {
        currentSpeedrunIndex_ = -1;
        suppressSpeedrunDropdownCallback_ = false;
        UpdateSpeedrunHeader(host);
        UpdateSpeedrunTimerUI(host);
        return;
    }
    // The preference is kept as a world, not an index, so it still finds a fitting bracket after
    // the list has changed.
    currentSpeedrunIndex_ = std::clamp(GetSpeedrunBracketIndexForWorld(speedrunLeaderboards, PrestigeSpeedrunTracker::GetPreferredBracket()), 0,
                                       static_cast<int>(speedrunLeaderboards.size()) - 1);
    if (dropdown) dropdown->SetValueWithoutNotify(currentSpeedrunIndex_);
    suppressSpeedrunDropdownCallback_ = false;
    UpdateSpeedrunHeader(host);
}

// Makes a bracket the current one, clamping the index into the list; an empty list gives -1 and
// the placeholder header. The own best time is read only outside the eternal view, and the shown
// board is refreshed only inside it.
void LeaderboardSpeedrunBrackets::ApplySpeedrunBracket(Host& host, int index, bool refreshView, bool updateDropdown) {
    const std::vector<SpeedrunLeaderboardDefinition>& speedrunLeaderboards = host.BracketDefinitions();
    if (speedrunLeaderboards.empty()) {
        currentSpeedrunIndex_ = -1;
        UpdateSpeedrunHeader(host);
        UpdateSpeedrunTimerUI(host);
        return;
    }
    currentSpeedrunIndex_ = std::clamp(index, 0, static_cast<int>(speedrunLeaderboards.size()) - 1);
    ReadChosenSpeedrunBoard(host);
    UpdateSpeedrunTimerUI(host);
    if (updateDropdown)
        if (engine::Dropdown* dropdown = host.BracketPanel() ? host.BracketPanel()->speedrunBracketDropdown.get() : nullptr) {
            suppressSpeedrunDropdownCallback_ = true;
            dropdown->SetValueWithoutNotify(currentSpeedrunIndex_);
            suppressSpeedrunDropdownCallback_ = false;
        }
    if (refreshView && host.EternalViewShown()) host.RefreshShownBoard();
}

void LeaderboardSpeedrunBrackets::ShowSpeedrunBracketByIndex(Host& host, int index) {
    const std::vector<SpeedrunLeaderboardDefinition>& speedrunLeaderboards = host.BracketDefinitions();
    // The view is switched first because ApplySpeedrunBracket asks EternalViewShown to decide
    // between reading the best time and refreshing the board.
    host.ShowEternalView();
    ApplySpeedrunBracket(host, index, true, true);
    // An index out of range still shows the clamped bracket, but is not stored as the preference.
    if (index >= 0 && index < static_cast<int>(speedrunLeaderboards.size()))
        PrestigeSpeedrunTracker::SetPreferredBracket(speedrunLeaderboards[static_cast<size_t>(index)].bracketWorld);
}

void LeaderboardSpeedrunBrackets::ShowSpeedrunBracketByWorld(Host& host, int world) {
    ShowSpeedrunBracketByIndex(host, GetSpeedrunBracketIndexForWorld(host.BracketDefinitions(), world));
}

void LeaderboardSpeedrunBrackets::OnSpeedrunDropdownChanged(Host& host, int index) {
    const std::vector<SpeedrunLeaderboardDefinition>& speedrunLeaderboards = host.BracketDefinitions();
    if (suppressSpeedrunDropdownCallback_) return;
    // The dropdown already shows this choice, so it is not set again.
    ApplySpeedrunBracket(host, index, true, false);
    if (index >= 0 && index < static_cast<int>(speedrunLeaderboards.size()))
        PrestigeSpeedrunTracker::SetPreferredBracket(speedrunLeaderboards[static_cast<size_t>(index)].bracketWorld);
}

void LeaderboardSpeedrunBrackets::UpdateSpeedrunHeader(Host& host) {
    const std::vector<SpeedrunLeaderboardDefinition>& speedrunLeaderboards = host.BracketDefinitions();
    if (host.EternalViewShown()) {
        host.ShowEternalHeaderAndTimer();
        return;
    }
    LeaderboardUI* ui = host.BracketPanel();
    if (!ui) return;
    engine::Label* label = ui->speedrunBracketLabel.get();
    engine::Label* shown = ui->standardSpeedrunHeader.get();
    if (currentSpeedrunIndex_ >= 0 && currentSpeedrunIndex_ < static_cast<int>(speedrunLeaderboards.size())) {
        const std::string header =
            fmt::format("World {} Speedrun", speedrunLeaderboards[static_cast<size_t>(currentSpeedrunIndex_)].bracketWorld);
        SetText(label, header);
        // The standard header also carries the best time once there is one, as in "World 25
        // Speedrun · Best 01:02:05"; the bracket label shows the world alone.
        SetText(shown, speedrunBestText_.empty() ? header : header + "  \xC2\xB7  " + speedrunBestText_);
        return;
    }
    SetText(label, "Prestige Speedrun");
    SetText(shown, "Prestige Speedrun");
    SetText(ui->speedrunTimerText.get(), "--:--:--");
    SetText(ui->standardSpeedrunTimer.get(), "--:--:--");
}

// A score is the base minus the elapsed time, so a faster run scores higher. A score 3,725,000
// below the base reads "Best 01:02:05"; the clamp keeps the result between zero and the full base.
std::string LeaderboardSpeedrunBrackets::SpeedrunBestText(double score) {
    const int64_t kept = std::clamp<int64_t>(std::llround(score), 0, SPEEDRUN_SCORE_BASE_MS);
    return "Best " + FormatSpeedrunTimerForLabel(SPEEDRUN_SCORE_BASE_MS - kept);
}

void LeaderboardSpeedrunBrackets::ReadChosenSpeedrunBoard(Host& host) {
    const std::vector<SpeedrunLeaderboardDefinition>& speedrunLeaderboards = host.BracketDefinitions();
    // The number goes up even when no read follows, so an answer still under way for the former
    // bracket is dropped when it arrives.
    const int read = ++speedrunBoardReads_;
    speedrunBestText_.clear();
    const bool chosen = currentSpeedrunIndex_ >= 0 && currentSpeedrunIndex_ < static_cast<int>(speedrunLeaderboards.size());
    const std::string board = chosen ? speedrunLeaderboards[static_cast<size_t>(currentSpeedrunIndex_)].leaderboardId : std::string();
    if (!host.EternalViewShown() && !IsBlank(board) && host.BracketBoardReader()) {
        // The placeholder is set before the routine starts, so it cannot overwrite an answer that
        // comes at once.
        speedrunBestText_ = "Best \xE2\x80\xA6";
        host.StartBracketRoutine(ReadSpeedrunBoard(host, board, read));
    }
    UpdateSpeedrunHeader(host);
}

// The board id is taken by value because the routine outlives the call that started it.
engine::Routine LeaderboardSpeedrunBrackets::ReadSpeedrunBoard(Host& host, std::string board, int read) {
    ServicesClient* client = host.BracketBoardReader();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardEntry>> asked = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await asked;
    if (read != speedrunBoardReads_) co_return;  // another bracket was chosen meanwhile
    // A missing entry means the player has no time on this board; any other failure leaves the
    // time unknown and shows a dash.
    if (own.Succeeded()) speedrunBestText_ = SpeedrunBestText(own.value->score);
    else if (own.failure.MissingEntry()) speedrunBestText_ = "No time yet";
    else speedrunBestText_ = "Best -";
    UpdateSpeedrunHeader(host);
}

void LeaderboardSpeedrunBrackets::UpdateSpeedrunTimerUI(Host& host) {
    if (host.EternalViewShown()) {
        host.ShowEternalHeaderAndTimer();
        return;
    }
    LeaderboardUI* ui = host.BracketPanel();
    engine::Label* timer = ui ? ui->speedrunTimerText.get() : nullptr;
    engine::Label* shown = ui ? ui->standardSpeedrunTimer.get() : nullptr;
    // Leaves before the second is remembered, so labels that appear later still get their first
    // text.
    if (!timer && !shown) return;
    int64_t elapsed = 0;
    const bool running = PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(elapsed);
    // The clock shows whole seconds: nothing is formatted on the frames between.
    const int64_t second = running ? std::max<int64_t>(0, elapsed) / 1000 : -1;
    // At 61,200 ms and 61,900 ms the second is 61 both times, so the later call stops here. A
    // stopped clock counts as -1, which keeps it apart from a run at second 0.
    if (second == shownSpeedrunSecond_) return;
    shownSpeedrunSecond_ = second;
    const std::string clock = running ? FormatSpeedrunTimerForLabel(elapsed) : "--:--:--";
    SetText(timer, clock);
    SetText(shown, clock);
}
