/*
 * Checks where the engine's UTC time comes from: the system clock by default, or a function put in
 * its place. That source is shared by the whole process, so the fixture resets it both before and
 * after each test.
 */
#include "engine/data/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace engine {
namespace {

class WallClockTest : public ::testing::Test {
protected:
    // The test runner installs a simulated clock; these tests are about the source itself.
    void SetUp() override { WallClock::ResetSource(); }
    void TearDown() override { WallClock::ResetSource(); }
};

TEST_F(WallClockTest, FollowsTheSystemClockByDefault) {
    const DateTime before = DateTime::FromSystemClock(std::chrono::system_clock::now());
    const DateTime now = WallClock::UtcNow();
    const DateTime after = DateTime::FromSystemClock(std::chrono::system_clock::now());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_EQ(now.Kind(), DateTimeKind::Utc);
    EXPECT_GE(now.Year(), 2024);
}

TEST_F(WallClockTest, InjectedSourceIsUsedUntilReset) {
    // The source hands back an Unspecified time, yet UtcNow must still report Utc.
    DateTime fake = *DateTime::FromParts(2026, 12, 27, 8, 0, 0, 0, DateTimeKind::Unspecified);
    // Captured by reference, so moving fake from 08:00 by three hours makes the next call give
    // hour 11. The source has to be reset before fake goes out of scope.
    WallClock::SetSource([&fake] { return fake; });
    EXPECT_EQ(WallClock::UtcNow(), fake);
    EXPECT_EQ(WallClock::UtcNow().Kind(), DateTimeKind::Utc);
    fake += TimeSpan::FromHours(3);
    EXPECT_EQ(WallClock::UtcNow().Hour(), 11);

    WallClock::ResetSource();
    EXPECT_GE(WallClock::UtcNow().Year(), 2024);
    EXPECT_NE(WallClock::UtcNow(), fake);
}

}  // namespace
}  // namespace engine
