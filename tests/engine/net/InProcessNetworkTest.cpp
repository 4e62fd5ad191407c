/*
 * Exercises the network that answers requests inside the process, as the local services server
 * would. Send works out the answer from the URL, the settings and the wall clock, then delivers it
 * through the main-thread queue, so tests run a frame before reading it. Answer gives the same
 * kind of response directly. The last tests cover when this network is chosen as the default
 * client and the date text it puts in its header.
 */
#include "engine/net/InProcessNetwork.h"

#include <gtest/gtest.h>

#include "engine/core/LaunchOptions.h"
#include "engine/core/MainThread.h"
#include "engine/data/WallClock.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class InProcessNetworkTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = LaunchOptions::Current();
        // The source reads now_ at each call, so a test moves time by changing the member. It
        // captures this, so TearDown has to reset it before the fixture is destroyed.
        WallClock::SetSource([this] { return now_; });
    }
    void TearDown() override {
        WallClock::ResetSource();
        // The launch options are shared by the whole process; restoring them keeps a headless or
        // services URL setting from reaching later tests.
        LaunchOptions::Current() = saved_;
        EngineTest::TearDown();
    }
    // Settings resolved from an empty JSON object and default launch options, so the result does
    // not depend on how the test runner was started.
    static NetSettings Local() { return NetSettings::Resolve(nlohmann::json::object(), LaunchOptions{}); }

    DateTime now_ = *DateTime::FromParts(2026, 12, 27, 8, 0, 0, 0, DateTimeKind::Utc);
    LaunchOptions saved_;
};

TEST_F(InProcessNetworkTest, AnswersLikeTheLocalServerOnTheNextFrame) {
    InProcessNetwork net(Local());
    Task<HttpResponse> time = net.Send(HttpRequest::Head("http://127.0.0.1:28765/", 3));
    Task<HttpResponse> probe = net.Send(HttpRequest::Head("http://127.0.0.1:28765/generate_204", 3));
    EXPECT_FALSE(time.IsCompleted());
    // The answer is fixed at Send: the clock reads 08:00:01 when the frame delivers it, but the
    // header must still say 08:00:00.
    now_ += TimeSpan::FromSeconds(1);  // the clock as of sending counts
    Frame();
    ASSERT_TRUE(time.IsCompleted());
    ASSERT_TRUE(probe.IsCompleted());
    EXPECT_EQ(time.Result().status, 200);
    EXPECT_EQ(time.Result().Header("Date").value_or(""), "Sun, 27 Dec 2026 08:00:00 GMT");
    EXPECT_EQ(probe.Result().status, 204);
    EXPECT_TRUE(probe.Result().Succeeded());
}

TEST_F(InProcessNetworkTest, AnAnswerDroppedWithTheQueueNeverReachesALaterAsk) {
    InProcessNetwork net(Local());
    Task<HttpResponse> lost = net.Send(HttpRequest::Head("http://127.0.0.1:28765/", 3));
    MainThread::Clear();  // what an engine reset does to waiting callbacks
    Task<HttpResponse> probe = net.Send(HttpRequest::Head("http://127.0.0.1:28765/generate_204", 3));
    Frame();
    // The dropped task stays open for good. If answers were matched to callbacks by position
    // alone, the probe would receive the 200 meant for this one.
    EXPECT_FALSE(lost.IsCompleted());
    ASSERT_TRUE(probe.IsCompleted());
    EXPECT_EQ(probe.Result().status, 204) << "its own answer, not the dropped one";
}

