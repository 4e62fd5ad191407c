/*
 * Simulates drags on a scroll list and checks when the pull-to-refresh component fires. There is
 * no leaderboard manager in the scene, so the warning about the missing manager serves as the sign
 * that a refresh was attempted. The tests cover a long pull at the top, a list shorter than its
 * view, a pull that is too short and one that starts further down.
 */
#include "leaderboards/LeaderboardPullToRefresh.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTestDriver.h"
#include "support/EngineFixture.h"

namespace {

using engine::UiTestDriver;

class PullToRefresh : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        scroll_ = engine::UiFactory::CreateScrollView("List", &canvas->transform());
        scroll_->horizontal = false;
        // Without inertia the list does not glide on after a release, so the scroll position
        // depends on the drag alone.
        scroll_->inertia = false;
        // A content height of 2000 makes the list taller than its view, so that top and middle are
        // different positions.
        scroll_->content()->sizeDelta = {0, 2000};
        label_ = engine::UiFactory::CreateLabel("Indicator", &canvas->transform(), "", 28);
        label_->gameObject()->SetActive(false);
        pull_ = scroll_->gameObject()->AddComponent<LeaderboardPullToRefresh>();
        pull_->scrollView = scroll_;
        pull_->indicatorLabel = label_;
        // Two frames let the layout and the new component settle before a test reads positions.
        Frames(2);
    }
    engine::Vector2 Centre() const { return UiTestDriver::ScreenCenterOf(scroll_->gameObject()); }
    // Presses at the list's centre and moves down by `pixels` on the screen, holding.
    std::string PullAndRelease(float pixels) {
        const engine::Vector2 from = Centre();
        // Screen y grows upwards: a pull down the list is a smaller y.
        UiTestDriver::Drag(from, {from.x, from.y - pixels}, 10);
        // The text is read straight after the drag, before another frame can change it.
        return label_->text();
    }
    engine::ScrollView* scroll_ = nullptr;
    engine::Label* label_ = nullptr;
    LeaderboardPullToRefresh* pull_ = nullptr;
};

TEST_F(PullToRefresh, APullPastTheThresholdAtTheTopRefreshesAndTheIndicatorHidesLater) {
    scroll_->SetVerticalNormalizedPosition(1);
    engine::LogCapture log;
    const std::string shown = PullAndRelease(300);
    Frame();
    EXPECT_EQ(shown, "Refreshing\xE2\x80\xA6");
    EXPECT_TRUE(log.Contains("[PullToRefresh] No LeaderboardManager to refresh.")) << "no manager: a warning";
    EXPECT_TRUE(label_->gameObject()->activeSelf());
    // The wait uses the real clock, not the frame step, because the hiding is timed in real
    // seconds; 1.3 s leaves a margin over the 1.2 s delay.
    const double end = engine::Time::realtimeSinceStartupAsDouble() + 1.3;
    while (engine::Time::realtimeSinceStartupAsDouble() < end) Frame(0.05f);
    EXPECT_FALSE(label_->gameObject()->activeSelf()) << "hidden 1.2 s later";
}

TEST_F(PullToRefresh, AListShorterThanItsViewIsAtItsTop) {
    scroll_->content()->sizeDelta = {0, 120};  // a few rows
    Frames(2);
    // This guards the premise of the test: if a short list reported a position near 1, the pull
    // would pass without the special handling of short lists.
    ASSERT_LT(scroll_->normalizedPosition().y, 0.99f) << "the position alone would say it is not at the top";
    engine::LogCapture log;
    EXPECT_EQ(PullAndRelease(300), "Refreshing\xE2\x80\xA6");
    EXPECT_TRUE(log.Contains("[PullToRefresh] No LeaderboardManager to refresh."));
}

TEST_F(PullToRefresh, AShortPullOrOneFromBelowTheTopNeverArms) {
    scroll_->SetVerticalNormalizedPosition(1);
    engine::LogCapture log;
    // A pull of 30 pixels from the top stays under the threshold that 300 pixels pass in the tests
    // above.
    PullAndRelease(30);
    Frame();
    EXPECT_FALSE(log.Contains("[PullToRefresh]")) << "not past the threshold";
    // From the middle even 400 pixels must not count. The distance is well past the threshold, so
    // the starting position alone decides here.
    scroll_->SetVerticalNormalizedPosition(0.5f);
    Frame();
    PullAndRelease(400);
    Frame();
    EXPECT_FALSE(log.Contains("[PullToRefresh]")) << "started below the top";
    EXPECT_FALSE(pull_->armed());
}

}  // namespace
