#include "server/ServicesServer.h"

#include <httplib.h>

#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "server/Database.h"
#include "server/HttpDate.h"
#include "server/ServerLog.h"
#include "server/StatusRoutes.h"

namespace services {

struct ServicesServer::Impl {
    httplib::Server http;
    std::unique_ptr<Database> db;
    std::thread listener;
    int port = 0;
};

namespace {

std::string ErrorBody(std::string_view reason) { return fmt::format("{{\"error\":\"{}\"}}", reason); }

std::string_view Reason(int status) {
    switch (status) {
        case 400: return "bad request";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 413: return "request too large";
        case 414: return "request line too long";
        default: return status >= 500 ? "server error" : "error";
    }
}

}  // namespace

ServicesServer::ServicesServer(ServicesConfig config) : config_(std::move(config)) {}

ServicesServer::~ServicesServer() { Stop(); }

bool ServicesServer::Start() {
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
    auto impl = std::make_unique<Impl>();
    impl->db = Database::Open((std::filesystem::path(config_.dataDir) / kDatabaseFile).string(), error_);
    if (!impl->db) return false;
    if (!impl->db->Info("created_utc")) impl->db->SetInfo("created_utc", FormatHttpDate(std::chrono::system_clock::now()));

    auto& http = impl->http;
    int threads = config_.threads > 0 ? config_.threads : 1;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http.set_payload_max_length(config_.maxBodyBytes);
    http.set_read_timeout(config_.readTimeoutSeconds, 0);
    http.set_write_timeout(config_.readTimeoutSeconds, 0);
    http.set_keep_alive_timeout(config_.keepAliveSeconds);
    http.set_keep_alive_max_count(100);

    auto clock = config_.clock ? config_.clock : [] { return std::chrono::system_clock::now(); };
    // Every answer, routed or not, carries the standard "Date".
    http.set_post_routing_handler([clock](const httplib::Request&, httplib::Response& res) {
        if (!res.has_header("Date")) res.set_header("Date", FormatHttpDate(clock()));
    });
    http.set_error_handler([clock](const httplib::Request&, httplib::Response& res) {
        if (!res.has_header("Date")) res.set_header("Date", FormatHttpDate(clock()));
        if (res.body.empty()) res.set_content(ErrorBody(Reason(res.status)), "application/json");
    });
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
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
    // SO_REUSEADDR for quick restarts, but not httplib's default SO_REUSEPORT:
    // a second server on a taken port must fail, not share it.
    http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    StatusRoutes::Register(http);

    if (config_.port == 0) {
        impl->port = http.bind_to_any_port(kHost);
        if (impl->port <= 0) {
            error_ = std::string("cannot bind ") + kHost + " to a free port";
            return false;
        }
    } else {
        if (!http.bind_to_port(kHost, config_.port)) {
            error_ = fmt::format("cannot bind {}:{} (in use?)", kHost, config_.port);
            return false;
        }
        impl->port = config_.port;
    }
    impl->listener = std::thread([h = &impl->http] { h->listen_after_bind(); });
    // stop() before the accept loop has begun would be lost; wait for it.
    for (int i = 0; i < 5000 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_ = std::move(impl);
    ServerLog::Info(fmt::format("listening on http://{}:{}/ (data {}, schema {})", kHost, impl_->port, config_.dataDir,
                                impl_->db->SchemaVersion()));
    return true;
}

void ServicesServer::Stop() {
    if (!impl_) return;
    impl_->http.stop();
    if (impl_->listener.joinable()) impl_->listener.join();
    impl_->db.reset();
    impl_.reset();
    ServerLog::Info("stopped");
}

bool ServicesServer::Running() const { return impl_ && impl_->http.is_running(); }

int ServicesServer::Port() const { return impl_ ? impl_->port : 0; }

}  // namespace services
