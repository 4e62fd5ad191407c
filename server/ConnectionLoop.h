#pragma once
// The server's front door: one thread waits on every connection (epoll: a wake
// costs what is ready, not the number of connections) and reads each request whole (with the framer's limits and a deadline per request) before a
// worker sees it, so slow or idle clients hold a socket, never a worker.
//
//   ConnectionLoop loop(settings);
//   if (!loop.Bind("127.0.0.1", 0, error)) ...
//   loop.Start(handler, rejectText);   // handler runs on a worker per whole request
//   ... loop.Port() ...
//   loop.Stop();                       // ends within about a second
//
// Rules: a request that is not complete readDeadlineMs after its first byte
// (or after the connection opened) is dropped; an idle keep-alive connection
// is closed after idleMs; at most maxRequestsPerConnection on one connection;
// when maxConnections are open, the longest-idle one makes room for a new one.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/RequestFramer.h"

namespace services {

struct LoopSettings {
    FrameLimits limits;
    // Connections that may hold a request past limits.maxRequestBytes at once (the large-body paths).
    size_t maxLargeRequests = 32;
    int readDeadlineMs = 5000;
    int idleMs = 2000;
    int writeTimeoutMs = 2000;
    int maxRequestsPerConnection = 100;
    size_t maxConnections = 768;
    int workers = 8;
    // POSTs to this path (empty: none) go to a lane of their own, served by at most
    // laneWorkers at once and holding at most laneQueue waiting; one past that is 429 at
    // once. So a flood of password guesses never stands between the probe and a worker.
    std::string lanePath;
    int laneWorkers = 2;
    size_t laneQueue = 1024;
};

class ConnectionLoop {
public:
    // Serves one whole request read from the stream and writes the answer to it;
    // false or closed = true ends the connection.
    using Handler = std::function<bool(httplib::Stream& stream, bool closeAfter, bool& closed)>;
    // The full response text for a request refused before routing.
    using RejectText = std::function<std::string(int status, const char* reason)>;

    explicit ConnectionLoop(LoopSettings settings);
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop&) = delete;
    ConnectionLoop& operator=(const ConnectionLoop&) = delete;

    bool Bind(const std::string& host, int port, std::string& error);
    int Port() const { return port_; }
    void Start(Handler handler, RejectText rejectText);
    void Stop();
    bool Running() const { return running_; }

private:
    struct Connection;
    struct Job;
    void Loop();
    void Work();

    LoopSettings settings_;
    Handler handler_;
    RejectText rejectText_;
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> abortWrites_{false};
    std::thread loop_;
    std::vector<std::thread> workers_;

    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable workerIdle_;
    std::deque<std::unique_ptr<Job>> jobs_;
    std::deque<std::unique_ptr<Job>> laneJobs_;
    int laneActive_ = 0;
    std::vector<std::unique_ptr<Job>> finished_;
    int activeJobs_ = 0;
    bool loopGone_ = false;
};

}  // namespace services
