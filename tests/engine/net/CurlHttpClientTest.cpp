/*
 * Runs the curl-based HTTP client over real loopback sockets. The fixture starts a services server
 * with a fixed clock on a free port, and tests send requests to it, to a small echo server or to
 * sockets that do not answer. A transfer finishes on a worker thread, but its task completes when
 * the main thread drains its queue, so each test has to pump or drain before it reads a result.
 * Refused URLs, timeouts and closed ports come back as results to inspect.
 */
#include "engine/net/CurlHttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "NetTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "server/ServicesServer.h"
#include "support/EngineFixture.h"
#include "../data/TempDir.h"

using namespace engine;
using nettest::PumpUntilDone;

namespace {

// 2026-12-27 08:00:00 UTC.
constexpr std::chrono::system_clock::time_point kServerNow{std::chrono::seconds(1798358400)};

class CurlHttpClientTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        services::ServicesConfig config;
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The real
        // number can be read once Start has succeeded, which is why base_ is built last.
        config.port = 0;
        config.dataDir = dir_.Path();
        config.clock = [] { return kServerNow; };
        // Assigned before the ASSERT: googletest still calls TearDown when SetUp fails, and
        // TearDown uses server_.
        server_ = std::make_unique<services::ServicesServer>(config);
        ASSERT_TRUE(server_->Start()) << server_->LastError();
        base_ = "http://127.0.0.1:" + std::to_string(server_->Port());
    }
    void TearDown() override {
        client_.reset();  // closes its kept-alive connections, so the server stops at once
        server_->Stop();
        EngineTest::TearDown();
    }

    // Sends one request and pumps the main-thread queue until it completes. The seconds given here
    // limit the wait of the test and are separate from the timeout inside the request, so they
    // should be the longer of the two.
    HttpResponse SendAndWait(HttpRequest request, double seconds = 10) {
        Task<HttpResponse> task = client_->Send(std::move(request));
        EXPECT_TRUE(PumpUntilDone(task, seconds)) << "request did not complete";
        return task.Result();
    }

    // Members are destroyed in reverse order, so the directory outlives the server that keeps its
    // data there.
    engine::testing::TempDir dir_;
    std::unique_ptr<services::ServicesServer> server_;
    std::string base_;
    std::unique_ptr<CurlHttpClient> client_ = std::make_unique<CurlHttpClient>();
};

TEST_F(CurlHttpClientTest, HeadOnTheServerRootGivesADateHeaderThatParses) {
    HttpResponse r = SendAndWait(HttpRequest::Head(base_ + "/", 3));
    ASSERT_EQ(r.result, HttpResult::Success) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());
    auto header = r.Header("date");  // any case
    ASSERT_TRUE(header.has_value());
    auto parsed = DateTime::ParseRfc1123(*header);
    ASSERT_TRUE(parsed.has_value()) << *header;
    // An exact match is possible because the server's clock stands still at kServerNow.
    EXPECT_EQ(*parsed, DateTime::FromSystemClock(kServerNow));
}

TEST_F(CurlHttpClientTest, ProbeAnswers204WithNoContentToHeadAndGet) {
    for (auto method : {HttpMethod::Head, HttpMethod::Get}) {
        HttpRequest req;
        req.method = method;
        req.url = base_ + "/generate_204";
        HttpResponse r = SendAndWait(req);
        EXPECT_EQ(r.result, HttpResult::Success) << ToString(method) << " " << r.error;
        EXPECT_EQ(r.status, 204) << ToString(method);
        EXPECT_TRUE(r.body.empty()) << ToString(method);
    }
}

// A 404 is reported as an error, yet status, headers and body stay readable, so callers can tell a
// server that refused from one that could not be reached.
TEST_F(CurlHttpClientTest, AnErrorStatusIsAProtocolErrorThatKeepsTheAnswer) {
    HttpResponse r = SendAndWait(HttpRequest::Get(base_ + "/no-such-route"));
    EXPECT_EQ(r.result, HttpResult::ProtocolError);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.Header("Date").has_value());
    EXPECT_NE(r.body.find("not found"), std::string::npos);
}

