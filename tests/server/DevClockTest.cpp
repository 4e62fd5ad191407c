/*
 * Checks that a clock shifted by a number of hours reaches both its direct callers and the Date
 * header of a running server, with a fixed base time so the expected results are exact.
 */
#include "server/DevClock.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "server/ServicesServer.h"
#include "../engine/data/TempDir.h"

namespace {

constexpr std::chrono::system_clock::time_point kSunday{std::chrono::seconds(1798358400)};  // 2026-12-27 08:00 UTC

// The services' "Date" is the game's trusted time: two days on, a Sunday answers as the
// Tuesday whose eternal-wave window is open.
TEST(DevClock, AnOffsetMovesTheServersDate) {
    engine::testing::TempDir dir;
    services::ServicesConfig config;
    config.port = 0;
    config.dataDir = dir.Path() + "/data";
    config.clock = services::ShiftedClock(services::OffsetHours(48), [] { return kSunday; });
    services::ServicesServer server(config);
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client client(services::ServicesServer::kHost, server.Port());
    auto head = client.Head("/");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->get_header_value("Date"), "Tue, 29 Dec 2026 08:00:00 GMT");
}

TEST(DevClock, OffsetsInHoursAndNoneAtAll) {
    const services::ServicesClock sunday = [] { return kSunday; };
    // Minus 1.5 hours is 90 minutes back, so fractions of an hour must not be cut off.
    EXPECT_EQ(services::ShiftedClock(services::OffsetHours(-1.5), sunday)(), kSunday - std::chrono::minutes(90));
    EXPECT_EQ(services::ShiftedClock(services::OffsetHours(0), sunday)(), kSunday);
    // Without a base clock, a zero offset gives an empty function, while the line above gets a
    // working one.
    EXPECT_FALSE(services::ShiftedClock(services::OffsetHours(0))) << "no offset: the server's own system clock";
}

}  // namespace
