#pragma once
// The local game-services server: HTTP on 127.0.0.1 only, storage in SQLite in
// its own data folder.
//
//   services::ServicesConfig config;
//   config.port = 0;                      // any free port
//   config.dataDir = "/tmp/somewhere";
//   services::ServicesServer server(config);
//   if (!server.Start()) { ... server.LastError() ... }
//   ... server.Port() ...
//   server.Stop();
//
// It serves the services' router (server/Services.h: status, players, boards)
// over HTTP. Every response carries "Date"; errors carry a JSON body
// {"error": "..."}. One log line per request (method, path, status: never a
// header, so never a session token).
//
// Requests are read whole by a ConnectionLoop before a worker routes them, so
// slow, idle or oversized clients cannot hold the workers (see its header).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/Throttle.h"

namespace services {

class Database;

struct ServicesConfig {
    static constexpr int kDefaultPort = 28765;
    int port = kDefaultPort;  // 0: the OS picks a free port
    std::string dataDir;      // required; created when missing
    // Bounds on what a client may send (larger: 413, 414, 431).
    size_t maxBodyBytes = 64 * 1024;
    // The cloud store's paths (kCloudPathPrefix) take bodies up to this.
    size_t maxCloudBodyBytes = 1024 * 1024;
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxHeaderCount = 100;
    // A request (headers and body) not whole this long after it began is dropped.
    int readDeadlineMs = 5000;
    // An idle keep-alive connection is closed after this long.
    int keepAliveMs = 2000;
    int maxRequestsPerConnection = 100;
    size_t maxConnections = 768;
    int threads = 8;
    // The clock behind "Date" and the boards' update times (tests); empty: the system clock.
    std::function<std::chrono::system_clock::time_point()> clock;
    // Where player ids and session tokens come from (tests); empty: the system's secure random.
    std::function<void(unsigned char* out, size_t count)> randomBytes;
    // The designer's promo list, read into a store without codes (empty: none).
    std::string promoCodesFile;
    // Development builds: the board commands (archive now, seed made-up players).
    bool devCommands = false;
    // Per-client and per-account allowances (429 beyond); tests that make many players raise them.
    Throttles::Limits limits;
    // Ended sign-in requests and sessions are purged this often (and when the store opens).
    int purgeIntervalMs = 60 * 1000;
    // The status route's proof key (see ServiceEnv::proofKey); empty: none.
    std::string proofKey;
};

class Router;

class ServicesServer {
public:
    explicit ServicesServer(ServicesConfig config);
    ~ServicesServer();
    ServicesServer(const ServicesServer&) = delete;
    ServicesServer& operator=(const ServicesServer&) = delete;

    // Opens the storage, binds 127.0.0.1:port and serves on background
    // threads. False (with LastError) when any of that fails.
    bool Start();
    // Stops accepting, finishes the requests in hand and closes the storage.
    void Stop();

    bool Running() const;
    // The bound port (useful with port 0); 0 before Start.
    int Port() const;
    const std::string& LastError() const { return error_; }
    // The routes served (tests script faults on it); only while running.
    Router* router();
    static constexpr const char* kHost = "127.0.0.1";
    static constexpr const char* kDatabaseFile = "services.db";  // Services::kDatabaseFile

private:
    struct Impl;
    ServicesConfig config_;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace services