TEST_F(CurlHttpClientTest, ResultArrivesOnlyThroughTheMainThreadQueue) {
    Task<HttpResponse> task = client_->Send(HttpRequest::Head(base_ + "/generate_204"));
    // The transfer finishes on the worker well within this, but nothing runs
    // on this thread until the queue is drained.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits until the worker has queued its callback without running it. The five-second limit
    // turns a lost callback into a failed check instead of a hang.
    while (MainThread::Pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(task.IsCompleted());
    MainThread::Drain();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result().status, 204);
}

TEST_F(CurlHttpClientTest, ClosedPortIsAConnectionError) {
    // Nothing listens on this port, so the connection fails before any HTTP reply, and the status
    // stays 0.
    nettest::LoopbackSocket closed(/*listening=*/false);
    HttpResponse r = SendAndWait(HttpRequest::Head("http://127.0.0.1:" + std::to_string(closed.Port()) + "/", 3));
    EXPECT_EQ(r.result, HttpResult::ConnectionError);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(CurlHttpClientTest, ThreeSecondTimeoutFiresAgainstAServerThatNeverAnswers) {
    nettest::LoopbackSocket silent(/*listening=*/true);
    auto start = std::chrono::steady_clock::now();
    // The request may take 3 seconds while the test waits up to 15, so it is the client's own
    // timeout that ends it.
    HttpResponse r = SendAndWait(HttpRequest::Head("http://127.0.0.1:" + std::to_string(silent.Port()) + "/", 3), 15);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.result, HttpResult::ConnectionError);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    // The lower bound shows that the client really waited and did not fail early; it sits a little
    // under 3 to allow for timer rounding. The upper bound leaves room for a slow machine.
    EXPECT_GE(elapsed, 2.9);
    EXPECT_LT(elapsed, 6.0);
}

TEST_F(CurlHttpClientTest, PlainHttpToAHostThatIsNotLoopbackIsRefusedWithoutASocket) {
    LogCapture logs;
    // Loopback-looking text that is not a loopback host: the rule reads the parsed host.
    for (const char* url : {"http://example.com/", "http://127.0.0.1.example.com/generate_204",
                            "http://localhost.example.com/", "http://10.0.0.1/"}) {
        HttpResponse r = SendAndWait(HttpRequest::Head(url, 3));
        EXPECT_EQ(r.result, HttpResult::ConnectionError) << url;
        EXPECT_NE(r.error.find("loopback"), std::string::npos) << url << ": " << r.error;
    }
    // A refused request must not stay counted as running, or the count would never return to zero.
    EXPECT_EQ(client_->InFlight(), 0);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "refused http://example.com/"));
}

TEST_F(CurlHttpClientTest, OtherSchemesAndMalformedUrlsAreRefused) {
    // Covers other schemes, a missing scheme, a missing host and the empty string. Each must still
    // complete its task with an error, or SendAndWait would run out of time.
    for (const char* url : {"ftp://127.0.0.1/", "file:///etc/passwd", "127.0.0.1:80/", "http://", ""}) {
        HttpResponse r = SendAndWait(HttpRequest::Get(url));
        EXPECT_EQ(r.result, HttpResult::ConnectionError) << url;
    }
}

