/*
 * Checks the simulated permission prompt and the list of scheduled notifications. A permission
 * request stays pending until a frame runs, then takes its answer from the settings. Scheduling
 * adds an entry and logs it, and cancelling empties the list.
 */
#include "engine/platform/Notifications.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/net/NetSettings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

using NotificationsTest = vtest::EngineTest;

TEST_F(NotificationsTest, PermissionIsAnsweredNextFrameFromTheSetting) {
    for (auto [setting, granted] : {std::pair{"", true}, {"granted", true}, {"denied", false}}) {
        // The permission state outlives a single request, so each round must reset it before
        // checking for NotRequested.
        Application::ResetForTests();
        // The test on the first character makes an entry with empty text install an empty settings
        // object, rather than a key with an empty value.
        SettingsFile::SetCurrent(*setting ? nlohmann::json{{"notification_permission", setting}} : nlohmann::json::object());
        EXPECT_EQ(Notifications::Permission(), NotificationPermission::NotRequested);
        Task<bool> first = Notifications::RequestPermission();
        // A request made while another is pending must be answered by the same frame, with the
        // same result.
        Task<bool> second = Notifications::RequestPermission();  // while pending
        EXPECT_EQ(Notifications::Permission(), NotificationPermission::Requesting);
        Frame();
        // This must stop the test on failure, because the results below are read only from
        // completed tasks.
        ASSERT_TRUE(first.IsCompleted() && second.IsCompleted()) << setting;
        EXPECT_EQ(first.Result(), granted) << setting;
        EXPECT_EQ(second.Result(), granted) << setting;
        EXPECT_EQ(Notifications::IsPermissionGranted(), granted) << setting;

        // Asking again repeats the answer.
        Task<bool> again = Notifications::RequestPermission();
        Frame();
        EXPECT_EQ(again.Result(), granted) << setting;
    }
}

TEST_F(NotificationsTest, ScheduledNotificationsAreRecordedAndLoggedUntilCancelled) {
    LogCapture logs;
    DateTime fire = *DateTime::FromParts(2026, 12, 28, 9, 30, 0, 0, DateTimeKind::Utc);
    int a = Notifications::Schedule("offline", "Your archers miss you", "Come back!", fire);
    int b = Notifications::Schedule("events", "Eternal wave", "Open now", fire + TimeSpan::FromHours(1));
    // Ids must differ, so a caller can tell two scheduled notifications apart.
    EXPECT_NE(a, b);
    ASSERT_EQ(Notifications::Scheduled().size(), 2u);
    const auto& n = Notifications::Scheduled()[0];
    EXPECT_EQ(n.id, a);
    EXPECT_EQ(n.channel, "offline");
    EXPECT_EQ(n.title, "Your archers miss you");
    EXPECT_EQ(n.text, "Come back!");
    EXPECT_EQ(n.fireTimeUtc, fire);
    EXPECT_TRUE(logs.Contains("\"offline\" for 2026-12-28T09:30:00.0000000Z: Your archers miss you"));

    Notifications::CancelAll();
    EXPECT_TRUE(Notifications::Scheduled().empty());
}

}  // namespace
