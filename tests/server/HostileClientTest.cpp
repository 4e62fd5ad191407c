// The shipped server against slow, crowding and oversized clients on loopback.
// Every load here is bounded in count and time and stops by itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../engine/data/TempDir.h"
#include "RawClient.h"
#include "ServerProcess.h"

namespace {

using services::testing::ElapsedMs;
using services::testing::RawClient;
using services::testing::ServerProcess;
using Clock = std::chrono::steady_clock;

// Asks for the connection to be closed, so a probe leaves nothing behind to count among the held
// clients.
constexpr const char* kProbe = "GET /generate_204 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
// Has no Connection header: HTTP/1.1 then keeps the connection open, so one client can send this
// again and again.
constexpr const char* kKeepAliveGet = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Opens a new connection each time, so a probe shows that the server still accepts clients as well
// as answers them. The time limit covers the wait for the response.
bool ProbeAnswers(int port, int timeoutMs) {
    RawClient probe(port);
    return probe.Ok() && probe.Send(kProbe) && probe.ReadResponse(timeoutMs).starts_with("HTTP/1.1 204");
}

TEST(ServicesUnderLoad, ProbeAnswersWithinASecondWhileSlowAndKeepAliveClientsHoldConnections) {
    engine::testing::TempDir dir;
    // A short read deadline lets the slow clients be dropped within the test, while the 5 s
    // keep-alive gives the crowd time to stay connected between its turns.
    ServerProcess server(dir.Path() + "/data", {"--read-deadline-ms", "2000", "--keep-alive-ms", "5000"});
    ASSERT_GT(server.Port(), 0) << server.FirstLine();
    const int port = server.Port();

    // 500 kept-alive clients, each answered once and then asking again in turn.
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 500; ++i) {
        auto c = std::make_unique<RawClient>(port);
        ASSERT_TRUE(c->Ok()) << i;
        ASSERT_TRUE(c->Send(kKeepAliveGet));
        ASSERT_TRUE(c->ReadResponse(2000).starts_with("HTTP/1.1 200")) << "keep-alive client " << i;
        crowd.push_back(std::move(c));
    }
    // Eight clients that trickle a never-ending header, a byte every 50 ms.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 8; ++i) slow.push_back(std::make_unique<RawClient>(port));
    // Taken before the first byte is sent, so the slow clients' time limit below counts from here.
    auto slowStart = Clock::now();
    std::atomic<bool> done{false};
    // The 4,036 bytes at 50 ms each would take over 200 s, so a client can't complete its header
    // within the 2 s deadline; steady bytes must not extend that deadline.
    std::thread trickle([&] {
        const std::string header = "GET /generate_204 HTTP/1.1\r\nX-Slow: " + std::string(4000, 'a');
        for (size_t i = 0; i < header.size() && !done; ++i) {
            for (auto& c : slow) c->Send(std::string_view(&header[i], 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // Walks round the crowd one client at a time, so kept-alive connections go on carrying
    // requests while the probes run.
    std::thread busy([&] {
        for (size_t i = 0; !done; i = (i + 1) % crowd.size()) {
            crowd[i]->Send(kKeepAliveGet);
            crowd[i]->ReadResponse(1000);
        }
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int worstMs = 0;
    int answered = 0;
    // From here until both threads are joined the checks are EXPECT, not ASSERT: an ASSERT would
    // return with joinable std::threads, whose destructors end the program.
    for (int i = 0; i < 32; ++i) {
        auto start = Clock::now();
        answered += ProbeAnswers(port, 1000);
        worstMs = std::max(worstMs, ElapsedMs(start));
    }
    EXPECT_EQ(answered, 32);
    EXPECT_LT(worstMs, 1000);

    // The slow ones are dropped by the request deadline, not kept for ever.
    for (auto& c : slow) EXPECT_TRUE(c->ClosedWithin(std::max(0, 3500 - ElapsedMs(slowStart))));
    // Ends both loops; without it the busy thread would run for ever and its join would never
    // return.
    done = true;
    trickle.join();
    busy.join();

    // Stopping with the crowd and fresh slow clients still connected takes under 2 s.
    std::vector<std::unique_ptr<RawClient>> lingering;
    for (int i = 0; i < 8; ++i) {
        lingering.push_back(std::make_unique<RawClient>(port));
        // Promises 100 bytes and sends 3, so the server is still waiting for the rest of a body
        // when SIGTERM arrives.
        lingering.back()->Send("POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc");
    }
    auto stopStart = Clock::now();
    ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);
    // Waits up to 5 s, longer than the 2 s allowed, so a slow stop is reported as a time and only
    // a server still running gives -1.
    int status = server.WaitExit(5);
    ASSERT_NE(status, -1);
    EXPECT_LT(ElapsedMs(stopStart), 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// One way to overrun a limit. When repeat is empty, head is the whole request and the server must
// refuse it as it stands.
struct Flood {
    const char* name;
    std::string head;    // sent once
    std::string repeat;  // then sent again and again until the server answers
    const char* status;  // expected status line
};

TEST(ServicesUnderLoad, EndlessOrOversizedRequestsAreRefusedWithoutGrowing) {
    engine::testing::TempDir dir;
    ServerProcess server(dir.Path() + "/data");
    ASSERT_GT(server.Port(), 0) << server.FirstLine();
    // Chunk sizes are hexadecimal: 4000 announces 0x4000, or 16,384, bytes.
    const std::string chunk = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
    const Flood floods[] = {
        {"chunked body past the limit", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", chunk,
         "HTTP/1.1 413"},
        {"declared body past the limit", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 999999999\r\n\r\n",
         std::string(0x4000, 'x'), "HTTP/1.1 413"},
        {"endless headers", "GET / HTTP/1.1\r\nHost: a\r\n", "X-A: b\r\n", "HTTP/1.1 431"},
        {"one endless header line", "GET / HTTP/1.1\r\nX-Long: ", std::string(0x4000, 'y'), "HTTP/1.1 431"},
        {"endless request line", "GET /", std::string(0x4000, 'z'), "HTTP/1.1 414"},
        {"a hundred and one headers", "GET / HTTP/1.1\r\n" + [] {
             // X-0 to X-100 make 101 short headers, and the blank line completes the request, so
             // it's the count that gets it refused, not an unfinished header.
             std::string h;
             for (int i = 0; i < 101; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
             return h + "\r\n";
         }(),
         "", "HTTP/1.1 431"},
    };
    const long rssBefore = server.RssKiB();
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.name);
        RawClient c(server.Port());
        ASSERT_TRUE(c.Ok());
        // Turns false once a send fails, which may just mean that the server has answered and
        // closed; the response is read and checked either way.
        bool sending = c.Send(flood.head);
        // Up to 64 MiB, stopping as soon as an answer is there.
        for (size_t sent = 0; sending && !flood.repeat.empty() && sent < (64u << 20) && !c.Readable(0);
             sent += flood.repeat.size())
            sending = c.Send(flood.repeat);
        std::string response = c.ReadResponse(2000);
        EXPECT_TRUE(response.starts_with(flood.status)) << response.substr(0, 80);
        EXPECT_NE(response.find("Date: "), std::string::npos);
        EXPECT_NE(response.find("Connection: close"), std::string::npos);
    }
    // Each flood may offer up to 64 MiB, so growth could not stay under 16 MiB if the server kept
    // all it was sent.
    EXPECT_LT(server.RssKiB() - rssBefore, 16 * 1024) << "server grew from " << rssBefore << " KiB";
    EXPECT_TRUE(ProbeAnswers(server.Port(), 1000));
}

TEST(ServicesUnderLoad, PipelinedRequestsAreAnsweredInOrderAndTheConnectionLimitCloses) {
    engine::testing::TempDir dir;
    ServerProcess server(dir.Path() + "/data", {"--keep-alive-ms", "300"});
    ASSERT_GT(server.Port(), 0) << server.FirstLine();
    RawClient c(server.Port());
    // All three requests go out before any answer is read. Their statuses differ (200, 204, 404),
    // so answers in the wrong order would be noticed.
    ASSERT_TRUE(c.Send(std::string(kKeepAliveGet) + "GET /generate_204 HTTP/1.1\r\nHost: a\r\n\r\n" +
                       "POST /nowhere HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"));
    EXPECT_TRUE(c.ReadResponse(2000).starts_with("HTTP/1.1 200"));
    EXPECT_TRUE(c.ReadResponse(2000).starts_with("HTTP/1.1 204"));
    EXPECT_TRUE(c.ReadResponse(2000).starts_with("HTTP/1.1 404"));
    // Idle past the keep-alive time: closed.
    auto start = Clock::now();
    EXPECT_TRUE(c.ClosedWithin(2000));
    // The lower bound is 200 ms rather than the full 300 because the server's idle time starts
    // with its last answer, a little before start is taken.
    EXPECT_GE(ElapsedMs(start), 200);
}

}  // namespace

namespace {

// Peak and settled resident memory of the server under many connections that send
// one-byte chunks behind long extensions: mostly framing, hardly any body.
struct ChunkFlood {
    const char* name;
    size_t extensionBytes;
    const char* status;
    const char* reason;
};

// Both floods run against one server, so the peak covers the two together, and the settled figure
// is taken after the clients of both are gone.
TEST(ServicesUnderLoad, ChunkExtensionFloodIsBoundedAndItsMemoryReturns) {
    engine::testing::TempDir dir;
    ServerProcess server(dir.Path() + "/data");
    ASSERT_GT(server.Port(), 0) << server.FirstLine();
    constexpr int kConnections = 64;
    const ChunkFlood floods[] = {
        {"extensions longer than a size line may be", 1000, "HTTP/1.1 400", "chunk size line too long"},
        {"short extensions past the request cap", 200, "HTTP/1.1 413", "request too large"},
    };
    const long before = server.RssKiB();
    long peak = before;
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.name);
        const std::string head = "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
        // One body byte per chunk: with a 200-byte extension a chunk takes 209 bytes, so a cap on
        // body bytes alone would hardly notice it.
        const std::string chunk = "1;e=" + std::string(flood.extensionBytes, 'e') + "\r\nx\r\n";
        std::string burst;
        while (burst.size() < 8 * 1024) burst += chunk;
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < kConnections; ++i) {
            clients.push_back(std::make_unique<RawClient>(server.Port()));
            ASSERT_TRUE(clients.back()->Ok());
            clients.back()->Send(head);
        }
        // Round robin, so every connection holds as much as the server lets it at once;
        // at most 4 MiB each, stopping when it is answered.
        std::vector<bool> answered(kConnections, false);
        // Here sent counts bytes per connection, since each round sends one burst to each client
        // that is still unanswered.
        for (size_t sent = 0; sent < (4u << 20); sent += burst.size()) {
            bool anyLeft = false;
            for (int i = 0; i < kConnections; ++i) {
                if (answered[i]) continue;
                // A failed send counts as answered too; the server may have closed after its
                // response, which is read and checked below.
                if (clients[i]->Readable(0) || !clients[i]->Send(burst)) {
                    answered[i] = true;
                    continue;
                }
                anyLeft = true;
            }
            // Sampled in each round while the connections are still open, as the memory may be
            // given back once they close.
            peak = std::max(peak, server.RssKiB());
            if (!anyLeft) break;
        }
        peak = std::max(peak, server.RssKiB());
        for (int i = 0; i < kConnections; ++i) {
            std::string response = clients[i]->ReadResponse(2000);
            ASSERT_TRUE(response.starts_with(flood.status)) << i << ": " << response.substr(0, 80);
            EXPECT_NE(response.find(std::string("{\"error\":\"") + flood.reason + "\"}"), std::string::npos)
                << response;
        }
    }
    // Dropped, the connections give their memory back.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(ProbeAnswers(server.Port(), 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long settled = server.RssKiB();
    std::printf("chunk-extension flood, %d connections: RSS before %ld KiB, peak %ld KiB, settled %ld KiB\n",
                kConnections, before, peak, settled);
    ::testing::Test::RecordProperty("rss_peak_kib", static_cast<int>(peak));
    ::testing::Test::RecordProperty("rss_settled_kib", static_cast<int>(settled));
    // Spread over 64 connections, the 64 MiB allowance comes to 1 MiB each.
    EXPECT_LT(peak - before, 64 * 1024) << "peak " << peak << " KiB from " << before;
    EXPECT_LT(settled - before, 32 * 1024) << "settled " << settled << " KiB from " << before;
}

TEST(ServicesUnderLoad, AStalledStderrStopsNeitherRequestsNorSigterm) {
    engine::testing::TempDir dir;
    ServerProcess server(dir.Path() + "/data", {}, services::testing::Stderr::StalledPipe);
    ASSERT_GT(server.Port(), 0) << server.FirstLine();
    ASSERT_GE(server.StderrPipe(), 0);
    // Far more log lines than the pipe holds (about 64 KiB, some 900 lines) and than the queue holds.
    constexpr int kThreads = 4;
    constexpr int kEach = 1500;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Fifty requests share a connection, so each thread opens 30 in turn.
            for (int i = 0; i < kEach; i += 50) {
                RawClient c(server.Port());
                // A thread that gives up just returns; the shortfall shows in the total, which has
                // to reach 6,000.
                if (!c.Ok()) return;
                for (int j = 0; j < 50; ++j) {
                    if (!c.Send(kKeepAliveGet) || !c.ReadResponse(2000).starts_with("HTTP/1.1 200")) return;
                    ++ok;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), kThreads * kEach);

    // Still stalled: SIGTERM ends the program within 2 s, cleanly.
    auto stopStart = Clock::now();
    ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);
    int status = server.WaitExit(5);
    ASSERT_NE(status, -1) << "still running 5 s after SIGTERM";
    EXPECT_LT(ElapsedMs(stopStart), 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
