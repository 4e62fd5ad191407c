#include "server/ConnectionLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <unordered_map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fmt/format.h>

#include "server/ServerLog.h"

namespace services {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// What a refused client may still send is read and thrown away for a moment,
// so it sees the answer instead of a reset.
constexpr size_t kDrainBytes = 1 << 20;
constexpr Ms kDrainTime{1000};
constexpr Ms kStopGrace{1000};
constexpr size_t kReadChunk = 16 * 1024;
constexpr const char* kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// Once this much buffer memory has been let go, it is handed back to the system:
// the allocator would otherwise keep what a flood of large requests left behind.
constexpr size_t kTrimAfterBytes = 4u << 20;
// Deadlines, the memory check and the idle sweep walk every connection: at most this often,
// so a wake costs only what is ready (a deadline is kept to within this).
constexpr Ms kSweepEvery{10};

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::string PeerName(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "?";
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
    return fmt::format("{}:{}", ip, ntohs(addr.sin_port));
}

void AddressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0) return;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(addr.sin_port);
}

// Best effort on a non-blocking socket; what does not fit now is dropped.
void SendNow(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n > 0) {
            text.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

// One whole request for the router to read, and the socket for its answer.
class RequestStream final : public httplib::Stream {
public:
    RequestStream(int fd, std::string_view request, bool continueSent, int writeTimeoutMs,
                  const std::atomic<bool>& abort)
        : fd_(fd), request_(request), skipContinue_(continueSent), writeTimeout_(writeTimeoutMs), abort_(abort) {}

    bool is_readable() const override { return pos_ < request_.size(); }
    bool is_writable() const override { return !failed_; }
    ssize_t read(char* ptr, size_t size) override {
        size_t n = std::min(size, request_.size() - pos_);
        std::memcpy(ptr, request_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        // The loop already told this client to go on; a second "100 Continue" would confuse it.
        if (skipContinue_ && std::string_view(ptr, size).starts_with("HTTP/1.1 100 ")) {
            skipContinue_ = false;
            return static_cast<ssize_t>(size);
        }
        auto deadline = Clock::now() + Ms(writeTimeout_);
        size_t done = 0;
        while (done < size && !failed_) {
            ssize_t n = send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (Clock::now() >= deadline || abort_) break;
                pollfd p{fd_, POLLOUT, 0};
                poll(&p, 1, 50);
                continue;
            }
            break;
        }
        if (done < size) failed_ = true;
        return failed_ ? -1 : static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }
    bool Failed() const { return failed_; }

private:
    int fd_;
    std::string_view request_;
    size_t pos_ = 0;
    bool skipContinue_;
    bool failed_ = false;
    int writeTimeout_;
    const std::atomic<bool>& abort_;
};

}  // namespace

struct ConnectionLoop::Connection {
    enum class State { Reading, Draining };
    explicit Connection(int f) : fd(f) {}
    ~Connection() {
        if (fd >= 0) close(fd);
    }
    int fd;
    State state = State::Reading;
    std::string buffer;
    Clock::time_point since;     // opened, or last answered
    Clock::time_point deadline;  // dropped at this time
    bool idle = false;           // between requests on a kept-alive connection
    bool continueSent = false;
    int served = 0;
    size_t drained = 0;
};

struct ConnectionLoop::Job {
    std::unique_ptr<Connection> connection;
    std::string request;
    bool closeAfter = false;
    bool keep = false;
    bool lane = false;
};

namespace {
// "POST <lanePath>[?...] HTTP/1.1" at the start of a whole request.
bool InLane(std::string_view request, std::string_view lanePath) {
    if (lanePath.empty() || !request.starts_with("POST ")) return false;
    request.remove_prefix(5);
    if (!request.starts_with(lanePath)) return false;
    request.remove_prefix(lanePath.size());
    return !request.empty() && (request[0] == ' ' || request[0] == '?');
}
}  // namespace

ConnectionLoop::ConnectionLoop(LoopSettings settings) : settings_(std::move(settings)) {}

ConnectionLoop::~ConnectionLoop() {
    Stop();
    if (listenFd_ >= 0) close(listenFd_);
}

