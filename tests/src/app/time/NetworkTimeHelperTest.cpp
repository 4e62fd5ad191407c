/*
 * Tests the clock that learns the date from a server's Date header, keeps its difference from the
 * device clock as an offset and from then on advances with the monotonic clock. Whether a date is
 * accepted depends on the status, the header's form and, for the loopback service, its distance
 * from the device clock. In each refused case the clock still becomes ready but reports no network
 * sync. The reply has to be scripted before the frames in which the clock starts and sends its
 * request.
 */
#include "app/time/NetworkTimeHelper.h"

#include <gtest/gtest.h>

#include "engine/net/NetSettings.h"
#include "src/app/time/TimeTestSupport.h"

namespace {

using timetest::Utc;

class NetworkTimeHelperTest : public timetest::TimeTest {};

TEST_F(NetworkTimeHelperTest, LearnsTheOffsetFromOneHeadRequest) {
    AnswerDate("Tue, 10 Mar 2026 08:00:00 GMT");
    int synced = 0;
    engine::DateTime syncedAt;
    auto* go = engine::GameObject::Create("NetworkTimeHelper");
    auto* clock = go->AddComponent<NetworkTimeHelper>();
    // The subscription must exist before the frames run, because the sync happens within them.
    // That is why this test builds the clock itself and does not call StartClock.
    engine::Subscription sub = clock->OnTimeSynced.Subscribe([&](engine::DateTime t) {
        ++synced;
        syncedAt = t;
    });
    Frames(3);

    ASSERT_TRUE(clock->IsReady);
    ASSERT_TRUE(clock->HasNetworkSync);
    // The server says 08:00:00 while the device stands at 07:58:00, which makes an offset of two
    // minutes.
    EXPECT_EQ(clock->Offset(), engine::TimeSpan::FromMinutes(2));
    EXPECT_EQ(clock->UtcNow(), Utc(2026, 3, 10, 8, 0, 0));
    EXPECT_EQ(synced, 1);
    EXPECT_EQ(syncedAt, Utc(2026, 3, 10, 8, 0, 0));

    ASSERT_EQ(fake_->Requests().size(), 1u);
    const engine::HttpRequest& req = fake_->Requests()[0];
    EXPECT_EQ(req.method, engine::HttpMethod::Head);
    EXPECT_EQ(req.url, timetest::kTimeUrl);
    bool noCache = false;
    // A reply from a cache could carry an old Date, so the request has to ask for a new one. One
    // matching header among them is enough.
    for (const auto& [name, value] : req.headers) noCache |= name == "Cache-Control" && value == "no-cache";
    EXPECT_TRUE(noCache);

    Frames(120);
    EXPECT_EQ(fake_->Requests().size(), 1u) << "one attempt per process";
}

TEST_F(NetworkTimeHelperTest, MovingTheDeviceClockAfterTheSyncMovesNothing) {
    AnswerDate("Tue, 10 Mar 2026 08:00:00 GMT");
    NetworkTimeHelper* clock = StartClock();
    ASSERT_TRUE(clock->HasNetworkSync);

    // After the sync only boot_ moves the time: its 10 seconds turn 08:00:00 into 08:00:10,
    // although the device now reads 06:58. Putting the device five hours forward afterwards
    // changes nothing either.
    device_ -= engine::TimeSpan::FromHours(1);
    boot_ += 10;
    EXPECT_EQ(clock->UtcNow(), Utc(2026, 3, 10, 8, 0, 10)) << "time keeps running";
    device_ += engine::TimeSpan::FromHours(5);
    EXPECT_EQ(clock->UtcNow(), Utc(2026, 3, 10, 8, 0, 10));
    boot_ += 3600;  // a suspended hour still counts
    EXPECT_EQ(clock->UtcNow(), Utc(2026, 3, 10, 9, 0, 10));
}

TEST_F(NetworkTimeHelperTest, AFailedFetchLeavesTheDeviceClock) {
    struct Case {
        const char* name;
        engine::HttpResponse response;
    };
    // The 503 carries a well-formed Date, so the status alone must rule it out. The malformed one
    // is a valid ISO timestamp but not in the HTTP date format, and 10 March 2026 is a Tuesday, so
    // the Monday contradicts its own date.
    const Case cases[] = {
        {"no answer", engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "offline")},
        {"error status", engine::HttpResponse::FromStatus(503, {{"Date", "Tue, 10 Mar 2026 08:00:00 GMT"}})},
        {"no Date header", engine::HttpResponse::FromStatus(200)},
        {"malformed Date", engine::HttpResponse::FromStatus(200, {{"Date", "2026-03-10T08:00:00Z"}})},
        {"wrong day name", engine::HttpResponse::FromStatus(200, {{"Date", "Mon, 10 Mar 2026 08:00:00 GMT"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock makes one attempt per process and a second instance removes itself, so each
        // case needs a reset. The settings and the client are put in place again after it, before
        // StartClock sends the request.
        engine::Application::ResetForTests();
        engine::NetSettings settings;
        settings.timeUrl = timetest::kTimeUrl;
        engine::NetSettings::SetCurrent(settings);
        engine::Http::SetClient(fake_);
        fake_->Respond(timetest::kTimeUrl, c.response);
        NetworkTimeHelper* clock = StartClock();
        EXPECT_TRUE(clock->IsReady);
        EXPECT_FALSE(clock->HasNetworkSync);
        // With no offset learned, the time given is exactly that of the device.
        EXPECT_EQ(clock->UtcNow(), device_);
    }
}

// The services on this machine (plain HTTP to loopback) are believed within a day of the
// device clock; the device says 07:58 on 10 March.
TEST_F(NetworkTimeHelperTest, TheServicesDateADayOffTheDeviceIsRefused) {
    constexpr const char* kServices = "http://127.0.0.1:28765/";
    struct Case {
        const char* date;
        bool believed;
    };
    // Seen from 07:58 on 10 March, the first date is 23 h 59 min ahead and passes, the second is
    // 24 h 2 min ahead and the third 24 h 1 min behind, so the limit holds in both directions.
    const Case cases[] = {
        {"Wed, 11 Mar 2026 07:57:00 GMT", true},
        {"Wed, 11 Mar 2026 08:00:00 GMT", false},
        {"Mon, 09 Mar 2026 07:57:00 GMT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        engine::Application::ResetForTests();
        engine::NetSettings settings;
        settings.timeUrl = kServices;
        engine::NetSettings::SetCurrent(settings);
        engine::Http::SetClient(fake_);
        fake_->Respond(kServices, engine::HttpResponse::FromStatus(200, {{"Date", c.date}}));
        NetworkTimeHelper* clock = StartClock();
        EXPECT_TRUE(clock->IsReady);
        EXPECT_EQ(clock->HasNetworkSync, c.believed);
    }
}

TEST(NetworkTimeBound, ADateIsBelievedWithinADayOfTheDeviceBeyondTheOffsetAskedFor) {
    const engine::DateTime device = Utc(2026, 3, 10, 8, 0, 0);
    struct Case {
        double networkHoursOff, expectedOffsetHours;
        bool believed;
    };
    // What counts is the distance left after the expected offset is taken off: 72 hours off with
    // 72 asked for leaves 0 and passes, while 0 hours off with -48 asked for leaves 48 and fails.
    const Case cases[] = {
        {0, 0, true},     {23.9, 0, true},  {-23.9, 0, true}, {24.1, 0, false},
        {-24.1, 0, false}, {72, 72, true},  {72, 0, false},   {0, -48, false},
    };
    for (const Case& c : cases) {
        const engine::DateTime network = device + engine::TimeSpan::FromHours(c.networkHoursOff);
        EXPECT_EQ(NetworkTimeHelper::Plausible(network, device, c.expectedOffsetHours), c.believed)
            << c.networkHoursOff << " h off, " << c.expectedOffsetHours << " h asked for";
    }
}

TEST_F(NetworkTimeHelperTest, AnInsecureTimeSourceIsNeverAsked) {
    engine::NetSettings settings;
    settings.timeUrl = "http://time.example.test/";
    engine::NetSettings::SetCurrent(settings);
    NetworkTimeHelper* clock = StartClock();
    EXPECT_TRUE(clock->IsReady);
    EXPECT_FALSE(clock->HasNetworkSync);
    // A request that failed would also leave the clock ready and without a sync, so only the empty
    // request list proves that nothing was sent to this plain HTTP address.
    EXPECT_TRUE(fake_->Requests().empty());
}

TEST_F(NetworkTimeHelperTest, WithoutAFetchItIsReadyAtOnce) {
    NetworkTimeHelper* clock = StartClock(false);
    EXPECT_TRUE(clock->IsReady);
    EXPECT_FALSE(clock->HasNetworkSync);
    EXPECT_TRUE(fake_->Requests().empty());
}

TEST_F(NetworkTimeHelperTest, ASecondClockRemovesItselfAndTheFirstOutlivesSceneLoads) {
    AnswerDate("Tue, 10 Mar 2026 08:00:00 GMT");
    NetworkTimeHelper* first = StartClock();
    engine::GameObject::Create("Another")->AddComponent<NetworkTimeHelper>();
    Frames(2);
    EXPECT_EQ(NetworkTimeHelper::Instance, first);
    EXPECT_EQ(engine::GameObject::Find("Another"), nullptr);
    EXPECT_TRUE(first->gameObject()->scene()->IsPersistent());
    // The second clock had two frames to run and still sent no request of its own.
    EXPECT_EQ(fake_->Requests().size(), 1u);
}

}  // namespace
