/*
 * Runs the services' router as an HTTP server on the loopback address. ConnectionLoop reads
 * requests and passes each stream to HttpFront, where httplib parses it and calls one handler,
 * which translates to the router's Request and Response and back. Start builds everything in a
 * local Impl and publishes it as impl_ only once all of it runs, so a failed Start leaves the
 * server stopped. A separate thread purges ended data on a timer. Stop takes things down in
 * dependency order: timer, connections, then storage.
 */
#include "server/ServicesServer.h"

#include "server/DevClock.h"

#include <httplib.h>

#include <filesystem>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "server/ConnectionLoop.h"
#include "server/HttpDate.h"
#include "server/ServerLog.h"
#include "server/Services.h"

namespace services {

namespace {

// Set by the route handler on its worker when a scripted fault drops the answer.
thread_local bool dropAnswer = false;

// The connection's stream, whose writes vanish once the answer is to be dropped.
class DroppingStream final : public httplib::Stream {
public:
    explicit DroppingStream(httplib::Stream& inner) : inner_(inner) {}
    bool is_readable() const override { return inner_.is_readable(); }
    bool is_writable() const override { return inner_.is_writable(); }
    ssize_t read(char* ptr, size_t size) override { return inner_.read(ptr, size); }
    // Claims the full size as written, so httplib finishes the request as if the answer had gone
    // out.
    ssize_t write(const char* ptr, size_t size) override {
        return dropAnswer ? static_cast<ssize_t>(size) : inner_.write(ptr, size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { inner_.get_remote_ip_and_port(ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { inner_.get_local_ip_and_port(ip, port); }
    socket_t socket() const override { return inner_.socket(); }

private:
    httplib::Stream& inner_;
};

// httplib's request reader and response writer, fed whole requests by the loop.
class HttpFront : public httplib::Server {
public:
    // The handler runs inside process_request on this same thread, which is why a thread_local
    // flag can carry its decision back here. The flag is cleared before each request because
    // workers serve many.
    bool Serve(httplib::Stream& stream, bool closeAfter, bool& closed) {
        dropAnswer = false;
        DroppingStream guarded(stream);
        const bool keep = process_request(guarded, closeAfter, closed, nullptr);
        if (!dropAnswer) return keep;
        dropAnswer = false;
        closed = true;  // the client sees the connection end with no answer
        return false;
    }
};

}  // namespace

// The loop's callbacks and the purge thread hold raw pointers into this object. It stays on the
// heap at one address, so moving the unique_ptr that owns it does not disturb them.
struct ServicesServer::Impl {
    explicit Impl(LoopSettings settings) : loop(std::move(settings)) {}
    HttpFront http;
    ConnectionLoop loop;
    std::unique_ptr<Services> services;
    int port = 0;
    // The purge timer.
    std::thread purger;
    // Guards stopPurging only; it is not held while a purge runs.
    std::mutex purgeMutex;
    std::condition_variable purgeWake;
    bool stopPurging = false;
};

namespace {

// Chunk size lines and trailers of one request share this, beyond its headers and body.
constexpr size_t kFramingBytes = 16 * 1024;

// The body's reason when nothing more precise is known.
std::string_view Reason(int status) {
    // Statuses not listed fall into two groups: 503 gives "server error", 418 gives "error".
    switch (status) {
        case 400: return "bad request";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 413: return "request too large";
        case 414: return "request line too long";
        case 429: return "too many requests";
        case 431: return "request headers too large";
        case 501: return "not implemented";
        default: return status >= 500 ? "server error" : "error";
    }
}

// The status line's standard words.
std::string_view StatusText(int status) {
    // Used only for answers written by hand in Start; httplib words its own status lines.
    switch (status) {
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 501: return "Not Implemented";
        default: return status >= 500 ? "Internal Server Error" : "Error";
    }
}

}  // namespace

ServicesServer::ServicesServer(ServicesConfig config) : config_(std::move(config)) {}

// Joins the purge thread through Stop; destroying a std::thread that is still joinable would end
// the program.
ServicesServer::~ServicesServer() { Stop(); }

bool ServicesServer::Start() {
    // A second call while running changes nothing. After a failed Start impl_ is still null, so
    // the call can be made again.
    if (impl_) return true;
    error_.clear();
    if (config_.dataDir.empty()) {
        error_ = "no data folder given";
        return false;
    }
    if (config_.port < 0 || config_.port > 65535) {
        error_ = "port out of range: " + std::to_string(config_.port);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(config_.dataDir, ec);
    if (ec) {
        error_ = "cannot create data folder " + config_.dataDir + ": " + ec.message();
        return false;
    }
    LoopSettings settings;
    settings.limits.maxBodyBytes = config_.maxBodyBytes;
    settings.limits.maxHeaderBytes = config_.maxHeaderBytes;
    settings.limits.maxHeaderCount = config_.maxHeaderCount;
    // With the defaults this is 16 + 64 + 16 = 96 KiB.
    settings.limits.maxRequestBytes = config_.maxHeaderBytes + config_.maxBodyBytes + kFramingBytes;
    settings.limits.largeBodyPathPrefix = kCloudPathPrefix;
    settings.limits.maxLargeBodyBytes = config_.maxCloudBodyBytes;
    // Here and below, std::max lifts a zero or negative setting to 1, so no limit or worker count
    // ends up at nothing.
    settings.readDeadlineMs = std::max(1, config_.readDeadlineMs);
    settings.writeTimeoutMs = std::max(1, config_.readDeadlineMs);
    settings.idleMs = std::max(1, config_.keepAliveMs);
    settings.maxRequestsPerConnection = std::max(1, config_.maxRequestsPerConnection);
    settings.maxConnections = std::max<size_t>(1, config_.maxConnections);
    settings.workers = std::max(1, config_.threads);
    // The sign-in page's posts run password hashes: a lane of their own, as wide as the hashing.
    settings.lanePath = "/accounts/sign-in";
    settings.laneWorkers = std::max(1, config_.limits.hashWorkers);
    // The settings are copied, not moved, because maxRequestsPerConnection is read again further
    // down. From here on, any early return destroys this Impl and what it has opened.
    auto impl = std::make_unique<Impl>(settings);
    // One clock, captured by value in each lambda, gives both the "Date" headers and the times the
    // services store, so a test's clock moves them together.
    auto clock = config_.clock ? config_.clock : [] { return std::chrono::system_clock::now(); };
    ServiceEnv env;
    env.nowMs = [clock] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock().time_since_epoch()).count();
    };
    env.randomBytes = config_.randomBytes ? config_.randomBytes : SecureRandomBytes;
    env.promoCodesFile = config_.promoCodesFile;
    // Both must hold: the configuration cannot turn the commands on in a build where
    // kDevClockAllowed is false.
    env.devCommands = config_.devCommands && kDevClockAllowed;
    env.throttleLimits = config_.limits;
    env.proofKey = config_.proofKey;
    impl->services = Services::Open(config_.dataDir, env, error_, config_.maxBodyBytes, config_.maxCloudBodyBytes);
    if (!impl->services) return false;
    // A headless run's store was given ids and tokens by a seeded generator, which anyone
    // with the seed can repeat: over a socket those credentials end before the first answer.
    switch (impl->services->store().RevokeSeededCredentials()) {
        // Found means there were such credentials and they are now ended. Failed stops the start,
        // since serving would leave them usable.
        case Lookup::Found:
            ServerLog::Warning("the store held credentials of a seeded (headless) run: they are ended; players sign in again");
            break;
        case Lookup::Failed: error_ = "the store's seeded credentials could not be ended"; return false;
        default: break;
    }

    auto& http = impl->http;
    // httplib has one limit for all paths, so it gets the larger; the loop and the router are
    // given the separate ones. The keep-alive time below is in whole seconds: 2000 ms becomes 2,
    // while 500 ms divides to 0 and is raised to 1.
    http.set_payload_max_length(std::max(config_.maxBodyBytes, config_.maxCloudBodyBytes));
    // Only the "Keep-Alive" answer header; the loop enforces both.
    http.set_keep_alive_timeout(std::max(1, config_.keepAliveMs / 1000));
    http.set_keep_alive_max_count(static_cast<size_t>(settings.maxRequestsPerConnection));

    // Every answer, routed or not, carries the standard "Date".
    http.set_post_routing_handler([clock](const httplib::Request&, httplib::Response& res) {
        // set_header adds a header instead of replacing it, so without this check an answer that
        // already has a date would carry two.
        if (!res.has_header("Date")) res.set_header("Date", FormatHttpDate(clock()));
    });
    http.set_error_handler([clock](const httplib::Request&, httplib::Response& res) {
        if (!res.has_header("Date")) res.set_header("Date", FormatHttpDate(clock()));
        // Only an empty error answer is filled in. A refusal from the routes keeps its own body
        // with "reason" and "code".
        if (res.body.empty()) res.set_content(ErrorBody(Reason(res.status)), "application/json");
    });
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            // Rethrowing is the way to read an exception_ptr. What is not a std::exception stays
            // "unknown". The text goes to the log alone; the client gets a fixed message.
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        ServerLog::Warning("handler for " + ServerLog::Clean(req.path) + " failed: " + ServerLog::Clean(what));
        res.status = 500;
        res.set_content(ErrorBody("server error"), "application/json");
    });
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        ServerLog::Info(fmt::format("{} {} {} {}B from {}", ServerLog::Clean(req.method, 16), ServerLog::Clean(req.path),
                                    res.status, res.body.size(), req.remote_addr));
    });
    // Every request goes to the services' router; HEAD comes through the GET handler.
    auto serve = [router = &impl->services->router()](const httplib::Request& req, httplib::Response& res) {
        Request request;
        request.method = req.method;
        request.path = req.path;
        for (const auto& [k, v] : req.params) request.query.emplace_back(k, v);
        for (const auto& [k, v] : req.headers) request.headers.emplace_back(k, v);
        request.body = req.body;
        // The peer handed to the router is never empty.
        request.peer = req.remote_addr.empty() ? std::string("?") : req.remote_addr;
        Response answer = router->Handle(std::move(request));
        // The delay is slept on the worker itself, which serves nobody else meanwhile.
        if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        // Only marks the answer; it is still filled in below, and DroppingStream discards it as
        // httplib writes it.
        if (answer.dropped) dropAnswer = true;
        res.status = answer.status;
        std::string type;
        for (auto& [k, v] : answer.headers) {
            // Held back because set_content sets the type along with the body; adding it here as
            // well would repeat the header.
            if (k == "Content-Type") {
                type = v;
            } else {
                res.set_header(k, v);
            }
        }
        // A body without a type goes out as text/plain. With neither body nor type nothing is set,
        // so an empty 204 gets no Content-Type.
        if (!answer.body.empty() || !type.empty()) res.set_content(std::move(answer.body), type.empty() ? "text/plain" : type);
    };
    http.Get(".*", serve);
    http.Post(".*", serve);
    http.Put(".*", serve);
    http.Patch(".*", serve);
    http.Delete(".*", serve);
    http.Options(".*", serve);

