// The speedrun brackets of the board panel: the definitions sorted by their first world, the
// bracket dropdown ("World 1", "World 3", ...) starting at the player's preferred bracket,
// and the header and clock of the chosen bracket, shown beside the dropdown with the
// player's best on that bracket's board. The eternal view hides the dropdown and shows its
// own header instead.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Label.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardUI.h"
#include "services/ServicesClient.h"

namespace {

using MyGame::text::IsBlank;

void SetText(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

}  // namespace

std::string LeaderboardManagerBody::FormatSpeedrunTimerForLabel(int64_t milliseconds) {
    return FormatDuration(engine::TimeSpan(std::max<int64_t>(0, milliseconds) * engine::TimeSpan::TicksPerMillisecond));
}

void LeaderboardManagerBody::InitializeSpeedrunConfig(LeaderboardUI* ui) {
    // The scene's own definitions win; without any, the designer data's stay.
    if (ui && !ui->speedrunLeaderboards.empty()) speedrunLeaderboards = ui->speedrunLeaderboards;
    std::stable_sort(speedrunLeaderboards.begin(), speedrunLeaderboards.end(),
                     [](const auto& a, const auto& b) { return a.bracketWorld < b.bracketWorld; });
    engine::Dropdown* dropdown = ui ? ui->speedrunBracketDropdown.get() : nullptr;
    suppressSpeedrunDropdownCallback_ = true;
    if (dropdown) {
        dropdown->ClearOptions();
        std::vector<std::string> options;
        for (const SpeedrunLeaderboardDefinition& d : speedrunLeaderboards)
            options.push_back(fmt::format("World {}", std::max(1, d.bracketWorld)));
        dropdown->AddOptions(options);
    }
    if (speedrunLeaderboards.empty()) {
        currentSpeedrunIndex_ = -1;
        suppressSpeedrunDropdownCallback_ = false;
        UpdateSpeedrunHeader();
        UpdateSpeedrunTimerUI();
        return;
    }
    currentSpeedrunIndex_ = std::clamp(GetSpeedrunBracketIndexForWorld(PrestigeSpeedrunTracker::GetPreferredBracket()), 0,
                                       static_cast<int>(speedrunLeaderboards.size()) - 1);
    if (dropdown) dropdown->SetValueWithoutNotify(currentSpeedrunIndex_);
    suppressSpeedrunDropdownCallback_ = false;
    UpdateSpeedrunHeader();
}

void LeaderboardManagerBody::ApplySpeedrunBracket(int index, bool refreshView, bool updateDropdown) {
    if (speedrunLeaderboards.empty()) {
        currentSpeedrunIndex_ = -1;
        UpdateSpeedrunHeader();
        UpdateSpeedrunTimerUI();
        return;
    }
    currentSpeedrunIndex_ = std::clamp(index, 0, static_cast<int>(speedrunLeaderboards.size()) - 1);
    ReadChosenSpeedrunBoard();
    UpdateSpeedrunTimerUI();
    if (updateDropdown)
        if (engine::Dropdown* dropdown = ui_ ? ui_->speedrunBracketDropdown.get() : nullptr) {
            suppressSpeedrunDropdownCallback_ = true;
            dropdown->SetValueWithoutNotify(currentSpeedrunIndex_);
            suppressSpeedrunDropdownCallback_ = false;
        }
    if (refreshView && boardView_ == LeaderboardView::EternalWave) RefreshNow();
}

void LeaderboardManagerBody::ShowSpeedrunBracketByIndex(int index) {
    SetView(LeaderboardView::EternalWave, false);
    ApplySpeedrunBracket(index, true, true);
    if (index >= 0 && index < static_cast<int>(speedrunLeaderboards.size()))
        PrestigeSpeedrunTracker::SetPreferredBracket(speedrunLeaderboards[static_cast<size_t>(index)].bracketWorld);
}

void LeaderboardManagerBody::ShowSpeedrunBracketByWorld(int world) { ShowSpeedrunBracketByIndex(GetSpeedrunBracketIndexForWorld(world)); }

void LeaderboardManagerBody::OnSpeedrunDropdownChanged(int index) {
    if (suppressSpeedrunDropdownCallback_) return;
    ApplySpeedrunBracket(index, true, false);
    if (index >= 0 && index < static_cast<int>(speedrunLeaderboards.size()))
        PrestigeSpeedrunTracker::SetPreferredBracket(speedrunLeaderboards[static_cast<size_t>(index)].bracketWorld);
}

void LeaderboardManagerBody::UpdateSpeedrunHeader() {
    if (boardView_ == LeaderboardView::EternalWave) {
        UpdateEternalWaveHeaderAndTimer();
        return;
    }
    LeaderboardUI* ui = panel();
    if (!ui) return;
    engine::Label* label = ui->speedrunBracketLabel.get();
    engine::Label* shown = ui->standardSpeedrunHeader.get();
    if (currentSpeedrunIndex_ >= 0 && currentSpeedrunIndex_ < static_cast<int>(speedrunLeaderboards.size())) {
        const std::string header =
            fmt::format("World {} Speedrun", speedrunLeaderboards[static_cast<size_t>(currentSpeedrunIndex_)].bracketWorld);
        SetText(label, header);
        SetText(shown, speedrunBestText_.empty() ? header : header + "  \xC2\xB7  " + speedrunBestText_);
        return;
    }
    SetText(label, "Prestige Speedrun");
    SetText(shown, "Prestige Speedrun");
    SetText(ui->speedrunTimerText.get(), "--:--:--");
    SetText(ui->standardSpeedrunTimer.get(), "--:--:--");
}

std::string LeaderboardManagerBody::SpeedrunBestText(double score) {
    const int64_t kept = std::clamp<int64_t>(std::llround(score), 0, SPEEDRUN_SCORE_BASE_MS);
    return "Best " + FormatSpeedrunTimerForLabel(SPEEDRUN_SCORE_BASE_MS - kept);
}

void LeaderboardManagerBody::ReadChosenSpeedrunBoard() {
    const int read = ++speedrunBoardReads_;
    speedrunBestText_.clear();
    const bool chosen = currentSpeedrunIndex_ >= 0 && currentSpeedrunIndex_ < static_cast<int>(speedrunLeaderboards.size());
    const std::string board = chosen ? speedrunLeaderboards[static_cast<size_t>(currentSpeedrunIndex_)].leaderboardId : std::string();
    if (boardView_ == LeaderboardView::Standard && !IsBlank(board) && initialised_ && IsOnline() && LeaderboardApi()) {
        speedrunBestText_ = "Best \xE2\x80\xA6";
        StartRoutine(ReadSpeedrunBoard(board, read));
    }
    UpdateSpeedrunHeader();
}

engine::Routine LeaderboardManagerBody::ReadSpeedrunBoard(std::string board, int read) {
    ServicesClient* client = LeaderboardApi();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardEntry>> asked = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await asked;
    if (read != speedrunBoardReads_) co_return;  // another bracket was chosen meanwhile
    if (own.Succeeded()) speedrunBestText_ = SpeedrunBestText(own.value->score);
    else if (own.failure.MissingEntry()) speedrunBestText_ = "No time yet";
    else speedrunBestText_ = "Best -";
    UpdateSpeedrunHeader();
}

void LeaderboardManagerBody::UpdateSpeedrunTimerUI() {
    if (boardView_ == LeaderboardView::EternalWave) {
        UpdateEternalWaveHeaderAndTimer();
        return;
    }
    LeaderboardUI* ui = panel();
    engine::Label* timer = ui ? ui->speedrunTimerText.get() : nullptr;
    engine::Label* shown = ui ? ui->standardSpeedrunTimer.get() : nullptr;
    if (!timer && !shown) return;
    int64_t elapsed = 0;
    const bool running = PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(elapsed);
    // The clock shows whole seconds: nothing is formatted on the frames between.
    const int64_t second = running ? std::max<int64_t>(0, elapsed) / 1000 : -1;
    if (second == shownSpeedrunSecond_) return;
    shownSpeedrunSecond_ = second;
    const std::string clock = running ? FormatSpeedrunTimerForLabel(elapsed) : "--:--:--";
    SetText(timer, clock);
    SetText(shown, clock);
}
