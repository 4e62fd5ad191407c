/*
 * Polls a scroll view and turns a pull that begins at the list's top into a refresh request.
 * Update compares this frame's dragging state with the last one, so start, pull and release are
 * separate steps sharing startedAtTop_ and armed_. An armed release calls PullRefresh, and
 * HideLater then clears the indicator.
 */
#include "leaderboards/LeaderboardPullToRefresh.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "leaderboards/LeaderboardBoardPanel.h"

void LeaderboardPullToRefresh::Show(const char* text) {
    engine::Label* label = indicatorLabel.get();
    if (!label) return;
    if (!label->gameObject()->activeSelf()) label->gameObject()->SetActive(true);
    if (label->text() != text) label->SetText(text);
}

void LeaderboardPullToRefresh::Update() {
    engine::ScrollView* scroll = scrollView.get();
    if (!scroll || !scroll->content()) return;
    const bool dragging = scroll->isDragging();
    if (dragging && !wasDragging_) {
        // A list shorter than its view rests at its top, though its position reads 0 there.
        const engine::RectTransform* view = scroll->viewport();
        const bool fits = view && scroll->content()->rect().height <= view->rect().height + 0.5f;
        startedAtTop_ = fits || scroll->normalizedPosition().y >= 0.99f;
        armed_ = false;
        if (startedAtTop_) {
            // A hide still pending from the previous pull would blank the new prompt.
            if (hide_) StopRoutine(hide_);
            Show("Pull to refresh\xE2\x80\xA6");
        }
    }
    if (dragging && startedAtTop_) {
        // The content's top sits at 0 when the list is at its top; a pull moves it down.
        const float pulled = -scroll->content()->anchoredPosition.y;
        // Moving back disarms the pull again: with the default threshold of 80, a content offset
        // of -90 arms it and -80 does not.
        const bool past = pulled > pullThreshold;
        if (past != armed_) {
            armed_ = past;
            Show(past ? "Release to refresh\xE2\x80\xA6" : "Pull to refresh\xE2\x80\xA6");
        }
    }
    if (!dragging && wasDragging_ && startedAtTop_) {
        if (armed_) {
            Show("Refreshing\xE2\x80\xA6");
            if (LeaderboardBoardPanel::Controls* board = LeaderboardBoardPanel::Controls::Running(); !board || !board->PullRefresh())
                engine::Log::Warning("[PullToRefresh] No LeaderboardManager to refresh.");
        }
        armed_ = false;
        startedAtTop_ = false;
        // Runs after an unarmed release too, since the pull prompt is still showing then.
        hide_ = StartRoutine(HideLater());
    }
    wasDragging_ = dragging;
}

engine::Routine LeaderboardPullToRefresh::HideLater() {
    // Waits in real time, so a paused game clock does not keep the indicator up.
    co_await engine::WaitForSecondsRealtime(hideDelaySeconds);
    if (engine::Label* label = indicatorLabel.get()) label->gameObject()->SetActive(false);
}

void LeaderboardPullToRefresh::OnCloned(const engine::CloneMap& map) {
    scrollView = map.Map(scrollView);
    indicatorLabel = map.Map(indicatorLabel);
}
