// vellisk-services: the local game-services server. Serves on 127.0.0.1 until
// SIGTERM or SIGINT, then stops cleanly and exits 0.
#include <CLI/CLI.hpp>

#ifndef VELLISK_CONTENT_DIR
// Used when the build defines no folder; being relative, it makes the promo list's path depend on
// the working directory.
#define VELLISK_CONTENT_DIR "data"
#endif

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <thread>

#include "server/DevClock.h"
#include "server/ServerLog.h"
#include "server/LocalServices.h"
#include "server/ServicesServer.h"

namespace {

using namespace std::chrono_literals;
// Time Stop() gets before the detached thread at the end of main forces an exit; with the 200 ms
// flush the whole wait is about 2 s.
constexpr auto kStopLimit = 1800ms;
constexpr auto kLogFlush = 200ms;

// An empty variable counts as unset, so the choice falls through to the next: HOME=/home/u without
// XDG_DATA_HOME gives /home/u/.local/share/vellisk-services, and with neither set the folder sits
// in the working directory.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vellisk-services";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/vellisk-services";
    return "./vellisk-services-data";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"vellisk-services - the local game-services server (127.0.0.1 only)"};
    services::ServicesConfig config;
    cli.add_option("--port", config.port, "TCP port on 127.0.0.1 (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    cli.add_option("--data-dir", config.dataDir, "Folder for the server's storage (default: XDG data home/vellisk-services)");
    cli.add_option("--read-deadline-ms", config.readDeadlineMs,
                   "A request not whole this long after it began is dropped")
        ->check(CLI::Range(1, 600000))
        ->capture_default_str();
    cli.add_option("--keep-alive-ms", config.keepAliveMs, "An idle keep-alive connection is closed after this long")
        ->check(CLI::Range(1, 600000))
        ->capture_default_str();
    std::string logFile;
    // 8 << 20 is 8388608 bytes, 8 MiB.
    uint64_t logMaxBytes = 8u << 20;
    config.promoCodesFile = std::string(VELLISK_CONTENT_DIR) + "/promoCodes.json";
    cli.add_option("--promo-codes", config.promoCodesFile,
                   "The designer's promo list, read into a store that has no codes yet");
    cli.add_option("--log-file", logFile, "Write the log to this file instead of stderr");
    cli.add_option("--log-max-bytes", logMaxBytes, "Past this size the log file becomes <file>.1 and starts afresh")
        ->check(CLI::Range(uint64_t{4096}, uint64_t{1} << 40))
        ->capture_default_str();
    // Declared in either build because the clock setup below reads it; where the option is not
    // registered it stays 0.
    double dateOffsetHours = 0;
    if constexpr (services::kDevClockAllowed)
        cli.add_option("--dev-date-offset-hours", dateOffsetHours,
                       "Development builds: stamp \"Date\" this many hours off the system clock")
            ->check(CLI::Range(-24.0 * 366, 24.0 * 366));
    if constexpr (services::kDevClockAllowed)
        cli.add_flag("--dev-commands", config.devCommands,
                     "Development builds: serve the board commands that archive now and seed made-up players");
    std::string proofFile;
    cli.add_option("--proof-file", proofFile,
                   "A key file (made when missing): the status route answers a challenge with its HMAC, so a "
                   "game or script holding the file can tell this server from another on the port");
    // Returns from main on a bad option or --help, before the key file, the log or the server is
    // set up. The steps below need the parsed values.
    CLI11_PARSE(cli, argc, argv);
    config.clock = services::ShiftedClock(services::OffsetHours(dateOffsetHours));
    if (config.dataDir.empty()) config.dataDir = DefaultDataDir();
    if (!proofFile.empty()) {
        const std::filesystem::path path(proofFile);
        std::string error;
        // An empty key is the failure sign, with the reason in error; a server asked to prove
        // itself does not start without a key.
        config.proofKey = services::LocalServices::ProofKeyFile(path.string(), error);
        if (config.proofKey.empty()) {
            std::fprintf(stderr, "vellisk-services: %s\n", error.c_str());
            return 1;
        }
    }

    // Signals are taken by sigwait below; every thread started from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked ahead of the log and server setup, as a thread begun earlier would leave the signals
    // open, and one arriving there would end the process instead of reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a connection the client has closed could end the process; now the
    // write fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    if (!logFile.empty()) {
        std::string error;
        if (!services::ServerLog::SetFile(logFile, logMaxBytes, error)) {
            std::fprintf(stderr, "vellisk-services: %s\n", error.c_str());
            return 1;
        }
    }

    services::ServicesServer server(config);
    if (!server.Start()) {
        services::ServerLog::Warning("cannot start: " + server.LastError());
        services::ServerLog::Flush(kLogFlush);
        return 1;
    }
    // The first line on stdout names the address, for scripts (useful with --port 0).
    std::printf("http://%s:%d/\n", services::ServicesServer::kHost, server.Port());
    // Stdout into a pipe is buffered, so without the flush a waiting script would not get the
    // address while the server runs.
    std::fflush(stdout);

    int signal = 0;
    // A signal that came during startup is still pending and is taken here at once.
    sigwait(&stopSignals, &signal);
    services::ServerLog::Info(signal == SIGTERM ? "SIGTERM: stopping" : "SIGINT: stopping");
    // Stopping ends within about a second; should anything hang past the promise, the
    // process ends anyway (exit 1: not a clean stop). Storage writes are transactions.
    std::thread([] {
        std::this_thread::sleep_for(kStopLimit);
        services::ServerLog::Warning("stopping took too long; ending now");
        services::ServerLog::Flush(kLogFlush);
        // _Exit skips destructors and exit handlers, which could block on the very thing that
        // hangs. If Stop finishes in time, main returns and the process ends with this thread
        // still asleep.
        std::_Exit(1);
    }).detach();
    server.Stop();
    // A stalled log output may keep the last lines; it never keeps the process.
    services::ServerLog::Flush(kLogFlush);
    return 0;
}
