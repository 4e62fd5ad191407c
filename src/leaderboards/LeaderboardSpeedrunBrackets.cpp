// The speedrun brackets of the board panel: the definitions sorted by their first world, the
// bracket dropdown ("World 1", "World 3", ...) starting at the player's preferred bracket,
// and the header and clock of the chosen bracket. The eternal view hides the dropdown and
// shows its own header instead.
#include <algorithm>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Label.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardUI.h"

namespace {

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
    UpdateSpeedrunHeader();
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
    engine::Label* label = ui ? ui->speedrunBracketLabel.get() : nullptr;
    if (!label) return;
    if (currentSpeedrunIndex_ >= 0 && currentSpeedrunIndex_ < static_cast<int>(speedrunLeaderboards.size())) {
        SetText(label, fmt::format("World {} Speedrun", speedrunLeaderboards[static_cast<size_t>(currentSpeedrunIndex_)].bracketWorld));
        return;
    }
    SetText(label, "Prestige Speedrun");
    SetText(ui->speedrunTimerText.get(), "--:--:--");
}

void LeaderboardManagerBody::UpdateSpeedrunTimerUI() {
    if (boardView_ == LeaderboardView::EternalWave) {
        UpdateEternalWaveHeaderAndTimer();
        return;
    }
    LeaderboardUI* ui = panel();
    engine::Label* timer = ui ? ui->speedrunTimerText.get() : nullptr;
    if (!timer) return;
    int64_t elapsed = 0;
    const bool running = PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(elapsed);
    // The clock shows whole seconds: nothing is formatted on the frames between.
    const int64_t second = running ? std::max<int64_t>(0, elapsed) / 1000 : -1;
    if (second == shownSpeedrunSecond_) return;
    shownSpeedrunSecond_ = second;
    SetText(timer, running ? FormatSpeedrunTimerForLabel(elapsed) : "--:--:--");
}