// A loopback server with the routes the status server does not have.
class EchoServer {
public:
    EchoServer() {
        http_.set_keep_alive_max_count(1);  // no idle connection to wait for at the end
        http_.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Probe") + "|" + req.get_header_value("Cache-Control"), "text/plain");
            res.set_header("X-Answer", "yes");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.status = 201;
            res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " + req.body, "text/plain");
        };
        http_.Post("/echo", echo);
        http_.Put("/echo", echo);
        http_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(Http::kMaxResponseBytes + 1, 'x'), "application/octet-stream");
        });
        // Binding comes before the thread starts, so port_ is known and no longer changes when Url
        // is called. The loop after it holds the constructor until the server is accepting, so a
        // test can send at once.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop makes listen_after_bind return, which lets join finish. Without the join, destroying a
    // running std::thread would end the program.
    ~EchoServer() {
        http_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(CurlHttpClientTest, SendsRequestHeadersAndReadsResponseHeaders) {
    EchoServer echo;
    HttpRequest req = HttpRequest::Get(echo.Url("/headers"));
    req.headers = {{"X-Probe", "42"}, {"Cache-Control", "no-cache"}};
    HttpResponse r = SendAndWait(req);
    ASSERT_EQ(r.result, HttpResult::Success) << r.error;
    // The route joins the two request headers with a bar, so one body shows that both arrived.
    EXPECT_EQ(r.body, "42|no-cache");
    EXPECT_EQ(r.Header("x-answer").value_or(""), "yes");
    EXPECT_FALSE(r.Header("X-Missing").has_value());
}

TEST_F(CurlHttpClientTest, PostAndPutCarryAJsonBody) {
    EchoServer echo;
    HttpResponse post = SendAndWait(HttpRequest::Post(echo.Url("/echo"), R"({"a":1})"));
    EXPECT_EQ(post.status, 201);
    // The echo is method, content type and body. The test sets no content type itself, so
    // application/json comes from the request helpers.
    EXPECT_EQ(post.body, R"(POST application/json {"a":1})");
    HttpResponse put = SendAndWait(HttpRequest::Put(echo.Url("/echo"), "[]"));
    EXPECT_EQ(put.body, "PUT application/json []");
}

TEST_F(CurlHttpClientTest, BodyBeyondTheLimitIsADataError) {
    EchoServer echo;
    // The route sends one byte more than kMaxResponseBytes. The status had already arrived and is
    // kept, but the partial body is dropped, so no caller can mistake it for a whole one.
    HttpResponse r = SendAndWait(HttpRequest::Get(echo.Url("/big")));
    EXPECT_EQ(r.result, HttpResult::DataError);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(CurlHttpClientTest, ManyRequestsInFlightAllComplete) {
    std::vector<Task<HttpResponse>> tasks;
    for (int i = 0; i < 20; ++i)
        tasks.push_back(client_->Send(HttpRequest::Head(base_ + (i % 2 ? "/" : "/generate_204"))));
    // Odd requests go to the root and expect 200, even ones to the probe route and expect 204, so
    // answers handed to the wrong task would show up.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(PumpUntilDone(tasks[i])) << i;
        EXPECT_EQ(tasks[i].Result().status, i % 2 ? 200 : 204) << i;
    }
}

TEST_F(CurlHttpClientTest, DestroyingTheClientEndsRunningTransfers) {
    nettest::LoopbackSocket silent(/*listening=*/true);
    Task<HttpResponse> task;
    {
        CurlHttpClient shortLived;
        task = shortLived.Send(HttpRequest::Head("http://127.0.0.1:" + std::to_string(silent.Port()) + "/", 30));
        // Gives the worker time to start the transfer before the client is destroyed at the end of
        // the block.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The request itself allows 30 seconds. Completing within 2 shows that the destructor ended
    // it, and that the task stays usable after its client is gone.
    ASSERT_TRUE(PumpUntilDone(task, 2));
    EXPECT_EQ(task.Result().result, HttpResult::ConnectionError);
}

struct Fetcher : Behaviour<Fetcher> {
    IHttpClient* client = nullptr;
    HttpResponse response;
    bool done = false;

    // The URL is taken by value so that the coroutine keeps its own copy. The caller passes a
    // temporary, which is gone by the time the routine resumes after a wait.
    Routine Fetch(std::string url) {
        response = co_await client->Send(HttpRequest::Head(url, 3));
        done = true;
    }
};

TEST_F(CurlHttpClientTest, RoutineAwaitsTheResponse) {
    auto* f = GameObject::Create("fetcher")->AddComponent<Fetcher>();
    f->client = client_.get();
    Frame();
    f->StartRoutine(f->Fetch(base_ + "/generate_204"));
    // Each pass runs a frame and sleeps at least a millisecond, so a response that does not come
    // ends the loop after 5000 passes and fails the check below.
    for (int i = 0; i < 5000 && !f->done; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(f->done);
    EXPECT_EQ(f->response.status, 204);
}

}  // namespace
