#include "server/LocalServices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <cerrno>
#include <cstring>

#include "server/ServerLog.h"
#include "server/ServicesServer.h"

namespace services {
namespace {

// A blocking socket step bounded by the remaining time.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    return poll(&p, 1, static_cast<int>(left.count())) == 1 && (p.revents & events);
}

}  // namespace

LocalServices::LocalServices() = default;
LocalServices::~LocalServices() { Stop(); }

bool LocalServices::Answers(int port, int timeoutMilliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 || errno == EINPROGRESS) {
        int error = 0;
        socklen_t length = sizeof error;
        if (WaitFor(fd, POLLOUT, deadline) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            const char request[] = "GET /generate_204 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
            if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request - 1)) {
                char reply[64] = {};
                size_t got = 0;
                while (got < 12 && WaitFor(fd, POLLIN, deadline)) {
                    const ssize_t n = recv(fd, reply + got, sizeof reply - 1 - got, 0);
                    if (n <= 0) break;
                    got += static_cast<size_t>(n);
                }
                // "HTTP/1.x 204"
                ok = got >= 12 && std::strncmp(reply, "HTTP/1.", 7) == 0 && std::strncmp(reply + 8, " 204", 4) == 0;
            }
        }
    }
    close(fd);
    return ok;
}

bool LocalServices::StartIfNoneAnswers(int port, const std::string& dataDir,
                                       std::function<std::chrono::system_clock::time_point()> clock) {
    if (Running()) return true;
    if (Answers(port)) return false;
    // The server's lines go to a log beside its storage, not into the game's output.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    auto log = std::make_shared<std::ofstream>(dataDir + "/server.log", std::ios::app);
    if (*log) ServerLog::SetSink([log](std::string_view line) { *log << line << '\n' << std::flush; });
    for (int candidate : {port, 0}) {  // the default port, else any free one
        ServicesConfig config;
        config.port = candidate;
        config.dataDir = dataDir;
        config.clock = clock;
        config.promoCodesFile = promoCodesFile_;
        auto server = std::make_unique<ServicesServer>(config);
        if (server->Start()) {
            server_ = std::move(server);
            error_.clear();
            return true;
        }
        error_ = server->LastError();
    }
    return false;
}

bool LocalServices::Running() const { return server_ && server_->Running(); }

int LocalServices::Port() const { return server_ ? server_->Port() : 0; }

std::string LocalServices::BaseUrl() const {
    return std::string("http://") + ServicesServer::kHost + ":" + std::to_string(Port()) + "/";
}

void LocalServices::Stop() {
    if (server_) server_->Stop();
    if (server_) ServerLog::SetSink({});
    server_.reset();
}

}  // namespace services