bool ConnectionLoop::Bind(const std::string& host, int port, std::string& error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        error = "not an IPv4 address: " + host;
        return false;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot open a socket: ") + std::strerror(errno);
        return false;
    }
    // Quick restarts, but no SO_REUSEPORT: a second server on a taken port must fail, not share it.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1024) != 0) {
        error = port == 0 ? fmt::format("cannot bind {} to a free port: {}", host, std::strerror(errno))
                          : fmt::format("cannot bind {}:{} (in use?): {}", host, port, std::strerror(errno));
        close(fd);
        return false;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    listenFd_ = fd;
    port_ = ntohs(addr.sin_port);
    return true;
}

void ConnectionLoop::Start(Handler handler, RejectText rejectText) {
    if (running_ || listenFd_ < 0) return;
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    handler_ = std::move(handler);
    rejectText_ = std::move(rejectText);
    stopping_ = false;
    abortWrites_ = false;
    loopGone_ = false;
    running_ = true;
    int workers = std::max(1, settings_.workers);
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    loop_ = std::thread([this] { Loop(); });
}

void ConnectionLoop::Stop() {
    if (!running_) return;
    stopping_ = true;
    char byte = 1;
    (void)!write(wakeWrite_, &byte, 1);
    loop_.join();
    {
        std::unique_lock lock(mutex_);
        jobs_.clear();
        laneJobs_.clear();
        jobReady_.notify_all();
        // Requests in hand finish; a client too slow to take its answer is cut off.
        workerIdle_.wait_for(lock, kStopGrace, [this] { return activeJobs_ == 0; });
    }
    abortWrites_ = true;
    for (auto& w : workers_) w.join();
    workers_.clear();
    close(wakeRead_);
    close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    running_ = false;
}

