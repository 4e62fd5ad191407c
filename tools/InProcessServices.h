#pragma once
// The game services in process, for a headless run without a services URL: the
// same routes as vellisk-services over a store in the given folder, stamped by
// the (simulated) wall clock, with ids and tokens from a generator seeded by the
// run's seed, so a seeded run repeats to the byte. engine/ never sees server/:
// this fills the in-process network's handler.
//
//   std::string error;
//   auto live = vellisk::ServeServicesInProcess(dataDir + "/services", seed, error);
//   ... the run ...   (an engine reset clears the handler; then drop `live`)
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "engine/data/DateTime.h"
#include "engine/data/WallClock.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"
#include "server/Router.h"
#include "server/ServerLog.h"
#include "server/Services.h"

namespace vellisk {

// Bytes from a generator seeded by the run's seed (never the system's random).
inline std::function<void(unsigned char*, size_t)> SeededServiceBytes(uint32_t seed) {
    std::seed_seq seq{seed, 0x5e421ce5u};
    auto generator = std::make_shared<std::mt19937_64>(seq);
    return [generator](unsigned char* out, size_t count) {
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>((*generator)() >> 56);
    };
}

inline int64_t WallClockUnixMs() {
    return (engine::WallClock::UtcNow().Ticks() - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerMillisecond;
}

// One engine request through the router, as the HTTP server would serve it.
inline engine::HttpResponse AnswerInProcess(services::Router& router, const engine::HttpRequest& req,
                                            std::string_view path, std::string_view query) {
    services::Request request;
    request.method = std::string(engine::ToString(req.method));
    request.path = services::DecodePercent(path, false);
    request.query = services::ParseQuery(query);
    request.headers.assign(req.headers.begin(), req.headers.end());
    request.body = req.body;
    services::Response answer = router.Handle(std::move(request));
    // A scripted fault (tests): a dropped answer is no answer; a delay past the request's
    // time-out is the time-out (a shorter one answers in the next drain, as every answer does).
    if (answer.dropped) return engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "no answer");
    const int timeoutSeconds = req.timeoutSeconds > 0 ? req.timeoutSeconds : engine::HttpRequest::kDefaultTimeoutSeconds;
    if (answer.delayMs >= timeoutSeconds * 1000)
        return engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "timed out");
    engine::HttpHeaders headers(answer.headers.begin(), answer.headers.end());
    return engine::HttpResponse::FromStatus(answer.status, std::move(headers), std::move(answer.body));
}

inline std::unique_ptr<services::Services> ServeServicesInProcess(const std::string& folder, uint32_t seed,
                                                                 std::string& error, bool logToFolder = true,
                                                                 std::string promoCodesFile = {}) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (logToFolder) {
        // The server's rare lines (storage faults) go beside its store, not into the game's output.
        auto log = std::make_shared<std::ofstream>(folder + "/server.log", std::ios::app);
        if (*log) services::ServerLog::SetSink([log](std::string_view line) { *log << line << '\n' << std::flush; });
    }
    services::ServiceEnv env;
    env.nowMs = WallClockUnixMs;
    // Seeded ids and tokens are for this process alone: the first bytes drawn mark the store,
    // and a server that later serves this folder over a socket ends them first
    // (ServicesServer::Start). A run that mints nothing (it kept its session) marks nothing.
    auto markSeeded = std::make_shared<std::function<void()>>();
    env.randomBytes = [seeded = SeededServiceBytes(seed), markSeeded](unsigned char* out, size_t count) {
        if (*markSeeded) {
            (*markSeeded)();
            *markSeeded = nullptr;
        }
        seeded(out, count);
    };
    env.promoCodesFile = std::move(promoCodesFile);
    // No browser posts the account sign-in page here: the settings file's "services_browser_sign_in"
    // ("auto", the default, or "never") completes a pending sign-in after
    // "services_browser_sign_in_delay_ms" (default 3000) of the wall clock, or leaves it to time out.
    const auto& settings = engine::SettingsFile::Current();
    if (engine::SettingsFile::Text(settings, "services_browser_sign_in", "auto") != "never") {
        env.autoSignInAfterMs = 3000;
        if (auto d = settings.find("services_browser_sign_in_delay_ms"); d != settings.end() && d->is_number_integer())
            env.autoSignInAfterMs = std::max<int64_t>(0, d->get<int64_t>());
    }
    env.passwordIterations = 10000;  // a headless run's accounts guard nothing
    auto live = services::Services::Open(folder, env, error);
    if (!live) return nullptr;
    *markSeeded = [store = &live->store()] {
        if (!store->MarkSeededCredentials())
            services::ServerLog::Warning("the store could not mark its seeded credentials");
    };
    engine::InProcessNetwork::SetServicesHandler(
        [router = &live->router()](const engine::HttpRequest& req, std::string_view path, std::string_view query) {
            return AnswerInProcess(*router, req, path, query);
        });
    return live;
}

}  // namespace vellisk
