#pragma once
// A plain blocking loopback socket for tests that send bytes no HTTP client would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace services::testing {

using Clock = std::chrono::steady_clock;

inline int ElapsedMs(Clock::time_point since) {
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
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into a false result instead of a SIGPIPE that would end the test program.
    bool Send(std::string_view text) {
        while (!text.empty()) {
            ssize_t n = send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            text.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    // Also true when the peer has closed or reset, so a recv must follow to tell data from the
    // end.
    bool Readable(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, timeoutMs) > 0;
    }
    // One response (headers and a Content-Length body), or what came before the time ran out.
    std::string ReadResponse(int timeoutMs) {
        // Taken once, so bytes trickling in can't extend the total wait.
        auto start = Clock::now();
        for (;;) {
            size_t headEnd = pending_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t length = 0;
                auto cl = pending_.find("Content-Length: ");
                // The name is matched case-sensitively and only before the blank line, so body
                // text can't pose as the header. Without it the length stays 0 and the response
                // ends at the blank line.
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
            // Zero is an orderly close and a negative result an error such as a reset; received
            // data is dropped and the wait goes on.
            if (recv(fd_, buf, sizeof buf, 0) <= 0) return true;
        }
    }

private:
    int fd_ = -1;
    std::string pending_;
};

}  // namespace services::testing