void ConnectionLoop::Loop() {
    std::unordered_map<int, std::unique_ptr<Connection>> table;
    // The ready set comes from epoll: a connection is in it while the loop reads it (not
    // while a worker holds it), the wake pipe always, the listener while accepting.
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) {
        ServerLog::Warning(fmt::format("the connection loop cannot wait: epoll: {}", std::strerror(errno)));
        close(listenFd_);
        listenFd_ = -1;
        std::lock_guard lock(mutex_);
        loopGone_ = true;
        return;
    }
    const auto watch = [ep](int fd) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    };
    const auto unwatch = [ep](int fd) { epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr); };
    watch(wakeRead_);
    bool listening = false;
    std::vector<epoll_event> events(256);
    std::vector<int> readable;
    Clock::time_point nextDeadline = Clock::now();  // the earliest connection deadline known
    Clock::time_point lastSweep{};
    const auto deadlineAt = [&](Connection& c, Clock::time_point at) {
        c.deadline = at;
        nextDeadline = std::min(nextDeadline, at);
    };
    int dispatched = 0;
    size_t bufferedPeak = 0;  // the most buffer memory held since memory was last handed back
    Clock::time_point acceptPausedUntil{};
    auto dispatch = [&](std::unique_ptr<Connection> c, RequestFrame frame) {
        auto job = std::make_unique<Job>();
        job->request = c->buffer.substr(0, frame.length);
        c->buffer.erase(0, frame.length);
        job->closeAfter = frame.closeAfter || c->served + 1 >= settings_.maxRequestsPerConnection;
        unwatch(c->fd);  // the worker has it until its answer is written
        job->connection = std::move(c);
        job->lane = InLane(job->request, settings_.lanePath);
        ++dispatched;
        std::lock_guard lock(mutex_);
        (job->lane ? laneJobs_ : jobs_).push_back(std::move(job));
        jobReady_.notify_all();
    };
    auto laneFull = [&](const Connection& c, size_t length) {
        if (!InLane(std::string_view(c.buffer).substr(0, length), settings_.lanePath)) return false;
        std::lock_guard lock(mutex_);
        return laneJobs_.size() >= settings_.laneQueue;
    };
    auto reject = [&](Connection& c, int status, const char* reason) {
        ServerLog::Warning(fmt::format("refused {}: {} {}", PeerName(c.fd), status, reason));
        SendNow(c.fd, rejectText_(status, reason));
        shutdown(c.fd, SHUT_WR);
        c.state = Connection::State::Draining;
        std::string().swap(c.buffer);
        deadlineAt(c, Clock::now() + kDrainTime);
    };
    // Frames what is buffered; true when the connection left the table for a worker.
    auto frame = [&](int fd) -> bool {
        auto it = table.find(fd);
        Connection& c = *it->second;
        if (c.state != Connection::State::Reading || c.buffer.empty()) return false;
        RequestFrame f = FrameRequest(c.buffer, settings_.limits);
        switch (f.state) {
            case RequestFrame::State::NeedMore:
                if (f.expectsContinue && !c.continueSent) {
                    SendNow(c.fd, kContinue);
                    c.continueSent = true;
                }
                return false;
            case RequestFrame::State::Reject:
                reject(c, f.status, f.reason);
                return false;
            case RequestFrame::State::Complete: {
                if (laneFull(c, f.length)) {
                    reject(c, 429, "too many sign-in attempts at once; try again in a moment");
                    return false;
                }
                auto owned = std::move(it->second);
                table.erase(it);
                dispatch(std::move(owned), f);
                return true;
            }
        }
        return false;
    };
    // Room for one more: the longest-idle kept-alive connection goes first, else the oldest.
    auto makeRoom = [&]() -> bool {
        auto victim = table.end();
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (victim == table.end()) {
                victim = it;
                continue;
            }
            const Connection& a = *it->second;
            const Connection& b = *victim->second;
            if (a.idle != b.idle ? a.idle : a.since < b.since) victim = it;
        }
        if (victim == table.end()) return false;
        if (!victim->second->idle) ServerLog::Warning("too many connections: dropped " + PeerName(victim->first));
        table.erase(victim);
        return true;
    };

    while (!stopping_) {
        auto now = Clock::now();
        const bool acceptOn = now >= acceptPausedUntil;
        if (acceptOn != listening) {
            acceptOn ? watch(listenFd_) : unwatch(listenFd_);
            listening = acceptOn;
        }
        // Wait for what is ready, the next deadline (no sooner than the sweep allows) or the
        // end of an accept pause; at most a second, so a stop is seen.
        Clock::time_point next = std::min(now + Ms(1000), std::max(nextDeadline, lastSweep + kSweepEvery));
        if (!acceptOn) next = std::min(next, acceptPausedUntil);
        int timeout = static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<Ms>(next - now).count() + 1));
        int ready = epoll_wait(ep, events.data(), static_cast<int>(events.size()), timeout);
        if (ready < 0 && errno != EINTR) break;
        now = Clock::now();
        bool woken = false;
        bool acceptReady = false;
        readable.clear();
        for (int i = 0; i < std::max(ready, 0); ++i) {
            const int fd = events[static_cast<size_t>(i)].data.fd;
            if (fd == wakeRead_) {
                woken = true;
            } else if (fd == listenFd_) {
                acceptReady = true;
            } else {
                readable.push_back(fd);
            }
        }

        // Answers done by the workers: the connection comes back for its next request.
        if (woken) {
            char sink[256];
            while (read(wakeRead_, sink, sizeof sink) > 0) {
            }
        }
        std::vector<std::unique_ptr<Job>> finished;
        {
            std::lock_guard lock(mutex_);
            finished.swap(finished_);
        }
        for (auto& job : finished) {
            --dispatched;
            if (!job->keep) continue;
            auto c = std::move(job->connection);
            c->served += 1;
            c->since = now;
            c->continueSent = false;
            c->idle = c->buffer.empty();
            // An idle connection does not keep the room its largest request needed.
            if (c->idle && c->buffer.capacity() > kReadChunk) std::string().swap(c->buffer);
            deadlineAt(*c, now + Ms(c->idle ? settings_.idleMs : settings_.readDeadlineMs));
            int fd = c->fd;
            table.emplace(fd, std::move(c));
            watch(fd);
            frame(fd);  // a pipelined request may be waiting already
        }

        for (int fd : readable) {
            auto it = table.find(fd);
            if (it == table.end()) continue;
            Connection& c = *it->second;
            bool closed = false;
            size_t readNow = 0;
            // Past the request cap the framer refuses it; reading on would only grow the buffer.
            const size_t cap = RequestByteCap(c.buffer, settings_.limits);
            while (readNow < 4 * kReadChunk && c.buffer.size() <= cap) {
                char buf[kReadChunk];
                ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                if (n <= 0) {
                    closed = true;
                    break;
                }
                readNow += static_cast<size_t>(n);
                if (c.state == Connection::State::Draining) {
                    c.drained += static_cast<size_t>(n);
                    if (c.drained > kDrainBytes) closed = true;
                    if (closed) break;
                    continue;
                }
                if (c.idle) {
                    // The next request's own deadline starts with its first byte.
                    c.idle = false;
                    deadlineAt(c, now + Ms(settings_.readDeadlineMs));
                }
                c.buffer.append(buf, static_cast<size_t>(n));
            }
            if (closed) {
                table.erase(it);
                continue;
            }
            // Bodies past the usual cap come only on the large-body paths, and only a few
            // connections at once may hold one: so many slow senders cannot fill the memory.
            if (c.state == Connection::State::Reading && c.buffer.size() > settings_.limits.maxRequestBytes) {
                size_t large = 0;
                for (const auto& [otherFd, other] : table)
                    large += otherFd != fd && other->buffer.size() > settings_.limits.maxRequestBytes;
                if (large >= settings_.maxLargeRequests) {
                    reject(c, 503, "too many large requests at once");
                    continue;
                }
            }
            frame(fd);
        }

        // Deadlines (slow requests, idle keep-alives, finished drains) and the buffers' memory:
        // a walk of every connection, once the earliest deadline is due and no more often
        // than the sweep allows.
        if (now >= nextDeadline && now >= lastSweep + kSweepEvery) {
            lastSweep = now;
            nextDeadline = now + Ms(1000);
            size_t buffered = 0;
            for (auto it = table.begin(); it != table.end();) {
                Connection& c = *it->second;
                if (now < c.deadline) {
                    nextDeadline = std::min(nextDeadline, c.deadline);
                    buffered += c.buffer.capacity();
                    ++it;
                    continue;
                }
                if (c.state == Connection::State::Reading && !c.idle)
                    ServerLog::Warning(fmt::format("dropped {}: no whole request within {} ms", PeerName(c.fd),
                                                   settings_.readDeadlineMs));
                it = table.erase(it);
            }
            bufferedPeak = std::max(bufferedPeak, buffered);
            if (bufferedPeak - buffered >= kTrimAfterBytes) {
                ReturnFreedMemory();
                bufferedPeak = buffered;
            }
        }

        if (acceptOn && acceptReady) {
            for (int i = 0; i < 64; ++i) {
                int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    if (errno == EINTR || errno == ECONNABORTED) continue;
                    if ((errno == EMFILE || errno == ENFILE) && makeRoom()) continue;
                    // Out of descriptors with nothing to close: try again shortly rather than spin.
                    if (errno != EAGAIN && errno != EWOULDBLOCK) acceptPausedUntil = now + Ms(100);
                    break;
                }
                if (table.size() + static_cast<size_t>(dispatched) >= settings_.maxConnections && !makeRoom()) {
                    close(fd);
                    continue;
                }
                int yes = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                auto c = std::make_unique<Connection>(fd);
                c->since = now;
                deadlineAt(*c, now + Ms(settings_.readDeadlineMs));
                table.emplace(fd, std::move(c));
                watch(fd);
            }
        }
    }

    close(listenFd_);
    listenFd_ = -1;
    table.clear();
    close(ep);
    std::lock_guard lock(mutex_);
    loopGone_ = true;
    finished_.clear();
}

