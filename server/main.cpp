// vellisk-services: the local game-services server. Serves on 127.0.0.1 until
// SIGTERM or SIGINT, then stops cleanly and exits 0.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pthread.h>

#include "server/ServerLog.h"
#include "server/ServicesServer.h"

namespace {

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
    CLI11_PARSE(cli, argc, argv);
    if (config.dataDir.empty()) config.dataDir = DefaultDataDir();

    // Signals are taken by sigwait below; every thread started from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    services::ServicesServer server(config);
    if (!server.Start()) {
        services::ServerLog::Warning("cannot start: " + server.LastError());
        return 1;
    }
    // The first line on stdout names the address, for scripts (useful with --port 0).
    std::printf("http://%s:%d/\n", services::ServicesServer::kHost, server.Port());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    services::ServerLog::Info(signal == SIGTERM ? "SIGTERM: stopping" : "SIGINT: stopping");
    server.Stop();
    return 0;
}