TEST_F(InProcessNetworkTest, RoutesByHostAndPath) {
    NetSettings s = Local();
    // A configured time URL adds its host to those that answer, for the probe path as well as the
    // time path.
    s.timeUrl = "https://time.example.com/now";
    InProcessNetwork net(s);
    struct Case {
        HttpMethod method;
        const char* url;
        HttpResult result;
        long status;
    };
    // Port and method count too: 28766 is a connection error although 28765 answers, and a POST to
    // the root gives 405 instead of 404.
    const Case cases[] = {
        {HttpMethod::Get, "http://127.0.0.1:28765/", HttpResult::Success, 200},
        {HttpMethod::Head, "https://time.example.com/now", HttpResult::Success, 200},
        {HttpMethod::Head, "https://time.example.com/generate_204", HttpResult::Success, 204},
        {HttpMethod::Get, "http://127.0.0.1:28765/unknown", HttpResult::ProtocolError, 404},
        {HttpMethod::Post, "http://127.0.0.1:28765/", HttpResult::ProtocolError, 405},
        {HttpMethod::Head, "http://127.0.0.1:28766/", HttpResult::ConnectionError, 0},
        {HttpMethod::Head, "https://other.example.com/", HttpResult::ConnectionError, 0},
        {HttpMethod::Head, "http://example.com/", HttpResult::ConnectionError, 0},  // the transport rule holds here too
    };
    for (const auto& c : cases) {
        HttpRequest req;
        req.method = c.method;
        req.url = c.url;
        // Answer returns the response at once, so this table needs no frame.
        HttpResponse r = net.Answer(req);
        EXPECT_EQ(r.result, c.result) << c.url;
        EXPECT_EQ(r.status, c.status) << c.url;
    }
}

TEST_F(InProcessNetworkTest, AProbeGetsTheStatusOfAHeadOnTheSameFrameWithNoHeaders) {
    InProcessNetwork net(Local());
    for (const char* url : {"http://127.0.0.1:28765/", "http://127.0.0.1:28765/generate_204",
                            "http://127.0.0.1:28765/unknown", "https://other.example.com/", "http://example.com/"}) {
        Task<HttpResponse> head = net.Send(HttpRequest::Head(url, 3));
        // Probe must agree with Send on result, status and error text, for failures as well; the
        // one difference is that it leaves out the headers.
        Task<HttpResponse> probe = net.Probe(url, 3);
        Frame();
        ASSERT_TRUE(head.IsCompleted()) << url;
        ASSERT_TRUE(probe.IsCompleted()) << url;
        EXPECT_EQ(probe.Result().result, head.Result().result) << url;
        EXPECT_EQ(probe.Result().status, head.Result().status) << url;
        EXPECT_EQ(probe.Result().error, head.Result().error) << url;
        EXPECT_TRUE(probe.Result().headers.empty()) << url;
    }
}

TEST_F(InProcessNetworkTest, HeadlessRunWithoutServicesUrlGetsItAndAReachableNetwork) {
    LaunchOptions::Current().headless = true;
    LaunchOptions::Current().servicesUrl.clear();
    // The client is chosen when it is next asked for, so the options must be set before Client()
    // is called.
    Http::ResetClient();  // the default choice, not the test runner's network
    EXPECT_TRUE(InProcessNetwork::Selected());
    EXPECT_NE(dynamic_cast<InProcessNetwork*>(&Http::Client()), nullptr);

    // Drops the client chosen above; otherwise Client() would go on returning it after the options
    // change.
    Http::ResetClient();
    // With a services URL given, requests are meant for a real server, so the in-process network
    // is not selected even though the run is still headless.
    LaunchOptions::Current().servicesUrl = "http://127.0.0.1:40000/";
    EXPECT_FALSE(InProcessNetwork::Selected());
    EXPECT_EQ(dynamic_cast<InProcessNetwork*>(&Http::Client()), nullptr);
}

TEST(HttpDate, FormatsTheRfc1123FormThatParsesBack) {
    // The dates cover a leap day in a century year, the last second of a day and single digits
    // that need a leading zero.
    for (auto t : {*DateTime::FromParts(2026, 12, 27, 8, 0, 0), *DateTime::FromParts(2000, 2, 29, 23, 59, 59),
                   *DateTime::FromParts(1999, 1, 1, 0, 0, 7)}) {
        std::string text = FormatHttpDate(t);
        auto back = DateTime::ParseRfc1123(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, t) << text;
    }
    // The round trip alone would miss a mistake shared by formatter and parser, so one date is
    // also checked against its literal text, weekday included.
    EXPECT_EQ(FormatHttpDate(*DateTime::FromParts(2000, 2, 29, 23, 59, 59)), "Tue, 29 Feb 2000 23:59:59 GMT");
}

}  // namespace
