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
#include "ServerProcess.h"

namespace {

using services::testing::ServerProcess;
using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A plain blocking loopback socket.
class RawClient {
public:
    explicit RawClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    bool Send(std::string_view text) {
        while (!text.empty()) {
            ssize_t n = send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            text.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    bool Readable(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, timeoutMs) > 0;
    }
    // One response (headers and a Content-Length body), or what came before the time ran out.
    std::string ReadResponse(int timeoutMs) {
        auto start = Clock::now();
        for (;;) {
            size_t headEnd = pending_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t length = 0;
                auto cl = pending_.find("Content-Length: ");
                if (cl != std::string::npos && cl < headEnd) length = std::stoul(pending_.substr(cl + 16));
                if (pending_.size() >= headEnd + 4 + length) {
                    std::string response = pending_.substr(0, headEnd + 4 + length);
                    pending_.erase(0, headEnd + 4 + length);
                    return response;
                }
            }
            int left = timeoutMs - ElapsedMs(start);
            if (left <= 0 || !Readable(left)) return std::move(pending_);
            char buf[4096];
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return std::move(pending_);
            pending_.append(buf, static_cast<size_t>(n));
        }
    }
    // True when the server closes (or resets) the connection within the time.
    bool ClosedWithin(int timeoutMs) {
        auto start = Clock::now();
        for (;;) {
            int left = timeoutMs - ElapsedMs(start);
            if (left <= 0 || !Readable(left)) return false;
            char buf[4096];
            if (recv(fd_, buf, sizeof buf, 0) <= 0) return true;
        }
    }

private:
    int fd_ = -1;
    std::string pending_;
};

constexpr const char* kProbe = "GET /generate_204 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
constexpr const char* kKeepAliveGet = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

bool ProbeAnswers(int port, int timeoutMs) {
    RawClient probe(port);
    return probe.Ok() && probe.Send(kProbe) && probe.ReadResponse(timeoutMs).starts_with("HTTP/1.1 204");
}

TEST(ServicesUnderLoad, ProbeAnswersWithinASecondWhileSlowAndKeepAliveClientsHoldConnections) {
    engine::testing::TempDir dir;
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
    auto slowStart = Clock::now();
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string header = "GET /generate_204 HTTP/1.1\r\nX-Slow: " + std::string(4000, 'a');
        for (size_t i = 0; i < header.size() && !done; ++i) {
            for (auto& c : slow) c->Send(std::string_view(&header[i], 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::thread busy([&] {
        for (size_t i = 0; !done; i = (i + 1) % crowd.size()) {
            crowd[i]->Send(kKeepAliveGet);
            crowd[i]->ReadResponse(1000);
        }
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int worstMs = 0;
    int answered = 0;
    for (int i = 0; i < 32; ++i) {
        auto start = Clock::now();
        answered += ProbeAnswers(port, 1000);
        worstMs = std::max(worstMs, ElapsedMs(start));
    }
    EXPECT_EQ(answered, 32);
    EXPECT_LT(worstMs, 1000);

    // The slow ones are dropped by the request deadline, not kept for ever.
    for (auto& c : slow) EXPECT_TRUE(c->ClosedWithin(std::max(0, 3500 - ElapsedMs(slowStart))));
    done = true;
    trickle.join();
    busy.join();

    // Stopping with the crowd and fresh slow clients still connected takes under 2 s.
    std::vector<std::unique_ptr<RawClient>> lingering;
    for (int i = 0; i < 8; ++i) {
        lingering.push_back(std::make_unique<RawClient>(port));
        lingering.back()->Send("POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc");
    }
    auto stopStart = Clock::now();
    ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);
    int status = server.WaitExit(5);
    ASSERT_NE(status, -1);
    EXPECT_LT(ElapsedMs(stopStart), 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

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
    EXPECT_LT(server.RssKiB() - rssBefore, 16 * 1024) << "server grew from " << rssBefore << " KiB";
    EXPECT_TRUE(ProbeAnswers(server.Port(), 1000));
}

TEST(ServicesUnderLoad, PipelinedRequestsAreAnsweredInOrderAndTheConnectionLimitCloses) {
    engine::testing::TempDir dir;
    ServerProcess server(dir.Path() + "/data", {"--keep-alive-ms", "300"});
    ASSERT_GT(server.Port(), 0) << server.FirstLine();
    RawClient c(server.Port());
    ASSERT_TRUE(c.Send(std::string(kKeepAliveGet) + "GET /generate_204 HTTP/1.1\r\nHost: a\r\n\r\n" +
                       "POST /nowhere HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"));
    EXPECT_TRUE(c.ReadResponse(2000).starts_with("HTTP/1.1 200"));
    EXPECT_TRUE(c.ReadResponse(2000).starts_with("HTTP/1.1 204"));
    EXPECT_TRUE(c.ReadResponse(2000).starts_with("HTTP/1.1 404"));
    // Idle past the keep-alive time: closed.
    auto start = Clock::now();
    EXPECT_TRUE(c.ClosedWithin(2000));
    EXPECT_GE(ElapsedMs(start), 200);
}

}  // namespace