void ConnectionLoop::Work() {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            const int laneWorkers = std::max(1, settings_.laneWorkers);
            auto laneOpen = [&] { return !laneJobs_.empty() && laneActive_ < laneWorkers; };
            jobReady_.wait(lock, [&] { return !jobs_.empty() || laneOpen() || stopping_; });
            // The lane's own workers first, so it moves however busy the rest is.
            if (laneOpen()) {
                job = std::move(laneJobs_.front());
                laneJobs_.pop_front();
                ++laneActive_;
            } else if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            } else {
                return;
            }
            ++activeJobs_;
        }
        Connection& c = *job->connection;
        RequestStream stream(c.fd, job->request, c.continueSent, settings_.writeTimeoutMs, abortWrites_);
        bool closed = false;
        bool ok = false;
        try {
            ok = handler_(stream, job->closeAfter, closed);
        } catch (const std::exception& e) {
            ServerLog::Warning(std::string("request failed: ") + ServerLog::Clean(e.what()));
        } catch (...) {
            ServerLog::Warning("request failed");
        }
        job->keep = ok && !closed && !job->closeAfter && !stream.Failed();
        job->request.clear();
        {
            std::lock_guard lock(mutex_);
            --activeJobs_;
            if (job->lane) {
                --laneActive_;
                if (!laneJobs_.empty()) jobReady_.notify_one();
            }
            if (!loopGone_) finished_.push_back(std::move(job));
            workerIdle_.notify_all();
        }
        char byte = 1;
        (void)!write(wakeWrite_, &byte, 1);
    }
}

}  // namespace services
