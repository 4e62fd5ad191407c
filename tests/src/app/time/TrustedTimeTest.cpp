/*
 * Tests the static time queries, which follow the network clock once it has synced and fall back
 * to the device clock before that. Whatever the source, the time they give does not run backwards,
 * because the latest value given out is remembered between calls. The secure queries fail when no
 * synced clock is present, while the plain ones still answer.
 */
#include "app/time/TrustedTime.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "src/app/time/TimeTestSupport.h"

namespace {

using engine::DateTime;
using timetest::Utc;

class TrustedTimeTest : public timetest::TimeTest {};

TEST_F(TrustedTimeTest, WithoutASyncSecureTimeFailsAndFallbackTimeNeverGoesBack) {
    DateTime now;
    EXPECT_FALSE(TrustedTime::TryGetSecureUtc(now));
    // A failed query overwrites the output with MinValue, so callers must check the result before
    // using it.
    EXPECT_EQ(now, DateTime::MinValue);
    EXPECT_FALSE(TrustedTime::HasSecureTime());

    EXPECT_EQ(TrustedTime::UtcNow(), Utc(2026, 3, 10, 7, 58, 0));
    // The device drops to 06:58 and the answer stays at 07:58; two hours forward puts the device
    // at 08:58, past the remembered value, and the answer follows again.
    device_ -= engine::TimeSpan::FromHours(1);
    EXPECT_EQ(TrustedTime::UtcNow(), Utc(2026, 3, 10, 7, 58, 0));
    device_ += engine::TimeSpan::FromHours(2);
    EXPECT_EQ(TrustedTime::UtcNow(), Utc(2026, 3, 10, 8, 58, 0));
    EXPECT_EQ(TrustedTime::UtcNow().Kind(), engine::DateTimeKind::Utc);
}

TEST_F(TrustedTimeTest, AfterASyncSecureTimeRunsOnTheMonotonicClock) {
    AnswerDate("Tue, 10 Mar 2026 08:00:00 GMT");
    StartClock();
    DateTime now;
    ASSERT_TRUE(TrustedTime::TryGetSecureUtc(now));
    EXPECT_EQ(now, Utc(2026, 3, 10, 8, 0, 0));
    EXPECT_TRUE(TrustedTime::HasSecureTime());

    device_ -= engine::TimeSpan::FromHours(1);  // the player sets the clock back
    boot_ += 30;
    EXPECT_EQ(TrustedTime::UtcNow(), Utc(2026, 3, 10, 8, 0, 30)) << "time keeps running";
    device_ += engine::TimeSpan::FromDays(1);  // and then a day forward
    EXPECT_EQ(TrustedTime::UtcNow(), Utc(2026, 3, 10, 8, 0, 30));
}

TEST_F(TrustedTimeTest, SecureTimeNeverGoesBackwards) {
    AnswerDate("Tue, 10 Mar 2026 08:00:00 GMT");
    StartClock();
    boot_ += 60;
    EXPECT_EQ(TrustedTime::UtcNow(), Utc(2026, 3, 10, 8, 1, 0));
    // The clock alone would now give 08:00:30, but 08:01:00 has already been handed out and holds.
    boot_ -= 30;  // a misbehaving monotonic source
    EXPECT_EQ(TrustedTime::UtcNow(), Utc(2026, 3, 10, 8, 1, 0));
}

TEST_F(TrustedTimeTest, NetworkReadyIsRaisedOnceByTheFirstQueryAfterTheSync) {
    int ready = 0;
    engine::Subscription sub = TrustedTime::OnNetworkReady().Subscribe([&] { ++ready; });
    AnswerDate("Tue, 10 Mar 2026 08:00:00 GMT");
    StartClock();
    EXPECT_EQ(ready, 0) << "not at the sync itself";
    // The sync is noticed when someone asks for the time, so this call raises the event. The
    // secure query after it must not raise it again.
    TrustedTime::UtcNow();
    DateTime now;
    TrustedTime::TryGetSecureUtc(now);
    EXPECT_EQ(ready, 1);
}

TEST_F(TrustedTimeTest, WhenTheNetworkClockIsGoneTheLastSecureTimeHolds) {
    AnswerDate("Tue, 10 Mar 2026 08:00:00 GMT");
    NetworkTimeHelper* clock = StartClock();
    boot_ += 5;
    // This read matters for what follows: it makes 08:00:05 the last secure time.
    EXPECT_EQ(TrustedTime::UtcNow(), Utc(2026, 3, 10, 8, 0, 5));
    engine::Destroy(clock->gameObject());
    Frame();
    // The device now reads 07:59:40, still behind 08:00:05, so the plain query returns the
    // remembered time. HasSecureTime stays true although the secure query fails.
    Pass(100);
    DateTime now;
    EXPECT_FALSE(TrustedTime::TryGetSecureUtc(now));
    EXPECT_TRUE(TrustedTime::TryGetUtcNow(now, false));
    EXPECT_EQ(now, Utc(2026, 3, 10, 8, 0, 5));
    EXPECT_TRUE(TrustedTime::HasSecureTime());
}

TEST_F(TrustedTimeTest, TheOutageWarningIsGivenOncePerOutage) {
    engine::LogCapture log;
    bool warned = false;
    DateTime now;
    // The flag belongs to the caller and carries the state between calls: the first failure logs
    // and raises it, the second finds it raised and stays silent.
    EXPECT_FALSE(TrustedTime::TryGetSecureUtc(now, warned, "DailyQuests", true));
    EXPECT_FALSE(TrustedTime::TryGetSecureUtc(now, warned, "DailyQuests", true));
    EXPECT_TRUE(warned);
    EXPECT_EQ(log.Count("DailyQuests"), 1);

    bool quiet = false;
    // A blank name, or false as the last argument, leaves the flag down.
    TrustedTime::TryGetSecureUtc(now, quiet, "  ", true);
    TrustedTime::TryGetSecureUtc(now, quiet, "Silent", false);
    EXPECT_FALSE(quiet);

    AnswerDate("Tue, 10 Mar 2026 08:00:00 GMT");
    StartClock();
    EXPECT_TRUE(TrustedTime::TryGetSecureUtc(now, warned, "DailyQuests", true));
    EXPECT_FALSE(warned) << "re-armed for the next outage";
}

}  // namespace