    // Binding comes after the store has opened and seeded credentials are ended, so no client can
    // connect before that. Port() then gives the real number when 0 was asked for.
    if (!impl->loop.Bind(kHost, config_.port, error_)) return false;
    impl->port = impl->loop.Port();
    impl->loop.Start([h = &impl->http](httplib::Stream& stream, bool closeAfter,
                                       bool& closed) { return h->Serve(stream, closeAfter, closed); },
                     [clock](int status, const char* reason) {
                         // The framer's own reason tells the client what to change.
                         std::string body = ErrorBody(reason && *reason ? std::string_view(reason) : Reason(status));
                         // Written out by hand because these refusals do not pass through httplib,
                         // so its handlers add neither date nor body. Content-Length is the body's
                         // size in bytes.
                         return fmt::format(
                             "HTTP/1.1 {} {}\r\nDate: {}\r\nContent-Type: application/json\r\n"
                             "Content-Length: {}\r\nConnection: close\r\n\r\n{}",
                             status, StatusText(status), FormatHttpDate(clock()), body.size(), body);
                     });
    // The first purge here comes one full interval after the start, as Services::Open has already
    // run one.
    impl->purger = std::thread([i = impl.get(), every = std::max(1, config_.purgeIntervalMs)] {
        std::unique_lock lock(i->purgeMutex);
        // wait_for returns the predicate's value: false when the interval ran out, so purge; true
        // once stopPurging is set, so leave. The lock is released around the purge so that Stop
        // can set the flag meanwhile.
        while (!i->purgeWake.wait_for(lock, std::chrono::milliseconds(every), [i] { return i->stopPurging; })) {
            lock.unlock();
            i->services->PurgeExpired();
            lock.lock();
        }
    });
    impl_ = std::move(impl);
    ServerLog::Info(fmt::format("listening on http://{}:{}/ (data {}, schema {})", kHost, impl_->port, config_.dataDir,
                                impl_->services->SchemaVersion()));
    return true;
}

// Does nothing when not running, so calling it twice, or before the destructor, is harmless.
void ServicesServer::Stop() {
    if (!impl_) return;
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check and its wait, which would cost a whole interval.
        std::lock_guard lock(impl_->purgeMutex);
        impl_->stopPurging = true;
    }
    impl_->purgeWake.notify_all();
    // Waits for a purge in progress. Both this thread and the loop's workers use the services, so
    // both are stopped before the services are reset.
    if (impl_->purger.joinable()) impl_->purger.join();
    impl_->loop.Stop();
    impl_->services.reset();
    impl_.reset();
    ServerLog::Info("stopped");
    // Briefly: a stalled log output must not hold up whoever stops the server.
    ServerLog::Flush(std::chrono::milliseconds(250));
}

bool ServicesServer::Running() const { return impl_ && impl_->loop.Running(); }

int ServicesServer::Port() const { return impl_ ? impl_->port : 0; }

// The pointer is good only until Stop, which destroys the router with the services.
Router* ServicesServer::router() { return impl_ ? &impl_->services->router() : nullptr; }

}  // namespace services
